/*
 * Runs a mission in two phases: a countdown while mooring posts and ropes are made ready, then the
 * landing and the rescue that follows it. Init looks up the level's objects by name and hides the
 * big airship with its crew; Update drives the countdown, and when it runs out Land clears the
 * ground, injures bystanders and switches the phase. From then on a crew state from 0 to 3 leads
 * from the closed gondola through the walk to the small zeppelin to its flight off the map.
 * Can-methods test a target, their partners queue the unit's actions, and the On-handlers turn
 * finished work into new names, frames and flags. Those names and flags are the shared state that
 * later tests, the win and loss checks and the saved block depend on.
 */
#include "Mission/Mission09.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Base/FloorPolygon.h"
#include "Base/Helper.h"
#include "Base/Log.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionHelpers.h"
#include "Mission/MissionSaveHelpers.h"
#include "Mission/MissionScreens.h"
#include "Platform/Stream.h"
#include "Platform/Text.h"
#include "Skill/MissionRunSkills.h"
#include "Skill/SkillKinds.h"
#include "Skill/SkillRegistry.h"
#include "Sound/SoundManager.h"
#include "Sound/VideoPlayer.h"
#include "Units/Car/Car.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/Person.h"
#include "Units/UnitKinds.h"
#include "World/BaseObject.h"
#include "World/Environment/Environment.h"
#include "World/MovedObject.h"
#include "World/Path.h"
#include "World/TypeHolder.h"
#include "World/VObject.h"
#include "World/WaitPoint.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kSource = "src/Mission/Mission09";
constexpr int32_t kGondolaShearsMs = 2000;
// Each side of the hole, facing along it.
constexpr int32_t kHoleSides[] = {2, 6, 10, 14};
constexpr int32_t kMooringSide = 6;
constexpr int32_t kMooringFacing = 14;

// Layer values compared with m_iLayer: play on the ground, hidden from the level, and the small
// zeppelin once it has cast off.
constexpr int32_t kGround = 0;
constexpr int32_t kOutOfPlay = 3;
constexpr int32_t kInFlight = 4;
constexpr int32_t kZone = 3;
constexpr int32_t kThunderSound = 103;
constexpr int32_t kWreckMode = 3;
constexpr int32_t kPlayerCarMode = 2;
constexpr int32_t kFlatClass = 2, kFloorClass = 1;
constexpr int32_t kLaySteps = 128, kLaySides = 15;
constexpr int32_t kCrewSpotRadius = 150, kCrewSpotSides = 11;
// LandingHarm yields 10 to 100, so the scaled values run from 150000 to 1500000. The lower end
// equals kLightHarm, which is what the outer zone gets everywhere.
constexpr int32_t kHarmScale = 15000;
constexpr int32_t kLightHarm = 150000;
constexpr int32_t kInjuredCrewHealth = 500000;
// The comparison is strict: a crew member 24 and 32 units off the path's end is exactly 40 away
// and does not board yet.
constexpr int32_t kBoardingReach = 40;
constexpr float kGoneEdge = -300.0f;

// Mission times in seconds, compared with m_iTicks * 50 / 1000. At 20 ticks a second, 420 seconds
// is reached at tick 8400.
constexpr int32_t kReinforcementSeconds = 420, kLandingAreaSeconds = 500, kCrewSeconds = 1800, kInjuredSeconds = 2100;
// The three limits are tested differently: the car hint plays at 6 or fewer, the injured hint
// above 5, the fire hint at 20 or more.
constexpr int32_t kMostPlayerCars = 6, kMostInjured = 5, kFiresForHint = 20;

// Unit type numbers that get the mission's skills.
constexpr int32_t kLoaderWithLoad = 11;
constexpr int32_t kFirefighter = 33, kFirefighter2 = 34, kShearsFirefighter = 50, kPoliceman = 64, kShooter = 71;

// The initialiser registers the class as a side effect when the program starts. The number must
// agree with the one the constructor sets.
[[maybe_unused]] const bool g_bRegistered = RegisterMissionClass(9, []() -> CBaseMission* { return new CMission09; });

// Cuts a negative counter to 0, so that it cannot offset another counter or turn a penalty into a
// bonus.
int32_t N(int32_t v) { return std::max(v, 0); }
bool NameIs(const CBaseObject* o, const char* name) { return o && Platform::EqualsNoCase(o->GetName(), name); }
// A handle that no longer finds its object counts as burning, so an airship that has been removed
// is treated like one on fire by the loss checks.
bool Burning(const SObjectHandle& h) {
    const CBaseObject* o = h.Object();
    return !o || o->m_iFireState != 0;
}
// Gives null both for an empty slot and for scenery of another class, and Inside then answers
// false for every point.
const CFloorPolygon* Outline(CBaseObject** scenery) {
    const CVObject* area = scenery ? dynamic_cast<const CVObject*>(*scenery) : nullptr;
    return area ? &area->m_Outline : nullptr;
}
bool Inside(CBaseObject** scenery, int32_t x, int32_t y) {
    const CFloorPolygon* outline = Outline(scenery);
    return outline && IsPointInPolygon(*outline, x, y);
}
CObjectType* AirportType(const char* name) {
    return g_pTypeHolder ? g_pTypeHolder->LoadObjectType(name, "AirportStuff", kOnDemand) : nullptr;
}
// Changes the look by giving the same object another type. If the object or the type is not
// available, the hangar stays as it is.
void SwapHangar(const SObjectHandle& hangar, const char* type) {
    CBaseObject* o = hangar.Object();
    if (CObjectType* t = o ? AirportType(type) : nullptr)
        o->InitType(t);
}
// The objects of the object table with the name, in table order, as far as the list holds.
template <size_t Max> int32_t RecordNamed(CEnvironment& world, const char* name, SObjectHandle (&list)[Max]) {
    int32_t count = 0;
    CObjectTable<CBaseObject>& objects = world.Objects();
    for (int32_t i = 0; i < objects.GetHighWater() && count < static_cast<int32_t>(Max); ++i)
        if (CBaseObject* o = objects.At(i); NameIs(o, name))
            list[count++] = {objects.Slot(i), o->m_iId};
    return count;
}
// Brings back what HideInLevel took out of play. It always puts the object on the ground layer,
// whatever layer it had before.
void Unhide(CBaseObject* o) {
    if (!o)
        return;
    o->m_iLayer = kGround;
    o->m_bVisible = 1;
}
// Either half of the airship may be null and is then left out; with both gone nothing counts as
// lying under it.
bool UnderZeppelin(const CBaseObject& o, const CBaseObject* left, const CBaseObject* right) {
    return (left && left->m_Footprint.FindCrossingEdge(o.m_Footprint) != -1) ||
           (right && right->m_Footprint.FindCrossingEdge(o.m_Footprint) != -1);
}
// Writes the count before the handles, as LoadHandles expects. The persons flag must be the same
// on both sides, since persons and objects have separate handle formats.
void SaveHandles(const SObjectHandle* list, int32_t count, bool persons, Platform::BinaryWriter& out) {
    out.I32(count);
    for (int32_t i = 0; i < count; ++i)
        persons ? CBaseMission::SavePersonHandle(list[i], out) : CBaseMission::SaveObjectHandle(list[i], out);
}
template <size_t Max>
bool LoadHandles(SObjectHandle (&list)[Max], int32_t& count, bool persons, Platform::BinaryReader& in) {
    // The whole list is emptied first, so that entries beyond the saved count do not keep handles
    // from before the load.
    for (SObjectHandle& h : list)
        h = {};
    // The array's size is passed as the limit for the count, which keeps the loop below within the
    // list.
    if (!ReadSavedCount(in, static_cast<int32_t>(Max), count))
        return false;
    for (int32_t i = 0; i < count; ++i)
        persons ? CBaseMission::LoadPersonHandle(list[i], in) : CBaseMission::LoadObjectHandle(list[i], in);
    return !in.Failed();
}

} // namespace

CMission09::CMission09() { m_iMissionNumber = 9; }

bool CMission09::Setup() {
    SetUpMission(*this, "Landung der Hindenburg 2!", "mission09", "novideo", 5, 5000);
    return true;
}

// Starts the mission state from the level. A required object, point, zone or path that is not
// found makes it return false, so the later code can count on the names having existed at the
// start.
bool CMission09::Init() {
    CEnvironment* world = GetCurrentWorld();
    if (!world)
        return false;
    if (!FindLevelObject(kSource, "kleiner", m_hSmallZeppelin) || !FindLevelObject(kSource, "zep_left", m_hZepLeft) ||
        !FindLevelObject(kSource, "zep_right", m_hZepRight) || !FindLevelObject(kSource, "gondela", m_hGondola) ||
        !FindLevelObject(kSource, "smallshadow", m_hSmallShadow))
        return false;
    // Frame 0 is the closed gondola; OnBreakOpen sets frame 1.
    if (CObject* gondola = AsThing(m_hGondola.Object()))
        gondola->m_iFrame = 0;
    // The landing zeppelin is not in the level yet.
    for (const SObjectHandle* h : {&m_hZepLeft, &m_hZepRight, &m_hGondola})
        HideInLevel(h->Object());
    m_pGondolaPoint = FindLevelWaitPoint(kSource, "gondela_wp");
    if (!m_pGondolaPoint)
        return false;
    m_bGondolaOpened = 0;
    if (!FindLevelObject(kSource, "hangar", m_hHangar))
        return false;
    SwapHangar(m_hHangar, "Hangar02");
    m_iRopeCount = m_iHoleCount = 0;
    m_iHoleCount = RecordNamed(*world, "loch", m_Holes);
    m_iRopeCount = RecordNamed(*world, "seil", m_Ropes);
    m_pDeathZone = world->FindVObject("deathzone");
    if (!m_pDeathZone)
        return ReportMissing(kSource, "vobject", "deathzone");
    m_pDeathZone2 = world->FindVObject("deathzone2");
    if (!m_pDeathZone2)
        return ReportMissing(kSource, "vobject", "deathzone2");
    m_iCrewCount = 0;
    CObjectTable<CBaseObject>& persons = world->Persons();
    for (int32_t i = 0; i < persons.GetHighWater() && m_iCrewCount < kMaxCrew; ++i) {
        CPerson* p = AsPerson(persons.At(i));
        // The name alone is not enough: only uninjured civilians called "crew" are recorded, and
        // recording ends when the list is full.
        if (!p || p->m_iRole != kRoleCivilian || p->m_iMedicalState != 0 || !NameIs(p, "crew"))
            continue;
        m_Crew[m_iCrewCount++] = {persons.Slot(i), p->m_iId};
        // The crew sits in the closed gondola.
        HideInLevel(p);
    }
    m_bZepLeftLost = 0;
    m_pCrewPath = world->FindPath("crewpath");
    if (!m_pCrewPath)
        return ReportMissing(kSource, "path", "crewpath");
    m_iSmallState = 0;
    m_iHeinzCount = 0;
    for (int32_t i = 0; i < persons.GetHighWater() && m_iHeinzCount < kMaxHeinz; ++i)
        if (CBaseObject* p = persons.At(i); NameIs(p, "heinz"))
            m_Heinz[m_iHeinzCount++] = {persons.Slot(i), p->m_iId};
    if (!FindLevelObject(kSource, "small_a", m_hSmallA) || !FindLevelObject(kSource, "small_b", m_hSmallB) ||
        !FindLevelObject(kSource, "smallrope_a", m_hSmallRopeA) ||
        !FindLevelObject(kSource, "smallrope_b", m_hSmallRopeB))
        return false;
    m_bRopeALoosened = m_bRopeBLoosened = m_bThunderDone = 0;
    m_bInjuredHintDone = m_bFireHintDone = m_bReinforcementHintDone = m_bLandingAreaHintDone = m_bCrewHintDone = 0;
    // Phase 0 is the time before the landing and phase 1 the time after it. Land makes the only
    // change between them during play.
    m_iPhase = 0;
    m_iLandingTimer = kLandingTicks;
    m_iCountdown = kCountdownTicks;
    m_bCountdownOn = 1;
    return true;
}

// Chooses skills by the unit's type number, so a unit gets them only if its type is listed here.
// Cars return early and never reach the person types.
void CMission09::AddMissionSkills(CBaseObject** unit) {
    CMovedObject* moved = unit && *unit ? dynamic_cast<CMovedObject*>(*unit) : nullptr;
    if (!moved)
        return;
    if (const CCar* car = AsCar(moved)) {
        if (CarTypeNumber(car) == kLoaderWithLoad)
            moved->AddSkill(GetSkillOf<CSkill_M09_UnloadPoller>(), {32, 33});
        return;
    }
    const CPerson* person = AsPerson(moved);
    if (!person)
        return;
    switch (person->GetTypeNumber()) {
    case kFirefighter:
    case kFirefighter2:
    case kPoliceman:
    case kShooter:
        moved->AddSkill(GetSkillOf<CSkill_M09_KnotRope>(), {32, 33});
        moved->AddSkill(GetSkillOf<CSkill_M09_LoosenRope>(), {32, 33});
        break;
    case kShearsFirefighter:
        moved->AddSkill(GetSkillOf<CSkill_M09_OpenGondel>(), {20, 21});
        break;
    default:
        break;
    }
}

// Before the landing only the countdown and two hints run; after it the fire check, the crew and
// the other hints. Each hint has its own flag and plays once.
bool CMission09::Update() {
    const int32_t seconds = m_iTicks * 50 / 1000;
    if (m_iPhase == 0) {
        UpdateLandingTimer();
        // Land may just have run inside the timer call. The early return keeps the hints of the
        // first phase out of that tick, and the second phase starts with the next one.
        if (m_iPhase == 1)
            return true;
        CEnvironment* world = GetCurrentWorld();
        // The cars are counted again on every tick from second 420 until the hint has played. With
        // 8 player cars at that time it waits, and it plays once the number is down to 6.
        if (!m_bReinforcementHintDone && seconds >= kReinforcementSeconds && world) {
            int32_t playerCars = 0;
            CObjectTable<CBaseObject>& cars = world->Cars();
            for (int32_t i = 0; i < cars.GetHighWater(); ++i)
                if (const CCar* car = AsCar(cars.At(i)); car && car->m_iMode == kPlayerCarMode)
                    ++playerCars;
            if (playerCars <= kMostPlayerCars) {
                PlayMissionVoice("audio/voice/hints/Verstaerkung1.wav");
                m_bReinforcementHintDone = 1;
            }
        }
        if (!m_bLandingAreaHintDone && seconds >= kLandingAreaSeconds && world) {
            CObjectTable<CBaseObject>& persons = world->Persons();
            for (int32_t i = 0; i < persons.GetHighWater(); ++i) {
                // One civilian or walker inside the inner zone is enough, so the search stops at
                // the first.
                const CPerson* p = AsPerson(persons.At(i));
                if (p && (p->m_iRole == kRoleCivilian || p->m_iRole == kRoleWalker) &&
                    Inside(m_pDeathZone, IntX(*p), IntY(*p))) {
                    PlayMissionVoice("audio/voice/hints/M09_Landeflaeche1.wav");
                    m_bLandingAreaHintDone = 1;
                    break;
                }
            }
        }
        return true;
    }
    // The order matters: the loss of the left half is recorded before the crew is handled in the
    // same tick.
    CheckZepLeft();
    UpdateCrew();
    if (!m_bInjuredHintDone &&
        N(CurrentInjuredCivils + CurrentInjuredRole3) + N(CurrentInjuredTaskforce) > kMostInjured &&
        seconds >= kInjuredSeconds) {
        PlayMissionVoice("audio/voice/hints/Verletzte1.wav");
        m_bInjuredHintDone = 1;
    }
    if (!m_bFireHintDone && BurningObjects >= kFiresForHint) {
        PlayMissionVoice("audio/voice/hints/Braende1.wav");
        m_bFireHintDone = 1;
    }
    // State 0 means that no uninjured crew has been let out of the gondola yet.
    if (!m_bCrewHintDone && seconds >= kCrewSeconds && m_iSmallState == 0) {
        PlayMissionVoice("audio/voice/hints/M09_Mannschaft1.wav");
        m_bCrewHintDone = 1;
    }
    return true;
}

// Takes one tick off per call and runs Land when the last one is used up. A timer already at 0
// returns at once, which is what keeps the landing from happening twice.
void CMission09::UpdateLandingTimer() {
    if (m_iLandingTimer == 0)
        return;
    if (--m_iLandingTimer > 0) {
        // Tests for at or below the mark, not for equality, and relies on the flag to strike once.
        // A timer that is already past the mark after loading still gets its thunder.
        if (!m_bThunderDone && m_iLandingTimer <= kThunderTicks) {
            if (g_EnvironmentHooks.flashView)
                g_EnvironmentHooks.flashView();
            if (g_pSoundManager)
                g_pSoundManager->PlaySound(kThunderSound, kZone, 0, nullptr);
            m_bThunderDone = 1;
        }
        return;
    }
    m_iLandingTimer = 0;
    Land();
}

// Falls in a straight line with the distance from the right half's footprint, on a scale set by
// one corner of the inner zone. With the corner 400 away, a point 100 away gets 100 - 0.25 * 100 =
// 75, and one 380 away would get 5 and is raised to 10.
int32_t CMission09::LandingHarm(int32_t x, int32_t y) const {
    const CBaseObject* right = m_hZepRight.Object();
    const CFloorPolygon* zone = Outline(m_pDeathZone);
    // The corner used below is vertex 3, so an outline with fewer than four points cannot supply
    // the scale.
    if (!right || !zone || zone->m_iCount < 4)
        return 10;
    int32_t d1 = 0, d2 = 0;
    right->m_Footprint.FindNearestEdge(x, y, &d1);
    const SPoint16 corner = zone->m_pVertices[3];
    right->m_Footprint.FindNearestEdge(corner.x, corner.y, &d2);
    // A corner on the zeppelin's own edge gives no scale: the least harm then.
    if (d2 <= 0)
        return 10;
    const double v = 100.0 - (100.0 / d2) * d1;
    return v < 10.0 ? 10 : static_cast<int32_t>(v);
}

// The steps depend on their order: whatever lies under the airship is deleted while the airship is
// still hidden, then it appears and burns, and only those left over are injured. Money, countdown
// and phase are settled first, so they change even without a world.
void CMission09::Land() {
    CEnvironment* world = GetCurrentWorld();
    PlayVideo("mi09");
    m_iBudget += kLandingMoney;
    // Added as a refund is: unlimited money stays so, and a full purse stops at the int limit.
    RefundMoney(kLandingMoney);
    m_iCountdown = 0;
    m_bCountdownOn = 0;
    m_iPhase = 1;
    for (int32_t i = 0; i < std::clamp(m_iRopeCount, 0, kMaxRopes); ++i)
        HideInLevel(m_Ropes[i].Object());
    if (!world)
        return;

    CBaseObject* left = m_hZepLeft.Object();
    CBaseObject* right = m_hZepRight.Object();
    CObjectTable<CBaseObject>& persons = world->Persons();
    // The footprints of the hidden halves are already used here. Persons on other layers, such as
    // the crew waiting in the gondola, are left alone.
    for (int32_t i = 0; i < persons.GetHighWater(); ++i)
        if (CBaseObject* p = persons.At(i); p && p->m_iLayer == kGround && UnderZeppelin(*p, left, right))
            world->DeletePerson(persons.Slot(i), false);
    CObjectTable<CBaseObject>& cars = world->Cars();
    for (int32_t i = 0; i < cars.GetHighWater(); ++i)
        if (CBaseObject* c = cars.At(i); c && c->m_iLayer == kGround && UnderZeppelin(*c, left, right))
            world->DeleteCar(cars.Slot(i), false);
    // These ids are spared by name. The gondola is not among them: it is spared because it is
    // still off the ground layer, so this loop has to stay ahead of the Unhide calls.
    const int32_t kept[] = {m_hHangar.id, m_hSmallZeppelin.id, m_hZepLeft.id, m_hZepRight.id};
    CObjectTable<CBaseObject>& objects = world->Objects();
    for (int32_t i = 0; i < objects.GetHighWater(); ++i) {
        CObject* o = AsThing(objects.At(i));
        if (!o || o->m_iLayer != kGround || std::find(std::begin(kept), std::end(kept), o->m_iId) != std::end(kept))
            continue;
        const CObjectType* type = o->GetObjectType();
        // An object without a type gets class 0 and can be removed; the floor and flat classes
        // stay even when the airship lies across them.
        const int32_t cls = type ? type->m_cDrawLayer : 0;
        if (cls != kFloorClass && cls != kFlatClass && UnderZeppelin(*o, left, right))
            world->DeleteObject(objects.Slot(i));
    }
    for (const SObjectHandle* h : {&m_hZepLeft, &m_hZepRight, &m_hGondola})
        Unhide(h->Object());
    if (CObject* burning = AsThing(m_hZepRight.Object()))
        burning->Ignite(false);

    for (int32_t i = 0; i < persons.GetHighWater(); ++i) {
        CPerson* p = AsPerson(persons.At(i));
        if (!p || p->m_iLayer != kGround || p->m_iMedicalState != 0)
            continue;
        const int32_t x = IntX(*p), y = IntY(*p);
        int32_t health = 0;
        // The inner zone is tested first, so a person in both zones gets the graded value and not
        // the light one.
        if (Inside(m_pDeathZone, x, y))
            health = LandingHarm(x, y) * kHarmScale;
        else if (Inside(m_pDeathZone2, x, y))
            health = kLightHarm;
        else
            continue;
        LayPersonDown(*p, kLaySteps, kLaySides);
        p->SetInjured(true, health);
    }
    for (int32_t i = 0; i < cars.GetHighWater(); ++i) {
        CCar* car = AsCar(cars.At(i));
        // Wrecks keep the energy they have; the other cars on the ground go through the same two
        // zones as the persons.
        if (!car || car->m_iLayer != kGround || car->m_iMode == kWreckMode)
            continue;
        const int32_t x = IntX(*car), y = IntY(*car);
        if (Inside(m_pDeathZone, x, y))
            car->m_iEnergy = LandingHarm(x, y) * kHarmScale;
        else if (Inside(m_pDeathZone2, x, y))
            car->m_iEnergy = kLightHarm;
    }
    for (int32_t i = 0; i < persons.GetHighWater(); ++i) {
        CPerson* p = AsPerson(persons.At(i));
        // Uninjured walkers lose their route and become civilians, wherever they are in the level.
        // This runs after the injuries, so the test on the medical state sees their result.
        if (p && p->m_iMedicalState == 0 && p->m_iRole == kRoleWalker) {
            p->m_iRole = kRoleCivilian;
            p->m_iPath = -1;
        }
    }
    SwapHangar(m_hHangar, "Hangar03");

    HoldOnSecondBriefing(m_iMissionNumber);
}

// The flag stays set once the left half has burned or gone, even if the fire is put out later.
// OnBreakOpen reads it to decide whether the crew comes out injured.
void CMission09::CheckZepLeft() {
    if (!m_bZepLeftLost && Burning(m_hZepLeft))
        m_bZepLeftLost = 1;
}

// State 1 walks the crew to the small zeppelin, state 2 waits for both ropes and then flies, and
// state 3 means it has left. State 0 is left only through OnBreakOpen.
void CMission09::UpdateCrew() {
    if (m_iSmallState == 1) {
        const CPath* path = m_pCrewPath;
        for (int32_t i = 0; i < std::clamp(m_iCrewCount, 0, kMaxCrew); ++i) {
            CPerson* p = AsPerson(m_Crew[i].Object());
            // Members with actions still queued are passed over, so the walk is not ordered anew
            // each tick and boarding is tested only when they stand idle. Someone being led is not
            // pulled away from the leader.
            if (!p || p->m_iMedicalState != 0 || p->GetLeader() || p->m_iLayer != kGround || p->GetActionCount() != 0)
                continue;
            if (path && !path->m_Points.empty()) {
                const SPoint16 last = path->m_Points.back();
                const double dx = IntX(*p) - last.x, dy = IntY(*p) - last.y;
                if (std::sqrt(dx * dx + dy * dy) < kBoardingReach) {
                    HideInLevel(p);
                    continue;
                }
            }
            // An idle member short of the end, for instance after an interrupted walk or after
            // being released, takes up the path again from its nearest point.
            if (path)
                WalkPathFromNearest(*p, *path);
        }
        // A crew member who has left the world (carried off, removed) is not waited for.
        bool aboard = true;
        for (int32_t i = 0; i < std::clamp(m_iCrewCount, 0, kMaxCrew); ++i) {
            const CPerson* p = AsPerson(m_Crew[i].Object());
            // Boarded members are recognised by the hidden layer. One who is injured, led or still
            // on the ground holds up the departure; with no member left in the world the state
            // moves on at once.
            if (p && (p->m_iMedicalState != 0 || p->GetLeader() || p->m_iLayer != kOutOfPlay))
                aboard = false;
        }
        if (aboard)
            m_iSmallState = 2;
        return;
    }
    // The ropes may be loosened before or after the crew has boarded; flight starts when both
    // conditions hold.
    if (m_iSmallState != 2 || !m_bRopeALoosened || !m_bRopeBLoosened)
        return;
    CBaseObject* small = m_hSmallZeppelin.Object();
    if (!small)
        return;
    if (small->m_iLayer != kInFlight)
        small->m_iLayer = kInFlight;
    if (CBaseObject* shadow = m_hSmallShadow.Object(); shadow && shadow->m_iLayer != kOutOfPlay)
        HideInLevel(shadow);
    // Each update moves it 4 to the left and 2 down, so x is what takes it past the edge. From x =
    // 1000 that needs 326 updates, since 325 end exactly on -300 and the test is strict.
    const float x = small->m_fPosX - 4.0f, y = small->m_fPosY + 2.0f;
    small->SetPosition(x, y, false, 0);
    if (x < kGoneEdge || y < kGoneEdge)
        m_iSmallState = 3;
}

// The new name is the link to the next step: CanKnotRope accepts only "deadpoller". The renaming
// also has to come before the search below, or the post just placed would count as one still to
// do.
void CMission09::OnPollerPlaced(CBaseObject** bollard) {
    if (CObject* o = AsThing(bollard ? *bollard : nullptr)) {
        o->SetName("deadpoller");
        // It stays in its hole.
        o->m_abFlags[kThingLoadable] = 0;
    }
    CEnvironment* world = GetCurrentWorld();
    bool more = false;
    if (world) {
        CObjectTable<CBaseObject>& objects = world->Objects();
        for (int32_t i = 0; i < objects.GetHighWater() && !more; ++i)
            more = NameIs(objects.At(i), "poller");
    }
    // The first message plays while a "poller" remains in the object table, the second when the
    // last one has been placed.
    PlayMissionVoice(more ? "audio/voice/messages/Landepoller1.wav" : "audio/voice/messages/LandungBereit1.wav");
}

// Handles two kinds of target: a placed post, known by its name, gets its rope tied, and the small
// zeppelin's two mooring points, known by their ids, have theirs loosened.
void CMission09::OnObjectUsed(CBaseObject** unit, CBaseObject** target) {
    (void)unit;
    CBaseObject* t = target ? *target : nullptr;
    if (!t)
        return;
    if (NameIs(t, "deadpoller")) {
        // Searches from the post, as KnotRope does when it chooses where to send the unit, so both
        // arrive at the same rope.
        const int32_t r = FindNearestRope(IntX(*t), IntY(*t));
        if (CObject* rope = r >= 0 ? AsThing(m_Ropes[r].Object()) : nullptr)
            rope->m_iFrame = 1;
        // One rope to a bollard.
        t->SetName("polleralarm");
    }
    if (t->m_iId == m_hSmallA.id) {
        if (!m_bRopeALoosened) {
            HideInLevel(m_hSmallRopeA.Object());
            m_bRopeALoosened = 1;
        }
    } else if (t->m_iId == m_hSmallB.id && !m_bRopeBLoosened) {
        HideInLevel(m_hSmallRopeB.Object());
        m_bRopeBLoosened = 1;
    }
}

// Lets the crew out beside the gondola. If the left half is already lost they come out injured and
// the state stays 0; otherwise state 1 hands them to UpdateCrew.
void CMission09::OnBreakOpen(CBaseObject** unit, CBaseObject** target) {
    (void)unit;
    const CBaseObject* t = target ? *target : nullptr;
    if (!t || t->m_iId != m_hGondola.id)
        return;
    if (CObject* gondola = AsThing(m_hGondola.Object()))
        gondola->m_iFrame = 1;
    for (int32_t i = 0; i < std::clamp(m_iCrewCount, 0, kMaxCrew); ++i) {
        CPerson* p = AsPerson(m_Crew[i].Object());
        if (!p)
            continue;
        Unhide(p);
        float x = m_pGondolaPoint ? static_cast<float>(m_pGondolaPoint->m_iX) : p->m_fPosX;
        float y = m_pGondolaPoint ? static_cast<float>(m_pGondolaPoint->m_iY) : p->m_fPosY;
        // The starting point is kept because the search works on x and y through pointers. If it
        // finds no free spot, the member is put on the point itself.
        const float px = x, py = y;
        if (!p->FindFreeSpot(kCrewSpotSides, &x, &y, static_cast<float>(kCrewSpotRadius)))
            x = px, y = py;
        p->SetPosition(x, y, false, 0);
        if (m_bZepLeftLost) {
            p->Injure(false, false, false);
            if (!p->m_bInvulnerable)
                p->m_iEnergy = kInjuredCrewHealth;
        }
    }
    if (!m_bZepLeftLost)
        m_iSmallState = 1;
    m_bGondolaOpened = 1;
}

void CMission09::OnArrest(CBaseObject** unit, CBaseObject** target) { FreeWalkersOnArrest(unit, target); }

bool CMission09::IsAccomplished() {
    // Before the landing the mission cannot be won, and after it a single open injury, death or
    // fire is enough to hold it back.
    if (m_iPhase == 0 || CurrentInjuredCivils > 0 || CurrentInjuredTaskforce > 0 || CurrentDeadCivils > 0 ||
        CurrentDeadTaskforce > 0 || BurningObjects > 0 || BurningHouses > 0)
        return false;
    return !(m_bRopeALoosened && m_bRopeBLoosened && m_iSmallState != 2 && m_iSmallState != 3);
}

bool CMission09::SmallZeppelinLost() const { return Burning(m_hSmallZeppelin); }
// Asks for the fire as it is now, not for the flag of CheckZepLeft, and stops mattering once the
// crew has set out.
bool CMission09::ZepLeftLostBeforeCrew() const { return m_iSmallState == 0 && Burning(m_hZepLeft); }
// Five dead civilians or four dead of the task force are still allowed; the sixth or the fifth
// loses the mission.
bool CMission09::TooManyDead() const { return DeadCivils > 5 || DeadTaskforce > 4; }

// Before the landing a single injured civilian or fire loses the mission. Afterwards fires and
// injuries are expected, and only the three conditions below count.
bool CMission09::IsFailed() {
    if (m_iPhase == 0)
        return CurrentInjuredCivils >= 1 || BurningObjects >= 1 || BurningHouses >= 1;
    return SmallZeppelinLost() || ZepLeftLostBeforeCrew() || TooManyDead();
}

// Repeats the conditions of IsFailed in order, so the first one that holds gives the text. A new
// reason for failure has to be added in both places.
const char* CMission09::GetFailureText() {
    if (m_iPhase == 0) {
        if (CurrentInjuredCivils > 0)
            return "Es hat zuviele Verletzte gegeben";
        if (BurningObjects > 0 || BurningHouses > 0)
            return "Der Brand ist ausser Kontrolle geraten";
        return "Unbekannt";
    }
    if (SmallZeppelinLost())
        return "Der zweite Zeppelin hat Feuer gefangen";
    if (ZepLeftLostBeforeCrew())
        return "Der Brand ist ausser Kontrolle geraten";
    if (TooManyDead())
        return "Es hat zuviele Tote gegeben";
    return "Unbekannt";
}

// Up to 50 points for time: 30 minutes or less give all of them, 40 minutes give 30, and from 55
// on there are none.
int32_t CMission09::GetScore() {
    const int32_t minutes = m_iTicks * 50 / 1000 / 60;
    const int32_t timePoints = std::clamp((55 - minutes) * 2, 0, 50);
    const int32_t moneyPoints = MoneyPoints(*this, 27000, 260);
    // Each dead task force member costs 20 points, but civilians cost nothing up to the fourth:
    // five give 100 - 80 = 20. Each destroyed civil or application vehicle costs 15.
    const int32_t score = timePoints + moneyPoints - 20 * N(DeadTaskforce) - std::max(20 * N(DeadCivils) - 80, 0) -
                          15 * (N(DestroyedCivilCars) + N(DestroyedApplicationVehicles));
    return std::clamp(score, 0, 100);
}

// The block has no field names, so order and width of the values are the format, and Load must
// read them in the same sequence. Points, zones and the path are not written, because Load finds
// them by name.
bool CMission09::Save(Platform::BinaryWriter& out) {
    if (!CBaseMission::Save(out))
        return false;
    out.I32(m_iPhase);
    out.I32(m_iLandingTimer);
    out.U8(m_bThunderDone);
    for (const SObjectHandle* h : {&m_hSmallZeppelin, &m_hZepLeft, &m_hZepRight, &m_hGondola, &m_hSmallShadow})
        SaveObjectHandle(*h, out);
    out.U8(m_bGondolaOpened);
    SaveObjectHandle(m_hHangar, out);
    SaveHandles(m_Ropes, std::clamp(m_iRopeCount, 0, kMaxRopes), false, out);
    SaveHandles(m_Holes, std::clamp(m_iHoleCount, 0, kMaxHoles), false, out);
    out.I32(m_iSmallState);
    out.U8(m_bZepLeftLost);
    SaveHandles(m_Crew, std::clamp(m_iCrewCount, 0, kMaxCrew), true, out);
    SaveHandles(m_Heinz, std::clamp(m_iHeinzCount, 0, kMaxHeinz), true, out);
    for (const SObjectHandle* h : {&m_hSmallA, &m_hSmallB, &m_hSmallRopeA, &m_hSmallRopeB})
        SaveObjectHandle(*h, out);
    for (uint8_t flag : {m_bRopeALoosened, m_bRopeBLoosened, m_bInjuredHintDone, m_bFireHintDone,
                         m_bReinforcementHintDone, m_bLandingAreaHintDone, m_bCrewHintDone})
        out.U8(flag);
    return !out.Failed();
}

// Rebuilds the state from the block and the current world. Failure can come after some members
// have been overwritten, so the mission is usable only when this returns true.
bool CMission09::Load(Platform::BinaryReader& in) {
    if (!CBaseMission::Load(in))
        return false;
    CEnvironment* world = GetCurrentWorld();
    if (!world)
        return false;
    m_iPhase = in.I32();
    const int32_t landingTimer = in.I32();
    // The timer only counts down from the landing's time to 0.
    if (in.Failed() || landingTimer < 0 || landingTimer > kLandingTicks) {
        in.Fail();
        return false;
    }
    m_iLandingTimer = landingTimer;
    m_bThunderDone = in.U8();
    for (SObjectHandle* h : {&m_hSmallZeppelin, &m_hZepLeft, &m_hZepRight, &m_hGondola, &m_hSmallShadow})
        LoadObjectHandle(*h, in);
    if (in.Failed())
        return false;
    // The look-ups by name take nothing from the stream, so they may stand between the reads
    // without shifting it.
    m_pGondolaPoint = world->FindWaitPoint("gondela_wp");
    if (!m_pGondolaPoint)
        return false;
    m_bGondolaOpened = in.U8();
    LoadObjectHandle(m_hHangar, in);
    if (!LoadHandles(m_Ropes, m_iRopeCount, false, in) || !LoadHandles(m_Holes, m_iHoleCount, false, in))
        return false;
    m_pDeathZone = world->FindVObject("deathzone");
    m_pDeathZone2 = world->FindVObject("deathzone2");
    if (!m_pDeathZone || !m_pDeathZone2)
        return false;
    m_iSmallState = in.I32();
    m_bZepLeftLost = in.U8();
    if (!LoadHandles(m_Crew, m_iCrewCount, true, in))
        return false;
    m_pCrewPath = world->FindPath("crewpath");
    if (!m_pCrewPath || !LoadHandles(m_Heinz, m_iHeinzCount, true, in))
        return false;
    for (SObjectHandle* h : {&m_hSmallA, &m_hSmallB, &m_hSmallRopeA, &m_hSmallRopeB})
        LoadObjectHandle(*h, in);
    for (uint8_t* flag : {&m_bRopeALoosened, &m_bRopeBLoosened, &m_bInjuredHintDone, &m_bFireHintDone,
                          &m_bReinforcementHintDone, &m_bLandingAreaHintDone, &m_bCrewHintDone})
        *flag = in.U8();
    // A phase or crew state the mission never takes is no block of it.
    if (in.Failed() || (m_iPhase != 0 && m_iPhase != 1) || m_iSmallState < 0 || m_iSmallState > 3)
        return false;
    // The budget is not in the block and Setup has set the starting one: the landing's
    // money is counted in it again, so that the score reckons on the same budget.
    if (m_iPhase == 1)
        m_iBudget += kLandingMoney;
    return true;
}

// Returns an index into m_Ropes, or -1 if no recorded rope still exists. Distances are cut to
// whole numbers and equal ones keep the earlier rope: offsets of 60, 80 and 61, 80 both count as
// 100.
int32_t CMission09::FindNearestRope(int32_t x, int32_t y) const {
    int32_t best = -1;
    int64_t bestDistance = 9999999;
    for (int32_t i = 0; i < std::clamp(m_iRopeCount, 0, kMaxRopes); ++i) {
        const CBaseObject* rope = m_Ropes[i].Object();
        if (!rope)
            continue;
        const int64_t dx = IntX(*rope) - x, dy = IntY(*rope) - y;
        const int64_t d = static_cast<int64_t>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
        if (d < bestDistance)
            best = i, bestDistance = d;
    }
    return best;
}

int32_t CMission09::FindHole(CBaseObject** target) const {
    const CBaseObject* t = target ? *target : nullptr;
    // The test of t keeps an empty target from matching a hole whose handle no longer finds an
    // object, since both would be null.
    for (int32_t i = 0; t && i < std::clamp(m_iHoleCount, 0, kMaxHoles); ++i)
        if (m_Holes[i].Object() == t)
            return i;
    return -1;
}

// Needs a recorded hole as target and a loader carrying something named "poller". A post already
// set has another name and does not pass.
bool CMission09::CanUnloadPoller(CBaseObject** target, CBaseObject** unit) const {
    const CBaseObject* t = target ? *target : nullptr;
    const CCar* loader = AsCar(unit ? *unit : nullptr);
    const CBaseObject* load = loader ? loader->m_hCarried.Object() : nullptr;
    return t && t->m_iKind == kKindObject && FindHole(target) >= 0 && load &&
           Platform::EqualsNoCase(load->GetName(), "poller");
}

bool CMission09::UnloadPoller(CBaseObject** unitHandle, CBaseObject** target) {
    CBaseObject* unit = unitHandle ? *unitHandle : nullptr;
    if (!unit || !target || !*target)
        return false;
    ActionArgs nearest, unload;
    // The leading 4 matches the number of entries in kHoleSides and has to change with that list.
    nearest.Int(4);
    unload.Handle(target);
    // Both argument lists get the same four spots in the same order: the first sends the unit to
    // the nearest, the second gives the unloading action the spots with their facings.
    for (int32_t d : kHoleSides) {
        int32_t x = 0, y = 0;
        unit->GetPointBesideObject(target, d, &x, &y);
        nearest.Double(x).Double(y).Int(d);
        unload.Int(x).Int(y).Int(d);
    }
    nearest.Int(0);
    unit->ClearActions();
    unit->AddAction(0, kActGoNearest, nearest);
    unit->AddAction(4, kActM09UnloadPoller, unload);
    return true;
}

bool CMission09::CanKnotRope(CBaseObject** target) const {
    const CBaseObject* t = target ? *target : nullptr;
    return t && Platform::EqualsNoCase(t->GetName(), "deadpoller") && FindNearestRope(IntX(*t), IntY(*t)) >= 0;
}

// The unit walks to the rope and ties it to the bollard.
bool CMission09::KnotRope(CBaseObject** target, CBaseObject** unitHandle) {
    CBaseObject* unit = unitHandle ? *unitHandle : nullptr;
    const CBaseObject* t = target ? *target : nullptr;
    if (!unit || !t)
        return false;
    const int32_t r = FindNearestRope(IntX(*t), IntY(*t));
    if (r < 0)
        return false;
    // The index comes from a search that skips ropes without an object, and nothing runs in
    // between, so the handle still finds one here.
    const CBaseObject& rope = *m_Ropes[r].Object();
    const int32_t x = IntX(rope), y = IntY(rope);
    unit->ClearActions();
    // The unit goes to the rope's position, not to the post, and turns to the post from there
    // before using it.
    unit->QueueMoveTo(4, static_cast<float>(x), static_cast<float>(y), -1);
    unit->AddAction(4, kActTurnToObject, ActionArgs().Handle(target));
    unit->AddAction(4, kActUseObject, ActionArgs().Handle(target).Int(1).Int(x).Int(y).Int(-1));
    return true;
}

bool CMission09::OpenGondel(CBaseObject** unitHandle, CBaseObject** target) {
    CBaseObject* unit = unitHandle ? *unitHandle : nullptr;
    if (!unit || !m_pGondolaPoint)
        return false;
    const CWaitPoint& wp = *m_pGondolaPoint;
    unit->ClearActions();
    QueueWalkToWaitPoint(*unit, wp);
    unit->AddAction(
        4, kActUseShears,
        ActionArgs().Handle(target).Int(kGondolaShearsMs).Int(1).Int(wp.m_iX).Int(wp.m_iY).Int(wp.m_iTurnDirection));
    return true;
}

// Only after the landing, and only while that side's rope is still tied. Each mooring point has
// its own flag, so the two can be loosened in either order.
bool CMission09::CanLoosenRope(CBaseObject** target) const {
    const CBaseObject* t = target ? *target : nullptr;
    if (!t || t->m_iKind != kKindObject || m_iPhase != 1)
        return false;
    return (m_hSmallA.Object() == t && !m_bRopeALoosened) || (m_hSmallB.Object() == t && !m_bRopeBLoosened);
}

bool CMission09::LoosenRope(CBaseObject** unitHandle, CBaseObject** target) {
    CBaseObject* unit = unitHandle ? *unitHandle : nullptr;
    if (!unit || !target || !*target)
        return false;
    int32_t x = 0, y = 0;
    // The spot is taken on one fixed side of the mooring point, and the same coordinates serve the
    // walk, the turn and the use action.
    unit->GetPointBesideObject(target, kMooringSide, &x, &y);
    unit->ClearActions();
    unit->QueueMoveTo(4, static_cast<float>(x), static_cast<float>(y), -1);
    unit->QueueTurnAt(4, static_cast<float>(x), static_cast<float>(y), kMooringFacing, 1);
    unit->AddAction(4, kActTurnToObject, ActionArgs().Handle(target));
    unit->AddAction(4, kActUseObject, ActionArgs().Handle(target).Int(1).Int(x).Int(y).Int(-1));
    return true;
}
