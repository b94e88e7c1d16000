/*
 * Starts, watches and ends one-time animations in either direction, and swaps car types. PlayOnce
 * sets the starting frame and IsPlaying is then polled until it gives false, with the same forward
 * flag in both calls.
 */
#include "Action/Actions/VehicleAnimation.h"

#include "Shell/Shell.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "World/TypeHolder.h"

bool HasAnimation(const CAnimation* animation) {
    // Tries all 16 directions, since an animation may have graphics for only some of them.
    for (int d = 0; d < 16; ++d)
        if (HasGraphic(animation, d))
            return true;
    return false;
}

int32_t LastFrameOf(const CMovedObject& unit, const CAnimation* animation) {
    if (!HasGraphic(animation, unit.m_cActDir))
        return 0;
    const int32_t count = GetGraphicFrameCount((*animation)[static_cast<size_t>(unit.m_cActDir)]);
    return count > 0 ? count - 1 : 0;
}

void PlayOnce(CMovedObject& unit, CAnimation* animation, bool forward) {
    unit.SetAnimation(animation);
    unit.m_iPlayMode = forward ? 3 : 5;
    unit.m_iFrame = forward ? 0 : LastFrameOf(unit, animation);
    // The frame clock is restarted, so the first frame gets its full time.
    unit.m_dwFrameTime = g_dwGameTime;
}

bool IsPlaying(const CMovedObject& unit, const CAnimation* animation, bool forward) {
    if (!animation || unit.m_pActAnim != animation)
        return false;
    // Without a graphic the last frame is 0, so both directions count as ended at frame 0.
    return forward ? unit.m_iFrame < LastFrameOf(unit, animation) : unit.m_iFrame > 0;
}

void LoopStay(CMovedObject& unit) {
    unit.SetStayAnimation();
    unit.m_iPlayMode = 1;
    unit.m_iFrame = 0;
}

bool SwapCarType(CCar& car, const char* name) {
    CBaseType* found = FindTypeOfKind(kKindCar, name, {});
    // A missing type and one that is no car type both give null here.
    CCarType* type = dynamic_cast<CCarType*>(found);
    if (!type)
        return false;
    car.InitType(type);
    return true;
}
