/*
 * Rolls a vehicle on along its heading while its speed runs down. Start takes over the object's
 * current speed and makes the first step at once; each later Update moves again, deals with a
 * blocker and slows down. The remaining speed is the only state of its own, and a save carries it.
 */
#include "Action/Actions/Action_CarBrake.h"
#include "Action/ActionFactory.h"

#include "Base/FileCoordinate.h"
#include "Base/Helper.h"
#include "Platform/Stream.h"
#include "World/MovedObject.h"

KV2_REGISTER_ACTION(kActCarBrake, CAction_CarBrake);

int32_t CAction_CarBrake::Start() {
    if (CMovedObject* car = dynamic_cast<CMovedObject*>(GetOwner()))
        m_fSpeed = car->m_fCurSpeed;
    return Update();
}

int32_t CAction_CarBrake::Update() {
    CMovedObject* car = dynamic_cast<CMovedObject*>(GetOwner());
    if (!car)
        return ActFinished;
    const SDirectionRow& step = g_DirectionTable[car->GetDirection() & 15];
    float x = car->m_fPosX + m_fSpeed * step.fDirX;
    float y = car->m_fPosY + m_fSpeed * step.fDirY;
    if (CBaseObject** blocker = car->SetPosition(x, y, true, 0)) {
        // Roadblock segments are driven through; anything else stops the car.
        if (!*blocker || (*blocker)->GetActionNumber() != kActBelongToRoadblock)
            return ActFinished;
        car->SetPosition(x, y, false, 0);
    }
    // The step above uses the speed before this cut: a start at 0.5 gives steps of 0.5, 0.3 and
    // 0.1, and the third one finishes.
    m_fSpeed -= 0.2f;
    return m_fSpeed <= 0.0f ? ActFinished : ActRunning;
}

bool CAction_CarBrake::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    out.F32(m_fSpeed);
    return true;
}

bool CAction_CarBrake::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    m_fSpeed = in.F32();
    // A speed that is no plausible file number fails the whole load.
    if (in.Ok() && !IsFileCoordinate(m_fSpeed))
        in.Fail();
    return in.Ok();
}
