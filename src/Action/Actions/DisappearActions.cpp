#include "Action/Actions/DisappearActions.h"
#include "Action/ActionFactory.h"

#include "Shell/Shell.h"
#include "World/WorldServices.h"

KV2_REGISTER_ACTION(kActDisappear, CAction_Disappear);
KV2_REGISTER_ACTION(kActDisappearSilently, CAction_DisappearSilently);

int32_t CAction_Disappear::Update() {
    if (g_pCurrentMission && g_WorldServices.onAction8)
        g_WorldServices.onAction8(m_ppOwner, 0);
    return ActRemoveOwner;
}
