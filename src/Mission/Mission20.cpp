/*
 * Escorts a transporter with a prisoner past ambushes to the parliament, using small integer
 * states for the vehicle, the house ambushes and the car traps. StartTransporter sets it off, and
 * Update moves it from path point to path point and advances the ambushes. OnShotAt halts it when
 * an ambusher shoots and puts that ambush in state 1; ambushers who run out of orders leave
 * through Flee. OnObjectUsed, OnPathPointReached and OnTimeOut set flags that IsAccomplished and
 * IsFailed read. Init and Load share the Find helpers for level pointers, which aren't saved.
 */
#include "Mission/Mission20.h"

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
#include "Skill/MoveSkills.h"
#include "Skill/PoliceSkills.h"
#include "Skill/SkillRegistry.h"
#include "Units/Car/Car.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonServices.h"
#include "Units/Person/PersonType.h"
#include "Units/UnitKinds.h"
#include "World/BaseObject.h"
#include "World/Environment/Environment.h"
#include "World/HelpSys.h"
#include "World/Path.h"
#include "World/WaitPoint.h"

#include <algorithm>

namespace {

constexpr const char* kSource = "src/Mission/Mission20";
// How an order joins the action queue: CrewGetOut takes either this or kReplace as its mode. The
// order sequences below depend on appending, so that one step follows the other.
constexpr int32_t kAppend = 4;
constexpr int32_t kReplace = 0;
constexpr int32_t kInVehicle = 1;
constexpr int32_t kInHouse = 2;
constexpr int32_t kOutOfPlay = 3;
constexpr int32_t kCivilMode = 1;
constexpr int32_t kAllSeats = -1;
constexpr int32_t kStopFacing = 2;
// Distance at which a path point counts as reached; at exactly 20 the transporter is sent to the
// same point again.
constexpr float kPointReach = 20.0f;
constexpr int32_t kMessageMs = 4000;

// Initialising this constant registers the mission at start-up; its value isn't needed later.
[[maybe_unused]] const bool g_bRegistered = RegisterMissionClass(20, []() -> CBaseMission* { return new CMission20; });

CEnvironment* World() { return GetCurrentWorld(); }
CPerson* Person(const SObjectHandle& h) { return AsPerson(h.Object()); }
float F(int32_t v) { return static_cast<float>(v); }

void Message(const char* text) {
    if (g_pHelpSys)
        g_pHelpSys->ShowMessage(text, kMessageMs, 1);
}

// True for both ends of a link, the one who leads and the one being led.
bool HasLead(const CPerson& p) { return p.GetLeader() || p.GetLed(); }
// Free means present, unhurt, not linked to anyone and not in a vehicle. Being in a house still
// counts as free, which the house ambushes need, as their gangsters may wait indoors.
bool IsFree(const CPerson* p) { return p && !HasLead(*p) && p->m_iMedicalState == 0 && p->m_iLayer != kInVehicle; }
bool IsFree(const SObjectHandle& h) { return IsFree(Person(h)); }
// A missing object isn't idle, so a vanished gangster can't push an ambush to its next state.
bool IsIdle(const SObjectHandle& h) { return h.Object() && h.Object()->GetActionCount() == 0; }
// Compares ids rather than slots, and needs a live object in the slot but not behind the handle.
bool IsHandleOf(CBaseObject** slot, const SObjectHandle& h) { return slot && *slot && (*slot)->m_iId == h.id; }

// The -1 for a missing person or type is what HasTypeOf tests for before it compares.
int32_t TypeNumber(const CPerson* p) {
    const CPersonType* type = p ? p->GetPersonType() : nullptr;
    return type ? type->m_iTypeNumber : -1;
}

bool HasTypeOf(const CPerson* p, std::initializer_list<const char*> names) {
    const int32_t number = TypeNumber(p);
    // The test for a negative number keeps a person without a type from matching, whatever the
    // lookup returns for a name it doesn't know.
    for (const char* name : names)
        if (number >= 0 && number == CPersonType::GetTypeNumber(name))
            return true;
    return false;
}

// The index of the path of that name in the world's list; -1 when there is none.
int32_t FindPathIndex(const CPath* path) {
    // Persons are given a path as an index into this list, not as a pointer, so Flee has to
    // translate it first. The comparison goes by name and the first match wins.
    CEnvironment* world = World();
    if (!world || !path)
        return -1;
    for (size_t i = 0; i < world->m_Paths.size(); ++i)
        if (world->m_Paths[i] && world->m_Paths[i]->m_pName == path->m_pName)
            return static_cast<int32_t>(i);
    return -1;
}

// The report is made when the lookup fails and not otherwise, thanks to the short circuit; Init
// can therefore chain calls with || and stop at the first missing piece.
bool Find(bool (*find)(const char*, SObjectHandle&), const char* what, const std::string& name, SObjectHandle& out) {
    return find(name.c_str(), out) || ReportMissing(kSource, what, name.c_str());
}

// Writes the result to out even when nothing is found, so a failed search leaves null there and
// not an old pointer.
bool FindPoint(const std::string& name, CWaitPoint*& out, const char* source) {
    return (out = FindLevelWaitPoint(source, name.c_str())) != nullptr;
}

// Writes the handles one after the other with no count in front. Load must read the same number in
// the same order.
void SaveCountedHandles(Platform::BinaryWriter& out, std::initializer_list<const SObjectHandle*> persons) {
    for (const SObjectHandle* h : persons)
        CBaseMission::SavePersonHandle(*h, out);
}

} // namespace

CMission20::CMission20() {
    m_iMissionNumber = 20;
    // The gangsters aim at the transporter only while it stands or drives. Filled here, not
    // in Init, so that a mission read from a savegame has it too.
    g_PersonServices.isTransporterStanding = [] {
        // The mission is looked up on each call and not captured, because the hook lives in a
        // global that can outlast this object. When no such mission is current, the answer is
        // false.
        const CMission20* mission = GetCurrentMissionAs<CMission20>(20);
        return mission && mission->IsTransporterStanding();
    };
}

bool CMission20::Setup() {
    // The title is split after its first letter because the b that follows is a hex digit and
    // would be drawn into the escape.
    SetUpMission(*this,
                 "\xDC"
                 "berfall auf Transport des Top-Terroristenf\xFChrers geplant!",
                 "mission20", "mi20", 7, 50000);
    return true;
}

// ---- start ----

bool CMission20::FindParliament(const char* source) {
    return (m_hParlaCheck = FindLevelScenery(source, "parlacheck")) && FindPoint("parlapoint", m_pParlaPoint, source);
}

// The names in the level count from 1 and the array from 0: index 0 looks for "gh1_trigger",
// "gh1_attack" and "gh1_flight". Init and Load both call this, since a savegame holds no pointers
// to level points.
bool CMission20::FindAmbushPieces(int32_t index, const char* source) {
    CMission20HouseAmbush& a = m_aHouseAmbush[index];
    const int32_t n = index + 1;
    return FindPoint(FormatName("gh%d_trigger", n), a.m_pTrigger, source) &&
           FindPoint(FormatName("gh%d_attack", n), a.m_pAttack, source) &&
           (a.m_pFlightPath = FindLevelPath(source, FormatName("gh%d_flight", n).c_str()));
}

// Named like the house pieces, from 1 on: index 3 looks for "ct4_carpos_a" and its companions. The
// two positions are where the cars of the trap drive to.
bool CMission20::FindTrapPieces(int32_t index, const char* source) {
    CMission20CarTrap& t = m_aCarTrap[index];
    const int32_t n = index + 1;
    return FindPoint(FormatName("ct%d_carpos_a", n), t.m_pCarPosA, source) &&
           FindPoint(FormatName("ct%d_carpos_b", n), t.m_pCarPosB, source) &&
           FindPoint(FormatName("ct%d_trigger", n), t.m_pTrigger, source) &&
           (t.m_pFlightPath = FindLevelPath(source, FormatName("ct%d_flight", n).c_str()));
}

// Kept apart from Init so that Load can find the point and the path again by name.
bool CMission20::FindHouse2Pieces(const char* source) {
    return FindPoint("thehouse2_wp", m_pHouse2Point, source) && (m_pHeliPath = FindLevelPath(source, "toheli"));
}

// Stops at the first piece that is missing and returns false, so a mission that starts has its
// cars, persons, houses and paths complete.
bool CMission20::Init() {
    if (!World())
        return false;
    if (!Find(CBaseMission::FindCar, "car", "transporter", m_hTransporter) ||
        !(m_pTransPath = FindLevelPath(kSource, "transpath")) ||
        !Find(CBaseMission::FindPerson, "person", "don", m_hLeader))
        return false;
    SetDisplayName(m_hLeader.Object(), "Terroristenf\xFChrer");
    m_bLeaderEscaped = 0;
    if (!FindParliament(kSource))
        return false;
    m_bDelivered = 0;

    // Must not exceed kMaxAmbushes, the bound that the loops in Update and OnShotAt apply and that
    // Load checks; the same goes for the trap count below.
    m_iHouseAmbushCount = 7;
    for (int32_t i = 0; i < m_iHouseAmbushCount; ++i) {
        CMission20HouseAmbush& a = m_aHouseAmbush[i];
        const int32_t n = i + 1;
        if (!Find(CBaseMission::FindHouse, "house", FormatName("gangsterhouse%d", n), a.m_hHouse) ||
            !Find(CBaseMission::FindPerson, "person", FormatName("gh%d_gangster_a", n), a.m_hGangsterA) ||
            !Find(CBaseMission::FindPerson, "person", FormatName("gh%d_gangster_b", n), a.m_hGangsterB) ||
            !FindAmbushPieces(i, kSource))
            return false;
        // State 0 waits for the transporter to reach the trigger. UpdateHouseAmbush goes on from
        // there.
        a.m_iState = 0;
        a.m_bReserved = 0;
    }

    m_iCarTrapCount = 4;
    for (int32_t i = 0; i < m_iCarTrapCount; ++i) {
        CMission20CarTrap& t = m_aCarTrap[i];
        const int32_t n = i + 1;
        if (!Find(CBaseMission::FindCar, "car", FormatName("ct%d_car_a", n), t.m_hCarA) ||
            !Find(CBaseMission::FindCar, "car", FormatName("ct%d_car_b", n), t.m_hCarB))
            return false;
        // One row ties a name pattern to the handle to fill and the car to sit in. For the first
        // trap, "ct%d_cg_a_1" becomes "ct1_cg_a_1", who gets into "ct1_car_a".
        struct SSeat {
            const char* pattern;
            SObjectHandle* person;
            const SObjectHandle* car;
        };
        for (const SSeat& s :
             {SSeat{"ct%d_cg_a_1", &t.m_hA1, &t.m_hCarA}, SSeat{"ct%d_cg_a_2", &t.m_hA2, &t.m_hCarA},
              SSeat{"ct%d_cg_b_1", &t.m_hB1, &t.m_hCarB}, SSeat{"ct%d_cg_b_2", &t.m_hB2, &t.m_hCarB}}) {
            if (!Find(CBaseMission::FindPerson, "person", FormatName(s.pattern, n), *s.person))
                return false;
            // The cars were found above, so each person can be seated as soon as he is found.
            // UpdateCarTrap later has them get out.
            if (CCar* car = AsCar(s.car->Object()))
                car->EnterCar(s.person->slot);
        }
        if (!FindTrapPieces(i, kSource))
            return false;
        t.m_iState = 0;
    }

    if (!Find(CBaseMission::FindCar, "car", "tmedia_car", m_hMediaCar))
        return false;
    for (auto [name, handle] :
         {std::pair{"tmedia_a", &m_hMedia1}, std::pair{"tmedia_b", &m_hMedia2}, std::pair{"tmedia_c", &m_hMedia3}}) {
        if (!Find(CBaseMission::FindPerson, "person", name, *handle))
            return false;
        // The media crew sits in its car until the transporter reaches state 4.
        if (CCar* car = AsCar(m_hMediaCar.Object()))
            car->EnterCar(handle->slot);
    }
    if (!Find(CBaseMission::FindHouse, "house", "thehouse2", m_hHouse2) ||
        !Find(CBaseMission::FindCar, "car", "heli", m_hHeli) || !FindHouse2Pieces(kSource))
        return false;

    // State 0 is standing and ready to start, 2 stopped with a tyre to change, 3 driving and 4
    // arrived; 1 is an order to stop that SetTransporterState turns into 2.
    m_iTransporterState = 0;
    m_iCountdown = kCountdownTicks;
    m_bCountdownOn = 1;
    if (CCar* transporter = Transporter())
        transporter->ClearActions();
    // The index of the next path point. It survives a stop, so a later start goes on from here and
    // not from the beginning.
    m_iTransPathPoint = 0;
    m_iHideoutCount = 0;
    m_bTimedOut = 0;
    return true;
}

// The transporter loses its usual skills and gets the three below; other cars are left as they
// are. Persons keep what they have, and four types gain the repair skill on top.
void CMission20::AddMissionSkills(CBaseObject** unit) {
    CBaseObject* u = unit ? *unit : nullptr;
    if (CCar* car = AsCar(u)) {
        if (!Platform::EqualsNoCase(car->GetName(), "transporter"))
            return;
        car->ClearSkills();
        for (CSkill* skill :
             std::initializer_list<CSkill*>{GetSkillOf<CSkill_M20_StartTransporter>(),
                                            GetSkillOf<CSkill_M20_StopTransporter>(), GetSkillOf<CSkill_CrewGetOut>()})
            if (skill)
                car->AddSkill(skill, {28, 29});
        return;
    }
    CPerson* person = AsPerson(u);
    if (person && HasTypeOf(person, {"Policeman", "Shooter", "Firefighter", "Firefighter2"}))
        if (CSkill* skill = GetSkillOf<CSkill_M20_FixTransporter>())
            person->AddSkill(skill, {28, 29});
}

// ---- the transporter ----

CCar* CMission20::Transporter() const { return AsCar(m_hTransporter.Object()); }

// With kAppend the crew gets out after the orders already queued, for example on arrival; kReplace
// is used where they should get out at once. A null car is passed over.
void CMission20::CrewGetOut(CBaseObject* car, int32_t flag, int32_t mode) const {
    if (car)
        car->AddAction(mode, kActCrewGetOut, ActionArgs().Int(kAllSeats).Byte(flag));
}

// Goes through the seats and compares object pointers, so it is true just while the leader sits in
// this vehicle, not when he stands beside it.
bool CMission20::IsLeaderAboard() const {
    const CCar* car = Transporter();
    const CBaseObject* leader = m_hLeader.Object();
    if (!car || !leader)
        return false;
    for (int32_t seat = 0; seat < car->m_iCrew; ++seat)
        if (CBaseObject** crew = car->GetCrew(seat); crew && *crew == leader)
            return true;
    return false;
}

// Counts four types of taskforce personnel in the seats. StartTransporter asks for two, and a
// count of 0 with the leader aboard lets the ambushers empty the vehicle.
int32_t CMission20::CountGuards() const {
    const CCar* car = Transporter();
    int32_t guards = 0;
    for (int32_t seat = 0; car && seat < car->m_iCrew; ++seat) {
        CBaseObject** crew = car->GetCrew(seat);
        if (crew && HasTypeOf(AsPerson(*crew), {"Policeman", "Shooter", "ShooterWithGun", "Sniper"}))
            ++guards;
    }
    return guards;
}

// Despite the name this covers driving too: true in states 0 and 3, false once it is stopped for a
// tyre or has arrived.
bool CMission20::IsTransporterStanding() const { return m_iTransporterState == 0 || m_iTransporterState == 3; }

// Stores the state and carries out what goes with entering it. State 3 isn't handled here, because
// DriveToPathPoint sets it together with the path point.
void CMission20::SetTransporterState(int32_t state) {
    m_iTransporterState = state;
    CCar* transporter = Transporter();
    switch (state) {
    case 0:
        if (transporter)
            transporter->ClearActions();
        break;
    case 1:
        if (transporter) {
            // The old drive order must go first, since the turn and the getting out are appended
            // and would otherwise wait until the drive was finished.
            transporter->ClearActions();
            transporter->QueueTurn(kAppend, kStopFacing, 0);
            CrewGetOut(transporter, 1, kAppend);
        }
        // The stop order takes effect at once, even without a transporter object, and the state
        // rests at 2, where StartTransporter refuses to drive.
        m_iTransporterState = 2;
        break;
    case 4:
        CrewGetOut(m_hMediaCar.Object(), 0, kReplace);
        break;
    default:
        break;
    }
}

// An index outside the path queues no move. The transporter then stands idle in state 3, and the
// next Update finds the index out of range and goes to state 4.
void CMission20::DriveToPathPoint(int32_t index) {
    m_iTransporterState = 3;
    m_iTransPathPoint = index;
    CCar* transporter = Transporter();
    if (!transporter)
        return;
    transporter->ClearActions();
    if (m_pTransPath && index >= 0 && index < static_cast<int32_t>(m_pTransPath->m_Points.size())) {
        const SPoint16& p = m_pTransPath->m_Points[static_cast<size_t>(index)];
        transporter->QueueStraightMove1(kAppend, F(p.x), F(p.y));
    }
}

bool CMission20::StartTransporter(CBaseObject** target, CBaseObject** unit) {
    (void)target, (void)unit;
    // The conditions are told in this order, one message per attempt: first the prisoner, then two
    // guards, then the tyre. In states 3 and 4 nothing happens.
    if (!IsLeaderAboard()) {
        Message("Der Gefangene ist noch nicht im Fahrzeug!");
    } else if (CountGuards() < 2) {
        Message("Es sind nicht gen\xFCgend Einsaztkr\xE4"
                "fte im Fahrzeug!");
    } else if (m_iTransporterState == 0) {
        // Goes to the stored point, so after an ambush the drive resumes where it was broken off.
        DriveToPathPoint(m_iTransPathPoint);
        PlayMissionVoice("audio/voice/messages/TransportStartet1.wav");
    } else if (m_iTransporterState == 2) {
        Message("Reifenwechsel is n\xF6tig!");
    }
    return true;
}

bool CMission20::FixTransporter(CBaseObject** target, CBaseObject** unitHandle) {
    CBaseObject* unit = unitHandle ? *unitHandle : nullptr;
    const CBaseObject* transporter = m_hTransporter.Object();
    if (!unit || !transporter || !target || !*target)
        return true;
    // The side of the transporter, facing it.
    const int32_t side = (transporter->GetDirection() + 4) % 16;
    const int32_t facing = (side + 8) % 16;
    int32_t x = 0, y = 0;
    // Earlier orders are dropped and three new ones queued: walk to the side, turn to the vehicle,
    // then repair. The repair carries the place and facing along as arguments.
    unit->ClearActions();
    unit->GetPointBesideObject(target, side, &x, &y);
    unit->QueueMoveTo(kAppend, F(x), F(y), -1);
    unit->QueueTurnAt(kAppend, F(x), F(y), facing, 1);
    unit->AddAction(kAppend, kActM20FixTransporter, ActionArgs().Int(x).Int(y).Int(facing));
    return true;
}

// Finds which ambush the shooter belongs to by his id, stops the transporter and sets that ambush
// to 1, whatever state it was in. A shot can thus start an ambush whose trigger wasn't reached.
// Shots by others change nothing.
void CMission20::OnShotAt(CBaseObject** shooter) {
    if (!shooter || !*shooter)
        return;
    for (int32_t i = 0; i < m_iHouseAmbushCount && i < kMaxAmbushes; ++i) {
        CMission20HouseAmbush& a = m_aHouseAmbush[i];
        if (IsHandleOf(shooter, a.m_hGangsterA) || IsHandleOf(shooter, a.m_hGangsterB)) {
            SetTransporterState(1);
            a.m_iState = 1;
            return;
        }
    }
    for (int32_t i = 0; i < m_iCarTrapCount && i < kMaxAmbushes; ++i) {
        CMission20CarTrap& t = m_aCarTrap[i];
        for (const SObjectHandle* h : {&t.m_hA1, &t.m_hA2, &t.m_hB1, &t.m_hB2})
            if (IsHandleOf(shooter, *h)) {
                SetTransporterState(1);
                t.m_iState = 1;
                return;
            }
    }
}

// ---- the parliament ----

bool CMission20::CanEnterParliament(CBaseObject** target, CBaseObject** unitHandle) const {
    const CBaseObject* t = target ? *target : nullptr;
    const CBaseObject* unit = unitHandle ? *unitHandle : nullptr;
    // Two conditions: the target bears the right name and the unit already stands inside the
    // scenery area "parlacheck".
    return t && unit && Platform::EqualsNoCase(t->GetName(), "parliament") && IsInsideScenery(m_hParlaCheck, *unit);
}

bool CMission20::EnterParliament(CBaseObject** target, CBaseObject** unitHandle) {
    CBaseObject* unit = unitHandle ? *unitHandle : nullptr;
    if (!unit || !m_pParlaPoint)
        return true;
    const CWaitPoint& point = *m_pParlaPoint;
    // The walk is queued before the use action, so the unit uses the building on arrival. The
    // delivery itself is booked in OnObjectUsed.
    QueueWalkToWaitPoint(*unit, point);
    unit->AddAction(kAppend, kActUseObject,
                    ActionArgs().Handle(target).Int(1).Int(point.m_iX).Int(point.m_iY).Int(point.m_iTurnDirection));
    return true;
}

// ---- the tick ----

bool CMission20::Update() {
    CCar* transporter = Transporter();
    // Acts when the transporter has run out of orders: either it has reached its point or its move
    // ended early. The distance below tells the two apart.
    if (m_iTransporterState == 3 && transporter && transporter->GetActionCount() == 0) {
        const int32_t points = m_pTransPath ? static_cast<int32_t>(m_pTransPath->m_Points.size()) : 0;
        if (m_iTransPathPoint < 0 || m_iTransPathPoint >= points) {
            SetTransporterState(4);
        } else {
            const SPoint16& p = m_pTransPath->m_Points[static_cast<size_t>(m_iTransPathPoint)];
            // Too far away means the move is ordered again. Otherwise the next point follows, or
            // the arrival: on a path of three points, index 2 has no successor, since 2 + 1 is not
            // below 3.
            if (DistanceXY(F(IntX(*transporter)), F(IntY(*transporter)), F(p.x), F(p.y)) >= kPointReach)
                DriveToPathPoint(m_iTransPathPoint);
            else if (m_iTransPathPoint + 1 < points)
                DriveToPathPoint(m_iTransPathPoint + 1);
            else
                SetTransporterState(4);
        }
    }
    for (int32_t i = 0; i < m_iHouseAmbushCount && i < kMaxAmbushes; ++i)
        UpdateHouseAmbush(m_aHouseAmbush[i]);
    for (int32_t i = 0; i < m_iCarTrapCount && i < kMaxAmbushes; ++i)
        UpdateCarTrap(m_aCarTrap[i]);
    return true;
}

void CMission20::UpdateHouseAmbush(CMission20HouseAmbush& ambush) {
    if (!m_hTransporter.IsValid())
        return;
    // Comes before the state checks: with both gangsters hurt, gone, linked or in a vehicle, the
    // ambush is over and no trigger can start it.
    if (!IsFree(ambush.m_hGangsterA) && !IsFree(ambush.m_hGangsterB))
        ambush.m_iState = 3;
    if (ambush.m_iState == 0) {
        // A missing point leaves the ambush waiting in state 0, and the pointers are safe to use
        // below.
        if (!ambush.m_pTrigger || !ambush.m_pAttack || !ambush.m_pTrigger->IsObjectInside(m_hTransporter.slot))
            return;
        for (const SObjectHandle* h : {&ambush.m_hGangsterA, &ambush.m_hGangsterB}) {
            CPerson* gangster = Person(*h);
            if (!IsFree(gangster))
                continue;
            // The order matters: old actions go first, then the gangster leaves the house if he is
            // in one, and the walk to the attack point is appended last.
            gangster->ClearActions();
            if (gangster->m_iLayer == kInHouse)
                gangster->LeaveHouse();
            gangster->QueueMoveTo(kAppend, F(ambush.m_pAttack->m_iX), F(ambush.m_pAttack->m_iY),
                                  ambush.m_pAttack->m_iTurnDirection);
        }
        ambush.m_iState = 1;
    } else if (ambush.m_iState == 1) {
        // One free gangster without orders is enough to move on, so a partner who was arrested or
        // shot doesn't hold up the flight.
        if ((IsFree(ambush.m_hGangsterA) && IsIdle(ambush.m_hGangsterA)) ||
            (IsFree(ambush.m_hGangsterB) && IsIdle(ambush.m_hGangsterB)))
            SetHouseAmbushState(ambush, 2);
    }
}

// Hands the path over as an index and lets the persons run by setting their path fields, not by
// queueing actions. The ambushers must be free to flee; leaderAnyway lifts that condition for the
// leader, even while he is linked, hurt or in a vehicle. Car traps pass true, house ambushes
// false.
void CMission20::Flee(CPath* path, std::initializer_list<const SObjectHandle*> persons, bool leaderAnyway) {
    const int32_t index = FindPathIndex(path);
    auto flee = [index](CPerson* p) {
        p->m_iPath2 = index;
        p->m_iPath2State = 2;
        p->m_bAlarmed = 1;
    };
    if (CPerson* leader = Person(m_hLeader); leader && (leaderAnyway || IsFree(leader)))
        flee(leader);
    for (const SObjectHandle* h : persons)
        if (CPerson* p = Person(*h); IsFree(p))
            flee(p);
}

void CMission20::SetHouseAmbushState(CMission20HouseAmbush& ambush, int32_t state) {
    ambush.m_iState = state;
    if (state != 2)
        return;
    // With no guard left beside the prisoner, the transporter is emptied, its other orders being
    // replaced.
    if (IsLeaderAboard() && CountGuards() == 0)
        CrewGetOut(Transporter(), 0, kReplace);
    Flee(ambush.m_pFlightPath, {&ambush.m_hGangsterA, &ambush.m_hGangsterB}, false);
    // State 2 lasts no longer than this call. In 4 the update does nothing more for the ambush, so
    // the flight isn't ordered anew with every tick.
    ambush.m_iState = 4;
}

// Works like the house ambush, but with two cars: the trigger sends them to their positions and
// the gangsters get out there, and the first of them left without orders starts the flight.
void CMission20::UpdateCarTrap(CMission20CarTrap& trap) {
    if (trap.m_iState == 0) {
        if (!trap.m_pTrigger || !m_hTransporter.IsValid() || !trap.m_pTrigger->IsObjectInside(m_hTransporter.slot))
            return;
        for (auto [handle, place] :
             {std::pair{&trap.m_hCarA, trap.m_pCarPosA}, std::pair{&trap.m_hCarB, trap.m_pCarPosB}}) {
            CBaseObject* car = handle->Object();
            // A car without a place, or on the vehicle layer, stays out of it while the other one
            // still drives.
            if (!car || car->m_iLayer == kInVehicle || !place)
                continue;
            car->ClearActions();
            QueueWalkToWaitPoint(*car, *place);
            // Appended, so the gangsters get out after the drive and not at the start.
            CrewGetOut(car, 0, kAppend);
        }
        trap.m_iState = 1;
    } else if (trap.m_iState == 1) {
        for (const SObjectHandle* h : {&trap.m_hA1, &trap.m_hA2, &trap.m_hB1, &trap.m_hB2}) {
            const CPerson* p = Person(*h);
            // Layer 0 is asked for besides IsFree, because IsFree would let pass someone in a
            // house or out of play.
            if (IsFree(p) && p->m_iLayer == 0 && p->GetActionCount() == 0) {
                SetCarTrapState(trap, 2);
                return;
            }
        }
    }
}

void CMission20::SetCarTrapState(CMission20CarTrap& trap, int32_t state) {
    trap.m_iState = state;
    if (state != 2)
        return;
    if (IsLeaderAboard() && CountGuards() == 0)
        CrewGetOut(Transporter(), 0, kReplace);
    // The leader is taken along in any condition here, unlike in a house ambush.
    Flee(trap.m_pFlightPath, {&trap.m_hA1, &trap.m_hA2, &trap.m_hB1, &trap.m_hB2}, true);
    trap.m_iState = 3;
}

// ---- hooks ----

bool CMission20::OnPathPointReached(CBaseObject** person) {
    CPerson* p = AsPerson(person ? *person : nullptr);
    if (!p)
        return true;
    // Asked before the role, so that the leader counts as escaped whatever role he has. IsFailed
    // then ends the mission.
    if (p->m_iId == m_hLeader.id) {
        m_bLeaderEscaped = 1;
        return false;
    }
    if (p->m_iRole != kRoleHostile)
        return true;
    // A hostile person at the end of his flight leaves the game: path and orders are cleared, and
    // he is hidden and put out of play. For others the function returns true and leaves them
    // untouched.
    p->m_iPath2 = -1;
    p->ClearActions();
    p->m_bVisible = 0;
    p->m_iLayer = kOutOfPlay;
    p->m_iMode = 0;
    return false;
}

// Applies if the leader is on either side of the arrest. Both persons then lose their skills and
// get the same short set: walking, getting into a car, unlinking and entering the parliament.
void CMission20::OnArrest(CBaseObject** unit, CBaseObject** target) {
    if (!IsHandleOf(unit, m_hLeader) && !IsHandleOf(target, m_hLeader))
        return;
    for (CBaseObject** h : {unit, target}) {
        CPerson* p = AsPerson(h ? *h : nullptr);
        if (!p)
            continue;
        p->ClearSkills();
        for (CSkill* skill :
             std::initializer_list<CSkill*>{GetSkillOf<CSkill_Go>(), GetSkillOf<CSkill_EnterCar>(),
                                            GetSkillOf<CSkill_Unlink>(), GetSkillOf<CSkill_M20_EnterParliament>()})
            if (skill)
                p->AddSkill(skill, {24, 25});
    }
}

void CMission20::OnObjectUsed(CBaseObject** unit, CBaseObject** target) {
    CBaseObject* used = target ? *target : nullptr;
    CPerson* person = AsPerson(unit ? *unit : nullptr);
    if (!used || !person || !Platform::EqualsNoCase(used->GetName(), "parliament"))
        return;
    // The delivery takes a linked pair, and it doesn't matter which of the two used the building:
    // the person led is tried first, then the leader. Someone without a link changes nothing.
    CPerson* linked = person->GetLed() ? person->GetLed() : person->GetLeader();
    if (!linked)
        return;
    // Both vanish into the building. They are deselected as well, and the selection is rebuilt
    // below, since it could otherwise still hold persons who are out of play.
    for (CPerson* p : {person, linked}) {
        p->m_bVisible = 0;
        p->m_iLayer = kOutOfPlay;
        p->m_bSelected = 0;
        p->m_dwLastCry = 0;
    }
    if (g_EnvironmentHooks.rebuildSelection)
        g_EnvironmentHooks.rebuildSelection(1);
    m_bDelivered = 1;
}

bool CMission20::OnLoadUp(CBaseObject** unit, CBaseObject** target) {
    (void)unit;
    // A civilian car with people in it isn't loaded yet: they are told to get out and false is
    // returned. Empty cars, cars in another mode and targets that aren't cars give true.
    CCar* car = AsCar(target ? *target : nullptr);
    if (!car || car->m_iMode != kCivilMode || car->IsCarEmpty())
        return true;
    CrewGetOut(car, 0, kAppend);
    return false;
}

void CMission20::OnTimeOut() { m_bTimedOut = 1; }

// ---- the end ----

bool CMission20::IsAccomplished() { return m_bDelivered != 0; }

bool CMission20::IsFailed() {
    const CPerson* leader = Person(m_hLeader);
    // The limits are exceeded, not reached: three dead of the taskforce are borne and the fourth
    // loses, ten burned objects and houses are borne and the eleventh loses. A dead civilian, or a
    // leader hurt or gone, loses at once.
    return !m_hTransporter.IsValid() || m_bTimedOut || DeadTaskforce > 3 || DeadCivils > 0 || m_bLeaderEscaped ||
           !leader || leader->m_iMedicalState != 0 || BurnedObjects + BurnedHouses > 10;
}

const char* CMission20::GetFailureText() {
    const CPerson* leader = Person(m_hLeader);
    // Several causes can hold together; the first in this order gives the text.
    if (!m_hTransporter.IsValid())
        return "Transporter wurde zerst\xF6rt";
    if (m_bTimedOut)
        return "Der Transporter ist nicht rechtzeitig angekommen";
    if (DeadTaskforce > 3 || DeadCivils != 0)
        return "Es hat zuviele Tote gegeben";
    if (m_bLeaderEscaped)
        return "Terrorist geflohen";
    if (!leader || leader->m_iMedicalState != 0)
        return "Es hat zuviele Verletzte gegeben";
    // Houses and objects burned down, which no other text tells.
    if (BurnedObjects + BurnedHouses > 10)
        return "Der Brand ist ausser Kontrolle geraten";
    return "Unbekannt";
}

int32_t CMission20::GetScore() {
    // Whole minutes at a fixed 50 ms per tick: 1200 ticks make one minute, and a started minute
    // isn't counted.
    const int32_t minutes = (m_iTicks * 50 / 1000) / 60;
    // Full 50 points up to minute 35, then three less per minute: minute 36 gives 47, minute 51
    // gives 2, minute 52 gives 0.
    const int32_t timePoints = std::clamp(155 - 3 * minutes, 0, 50);
    // One dead costs 20, two cost 40, three would cost 60 and are capped at 50.
    const int32_t losses = std::clamp(20 * std::max(DeadTaskforce, 0), 0, 50);
    return std::clamp(timePoints + MoneyPoints(*this, 35000, 350) - losses, 0, 100);
}

// ---- savegame ----

bool CMission20::Save(Platform::BinaryWriter& out) {
    if (!CBaseMission::Save(out))
        return false;
    SaveCarHandle(m_hTransporter, out);
    out.I32(m_iTransporterState);
    out.I32(m_iTransPathPoint);
    SavePersonHandle(m_hLeader, out);
    out.U8(m_bLeaderEscaped);
    out.U8(m_bDelivered);
    // The count is clamped before it is written and before it bounds the loop, so the file can't
    // announce more records than the array has or than Load accepts.
    const int32_t ambushes = std::clamp(m_iHouseAmbushCount, 0, kMaxAmbushes);
    out.I32(ambushes);
    for (int32_t i = 0; i < ambushes; ++i) {
        const CMission20HouseAmbush& a = m_aHouseAmbush[i];
        SaveHouseHandle(a.m_hHouse, out);
        SaveCountedHandles(out, {&a.m_hGangsterA, &a.m_hGangsterB});
        out.I32(a.m_iState);
        out.U8(a.m_bReserved);
    }
    const int32_t traps = std::clamp(m_iCarTrapCount, 0, kMaxAmbushes);
    out.I32(traps);
    for (int32_t i = 0; i < traps; ++i) {
        const CMission20CarTrap& t = m_aCarTrap[i];
        SaveCarHandle(t.m_hCarA, out);
        SaveCarHandle(t.m_hCarB, out);
        SaveCountedHandles(out, {&t.m_hA1, &t.m_hA2, &t.m_hB1, &t.m_hB2});
        out.I32(t.m_iState);
    }
    SaveCarHandle(m_hMediaCar, out);
    SaveCountedHandles(out, {&m_hMedia1, &m_hMedia2, &m_hMedia3});
    SaveHouseHandle(m_hHouse2, out);
    SaveCarHandle(m_hHeli, out);
    const int32_t hideouts = std::clamp(m_iHideoutCount, 0, kMaxHideouts);
    out.I32(hideouts);
    for (int32_t i = 0; i < hideouts; ++i) {
        SavePersonHandle(m_aHideout[i].m_hPerson, out);
        out.I32(m_aHideout[i].m_iValueA);
        out.I32(m_aHideout[i].m_iValueB);
    }
    out.U8(m_bTimedOut);
    return !out.Failed();
}

bool CMission20::Load(Platform::BinaryReader& in) {
    // The reading order mirrors Save. Level pointers are looked up by name in between, which takes
    // nothing from the stream.
    if (!CBaseMission::Load(in))
        return false;
    LoadCarHandle(m_hTransporter, in);
    if (in.Failed() || !(m_pTransPath = FindLevelPath(nullptr, "transpath")))
        return false;
    m_iTransporterState = in.I32();
    m_iTransPathPoint = in.I32();
    LoadPersonHandle(m_hLeader, in);
    m_bLeaderEscaped = in.U8();
    if (in.Failed() || !FindParliament(nullptr))
        return false;
    m_bDelivered = in.U8();
    // Counts beyond the records are refused.
    if (!ReadSavedCount(in, kMaxAmbushes, m_iHouseAmbushCount))
        return false;
    for (int32_t i = 0; i < m_iHouseAmbushCount; ++i) {
        CMission20HouseAmbush& a = m_aHouseAmbush[i];
        LoadHouseHandle(a.m_hHouse, in);
        LoadPersonHandle(a.m_hGangsterA, in);
        LoadPersonHandle(a.m_hGangsterB, in);
        // The stream is tested before the lookup, so a truncated file ends the load at this
        // ambush.
        if (in.Failed() || !FindAmbushPieces(i, nullptr))
            return false;
        a.m_iState = in.I32();
        a.m_bReserved = in.U8();
    }
    if (in.Failed() || !ReadSavedCount(in, kMaxAmbushes, m_iCarTrapCount))
        return false;
    for (int32_t i = 0; i < m_iCarTrapCount; ++i) {
        CMission20CarTrap& t = m_aCarTrap[i];
        LoadCarHandle(t.m_hCarA, in);
        LoadCarHandle(t.m_hCarB, in);
        for (SObjectHandle* h : {&t.m_hA1, &t.m_hA2, &t.m_hB1, &t.m_hB2})
            LoadPersonHandle(*h, in);
        if (in.Failed() || !FindTrapPieces(i, nullptr))
            return false;
        t.m_iState = in.I32();
    }
    LoadCarHandle(m_hMediaCar, in);
    for (SObjectHandle* h : {&m_hMedia1, &m_hMedia2, &m_hMedia3})
        LoadPersonHandle(*h, in);
    LoadHouseHandle(m_hHouse2, in);
    if (in.Failed() || !FindHouse2Pieces(nullptr))
        return false;
    LoadCarHandle(m_hHeli, in);
    if (in.Failed() || !ReadSavedCount(in, kMaxHideouts, m_iHideoutCount))
        return false;
    for (int32_t i = 0; i < m_iHideoutCount; ++i) {
        LoadPersonHandle(m_aHideout[i].m_hPerson, in);
        m_aHideout[i].m_iValueA = in.I32();
        m_aHideout[i].m_iValueB = in.I32();
    }
    m_bTimedOut = in.U8();
    // Covers the last reads, which have no check of their own.
    return !in.Failed();
}
