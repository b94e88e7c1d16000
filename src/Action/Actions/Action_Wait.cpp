/*
 * Holds the owner in place while a tick count runs down from one Update to the next, then tells
 * the current mission, if any, and finishes.
 */
#include "Action/Actions/Action_Wait.h"
#include "Action/ActionFactory.h"

#include "Action/ActionArgs.h"
#include "Mission/BaseMission.h"
#include "Platform/Stream.h"
#include "Shell/Shell.h"
#include "World/Environment.h"
#include "World/MovedObject.h"

KV2_REGISTER_ACTION(kActWait, CAction_Wait);

CAction_Wait::CAction_Wait(CBaseObject** owner, ActionArgReader& args) : CAction(owner), m_iTicks(args.Int()) {}

int32_t CAction_Wait::Start() {
    CBaseObject* owner = GetOwner();
    if (owner && owner->m_iKind == kKindPerson && !owner->IsInjured()) {
        if (CMovedObject* person = dynamic_cast<CMovedObject*>(owner))
            person->SetStayAnimation();
    }
    return ActRunning;
}

int32_t CAction_Wait::Update() {
    // The count drops before the test, so 3 gives two running ticks and ends on the third, while 0
    // or 1 ends on the first.
    if (--m_iTicks > 0)
        return ActRunning;
    if (g_pCurrentMission)
        g_pCurrentMission->OnWaitDone(m_ppOwner);
    return ActFinished;
}

bool CAction_Wait::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    // Saves the ticks still left, not the full duration.
    out.I32(m_iTicks);
    return true;
}

bool CAction_Wait::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    m_iTicks = in.I32();
    return in.Ok();
}
