// Boarding a vehicle, taking a seat at its door, waiting for it and getting out.
#include "Action/Actions/CrewActions.h"
#include "Action/ActionFactory.h"
#include "Units/UnitKinds.h"

#include <cstdlib>
#include <strings.h>

#include "Action/ActionArgs.h"
#include "Mission/BaseMission.h"
#include "Platform/Stream.h"
#include "Shell/Shell.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarRules.h"
#include "Units/Car/CarType.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "World/Environment.h"
#include "World/Spot.h"

namespace {
constexpr int32_t kSafetyNetTeam = 51; // "FirefightersWithSafetyNet"
constexpr int32_t kF108 = 7;
constexpr int32_t kDoorReach = 40;

// Counts the pictures of the unit's current animation in its current direction. The mask keeps the
// index within 0 to 15. A unit without an animation gives 0, so callers must allow for 0 before
// they take one off for the last frame.
int32_t FrameCount(const CMovedObject& unit) {
    return unit.m_pActAnim ? GetGraphicFrameCount((*unit.m_pActAnim)[static_cast<size_t>(unit.m_cActDir & 15)]) : 0;
}

// Takes the vehicle's handle as a kind-3 table target.
void SaveVehicle(Platform::BinaryWriter& out, CBaseObject** vehicle, int32_t id) {
    SaveTableTarget(out, kKindCar, vehicle, id);
}
} // namespace

KV2_REGISTER_ACTION(kActEnterCar, CAction_EnterCar);
KV2_REGISTER_ACTION(kActSeatInCar, CAction_SeatInCar);
KV2_REGISTER_ACTION(kActWaitForCar, CAction_WaitForCar);
KV2_REGISTER_ACTION(kActCrewGetOut, CAction_CrewGetOut);

// A type that none of the tests names is accessible at once. F203WithInjured has to be landed or
// open only for boarding; for getting out it skips that test and goes on to the later ones.
bool IsVehicleAccessible(const CCar& car, bool boarding) {
    if (car.IsType("F203") || car.IsType("F304") || car.IsType("Civil - Helicopter") ||
        (boarding && car.IsType("F203WithInjured")))
        return IsLandedOrOpen(car);
    if (car.m_pType && car.m_pType->m_pName == "F116")
        return IsBoatAtLandingPointB(car);
    return true;
}

// An installed hook decides alone. Without one, the vehicle and person tables of the current world
// are scanned; a null slot fails the dynamic_cast and is passed over, and no world counts as an
// empty selection.
int32_t GetSelectionCount() {
    if (g_EnvironmentHooks.selectionCount)
        return g_EnvironmentHooks.selectionCount();
    CEnvironment* world = GetCurrentWorld();
    if (!world)
        return 0;
    int32_t count = 0;
    for (CObjectTable<CBaseObject>* table : {&world->Cars(), &world->Persons()})
        for (int32_t i = 0; i < table->GetHighWater(); ++i)
            if (const auto* unit = dynamic_cast<const CMovedObject*>(table->At(i)); unit && unit->m_bSelected)
                ++count;
    return count;
}

// ---- 5: boarding ----

CAction_EnterCar::CAction_EnterCar(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hVehicle = args.Handle(&m_iVehicleId);
    m_iVehicleX = args.Int();
    m_iVehicleY = args.Int();
    m_Doors.Read(args, args.Int(), false);
}

// Start and Update both go through this test, so whatever changes between them, such as the
// vehicle moving off or its last seat being taken, cancels the boarding.
CCar* CAction_EnterCar::BoardingTest() const {
    CPerson* person = AsPerson(GetOwner());
    CCar* car = IsHandleValid(m_hVehicle, m_iVehicleId) ? AsCar(*m_hVehicle) : nullptr;
    if (!person || !car || person->m_iLayer == 1 || car->m_iLayer == 1)
        return nullptr;
    // The vehicle must still stand on the exact whole coordinates given with the order. If it was
    // ordered at 300, 200 and now stands at 301, 200, the order is void.
    if (IntX(*car) != m_iVehicleX || IntY(*car) != m_iVehicleY)
        return nullptr;
    // An order without door points skips the distance check, so the person may then board from
    // anywhere.
    if (m_Doors.Count() > 0 && !m_Doors.Holds(*person, kDoorReach, EReach::Strict, EFacing::None))
        return nullptr;
    // The order matters: the seats must exist before the vehicle is asked whether it is full.
    if (!car->SeatsMade() || car->IsCarFull() || !SeatRulesAllow(*car, *person) || !IsVehicleAccessible(*car, true))
        return nullptr;
    return car;
}

int32_t CAction_EnterCar::Start() {
    CCar* car = BoardingTest();
    if (!car)
        return ActCancelled;
    CPerson* person = AsPerson(GetOwner());
    const CPersonType* type = person->GetPersonType();
    // m_bPrepared lets this branch run once. Without it the second Start would queue the seat
    // action again and the person would never board.
    if (type && type->m_iTypeNumber == kSafetyNetTeam && !m_bPrepared) {
        // The team takes its place at the door first; Start runs again after it.
        m_bPrepared = 1;
        m_bStartPending = 1;
        // Mode 0 takes the person's present position as the expected point, so the seat action
        // cancels itself if the person is moved away from it.
        person->AddAction(2, kActSeatInCar, ActionArgs().Byte(0).Int(IntX(*person)).Int(IntY(*person)));
        return ActRunning;
    }
    const CCarType* carType = car->GetCarType();
    // Doors that are already open or on their way need no second door action.
    const bool open =
        carType && car->m_pActAnim && (car->m_pActAnim == carType->m_pOpen || car->m_pActAnim == carType->m_pOpening);
    if (!open) {
        const bool rear = carType && carType->m_iTypeNumber == kF108;
        // The door action goes to the vehicle, not to the person, so this action keeps running
        // beside it.
        car->AddAction(0, rear ? kActOpenRearDoor : kActOpenDoors, ActionArgs().Int(500));
    }
    return ActRunning;
}

// Nothing here waits for the door animation: the first Update that passes the test seats the
// person. It tests afresh because the vehicle may have gone since Start.
int32_t CAction_EnterCar::Update() {
    CCar* car = BoardingTest();
    if (!car)
        return ActCancelled;
    CPerson* person = AsPerson(GetOwner());
    // A person who is being led is let go before being seated, and skips the selection handling
    // below.
    if (person->GetLeader()) {
        person->ReleaseLead(false);
        car->EnterCar(m_ppOwner);
        return ActCancelled;
    }
    // Read before EnterCar, so that the handling below rests on the state before boarding.
    const bool selected = person->m_bSelected != 0;
    car->EnterCar(m_ppOwner);
    if (selected) {
        // The person's own flag is still set here, so a count of 1 means nobody else is selected
        // and the vehicle takes over the selection. With three units selected the vehicle's flag
        // is left alone.
        if (GetSelectionCount() == 1) {
            car->m_bSelected = 1;
            car->m_iSelectCandidate = 0;
        }
        person->m_bSelected = 0;
        person->m_dwLastCry = 0;
        if (g_EnvironmentHooks.rebuildSelection)
            g_EnvironmentHooks.rebuildSelection(0);
    }
    // Seated: the person's own queue has nothing left to do.
    return ActCancelled;
}

bool CAction_EnterCar::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveVehicle(out, m_hVehicle, m_iVehicleId);
    out.I32(m_iVehicleX);
    out.I32(m_iVehicleY);
    // The count goes ahead of the list because Load needs it first, to know how many points to
    // read.
    out.I32(m_Doors.Count());
    m_Doors.SaveList(out, 2, false);
    out.U8(m_bPrepared);
    return true;
}

bool CAction_EnterCar::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadTableTarget(in, kKindCar, m_hVehicle, &m_iVehicleId);
    m_iVehicleX = in.I32();
    m_iVehicleY = in.I32();
    m_Doors.LoadCount(in, 0, 2);
    m_Doors.LoadList(in, 2, false);
    m_bPrepared = in.U8();
    return in.Ok();
}

// ---- 137: at the door ----

CAction_SeatInCar::CAction_SeatInCar(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_cMode = args.Byte();
    // Only mode 0 carries a point in its arguments. In the other mode the coordinates stay 0 and
    // AtPlace ignores them.
    if (m_cMode == 0) {
        m_iX = args.Int();
        m_iY = args.Int();
    }
}

bool CAction_SeatInCar::AtPlace(const CPerson& person) const {
    return m_cMode != 0 || CStandPoints::Near(person, m_iX, m_iY, 5, EReach::Inclusive);
}

// Runs twice: the first pass queues the turn and asks for another start, the second sets up the
// animation. m_bTurned tells the passes apart and is saved, so a loaded game does not turn the
// person again.
int32_t CAction_SeatInCar::Start() {
    CPerson* person = AsPerson(GetOwner());
    if (!person || !AtPlace(*person))
        return ActCancelled;
    if (!m_bTurned) {
        m_bStartPending = 1;
        person->AddAction(2, kActTurn, ActionArgs().Double(0.0).Double(0.0).Int(0).Int(1).Int(0));
        m_bTurned = 1;
        return ActRunning;
    }
    const CPersonType* type = person->GetPersonType();
    person->SetAnimation(type ? type->m_pUse : nullptr);
    person->SetDirection(0);
    if (m_cMode == 1) {
        person->m_iFrame = 0;
        person->m_iPlayMode = 3;
    } else {
        // Taking the seat starts on the last picture and runs down. With 8 pictures it begins at
        // frame 7 and Update ends it at frame 0. An animation without pictures starts at 0 and so
        // ends at once.
        const int32_t frames = FrameCount(*person);
        person->m_iFrame = frames > 0 ? frames - 1 : 0;
        person->m_iPlayMode = 5;
    }
    return ActRunning;
}

int32_t CAction_SeatInCar::Update() {
    CPerson* person = AsPerson(GetOwner());
    if (!person || !AtPlace(*person))
        return ActCancelled;
    const int32_t frames = FrameCount(*person);
    // Each mode waits for the opposite end of the animation. With no pictures, frames - 1 is -1,
    // so mode 1 does not wait either.
    if (m_cMode == 1 ? person->m_iFrame < frames - 1 : person->m_iFrame > 0)
        return ActRunning;
    // After mode 0 the person is held on the first picture of the animation; mode 1 goes back to
    // the standing animation from its first frame.
    person->m_iPlayMode = 0;
    if (m_cMode == 1) {
        person->SetStayAnimation();
        person->m_iPlayMode = 1;
        person->m_iFrame = 0;
    }
    return ActFinished;
}

bool CAction_SeatInCar::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    out.U8(m_cMode);
    out.U8(m_bTurned);
    out.I32(m_iX);
    out.I32(m_iY);
    return true;
}

bool CAction_SeatInCar::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    m_cMode = in.U8();
    m_bTurned = in.U8();
    m_iX = in.I32();
    m_iY = in.I32();
    // Only modes 0 (take the seat) and 1 (leave it) exist.
    if (m_cMode > 1)
        in.Fail();
    return in.Ok();
}

// ---- 142: waiting for the vehicle ----

CAction_WaitForCar::CAction_WaitForCar(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hVehicle = args.Handle(&m_iVehicleId);
    m_iArrivalX = args.Int();
    m_iArrivalY = args.Int();
    m_iWaitX = args.Int();
    m_iWaitY = args.Int();
}

// The two places are measured differently: the person may stray by less than 40 from the waiting
// point, while the vehicle must reach the arrival point exactly. A vehicle that is lost, or on
// layer 1, cancels the wait.
int32_t CAction_WaitForCar::Update() {
    const CBaseObject* person = GetOwner();
    const CCar* car = IsHandleValid(m_hVehicle, m_iVehicleId) ? AsCar(*m_hVehicle) : nullptr;
    if (!person || !car || car->m_iLayer == 1 ||
        !CStandPoints::Near(*person, m_iWaitX, m_iWaitY, kDoorReach, EReach::Strict))
        return ActCancelled;
    return IntX(*car) == m_iArrivalX && IntY(*car) == m_iArrivalY ? ActFinished : ActRunning;
}

bool CAction_WaitForCar::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveVehicle(out, m_hVehicle, m_iVehicleId);
    // The waiting point is written before the arrival point, the reverse of the argument order in
    // the constructor. Load reads in this same order, so change both together.
    out.I32(m_iWaitX);
    out.I32(m_iWaitY);
    out.I32(m_iArrivalX);
    out.I32(m_iArrivalY);
    return true;
}

bool CAction_WaitForCar::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadTableTarget(in, kKindCar, m_hVehicle, &m_iVehicleId);
    m_iWaitX = in.I32();
    m_iWaitY = in.I32();
    m_iArrivalX = in.I32();
    m_iArrivalY = in.I32();
    return in.Ok();
}

// ---- 16: getting out ----

CAction_CrewGetOut::CAction_CrewGetOut(CBaseObject** owner, ActionArgReader& args)
    : CAction(owner), m_iSeat(args.Int()), m_bPlayerUnitsOnly(args.Byte()) {}

int32_t CAction_CrewGetOut::Update() {
    CCar* car = AsCar(GetOwner());
    if (!car || !car->SeatsMade() || !IsVehicleAccessible(*car, false))
        return ActCancelled;
    // A single named seat is emptied whatever m_bPlayerUnitsOnly says; the flag counts only for
    // the whole crew.
    if (m_iSeat != -1) {
        car->CrewGetOut(m_iSeat);
        return ActFinished;
    }
    const bool boat = car->m_pType && car->m_pType->m_pName == "F116";
    // Without a mission the number is 0, so the exception for mission 2 below cannot apply.
    const int32_t mission = g_pCurrentMission ? g_pCurrentMission->m_iMissionNumber : 0;
    for (int32_t seat = 0; seat < car->m_iCrew; ++seat) {
        const CPerson* person = AsPerson(car->m_pCrew[static_cast<size_t>(seat)].Object());
        if (!person)
            continue;
        // The boat ignores the flag and lets everybody out. In other vehicles a person who is not
        // a player unit stays seated when the flag is set, save for the one named exception.
        if (!boat && m_bPlayerUnitsOnly && person->m_iRole != kRolePlayer &&
            !(mission == 2 && person->m_pName == "the_bitch"))
            continue;
        car->CrewGetOut(seat);
    }
    return ActFinished;
}

bool CAction_CrewGetOut::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    out.I32(m_iSeat);
    out.U8(m_bPlayerUnitsOnly);
    return true;
}

bool CAction_CrewGetOut::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    m_iSeat = in.I32();
    m_bPlayerUnitsOnly = in.U8();
    return in.Ok();
}
