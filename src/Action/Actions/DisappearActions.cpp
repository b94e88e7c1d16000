#include "Action/Actions/DisappearActions.h"

#include "Shell/Shell.h"
#include "World/WorldServices.h"

int32_t CAction_Disappear::Update() {
    if (g_pCurrentMission && g_WorldServices.onAction8)
        g_WorldServices.onAction8(m_ppOwner, 0);
    return ActRemoveOwner;
}
