// The patient seats of the F204 and the release from the F109.
#include "Action/Actions/CasualtyActions.h"
#include "Action/ActionFactory.h"
#include "Units/UnitKinds.h"

#include <cstdlib>

#include "Action/ActionArgs.h"
#include "Base/Helper.h"
#include "Platform/Stream.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarRules.h"
#include "Units/Car/CarType.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "World/Environment.h"

namespace {
// Moves persons between a carrier's hands and a vehicle. For loading and unloading, Start checks
// hands, seats and position and opens the rear door, and Update repeats the tests and makes the
// transfer. Seat or attachment and the carrier's handle must change together, or a person would be
// held in two places. The release works the other way round: its owner is the vehicle, Start does
// the whole job, and Update only confirms that the vehicle has not moved away.
constexpr int32_t kVehicleSlack = 5;
constexpr int32_t kDoorSlack = 10;

bool TypeIs(const CBaseObject& o, const char* name) { return o.m_pType && o.m_pType->m_pName == name; }

// Swaps the paramedic's type; a type that cannot be had leaves the old one.
void SwapType(CPerson& paramedic, const char* from, const char* to) {
    if (!TypeIs(paramedic, from))
        return;
    if (CPersonType* type = FindPersonTypeNamed(to))
        paramedic.InitType(type);
}

// The person a paramedic carries, while it is still the one remembered.
CPerson* CarriedPerson(const CPerson& paramedic) {
    return AsPerson(CPerson::Resolve(paramedic.m_hCarried, paramedic.m_iCarriedId));
}
} // namespace

KV2_REGISTER_ACTION(kActFeedF204, CAction_FeedF204);
KV2_REGISTER_ACTION(kActDischargeF204, CAction_DischargeF204);
KV2_REGISTER_ACTION(kActF109Release, CAction_F109Release);

// ---- 80 and 81 ----

CAction_FeedF204::CAction_FeedF204(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hVehicle = args.Handle(&m_iVehicleId);
    m_Doors.Read(args, 2);
    // Where the vehicle stands is noted when the order is made, so that later tests can tell
    // whether it has driven off or turned. With an invalid handle nothing is noted, and the tests
    // fail on the handle.
    if (const CBaseObject* car = IsHandleValid(m_hVehicle, m_iVehicleId) ? *m_hVehicle : nullptr) {
        m_iVehicleX = IntX(*car);
        m_iVehicleY = IntY(*car);
        m_iVehicleDir = car->GetDirection();
    }
}

CCar* CAction_FeedF204::DoorTest(bool unloading) const {
    const CPerson* paramedic = AsPerson(GetOwner());
    CCar* car = IsHandleValid(m_hVehicle, m_iVehicleId) ? AsCar(*m_hVehicle) : nullptr;
    if (!paramedic || !car || !car->SeatsMade())
        return nullptr;
    // One test serves both directions: unloading needs at least one occupied seat, loading at
    // least one free one.
    if (unloading ? car->IsF204CarEmpty() : car->IsF204CarFull())
        return nullptr;
    if (!CStandPoints::Near(*car, m_iVehicleX, m_iVehicleY, kVehicleSlack, EReach::Inclusive) ||
        car->GetDirection() != m_iVehicleDir)
        return nullptr;
    return m_Doors.Holds(*paramedic, kDoorSlack, EReach::Inclusive) ? car : nullptr;
}

int32_t CAction_FeedF204::Start() {
    CCar* car = DoorTest(Unloading());
    // Loading needs a carried person, unloading free hands: refused before the doors move.
    const CPerson* paramedic = AsPerson(GetOwner());
    // Both sides are truth values, so equal means refused. Carrying while loading is true against
    // false and passes; carrying while unloading is true against true and is cancelled.
    if (!car || !paramedic || (CarriedPerson(*paramedic) != nullptr) == Unloading())
        return ActCancelled;
    OpenRearDoorUnlessOpen(*car);
    return ActRunning;
}

void OpenRearDoorUnlessOpen(CCar& car) {
    const CCarType* type = car.GetCarType();
    // A door that is still opening counts as open, so a second order is not queued for it. Without
    // a type or a current animation the door is taken as closed.
    const bool open = type && car.m_pActAnim && (car.m_pActAnim == type->m_pOpen || car.m_pActAnim == type->m_pOpening);
    if (!open)
        car.AddAction(0, kActOpenRearDoor, ActionArgs().Int(500));
}

int32_t CAction_FeedF204::Update() {
    CCar* car = DoorTest(false);
    CPerson* paramedic = AsPerson(GetOwner());
    CPerson* patient = paramedic ? CarriedPerson(*paramedic) : nullptr;
    if (!car || !patient)
        return ActCancelled;
    // The hands are emptied only after the vehicle has accepted the patient; on a negative answer
    // the paramedic still holds it.
    if (car->EnterF204Car(patient->m_ppHandle) < 0)
        return ActCancelled;
    paramedic->m_hCarried = nullptr;
    paramedic->m_iCarriedId = -1;
    SwapType(*paramedic, "ParamedicWithInjured", "Paramedic");
    return ActFinished;
}

int32_t CAction_DischargeF204::Update() {
    CCar* car = DoorTest(true);
    CPerson* paramedic = AsPerson(GetOwner());
    // Hands that already hold a person take nobody else.
    if (!car || CarriedPerson(*paramedic))
        return ActCancelled;
    int32_t best = -1;
    CPerson* patient = nullptr;
    for (int32_t seat = 0; seat < car->m_iF204Seats; ++seat) {
        CPerson* p = AsPerson(car->m_pF204Crew[static_cast<size_t>(seat)].Object());
        // The patient with the most energy is taken first. Since the comparison is strict, the
        // lower seat wins a tie: energies of 30, 80 and 80 pick seat 1.
        if (p && (!patient || p->m_iEnergy > patient->m_iEnergy)) {
            patient = p;
            best = seat;
        }
    }
    if (!patient)
        return ActFinished;
    // The seat is cleared before the patient passes into the paramedic's hands, so it is not
    // listed in both.
    car->SetF204Crew(best, nullptr);
    patient->AttachTo(m_ppOwner, true);
    SetHandle(patient->m_ppHandle, paramedic->m_hCarried, paramedic->m_iCarriedId);
    SwapType(*paramedic, "Paramedic", "ParamedicWithInjured");
    return ActFinished;
}

// CAction_Decontaminate inherits this record, so a change to the layout affects its savegames too.
bool CAction_FeedF204::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveTableTarget(out, kKindCar, m_hVehicle, m_iVehicleId);
    m_Doors.SaveList(out, 2);
    out.I32(m_iVehicleX);
    out.I32(m_iVehicleY);
    out.I32(m_iVehicleDir);
    return true;
}

bool CAction_FeedF204::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadTableTarget(in, kKindCar, m_hVehicle, &m_iVehicleId);
    m_Doors.LoadList(in, 2);
    m_Doors.SetCount(2);
    m_iVehicleX = in.I32();
    m_iVehicleY = in.I32();
    m_iVehicleDir = in.I32();
    return in.Ok();
}

// ---- 83 ----

CAction_F109Release::CAction_F109Release(CBaseObject** owner) : CAction(owner) {
    // The owner is the vehicle itself, and its present place becomes the reference for
    // StandsStill.
    if (const CBaseObject* car = GetOwner()) {
        m_iX = IntX(*car);
        m_iY = IntY(*car);
        m_iDirection = car->GetDirection();
    }
}

bool CAction_F109Release::StandsStill(const CCar& car) const {
    return CStandPoints::Near(car, m_iX, m_iY, kVehicleSlack, EReach::Inclusive);
}

// Tries to put the person out at the door, and puts it back if no place is found. Both outcomes go
// on to Update; only a missing person or a moved vehicle cancels.
int32_t CAction_F109Release::Start() {
    CCar* car = AsCar(GetOwner());
    if (!car || !StandsStill(*car))
        return ActCancelled;
    CPerson* person = AsPerson(car->m_hCarried.Object());
    if (!person)
        return ActCancelled;
    const CCarType* type = car->GetCarType();
    const CCarExitSet* exit = type ? &type->m_ExitSets[kF109ExitSet] : nullptr;
    int32_t x = -1, y = -1, facing = -1;
    const bool door = exit && GetDoorStandPoint(*person, car->m_ppHandle, *exit, &x, &y, &facing);
    person->AttachTo(nullptr, false);
    float fx = static_cast<float>(x), fy = static_cast<float>(y);
    // The stand point at the door is just the starting point, since FindFreeSpot gets both
    // coordinates by address. A facing of -1 then serves as the sign that no place was found.
    if (!door || !person->FindFreeSpot(15, &fx, &fy, 200.0f))
        facing = -1;
    // A result of 0 from SetPositionFacing counts as placed. Only then is the vehicle's handle
    // emptied, which frees the place for the next person.
    if (facing != -1 && fx >= 0.0f && fy >= 0.0f && !person->SetPositionFacing(fx, fy, true, facing)) {
        car->m_hCarried = SHeldHandle();
        return ActRunning;
    }
    // Nowhere to stand: the person stays inside.
    person->AttachTo(car->m_ppHandle, true);
    return ActRunning;
}

int32_t CAction_F109Release::Update() {
    const CCar* car = AsCar(GetOwner());
    // The person has already been dealt with in Start, so a cancel here does not bring it back.
    return car && StandsStill(*car) ? ActFinished : ActCancelled;
}

bool CAction_F109Release::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    out.I32(m_iX);
    out.I32(m_iY);
    out.I32(m_iDirection);
    return true;
}

bool CAction_F109Release::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    m_iX = in.I32();
    m_iY = in.I32();
    m_iDirection = in.I32();
    return in.Ok();
}
