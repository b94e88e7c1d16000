// The turntable ladder and the light mast.
#include "Action/Actions/LadderActions.h"
#include "Action/ActionFactory.h"
#include "Units/UnitKinds.h"

#include <cmath>

#include "Action/ActionArgs.h"
#include "Action/Actions/LoaderActions.h"
#include "Action/Actions/UnitPose.h"
#include "Action/Actions/VehicleAnimation.h"
#include "Action/StandPoints.h"
#include "Base/Helper.h"
#include "Mission/BaseMission.h"
#include "Platform/Stream.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "Units/House/House.h"
#include "Units/House/HouseType.h"
#include "Units/Person/Person.h"
#include "World/Environment.h"

// Runs the working animations of the ladder vehicle and the light mast and moves the persons who
// ride the ladder. Setting up raises UP and stores the house on the vehicle. A person's order then
// queues ride actions on that vehicle, which switch between UP and DOWN, place the riders by the
// current frame, and finally set them on the ground or in the stored house. Conditions such as
// stand, heading and live handles are checked again while an order runs, so a vehicle that moves
// away loses it. The mast shares the raising helpers but shows its state by changing the vehicle's
// type.
KV2_REGISTER_ACTION(kActF106Install, CAction_F106Install);
KV2_REGISTER_ACTION(kActF106Deinstall, CAction_F106Deinstall);
KV2_REGISTER_ACTION(kActEnterF106Ladder, CAction_EnterF106Ladder);
KV2_REGISTER_ACTION(kActF106LeaveUp, CAction_F106LeaveUp);
KV2_REGISTER_ACTION(kActF106LeaveDown, CAction_F106LeaveDown);
KV2_REGISTER_ACTION(kActF120Light, CAction_F120Light);
KV2_REGISTER_ACTION(kActF120LightOff, CAction_F120LightOff);

namespace {
constexpr int32_t kInstallReach = 20;
constexpr int32_t kLadderReach = 10;
constexpr int32_t kMastSlack = 50;
constexpr float kStepOffSearch = 200.0f;
constexpr int32_t kDoorStep = 4;
// The door search makes one try at the door itself and up to 200 more at 4 a step, so it gives up
// 800 from the door along the door's direction.
constexpr int32_t kDoorRetries = 200;
constexpr int32_t kPartnerOffset = 6;
// As an int8_t this is -1. During a ride the vehicle gets -1 and its riders 1, on either side of
// the 0 that EndRide gives back.
constexpr int8_t kVehicleRideLevel = static_cast<int8_t>(255);
constexpr int8_t kRiderLevel = 1;

struct SRiderOffset {
    int16_t x, y;
};
// Rows are indexed by the animation frame and count from the top left corner of that frame. The UP
// tables have 19 rows, the DOWN tables 8. The 14 tables serve heading 14, the others any other
// heading.
constexpr SRiderOffset kUp14[] = {{10, 14}, {10, 13}, {9, 12}, {9, 10}, {11, 8}, {13, 7}, {14, 6},
                                  {17, 6},  {19, 6},  {22, 6}, {26, 5}, {30, 5}, {34, 5}, {44, 4},
                                  {57, 3},  {69, 3},  {81, 3}, {93, 4}, {104, 4}};
constexpr SRiderOffset kUp[] = {{12, 53}, {12, 47}, {12, 41}, {12, 34}, {12, 27}, {14, 21}, {16, 21},
                                {18, 20}, {21, 19}, {24, 18}, {28, 16}, {20, 15}, {15, 14}, {10, 12},
                                {9, 10},  {10, 8},  {14, 8},  {19, 7},  {27, 6}};
constexpr SRiderOffset kDown14[] = {{12, 22}, {12, 24}, {12, 26}, {12, 28}, {12, 30}, {12, 32}, {12, 34}, {12, 36}};
constexpr SRiderOffset kDown[] = {{12, 55}, {12, 60}, {12, 65}, {12, 70}, {12, 75}, {12, 80}, {12, 85}, {12, 90}};

// Clamps the frame to the table: with 19 rows, frame 25 gives row 18 and frame -1 gives row 0. The
// negative test has to come before the cast, since -1 as size_t would be huge and land on the last
// row.
template <size_t N> SRiderOffset Row(const SRiderOffset (&table)[N], int32_t frame) {
    return table[frame < 0 ? 0 : (static_cast<size_t>(frame) >= N ? N - 1 : static_cast<size_t>(frame))];
}

bool IsCurrentAnim(const CCar& car, const CAnimation* animation) { return unitpose::IsCurrent(car, animation); }
// The animation must also be the current one, so a vehicle showing something else does not count
// as having finished this one.
bool AtLastFrame(const CCar& car, const CAnimation* animation) {
    return IsCurrentAnim(car, animation) && !IsPlaying(car, animation, true);
}
// A cancelled order turns the raising animation back.
void TurnBack(CCar& car, const CAnimation* animation) {
    // The play mode belongs to whatever the vehicle shows, so it is changed only while this
    // animation is current.
    if (IsCurrentAnim(car, animation))
        car.m_iPlayMode = 5;
}

// The ladder and the mast rise by UP once forwards when the type has it.
int32_t StartRaising(CCar* car, bool holds) {
    // Callers pass car && Holds(*car), so a missing vehicle arrives here as null with holds false
    // and cancels. A type without UP still starts as running, and Raised lets the first update
    // complete it.
    if (!car || !holds)
        return ActCancelled;
    if (CCarType* type = car->GetCarType(); type && HasAnimation(type->m_pUp))
        PlayOnce(*car, type->m_pUp, true);
    return ActRunning;
}

// True once UP has reached its end (at once for a type without UP); otherwise the
// status: running, or cancelled with UP turned back when the vehicle no longer holds.
bool Raised(CCar& car, bool holds, int32_t& status) {
    // The status counts only when the result is false, and callers return it as it is. The steps
    // run in order: no type cancels, a lost condition turns UP back and cancels, and otherwise the
    // order runs on until the last frame of UP.
    CCarType* type = car.GetCarType();
    status = ActCancelled;
    if (!type)
        return false;
    if (!holds) {
        TurnBack(car, type->m_pUp);
        return false;
    }
    status = ActRunning;
    return !HasAnimation(type->m_pUp) || AtLastFrame(car, type->m_pUp);
}

// Gives nullptr for a handle that is no longer valid, so the ride code can ask for its persons at
// any time and needs just a null test.
CPerson* PersonOf(CBaseObject** handle, int32_t id) { return IsHandleValid(handle, id) ? AsPerson(*handle) : nullptr; }

CCarType* TypeOf(const CCar* car) { return car ? car->GetCarType() : nullptr; }
} // namespace

// Chooses one of four tables by animation and heading. UP, another heading, frame 3 gives (12,
// 34); DOWN, heading 14, frame 10 is past the 8 rows and gives the last one, (12, 36).
void GetLadderRiderOffset(bool up, bool direction14, int32_t frame, int32_t* x, int32_t* y) {
    const SRiderOffset o = up ? (direction14 ? Row(kUp14, frame) : Row(kUp, frame))
                              : (direction14 ? Row(kDown14, frame) : Row(kDown, frame));
    *x = o.x;
    *y = o.y;
}

// ---- setting up and packing up ----

CAction_F106Install::CAction_F106Install(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hTarget = args.Handle(&m_iTargetId);
    for (int32_t& v : m_aiStand)
        v = args.Int();
}

// Asked at the start and again in each update: the target must still exist and the vehicle must
// still be within 20 of its stand with exactly the ordered heading. Losing any of these while the
// ladder rises cancels the order.
bool CAction_F106Install::Holds(const CCar& car) const {
    return IsHandleValid(m_hTarget, m_iTargetId) &&
           CStandPoints::Near(car, m_aiStand[0], m_aiStand[1], kInstallReach, EReach::Inclusive) &&
           car.m_cActDir == m_aiStand[2];
}

int32_t CAction_F106Install::Start() {
    CCar* car = AsCar(GetOwner());
    return StartRaising(car, car && Holds(*car));
}

int32_t CAction_F106Install::Update() {
    CCar* car = AsCar(GetOwner());
    int32_t status = ActCancelled;
    if (!car || !Raised(*car, Holds(*car), status))
        return status;
    car->m_bInstalled = 1;
    // CAction_F106LeaveDown::Finish reads this handle and id to find the house the riders enter,
    // so both must be set together.
    car->m_hInstalledAt = m_hTarget;
    car->m_iInstalledAtId = m_iTargetId;
    // The old skills go first, so the installed set replaces them instead of being added to them.
    // CAction_F106Deinstall brings back the usual ones with SetupSkills.
    car->ClearSkills();
    car->AddSkillEntries(GetInstalledLadderSkills());
    return ActFinished;
}

bool CAction_F106Install::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    // Load must read the target with the same ETargetFields layout and then the three stand
    // values, in this order.
    SaveTarget(out, ETargetFields::KindIndexId, m_hTarget, m_iTargetId);
    SaveInts(out, m_aiStand, 3);
    return true;
}

bool CAction_F106Install::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadTarget(in, ETargetFields::KindIndexId, m_hTarget, &m_iTargetId);
    LoadInts(in, m_aiStand, 3);
    return in.Ok();
}

// Packing up is done in this one call. DOWN is turned back if it is showing, but the order does
// not wait for it to end. With the house handle cleared, a later ride up finds no house to enter.
int32_t CAction_F106Deinstall::Start() {
    CCar* car = AsCar(GetOwner());
    if (!car)
        return ActCancelled;
    if (CCarType* type = car->GetCarType())
        TurnBack(*car, type->m_pDown);
    car->m_bInstalled = 0;
    car->m_hInstalledAt = nullptr;
    car->m_iInstalledAtId = -1;
    car->SetupSkills();
    return ActFinished;
}

// ---- stepping onto the ladder ----

CAction_EnterF106Ladder::CAction_EnterF106Ladder(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    // The arguments are read in the order they were packed: direction, vehicle, then the person's
    // x, y and heading.
    m_bDirection = args.Byte();
    m_hVehicle = args.Handle(&m_iVehicleId);
    for (int32_t i = 0; i < 3; ++i)
        m_aiPlaces[i] = args.Int();
    // The vehicle's own place is not among the arguments. It is taken from the live vehicle now,
    // and Holds later compares against it to notice that the vehicle has moved or turned since the
    // order.
    if (m_hVehicle && *m_hVehicle) {
        const CBaseObject& vehicle = **m_hVehicle;
        m_aiPlaces[3] = IntX(vehicle);
        m_aiPlaces[4] = IntY(vehicle);
        m_aiPlaces[5] = vehicle.GetDirection();
    }
}

// The vehicle must be off layer 1, within 10 of its place at the order and on the same heading.
// The person's stand is checked only for direction 0, the climb up from the foot; the climb down
// starts from inside the house, where that stand means nothing.
bool CAction_EnterF106Ladder::Holds(const CPerson& person, const CCar& vehicle) const {
    if (vehicle.m_iLayer == 1 ||
        !CStandPoints::Near(vehicle, m_aiPlaces[3], m_aiPlaces[4], kLadderReach, EReach::Inclusive) ||
        vehicle.m_cActDir != m_aiPlaces[5])
        return false;
    return m_bDirection != 0 ||
           (CStandPoints::Near(person, m_aiPlaces[0], m_aiPlaces[1], kLadderReach, EReach::Inclusive) &&
            person.m_cActDir == m_aiPlaces[2]);
}

int32_t CAction_EnterF106Ladder::Update() {
    CPerson* person = AsPerson(GetOwner());
    CCar* vehicle = IsHandleValid(m_hVehicle, m_iVehicleId) ? AsCar(*m_hVehicle) : nullptr;
    if (!person || !vehicle || !Holds(*person, *vehicle))
        return ActCancelled;
    // Handle, x, y, heading: the sequence in which the CLadderRide constructor reads them.
    const ActionArgs rider =
        ActionArgs().Handle(person->m_ppHandle).Int(IntX(*person)).Int(IntY(*person)).Int(person->m_cActDir);
    // The ride names tell where it starts: LeaveUp brings a rider down, LeaveDown takes one up.
    // For the climb down a second ride with a null rider follows, which raises the empty ladder
    // again. For the climb up one ride is enough, as it ends at the top.
    if (m_bDirection != 0) {
        vehicle->AddAction(4, kActF106LeaveUp, rider);
        vehicle->AddAction(4, kActF106LeaveDown, ActionArgs().Handle(nullptr).Int(0).Int(0).Int(0));
    } else {
        vehicle->AddAction(4, kActF106LeaveDown, rider);
    }
    if (g_pCurrentMission)
        g_pCurrentMission->OnAction93(person->m_ppHandle, vehicle->m_ppHandle, m_bDirection);
    return ActFinished;
}

bool CAction_EnterF106Ladder::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    // A vehicle that is gone is written as a null handle. The direction comes after the places,
    // and Load reads it there.
    SaveKindTarget(out, IsHandleValid(m_hVehicle, m_iVehicleId) ? m_hVehicle : nullptr, m_iVehicleId);
    SaveInts(out, m_aiPlaces, 6);
    out.U8(m_bDirection);
    return true;
}

bool CAction_EnterF106Ladder::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadKindTarget(in, m_hVehicle, m_iVehicleId);
    LoadInts(in, m_aiPlaces, 6);
    m_bDirection = in.U8();
    // Only 0 and 1 are directions; another value means a damaged record and fails the whole
    // reader.
    if (in.Ok() && m_bDirection > 1)
        in.Fail();
    return in.Ok();
}

// ---- the ride ----

CLadderRide::CLadderRide(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hRider = args.Handle(&m_iRiderId);
    for (int32_t& v : m_aiStand)
        v = args.Int();
}

CPerson* CLadderRide::Rider() const { return PersonOf(m_hRider, m_iRiderId); }
CPerson* CLadderRide::Partner() const { return PersonOf(m_hPartner, m_iPartnerId); }

// The leader is asked for first, then the person being led, so the pair is found whichever of the
// two rides. Handle and id are noted before the lead is released, because the lead is the only
// link to the other person.
void CLadderRide::TakePartner(CPerson& rider) {
    CPerson* partner = rider.GetLeader();
    if (!partner)
        partner = rider.GetLed();
    if (!partner)
        return;
    m_hPartner = partner->m_ppHandle;
    m_iPartnerId = partner->m_iId;
    rider.ReleaseLead(true);
}

// The current animation picks the table, and with neither UP nor DOWN showing nobody is moved.
// With the frame's top left at (200, 100), UP at frame 0 and a heading other than 14, the offset
// (12, 53) puts the rider at (212, 153) and the partner at (218, 159). The draw levels set here
// last until EndRide.
void CLadderRide::Carry(CCar& vehicle) {
    CCarType* type = vehicle.GetCarType();
    const bool up = type && IsCurrentAnim(vehicle, type->m_pUp);
    if (!type || (!up && !IsCurrentAnim(vehicle, type->m_pDown)))
        return;
    int32_t x = 0, y = 0, ox = 0, oy = 0;
    GetFrameTopLeft(vehicle, &x, &y);
    GetLadderRiderOffset(up, vehicle.m_cActDir == 14, vehicle.m_iFrame, &ox, &oy);
    x += ox;
    y += oy;
    vehicle.m_cDrawLevel = kVehicleRideLevel;
    if (CPerson* rider = Rider()) {
        rider->SetPosition(static_cast<float>(x), static_cast<float>(y), false, 0);
        rider->m_cDrawLevel = kRiderLevel;
    }
    if (CPerson* partner = Partner()) {
        partner->SetPosition(static_cast<float>(x + kPartnerOffset), static_cast<float>(y + kPartnerOffset), false, 0);
        partner->m_cDrawLevel = kRiderLevel;
    }
}

void CLadderRide::StepOff(CCar& vehicle, CPerson& person, bool partner, int32_t hook) {
    // The search starts where the person was last carried. If nothing is free within 200, the
    // person stays at that point.
    float x = person.m_fPosX, y = person.m_fPosY;
    if (person.FindFreeSpot(15, &x, &y, kStepOffSearch))
        person.SetPosition(x, y, false, 0);
    // TakePartner ended the lead for the ride; this order to the partner, naming the rider, takes
    // it up again.
    if (partner)
        person.AddAction(0, kActLeadAway, ActionArgs().Handle(m_hRider).Int(-1).Byte(0));
    if (!g_pCurrentMission)
        return;
    // A hook of 0 matches neither case and tells the mission nothing. Finish uses it when there is
    // no house to enter.
    if (hook == kActF106LeaveUp)
        g_pCurrentMission->OnAction91(vehicle.m_ppHandle, person.m_ppHandle);
    else if (hook == kActF106LeaveDown)
        g_pCurrentMission->OnAction92(vehicle.m_ppHandle, person.m_ppHandle);
}

void CLadderRide::EndRide(CCar& vehicle) {
    vehicle.m_cDrawLevel = 0;
    for (CPerson* p : {Rider(), Partner()})
        if (p)
            p->m_cDrawLevel = 0;
}

bool CLadderRide::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    // A person who no longer exists is saved with id -1. The partner is saved too, because the
    // lead that linked the two was released when the ride started.
    SaveTableTarget(out, kKindPerson, m_hRider, Rider() ? m_iRiderId : -1);
    SaveInts(out, m_aiStand, 3);
    SaveTableTarget(out, kKindPerson, m_hPartner, Partner() ? m_iPartnerId : -1);
    return true;
}

bool CLadderRide::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadTableTarget(in, kKindPerson, m_hRider, &m_iRiderId);
    LoadInts(in, m_aiStand, 3);
    LoadTableTarget(in, kKindPerson, m_hPartner, &m_iPartnerId);
    return in.Ok();
}

// Tells a ride without a rider, which may go on, from one whose rider has vanished or gone to
// layer 1, which may not. The slot shows whether a rider was ever given; Rider() alone would be
// null in both cases.
bool CAction_F106LeaveUp::RiderOk() const {
    if (!m_hRider.slot) // no rider given
        return true;
    const CPerson* rider = Rider();
    return rider && rider->m_iLayer != 1;
}

int32_t CAction_F106LeaveUp::Start() {
    CCar* vehicle = AsCar(GetOwner());
    CCarType* type = vehicle ? vehicle->GetCarType() : nullptr;
    if (!type || !RiderOk())
        return ActCancelled;
    // A raised ladder is played backwards from the frame it shows.
    if (IsCurrentAnim(*vehicle, type->m_pUp))
        vehicle->m_iPlayMode = 5;
    else
        LoopStay(*vehicle);
    if (CPerson* rider = Rider()) {
        // The partner has to be known before the house is cleared, since Partner() finds nobody
        // until TakePartner has stored the handle.
        TakePartner(*rider);
        rider->SetInHouse(nullptr);
        if (CPerson* partner = Partner())
            partner->SetInHouse(nullptr);
    }
    return ActRunning;
}

// Runs in two stretches: UP backwards to frame 0, then DOWN forwards to its end, where the riders
// step off. With a 19-frame UP and an 8-frame DOWN that is frames 18 to 0 and then 0 to 7.
int32_t CAction_F106LeaveUp::Update() {
    CCar* vehicle = AsCar(GetOwner());
    CCarType* type = vehicle ? vehicle->GetCarType() : nullptr;
    if (!type)
        return ActCancelled;
    if (!RiderOk()) {
        TurnBack(*vehicle, type->m_pUp);
        EndRide(*vehicle);
        return ActCancelled;
    }
    const bool down = HasAnimation(type->m_pDown);
    // Frame 0 of UP is the joint between the stretches. With DOWN the vehicle switches to it here;
    // without DOWN the test fails at frame 0 and control drops through to stepping off.
    if (IsCurrentAnim(*vehicle, type->m_pUp) && (vehicle->m_iFrame > 0 || down)) {
        if (vehicle->m_iFrame <= 0)
            PlayOnce(*vehicle, type->m_pDown, true);
        Carry(*vehicle);
        return ActRunning;
    }
    // Without DOWN the ladder's rest posture is the bottom.
    if (down && !IsCurrentAnim(*vehicle, type->m_pDown))
        return ActRunning; // not in the upper posture: nothing moves
    if (down && !AtLastFrame(*vehicle, type->m_pDown)) {
        Carry(*vehicle);
        return ActRunning;
    }
    CPerson* rider = Rider();
    // An empty ride has no rider and just ends.
    if (rider) {
        StepOff(*vehicle, *rider, false, kActF106LeaveUp);
        if (CPerson* partner = Partner())
            StepOff(*vehicle, *partner, true, kActF106LeaveUp);
    }
    EndRide(*vehicle);
    return ActFinished;
}

int32_t CAction_F106LeaveDown::Start() {
    CCar* vehicle = AsCar(GetOwner());
    CCarType* type = vehicle ? vehicle->GetCarType() : nullptr;
    if (!type)
        return ActCancelled;
    if (m_hRider.slot) {
        const CPerson* rider = Rider();
        // The rider must stand on the vehicle's own layer, and layer 1 is refused even when both
        // are on it.
        if (!rider || rider->m_iLayer == 1 || rider->m_iLayer != vehicle->m_iLayer)
            return ActCancelled;
    }
    // Played backwards, from the foot towards frame 0. Unlike the ride down, no house is cleared,
    // as the riders come from outside.
    if (HasAnimation(type->m_pDown))
        PlayOnce(*vehicle, type->m_pDown, false);
    else
        LoopStay(*vehicle);
    if (CPerson* rider = Rider())
        TakePartner(*rider);
    return ActRunning;
}

// The reverse of the ride down: DOWN backwards to frame 0, UP forwards to its end, then Finish.
int32_t CAction_F106LeaveDown::Update() {
    CCar* vehicle = AsCar(GetOwner());
    CCarType* type = vehicle ? vehicle->GetCarType() : nullptr;
    if (!type)
        return ActCancelled;
    if (IsCurrentAnim(*vehicle, type->m_pDown)) {
        // At frame 0 the ladder passes over to UP. Without UP it takes the rest posture, Carry
        // then finds neither animation and moves nobody, and the next update reaches Finish at the
        // bottom.
        if (vehicle->m_iFrame <= 0) {
            if (HasAnimation(type->m_pUp))
                PlayOnce(*vehicle, type->m_pUp, true);
            else
                LoopStay(*vehicle);
        }
        Carry(*vehicle);
        return ActRunning;
    }
    if (IsCurrentAnim(*vehicle, type->m_pUp)) {
        if (AtLastFrame(*vehicle, type->m_pUp))
            return Finish(*vehicle);
        Carry(*vehicle);
        return ActRunning;
    }
    // No DOWN to start from: up from the rest posture; no UP either: at the top at once.
    if (HasAnimation(type->m_pUp)) {
        PlayOnce(*vehicle, type->m_pUp, true);
        Carry(*vehicle);
        return ActRunning;
    }
    return Finish(*vehicle);
}

// The caller must pass a live house and a door index inside its type's door list, because both are
// used here unchecked.
void CAction_F106LeaveDown::EnterHouse(CCar& vehicle, CPerson& person, CBaseObject** house, int32_t door,
                                       bool partner) {
    const CHouseType* type = dynamic_cast<const CHouseType*>((*house)->m_pType);
    const CHouseDoor& d = type->m_DoorData[static_cast<size_t>(door)];
    float x = (*house)->m_fDrawX + d.m_Point.x, y = (*house)->m_fDrawY + d.m_Point.y;
    // Only 0 to 15 can index g_DirectionTable. A door with another direction leaves the person's
    // heading alone and gets a single try at its point.
    const bool stepping = d.m_iDir >= 0 && d.m_iDir < 16;
    if (stepping)
        person.SetDirection(d.m_iDir);
    person.SetInHouse(house);
    person.SetHouseDoor(door);
    // SetPosition gives back what blocks the place, so the loop goes on while the place is taken.
    // For a door direction of (1, 0) it tries x, x + 4, x + 8 and so on.
    for (int32_t n = 0; n <= kDoorRetries && person.SetPosition(x, y, true, 0); ++n) {
        if (!stepping)
            break;
        x += g_DirectionTable[d.m_iDir].fDirX * kDoorStep;
        y += g_DirectionTable[d.m_iDir].fDirY * kDoorStep;
    }
    if (partner)
        person.AddAction(0, kActLeadAway, ActionArgs().Handle(m_hRider).Int(-1).Byte(0));
    if (g_pCurrentMission)
        g_pCurrentMission->OnAction92(vehicle.m_ppHandle, person.m_ppHandle);
}

int32_t CAction_F106LeaveDown::Finish(CCar& vehicle) {
    CPerson* rider = Rider();
    if (rider) {
        // The house is the one stored by CAction_F106Install. If the ladder has been packed up, or
        // the house is gone or has no doors, the riders step off instead.
        CBaseObject** house =
            IsHandleValid(vehicle.m_hInstalledAt, vehicle.m_iInstalledAtId) && AsHouse(*vehicle.m_hInstalledAt)
                ? vehicle.m_hInstalledAt
                : nullptr;
        const CHouseType* type = house ? dynamic_cast<const CHouseType*>((*house)->m_pType) : nullptr;
        const int32_t doors = type ? static_cast<int32_t>(type->m_DoorData.size()) : 0;
        CPerson* partner = Partner();
        if (doors > 0) {
            // The last door: with three doors, index 2. The rider goes in before the partner,
            // whose lead order refers to the rider.
            EnterHouse(vehicle, *rider, house, doors - 1, false);
            if (partner)
                EnterHouse(vehicle, *partner, house, doors - 1, true);
        } else {
            // No house to enter: they step off as at the foot of the ladder.
            StepOff(vehicle, *rider, false, 0);
            if (partner)
                StepOff(vehicle, *partner, true, 0);
        }
    }
    EndRide(vehicle);
    return ActFinished;
}

// ---- the light mast ----

bool CAction_F120Light::InReach(const CCar& car) const {
    // For a reach of 100 the limit is 150, so a vehicle 90 across and 120 down from the point, at
    // distance 150, is just near enough.
    const double dx = IntX(car) - m_aiValues[0], dy = IntY(car) - m_aiValues[1];
    return std::sqrt(dx * dx + dy * dy) <= m_aiValues[2] + kMastSlack;
}

int32_t CAction_F120Light::Start() {
    CCar* car = AsCar(GetOwner());
    return StartRaising(car, car && InReach(*car));
}

int32_t CAction_F120Light::Update() {
    CCar* car = AsCar(GetOwner());
    int32_t status = ActCancelled;
    if (!car || !Raised(*car, InReach(*car), status))
        return status;
    // The swap comes only after UP has ended, because Raised compares the shown animation with the
    // UP of the type the vehicle has at that moment.
    SwapCarType(*car, "F120Light");
    LoopStay(*car);
    return ActFinished;
}

int32_t CAction_F120LightOff::Start() {
    CCar* car = AsCar(GetOwner());
    if (!car)
        return ActCancelled;
    SwapCarType(*car, "F120");
    // The type is fetched after the swap, so the UP played backwards is the one of the plain type,
    // which Update also looks at.
    CCarType* type = car->GetCarType();
    if (type && HasAnimation(type->m_pUp))
        PlayOnce(*car, type->m_pUp, false);
    else
        LoopStay(*car);
    return ActRunning;
}

int32_t CAction_F120LightOff::Update() {
    CCar* car = AsCar(GetOwner());
    CCarType* type = TypeOf(car);
    if (!type)
        return ActCancelled;
    // Lowering ends when UP is back at frame 0. A type without UP finishes at the first update.
    if (HasAnimation(type->m_pUp) && !(IsCurrentAnim(*car, type->m_pUp) && car->m_iFrame <= 0))
        return ActRunning;
    LoopStay(*car);
    return ActFinished;
}
