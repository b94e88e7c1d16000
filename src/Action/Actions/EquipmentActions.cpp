// Fetching equipment from a vehicle, dropping it, drawing and holstering a weapon.
#include "Action/Actions/EquipmentActions.h"

#include <cstdlib>

#include "Action/ActionArgs.h"
#include "Action/ActionFactory.h"
#include "Action/Actions/FireActions.h"
#include "Action/Actions/UnitPose.h"
#include "Platform/Stream.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "World/Environment/Environment.h"

using namespace unitpose;

namespace {
// Changes what a person carries by turning them into another person type, looked up in tables of
// type names, and then setting the matching pose. A fetch action checks in Start that its vehicle
// still stands in its place and has a car open its rear door; Update checks again, swaps through
// the table of its own class and finishes. Dropping runs the other way in a single step and also
// releases the hydrant the person's hose was plugged into. The weapon actions swap in Begin and
// leave Update to wait for the end of the draw or holster animation. A type without a row in a
// table keeps its type, so a new equipped type needs rows both here and in the drop table.
constexpr int32_t kFetchSlack = 10;
constexpr int32_t kDoorMs = 500;

// The two axes are tested apart, so the reach is a square and its border counts: for the point
// (100, 100) an owner at (110, 90) is within, one at (111, 100) is not.
bool Within(const CBaseObject& owner, int32_t x, int32_t y) {
    return std::abs(IntX(owner) - x) <= kFetchSlack && std::abs(IntY(owner) - y) <= kFetchSlack;
}
} // namespace

KV2_REGISTER_ACTION(kActGetAxeFromCar, CAction_GetAxeFromCar);
KV2_REGISTER_ACTION(kActGetExtFromCar, CAction_GetExtFromCar);
KV2_REGISTER_ACTION(kActGetChainsawFromCar, CAction_GetChainsawFromCar);
KV2_REGISTER_ACTION(kActGetShearsFromCar, CAction_GetShearsFromCar);
KV2_REGISTER_ACTION(kActGetRoadblockFromCar, CAction_GetRoadblockFromCar);
KV2_REGISTER_ACTION(kActGetFlashGrenadeFromCar, CAction_GetFlashGrenadeFromCar);
KV2_REGISTER_ACTION(kActGetHoseFromCar, CAction_GetHoseFromCar);
KV2_REGISTER_ACTION(kActGetRopeFromCar, CAction_GetRopeFromCar);
KV2_REGISTER_ACTION(kActDropEquipment, CAction_DropEquipment);
KV2_REGISTER_ACTION(kActDragWeapon, CAction_DragWeapon);
KV2_REGISTER_ACTION(kActDropWeapon, CAction_DropWeapon);

// ---- the fetch actions ----

CFetchAction::CFetchAction(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    // The reads must follow the order in which the arguments were put in: vehicle, its position,
    // the point count, then the points.
    m_hVehicle = args.Handle(&m_iVehicleId);
    m_iX = args.Int();
    m_iY = args.Int();
    m_iCount = args.Int();
    m_iX1 = args.Int();
    m_iY1 = args.Int();
    // A second point is among the arguments only when the count says so; reading it regardless
    // would run past the end of a one-point list.
    if (m_iCount > 1) {
        m_iX2 = args.Int();
        m_iY2 = args.Int();
    }
}

bool CFetchAction::Test() const {
    const CBaseObject* owner = GetOwner();
    if (!owner || !IsHandleValid(m_hVehicle, m_iVehicleId))
        return false;
    const CBaseObject& vehicle = **m_hVehicle;
    // The points were worked out for the vehicle's place at the time of the order. Once it has
    // moved by even one unit they mean nothing, so the match is exact.
    if (IntX(vehicle) != m_iX || IntY(vehicle) != m_iY)
        return false;
    return Within(*owner, m_iX1, m_iY1) || m_iCount == 1 || Within(*owner, m_iX2, m_iY2);
}

int32_t CFetchAction::Start() {
    if (!Test())
        return ActCancelled;
    // A target that is no car gives null here; the door is skipped and the fetch still goes on.
    CCar* car = AsCar(*m_hVehicle);
    const CCarType* type = car ? car->GetCarType() : nullptr;
    // A car already showing its type's open animation is not asked again. A car without a type or
    // without that animation gets the door action in any case. The action goes to the car, not to
    // the person, and Update does not wait for it.
    if (car && !(type && type->m_pHOpen && car->m_pActAnim == type->m_pHOpen))
        car->AddAction(0, kActOpenRearDoor, ActionArgs().Int(kDoorMs));
    return ActRunning;
}

int32_t CFetchAction::Update() {
    CPerson* person = AsPerson(GetOwner());
    // Start's test is repeated because the vehicle may have gone or driven off since then; in that
    // case the person keeps the old type.
    if (!person || !Test())
        return ActCancelled;
    // The swap comes before Stay, so that the standing pose is set on the person in the new type.
    // A type missing from the table changes nothing, yet the action still finishes.
    Swap(*person);
    Stay(*person);
    return ActFinished;
}

bool CFetchAction::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveTableTarget(out, kKindCar, m_hVehicle, m_iVehicleId);
    // The second point is written even when the count is 1, so the record has a fixed length,
    // unlike the arguments of the constructor. Load unpacks the values by the same positions, so
    // both lists must change together.
    const int32_t values[] = {m_iX, m_iY, m_iCount, m_iX1, m_iY1, m_iX2, m_iY2};
    SaveInts(out, values, 7);
    return true;
}

bool CFetchAction::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadTableTarget(in, kKindCar, m_hVehicle, &m_iVehicleId);
    int32_t values[7] = {};
    LoadInts(in, values, 7);
    m_iX = values[0];
    m_iY = values[1];
    m_iCount = values[2];
    m_iX1 = values[3];
    m_iY1 = values[4];
    m_iX2 = values[5];
    m_iY2 = values[6];
    if (in.Ok() && m_iCount != 1 && m_iCount != 2)
        in.Fail();
    return in.Ok();
}

void CAction_GetAxeFromCar::Swap(CPerson& person) const {
    // Fetching replaces what is carried: FirefighterExt becomes FirefighterAxe and the
    // extinguisher is gone. The plugged types FirefighterHose and Firefighter2Hose have no row in
    // the fetch tables, so such a person must drop the hose first. Firefighter3 can fetch nothing
    // but the axe.
    SwapType(person, {{"Firefighter", "FirefighterAxe"},
                      {"FirefighterExt", "FirefighterAxe"},
                      {"FirefighterChainsaw", "FirefighterAxe"},
                      {"FirefighterCarryHose", "FirefighterAxe"},
                      {"FirefighterShears", "FirefighterAxe"},
                      {"FirefighterRope", "FirefighterAxe"},
                      {"Firefighter2", "Firefighter2Axe"},
                      {"Firefighter2Ext", "Firefighter2Axe"},
                      {"Firefighter2Chainsaw", "Firefighter2Axe"},
                      {"Firefighter2CarryHose", "Firefighter2Axe"},
                      {"Firefighter2Shears", "Firefighter2Axe"},
                      {"Firefighter3", "Firefighter3Axe"}});
}

void CAction_GetExtFromCar::Swap(CPerson& person) const {
    SwapType(person, {{"Firefighter", "FirefighterExt"},
                      {"FirefighterAxe", "FirefighterExt"},
                      {"FirefighterChainsaw", "FirefighterExt"},
                      {"FirefighterCarryHose", "FirefighterExt"},
                      {"FirefighterShears", "FirefighterExt"},
                      {"FirefighterRope", "FirefighterExt"},
                      {"Firefighter2", "Firefighter2Ext"},
                      {"Firefighter2Axe", "Firefighter2Ext"},
                      {"Firefighter2Chainsaw", "Firefighter2Ext"},
                      {"Firefighter2CarryHose", "Firefighter2Ext"},
                      {"Firefighter2Shears", "Firefighter2Ext"}});
}

void CAction_GetChainsawFromCar::Swap(CPerson& person) const {
    // There are no rows for the Firefighter2 types, so they keep what they have.
    SwapType(person, {{"Firefighter", "FirefighterChainsaw"},
                      {"FirefighterExt", "FirefighterChainsaw"},
                      {"FirefighterAxe", "FirefighterChainsaw"},
                      {"FirefighterCarryHose", "FirefighterChainsaw"},
                      {"FirefighterShears", "FirefighterChainsaw"},
                      {"FirefighterRope", "FirefighterChainsaw"}});
}

void CAction_GetShearsFromCar::Swap(CPerson& person) const {
    SwapType(person, {{"Firefighter", "FirefighterShears"},
                      {"FirefighterAxe", "FirefighterShears"},
                      {"FirefighterCarryHose", "FirefighterShears"},
                      {"FirefighterChainsaw", "FirefighterShears"},
                      {"FirefighterExt", "FirefighterShears"},
                      {"FirefighterRope", "FirefighterShears"},
                      {"Firefighter2", "Firefighter2Shears"},
                      {"Firefighter2Axe", "Firefighter2Shears"},
                      {"Firefighter2CarryHose", "Firefighter2Shears"},
                      {"Firefighter2Chainsaw", "Firefighter2Shears"},
                      {"Firefighter2Ext", "Firefighter2Shears"}});
}

void CAction_GetRoadblockFromCar::Swap(CPerson& person) const {
    // A policeman who already has a roadblock has no row and stays as he is.
    SwapType(person, {{"Policeman", "PolicemanWithRoadblock"}});
}

void CAction_GetFlashGrenadeFromCar::Swap(CPerson& person) const {
    // ShooterWithGun has no row, so a drawn gun must be put away before the grenade can be taken.
    SwapType(person, {{"Shooter", "ShooterWithFlashGrenade"}});
}

void CAction_GetHoseFromCar::Swap(CPerson& person) const {
    // This gives a hose that is carried but not connected; CAction_PlugHose later turns the
    // CarryHose types into the Hose types.
    SwapType(person, {{"Firefighter", "FirefighterCarryHose"},
                      {"FirefighterAxe", "FirefighterCarryHose"},
                      {"FirefighterChainsaw", "FirefighterCarryHose"},
                      {"FirefighterExt", "FirefighterCarryHose"},
                      {"FirefighterShears", "FirefighterCarryHose"},
                      {"FirefighterRope", "FirefighterCarryHose"},
                      {"Firefighter2", "Firefighter2CarryHose"},
                      {"Firefighter2Axe", "Firefighter2CarryHose"},
                      {"Firefighter2Chainsaw", "Firefighter2CarryHose"},
                      {"Firefighter2Ext", "Firefighter2CarryHose"},
                      {"Firefighter2Shears", "Firefighter2CarryHose"}});
}

void CAction_GetRopeFromCar::Swap(CPerson& person) const {
    // As with the chainsaw, the Firefighter2 types have no row here.
    SwapType(person, {{"Firefighter", "FirefighterRope"},
                      {"FirefighterExt", "FirefighterRope"},
                      {"FirefighterAxe", "FirefighterRope"},
                      {"FirefighterCarryHose", "FirefighterRope"},
                      {"FirefighterShears", "FirefighterRope"},
                      {"FirefighterChainsaw", "FirefighterRope"}});
}

// ---- 15 ----

int32_t CAction_DropEquipment::Update() {
    CPerson* person = AsPerson(GetOwner());
    if (!person)
        return ActFinished;
    // A plugged hose goes back one step at a time: FirefighterHose becomes FirefighterCarryHose,
    // and a second drop is needed to reach Firefighter.
    SwapType(*person, {{"FirefighterAxe", "Firefighter"},
                       {"FirefighterChainsaw", "Firefighter"},
                       {"FirefighterExt", "Firefighter"},
                       {"FirefighterShears", "Firefighter"},
                       {"FirefighterCarryHose", "Firefighter"},
                       {"FirefighterRope", "Firefighter"},
                       {"FirefighterHose", "FirefighterCarryHose"},
                       {"Firefighter2Axe", "Firefighter2"},
                       {"Firefighter2Chainsaw", "Firefighter2"},
                       {"Firefighter2Ext", "Firefighter2"},
                       {"Firefighter2Shears", "Firefighter2"},
                       {"Firefighter2CarryHose", "Firefighter2"},
                       {"Firefighter2Hose", "Firefighter2CarryHose"},
                       {"Firefighter3Axe", "Firefighter3"},
                       {"ShooterWithFlashGrenade", "Shooter"},
                       {"PolicemanWithRoadblock", "Policeman"}});
    Stay(*person);
    // The handle was set when the hose was plugged in, and the hydrant may be gone by now, so its
    // id is checked first. The count is lowered only if the hydrant still has its counter as the
    // front action.
    if (IsHandleValid(person->m_hHoseStart, person->m_iHoseStartId))
        if (CAction_HoseConnected* counter = HoseCounterOf(*person->m_hHoseStart))
            --counter->m_iHoseCount;
    // Forgetting the hydrant keeps a second drop from lowering its count again for the same hose.
    SetHandle(nullptr, person->m_hHoseStart, person->m_iHoseStartId);
    return ActFinished;
}

// ---- 6 and 7 ----

int32_t CWeaponAction::Begin(bool draw) {
    CPerson* person = AsPerson(GetOwner());
    if (!person)
        return ActFinished;
    // The two tables mirror each other; a pair added to one needs its reverse in the other, or the
    // person could not get back.
    const bool swapped = draw ? SwapType(*person, {{"Shooter", "ShooterWithGun"},
                                                   {"Mafioso", "MafiosoWithGun"},
                                                   {"Mercenary", "MercenaryWithGun"},
                                                   {"Civil - Man1", "Civil - Man1WithGun"}})
                              : SwapType(*person, {{"ShooterWithGun", "Shooter"},
                                                   {"MafiosoWithGun", "Mafioso"},
                                                   {"MercenaryWithGun", "Mercenary"},
                                                   {"Civil - Man1WithGun", "Civil - Man1"}});
    // Read after the swap, so the animation belongs to the new type: drawing plays m_pToGun of
    // ShooterWithGun, holstering plays m_pFromGun of Shooter.
    const CPersonType* type = PersonTypeOf(person);
    if (!swapped || !type)
        return ActFinished;
    CAnimation* pose = draw ? type->m_pToGun : type->m_pFromGun;
    // Without an animation there is nothing for Update to wait for, so the person stands at once
    // and the action ends here.
    if (!pose) {
        Stay(*person);
        return ActFinished;
    }
    person->SetAnimation(pose);
    return ActRunning;
}

int32_t CWeaponAction::Update() {
    CPerson* person = AsPerson(GetOwner());
    if (!person)
        return ActFinished;
    // No animation is remembered in the action; the person's current frame alone decides, so this
    // serves drawing and holstering alike.
    if (person->m_iFrame < LastFrame(*person))
        return ActRunning;
    Stay(*person);
    return ActFinished;
}
