/*
 * Tests the state, position and crew of a vehicle, and turns an exit set into door directions and
 * a stand point. The crew rule matches people by type name through PersonNamed and SeatHolds. For
 * a door, GetDoorSide and PackDoorOffset prepare what GetDoorStandPoint hands to the unit's
 * GetApproachPoint. Nothing is stored here between calls.
 */
#include "Units/Car/CarRules.h"

#include "Base/Helper.h"
#include "Platform/Text.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "World/Environment.h"
#include "World/Spot.h"

#include <initializer_list>

namespace {
constexpr int32_t kLandingSpot = 1;

// Names match in either case; a null person or one without a type matches nothing.
bool PersonNamed(const CPerson* person, std::initializer_list<const char*> names) {
    const CPersonType* type = person ? person->GetPersonType() : nullptr;
    if (!type)
        return false;
    for (const char* name : names)
        if (Platform::EqualsNoCase(type->m_pName, name))
            return true;
    return false;
}

bool SeatHolds(const CCar& car, std::initializer_list<const char*> names) {
    for (const SHeldHandle& seat : car.m_pCrew) {
        const CBaseObject* o = seat.Object();
        if (o && o->m_iKind == kKindPerson && PersonNamed(dynamic_cast<const CPerson*>(o), names))
            return true;
    }
    return false;
}
} // namespace

bool IsLandedOrOpen(const CCar& car) {
    const CCarType* type = car.GetCarType();
    // The current animation must be non-null first, or a car without one would match a type that
    // lacks LANDED or OPEN.
    return type && car.m_pActAnim && (car.m_pActAnim == type->m_pLanded || car.m_pActAnim == type->m_pOpen);
}

bool IsBoatAtLandingPointB(const CCar& car) {
    if (!car.m_pType || car.m_pType->m_pName != "F116")
        return false;
    const CEnvironment* world = GetCurrentWorld();
    const int32_t x = TruncToInt(car.m_fPosX), y = TruncToInt(car.m_fPosY);
    const CSpot* spot = world ? world->FindSpotAt(kLandingSpot, x, y) : nullptr;
    // Both sides are whole numbers: a position of 120.9 counts as 120.
    return spot && spot->m_aiPoints[1][0] == x && spot->m_aiPoints[1][1] == y;
}

bool SeatRulesAllow(const CCar& car, const CPerson& person) {
    if (!car.IsType("F201") && !car.IsType("F203"))
        return true;
    // Both names share one place, so a seated Paramedic also keeps out a ParamedicWithInjured.
    if (PersonNamed(&person, {"Paramedic", "ParamedicWithInjured"}))
        return !SeatHolds(car, {"ParamedicWithInjured", "Paramedic"});
    if (PersonNamed(&person, {"Doctor"}))
        return !SeatHolds(car, {"Doctor"});
    return true;
}

// Side and facing lie 8 of the 16 directions apart: d 4 with mode 0 gives side 0 and facing 8.
// Either output pointer may be null.
bool GetDoorSide(const CCarExitSet& set, int32_t d, int32_t* side, int32_t* facing) {
    static constexpr int32_t kSide[4] = {-4, 4, 0, 8};
    static constexpr int32_t kFacing[4] = {4, -4, 8, 0};
    if (!set.bPresent || set.iMode < 0 || set.iMode > 3)
        return false;
    if (side)
        *side = WrapDirection(static_cast<int8_t>(d + kSide[set.iMode]));
    if (facing)
        *facing = WrapDirection(static_cast<int8_t>(d + kFacing[set.iMode]));
    return true;
}

int32_t PackDoorOffset(const CCarExitSet& set, int32_t d) {
    const SPoint16 p = set.Points[d & 15];
    // Going through uint16_t keeps the sign bits of a negative x out of the high half: x -2 and y
    // 3 pack to 0x0003FFFE.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(p.x)) |
                                (static_cast<uint32_t>(static_cast<uint16_t>(p.y)) << 16));
}

bool GetDoorStandPoint(CBaseObject& unit, CBaseObject** vehicle, const CCarExitSet& set, int32_t* x, int32_t* y,
                       int32_t* facing) {
    // Without a vehicle the door is worked out for direction 0.
    const int32_t d = vehicle && *vehicle ? (*vehicle)->GetDirection() & 15 : 0;
    int32_t side = 0;
    if (!GetDoorSide(set, d, &side, facing))
        return false;
    unit.GetApproachPoint(vehicle, side, PackDoorOffset(set, d), x, y);
    return true;
}
