/*
 * Runs the maglev accident mission from the first lookup of its level pieces to the score and the
 * saved game. Init finds objects, people and wait points by name and parks hidden persons off the
 * map. A skill operation such as OpenWagon then clears a unit's orders and queues a walk and a
 * work action, and the matching handler (OnBreakOpen, OnObjectUsed, OnCraneLifted) changes the
 * level by deleting doors, placing people or starting the gate. Update plays hints and moves the
 * gate, while IsFailed also drives the plane's explosion. Save and Load must keep the same field
 * order; wait points and the path are not stored but found again by name in FindPlaces.
 */
#include "Mission/Mission14.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Base/Config.h"
#include "Base/Helper.h"
#include "Base/Log.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionHelpers.h"
#include "Mission/MissionSaveHelpers.h"
#include "Platform/Stream.h"
#include "Platform/Text.h"
#include "Skill/Mission14Skills.h"
#include "Skill/SkillRegistry.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarRules.h"
#include "Units/Car/CarType.h"
#include "Units/House/House.h"
#include "Units/Object/Object.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "Units/UnitKinds.h"
#include "World/Environment/Environment.h"
#include "World/HelpSys.h"
#include "World/Path.h"
#include "World/WaitPoint.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kSource = "src/Mission/Mission14";
constexpr const char* kTitle = "Magnetschwebezug durchschlägt Terminalgebäude!";

// Queue modes for the unit orders. The operations clear the queue first and then append, so the
// order of the calls is the order in which the unit works.
constexpr int32_t kAppend = 4;
constexpr int32_t kReplace = 0;
constexpr int32_t kShearsMs = 10000;
constexpr int32_t kLaySteps = 23;
constexpr int32_t kFreeRadius = 200;
constexpr int32_t kAllSides = 15;
constexpr int32_t kDoorLaySides = 11;
constexpr int32_t kPlayOnce = 3;
constexpr int32_t kFullFire = 3;
constexpr int32_t kExplosionEndFrame = 12;
constexpr int32_t kGateDirection = 6;
constexpr int32_t kUnitLayer = 0;
constexpr int32_t kHiddenLayer = 3;
constexpr int32_t kInVehicleLayer = 1;
constexpr int32_t kCraneTypeNumber = 13;
constexpr int32_t kPlayerMode = 2;

// Thresholds of the spoken hints in Update. The medic hint needs both its time and its number of
// injured; the fire hint has no time limit, and the crane hint depends on time and on a missing
// crane.
constexpr int32_t kFireHintHouses = 4;
constexpr int32_t kMedicHintSeconds = 600;
constexpr int32_t kMedicHintInjured = 14;
constexpr int32_t kCraneHintSeconds = 660;

constexpr float kPassengerHideX = -23.0f;
constexpr float kWagonPersonX = 50.0f, kWagonPersonY = -50.0f;
constexpr float kExplosionHide = -40.0f;

// The voice variants of every mission-14 skill: "verstanden!" and its second take.
constexpr std::initializer_list<int32_t> kSkillSounds = {30, 31};

// The registration is a side effect of initialising this constant at program start; nothing reads
// the value, hence maybe_unused. The lambda returns a new mission as a raw pointer, so ownership
// passes to whoever calls it.
[[maybe_unused]] const bool g_bRegistered = RegisterMissionClass(14, []() -> CBaseMission* { return new CMission14; });

CObject* Thing(const SObjectHandle& h) { return AsThing(h.Object()); }
CPerson* Person(const SObjectHandle& h) { return AsPerson(h.Object()); }

// Brings a direction into 0 to 15. The second step is needed because % keeps the sign in C++: -2 %
// 16 is -2, and adding 16 before the second % gives 14.
int32_t Wrap(int32_t d) { return ((d % 16) + 16) % 16; }
int32_t Trunc(float v) { return static_cast<int32_t>(v); }
float F(int32_t v) { return static_cast<float>(v); }
CEnvironment* World() { return GetCurrentWorld(); }

// Reports only on failure, because || skips ReportMissing when the piece was found. Otherwise
// ReportMissing's own return value becomes the result that the callers in Init test.
bool Need(bool found, const char* what, const char* name) { return found || ReportMissing(kSource, what, name); }
bool NeedObject(const std::string& name, SObjectHandle& out) { return FindLevelObject(kSource, name.c_str(), out); }
bool NeedPerson(const std::string& name, SObjectHandle& out) { return FindLevelPerson(kSource, name.c_str(), out); }
bool NeedWaitPoint(const std::string& name, CWaitPoint*& out) {
    out = FindLevelWaitPoint(kSource, name.c_str());
    return out != nullptr;
}
// Looked up again on loading: no message.
bool FindWaitPoint(const std::string& name, CWaitPoint*& out) {
    out = FindLevelWaitPoint(nullptr, name.c_str());
    return out != nullptr;
}

// Out of play until its door is cut: off the map, waiting.
void Park(CBaseObject* person, float x, float y) {
    if (!person)
        return;
    // The wait replaces whatever the person was doing. LayNear, StandNear and ReleasePassengers
    // end it with ClearActions when they bring the person back.
    person->SetPosition(x, y, false, 0);
    person->AddAction(kReplace, kActWait, ActionArgs().Int(-1));
}

// The go and the turn every skill operation queues; no turn for a place without direction.
void QueueWalk(CBaseObject* unit, int32_t x, int32_t y, int32_t direction) {
    unit->QueueMoveTo(kAppend, F(x), F(y), -1);
    // The -1 case can come only from OpenBus and UseCrane, which pass a wait point's direction
    // unchanged; the other operations pass a result of Wrap, which is never -1.
    if (direction != -1)
        unit->QueueTurnAt(kAppend, F(x), F(y), direction, 1);
}
// The place and direction go into the action as well as into the walk before it, so callers must
// give both the same values.
void QueueShears(CBaseObject* unit, CBaseObject** target, int32_t x, int32_t y, int32_t direction) {
    unit->AddAction(kAppend, kActUseShears,
                    ActionArgs().Handle(target).Int(kShearsMs).Int(1).Int(x).Int(y).Int(direction));
}
void QueueUse(CBaseObject* unit, CBaseObject** target, int32_t x, int32_t y, int32_t direction) {
    unit->AddAction(kAppend, kActUseObject, ActionArgs().Handle(target).Int(1).Int(x).Int(y).Int(direction));
}
// Has no effect on a unit that is not a person or is in no house. Used where the goal is reached
// from outside; FollowIntoHouse is the counterpart for targets that may be in a house themselves.
void LeaveHouseFirst(CBaseObject* unit) {
    CPerson* person = AsPerson(unit);
    if (person && person->GetHouse())
        person->LeaveHouse();
}

// The unit follows the target into or out of houses.
void FollowIntoHouse(CBaseObject* unit, CBaseObject** target) {
    CPerson* person = AsPerson(unit);
    CObject* thing = AsThing(target ? *target : nullptr);
    if (!person)
        return;
    // The target's house counts only while its slot still holds the house with the remembered id.
    // With a stale handle the target is treated as standing outside.
    CBaseObject* targetHouse =
        thing && thing->m_ppHouse && IsHandleValid(thing->m_ppHouse, thing->m_iHouseId) ? *thing->m_ppHouse : nullptr;
    CBaseObject* unitHouse = person->GetHouse();
    // Also covers the case of both being outside, where both pointers are null.
    if (targetHouse == unitHouse)
        return;
    // Leaving comes before entering: a unit in house A with a target in house B does both, and one
    // whose target is outside only leaves.
    if (unitHouse)
        person->LeaveHouse();
    if (targetHouse)
        person->EnterHouse(thing->m_ppHouse, 0, false);
}

// A person behind a door laid down near the wait point.
void LayNear(CPerson* person, const CWaitPoint& wp) {
    if (!person)
        return;
    // Lying first, so that the place taken in the world's grid is the lying one.
    if (CPersonType* type = person->GetPersonType())
        person->SetAnimation(type->m_pLay);
    // Copies, because FindLayPlace takes the place and direction as its start and writes its
    // result into the same variables.
    int32_t x = wp.m_iX, y = wp.m_iY, direction = wp.m_iTurnDirection;
    if (!person->FindLayPlace(&x, &y, &direction, kLaySteps, kDoorLaySides)) {
        // The failed search may have changed the copies, so they go back to the wait point. The
        // person then lies exactly there, even if the place is taken.
        x = wp.m_iX, y = wp.m_iY, direction = wp.m_iTurnDirection;
    }
    person->SetPositionFacing(F(x), F(y), false, direction);
    // Drops the endless wait from Park; without this the person would keep its old order after
    // being placed.
    person->ClearActions();
}

// A person behind a door stood up on a free spot near the wait point.
void StandNear(CPerson* person, const CWaitPoint& wp) {
    if (!person)
        return;
    float x = F(wp.m_iX), y = F(wp.m_iY);
    if (person->FindFreeSpot(kAllSides, &x, &y, kFreeRadius)) {
        // The found spot is cut to whole coordinates, so 412.7 becomes 412. Only this branch also
        // turns the person to the wait point's direction; the fallback below sets the position
        // alone.
        person->SetPositionFacing(F(Trunc(x)), F(Trunc(y)), false, wp.m_iTurnDirection);
    } else {
        person->SetPosition(F(wp.m_iX), F(wp.m_iY), false, 0);
    }
    person->ClearActions();
}

// These four list helpers handle the handles in list order and put neither a count nor a name into
// the stream. Each list in Save therefore needs a list in Load with the same members in the same
// order.
void SaveObjects(Platform::BinaryWriter& out, std::initializer_list<const SObjectHandle*> handles) {
    for (const SObjectHandle* h : handles)
        CBaseMission::SaveObjectHandle(*h, out);
}
void SavePersons(Platform::BinaryWriter& out, std::initializer_list<const SObjectHandle*> handles) {
    for (const SObjectHandle* h : handles)
        CBaseMission::SavePersonHandle(*h, out);
}
void LoadObjects(Platform::BinaryReader& in, std::initializer_list<SObjectHandle*> handles) {
    for (SObjectHandle* h : handles)
        CBaseMission::LoadObjectHandle(*h, in);
}
void LoadPersons(Platform::BinaryReader& in, std::initializer_list<SObjectHandle*> handles) {
    for (SObjectHandle* h : handles)
        CBaseMission::LoadPersonHandle(*h, in);
}

} // namespace

CMission14::CMission14() { m_iMissionNumber = 14; }

bool CMission14::Setup() {
    SetUpMission(*this, kTitle, "mission14", "mi14", 5, 30000);
    return true;
}

// Needs a loaded world, since the pieces are looked up there by name. It stops with false at the
// first missing piece, and by then some persons may already be parked, so a failed Init leaves the
// level changed.
bool CMission14::Init() {
    CEnvironment* world = World();
    if (!world)
        return false;
    if (!NeedObject("bus01_left", m_hBusLeft) || !NeedObject("bus01_right", m_hBusRight) ||
        !NeedWaitPoint("bus01_wp_left", m_pBusWaitLeft) || !NeedWaitPoint("bus01_wp_right", m_pBusWaitRight))
        return false;

    m_iBusLeftCount = m_iBusRightCount = 0;
    CObjectTable<CBaseObject>& persons = world->Persons();
    // The table is walked by slot up to its high-water mark and may have gaps; AsPerson gives null
    // for those and the loop goes on.
    for (int32_t i = 0; i < persons.GetHighWater(); ++i) {
        CPerson* p = AsPerson(persons.At(i));
        if (!p || p->m_iRole != kRoleCivilian)
            continue;
        const bool left = Platform::EqualsNoCase(p->m_pName, "bus01_p_left");
        if (!left && !Platform::EqualsNoCase(p->m_pName, "bus01_p_right"))
            continue;
        // A reference, so that the increment below counts for the chosen side: a third left
        // passenger finds count 2, takes entry 2 and leaves m_iBusLeftCount at 3.
        int32_t& count = left ? m_iBusLeftCount : m_iBusRightCount;
        if (count >= kMaxPassengers) {
            // The door's table is full: this one stays where the level put it.
            ReportError(kSource, __LINE__, 0, "Too many persons \"%s\" (%d kept)", p->GetName(), kMaxPassengers);
            continue;
        }
        BusPassenger& r = (left ? m_BusLeft : m_BusRight)[count++];
        r.iHealthLoss = p->m_sHealthLoss;
        // The level's own position must be noted before Park moves the person away, because
        // ReleasePassengers puts the passenger back at these coordinates.
        r.iX = Trunc(p->m_fPosX);
        r.iY = Trunc(p->m_fPosY);
        // Slot and id together: the id tells this person from a later one that might take the same
        // slot.
        r.hPerson = {persons.Slot(i), p->m_iId};
        Park(p, kPassengerHideX, kPassengerHideX);
    }

    m_iWagonCount = kWagons;
    for (int32_t n = 1; n <= kWagons; ++n) {
        WagonRecord& w = m_Wagons[n - 1];
        w = {};
        // For n = 2 door A is "wagon2_a" with the wait point "wagon2_a_wp" and two persons:
        // "wagon2_a_per_i", whom OnBreakOpen lays down, and "wagon2_a_per_h", whom it stands up.
        // Door B follows the same pattern.
        if (!NeedObject(FormatName("wagon%d", n), w.hWagon) || !NeedObject(FormatName("wagon%d_a", n), w.hDoorA) ||
            !NeedObject(FormatName("wagon%d_b", n), w.hDoorB) ||
            !NeedWaitPoint(FormatName("wagon%d_a_wp", n), w.pWaitA) ||
            !NeedWaitPoint(FormatName("wagon%d_b_wp", n), w.pWaitB) ||
            !NeedPerson(FormatName("wagon%d_a_per_i", n), w.hPersonAI) ||
            !NeedPerson(FormatName("wagon%d_b_per_i", n), w.hPersonBI) ||
            !NeedPerson(FormatName("wagon%d_a_per_h", n), w.hPersonAH) ||
            !NeedPerson(FormatName("wagon%d_b_per_h", n), w.hPersonBH))
            return false;
    }
    // Runs as a loop of its own, so the wagons' persons are parked only after the pieces of all
    // wagons have been found.
    for (int32_t n = 0; n < m_iWagonCount; ++n)
        for (const SObjectHandle* h :
             {&m_Wagons[n].hPersonAI, &m_Wagons[n].hPersonBI, &m_Wagons[n].hPersonAH, &m_Wagons[n].hPersonBH})
            Park(h->Object(), kWagonPersonX, kWagonPersonY);
    // The third wagon is not there until the crane has lifted it.
    for (const SObjectHandle* h : {&m_Wagons[2].hWagon, &m_Wagons[2].hDoorA, &m_Wagons[2].hDoorB})
        HideInLevel(h->Object());

    m_iHeadCount = kHeads;
    for (int32_t n = 1; n <= kHeads; ++n) {
        // Names count from 1 and records from 0, so "head1" goes into m_Heads[0]. FindPlaces
        // relies on the same shift when it looks up the wait points after loading.
        HeadCarRecord& h = m_Heads[n - 1];
        h = {};
        if (!NeedObject(FormatName("head%d", n), h.hHead) || !NeedObject(FormatName("head%d_part", n), h.hPart) ||
            !NeedPerson(FormatName("head%d_per_1", n), h.hPerson1) ||
            !NeedPerson(FormatName("head%d_per_2", n), h.hPerson2) ||
            !NeedWaitPoint(FormatName("head%d_wp", n), h.pWait))
            return false;
        Park(h.hPerson1.Object(), kWagonPersonX, kWagonPersonY);
        Park(h.hPerson2.Object(), kWagonPersonX, kWagonPersonY);
    }

    if (!Need(FindCar("jailbus", m_hJailBus), "car", "jailbus"))
        return false;
    m_iCrewCount = 0;
    CCar* bus = AsCar(m_hJailBus.Object());
    for (int32_t i = 0; bus && i < persons.GetHighWater(); ++i) {
        CPerson* p = AsPerson(persons.At(i));
        if (!p || p->m_iRole != kRoleCivilian || p->m_iMedicalState != 0 ||
            !Platform::EqualsNoCase(p->m_pName, "jailbus_crew"))
            continue;
        if (m_iCrewCount >= kMaxCrew) {
            ReportError(kSource, __LINE__, 0, "Too many persons \"%s\" (%d kept)", p->GetName(), kMaxCrew);
            continue;
        }
        // A person goes on the crew list only if the bus took it in, which a result of 0 or more
        // shows. The list is kept for the saved game; OpenPrisonerBus goes by the seats instead.
        if (bus->EnterCar(persons.Slot(i)) >= 0)
            m_hCrew[m_iCrewCount++] = {persons.Slot(i), p->m_iId};
    }

    m_pJailBusPath = world->FindPath("jailbus_path");
    if (!Need(m_pJailBusPath != nullptr, "path", "jailbus_path"))
        return false;
    m_bJailBusOpened = 0;

    if (!NeedObject("mac", m_hMac) || !NeedPerson("kurshid", m_hKurshid))
        return false;
    m_bMacMoved = 0;
    // No null test is needed here, because the lookups just above have filled both handles or
    // ended Init.
    m_hKurshid.Object()->m_cDrawLevel = -1;
    m_hMac.Object()->m_cDrawLevel = 1;
    m_pMacDest = world->FindWaitPoint("mac_dest");
    if (!m_pMacDest) {
        ReportError(kSource, __LINE__, 0, "Can'f find waitpoint \"mac_dest\"");
        return false;
    }

    if (!NeedObject("crane_wagon", m_hCraneWagon) || !NeedWaitPoint("crane_wp", m_pCraneWait))
        return false;

    if (!NeedObject("flugi", m_hPlane) || !NeedObject("flugi_explo", m_hPlaneExplosion))
        return false;
    CBaseObject* explosion = m_hPlaneExplosion.Object();
    // The place has to be read before the explosion is moved off the map below. IsPlaneExploded
    // brings it back to these coordinates once the plane is fully on fire.
    m_iExplosionX = Trunc(explosion->m_fPosX);
    m_iExplosionY = Trunc(explosion->m_fPosY);
    explosion->SetPosition(kExplosionHide, kExplosionHide, false, 0);

    if (!NeedObject("gate", m_hGate) || !NeedWaitPoint("gate_wp", m_pGateWait))
        return false;
    // The gate's state: 0 untouched, 1 moving after OnObjectUsed, 2 finished in UpdateGate. Load
    // refuses other values.
    m_iGateState = 0;
    m_fGateRemaining = 0.0f;
    m_bExplosionStarted = 0;
    m_bSpare = 0;

    if (!Need(FindHouse("station", m_hStation), "house", "station"))
        return false;
    if (CHouse* station = AsHouse(m_hStation.Object()))
        station->m_bKeepInterior = 1;

    // Each hint is spoken at most once per mission. The flags are saved, so loading a game does
    // not bring a hint back.
    m_bFireHintPlayed = m_bMedicHintPlayed = m_bCraneHintPlayed = 0;
    return true;
}

// Gives a unit the skills that fit its type number; a unit of another type, or an object that
// cannot move, gets none. The two firefighter groups are exclusive: those with shears cut doors
// open, the plain ones work on "mac" and the gate.
void CMission14::AddMissionSkills(CBaseObject** unit) {
    CBaseObject* o = unit ? *unit : nullptr;
    if (!o)
        return;
    CMovedObject* moved = dynamic_cast<CMovedObject*>(o);
    if (!moved)
        return;
    auto add = [moved](CSkill* skill) {
        if (skill)
            moved->AddSkill(skill, kSkillSounds);
    };
    if (CPerson* person = AsPerson(o)) {
        const int32_t type = person->GetTypeNumber();
        // "FirefighterShears" (50), "Firefighter2Shears" (39).
        if (type == 50 || type == 39) {
            add(GetSkillOf<CSkill_M14_OpenBus>());
            add(GetSkillOf<CSkill_M14_OpenBus2>());
            add(GetSkillOf<CSkill_M14_OpenWagon>());
        } else if (type == 33 || type == 34) { // "Firefighter", "Firefighter2"
            add(GetSkillOf<CSkill_M14_FreeKurshid>());
            add(GetSkillOf<CSkill_M14_OpenGate>());
        }
    } else if (CCar* car = AsCar(o)) {
        // The type may be null, so it is tested before its number is read.
        if (const CCarType* type = car->GetCarType(); type && type->m_iTypeNumber == kCraneTypeNumber)
            add(GetSkillOf<CSkill_M14_UseCrane>());
    }
}

// Returns the index of the wagon that has the target as door A or door B, or -1. OnBreakOpen
// empties the handle of a door it has cut, so an opened door is no longer found here.
int32_t CMission14::FindWagonByDoor(CBaseObject** target) const {
    for (int32_t i = 0; i < m_iWagonCount; ++i)
        if (IsHandleTarget(target, m_Wagons[i].hDoorA) || IsHandleTarget(target, m_Wagons[i].hDoorB))
            return i;
    return -1;
}

int32_t CMission14::FindHeadByPart(CBaseObject** target) const {
    for (int32_t i = 0; i < m_iHeadCount; ++i)
        if (IsHandleTarget(target, m_Heads[i].hPart))
            return i;
    return -1;
}

// The kind is tested first, which rules out persons, cars and houses before the two searches.
bool CMission14::CanOpenWagon(CBaseObject** target) {
    if (!target || !*target || (*target)->m_iKind != kKindObject)
        return false;
    return FindWagonByDoor(target) >= 0 || FindHeadByPart(target) >= 0;
}

// Sends a unit to the wait point that belongs to the door or head part and has it cut there. If
// the target belongs to neither, the unit keeps its present orders, because the test comes before
// ClearActions.
void CMission14::OpenWagon(CBaseObject** target, CBaseObject** unitSlot) {
    CBaseObject* unit = unitSlot ? *unitSlot : nullptr;
    const CWaitPoint* wp = nullptr;
    if (const int32_t w = FindWagonByDoor(target); w >= 0)
        wp = IsHandleTarget(target, m_Wagons[w].hDoorA) ? m_Wagons[w].pWaitA : m_Wagons[w].pWaitB;
    else if (const int32_t h = FindHeadByPart(target); h >= 0)
        wp = m_Heads[h].pWait;
    if (!unit || !wp)
        return;
    // Half a turn in 16 directions: a wait point with direction 12 gives 20, wrapped to 4. The
    // people coming out get the wait point's direction, so the worker faces the opposite way,
    // toward the door.
    const int32_t facing = Wrap(wp->m_iTurnDirection + 8);
    // Everything after this is appended, so old orders left in the queue would be carried out
    // first.
    unit->ClearActions();
    FollowIntoHouse(unit, target);
    QueueWalk(unit, wp->m_iX, wp->m_iY, facing);
    QueueShears(unit, target, wp->m_iX, wp->m_iY, facing);
}

// Unlike OpenWagon, this uses the wait point's direction as it stands, so here that direction is
// the one the worker faces.
void CMission14::OpenBus(CBaseObject** target, CBaseObject** unitSlot) {
    CBaseObject* unit = unitSlot ? *unitSlot : nullptr;
    const CWaitPoint* wp = IsHandleTarget(target, m_hBusLeft)    ? m_pBusWaitLeft
                           : IsHandleTarget(target, m_hBusRight) ? m_pBusWaitRight
                                                                 : nullptr;
    if (!unit || !wp)
        return;
    unit->ClearActions();
    LeaveHouseFirst(unit);
    QueueWalk(unit, wp->m_iX, wp->m_iY, wp->m_iTurnDirection);
    QueueShears(unit, target, wp->m_iX, wp->m_iY, wp->m_iTurnDirection);
}

// The target is a car that may stand anywhere and in any direction, so the working place is
// calculated from its first door and not taken from a wait point. If the door gives no side for
// the car's direction, nothing is queued.
void CMission14::OpenBus2(CBaseObject** target, CBaseObject** unitSlot) {
    CBaseObject* unit = unitSlot ? *unitSlot : nullptr;
    CCar* bus = AsCar(target ? *target : nullptr);
    const CCarType* type = bus ? bus->GetCarType() : nullptr;
    if (!unit || !type)
        return;
    // Where a crew member steps out of the first door, facing back at it.
    const CCarExitSet& door = type->m_ExitSets[0];
    // The mask keeps the direction within 0 to 15, since it is used as an index into the door's
    // points below.
    const int32_t d = bus->GetDirection() & 15;
    int32_t step = 0;
    if (!GetDoorSide(door, d, &step, nullptr))
        return;
    int32_t sx = 0, sy = 0;
    bus->GetStayOffset(&sx, &sy);
    // The distance from the door grows with the unit's size. A unit 20 long gets 20 * 0.6 + 1 =
    // 13, so with a direction row of (1, 0) a door point at x 100 gives a place at x 113.
    const float r = F(unit->GetMaxLength()) * 0.6f + 1.0f;
    const SDirectionRow& row = g_DirectionTable[step];
    // The car's position is cut to a whole number before the door point is added, and the sum is
    // cut again after the step away from the door.
    const int32_t x = Trunc(F(Trunc(bus->m_fDrawX + F(sx)) + door.Points[d].x) + r * row.fDirX);
    const int32_t y = Trunc(F(Trunc(bus->m_fDrawY + F(sy)) + door.Points[d].y) + r * row.fDirY);
    const int32_t facing = Wrap(step + 8);
    unit->ClearActions();
    LeaveHouseFirst(unit);
    QueueWalk(unit, x, y, facing);
    QueueShears(unit, target, x, y, facing);
}

// The unit stands beside the target on the side given by the turn direction of "mac_dest" and
// faces the opposite way: direction 6 gives a facing of 14. The use action leads to OnObjectUsed's
// part for "mac".
void CMission14::FreeKurshid(CBaseObject** target, CBaseObject** unitSlot) {
    CBaseObject* unit = unitSlot ? *unitSlot : nullptr;
    if (!unit || !target || !*target || !m_pMacDest)
        return;
    const int32_t d = Wrap(m_pMacDest->m_iTurnDirection);
    int32_t x = 0, y = 0;
    unit->GetPointBesideObject(target, d, &x, &y);
    const int32_t facing = Wrap(d + 8);
    unit->ClearActions();
    FollowIntoHouse(unit, target);
    QueueWalk(unit, x, y, facing);
    QueueUse(unit, target, x, y, facing);
}

void CMission14::OpenGate(CBaseObject** target, CBaseObject** unitSlot) {
    CBaseObject* unit = unitSlot ? *unitSlot : nullptr;
    if (!unit || !m_pGateWait)
        return;
    const CWaitPoint& wp = *m_pGateWait;
    // A quarter turn back from the wait point's direction. Wrap is needed for small values: 2 - 4
    // is -2 and becomes 14.
    const int32_t facing = Wrap(wp.m_iTurnDirection - 4);
    unit->ClearActions();
    LeaveHouseFirst(unit);
    QueueWalk(unit, wp.m_iX, wp.m_iY, facing);
    QueueUse(unit, target, wp.m_iX, wp.m_iY, facing);
}

// No house has to be left here, because AddMissionSkills gives the crane skill to cars only. The
// lifting itself is a separate mission action queued behind the walk.
void CMission14::UseCrane(CBaseObject** target, CBaseObject** unitSlot) {
    CBaseObject* unit = unitSlot ? *unitSlot : nullptr;
    if (!unit || !m_pCraneWait)
        return;
    const CWaitPoint& wp = *m_pCraneWait;
    unit->ClearActions();
    QueueWalk(unit, wp.m_iX, wp.m_iY, wp.m_iTurnDirection);
    unit->AddAction(kAppend, kActM14UseCrane,
                    ActionArgs().Handle(target).Int(wp.m_iX).Int(wp.m_iY).Int(wp.m_iTurnDirection));
}

// Applies the result of cutting: the target is compared with the wagon doors, the head parts, the
// prisoner bus and the two passenger bus doors in turn, and a target that matches none changes
// nothing.
void CMission14::OnBreakOpen(CBaseObject** unit, CBaseObject** target) {
    if (!target || !*target)
        return;
    CEnvironment* world = World();
    if (const int32_t w = FindWagonByDoor(target); w >= 0) {
        WagonRecord& r = m_Wagons[w];
        // Has to be settled before the handle is emptied below, because the choice of wait point
        // and persons depends on it.
        const bool a = IsHandleTarget(target, r.hDoorA);
        SObjectHandle& door = a ? r.hDoorA : r.hDoorB;
        if (world)
            world->DeleteObject(door.slot);
        // The emptied handle keeps the door from being found again. After the delete, this branch
        // no longer reads through the target.
        door = {};
        const CWaitPoint* wp = a ? r.pWaitA : r.pWaitB;
        if (wp) {
            LayNear(Person(a ? r.hPersonAI : r.hPersonBI), *wp);
            StandNear(Person(a ? r.hPersonAH : r.hPersonBH), *wp);
        }
        return;
    }
    if (const int32_t h = FindHeadByPart(target); h >= 0) {
        HeadCarRecord& r = m_Heads[h];
        if (world)
            world->DeleteObject(r.hPart.slot);
        r.hPart = {};
        if (r.pWait) {
            // Both persons of a head car are laid down. The searches start at the same wait point,
            // the second one with the first person already in place.
            LayNear(Person(r.hPerson1), *r.pWait);
            LayNear(Person(r.hPerson2), *r.pWait);
        }
        return;
    }
    if (IsHandleTarget(target, m_hJailBus)) {
        OpenPrisonerBus(unit);
        return;
    }
    const bool left = IsHandleTarget(target, m_hBusLeft);
    if (left || IsHandleTarget(target, m_hBusRight)) {
        if (left)
            ReleasePassengers(m_BusLeft, m_iBusLeftCount);
        else
            ReleasePassengers(m_BusRight, m_iBusRightCount);
        // The passenger bus door stays in the level and shows its second frame, whereas the doors
        // of the wagons are deleted.
        if (CObject* door = AsThing(*target))
            door->m_iFrame = 1;
    }
}

// Lets the people out near the opener and sends them along the path. It works through the seats,
// so whoever sits in the bus is released, whether listed in m_hCrew or not.
void CMission14::OpenPrisonerBus(CBaseObject** unit) {
    CCar* bus = AsCar(m_hJailBus.Object());
    CBaseObject* opener = unit ? *unit : nullptr;
    if (bus && opener) {
        for (int32_t seat = 0; seat < bus->m_iCrew; ++seat) {
            CBaseObject** slot = bus->GetCrew(seat);
            CPerson* person = AsPerson(slot ? *slot : nullptr);
            if (!person)
                continue;
            // The person is put on the outside layer before the search and the placing, so that
            // both are done for the layer it will stand on.
            person->m_iLayer = kUnitLayer;
            float x = opener->m_fPosX, y = opener->m_fPosY;
            const bool free = person->FindFreeSpot(kAllSides, &x, &y, kFreeRadius);
            // A free spot is not enough: the placing checks once more and returns what is in the
            // way, if anything. The seat is cleared only after both have succeeded.
            CBaseObject** blocker = free ? person->SetPosition(x, y, true, 0) : nullptr;
            if (!free || (blocker && *blocker)) {
                person->m_iLayer = kInVehicleLayer; // no room outside: stays seated
                continue;
            }
            bus->SetCrew(seat, nullptr);
            person->AttachTo(nullptr, false);
            person->m_iLayer = kUnitLayer;
            person->ClearActions();
            if (m_pJailBusPath) {
                // Each path point gives a walk followed by a wait, so a path of three points
                // queues three of each, worked off in path order.
                for (const SPoint16& p : m_pJailBusPath->m_Points) {
                    person->QueueMoveTo(kAppend, F(p.x), F(p.y), -1);
                    person->AddAction(kAppend, kActWait, ActionArgs().Int(23));
                }
            }
        }
    }
    // From here on IsAccomplished counts the bus as done by this flag alone and no longer looks at
    // the seats.
    m_bJailBusOpened = 1;
}

// Puts the passengers back at the places Init noted. Persons that no longer exist are skipped.
void CMission14::ReleasePassengers(BusPassenger* list, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        CPerson* person = Person(list[i].hPerson);
        if (!person)
            continue;
        int32_t x = list[i].iX, y = list[i].iY, direction = person->GetDirection();
        // A trial placing with the check switched on. If something is in the way, the search below
        // starts from the same place and changes x, y and direction; the final placing then runs
        // without a check.
        CBaseObject** blocker = person->SetPosition(F(x), F(y), true, 0);
        if (blocker && *blocker)
            person->FindLayPlace(&x, &y, &direction, kLaySteps, kAllSides);
        person->SetPositionFacing(F(x), F(y), false, direction);
        person->ClearActions();
    }
}

// Applies the result of a use action: "mac" jumps to its destination, or the gate starts to move.
// The gate's movement is then carried on step by step in UpdateGate.
void CMission14::OnObjectUsed(CBaseObject** unit, CBaseObject** target) {
    (void)unit;
    if (IsHandleTarget(target, m_hMac)) {
        if (m_pMacDest)
            (*target)->SetPosition(F(m_pMacDest->m_iX), F(m_pMacDest->m_iY), false, 0);
        m_bMacMoved = 1;
        return;
    }
    if (IsHandleTarget(target, m_hGate)) {
        m_iGateState = 1;
        const CBaseType* type = (*target)->m_pType;
        // The gate has to travel its own extent in the direction it moves. Without a type the
        // distance is 0 and UpdateGate finishes after a single step.
        m_fGateRemaining = type ? F(type->m_aiAcross[kGateDirection]) : 0.0f;
    }
}

// Swaps the lying wagon for the third wagon and its doors, which Init had hidden. From then on the
// doors can be cut like those of the other wagons.
void CMission14::OnCraneLifted(CBaseObject** unit, CBaseObject** target) {
    (void)unit, (void)target;
    WagonRecord& third = m_Wagons[2];
    CBaseObject* wagon = third.hWagon.Object();
    if (!wagon)
        return;
    wagon->m_iLayer = kUnitLayer;
    // Placing the wagon where it already is serves as the test for anything standing there. The
    // layer is set before it and put back if the place is taken, so the crane can be used again
    // later.
    CBaseObject** blocker = wagon->SetPosition(wagon->m_fPosX, wagon->m_fPosY, true, 0);
    if (blocker && *blocker) {
        // Something stands where the wagon goes: it stays lifted until the place is free.
        wagon->m_iLayer = kHiddenLayer;
        if (g_pHelpSys)
            g_pHelpSys->ShowMessage("Kein freier Platz vorhanden", 4000, 1);
        return;
    }
    ShowInLevel(wagon);
    ShowInLevel(third.hDoorA.Object());
    ShowInLevel(third.hDoorB.Object());
    HideInLevel(m_hCraneWagon.Object());
    PlayMissionVoice("audio/voice/messages/WagenGesichert1.wav");
}

// Checks the three hints and moves the gate one step. It reports true in any case; winning and
// losing are decided in IsAccomplished and IsFailed.
bool CMission14::Update() {
    // A tick counts as 50 ms: the medic hint's 600 seconds are reached at tick 12000 and the crane
    // hint's 660 at tick 13200.
    const int32_t seconds = m_iTicks * 50 / 1000;
    if (!m_bFireHintPlayed && BurningHouses >= kFireHintHouses) {
        PlayMissionVoice("audio/voice/hints/Brandbekaempfung1.wav");
        m_bFireHintPlayed = 1;
    }
    if (!m_bMedicHintPlayed && seconds >= kMedicHintSeconds &&
        CurrentInjuredCivils + CurrentInjuredRole3 >= kMedicHintInjured) {
        PlayMissionVoice("audio/voice/hints/MediHilfe1.wav");
        m_bMedicHintPlayed = 1;
    }
    // After the time has passed, the cars are searched on each update for a crane in the player's
    // mode. While there is one the flag stays clear, so the hint can still come if the crane is
    // lost later.
    if (!m_bCraneHintPlayed && seconds >= kCraneHintSeconds) {
        bool crane = false;
        if (CEnvironment* world = World()) {
            CObjectTable<CBaseObject>& cars = world->Cars();
            for (int32_t i = 0; i < cars.GetHighWater() && !crane; ++i) {
                const CCar* car = AsCar(cars.At(i));
                const CCarType* type = car ? car->GetCarType() : nullptr;
                crane = type && car->m_iMode == kPlayerMode && type->m_iTypeNumber == kCraneTypeNumber;
            }
        }
        if (!crane) {
            PlayMissionVoice("audio/voice/hints/OhneKran1.wav");
            m_bCraneHintPlayed = 1;
        }
    }
    UpdateGate();
    return true;
}

// Moves the gate half a unit per call while the state is 1. The distance counts down even if the
// gate object no longer exists, so the state still reaches 2.
void CMission14::UpdateGate() {
    if (m_iGateState != 1)
        return;
    if (CBaseObject* gate = m_hGate.Object()) {
        const SDirectionRow& row = g_DirectionTable[kGateDirection];
        gate->SetPosition(gate->m_fPosX + row.fDirX * 0.5f, gate->m_fPosY + row.fDirY * 0.5f, false, 0);
    }
    m_fGateRemaining -= 0.5f;
    // The test is for below zero, so a distance of exactly 0 takes one more step: 40 is used up
    // after 80 calls, and the 81st ends the movement.
    if (m_fGateRemaining < 0.0f) {
        m_fGateRemaining = 0.0f;
        m_iGateState = 2;
    }
}

// More than a query: it starts the explosion and remembers that in m_bExplosionStarted, so
// IsFailed has to be called repeatedly for the plane to blow up. A plane that is no longer there
// counts as exploded at once.
bool CMission14::IsPlaneExploded() {
    CObject* plane = Thing(m_hPlane);
    if (!plane)
        return true;
    CObject* explosion = Thing(m_hPlaneExplosion);
    if (!m_bExplosionStarted) {
        if (plane->m_iFireState >= kFullFire) {
            m_bExplosionStarted = 1;
            if (explosion) {
                explosion->SetPosition(F(m_iExplosionX), F(m_iExplosionY), false, 0);
                explosion->m_iPlayMode = kPlayOnce;
                explosion->m_iFrame = 0;
            }
        }
        // The call that starts the explosion still answers false; later calls answer true once the
        // animation has reached its end frame, so the player sees it before the mission fails.
        return false;
    }
    return explosion && explosion->m_iFrame >= kExplosionEndFrame;
}

bool CMission14::IsAccomplished() {
    // A prisoner bus that is gone or holds nobody has nobody left to free.
    const CCar* bus = AsCar(m_hJailBus.Object());
    // An empty bus counts only if its seats have been made, so a bus without its seats yet is not
    // taken for one whose people are free.
    const bool busDone = m_bJailBusOpened || !bus || (bus->SeatsMade() && bus->IsCarEmpty());
    // The counters are tested with <= 0, so one that has dropped below zero does not block the end
    // of the mission.
    return BurningObjects <= 0 && BurningHouses <= 0 && busDone && CurrentInjuredCivils <= 0 &&
           CurrentInjuredTaskforce <= 0 && CurrentInjuredGangsters <= 0 && CurrentDeadCivils <= 0 &&
           CurrentDeadTaskforce <= 0 && CurrentDeadGangsters <= 0;
}

// The fourth dead in either group ends the mission; three in each group together are still
// allowed. The plane is looked at only if neither limit is passed.
bool CMission14::IsFailed() {
    if (DeadTaskforce > 3 || DeadCivils > 3)
        return true;
    return IsPlaneExploded();
}

// Tests in the same order as IsFailed, so the text names the reason that ended the mission. If
// both apply, the dead come first.
const char* CMission14::GetFailureText() {
    if (DeadTaskforce > 3 || DeadCivils > 3)
        return "Es hat zuviele Tote gegeben";
    if (IsPlaneExploded())
        return "Ein Flugzeug ist explodiert";
    return "Unbekannt";
}

// Adds money and time points and takes off 20 per dead and 15 per destroyed vehicle. With 50 money
// points, 30 minutes and one dead civilian this is 50 + 40 - 20 = 70.
int32_t CMission14::GetScore() {
    const int32_t minutes = m_iTicks * 50 / 1000 / 60;
    // Full points up to minute 25, since 2 * (50 - 25) is 50, then two fewer per whole minute: 40
    // at minute 30 and 0 from minute 50 on.
    const int32_t timePoints = std::clamp(2 * (50 - minutes), 0, 50);
    const int32_t moneyPoints = MoneyPoints(*this, 21350, 173);
    // Counters below zero count as zero; otherwise subtracting them would add points.
    auto n = [](int32_t v) { return std::max(v, 0); };
    const int32_t score = moneyPoints + timePoints - 20 * n(DeadTaskforce) - 20 * n(DeadCivils) -
                          15 * (n(DestroyedCivilCars) + n(DestroyedApplicationVehicles));
    return std::clamp(score, 0, 100);
}

// Writes the base class first, then the mission's fields without any names or tags. A field added,
// dropped or moved here needs the same change at the same place in Load.
bool CMission14::Save(Platform::BinaryWriter& out) {
    if (!CBaseMission::Save(out))
        return false;
    SaveObjects(out, {&m_hBusLeft, &m_hBusRight});
    // The arrays decay to pointers inside the pairs, so list points at the member array itself and
    // nothing is copied. The left side is written before the right.
    for (auto [held, list] : {std::pair{m_iBusLeftCount, m_BusLeft}, std::pair{m_iBusRightCount, m_BusRight}}) {
        // Each count is clamped to its array's size before it is written, which also keeps it
        // within the limit that Load checks.
        const int32_t count = std::clamp(held, 0, kMaxPassengers);
        out.I32(count);
        for (int32_t i = 0; i < count; ++i) {
            out.I32(list[i].iHealthLoss);
            out.I32(list[i].iX);
            out.I32(list[i].iY);
            SavePersonHandle(list[i].hPerson, out);
        }
    }
    const int32_t wagons = std::clamp(m_iWagonCount, 0, kMaxWagons);
    out.I32(wagons);
    for (int32_t i = 0; i < wagons; ++i) {
        const WagonRecord& w = m_Wagons[i];
        SaveObjects(out, {&w.hWagon, &w.hDoorA, &w.hDoorB});
        SavePersons(out, {&w.hPersonAI, &w.hPersonAH, &w.hPersonBI, &w.hPersonBH});
    }
    const int32_t heads = std::clamp(m_iHeadCount, 0, kMaxHeads);
    out.I32(heads);
    for (int32_t i = 0; i < heads; ++i) {
        const HeadCarRecord& h = m_Heads[i];
        SaveObjects(out, {&h.hHead, &h.hPart});
        SavePersons(out, {&h.hPerson1, &h.hPerson2});
    }
    SaveCarHandle(m_hJailBus, out);
    const int32_t crew = std::clamp(m_iCrewCount, 0, kMaxCrew);
    out.I32(crew);
    for (int32_t i = 0; i < crew; ++i)
        SavePersonHandle(m_hCrew[i], out);
    SaveObjectHandle(m_hMac, out);
    SavePersonHandle(m_hKurshid, out);
    out.U8(m_bMacMoved);
    SaveObjects(out, {&m_hPlane, &m_hPlaneExplosion});
    out.I32(m_iExplosionX);
    out.I32(m_iExplosionY);
    out.U8(m_bExplosionStarted);
    SaveObjectHandle(m_hCraneWagon, out);
    out.U8(m_bSpare);
    SaveObjectHandle(m_hGate, out);
    out.I32(m_iGateState);
    out.F32(m_fGateRemaining);
    SaveHouseHandle(m_hStation, out);
    out.U8(m_bJailBusOpened);
    out.U8(m_bFireHintPlayed);
    out.U8(m_bMedicHintPlayed);
    out.U8(m_bCraneHintPlayed);
    // One check at the end covers all the writes above.
    return !out.Failed();
}

// Mirrors Save step by step. Any failure returns false with part of the fields already
// overwritten, so the mission must not go on after that.
bool CMission14::Load(Platform::BinaryReader& in) {
    if (!CBaseMission::Load(in))
        return false;
    LoadObjects(in, {&m_hBusLeft, &m_hBusRight});
    // Here the pairs hold pointers to the counts, so the value read lands in the member.
    // ReadSavedCount checks it against the array's size before the loop uses it as a bound.
    for (auto [count, list] : {std::pair{&m_iBusLeftCount, m_BusLeft}, std::pair{&m_iBusRightCount, m_BusRight}}) {
        if (!ReadSavedCount(in, kMaxPassengers, *count))
            return false;
        for (int32_t i = 0; i < *count; ++i) {
            list[i].iHealthLoss = in.I32();
            list[i].iX = in.I32();
            list[i].iY = in.I32();
            LoadPersonHandle(list[i].hPerson, in);
        }
    }
    if (!ReadSavedCount(in, kMaxWagons, m_iWagonCount))
        return false;
    for (int32_t i = 0; i < m_iWagonCount; ++i) {
        WagonRecord& w = m_Wagons[i];
        LoadObjects(in, {&w.hWagon, &w.hDoorA, &w.hDoorB});
        LoadPersons(in, {&w.hPersonAI, &w.hPersonAH, &w.hPersonBI, &w.hPersonBH});
    }
    if (!ReadSavedCount(in, kMaxHeads, m_iHeadCount))
        return false;
    for (int32_t i = 0; i < m_iHeadCount; ++i) {
        HeadCarRecord& h = m_Heads[i];
        LoadObjects(in, {&h.hHead, &h.hPart});
        LoadPersons(in, {&h.hPerson1, &h.hPerson2});
    }
    LoadCarHandle(m_hJailBus, in);
    if (!ReadSavedCount(in, kMaxCrew, m_iCrewCount))
        return false;
    for (int32_t i = 0; i < m_iCrewCount; ++i)
        LoadPersonHandle(m_hCrew[i], in);
    LoadObjectHandle(m_hMac, in);
    LoadPersonHandle(m_hKurshid, in);
    m_bMacMoved = in.U8();
    LoadObjects(in, {&m_hPlane, &m_hPlaneExplosion});
    m_iExplosionX = in.I32();
    m_iExplosionY = in.I32();
    m_bExplosionStarted = in.U8();
    LoadObjectHandle(m_hCraneWagon, in);
    m_bSpare = in.U8();
    LoadObjectHandle(m_hGate, in);
    m_iGateState = in.I32();
    m_fGateRemaining = in.F32();
    LoadHouseHandle(m_hStation, in);
    m_bJailBusOpened = in.U8();
    m_bFireHintPlayed = in.U8();
    m_bMedicHintPlayed = in.U8();
    m_bCraneHintPlayed = in.U8();
    if (in.Failed())
        return false;
    // The range is written as a negated "inside" test because comparisons with NaN are false: a
    // NaN distance fails the inner test and is refused, which "< 0 or >= 1e6" would let through.
    if (m_iGateState < 0 || m_iGateState > 2 || !(m_fGateRemaining >= 0.0f && m_fGateRemaining < 1e6f)) {
        // Marks the stream as failed too, so that bad values look the same to the caller as a
        // broken read.
        in.Fail();
        return false;
    }
    // Comes last because it needs the wagon and head counts just read.
    return FindPlaces();
}

// Finds the wait points and the path again after loading, since Save does not write them. The
// searches stop at the first missing wait point, and the result is true only if the path was found
// as well.
bool CMission14::FindPlaces() {
    bool ok = FindWaitPoint("bus01_wp_left", m_pBusWaitLeft) && FindWaitPoint("bus01_wp_right", m_pBusWaitRight);
    for (int32_t i = 0; ok && i < m_iWagonCount; ++i)
        ok = FindWaitPoint(FormatName("wagon%d_a_wp", i + 1), m_Wagons[i].pWaitA) &&
             FindWaitPoint(FormatName("wagon%d_b_wp", i + 1), m_Wagons[i].pWaitB);
    for (int32_t i = 0; ok && i < m_iHeadCount; ++i)
        ok = FindWaitPoint(FormatName("head%d_wp", i + 1), m_Heads[i].pWait);
    ok = ok && FindWaitPoint("mac_dest", m_pMacDest) && FindWaitPoint("crane_wp", m_pCraneWait) &&
         FindWaitPoint("gate_wp", m_pGateWait);
    m_pJailBusPath = World() ? World()->FindPath("jailbus_path") : nullptr;
    return ok && m_pJailBusPath;
}
