/*
 * Runs several escape scripts side by side, each moved on by one step per tick. Init finds the
 * persons, houses, gates and places of the level and enters every prisoner in m_pTracked;
 * UpdatePrisoners keeps the injured, arrested and gone flags of those entries, which the scripts
 * consult and which decide the win. The way through the hole runs from QueueIntoHole over
 * OnAction127 to OnAction128, outside the tick functions. Gates are turned round by OnObjectUsed
 * and moved on by UpdateGates. Load rebuilds the table and the pointers to places that Save leaves
 * out, and must read the fields in Save's order.
 */
#include "Mission/Mission17.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Base/BankSprite.h"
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
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/Person.h"
#include "Units/UnitKinds.h"
#include "World/BaseObject.h"
#include "World/BaseType.h"
#include "World/Environment/Environment.h"
#include "World/MovedObject.h"
#include "World/Path.h"
#include "World/TypeHolder.h"
#include "World/WaitPoint.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kSource = "src/Mission/Mission17";
constexpr const char* kTitle = "Meuterei im Hochsicherheitsgef\xe4ngnis!";
constexpr const char* kEscaped = "Es sind Gefangene entkommen";

constexpr int32_t kTickMs = 50;
// At 50 ms a tick this makes 24000 ticks or 20 minutes; the hiding time below is 48000 ticks, the
// hole 12000 and the hunt 25000.
constexpr int32_t kBushWaitTicks = 1200000 / kTickMs;
constexpr int32_t kBushHideTicks = 2400000 / kTickMs;
constexpr int32_t kHoleTicks = 600000 / kTickMs;
constexpr int32_t kHuntTicks = 1250000 / kTickMs;
constexpr int32_t kAppend = 4;
constexpr int32_t kPlaceOutside = 0;
constexpr int32_t kPlaceInVehicle = 1;
constexpr int32_t kPlayerCarMode = 2;
constexpr int32_t kCivilCarMode = 1;
constexpr int32_t kF307 = 34;
constexpr float kInmateReach = 200.0f;
constexpr float kFreeSpotReach = 200.0f;
constexpr int32_t kHoleExitSides = 14;
constexpr int32_t kTowerFootSides = 11;
constexpr int32_t kHuntHeat = 1000;
constexpr int32_t kLastBushState = 5;
// The small gate's step per tick while opening; closing goes the other way.
constexpr float kGateStepX = 1.0f, kGateStepY = 0.5f;
// Load reads the entry of "blau" from the trailer from version 1 on and takes him from the level
// for anything older.
constexpr int32_t kTrailerVersion = 1;

// These values go into the savegame, so they cannot be renumbered, and kGateClosed has to stay the
// highest because Load uses it as the upper bound.
enum EGate : int32_t { kGateOpen = 0, kGateOpening = 1, kGateClosing = 2, kGateClosed = 3 };
enum EPlayMode : int32_t { kPlayStopped = 0, kPlayForward = 3, kPlayBackward = 5 };

[[maybe_unused]] const bool g_bRegistered = RegisterMissionClass(17, []() -> CBaseMission* { return new CMission17; });

// A counter below 0 counts as 0, so it can neither offset another one in a sum nor raise the
// score.
int32_t N(int32_t v) { return std::max(v, 0); }

// The map's margins: a unit beyond them has left the map.
bool OutsideMargins(const CBaseObject& o) {
    const CEnvironment* world = GetCurrentWorld();
    if (!world)
        return false;
    // The margin is 32 at the sides and 16 at the top and bottom, and the limit itself is still
    // inside: on a map 1000 wide, x = 968 is on the map and 969 is off it.
    const int32_t x = IntX(o), y = IntY(o);
    return x < 32 || x > world->m_iPixelWidth - 32 || y < 16 || y > world->m_iPixelHeight - 16;
}

// At most the radius from the centre, the position truncated.
bool InsideWaitPoint(const CWaitPoint* wp, const CBaseObject& o) {
    if (!wp)
        return false;
    const float dx = static_cast<float>(IntX(o) - wp->m_iX), dy = static_cast<float>(IntY(o) - wp->m_iY);
    // Comparing squares avoids the root: offsets of 30 and 40 give 2500, which just lies within a
    // radius of 50.
    return dx * dx + dy * dy <= wp->m_fRadiusSquared;
}

bool IsObjectInside(const CWaitPoint* wp, const CBaseObject& o) { return wp && wp->IsObjectInside(o.m_ppHandle); }

// The link counts in either direction, as leader or as led. UpdatePrisoners takes it as an arrest,
// and the hunt passes over persons who have one.
bool IsLeadLinked(const CPerson& p) { return p.GetLeader() || p.GetLed(); }

// Without a path the unit simply stays as it is, so callers need not test the pointer themselves.
void Walk(CBaseObject& unit, const CPath* path) {
    if (path)
        WalkPathFromNearest(unit, *path);
}

// A free place near the wait point's centre (its centre when there is none), the person
// put there without the collision test and turned to the wait point's heading.
void PutAt(CPerson& person, const CWaitPoint& wp, int32_t sides) {
    float x = static_cast<float>(wp.m_iX), y = static_cast<float>(wp.m_iY);
    // The search gets x and y by address, so after a failure they are set back to the centre
    // instead of relying on what it left in them.
    if (!person.FindFreeSpot(sides, &x, &y, kFreeSpotReach)) {
        x = static_cast<float>(wp.m_iX);
        y = static_cast<float>(wp.m_iY);
    }
    person.SetPosition(x, y, false, 0);
    // A wait point with heading -1 has none, and the person keeps the direction he had.
    if (wp.m_iTurnDirection != -1)
        person.SetDirection(wp.m_iTurnDirection);
}

// The object takes a type of the prison's category.
void SetJailType(CBaseObject& object, const char* type) {
    if (!g_pTypeHolder)
        return;
    // The object stays where it is and only its type is exchanged. CanOpenCell and UpdateGates
    // read that type back by name to tell open from closed, so a type that cannot be loaded leaves
    // the old state standing.
    if (CObjectType* t = g_pTypeHolder->LoadObjectType(type, "Jail", kOnDemand))
        object.InitType(t);
}

bool TypeNameIs(const CBaseObject* o, const char* name) {
    return o && o->m_pType && Platform::EqualsNoCase(o->m_pType->m_pName, name);
}

// Without a picture the last frame is 0, so an opening gate leaf that has none counts as fully
// open at once.
int32_t LastFrame(const CObject& o) { return o.m_pPicture ? o.m_pPicture->GetFrameCount() - 1 : 0; }

// LoadEntry reads these four values back in the same order; a field added to one has to be added
// to the other, and it would shift all that follows in older savegames.
void SaveEntry(const CPrisonerEntry& e, Platform::BinaryWriter& out) {
    out.U8(e.m_bInjured);
    out.U8(e.m_bArrested);
    out.U8(e.m_bGone);
    CBaseMission::SavePersonHandle(e.m_hPerson, out);
}

void LoadEntry(CPrisonerEntry& e, Platform::BinaryReader& in) {
    e.m_bInjured = in.U8();
    e.m_bArrested = in.U8();
    e.m_bGone = in.U8();
    CBaseMission::LoadPersonHandle(e.m_hPerson, in);
}

// A place looked up by Init (with its message) and again by Load (quietly), by start step.
struct SPlace {
    int32_t step;
    const char* name;
    // Each row sets exactly one of the three member pointers, and that choice tells FindPlaces
    // whether to look for a wait point, a path or a scenery object. A row with none would end up
    // writing through a null member pointer.
    CWaitPoint* CMission17::*waitPoint;
    CPath* CMission17::*path;
    CBaseObject** CMission17::*scenery;
};
using M = CMission17;
// Only Init walks someone along this path, to set him off at the start, so Load does not look the
// step up again.
constexpr int32_t kBlauStep = 10;
// The step numbers only group the rows and need not be in order. Init looks up one group at a time
// between its other searches and gives up at the first thing missing.
const SPlace kPlaces[] = {
    {3, "buschwp_1", &M::m_pBushPoint1, nullptr, nullptr},
    {3, "buschwp_2", &M::m_pBushPoint2, nullptr, nullptr},
    {3, "buschwp_3", &M::m_pBushPoint3, nullptr, nullptr},
    {31, "buschpath_1", nullptr, &M::m_pBushPath1, nullptr},
    {31, "buschpath_2", nullptr, &M::m_pBushPath2, nullptr},
    {5, "holewp_1", &M::m_pHolePoint1, nullptr, nullptr},
    {5, "holewp_2", &M::m_pHolePoint2, nullptr, nullptr},
    {5, "tfcheck_1", nullptr, nullptr, &M::m_pTfCheck},
    {5, "totower", nullptr, &M::m_pToTowerPath, nullptr},
    {5, "tower_flight", nullptr, &M::m_pTowerFlightPath, nullptr},
    {5, "towerwp_1", &M::m_pTowerPoint1, nullptr, nullptr},
    {5, "towerwp_2", &M::m_pTowerPoint2, nullptr, nullptr},
    {5, "towerwp_3", &M::m_pTowerPoint3, nullptr, nullptr},
    {5, "heinzpath_a", nullptr, &M::m_pHeinzPathA, nullptr},
    {5, "heinzpath_b", nullptr, &M::m_pHeinzPathB, nullptr},
    {5, "adolfpath_a", nullptr, &M::m_pAdolfPathA, nullptr},
    {5, "adolfpath_b", nullptr, &M::m_pAdolfPathB, nullptr},
    {5, "herbpath_a", nullptr, &M::m_pHerbertPathA, nullptr},
    {5, "herbpath_b", nullptr, &M::m_pHerbertPathB, nullptr},
    {5, "meetwp_1", &M::m_pMeetPoint, nullptr, nullptr},
    {5, "heinzescape", &M::m_pHeinzEscape, nullptr, nullptr},
    {5, "adolfescape", &M::m_pAdolfEscape, nullptr, nullptr},
    {5, "herbescape_a", &M::m_pHerbertEscapeA, nullptr, nullptr},
    {5, "herbescape_b", &M::m_pHerbertEscapeB, nullptr, nullptr},
    {6, "carrip_wp", &M::m_pCarRipPoint, nullptr, nullptr},
    {6, "ripcarpath", nullptr, &M::m_pRipCarPath, nullptr},
    {7, "holeclick", &M::m_pHoleClick, nullptr, nullptr},
    {8, "maingatehelp", nullptr, nullptr, &M::m_pMainGateHelp},
    {8, "maingate_reg", nullptr, nullptr, &M::m_pMainGateRegion},
    {8, "smallgate_re", nullptr, nullptr, &M::m_pSmallGateRegion},
    {8, "smallgate_wp1", &M::m_pSmallGatePoint1, nullptr, nullptr},
    {8, "smallgate_wp2", &M::m_pSmallGatePoint2, nullptr, nullptr},
    {8, "smallgate_wp3", &M::m_pSmallGatePoint3, nullptr, nullptr},
    {8, "smallgate_wp4", &M::m_pSmallGatePoint4, nullptr, nullptr},
    {8, "maingate_wp1", &M::m_pMainGatePoint1, nullptr, nullptr},
    {8, "maingate_wp2", &M::m_pMainGatePoint2, nullptr, nullptr},
    {9, "hunt_wp1", &M::m_pHuntPoint1, nullptr, nullptr},
    {9, "hunt_wp2", &M::m_pHuntPoint2, nullptr, nullptr},
    {9, "hunt_path", nullptr, &M::m_pHuntPath, nullptr},
    {kBlauStep, "blaupfad", nullptr, &M::m_pBlauPath, nullptr},
};

} // namespace

// Goes through the handle on each call, so the result is null once the person is out of the world
// and should not be kept beyond the tick.
CPerson* CPrisonerEntry::Person() const { return AsPerson(m_hPerson.Object()); }

CMission17::CMission17() { m_iMissionNumber = 17; }

// Bundles references to one prisoner's members so that the same code can serve all three: writing
// to holeTimer or atTower here changes the mission itself. Index 0 is m_Heinz, 1 is m_Adolf, and
// any other index gives m_Herbert, so callers have to rule out -1 first.
CMission17::SHolePrisoner CMission17::HolePrisoner(int32_t index) {
    switch (index) {
    case 0:
        return {m_Heinz, m_iHeinzHoleTimer, m_bHeinzThroughHole, m_bHeinzOutOfTower, m_bHeinzAtTower, m_pHeinzPathA};
    case 1:
        return {m_Adolf, m_iAdolfHoleTimer, m_bAdolfThroughHole, m_bAdolfOutOfTower, m_bAdolfAtTower, m_pAdolfPathA};
    default:
        return {m_Herbert,         m_iHerbertHoleTimer, m_bHerbertThroughHole, m_bHerbertOutOfTower,
                m_bHerbertAtTower, m_pHerbertPathA};
    }
}

int32_t CMission17::HolePrisonerOf(const CBaseObject* person) const {
    if (!person)
        return -1;
    const CPrisonerEntry* entries[] = {&m_Heinz, &m_Adolf, &m_Herbert};
    // An entry without a person has id -1 and is skipped, so it cannot match by accident. The
    // result is an index for HolePrisoner, or -1 for everybody else, the player's units included.
    for (int32_t i = 0; i < 3; ++i)
        if (entries[i]->m_hPerson.id != -1 && entries[i]->m_hPerson.id == person->m_iId)
            return i;
    return -1;
}

// The table holds pointers to the mission's own entries, not copies, so flags set through it are
// seen by the scripts. An entry that finds the table full is left out.
void CMission17::Track(CPrisonerEntry& entry) {
    if (m_iTrackedCount < kMaxTracked)
        m_pTracked[m_iTrackedCount++] = &entry;
}

// Fills the members of one step's rows. With a source a missing place is reported, with nullptr it
// is not; the result is false in both cases, and the places found before it stay set.
bool CMission17::FindPlaces(int32_t step, const char* source) {
    CEnvironment* world = GetCurrentWorld();
    if (!world)
        return false;
    for (const SPlace& p : kPlaces) {
        if (p.step != step)
            continue;
        if (p.waitPoint) {
            if (!(this->*p.waitPoint = world->FindWaitPoint(p.name)))
                return source && ReportMissing(source, "waitpoint", p.name);
        } else if (p.path) {
            if (!(this->*p.path = world->FindPath(p.name)))
                return source && ReportMissing(source, "path", p.name);
        } else if (!(this->*p.scenery = world->FindVObject(p.name))) {
            return source && ReportMissing(source, "vobject", p.name);
        }
    }
    return true;
}

bool CMission17::Setup() {
    SetUpMission(*this, kTitle, "mission17", "mi17", 5, 30000);
    return true;
}

bool CMission17::Init() {
    CEnvironment* world = GetCurrentWorld();
    if (!world)
        return false;
    m_iTrackedCount = 0;
    m_bPrisonerEscaped = 0;
    m_iInmateCount = 0;
    CObjectTable<CBaseObject>& persons = world->Persons();
    for (int32_t i = 0; i < persons.GetHighWater(); ++i) {
        const CPerson* p = AsPerson(persons.At(i));
        // The inmates share one name, so all persons have to be gone through instead of looking up
        // a single one. The role test keeps others of that name out.
        if (!p || p->m_iRole != kRoleHostile || !Platform::EqualsNoCase(p->GetName(), "steckdose"))
            continue;
        // Surplus inmates are reported but do not stop the mission; they are not tracked, so they
        // count neither for the win nor for the escape scripts.
        if (m_iInmateCount >= kMaxInmates) {
            ReportError(kSource, __LINE__, 0, "Too many persons \"steckdose\" (%d kept)", kMaxInmates);
            continue;
        }
        // The entry is cleared before use so that no arrested or gone flag from an earlier run
        // survives. Its address goes into the table, which is why the entries live in a fixed
        // array.
        CPrisonerEntry& inmate = m_Inmates[m_iInmateCount++];
        inmate.Clear();
        inmate.m_hPerson = {persons.Slot(i), p->m_iId};
        Track(inmate);
    }

    for (CPrisonerEntry* bushman : {&m_Bushman1, &m_Bushman2}) {
        bushman->Clear();
        if (!FindLevelPerson(kSource, bushman == &m_Bushman1 ? "buschmann_1" : "buschmann_2", bushman->m_hPerson))
            return false;
        // He stays invisible until UpdateBushman brings him out in state 0.
        if (CPerson* p = bushman->Person())
            p->m_bVisible = 0;
        Track(*bushman);
    }
    if (!FindPlaces(3, kSource))
        return false;
    if (!FindHouse("buschhaus", m_hBushHouse))
        return ReportMissing(kSource, "house", "buschhaus");
    if (!FindPlaces(31, kSource))
        return false;
    m_iBushman1State = m_iBushman2State = 0;
    m_iBushman1Timer = m_iBushman2Timer = kBushWaitTicks;

    const char* holeNames[] = {"heinz", "adolf", "herbert"};
    for (int32_t i = 0; i < 3; ++i) {
        SHolePrisoner h = HolePrisoner(i);
        h.entry.Clear();
        if (!FindLevelPerson(kSource, holeNames[i], h.entry.m_hPerson))
            return false;
        // Each of the three gets the full 12000 ticks, so left alone they set out for the hole in
        // the same tick, 10 minutes into the mission.
        h.holeTimer = kHoleTicks;
        h.throughHole = h.outOfTower = h.atTower = 0;
        Track(h.entry);
    }
    if (!FindPlaces(5, kSource))
        return false;
    m_bMet = 0;

    if (!FindPlaces(6, kSource))
        return false;
    m_pThief = nullptr;
    m_hThiefCar = {};
    m_bThiefCarMoving = m_bThiefCarEscaped = 0;

    if (!FindHouse("holehouse", m_hHoleHouse))
        return ReportMissing(kSource, "house", "holehouse");
    if (!FindPlaces(7, kSource) || !FindLevelObject(kSource, "klopapier", m_hToiletPaper))
        return false;
    // The object is a trace of the escape: it stays hidden until OnAction128 puts the first person
    // at the foot of the tower.
    m_hToiletPaper.Object()->m_bVisible = 0;

    if (!FindLevelObject(kSource, "smallgate", m_hSmallGate) ||
        !FindLevelObject(kSource, "maingate_left", m_hMainGateLeft) ||
        !FindLevelObject(kSource, "maingate_right", m_hMainGateRight) || !FindPlaces(8, kSource))
        return false;
    // Gates start open with no time left on the run, so the first use of the small gate gets a
    // full run for closing.
    m_iSmallGateState = m_iMainGateState = kGateOpen;
    m_fSmallGateTime = 0;

    if (!FindPlaces(9, kSource))
        return false;
    if (!FindHouse("hunt", m_hHuntHouse))
        return ReportMissing(kSource, "house", "hunt");
    m_bHuntStarted = 0;
    m_iHuntTimer = kHuntTicks;

    m_Blau.Clear();
    if (!FindLevelPerson(kSource, "blau", m_Blau.m_hPerson))
        return false;
    Track(m_Blau);
    if (!FindPlaces(kBlauStep, kSource))
        return false;
    // He has no script in Update; this one order is all that sets him walking, while the table
    // still watches whether he leaves the map.
    if (CPerson* blau = m_Blau.Person())
        Walk(*blau, m_pBlauPath);
    m_bFireHintPlayed = m_bMedicHintPlayed = m_bArmedUnitsHintPlayed = 0;
    return true;
}

void CMission17::AddMissionSkills(CBaseObject** unit) {
    CPerson* person = AsPerson(unit ? *unit : nullptr);
    if (!person)
        return;
    const CPerson* leader = person->GetLeader();
    // A person led by a player's unit may use the hole as well. The cell and gate skills below go
    // by type number alone, whatever the role.
    if (person->m_iRole == kRolePlayer || (leader && leader->m_iRole == kRolePlayer))
        person->AddSkill(GetSkillOf<CSkill_M17_EnterHole>(), {28, 29});
    // "Firefighter", "Firefighter2", "Policeman", "Shooter", "Sniper".
    const int32_t type = person->GetTypeNumber();
    if (type == 33 || type == 34 || type == 64 || type == 71 || type == 74) {
        person->AddSkill(GetSkillOf<CSkill_M17_OpenCell>(), {28, 29});
        person->AddSkill(GetSkillOf<CSkill_M17_OpenGate>(), {28, 29});
        person->AddSkill(GetSkillOf<CSkill_M17_CloseGate>(), {28, 29});
    }
}

// ---- the tick ----

bool CMission17::Update() {
    // At 50 ms a tick, 2400 ticks make 120 seconds and 12000 make 600.
    const int32_t seconds = m_iTicks * kTickMs / 1000;
    if (!m_bFireHintPlayed && N(BurningHouses) + N(BurningObjects) >= 7) {
        PlayMissionVoice("audio/voice/hints/Brandbekaempfung1.wav");
        m_bFireHintPlayed = 1;
    }
    if (!m_bMedicHintPlayed && seconds >= 600 && CurrentInjuredCivils + CurrentInjuredRole3 >= 5) {
        PlayMissionVoice("audio/voice/hints/MediHilfe1.wav");
        m_bMedicHintPlayed = 1;
    }
    if (!m_bArmedUnitsHintPlayed && seconds >= 120 && !AnyArmedUnit()) {
        PlayMissionVoice("audio/voice/hints/BewaffneteEinheiten1.wav");
        m_bArmedUnitsHintPlayed = 1;
    }
    UpdateGates();
    // This has to come before the scripts so that they work with the arrests and losses of this
    // tick and do not give new orders to a prisoner who has just been caught.
    UpdatePrisoners();
    UpdateBushman(m_Bushman1, m_iBushman1State, m_iBushman1Timer);
    UpdateBushman(m_Bushman2, m_iBushman2State, m_iBushman2Timer);
    UpdateHeinz();
    UpdateAdolf();
    UpdateHerbert();
    UpdateCarThief();
    UpdateMeeting();
    UpdateHunt();
    for (int32_t i = 0; i < m_iInmateCount; ++i)
        UpdateInmate(m_Inmates[i]);
    return true;
}

// Takes both level paths away so that nothing sends him on, and sets the flag that IsFailed reads.
// No tick clears that flag again, so the loss is final.
void CMission17::MarkEscaped(CPerson& person) {
    person.m_bAlarmed = 0;
    person.m_iPath = person.m_iPath2 = -1;
    m_bPrisonerEscaped = 1;
}

void CMission17::UpdatePrisoners() {
    for (int32_t i = 0; i < m_iTrackedCount; ++i) {
        CPrisonerEntry* e = m_pTracked[i];
        if (!e || e->m_bGone)
            continue;
        CPerson* p = e->Person();
        // Gone means that the person is no longer in the world, and this is what IsAccomplished
        // waits for. The entry is not looked at again afterwards.
        if (!p) {
            e->m_bGone = 1;
            continue;
        }
        if (p->IsInjured())
            e->m_bInjured = 1;
        // The flag is only set here and not taken back, so a prisoner whose link is dissolved
        // later still counts as arrested.
        if (IsLeadLinked(*p))
            e->m_bArrested = 1;
        if (OutsideMargins(*p))
            MarkEscaped(*p);
    }
}

// A chain of states, each waiting for one event: 0 hidden in the bushes, 1 walking to the house, 2
// going in, 3 staying inside, 4 coming out, 5 on the last path. The two men share the paths and
// places but have a state and timer each, and the chain stops as soon as the entry is no longer
// free.
void CMission17::UpdateBushman(CPrisonerEntry& bushman, int32_t& state, int32_t& timer) {
    CPerson* p = bushman.IsFree() ? bushman.Person() : nullptr;
    if (!p)
        return;
    switch (state) {
    case 0: {
        bool unitNear = false;
        if (CEnvironment* world = GetCurrentWorld()) {
            CObjectTable<CBaseObject>& persons = world->Persons();
            for (int32_t i = 0; i < persons.GetHighWater() && !unitNear; ++i) {
                const CPerson* u = AsPerson(persons.At(i));
                unitNear =
                    u && u->m_iRole == kRolePlayer && u->m_iMedicalState == 0 && InsideWaitPoint(m_pBushPoint1, *u);
            }
        }
        // A unit of the player near the bush brings him out at once; otherwise he comes when the
        // 24000 ticks are over. A timer of 0 stands still, and then only a unit can start him.
        if (unitNear || (timer != 0 && --timer <= 0)) {
            state = 1;
            timer = 0;
            p->m_bVisible = 1;
            Walk(*p, m_pBushPath1);
        }
        return;
    }
    case 1:
        if (IsObjectInside(m_pBushPoint2, *p)) {
            state = 2;
            timer = 0;
            // What is left of the walk has to go first, or it would stand before the order to
            // enter the house.
            p->ClearActions();
            if (m_hBushHouse.IsValid())
                p->EnterHouse(m_hBushHouse.slot, 0, true);
        }
        return;
    case 2:
        // The validity test matters: for a house that is gone Object() gives null, and so does
        // GetHouse() for a man in the open, so the two would compare equal and he would count as
        // being inside.
        if (m_hBushHouse.IsValid() && p->GetHouse() == m_hBushHouse.Object()) {
            state = 3;
            timer = kBushHideTicks;
        }
        return;
    case 3:
        if (timer != 0 && --timer <= 0) {
            state = 4;
            timer = 0;
            p->ClearActions();
            p->LeaveHouse();
        }
        return;
    case 4:
        // LeaveHouse has only begun the way out, so the last path waits until he is really
        // outside.
        if (p->m_iLayer == kPlaceOutside) {
            state = 5;
            timer = 0;
            Walk(*p, m_pBushPath2);
        }
        return;
    // State 5 needs no more steps: the path carries him on, and UpdatePrisoners notices when he
    // leaves the map.
    default:
        return;
    }
}

void CMission17::QueueIntoHole(CBaseObject& unit) const {
    if (!m_pHolePoint1)
        return;
    const CWaitPoint& hole = *m_pHolePoint1;
    QueueWalkToWaitPoint(unit, hole);
    // Appended behind the walk, so it runs only when the unit has arrived at the hole. The action
    // carries the place and heading along as numbers and does not depend on the wait point later.
    unit.AddAction(kAppend, kActM17EnterHole, ActionArgs().Int(hole.m_iX).Int(hole.m_iY).Int(hole.m_iTurnDirection));
}

void CMission17::UpdateHoleTimer(CPrisonerEntry& prisoner, int32_t& timer) {
    CPerson* p = prisoner.Person();
    // A timer of 0 is stopped and stays so, which makes the order to the hole a single one.
    // Counting from 12000, the call that brings it to 0 is the one that goes on.
    if (!p || timer == 0 || --timer > 0)
        return;
    timer = 0;
    // Whatever he was doing is dropped, because QueueIntoHole only appends and he would otherwise
    // finish his old orders first.
    p->ClearActions();
    QueueIntoHole(*p);
}

void CMission17::UpdateHolePrisoner(int32_t index) {
    SHolePrisoner h = HolePrisoner(index);
    if (!h.entry.IsFree())
        return;
    UpdateHoleTimer(h.entry, h.holeTimer);
    CPerson* p = h.entry.Person();
    // The atTower flag lets the path be given once. Without it he would be sent off afresh on each
    // tick that he stands inside the wait point.
    if (p && !h.atTower && IsObjectInside(m_pTowerPoint3, *p)) {
        h.atTower = 1;
        Walk(*p, h.firstPath);
    }
}

void CMission17::OnAction127(CBaseObject** person) {
    CPerson* p = AsPerson(person ? *person : nullptr);
    if (!p || !m_pHolePoint2)
        return;
    // He is taken out of the house before he is placed, since the far end of the hole lies outside
    // it and he would otherwise still belong to the house.
    p->SetInHouse(nullptr);
    PutAt(*p, *m_pHolePoint2, kHoleExitSides);
    const int32_t index = HolePrisonerOf(p);
    // The player's units come through here as well: they are only put down at the far end, and the
    // escape route that follows is for the three prisoners.
    if (index < 0)
        return;
    HolePrisoner(index).throughHole = 1;
    Walk(*p, m_pToTowerPath);
    if (!m_pTowerPoint1)
        return;
    // Both orders are appended, so he first walks the path to the tower and then to its top, where
    // the next action takes him down.
    const CWaitPoint& top = *m_pTowerPoint1;
    QueueWalkToWaitPoint(*p, top);
    p->AddAction(kAppend, kActM17LeaveHole, ActionArgs().Int(top.m_iX).Int(top.m_iY).Int(top.m_iTurnDirection));
}

void CMission17::OnAction128(CBaseObject** person) {
    CPerson* p = AsPerson(person ? *person : nullptr);
    if (!p)
        return;
    // Anyone who comes down makes it visible, a unit of the player too; setting it again does no
    // harm.
    if (CBaseObject* paper = m_hToiletPaper.Object())
        paper->m_bVisible = 1;
    if (m_pTowerPoint2)
        PutAt(*p, *m_pTowerPoint2, kTowerFootSides);
    const int32_t index = HolePrisonerOf(p);
    if (index < 0)
        return;
    HolePrisoner(index).outOfTower = 1;
    // From here UpdateHolePrisoner takes over again: it waits for him at m_pTowerPoint3 and then
    // gives him his own first path.
    Walk(*p, m_pTowerFlightPath);
}

// Goes through four stages, told apart by the fields set so far: choose a thief, find him a car,
// wait until he sits in it, then watch the car until it leaves the map.
void CMission17::UpdateCarThief() {
    if (!m_pThief) {
        // The loop does not stop at the first hit, so with two inmates inside the wait point the
        // one later in the array becomes the thief.
        for (int32_t i = 0; i < m_iInmateCount; ++i) {
            const CPerson* p = m_Inmates[i].IsFree() ? m_Inmates[i].Person() : nullptr;
            if (p && IsObjectInside(m_pCarRipPoint, *p))
                m_pThief = &m_Inmates[i];
        }
        if (CPerson* thief = m_pThief ? m_pThief->Person() : nullptr) {
            thief->ClearPath();
            thief->ClearActions();
            if (m_pRipCarPath) {
                m_pRipCarPath->m_iCountdown = 1;
                m_pRipCarPath->m_bF307 = 1;
            }
        }
        return;
    }
    // The thief stays chosen even when he is caught: the script then rests, and no other inmate
    // takes his place.
    CPerson* thief = m_pThief->IsFree() ? m_pThief->Person() : nullptr;
    if (!thief)
        return;
    CCar* car = AsCar(m_hThiefCar.Object());
    if (!car) {
        // The search is repeated on each tick until a car of the wanted type stands inside the
        // wait point; until then the thief waits there without orders.
        CBaseObject** slot = m_pCarRipPoint ? m_pCarRipPoint->FindCarTypeInside(kF307) : nullptr;
        car = AsCar(slot ? *slot : nullptr);
        if (!car)
            return;
        // The slot is kept together with the car's id, so that another object given the same slot
        // later is not taken for this car.
        m_hThiefCar = {slot, car->m_iId};
        // The car changes to the civil mode and loses its orders before he boards, so it does not
        // drive off under an earlier command.
        car->SetMode(kCivilCarMode);
        car->ClearActions();
        thief->BoardCar(slot);
    } else if (!m_bThiefCarMoving) {
        // Boarding takes time. The car gets its path only when he sits in it, and the flag keeps
        // that from being repeated on later ticks.
        if (thief->m_iLayer == kPlaceInVehicle) {
            Walk(*car, m_pRipCarPath);
            m_bThiefCarMoving = 1;
        }
    } else if (OutsideMargins(*car)) {
        m_bThiefCarEscaped = 1;
    }
}

void CMission17::UpdateMeeting() {
    // Runs once, and only while both men are past the tower and neither has been arrested or is
    // gone.
    if (m_bMet || !m_bHeinzAtTower || !m_bAdolfAtTower || !m_Heinz.IsFree() || m_Adolf.m_bArrested || m_Adolf.m_bGone ||
        !m_pMeetPoint)
        return;
    CEnvironment* world = GetCurrentWorld();
    if (!world)
        return;
    bool heinz = false, adolf = false;
    CObjectTable<CBaseObject>& persons = world->Persons();
    // Both have to be inside the meeting point, uninjured, in the same tick. They are found by
    // going through all persons and comparing ids, and if either is absent the test is simply
    // repeated on the next tick.
    for (int32_t i = 0; i < persons.GetHighWater(); ++i) {
        const CPerson* p = AsPerson(persons.At(i));
        if (!p || p->m_iRole != kRoleHostile || p->IsInjured() || !InsideWaitPoint(m_pMeetPoint, *p))
            continue;
        heinz = heinz || p->m_iId == m_Heinz.m_hPerson.id;
        adolf = adolf || p->m_iId == m_Adolf.m_hPerson.id;
    }
    if (!heinz || !adolf)
        return;
    for (auto [entry, path] : {std::pair{&m_Heinz, m_pHeinzPathB}, std::pair{&m_Adolf, m_pAdolfPathB}})
        if (CPerson* p = entry->Person()) {
            // The rest of the first path is dropped before each man gets his second one, since the
            // two would otherwise be walked one after the other.
            p->ClearActions();
            Walk(*p, path);
        }
    m_bMet = 1;
}

void CMission17::UpdateHunt() {
    // The tick that brings the timer to 0 still returns, so with a start of 25000 the search
    // begins on tick 25001. It then repeats on each tick until somebody is found.
    if (m_iHuntTimer != 0) {
        --m_iHuntTimer;
        return;
    }
    CEnvironment* world = GetCurrentWorld();
    if (m_bHuntStarted || !world)
        return;
    CObjectTable<CBaseObject>& persons = world->Persons();
    // No break at the first hit: all hostile persons who are fit, unlinked and inside the start
    // point set off together in this tick.
    for (int32_t i = 0; i < persons.GetHighWater(); ++i) {
        CPerson* p = AsPerson(persons.At(i));
        if (p && !IsLeadLinked(*p) && p->m_iMedicalState == 0 && InsideWaitPoint(m_pHuntPoint1, *p) &&
            p->m_iRole == kRoleHostile) {
            m_bHuntStarted = 1;
            Walk(*p, m_pHuntPath);
        }
    }
    // The flag was still 0 when this call began, so the house is set on fire exactly once, in the
    // tick in which the hunt starts.
    if (m_bHuntStarted)
        if (CHouse* house = AsHouse(m_hHuntHouse.Object()))
            house->Ignite(kHuntHeat);
}

// An inmate's escape path is his second level path: taking it up is what sets him walking.
void CMission17::UpdateInmate(CPrisonerEntry& inmate) {
    CPerson* p = inmate.IsFree() ? inmate.Person() : nullptr;
    CEnvironment* world = GetCurrentWorld();
    // An inmate already alarmed is on his way, and one without a second path has nowhere to go, so
    // the search around him is spared in both cases.
    if (!p || !world || p->m_bAlarmed || p->m_iPath2 < 0)
        return;
    for (CBaseObject** h : world->GetObjectsInRadius(p->m_fPosX, p->m_fPosY, kInmateReach, -1)) {
        CBaseObject* o = h ? *h : nullptr;
        if (!o || o == p)
            continue;
        const CPerson* unit = AsPerson(o);
        const CCar* car = AsCar(o);
        // Only a fit unit of the player or a car in the player's mode within 200 sets him off; an
        // injured unit or a civil car does not.
        if ((unit && unit->m_iRole == kRolePlayer && unit->m_iMedicalState == 0) ||
            (car && car->m_iMode == kPlayerCarMode)) {
            p->m_bAlarmed = 1;
            p->m_iPath2State = 2; // from the point nearest to him
            return;
        }
    }
}

bool CMission17::OnPathPointReached(CBaseObject** person) {
    CPerson* p = AsPerson(person ? *person : nullptr);
    // The result is true in every case. The call serves only to notice a tracked prisoner whose
    // path point lies beyond the margins, without waiting for the next tick; other persons may
    // leave the map freely.
    if (!p || !OutsideMargins(*p))
        return true;
    for (int32_t i = 0; i < m_iTrackedCount; ++i)
        if (m_pTracked[i] && m_pTracked[i]->m_hPerson.id != -1 && m_pTracked[i]->m_hPerson.id == p->m_iId) {
            MarkEscaped(*p);
            break;
        }
    return true;
}

// ---- the end ----

bool CMission17::IsAccomplished() {
    // Being arrested does not suffice, each tracked prisoner has to be out of the level. The fires
    // come on top, so the last prisoner gone does not win while something still burns.
    for (int32_t i = 0; i < m_iTrackedCount; ++i)
        if (m_pTracked[i] && !m_pTracked[i]->m_bGone)
            return false;
    return BurningObjects == 0 && BurningHouses == 0;
}

bool CMission17::HolePrisonerEscaped() const {
    // The entry has to be free, so a prisoner being led through his escape point does not lose the
    // mission.
    auto at = [](const CPrisonerEntry& e, const CWaitPoint* wp) {
        const CPerson* p = e.IsFree() ? e.Person() : nullptr;
        return p && IsObjectInside(wp, *p);
    };
    return at(m_Heinz, m_pHeinzEscape) || at(m_Adolf, m_pAdolfEscape) || at(m_Herbert, m_pHerbertEscapeA) ||
           at(m_Herbert, m_pHerbertEscapeB);
}

// The wait point's question is about gangsters in general and not about those of the hunt, so it
// only counts after the hunt has started.
bool CMission17::HuntReachedEnd() const { return m_bHuntStarted && m_pHuntPoint2 && m_pHuntPoint2->IsGangsterInside(); }

bool CMission17::IsFailed() {
    // The limits are exclusive: five dead civilians or taskforce members and eight dead gangsters
    // are still allowed, and the next one loses the mission.
    return m_bThiefCarEscaped || HolePrisonerEscaped() || HuntReachedEnd() || DeadCivils > 5 || DeadGangsters > 8 ||
           InjuredRole3 > 0 || DeadTaskforce > 5 || m_bPrisonerEscaped;
}

const char* CMission17::GetFailureText() {
    // The first condition that holds names the reason. An injury counted in InjuredRole3 comes
    // before the taskforce's deaths, and the last line covers prisoners who left over the edge of
    // the map.
    if (m_bThiefCarEscaped || HolePrisonerEscaped() || HuntReachedEnd())
        return kEscaped;
    if (DeadCivils > 5 || DeadGangsters > 8)
        return "Es hat zuviele Tote gegeben";
    if (InjuredRole3 > 0)
        return "Es hat zuviele Verletzte gegeben";
    if (DeadTaskforce > 5)
        return "Es hat zuviele Tote gegeben";
    return m_bPrisonerEscaped ? kEscaped : "Unbekannt";
}

int32_t CMission17::GetScore() {
    const int64_t minutes = static_cast<int64_t>(m_iTicks) * kTickMs / 1000 / 60;
    // Division cuts towards 0: 61 minutes give 16 / 4 = 4 points off, 30 minutes give -15 / 4 =
    // -3, which adds 3.
    const int64_t timeTerm = (minutes - 45) / 4;
    const int64_t spent = static_cast<int64_t>(m_iBudget) - m_iMoney;
    const int64_t moneyTerm = (spent - 19700) / 206;
    // With 61 minutes and 21760 spent the terms are 4 and 10, so 118 - 10 - 4 = 104 is cut to 100,
    // while one death brings it to 94. The surplus above 100 can absorb a small loss.
    const int64_t score = 118 - moneyTerm - timeTerm - 10 * (N(DeadCivils) + N(DeadTaskforce) + N(DeadGangsters)) -
                          15 * (N(DestroyedCivilCars) + N(DestroyedApplicationVehicles));
    return static_cast<int32_t>(std::clamp<int64_t>(score, 0, 100));
}

// ---- the savegame block ----

bool CMission17::Save(Platform::BinaryWriter& out) {
    if (!CBaseMission::Save(out))
        return false;
    // The number written has to be the number of entries that follow, since Load reads by it; the
    // clamp also keeps the loop inside the array.
    const int32_t inmates = std::clamp(m_iInmateCount, 0, kMaxInmates);
    out.U8(m_bPrisonerEscaped);
    out.I32(inmates);
    for (int32_t i = 0; i < inmates; ++i)
        SaveEntry(m_Inmates[i], out);
    SaveEntry(m_Bushman1, out);
    out.I32(m_iBushman1State);
    out.I32(m_iBushman1Timer);
    SaveEntry(m_Bushman2, out);
    out.I32(m_iBushman2State);
    out.I32(m_iBushman2Timer);
    SaveHouseHandle(m_hBushHouse, out);
    for (int32_t i = 0; i < 3; ++i) {
        // Gives references to the live members, so the same helper serves here for writing and in
        // Load for reading.
        const SHolePrisoner h = HolePrisoner(i);
        SaveEntry(h.entry, out);
        out.I32(h.holeTimer);
        out.U8(h.throughHole);
        out.U8(h.outOfTower);
        out.U8(h.atTower);
    }
    out.U8(m_bMet);
    // The thief as his place among the inmates, counted from 1 (0: none), then his entry.
    const int64_t thief = m_pThief ? m_pThief - m_Inmates : -1;
    // The pointer difference is the index: the third inmate gives 2 and is written as 3, from
    // which Load takes 1 off again. A pointer outside the saved inmates is written as no thief.
    if (thief >= 0 && thief < inmates) {
        out.I32(static_cast<int32_t>(thief) + 1);
        SaveEntry(*m_pThief, out);
    } else {
        out.I32(0);
    }
    SaveCarHandle(m_hThiefCar, out);
    out.U8(m_bThiefCarMoving);
    out.U8(m_bThiefCarEscaped);
    SaveHouseHandle(m_hHoleHouse, out);
    // Load reads these four handles back in the same sequence, and nothing in the stream tells
    // them apart.
    for (const SObjectHandle* h : {&m_hToiletPaper, &m_hSmallGate, &m_hMainGateLeft, &m_hMainGateRight})
        SaveObjectHandle(*h, out);
    out.I32(m_iSmallGateState);
    out.I32(m_iMainGateState);
    out.F32(m_fSmallGateTime);
    SaveHouseHandle(m_hHuntHouse, out);
    out.I32(m_iHuntTimer);
    out.U8(m_bHuntStarted);
    out.U8(m_bFireHintPlayed);
    out.U8(m_bMedicHintPlayed);
    out.U8(m_bArmedUnitsHintPlayed);
    // "blau" is tracked too: without him a loaded game would be won while he walks free.
    WriteMissionTrailer(out, kTrailerVersion);
    SaveEntry(m_Blau, out);
    return !out.Failed();
}

bool CMission17::Load(Platform::BinaryReader& in) {
    if (!CBaseMission::Load(in))
        return false;
    // Track only appends, so without this reset the entries below would follow the ones already in
    // the table.
    m_iTrackedCount = 0;
    for (CPrisonerEntry*& e : m_pTracked)
        e = nullptr;
    m_pThief = nullptr;
    m_bPrisonerEscaped = in.U8();
    if (!ReadSavedCount(in, kMaxInmates, m_iInmateCount))
        return false;
    // All entries are cleared, not only those about to be read, so that none beyond the saved
    // count keeps an old person.
    for (CPrisonerEntry& e : m_Inmates)
        e.Clear();
    for (int32_t i = 0; i < m_iInmateCount; ++i) {
        LoadEntry(m_Inmates[i], in);
        Track(m_Inmates[i]);
    }
    LoadEntry(m_Bushman1, in);
    Track(m_Bushman1);
    m_iBushman1State = in.I32();
    m_iBushman1Timer = in.I32();
    LoadEntry(m_Bushman2, in);
    Track(m_Bushman2);
    m_iBushman2State = in.I32();
    m_iBushman2Timer = in.I32();
    LoadHouseHandle(m_hBushHouse, in);
    for (int32_t i = 0; i < 3; ++i) {
        SHolePrisoner h = HolePrisoner(i);
        LoadEntry(h.entry, in);
        Track(h.entry);
        h.holeTimer = in.I32();
        h.throughHole = in.U8();
        h.outOfTower = in.U8();
        h.atTower = in.U8();
    }
    m_bMet = in.U8();
    const int32_t thief = in.I32();
    // With four inmates 0 to 4 are valid. Anything else would point past the entries that were
    // read, so the load is refused before the index is used.
    if (thief < 0 || thief > m_iInmateCount) {
        in.Fail();
        return false;
    }
    if (thief > 0) {
        m_pThief = &m_Inmates[thief - 1];
        // The thief has been read once among the inmates already; this second copy goes into the
        // same entry. It must be read in any case, or all later fields would be shifted.
        LoadEntry(*m_pThief, in);
    }
    LoadCarHandle(m_hThiefCar, in);
    m_bThiefCarMoving = in.U8();
    m_bThiefCarEscaped = in.U8();
    LoadHouseHandle(m_hHoleHouse, in);
    for (SObjectHandle* h : {&m_hToiletPaper, &m_hSmallGate, &m_hMainGateLeft, &m_hMainGateRight})
        LoadObjectHandle(*h, in);
    m_iSmallGateState = in.I32();
    m_iMainGateState = in.I32();
    m_fSmallGateTime = in.F32();
    LoadHouseHandle(m_hHuntHouse, in);
    m_iHuntTimer = in.I32();
    m_bHuntStarted = in.U8();
    m_bFireHintPlayed = in.U8();
    m_bMedicHintPlayed = in.U8();
    m_bArmedUnitsHintPlayed = in.U8();
    if (in.Failed())
        return false;
    // States the scripts do not know would leave them stuck; a gate time out of its run
    // would move the gate away.
    auto inRange = [](int32_t v, int32_t hi) { return v >= 0 && v <= hi; };
    // The hunt timer is checked as well because UpdateHunt counts down until it meets 0 exactly,
    // and a negative one would run away from it.
    if (!inRange(m_iBushman1State, kLastBushState) || !inRange(m_iBushman2State, kLastBushState) ||
        !inRange(m_iSmallGateState, kGateClosed) || !inRange(m_iMainGateState, kGateClosed) || m_iHuntTimer < 0 ||
        !std::isfinite(m_fSmallGateTime) || m_fSmallGateTime < 0 || m_fSmallGateTime > kSmallGateTicks) {
        in.Fail();
        return false;
    }
    // Cleared first, so that the entry is empty if neither the trailer nor the level supplies a
    // person.
    m_Blau.Clear();
    const int32_t version = ReadMissionTrailer(in, kTrailerVersion);
    if (version < 0)
        return false;
    if (version >= 1) {
        LoadEntry(m_Blau, in);
        if (in.Failed())
            return false;
    } else {
        // An older block: "blau" as the level has him now.
        FindPerson("blau", m_Blau.m_hPerson);
    }
    // An entry for which nobody was found is not tracked; there is no one to watch.
    if (m_Blau.m_hPerson.id != -1 || m_Blau.m_hPerson.slot)
        Track(m_Blau);
    // Places are bare pointers into the level and are not saved. They are looked up by name
    // without messages, and one that is missing makes the load fail.
    for (int32_t step : {3, 31, 5, 6, 7, 8, 9})
        if (!FindPlaces(step, nullptr))
            return false;
    return true;
}

// ---- cells, gates and the hole ----

namespace {
constexpr int32_t kCellSide = 6;
constexpr int32_t kCellFacing = 14;
} // namespace

bool CMission17::CanOpenCell(CBaseObject** target) const {
    const CBaseObject* t = target ? *target : nullptr;
    // The type name tells the state: once OnObjectUsed has given the door its open type it fails
    // this test, so an open cell is not offered again.
    return t && t->m_iKind == kKindObject && Platform::EqualsNoCase(t->GetName(), "celldoor") &&
           TypeNameIs(t, "CellPartRightClosed");
}

bool CMission17::OpenCell(CBaseObject** target, CBaseObject** unitHandle) {
    CBaseObject* unit = unitHandle ? *unitHandle : nullptr;
    if (!unit || !target || !*target)
        return false;
    int32_t x = 0, y = 0;
    unit->GetPointBesideObject(target, kCellSide, &x, &y);
    // The old orders go first, then three are appended: walk beside the door, turn to it, use it.
    // The door itself changes only in OnObjectUsed.
    unit->ClearActions();
    unit->QueueMoveTo(kAppend, static_cast<float>(x), static_cast<float>(y), -1);
    unit->QueueTurnAt(kAppend, static_cast<float>(x), static_cast<float>(y), kCellFacing, 1);
    unit->AddAction(kAppend, kActUseObject, ActionArgs().Handle(target).Int(1).Int(x).Int(y).Int(kCellFacing));
    return true;
}

namespace {
bool GateInState(const CMission17& m, CBaseObject** target, int32_t state) {
    const CBaseObject* t = target ? *target : nullptr;
    if (!t || t->m_iKind != kKindObject)
        return false;
    // The main gate has one state for both leaves, so either of them can be clicked. A gate in
    // motion is neither open nor closed, so neither opening nor closing is offered for it.
    if (m.m_hSmallGate.Object() == t)
        return m.m_iSmallGateState == state;
    if (m.m_hMainGateLeft.Object() == t || m.m_hMainGateRight.Object() == t)
        return m.m_iMainGateState == state;
    return false;
}
} // namespace

bool CMission17::CanOpenGate(CBaseObject** target) const { return GateInState(*this, target, kGateClosed); }

bool CMission17::CanCloseGate(CBaseObject** target) const { return GateInState(*this, target, kGateOpen); }

namespace {

// The wait point the unit works the gate from, by its side of the gate.
const CWaitPoint* GatePoint(const CMission17& m, CBaseObject** target, const CBaseObject& unit, bool open) {
    const CBaseObject* t = target ? *target : nullptr;
    if (!t)
        return nullptr;
    if (m.m_hSmallGate.Object() == t) {
        // The small gate has a point for each side and each kind of work: opening uses 3 inside
        // and 2 outside, closing 4 inside and 1 outside. The main gate below tells only the sides
        // apart.
        const bool inside = IsInsideScenery(m.m_pSmallGateRegion, unit);
        if (open)
            return inside ? m.m_pSmallGatePoint3 : m.m_pSmallGatePoint2;
        return inside ? m.m_pSmallGatePoint4 : m.m_pSmallGatePoint1;
    }
    if (m.m_hMainGateLeft.Object() == t || m.m_hMainGateRight.Object() == t)
        return IsInsideScenery(m.m_pMainGateRegion, unit) ? m.m_pMainGatePoint2 : m.m_pMainGatePoint1;
    return nullptr;
}

bool WorkGate(const CMission17& m, CBaseObject** target, CBaseObject** unitHandle, bool open) {
    CBaseObject* unit = unitHandle ? *unitHandle : nullptr;
    const CWaitPoint* point = unit ? GatePoint(m, target, *unit, open) : nullptr;
    // The use action needs a heading, so a point without one is refused. This is decided before
    // the actions are cleared, and a refused order leaves the unit at what it was doing.
    if (!point || point->m_iTurnDirection == -1)
        return false;
    unit->ClearActions();
    // A person inside a house has to come out before the walk to the gate; the walk is appended
    // behind that.
    if (CPerson* person = AsPerson(unit); person && person->GetHouse())
        person->LeaveHouse();
    QueueWalkToWaitPoint(*unit, *point);
    unit->AddAction(kAppend, kActUseObject,
                    ActionArgs().Handle(target).Int(1).Int(point->m_iX).Int(point->m_iY).Int(point->m_iTurnDirection));
    return true;
}
} // namespace

bool CMission17::OpenGate(CBaseObject** target, CBaseObject** unit) { return WorkGate(*this, target, unit, true); }

bool CMission17::CloseGate(CBaseObject** target, CBaseObject** unit) { return WorkGate(*this, target, unit, false); }

bool CMission17::CanEnterHole(CBaseObject** target) const {
    const CHouse* house = AsHouse(target ? *target : nullptr);
    // The house has to be the one with the hole and have m_bInterior set, since the hole is a spot
    // within it.
    if (!house || m_hHoleHouse.Object() != house || !house->m_bInterior || !m_pHoleClick)
        return false;
    // The mouse is tested and not the unit: the target is the whole house, and only a click inside
    // the circle of "holeclick" means the hole.
    const SSkillPoint mouse = GetMousePoint();
    const float dx = static_cast<float>(mouse.x - m_pHoleClick->m_iX);
    const float dy = static_cast<float>(mouse.y - m_pHoleClick->m_iY);
    return dx * dx + dy * dy <= m_pHoleClick->m_fRadiusSquared;
}

bool CMission17::EnterHole(CBaseObject** unitHandle, CBaseObject** target) {
    (void)target;
    CBaseObject* unit = unitHandle ? *unitHandle : nullptr;
    if (!unit || !m_pHolePoint1)
        return false;
    unit->ClearActions();
    if (CPerson* person = AsPerson(unit)) {
        CBaseObject* house = person->GetHouse();
        // Someone already in the right house goes straight to the hole. From another house he has
        // to come out first, and someone in the open only needs to enter.
        if (!house || house != m_hHoleHouse.Object()) {
            if (house)
                person->LeaveHouse();
            person->EnterHouse(m_hHoleHouse.slot, 0, false);
        }
    }
    QueueIntoHole(*unit);
    return true;
}

void CMission17::OnObjectUsed(CBaseObject** unit, CBaseObject** target) {
    (void)unit;
    CBaseObject* t = target ? *target : nullptr;
    if (!t)
        return;
    if (t->m_iKind == kKindObject && Platform::EqualsNoCase(t->GetName(), "celldoor")) {
        // There is no way back: using an open door sets the same open type again.
        SetJailType(*t, "CellPartRightOpen");
        return;
    }
    if (t->m_iKind != kKindObject)
        return;
    if (m_hSmallGate.IsValid() && t->m_iId == m_hSmallGate.id) {
        // A moving gate turns back over the way it has come, as a stopped one does.
        const bool closing = m_iSmallGateState == kGateOpen || m_iSmallGateState == kGateOpening;
        // The time counts the ticks left, so taking it from the full run gives the ticks already
        // travelled: reversed 10 ticks after the start, the gate needs 10 to return. At rest the
        // time is 0 and the result is a full run.
        m_fSmallGateTime = kSmallGateTicks - m_fSmallGateTime;
        m_iSmallGateState = closing ? kGateClosing : kGateOpening;
        return;
    }
    const bool left = m_hMainGateLeft.IsValid() && t->m_iId == m_hMainGateLeft.id;
    const bool right = m_hMainGateRight.IsValid() && t->m_iId == m_hMainGateRight.id;
    if (!left && !right)
        return;
    CBaseObject* leaves[] = {m_hMainGateLeft.Object(), m_hMainGateRight.Object()};
    // Turning round while moving only changes the direction of play: the leaves keep their frame
    // and go back from where they are.
    switch (m_iMainGateState) {
    case kGateOpen:
    case kGateOpening:
        m_iMainGateState = kGateClosing;
        for (CBaseObject* leaf : leaves)
            if (leaf)
                leaf->m_iPlayMode = kPlayBackward;
        return;
    case kGateClosing:
        m_iMainGateState = kGateOpening;
        for (CBaseObject* leaf : leaves)
            if (leaf)
                leaf->m_iPlayMode = kPlayForward;
        return;
    default:
        // Closed leaves have a type of their own, so they first get the open type back, whose
        // animation then runs forward from frame 0. UpdateGates makes the opposite exchange when
        // closing ends.
        m_iMainGateState = kGateOpening;
        if (leaves[0])
            SetJailType(*leaves[0], "JailGate_Left_Open");
        if (leaves[1])
            SetJailType(*leaves[1], "JailGate_Right_Open");
        for (CBaseObject* leaf : leaves)
            if (CObject* o = AsThing(leaf)) {
                o->m_iPlayMode = kPlayForward;
                o->m_iFrame = 0;
            }
        return;
    }
}

void CMission17::UpdateGates() {
    if (m_iSmallGateState == kGateOpening || m_iSmallGateState == kGateClosing) {
        if (CBaseObject* gate = m_hSmallGate.Object()) {
            const float sign = m_iSmallGateState == kGateOpening ? 1.0f : -1.0f;
            // Ten ticks of opening move the gate by 10 in x and 5 in y, and closing takes the same
            // way back.
            const float x = gate->m_fPosX + sign * kGateStepX, y = gate->m_fPosY + sign * kGateStepY;
            // This first attempt tests for collisions and returns what stands in the way. A person
            // or a car stops the gate; for other obstacles the step is repeated without the test,
            // so they do not hold it up.
            CBaseObject** blocker = gate->SetPosition(x, y, true, 0);
            CBaseObject* b = blocker ? *blocker : nullptr;
            if (b && (AsPerson(b) || AsCar(b)))
                m_iSmallGateState = m_iSmallGateState == kGateOpening ? kGateOpen : kGateClosed;
            else if (blocker)
                gate->SetPosition(x, y, false, 0);
        }
        // The run ends with its last step; a gate stopped on the way keeps its state.
        m_fSmallGateTime -= 1.0f;
        // Only a state still in motion is changed here, so a gate that was stopped in its last
        // step keeps the state it got above.
        if (m_fSmallGateTime <= 0) {
            m_fSmallGateTime = 0;
            if (m_iSmallGateState == kGateOpening)
                m_iSmallGateState = kGateOpen;
            else if (m_iSmallGateState == kGateClosing)
                m_iSmallGateState = kGateClosed;
        }
    }
    CObject* left = AsThing(m_hMainGateLeft.Object());
    CObject* right = AsThing(m_hMainGateRight.Object());
    // The main gate works only as a pair; with one leaf gone its state stays as it is.
    if (!left || !right)
        return;
    if (m_iMainGateState == kGateOpening) {
        // Each leaf stops at its own last frame, and the gate counts as open only when both have
        // stopped, so the leaves may take different times.
        for (CObject* leaf : {left, right})
            if (leaf->m_iFrame >= LastFrame(*leaf))
                leaf->m_iPlayMode = kPlayStopped;
        if (left->m_iPlayMode == kPlayStopped && right->m_iPlayMode == kPlayStopped)
            m_iMainGateState = kGateOpen;
    } else if (m_iMainGateState == kGateClosing) {
        // Played backwards, a leaf is shut at frame 0 and then gets its closed type. The test for
        // the open type makes sure that this happens once per leaf, while the other may still be
        // moving.
        for (auto [leaf, open, closed] : {std::tuple{left, "JailGate_Left_Open", "JailGate_Left_Closed"},
                                          std::tuple{right, "JailGate_Right_Open", "JailGate_Right_Closed"}})
            if (leaf->m_iFrame <= 0 && TypeNameIs(leaf, open)) {
                SetJailType(*leaf, closed);
                leaf->m_iPlayMode = kPlayStopped;
            }
        // The state changes only when both leaves stand still; until then CanOpenGate refuses the
        // gate and a further use turns it round again.
        if (left->m_iPlayMode == kPlayStopped && right->m_iPlayMode == kPlayStopped)
            m_iMainGateState = kGateClosed;
    }
}
