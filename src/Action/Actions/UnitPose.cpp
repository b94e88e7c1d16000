/*
 * Sets and reads the poses of units for the actions, swaps person types by name, and ties sounds
 * to the unit that makes them. The pose functions work directly on the unit's current animation,
 * play mode and frame and keep no state of their own. A sound from PlayFor is remembered both by
 * the unit and by the caller, and StopOwnSample relies on the two still agreeing.
 */
#include "Action/Actions/UnitPose.h"

#include <strings.h>

#include "Sound/SoundManager.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"

namespace unitpose {

const CPersonType* PersonTypeOf(const CBaseObject* object) {
    return object ? dynamic_cast<const CPersonType*>(object->m_pType) : nullptr;
}

int32_t FrameCount(const CMovedObject& unit, const CAnimation* animation) {
    // The direction is the index into the animation's graphics, so the count can differ from one
    // direction to another.
    const int32_t d = unit.m_cActDir;
    return HasGraphic(animation, d) ? GetGraphicFrameCount((*animation)[static_cast<size_t>(d)]) : 0;
}

int32_t LastFrame(const CMovedObject& unit) { return FrameCount(unit, unit.m_pActAnim) - 1; }

bool Show(CMovedObject& unit, CAnimation* animation, int32_t playMode) {
    if (!animation)
        return false;
    unit.SetAnimation(animation);
    unit.m_iPlayMode = playMode;
    return true;
}

void Stay(CMovedObject& unit, int32_t playMode) {
    unit.SetStayAnimation();
    if (playMode >= 0)
        unit.m_iPlayMode = playMode;
}

bool IsCurrent(const CMovedObject& unit, const CAnimation* animation) {
    return animation && unit.m_pActAnim == animation;
}

bool TypeNameIs(const CBaseObject& object, const char* name) {
    return object.m_pType && strcasecmp(object.m_pType->m_pName.c_str(), name) == 0;
}

bool SwapType(CPerson& person, std::initializer_list<std::pair<const char*, const char*>> pairs) {
    for (const auto& [from, to] : pairs) {
        if (!TypeNameIs(person, from))
            continue;
        CPersonType* type = FindPersonTypeNamed(to);
        // The search ends at the first matching name: if its new type is missing, later pairs are
        // not tried.
        if (!type)
            return false;
        person.InitType(type);
        return true;
    }
    return false;
}

CBaseObject* Held(const CPerson& person) { return CPerson::Resolve(person.m_hCarried, person.m_iCarriedId); }

CSample* PlayFor(CBaseObject& unit, int32_t index, int32_t zone) {
    if (!g_pSoundManager)
        return nullptr;
    CSample* sample = g_pSoundManager->PlaySound(index, zone < 0 ? unit.m_iScreenId : zone, 0, &unit);
    // Recording the sample in the unit is what later lets StopOwnSample tell that it is still
    // alive.
    if (sample)
        unit.SetSound(sample);
    return sample;
}

void StopOwnSample(CBaseObject* unit, CSample*& sample) {
    // A sample that ended and was freed has been forgotten by its unit.
    if (sample && unit && unit->m_pSound == sample) {
        // The unit's pointer is cleared before the sample is deleted, so it does not point at
        // freed memory. The caller's pointer becomes null in every case, so a second call does
        // nothing.
        if (sample->m_bPlaying)
            sample->Stop();
        unit->m_pSound = nullptr;
        if (g_pSoundManager)
            g_pSoundManager->DeleteSample(sample);
    }
    sample = nullptr;
}

} // namespace unitpose
