/*
 * Tells the current mission, if there is one, before the returned result has the owner removed
 * from the world.
 */
#include "Action/Actions/DisappearActions.h"
#include "Action/ActionFactory.h"

#include "Mission/BaseMission.h"
#include "Shell/Shell.h"

KV2_REGISTER_ACTION(kActDisappear, CAction_Disappear);
KV2_REGISTER_ACTION(kActDisappearSilently, CAction_DisappearSilently);

int32_t CAction_Disappear::Update() {
    if (g_pCurrentMission)
        g_pCurrentMission->OnAction8(m_ppOwner, nullptr);
    return ActRemoveOwner;
}
