// Entering and leaving houses, changing the exit, evacuation and the rescue dog.
#include "Action/Actions/HouseActions.h"

#include "Base/FileCoordinate.h"

#include <cstdlib>
#include <strings.h>

#include "Action/ActionArgs.h"
#include "Action/ActionFactory.h"
#include "Action/Actions/UnitPose.h"
#include "Action/StandPoints.h"
#include "Base/Helper.h"
#include "Mission/BaseMission.h"
#include "Platform/Stream.h"
#include "Units/House/House.h"
#include "Units/House/HouseType.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "World/Environment/Environment.h"

using namespace unitpose;

namespace {
// The slacks are how far an owner may be from its target point and still act. They are compared
// inclusively, so for entering a house a distance of 20 still counts.
constexpr int32_t kEnterSlack = 20;
constexpr int32_t kLeaveSlack = 40;
constexpr int32_t kEvacuateSlack = 5;
constexpr int32_t kDogSlack = 40;
// Bounds the searches that push a person step by step out of an obstacle, so a fully blocked line
// cannot keep a tick looping for ever.
constexpr int32_t kPlaceTries = 200;
// Integer division, so 360 / 50 gives 7 ticks.
constexpr int32_t kHiddenTicks = 360 / 50;
// Used for both x and y: a person changing exits is parked at (-490, -490) until it comes out
// again.
constexpr float kHidden = -490.0f;
constexpr int32_t kDoorSearch = 300;
constexpr int32_t kBarkSound = 8;
// The tower's entrance is not the one of its type.
constexpr int32_t kTowerEntryX = 150;
constexpr int32_t kTowerEntryY = 180;

// Gives null for a handle that fails its id check as well as for an object that is not a house, so
// callers need only one test.
CHouse* ValidHouse(CBaseObject** handle, int32_t id) { return IsHandleValid(handle, id) ? AsHouse(*handle) : nullptr; }

const CHouseType* TypeOf(const CHouse* house) { return house ? house->GetHouseType() : nullptr; }

// Moves the point in place by s times the direction's table row. The mask keeps the index within 0
// to 15, so 16 wraps to 0 and -1 to 15.
void Step(float& x, float& y, int32_t d, float s) {
    const SDirectionRow& row = g_DirectionTable[d & 15];
    x += s * row.fDirX;
    y += s * row.fDirY;
}

CPerson* ValidPerson(CBaseObject** handle, int32_t id) {
    return IsHandleValid(handle, id) ? AsPerson(*handle) : nullptr;
}
} // namespace

KV2_REGISTER_ACTION(kActEnterHouse, CAction_EnterHouse);
KV2_REGISTER_ACTION(kActLeaveHouse, CAction_LeaveHouse);
KV2_REGISTER_ACTION(kActChangeExit, CAction_ChangeExit);
KV2_REGISTER_ACTION(kActEvacuate, CAction_Evacuate);
KV2_REGISTER_ACTION(kActFollowRescuer, CAction_FollowRescuer);
KV2_REGISTER_ACTION(kActDogJoinTrainer, CAction_DogJoinTrainer);
KV2_REGISTER_ACTION(kActDogReport, CAction_DogReport);

// ---- 41 ----

CAction_EnterHouse::CAction_EnterHouse(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    // The arguments are read in the order the sender packed them: house, force flag, x, y. The
    // saved record has an order of its own, with the flag last.
    m_hHouse = args.Handle(&m_iHouseId);
    m_bForce = args.Byte();
    m_iX = args.Int();
    m_iY = args.Int();
}

// The precondition shared by Start and Update. It is tested again on the later tick because the
// house may be gone or the person moved by then.
bool CAction_EnterHouse::Holds() const {
    const CBaseObject* owner = GetOwner();
    return owner && ValidHouse(m_hHouse, m_iHouseId) &&
           CStandPoints::Near(*owner, m_iX, m_iY, kEnterSlack, EReach::Inclusive);
}

int32_t CAction_EnterHouse::Start() {
    if (!Holds())
        return ActCancelled;
    // A forced entry skips the closed and locked test. That test is made only here, as Update does
    // not look at the entry state again.
    if (m_bForce)
        return ActRunning;
    // Holds has just proved the house valid, so the pointer needs no test. A shut house ends the
    // action as finished, not cancelled, and the person stays outside.
    const int32_t entry = ValidHouse(m_hHouse, m_iHouseId)->m_iEntry;
    return entry == kHouseClosed || entry == kHouseLocked ? ActFinished : ActRunning;
}

int32_t CAction_EnterHouse::Update() {
    CPerson* person = AsPerson(GetOwner());
    CHouse* house = ValidHouse(m_hHouse, m_iHouseId);
    const CHouseType* type = TypeOf(house);
    if (!Holds() || !person || !type)
        return ActCancelled;
    // The name is compared without regard to case; a match replaces only the entrance offset,
    // while the direction still comes from the type.
    const bool tower = strcasecmp(type->m_pName.c_str(), "Tower01") == 0;
    float x = house->m_fDrawX + (tower ? kTowerEntryX : type->m_sEntranceX);
    float y = house->m_fDrawY + (tower ? kTowerEntryY : type->m_sEntranceY);
    const int32_t d = type->m_iEntranceDir;
    person->SetDirection(d);
    // The house link is set before a place is found, so the failure branch below has to take it
    // back.
    person->SetInHouse(m_hHouse);
    person->SetHouseDoor(0);
    bool placed = person->SetPosition(x, y, true, 0) == nullptr;
    // A non-null result from SetPosition means the spot was refused. The point then moves on by 4
    // along the entrance direction, further in, for up to 200 more tries.
    for (int32_t k = 0; k < kPlaceTries && !placed; ++k) {
        Step(x, y, d, 4.0f);
        placed = person->SetPosition(x, y, true, 0) == nullptr;
    }
    if (!placed) {
        person->SetInHouse(nullptr);
        return ActCancelled;
    }
    // The mission hears of the entry only once the person is really placed and linked to the
    // house.
    if (CBaseMission* mission = GetCurrentMission())
        mission->OnAction41(m_hHouse, m_ppOwner);
    return ActFinished;
}

// Load must read the fields in exactly this order: base record, house, x, y, force flag.
bool CAction_EnterHouse::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveTableTarget(out, kKindHouse, m_hHouse, m_iHouseId);
    out.I32(m_iX);
    out.I32(m_iY);
    out.U8(m_bForce);
    return true;
}

bool CAction_EnterHouse::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadTableTarget(in, kKindHouse, m_hHouse, &m_iHouseId);
    m_iX = in.I32();
    m_iY = in.I32();
    m_bForce = in.U8();
    return in.Ok();
}

// ---- 42 ----

bool CAction_LeaveHouse::Holds() const {
    // The two values are the x and y of the point where the person must stand, with a slack of 40.
    const CBaseObject* owner = GetOwner();
    return owner && CStandPoints::Near(*owner, m_aiValues[0], m_aiValues[1], kLeaveSlack, EReach::Inclusive);
}

int32_t CAction_LeaveHouse::Start() { return Holds() ? ActRunning : ActCancelled; }

int32_t CAction_LeaveHouse::Update() {
    if (!Holds())
        return ActCancelled;
    CPerson* person = AsPerson(GetOwner());
    // A missing person, a person in no house and a house without a type all end up as a null type,
    // so the single test below covers them.
    CHouse* house = person ? AsHouse(person->GetHouse()) : nullptr;
    const CHouseType* type = TypeOf(house);
    // Outside a house there is nothing to leave.
    if (!type)
        return ActFinished;
    person->SetInHouse(nullptr);
    // Leaving faces the opposite way to entering: an entrance direction of 6 gives 14, and 12
    // gives 20 % 16 = 4.
    const int32_t d = (type->m_iEntranceDir + 8) % 16;
    // The step grows with the person's size, and the added 1 keeps it above zero when there is no
    // type. A value of 20 gives 0.6 * 20 + 1 = 13.
    const float step = 0.6f * static_cast<float>(person->m_pType ? person->m_pType->m_aiAlong[0] : 0) + 1.0f;
    float x = house->m_fDrawX + type->m_sEntranceX, y = house->m_fDrawY + type->m_sEntranceY;
    // The first try is at the entrance itself, and each refusal moves the point outwards by one
    // step, which makes at most 201 tries.
    for (int32_t k = 0; k <= kPlaceTries && person->SetPositionFacing(x, y, true, d); ++k)
        Step(x, y, d, step);
    return ActFinished;
}

// ---- 45 ----

CAction_ChangeExit::CAction_ChangeExit(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_iDoor = args.Int();
    m_iX = args.Int();
    m_iY = args.Int();
}

// If the action is dropped while its person is hidden, the person must not stay off at the parking
// spot, so it returns to the saved position. While the world is being cleared, nothing is moved
// any more.
CAction_ChangeExit::~CAction_ChangeExit() {
    CBaseObject* owner = GetOwner();
    const CEnvironment* world = owner ? GetWorldOf(m_ppOwner) : nullptr;
    if (m_bMovedAway && owner && !(world && world->m_bClearing))
        owner->SetPosition(m_fSavedX, m_fSavedY, false, 0);
}

// The common way out on failure: restores the saved position and clears the flag, so the
// destructor does not move the person a second time.
int32_t CAction_ChangeExit::PutBack() {
    if (CBaseObject* owner = GetOwner())
        owner->SetPosition(m_fSavedX, m_fSavedY, false, 0);
    m_bMovedAway = 0;
    return ActCancelled;
}

int32_t CAction_ChangeExit::Start() {
    CBaseObject* owner = GetOwner();
    if (!owner || (m_bCheck && !CStandPoints::Near(*owner, m_iX, m_iY, kLeaveSlack, EReach::Inclusive)))
        return ActCancelled;
    m_iRemaining = kHiddenTicks;
    // The position has to be saved before the move below, which overwrites it; PutBack and the
    // destructor rely on it.
    m_fSavedX = owner->m_fPosX;
    m_fSavedY = owner->m_fPosY;
    owner->SetPosition(kHidden, kHidden, false, 0);
    m_bMovedAway = 1;
    // The person is now at the parking spot, so a distance test in Update would measure from there
    // and cancel the action. The test is therefore switched off from here on.
    m_bCheck = 0;
    return ActRunning;
}

int32_t CAction_ChangeExit::Update() {
    CPerson* person = AsPerson(GetOwner());
    if (!person)
        return ActCancelled;
    if (m_bCheck && !CStandPoints::Near(*person, m_iX, m_iY, kLeaveSlack, EReach::Inclusive))
        return PutBack();
    // Counts down before testing: starting from 7, six updates return here and the seventh goes on
    // to the door.
    if (--m_iRemaining > 0)
        return ActRunning;
    CHouse* house = AsHouse(person->GetHouse());
    const CHouseType* type = TypeOf(house);
    // No house, or a door the house does not have: the person comes back where it was.
    if (!type || m_iDoor < 0 || m_iDoor >= static_cast<int32_t>(type->m_DoorData.size()))
        return PutBack();
    const CHouseDoor& door = type->m_DoorData[static_cast<size_t>(m_iDoor)];
    // Kept so that the old door can be restored when no free spot is found at the new one.
    const int32_t former = person->m_iDoor;
    const int32_t d = door.m_iDir & 15;
    float x = house->m_fDrawX + door.m_Point.x, y = house->m_fDrawY + door.m_Point.y;
    person->SetHouseDoor(m_iDoor);
    // Shifts the starting point back from the door by half the person's width, against the door's
    // direction: for d = 3 it moves along 11. The halving is in integers, so a width of 25 gives
    // 12.
    Step(x, y, (d + 8) % 16, static_cast<float>(person->GetMaxWidth() / 2));
    // The search takes x and y by address, and the person is then placed at whatever they hold,
    // looking along the door's direction.
    if (person->FindFreeSpot(15, &x, &y, static_cast<float>(kDoorSearch))) {
        person->SetPositionFacing(x, y, false, d);
        // From here the person belongs at the new door; with the flag still set, the destructor
        // would pull it back to the old position.
        m_bMovedAway = 0;
        return ActFinished;
    }
    person->SetHouseDoor(former);
    return PutBack();
}

bool CAction_ChangeExit::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    // The array order must match the four single reads at the start of Load.
    const int32_t values[] = {m_iDoor, m_iX, m_iY, m_iRemaining};
    SaveInts(out, values, 4);
    out.F32(m_fSavedX);
    out.F32(m_fSavedY);
    out.U8(m_bCheck);
    out.U8(m_bMovedAway);
    return true;
}

bool CAction_ChangeExit::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    m_iDoor = in.I32();
    m_iX = in.I32();
    m_iY = in.I32();
    m_iRemaining = in.I32();
    m_fSavedX = in.F32();
    m_fSavedY = in.F32();
    m_bCheck = in.U8();
    m_bMovedAway = in.U8();
    // The saved position may later go straight into SetPosition, so a short record or a coordinate
    // out of range is refused. Clearing the flag keeps the refused action's destructor from using
    // it.
    if (in.Ok() && IsFileCoordinate(m_fSavedX) && IsFileCoordinate(m_fSavedY))
        return true;
    m_bMovedAway = 0; // a refused record puts nobody anywhere
    return false;
}

// ---- 74 and 75 ----

CAction_Evacuate::CAction_Evacuate(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hHouse = args.Handle(&m_iHouseId);
    m_iX = args.Int();
    m_iY = args.Int();
    m_iHeading = args.Int();
    m_bWaitForFire = args.Byte();
    m_bLastDoor = args.Byte();
}

namespace {
// The persons inside the house: every person whose house link holds it.
std::vector<CPerson*> Occupants(CEnvironment& world, const CHouse& house) {
    // The persons are collected into a list first, because the caller then changes their queues
    // and house links while going through them.
    std::vector<CPerson*> found;
    CObjectTable<CBaseObject>& persons = world.Persons();
    for (int32_t i = 0; i < persons.GetHighWater(); ++i)
        if (CPerson* p = AsPerson(persons.At(i)); p && p->GetHouse() == &house)
            found.push_back(p);
    return found;
}

// Someone whose last action is already kActFollowRescuer has had the order, since both branches of
// Update end with it. Without this test a waiting evacuation would clear and refill that queue on
// every tick. Hostile, player and animal roles, persons with a nonzero medical state and those on
// layer 1 are left alone too.
bool StaysInside(const CPerson& p) {
    return p.GetLastActionNumber() == kActFollowRescuer || p.m_iRole == kRoleHostile || p.m_iRole == kRolePlayer ||
           p.m_iRole == kRoleAnimal || p.m_iMedicalState != 0 || p.m_iLayer == 1;
}
} // namespace

// Also runs as the first tick through Start. The rescuer must stay within 5 of its point and keep
// the exact heading; turning away is enough to cancel.
int32_t CAction_Evacuate::Update() {
    CBaseObject* owner = GetOwner();
    CHouse* house = ValidHouse(m_hHouse, m_iHouseId);
    CEnvironment* world = GetWorldOf(m_hHouse);
    if (!owner || !house || !world || !CStandPoints::Near(*owner, m_iX, m_iY, kEvacuateSlack, EReach::Inclusive) ||
        owner->GetDirection() != m_iHeading)
        return ActCancelled;
    // In waiting mode nothing happens until the house has a nonzero fire state.
    if (m_bWaitForFire && house->m_iFireState == 0)
        return ActRunning;
    const CHouseType* type = TypeOf(house);
    for (CPerson* p : Occupants(*world, *house)) {
        if (StaysInside(*p))
            continue;
        // Old orders are dropped first, so that the way out is not queued behind them.
        p->ClearActions();
        // The last door is used only when it was asked for, the person's own door is not 0 and the
        // type lists doors. In every other case the person leaves through LeaveHouse.
        if (p->m_iDoor != 0 && m_bLastDoor && type && !type->m_DoorData.empty()) {
            const CHouseDoor& last = type->m_DoorData.back();
            float x = house->m_fDrawX + last.m_Approach.x, y = house->m_fDrawY + last.m_Approach.y;
            // Moves the goal along the approach direction by 4 at a time while the person would
            // collide there, so that it is not sent to a blocked point.
            for (int32_t k = 0; k < kPlaceTries && p->GetCollisionAt(x, y, -1, -1); ++k)
                Step(x, y, last.m_iApproachDir, 4.0f);
            // The arguments are positional: their order and types have to match what the kActGo
            // action reads.
            p->AddAction(4, kActGo,
                         ActionArgs()
                             .Double(x)
                             .Double(y)
                             .Int(-1)
                             .Int(0)
                             .Int(0)
                             .Double(0)
                             .Double(0)
                             .Int(0)
                             .Handle(nullptr)
                             .Double(0)
                             .Double(0)
                             .Int(0));
            // This order carries the rescuer, while the one after LeaveHouse carries null; the
            // constructor of the follow action accepts both.
            p->AddAction(4, kActFollowRescuer, ActionArgs().Handle(m_ppOwner));
        } else {
            p->LeaveHouse();
            p->AddAction(4, kActFollowRescuer, ActionArgs().Handle(nullptr));
        }
    }
    // A waiting evacuation never finishes by itself. It keeps running and sends out persons found
    // inside on later ticks, until the conditions at the top fail.
    return m_bWaitForFire ? ActRunning : ActFinished;
}

bool CAction_Evacuate::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveTableTarget(out, kKindHouse, m_hHouse, m_iHouseId);
    const int32_t values[] = {m_iX, m_iY, m_iHeading};
    SaveInts(out, values, 3);
    out.U8(m_bWaitForFire);
    out.U8(m_bLastDoor);
    return true;
}

bool CAction_Evacuate::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadTableTarget(in, kKindHouse, m_hHouse, &m_iHouseId);
    m_iX = in.I32();
    m_iY = in.I32();
    m_iHeading = in.I32();
    m_bWaitForFire = in.U8();
    m_bLastDoor = in.U8();
    return in.Ok();
}

// Notes where the rescuer stands at the moment of the order. Without a living object behind the
// handle, both handle and id are reset and the coordinates stay at -1.
CAction_FollowRescuer::CAction_FollowRescuer(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hRescuer = args.Handle(&m_iRescuerId);
    if (m_hRescuer && *m_hRescuer) {
        m_iRescuerX = IntX(**m_hRescuer);
        m_iRescuerY = IntY(**m_hRescuer);
    } else {
        m_hRescuer = nullptr;
        m_iRescuerId = -1;
    }
}

bool CAction_FollowRescuer::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    // A handle that no longer passes its id check is written as null, so the record does not point
    // to another object.
    SaveKindTarget(out, IsHandleValid(m_hRescuer, m_iRescuerId) ? m_hRescuer : nullptr, m_iRescuerId);
    out.I32(m_iRescuerX);
    out.I32(m_iRescuerY);
    return true;
}

bool CAction_FollowRescuer::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadKindTarget(in, m_hRescuer, m_iRescuerId);
    m_iRescuerX = in.I32();
    m_iRescuerY = in.I32();
    return in.Ok();
}

// ---- 69 and 70 ----

CAction_DogJoinTrainer::CAction_DogJoinTrainer(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hTrainer = args.Handle(&m_iTrainerId);
}

// The distance is measured to where the trainer is now, not to a stored point, so a trainer who
// walks off beyond 40 makes this false.
bool CAction_DogJoinTrainer::Holds() const {
    const CBaseObject* dog = GetOwner();
    const CPerson* trainer = ValidPerson(m_hTrainer, m_iTrainerId);
    return dog && trainer && trainer->m_iLayer != 1 && trainer->m_iMedicalState == 0 &&
           CStandPoints::Near(*dog, IntX(*trainer), IntY(*trainer), kDogSlack, EReach::Inclusive) && !Held(*trainer);
}

int32_t CAction_DogJoinTrainer::Start() {
    if (!Holds())
        return ActFinished;
    CPerson* trainer = ValidPerson(m_hTrainer, m_iTrainerId);
    // The trainer changes to the type that includes the dog; if no such type is found, it keeps
    // its present one and the dog is still attached.
    if (CPersonType* type = FindPersonTypeNamed("RescueDogTrainerWithDog"))
        trainer->InitType(type);
    // The link is made on both sides: the trainer records the dog as carried, and the dog is
    // attached to the trainer.
    SetHandle(m_ppOwner, trainer->m_hCarried, trainer->m_iCarriedId);
    GetOwner()->AttachTo(m_hTrainer, true);
    // The cancel clears the dog's own queue.
    return ActCancelled;
}

bool CAction_DogJoinTrainer::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveTableTarget(out, kKindPerson, m_hTrainer, m_iTrainerId);
    return true;
}

bool CAction_DogJoinTrainer::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadTableTarget(in, kKindPerson, m_hTrainer, &m_iTrainerId);
    return in.Ok();
}

CAction_DogReport::CAction_DogReport(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hPerson = args.Handle(&m_iPersonId);
}

// A person on layer 1 counts as gone even though its handle is still valid; this is what ends the
// report.
bool CAction_DogReport::PersonThere() const {
    const CPerson* p = ValidPerson(m_hPerson, m_iPersonId);
    return p && p->m_iLayer != 1;
}

int32_t CAction_DogReport::Start() {
    CPerson* dog = AsPerson(GetOwner());
    if (!dog || !PersonThere())
        return ActFinished;
    if (const CPersonType* type = PersonTypeOf(dog))
        Show(*dog, type->m_pUse, dog->m_iPlayMode);
    // A hidden person that a dog reports becomes visible, with its puddle as the sign.
    CPerson* person = ValidPerson(m_hPerson, m_iPersonId);
    // PersonThere has already proved the pointer. A person who is visible before the report gets
    // no puddle.
    if (!person->m_bVisible) {
        person->CreateBloodPuddle();
        person->m_bVisible = 1;
    }
    // The bark is started once here; Update only waits and does not repeat it.
    PlayFor(*dog, kBarkSound);
    return ActRunning;
}

int32_t CAction_DogReport::Update() {
    if (PersonThere())
        return ActRunning;
    CPerson* dog = AsPerson(GetOwner());
    const CPersonType* type = PersonTypeOf(dog);
    // The dog goes back to its resting pose only if it still shows the reporting one, so a pose
    // set by something else in the meantime is kept.
    if (dog && type && IsCurrent(*dog, type->m_pUse))
        Stay(*dog);
    return ActFinished;
}

bool CAction_DogReport::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveTableTarget(out, kKindPerson, m_hPerson, m_iPersonId);
    return true;
}

// Only the person's link is restored; the pose, the bark and the puddle belong to Start and are
// not repeated here.
bool CAction_DogReport::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadTableTarget(in, kKindPerson, m_hPerson, &m_iPersonId);
    return in.Ok();
}
