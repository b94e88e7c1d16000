/*
 * Keeps the owner busy by staying the running action until its tick count is used up. Start puts a
 * person into the standing pose and leaves all counting to Update.
 */
#include "Action/Actions/Action_Freeze.h"
#include "Action/ActionFactory.h"

#include "Action/ActionArgs.h"
#include "Platform/Stream.h"
#include "World/Environment.h"
#include "World/MovedObject.h"

KV2_REGISTER_ACTION(kActFreeze, CAction_Freeze);

CAction_Freeze::CAction_Freeze(CBaseObject** owner, ActionArgReader& args) : CAction(owner), m_iTicks(args.Int()) {}

int32_t CAction_Freeze::Start() {
    CBaseObject* owner = GetOwner();
    if (owner && owner->m_iKind == kKindPerson) {
        if (CMovedObject* person = dynamic_cast<CMovedObject*>(owner))
            person->SetStayAnimation();
    }
    return ActRunning;
}

// The count is tested before it is lowered: 3 ticks give two running answers and finish on the
// third call, while 0 or less finishes on the first.
int32_t CAction_Freeze::Update() { return m_iTicks-- <= 1 ? ActFinished : ActRunning; }

bool CAction_Freeze::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    out.I32(m_iReserved);
    out.I32(m_iTicks);
    return true;
}

bool CAction_Freeze::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    m_iReserved = in.I32();
    m_iTicks = in.I32();
    return in.Ok();
}
