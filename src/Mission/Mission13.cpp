/*
 * Runs a mission around a parliament whose interior is a set of houses used as rooms, joined by
 * links read from the names of wait points. FindRooms and FindPlaces build that map for Init and
 * for Load; the room methods turn an order into queued walks, turns and door actions along it.
 * Update first switches between the outside and the inside view by where the player's persons
 * stand, then steers the tank. The tank guards its starting place until OnAction18 sees the truck
 * explode near the wall, which opens the way and sends it to its target. Room numbers are
 * zero-based in the code but start at 1 in the level.
 */
#include "Mission/Mission13.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Base/Helper.h"
#include "Base/Log.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionHelpers.h"
#include "Mission/MissionSaveHelpers.h"
#include "Platform/Stream.h"
#include "Platform/Text.h"
#include "Skill/MissionRunSkills.h"
#include "Skill/Skill.h"
#include "Skill/SkillRegistry.h"
#include "Units/Car/Car.h"
#include "Units/House/House.h"
#include "Units/House/HouseType.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonServices.h"
#include "Units/UnitKinds.h"
#include "World/BaseObject.h"
#include "World/Environment/Environment.h"
#include "World/MovedObject.h"
#include "World/TypeHolder.h"
#include "World/VObject.h"
#include "World/WaitPoint.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr const char* kSource = "src/Mission/Mission13";
constexpr int32_t kTicksPerSecond = 20;
// The layer that marks persons and objects as being inside the parliament.
constexpr int32_t kInside = 3;
constexpr int32_t kPlayerMode = 2;
constexpr float kTankSight = 600.0f;
constexpr float kTankReach = 400.0f;
// Allowed distance from the guard post, measured on each axis by itself.
constexpr int32_t kTankStray = 20;
constexpr float kWallReach = 200.0f;
constexpr int32_t kExitTries = 200;
// Rooms 11 and 17 open only into rooms 10 and 16.
constexpr int32_t kInnerRooms[2][2] = {{10, 9}, {16, 15}};

[[maybe_unused]] const bool g_bRegistered = RegisterMissionClass(13, []() -> CBaseMission* { return new CMission13; });

// Gives -1 for a room that can be entered directly, and also for the room number -1, so callers
// may pass "in no room" without a test of their own.
int32_t OuterRoomOf(int32_t room) {
    for (const auto& pair : kInnerRooms)
        if (pair[0] == room)
            return pair[1];
    return -1;
}

// Null for an empty handle as well as for an object that is no house.
CHouse* HouseOf(const SObjectHandle& h) { return dynamic_cast<CHouse*>(h.Object()); }

void Show(CBaseObject* object, bool shown) {
    if (object)
        object->m_bVisible = shown ? 1 : 0;
}

bool IsPlayerPerson(const CPerson* p) { return p && p->m_iRole == kRolePlayer; }

// The interior flag cleared and the graphic recomputed, unless the type has only its
// fully burned outside picture; on the inside layer either way.
void PrepareRoomHouse(CHouse& house) {
    const bool onlyBurned = !house.Offers(kOutStandardState) && !house.Offers(kOutHalfburned1State) &&
                            !house.Offers(kOutHalfburned2State) && house.Offers(kOutFullburnedState);
    if (!onlyBurned) {
        // With the flag clear a room answers to CanEnterRoom; with it set, to CanGoInRoom.
        house.m_bInterior = 0;
        house.UpdateAnimation();
    }
    house.m_iLayer = kInside;
}

// "AA_to_BB": the two room numbers of a door's wait point.
bool ReadDoorName(const std::string& name, int32_t& from, int32_t& to) {
    // The extra character catches names that go on after the second number. "03_to_12" fills two
    // values and is accepted; "03_to_12b" fills three and is refused. The numbers may be written
    // even on a refusal, so they count only when the result is true.
    char tail = 0;
    return std::sscanf(name.c_str(), "%2d_to_%2d%c", &from, &to, &tail) == 2;
}

void QueueGo(CBaseObject& unit, int32_t x, int32_t y) {
    unit.QueueMoveTo(4, static_cast<float>(x), static_cast<float>(y), -1);
}

void QueueTurn(CBaseObject& unit, int32_t x, int32_t y, int32_t direction) {
    unit.QueueTurnAt(4, static_cast<float>(x), static_cast<float>(y), direction, 1);
}

} // namespace

CMission13::CMission13() {
    m_iMissionNumber = 13;
    // A person leaving a house inside the border stays on the inside layer. Filled here, not
    // in Init, so that a mission read from a savegame has it too.
    g_PersonServices.isInsideParliament = [](CBaseObject** person) {
        // The hook keeps no pointer to this object. It asks for the current mission on each call
        // and answers false when that is not mission 13, so it may outlive the mission that set
        // it.
        const CMission13* mission = GetCurrentMissionAs<CMission13>(13);
        return mission && mission->IsInsideParliament(person);
    };
}

bool CMission13::Setup() {
    SetUpMission(*this, "Putschversuch der Fallschirmj\xe4ger-Eliteeinheit!", "mission13", "mi13", 2, 0);
    m_iBudget = 0;
    return true;
}

// Fills the room table: first the houses, named "1" upward, then the links. A null source means a
// loaded game: nothing is reported and the houses keep their saved state. The first missing house
// ends the search with false.
bool CMission13::FindRooms(const char* source) {
    CEnvironment* world = GetCurrentWorld();
    if (!world)
        return false;
    m_iRoomCount = kRooms;
    for (int32_t i = 0; i < kRooms; ++i) {
        SRoom& room = m_aRooms[static_cast<size_t>(i)];
        // Emptied first, so that a second call doesn't add the same links again.
        room = SRoom{};
        const std::string name = std::to_string(i + 1);
        if (!FindHouse(name.c_str(), room.hHouse))
            return source ? ReportMissing(source, "house", name.c_str()) : false;
        // A loaded house keeps its saved graphic: the room a unit stands in stays open.
        if (CHouse* house = HouseOf(room.hHouse); house && source)
            PrepareRoomHouse(*house);
    }
    // The links come from the wait points. Each one belongs to the room it leads out of, so a door
    // that works both ways needs two points.
    for (const CWaitPoint* point : world->m_WaitPoints) {
        int32_t from = 0, to = 0;
        if (!point || !ReadDoorName(point->m_pName, from, to))
            continue;
        // From the level's numbers to indexes: "12_to_05" becomes a link of room 11 that leads to
        // room 4.
        --from, --to;
        if (from < 0 || from >= m_iRoomCount || to < 0 || to >= m_iRoomCount)
            continue;
        SRoom& room = m_aRooms[static_cast<size_t>(from)];
        // The table of links has a fixed size; further doors of a full room are left out.
        if (room.iLinkCount >= static_cast<int32_t>(room.aLinks.size()))
            continue;
        room.aLinks[static_cast<size_t>(room.iLinkCount++)] = {to, point->m_iX, point->m_iY, point->m_iTurnDirection};
    }
    return true;
}

// Finds the wait points and borders, which are not in the savegame, so Load calls this too. A null
// source keeps it from reporting a missing place.
bool CMission13::FindPlaces(const char* source) {
    CEnvironment* world = GetCurrentWorld();
    if (!world)
        return false;
    m_pTankTarget = FindLevelWaitPoint(source, "tank_target");
    if (!m_pTankTarget)
        return false;
    m_pDoorOutside = FindLevelWaitPoint(source, "pdoor_a");
    // The second door is sought only if the first was found, so the one test below covers both.
    m_pDoorInside = m_pDoorOutside ? FindLevelWaitPoint(source, "pdoor_b") : nullptr;
    if (!m_pDoorInside)
        return false;
    m_hBorder = world->FindVObject("pborder");
    // The border is a slot: both the slot and the object in it must be there.
    if (!m_hBorder || !*m_hBorder)
        return source ? ReportMissing(source, "vobject", "pborder") : false;
    m_hBorderSecu = world->FindVObject("pborder_secu");
    if (!m_hBorderSecu || !*m_hBorderSecu)
        return source ? ReportMissing(source, "vobject", "pborder_secu") : false;
    return true;
}

bool CMission13::Init() {
    CEnvironment* world = GetCurrentWorld();
    if (!world || !FindRooms(kSource))
        return false;
    if (!FindLevelObject(kSource, "sockel_a", m_hSockelA) || !FindLevelObject(kSource, "sockel_b", m_hSockelB) ||
        !FindLevelObject(kSource, "parliament", m_hParliament))
        return false;
    if (!FindCar("tank", m_hTank))
        return ReportMissing(kSource, "car", "tank");
    CBaseObject* tank = m_hTank.Object();
    // The place where the level puts the tank is its guard post. UpdateTank sends it back there,
    // and the savegame carries it.
    m_iTankStartX = IntX(*tank);
    m_iTankStartY = IntY(*tank);
    if (!FindPlaces(kSource))
        return false;
    (*m_hBorderSecu)->m_iLayer = kInside;
    for (const SRoom& room : m_aRooms)
        if (CBaseObject* house = room.hHouse.Object())
            house->m_iLayer = kInside;
    if (!FindLevelPerson(kSource, "pr\xe4si", m_hPresident))
        return false;
    m_hPresident.Object()->m_iLayer = kInside;

    m_pGangsters.clear();
    CObjectTable<CBaseObject>& persons = world->Persons();
    for (int32_t i = 0; i < persons.GetHighWater(); ++i) {
        CBaseObject* p = persons.At(i);
        if (!p || !Platform::EqualsNoCase(p->GetName(), "gangster"))
            continue;
        // Gangsters on layer 2 stay on it; the others are moved to the inside layer. The layer is
        // set for those beyond the list's limit as well.
        if (p->m_iLayer != 2)
            p->m_iLayer = kInside;
        // The same limit is given to ReadSavedCount in Load, so a list made here can be read back.
        // The handle holds slot and id together.
        if (static_cast<int32_t>(m_pGangsters.size()) < kMaxGangsters)
            m_pGangsters.push_back({persons.Slot(i), p->m_iId});
    }
    m_iGangsterCount = static_cast<int32_t>(m_pGangsters.size());

    m_pInteriorObjects.clear();
    CObjectTable<CBaseObject>& objects = world->Objects();
    for (int32_t i = 0; i < objects.GetHighWater(); ++i) {
        CObject* o = AsThing(objects.At(i));
        if (!o)
            continue;
        const CBaseType* type = o->m_pType;
        const bool ding = Platform::EqualsNoCase(o->GetName(), "ding");
        const bool carpet = type && (Platform::EqualsNoCase(type->m_pName, "Carpet01") ||
                                     Platform::EqualsNoCase(type->m_pName, "Carpet02"));
        // Objects named "ding" belong to the interior whatever their layer. The two carpet types
        // do so only if they are not on layer 2.
        if (!ding && (!carpet || o->m_iLayer == 2))
            continue;
        o->m_iLayer = kInside;
        if (static_cast<int32_t>(m_pInteriorObjects.size()) < kMaxInteriorObjects)
            m_pInteriorObjects.push_back({objects.Slot(i), o->m_iId});
    }
    m_iInteriorObjectCount = static_cast<int32_t>(m_pInteriorObjects.size());

    if (!FindCar("thetruck", m_hTruck))
        return ReportMissing(kSource, "car", "thetruck");
    if (!FindLevelObject(kSource, "thewall", m_hWall))
        return false;
    // Must come after the rooms, the layers and the interior list are set up, since it hides what
    // they name. The mission starts with the building seen from outside.
    SetParliamentView(false);
    m_bTankGuarding = 1;
    return true;
}

bool CMission13::IsInsideParliament(CBaseObject** object) const {
    const CBaseObject* o = object ? *object : nullptr;
    return o && IsInsideScenery(m_hBorder, *o);
}

// Swaps the two views: the building's shell is visible exactly when the rooms, the two bases and
// the interior objects are not.
void CMission13::SetParliamentView(bool shown) {
    m_bInteriorShown = shown ? 1 : 0;
    Show(m_hParliament.Object(), !shown);
    Show(m_hSockelA.Object(), shown);
    Show(m_hSockelB.Object(), shown);
    for (const SRoom& room : m_aRooms)
        Show(room.hHouse.Object(), shown);
    for (const SObjectHandle& h : m_pInteriorObjects)
        Show(h.Object(), shown);
    CEnvironment* world = GetCurrentWorld();
    if (!world)
        return;
    CObjectTable<CBaseObject>& persons = world->Persons();
    for (int32_t i = 0; i < persons.GetHighWater(); ++i) {
        CBaseObject* p = persons.At(i);
        // Both tests are needed: a person inside the border but on another layer keeps its
        // visibility, and so does one on the inside layer elsewhere.
        if (p && p->m_iLayer == kInside && IsInsideParliament(persons.Slot(i)))
            Show(p, shown);
    }
}

// One player person within the border is enough to open the view, so the search stops at the
// first.
void CMission13::UpdateParliamentView() {
    CEnvironment* world = GetCurrentWorld();
    if (!world)
        return;
    bool unitInside = false;
    CObjectTable<CBaseObject>& persons = world->Persons();
    for (int32_t i = 0; i < persons.GetHighWater() && !unitInside; ++i)
        unitInside = IsPlayerPerson(AsPerson(persons.At(i))) && IsInsideParliament(persons.Slot(i));
    // The view is set only on a change, which spares the walk over rooms, objects and persons on
    // the other updates.
    if (unitInside != (m_bInteriorShown != 0))
        SetParliamentView(unitInside);
}

void CMission13::UpdateTank() {
    CEnvironment* world = GetCurrentWorld();
    CMovedObject* tank = dynamic_cast<CMovedObject*>(m_hTank.Object());
    // New orders are given only when the tank has none left, so a drive or a shot under way is not
    // cut short by the next update.
    if (!world || !tank || tank->GetActionCount() > 0)
        return;
    const int32_t tx = IntX(*tank), ty = IntY(*tank);
    // Going back comes before looking for targets. With its post at x 500 the tank stays at 520
    // and returns from 521. After chasing a target it therefore comes home once its orders are
    // done.
    if (m_bTankGuarding && (std::abs(tx - m_iTankStartX) > kTankStray || std::abs(ty - m_iTankStartY) > kTankStray)) {
        tank->ClearActions();
        QueueGo(*tank, m_iTankStartX, m_iTankStartY);
        return;
    }
    // The first fitting unit in the returned list is taken, which need not be the nearest.
    for (CBaseObject** slot : world->GetObjectsInRadius(tank->m_fPosX, tank->m_fPosY, kTankSight, 0)) {
        CBaseObject* o = slot ? *slot : nullptr;
        if (!o || o == tank)
            continue;
        const CPerson* person = AsPerson(o);
        const CCar* car = dynamic_cast<const CCar*>(o);
        const bool target =
            (person && !person->IsInjured() && person->m_iRole == kRolePlayer) || (car && car->m_iMode == kPlayerMode);
        // The layers must match, so a tank outside doesn't aim at persons on the inside layer.
        if (!target || o->m_iLayer != tank->m_iLayer)
            continue;
        const float d = DistanceXY(static_cast<float>(tx), static_cast<float>(ty), o->m_fPosX, o->m_fPosY);
        // On guard the tank takes targets up to 600 away, since it can drive closer. Once released
        // it doesn't chase, so the target must be nearer than 400. A unit at 500 is attacked in
        // the first case and ignored in the second.
        if (d > kTankSight || (!m_bTankGuarding && d >= kTankReach))
            continue;
        // A hit on nothing or on the target itself means a free line; another object in between
        // rules the target out.
        CBaseObject** seen = tank->CheckLineOfSight(slot);
        if (seen && seen != slot)
            continue;
        tank->ClearActions();
        // The approach is queued ahead of the turn and the shot, so that these happen within
        // reach.
        if (m_bTankGuarding)
            tank->QueueMoveToObject(4, slot, static_cast<int32_t>(kTankReach));
        tank->AddAction(4, kActTurnToObject, ActionArgs().Handle(slot));
        tank->AddAction(4, kActShoot, ActionArgs().Handle(slot).Int(1));
        return;
    }
}

bool CMission13::Update() {
    UpdateParliamentView();
    UpdateTank();
    return true;
}

// Reacts to the explosion of the one truck found by Init, and only if it stands less than 200 from
// the wall. Other explosions change nothing here.
void CMission13::OnAction18(CBaseObject** exploded, CBaseObject** none) {
    (void)none;
    CBaseObject* truck = m_hTruck.Object();
    CObject* wall = AsThing(m_hWall.Object());
    if (!truck || !exploded || *exploded != truck || !wall)
        return;
    if (DistanceXY(truck->m_fPosX, truck->m_fPosY, wall->m_fPosX, wall->m_fPosY) >= kWallReach)
        return;
    const CObjectType* type = wall->GetObjectType();
    // The ruin is found by name: the wall's type name with "_destroyed" added, in the same
    // category. If there is none, the wall keeps its look, but the way still counts as open and
    // the tank still leaves.
    if (type && g_pTypeHolder)
        if (CObjectType* destroyed =
                g_pTypeHolder->LoadObjectType(type->m_pName + "_destroyed", type->m_Category, kOnDemand))
            wall->InitType(destroyed);
    PlayMissionVoice("audio/voice/messages/ParlamentwegFrei1.wav", 1);
    // Without this UpdateTank would send the tank back to its post as soon as it had reached the
    // target.
    m_bTankGuarding = 0;
    if (CBaseObject* tank = m_hTank.Object()) {
        // Old orders go first, or the tank would finish its return or attack before driving to the
        // target.
        tank->ClearActions();
        if (m_pTankTarget)
            QueueGo(*tank, m_pTankTarget->m_iX, m_pTankTarget->m_iY);
    }
}

void CMission13::AddMissionSkills(CBaseObject** unit) {
    CPerson* person = AsPerson(unit ? *unit : nullptr);
    if (!person)
        return;
    const CPerson* leader = person->GetLeader();
    // Persons led by a player's person get the skills too, whatever their own role, so a group can
    // be sent through the doors together.
    if (person->m_iRole != kRolePlayer && !IsPlayerPerson(leader))
        return;
    // The casts give the list one element type; the three skill classes differ.
    for (CSkill* skill : {static_cast<CSkill*>(GetSkillOf<CSkill_M13_EnterHouse>()),
                          static_cast<CSkill*>(GetSkillOf<CSkill_M13_GoInHouse>()),
                          static_cast<CSkill*>(GetSkillOf<CSkill_M13_EnterParliament>())})
        if (skill)
            person->AddSkill(skill, {28, 29});
}

// ---- rooms ----

int32_t CMission13::FindRoom(CBaseObject** house) const {
    const CBaseObject* h = house ? *house : nullptr;
    if (!h)
        return -1;
    // Compares ids and skips invalid handles. The result is an index into the room table, or -1
    // for a house that is no room.
    for (int32_t i = 0; i < m_iRoomCount && i < kRooms; ++i)
        if (m_aRooms[static_cast<size_t>(i)].hHouse.IsValid() && m_aRooms[static_cast<size_t>(i)].hHouse.id == h->m_iId)
            return i;
    return -1;
}

// Gives the position in the room's link list, not a room number. A room out of range, such as -1,
// has no links and gives -1.
int32_t CMission13::FindRoomLink(int32_t room, int32_t to) const {
    if (room < 0 || room >= m_iRoomCount)
        return -1;
    const SRoom& r = m_aRooms[static_cast<size_t>(room)];
    for (int32_t k = 0; k < r.iLinkCount; ++k)
        if (r.aLinks[static_cast<size_t>(k)].iRoom == to)
            return k;
    return -1;
}

// The rule for rooms not yet shown from within; CanGoInRoom has the rule for those that are. The
// house must be open and not be the one the person is in.
bool CMission13::CanEnterRoom(CBaseObject** target, CBaseObject** unit) const {
    const CHouse* house = dynamic_cast<const CHouse*>(target ? *target : nullptr);
    const CPerson* person = AsPerson(unit ? *unit : nullptr);
    if (!house || house->m_bInterior || FindRoom(target) < 0 || !person)
        return false;
    return person->GetHouse() != house && house->m_iEntry == kHouseOpen;
}

bool CMission13::EnterRoom(CBaseObject** target, CBaseObject** unit) {
    CPerson* person = AsPerson(unit ? *unit : nullptr);
    if (!person)
        return true;
    const int32_t t = FindRoom(target);
    // The route is built by adding orders, so old ones must go first. This happens even if the
    // person is already in the room, which then simply stops.
    person->ClearActions();
    CBaseObject* in = person->GetHouse();
    const int32_t r = in ? FindRoom(in->m_ppHandle) : -1;
    if (in && r >= 0) {
        if (r == t)
            return true;
        // Neighbouring rooms are joined by a door and crossed directly. Without a link the person
        // takes the longer way of RouteToRoom.
        const int32_t k = FindRoomLink(r, t);
        if (k >= 0)
            WalkThroughDoor(r, k, *person, t);
        else
            RouteToRoom(*person, t, r);
    } else {
        // From outside, or from a house that is not a room, there is no starting room, which -1
        // stands for.
        RouteToRoom(*person, t, -1);
    }
    return true;
}

bool CMission13::CanGoInRoom(CBaseObject** target, CBaseObject** unit) const {
    (void)unit;
    const CHouse* house = dynamic_cast<const CHouse*>(target ? *target : nullptr);
    if (!house || !house->m_bInterior || FindRoom(target) < 0)
        return false;
    // The test uses the mouse position, while GoInRoom uses the point of the order that was given.
    const SSkillPoint mouse = GetMousePoint();
    return house->GetDoorAt(static_cast<float>(mouse.x), static_cast<float>(mouse.y)) >= 0;
}

// Brings the person into the room and on to the ordered point. The conditions of CanGoInRoom are
// tested again here, because the order has a point of its own.
bool CMission13::GoInRoom(CBaseObject** target, CBaseObject** unit) {
    const CHouse* house = dynamic_cast<const CHouse*>(target ? *target : nullptr);
    CPerson* person = AsPerson(unit ? *unit : nullptr);
    const SSkillPoint order = GetOrderPoint();
    const int32_t c = FindRoom(target);
    if (!house || !person || !house->m_bInterior || c < 0 ||
        house->GetDoorAt(static_cast<float>(order.x), static_cast<float>(order.y)) < 0)
        return false;
    CBaseObject* in = person->GetHouse();
    const int32_t r = in ? FindRoom(in->m_ppHandle) : -1;
    if (in && person->m_iLayer == 2 && in == house) {
        // Already there: only the walk to the point.
    } else if (in && r >= 0) {
        const int32_t k = FindRoomLink(r, c);
        if (k >= 0)
            WalkThroughDoor(r, k, *person, c);
        else
            RouteToRoom(*person, c, r);
    } else {
        RouteToRoom(*person, c, -1);
    }
    // Added last, so that the walk to the point follows whichever way into the room was queued
    // above.
    QueueGo(*person, order.x, order.y);
    return true;
}

// Queues the walk to the door's point, the turn to face it and the action for the passage. The
// link belongs to the room being left; the action carries both room numbers. A bad room or link
// queues nothing.
void CMission13::WalkThroughDoor(int32_t room, int32_t link, CBaseObject& unit, int32_t to) {
    if (room < 0 || room >= m_iRoomCount || link < 0 || link >= m_aRooms[static_cast<size_t>(room)].iLinkCount)
        return;
    const SRoomLink& l = m_aRooms[static_cast<size_t>(room)].aLinks[static_cast<size_t>(link)];
    QueueGo(unit, l.iX, l.iY);
    QueueTurn(unit, l.iX, l.iY, l.iDirection);
    unit.AddAction(4, kActM13EnterBuilding, ActionArgs().Int(l.iX).Int(l.iY).Int(l.iDirection).Int(room).Int(to));
}

// Queues the way out of an inner room: through the door into the outer room, to a free point at
// that house's entrance, then out. The outer room must be a valid index, as it is used before the
// other checks.
void CMission13::QueueInnerRoomExit(CBaseObject& unit, int32_t inner, int32_t outer) {
    CPerson* person = AsPerson(&unit);
    CHouse* house = HouseOf(m_aRooms[static_cast<size_t>(outer)].hHouse);
    const CHouseType* type = house ? house->GetHouseType() : nullptr;
    const int32_t k = FindRoomLink(inner, outer);
    if (!person || !house || !type || k < 0)
        return;
    const int32_t dir = type->m_iEntranceDir < 0 ? 0 : type->m_iEntranceDir;
    // The entrance is stored relative to the house's picture, so the drawn position is added.
    float x = static_cast<float>(TruncToInt(house->m_fDrawX) + type->m_sEntranceX);
    float y = static_cast<float>(TruncToInt(house->m_fDrawY) + type->m_sEntranceY);
    // The exit point is sought as if the unit stood in the outer room.
    CBaseObject* ownHouse = person->GetHouse();
    CBaseObject** own = ownHouse ? ownHouse->m_ppHandle : nullptr;
    person->SetInHouse(house->m_ppHandle);
    const SDirectionRow& step = g_DirectionTable[dir & 15];
    // Moves the point away from the house, two direction steps at a time, until nothing is in the
    // way. After 200 tries the last point is taken as it is.
    for (int32_t i = 0; i < kExitTries && person->GetCollisionAt(x, y, dir, person->m_iLayer); ++i) {
        x += 2.0f * step.fDirX;
        y += 2.0f * step.fDirY;
    }
    // The person is still in the inner room and only the orders lie ahead, so its own house must
    // be back before they are queued.
    person->SetInHouse(own);
    WalkThroughDoor(inner, k, unit, outer);
    QueueGo(unit, TruncToInt(x), TruncToInt(y));
    // There are sixteen directions, so adding 8 is half a turn: 3 becomes 11.
    QueueTurn(unit, TruncToInt(x), TruncToInt(y), WrapDirection(static_cast<int8_t>(dir + 8)));
    unit.AddAction(4, kActLeaveHouse, ActionArgs().Int(TruncToInt(x)).Int(TruncToInt(y)));
}

// Chooses the way by whether the target or the starting room is an inner one. An inner target is
// handled first: for index 10 the person enters the house of index 9 and takes the door from
// there. From an inner room the person is first led out through its outer room. Otherwise it
// leaves its house and enters the target.
void CMission13::RouteToRoom(CBaseObject& unit, int32_t to, int32_t from) {
    CPerson* person = AsPerson(&unit);
    if (!person || to < 0 || to >= m_iRoomCount)
        return;
    CBaseObject** target = m_aRooms[static_cast<size_t>(to)].hHouse.slot;
    const int32_t outerOfTarget = OuterRoomOf(to);
    if (outerOfTarget >= 0) {
        // The link is checked before an order is given, so a missing door leaves the person where
        // it is.
        if (FindRoomLink(outerOfTarget, to) < 0)
            return;
        person->LeaveHouse();
        person->EnterHouse(m_aRooms[static_cast<size_t>(outerOfTarget)].hHouse.slot, 0, false);
        WalkThroughDoor(outerOfTarget, FindRoomLink(outerOfTarget, to), unit, to);
        return;
    }
    const int32_t outerOfFrom = OuterRoomOf(from);
    if (outerOfFrom >= 0) {
        if (FindRoomLink(from, outerOfFrom) < 0)
            return;
        QueueInnerRoomExit(unit, from, outerOfFrom);
        person->EnterHouse(target, 0, false);
        return;
    }
    person->LeaveHouse();
    person->EnterHouse(target, 0, false);
}

// Moves a person to the far side of a door at once. The place is the new room's own link leading
// back: going from index 9 to 10 uses the point "11_to_10". Without that link nothing happens.
void CMission13::PlacePersonInRoom(CBaseObject** handle, int32_t fromRoom, int32_t toRoom) {
    CPerson* person = AsPerson(handle ? *handle : nullptr);
    if (!person || fromRoom < 0 || fromRoom >= m_iRoomCount || toRoom < 0 || toRoom >= m_iRoomCount)
        return;
    const int32_t k = FindRoomLink(toRoom, fromRoom);
    CBaseObject** to = m_aRooms[static_cast<size_t>(toRoom)].hHouse.slot;
    CBaseObject** from = m_aRooms[static_cast<size_t>(fromRoom)].hHouse.slot;
    if (k < 0 || !m_aRooms[static_cast<size_t>(toRoom)].hHouse.IsValid())
        return;
    const SRoomLink& link = m_aRooms[static_cast<size_t>(toRoom)].aLinks[static_cast<size_t>(k)];
    const float oldX = person->m_fPosX, oldY = person->m_fPosY;
    // The house is changed before the person is placed; if no place is found, the old house and
    // position are restored below.
    person->SetInHouse(nullptr);
    person->SetInHouse(to);
    person->SetHouseDoor(0);
    float x = static_cast<float>(link.iX), y = static_cast<float>(link.iY);
    // False from SetPosition means that the person could be placed, so the method is done. On true
    // a free spot near the door is tried.
    if (!person->SetPosition(x, y, true, 0))
        return;
    if (person->FindFreeSpot(15, &x, &y, 200.0f) && !person->SetPosition(x, y, true, 0))
        return;
    person->SetInHouse(nullptr);
    person->SetInHouse(from);
    person->SetPosition(oldX, oldY, false, 0);
}

// ---- the parliament's door ----

namespace {
// The person takes the layer and a free place near the door's wait point, or goes back
// to the layer it had.
void PassParliamentDoor(CBaseObject** handle, const CWaitPoint* point, int32_t layer, int32_t back) {
    CPerson* person = AsPerson(handle ? *handle : nullptr);
    if (!person)
        return;
    // Set before the search, so that the place is sought with the person already on its new layer.
    person->m_iLayer = layer;
    float x = point ? static_cast<float>(point->m_iX) : 0.0f, y = point ? static_cast<float>(point->m_iY) : 0.0f;
    if (point && person->FindFreeSpot(15, &x, &y, 200.0f) && !person->SetPosition(x, y, true, 0))
        return;
    // Reached when the point is missing, no free place is found or the placing fails. The position
    // is then not set back, only the layer.
    person->m_iLayer = back;
}
} // namespace

// The doors are found again by name when the mission has not looked them up.
void CMission13::OnParliamentEntered(CBaseObject** person) {
    // Entering ends at the inner door's point on the inside layer, with layer 0 to fall back on;
    // leaving is the mirror image at the outer door.
    PassParliamentDoor(person, m_pDoorInside ? m_pDoorInside : FindLevelWaitPoint(nullptr, "pdoor_b"), kInside, 0);
}

void CMission13::OnParliamentLeft(CBaseObject** person) {
    PassParliamentDoor(person, m_pDoorOutside ? m_pDoorOutside : FindLevelWaitPoint(nullptr, "pdoor_a"), 0, kInside);
}

// Queues the way to the outer door and the action for the passage. False means that there is no
// unit or no door, and the unit's old orders are then kept.
bool CMission13::EnterParliament(CBaseObject** unitHandle) {
    CBaseObject* unit = unitHandle ? *unitHandle : nullptr;
    if (!unit || !m_pDoorOutside)
        return false;
    const CWaitPoint& door = *m_pDoorOutside;
    unit->ClearActions();
    QueueGo(*unit, door.m_iX, door.m_iY);
    QueueTurn(*unit, door.m_iX, door.m_iY, door.m_iTurnDirection);
    unit->AddAction(4, kActM13EnterParliament, ActionArgs().Int(door.m_iX).Int(door.m_iY).Int(door.m_iTurnDirection));
    return true;
}

// Queues what lies between the person and the ordered point: out of a room, then through the
// parliament's door. The walk to the point itself is not added here.
void CMission13::RouteToTarget(CBaseObject** target, CBaseObject** unitHandle) {
    (void)target;
    CPerson* person = AsPerson(unitHandle ? *unitHandle : nullptr);
    if (!person)
        return;
    if (CBaseObject* house = person->GetHouse()) {
        const int32_t r = FindRoom(house->m_ppHandle);
        const int32_t outer = OuterRoomOf(r);
        // An ordinary room is simply left; an inner one needs the way through its outer room, and
        // a missing link ends the routing.
        if (outer < 0) {
            person->LeaveHouse();
        } else {
            if (FindRoomLink(r, outer) < 0)
                return;
            QueueInnerRoomExit(*person, r, outer);
        }
    }
    if (!m_pDoorOutside || !m_pDoorInside)
        return;
    const SSkillPoint order = GetOrderPoint();
    const CVObject* border = m_hBorder ? dynamic_cast<const CVObject*>(*m_hBorder) : nullptr;
    // The door is needed only if the person and the ordered point lie on different sides of the
    // border. The person's side is taken from where it stands now, before the queued orders run.
    const bool orderInside = border && IsPointInPolygon(border->m_Outline, order.x, order.y);
    const bool unitInside = IsInsideParliament(unitHandle);
    if (unitInside && !orderInside) {
        const CWaitPoint& door = *m_pDoorInside;
        // The inner door's direction is turned by half, so the person faces the opposite way when
        // leaving.
        const int32_t away = WrapDirection(static_cast<int8_t>(door.m_iTurnDirection + 8));
        QueueGo(*person, door.m_iX, door.m_iY);
        QueueTurn(*person, door.m_iX, door.m_iY, away);
        person->AddAction(4, kActM13LeaveParliament, ActionArgs().Int(door.m_iX).Int(door.m_iY).Int(away));
    } else if (!unitInside && orderInside) {
        const CWaitPoint& door = *m_pDoorOutside;
        QueueGo(*person, door.m_iX, door.m_iY);
        QueueTurn(*person, door.m_iX, door.m_iY, door.m_iTurnDirection);
        person->AddAction(4, kActM13EnterParliament,
                          ActionArgs().Int(door.m_iX).Int(door.m_iY).Int(door.m_iTurnDirection));
    }
}

// ---- the end ----

bool CMission13::IsAccomplished() {
    const CPerson* president = AsPerson(m_hPresident.Object());
    // The president counts as rescued once he has a leader or is being led. If he is not found,
    // the mission is not accomplished.
    return president && (president->GetLeader() || president->GetLed());
}

bool CMission13::IsFailed() {
    const CPerson* president = AsPerson(m_hPresident.Object());
    // The limits themselves are still allowed: 20 burning objects and 8 burning houses pass, 21 or
    // 9 lose the mission.
    return (president && president->IsInjured()) || BurningObjects > 20 || BurningHouses > 8;
}

const char* CMission13::GetFailureText() {
    const CPerson* president = AsPerson(m_hPresident.Object());
    // Repeats the tests of IsFailed, so the limits must stay the same in both. The president's
    // injury comes first if both reasons hold.
    if (president && president->IsInjured())
        return "Der Pr\xe4sident wurde verletzt";
    if (BurningObjects > 20 || BurningHouses > 8)
        return "Der Brand ist ausser Kontrolle geraten";
    return "Unbekannt";
}

int32_t CMission13::GetScore() {
    const int32_t minutes = m_iTicks / kTicksPerSecond / 60;
    // Time gives 50 points up to minute 20 and nothing from minute 45 on. At minute 30 it gives
    // 30; with two dead of the taskforce and one destroyed car, 10 and 5 are taken off and 15
    // remain.
    const int32_t timePoints = std::clamp((45 - minutes) * 2, 0, 50);
    const int32_t units = std::clamp(5 * std::max(DeadTaskforce, 0), 0, 50);
    const int32_t vehicles =
        std::clamp(5 * (std::max(DestroyedCivilCars, 0) + std::max(DestroyedApplicationVehicles, 0)), 0, 50);
    return std::clamp(timePoints - units - vehicles, 0, 100);
}

// Load must read the same fields in this order. Rooms, doors and borders are not written, because
// Load finds them again in the level.
bool CMission13::Save(Platform::BinaryWriter& out) {
    if (!CBaseMission::Save(out))
        return false;
    SaveObjectHandle(m_hSockelA, out);
    SaveObjectHandle(m_hSockelB, out);
    SaveObjectHandle(m_hParliament, out);
    out.U8(m_bInteriorShown);
    SaveCarHandle(m_hTank, out);
    out.I32(m_iTankStartX);
    out.I32(m_iTankStartY);
    out.U8(m_bTankGuarding);
    SavePersonHandle(m_hPresident, out);
    // The length goes ahead of the handles, since Load needs it to know how many follow.
    out.I32(static_cast<int32_t>(m_pGangsters.size()));
    for (const SObjectHandle& h : m_pGangsters)
        SavePersonHandle(h, out);
    out.I32(static_cast<int32_t>(m_pInteriorObjects.size()));
    for (const SObjectHandle& h : m_pInteriorObjects)
        SaveObjectHandle(h, out);
    SaveObjectHandle(m_hWall, out);
    SaveCarHandle(m_hTruck, out);
    return !out.Failed();
}

bool CMission13::Load(Platform::BinaryReader& in) {
    if (!CBaseMission::Load(in))
        return false;
    LoadObjectHandle(m_hSockelA, in);
    LoadObjectHandle(m_hSockelB, in);
    LoadObjectHandle(m_hParliament, in);
    // The view is not switched here. The next UpdateParliamentView compares this flag with where
    // the player's persons stand.
    m_bInteriorShown = in.U8();
    LoadCarHandle(m_hTank, in);
    m_iTankStartX = in.I32();
    m_iTankStartY = in.I32();
    m_bTankGuarding = in.U8();
    LoadPersonHandle(m_hPresident, in);
    m_pGangsters.clear();
    m_pInteriorObjects.clear();
    // The count is checked against the limit before the list is resized, so a damaged savegame
    // can't ask for a huge list.
    if (!ReadSavedCount(in, kMaxGangsters, m_iGangsterCount))
        return false;
    m_pGangsters.resize(static_cast<size_t>(m_iGangsterCount));
    for (SObjectHandle& h : m_pGangsters)
        LoadPersonHandle(h, in);
    if (!ReadSavedCount(in, kMaxInteriorObjects, m_iInteriorObjectCount))
        return false;
    m_pInteriorObjects.resize(static_cast<size_t>(m_iInteriorObjectCount));
    for (SObjectHandle& h : m_pInteriorObjects)
        LoadObjectHandle(h, in);
    LoadObjectHandle(m_hWall, in);
    LoadCarHandle(m_hTruck, in);
    if (in.Failed())
        return false;
    // The null sources mark a loaded game: missing pieces make the load fail without a report, and
    // the rooms keep their saved graphics.
    return FindPlaces(nullptr) && FindRooms(nullptr);
}
