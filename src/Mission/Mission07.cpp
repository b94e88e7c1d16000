/*
 * Runs mission 7: a numbered state machine leads the blackmailer between bridges, paths and a duct
 * cover that he carries up to throw at a car. Init finds the level's named pieces, and Update then
 * advances the onlookers, the blackmailer, the house fire and the traffic jam. SetBlackmailerState
 * starts a state with its orders and timer, while UpdateBlackmailer checks each tick whether that
 * state is finished. The bridge methods turn a click or a target into queued walks and passages
 * between ground and bridge layer, for the player's units as well as for him. IsAccomplished and
 * IsFailed read the state number, so its order matters.
 */
#include "Mission/Mission07.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Action/Actions/UnitPose.h"
#include "Base/Helper.h"
#include "Base/Log.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionHelpers.h"
#include "Mission/MissionSaveHelpers.h"
#include "Platform/Random.h"
#include "Platform/Stream.h"
#include "Platform/Text.h"
#include "Skill/MissionRunSkills.h"
#include "Skill/Skill.h"
#include "Skill/SkillRegistry.h"
#include "Skill/WreckMissionSkills.h"
#include "Units/Car/Car.h"
#include "Units/House/House.h"
#include "Units/Object/Object.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "Units/UnitKinds.h"
#include "World/BaseType.h"
#include "World/Environment/Environment.h"
#include "World/Material.h"
#include "World/Path.h"
#include "World/TypeHolder.h"
#include "World/VObject.h"
#include "World/WaitPoint.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kSource = "src/Mission/Mission07";
constexpr int32_t kAppend = 4;
constexpr int32_t kInFront = 2;
constexpr int32_t kGround = 0;
constexpr int32_t kInVehicle = 1;
constexpr int32_t kInHouse = 2;
constexpr int32_t kBridge = CMission07::kBridgeLayer;
constexpr int32_t kPlayerCarMode = 2;
constexpr int32_t kTrafficCarMode = 4;
constexpr int32_t kLoop = 1;
// The durations below are milliseconds divided by this number: 300000 / 50 = 6000 ticks for five
// minutes, so one tick lasts 50 ms.
constexpr int32_t kTicksPerMs = 50;
constexpr int32_t kWaitTicks = 300000 / kTicksPerMs;
constexpr int32_t kPathBTicks = 300000 / kTicksPerMs;
constexpr int32_t kLingerTicks = 480000 / kTicksPerMs;
constexpr int32_t kWatchTicks = 60000 / kTicksPerMs;
constexpr int32_t kCarTicks = 60000 / kTicksPerMs;
constexpr int32_t kGazerTicks = 240000 / kTicksPerMs;
constexpr int32_t kGazerWaitMs = 120000;
constexpr float kPathEndReach = 40.0f;
constexpr float kStandReach = 20.0f;
constexpr int32_t kCoverArrival = 15;
constexpr int32_t kCoverSpotRadius = 200;
constexpr int32_t kCoverSpotSides = 15;
constexpr int32_t kLaySteps = 100;
constexpr int32_t kLaySides = 14;
constexpr int32_t kLayDirection = 6;
constexpr int32_t kFiresForHint = 15;
constexpr int32_t kPtFirefighterShears = 50;
constexpr int32_t kPtFirefighter2Shears = 39;
constexpr float kTrappedHide = -20.0f;
// Starting distance for the nearest-bridge search; a foot this far off or farther would not be
// picked.
constexpr int32_t kFarAway = 999999;
constexpr const char* kPlainType = "Civil - Man1";
constexpr const char* kCarryingType = "Civil - Man1WG";

[[maybe_unused]] const bool g_bRegistered = RegisterMissionClass(7, []() -> CBaseMission* { return new CMission07; });

CEnvironment* World() { return GetCurrentWorld(); }
CPerson* Person(const SObjectHandle& h) { return AsPerson(h.Object()); }
CCar* Car(const SObjectHandle& h) { return AsCar(h.Object()); }
float F(int32_t v) { return static_cast<float>(v); }
bool Idle(const CBaseObject& o) { return o.GetActionCount() == 0; }
float DistanceTo(const CBaseObject& o, float x, float y) { return DistanceXY(o.m_fPosX, o.m_fPosY, x, y); }
float DistanceTo(const CBaseObject& o, const SPoint16& p) { return DistanceTo(o, F(p.x), F(p.y)); }
// A person who is injured, leads somebody or is being led does not count as free, and the
// blackmailer's state machine stands still for that time.
bool Free(const CPerson& p) { return !p.IsInjured() && !p.GetLeader() && !p.GetLed(); }

// A timer counts down while it is not 0; it has run out at 0 or below.
bool CountDown(int32_t& timer) {
    // A timer at 0 is left there and reports run out again on the next call, so callers must
    // change state or guard against it.
    if (timer != 0)
        --timer;
    return timer <= 0;
}

// Gives false for a null slot, an empty slot or scenery that is not a CVObject, so callers need no
// checks of their own.
bool InsideOutline(CBaseObject* const* scenery, int32_t x, int32_t y) {
    const CVObject* area = scenery ? dynamic_cast<const CVObject*>(*scenery) : nullptr;
    return area && IsPointInPolygon(area->m_Outline, x, y);
}

bool FindNamed(bool (*find)(const char*, SObjectHandle&), const char* what, const char* name, SObjectHandle& out) {
    return find(name, out) || ReportMissing(kSource, what, name);
}

// Turns a path pointer into its position in the world's path list, which SetPath takes; -1 means
// that the path is not in the list.
int32_t PathIndex(const CPath* path) {
    CEnvironment* world = World();
    if (!world || !path)
        return -1;
    const auto it = std::find(world->m_Paths.begin(), world->m_Paths.end(), path);
    return it == world->m_Paths.end() ? -1 : static_cast<int32_t>(it - world->m_Paths.begin());
}

// The mode decides where the passage goes in the queue: LeaveBridge also uses this with kInFront.
void AppendPassage(CBaseObject& unit, int32_t action, const CWaitPoint& foot, int32_t direction, int32_t mode) {
    unit.AddAction(mode, action, ActionArgs().Int(foot.m_iX).Int(foot.m_iY).Int(direction));
}

} // namespace

CMission07::CMission07() { m_iMissionNumber = 7; }

bool CMission07::Setup() {
    SetUpMission(*this, "Erpresser wirft Kanalabdeckungen auf die Autobahn!", "mission07", "mi07", 4, 50000);
    return true;
}

// ---- the bridges ----

bool CMission07::FindBridgePieces(int32_t index, const char* source) {
    CMission07Bridge& b = m_Bridges[index];
    // The level counts bridges from 1: index 0 looks for "bridge1_a", "bridge1_dl" and so on. The
    // first missing piece ends the search with false. The two decks are put on the bridge layer at
    // the end, on a new start and after loading alike.
    const int32_t n = index + 1;
    struct SScenery {
        const char* pattern;
        CBaseObject*** out;
    };
    for (const SScenery& s : {SScenery{"bridge%d_a", &b.m_pDeckA}, SScenery{"bridge%d_b", &b.m_pDeckB},
                              SScenery{"bridge%d_mo", &b.m_pArea}})
        if (!(*s.out = FindLevelScenery(source, FormatName(s.pattern, n).c_str())))
            return false;
    struct SPointName {
        const char* pattern;
        CWaitPoint** out;
    };
    for (const SPointName& p : {SPointName{"bridge%d_dl", &b.m_pFootLeft}, SPointName{"bridge%d_dr", &b.m_pFootRight}})
        if (!(*p.out = FindLevelWaitPoint(source, FormatName(p.pattern, n).c_str())))
            return false;
    if (!(b.m_pClearArea = FindLevelScenery(source, FormatName("bridge%d_tfch", n).c_str())))
        return false;
    for (const SPointName& p :
         {SPointName{"bridge%d_mid", &b.m_pMiddle}, SPointName{"bridge%d_trigger", &b.m_pTrigger}})
        if (!(*p.out = FindLevelWaitPoint(source, FormatName(p.pattern, n).c_str())))
            return false;
    (*b.m_pDeckA)->m_iLayer = kBridge;
    (*b.m_pDeckB)->m_iLayer = kBridge;
    return true;
}

bool CMission07::FindLevelSides(const char* source) {
    return (m_pLevelRight = FindLevelScenery(source, "level_right")) &&
           (m_pLevelLeft = FindLevelScenery(source, "level_left"));
}

// The state machine dereferences these four paths without a null test, so both Init and Load give
// up when one is missing.
bool CMission07::FindBlackmailerPaths(const char* source) {
    return (m_pPathA = FindLevelPath(source, "gullipath_a")) && (m_pPathB = FindLevelPath(source, "gullipath_b")) &&
           (m_pPathC = FindLevelPath(source, "gullipath_c")) && (m_pLingerPath = FindLevelPath(source, "lingerpath"));
}

// Bad indexes, -1 among them, give null, which lets the results of the Find methods be passed
// straight in.
const CMission07Bridge* CMission07::GetBridge(int32_t index) const {
    return index >= 0 && index < m_iBridgeCount && index < kMaxBridges ? &m_Bridges[index] : nullptr;
}

bool CMission07::IsInLevelRight(CBaseObject** unit) const {
    const CBaseObject* u = unit ? *unit : nullptr;
    return u && InsideOutline(m_pLevelRight, IntX(*u), IntY(*u));
}

// The level is split in two by the "level_right" outline; whatever lies outside it uses the left
// foot.
const CWaitPoint* CMission07::FootOnSide(const CMission07Bridge& bridge, int32_t x, int32_t y) const {
    return InsideOutline(m_pLevelRight, x, y) ? bridge.m_pFootRight : bridge.m_pFootLeft;
}

// Tells which bridge an order points at. The target must be one of a bridge's three parts and the
// mouse must also lie inside that bridge's area, or the result is -1.
int32_t CMission07::FindBridge(CBaseObject** target) const {
    const CBaseObject* t = target ? *target : nullptr;
    if (!t)
        return -1;
    const SSkillPoint mouse = GetMousePoint();
    for (int32_t i = 0; i < m_iBridgeCount && i < kMaxBridges; ++i) {
        const CMission07Bridge& b = m_Bridges[i];
        const bool part = t->m_iId == b.m_hPartA.id || t->m_iId == b.m_hPartB.id || t->m_iId == b.m_hPartC.id;
        if (part && InsideOutline(b.m_pArea, mouse.x, mouse.y))
            return i;
    }
    return -1;
}

// Goes by the object's own position instead of the mouse. Something below the bridge can share its
// coordinates, so the layer is tested first.
int32_t CMission07::FindBridgeAt(CBaseObject** object) const {
    const CBaseObject* o = object ? *object : nullptr;
    if (!o || o->m_iLayer != kBridge)
        return -1;
    for (int32_t i = 0; i < m_iBridgeCount && i < kMaxBridges; ++i)
        if (InsideOutline(m_Bridges[i].m_pArea, IntX(*o), IntY(*o)))
            return i;
    return -1;
}

// Clear means that no player unit stands in the "tfch" outline of the bridge; an unknown bridge or
// a missing world counts as clear.
bool CMission07::IsBridgeAreaClear(int32_t index) const {
    const CMission07Bridge* b = GetBridge(index);
    CEnvironment* world = World();
    if (!b || !world)
        return true;
    auto inside = [&](const CBaseObject& o) { return InsideOutline(b->m_pClearArea, IntX(o), IntY(o)); };
    CObjectTable<CBaseObject>& persons = world->Persons();
    for (int32_t i = 0; i < persons.GetHighWater(); ++i) {
        const CPerson* p = AsPerson(persons.At(i));
        // Persons with a medical state other than 0 do not keep the blackmailer away.
        if (p && p->m_iRole == kRolePlayer && p->m_iMedicalState == 0 && inside(*p))
            return false;
    }
    CObjectTable<CBaseObject>& cars = world->Cars();
    for (int32_t i = 0; i < cars.GetHighWater(); ++i) {
        const CCar* c = AsCar(cars.At(i));
        if (c && c->m_iMode == kPlayerCarMode && inside(*c))
            return false;
    }
    return true;
}

// Distance is measured to the right foot of each bridge, whichever side the caller is on. Occupied
// bridges are left out, and -1 comes back when none is free.
int32_t CMission07::FindNearestFreeBridge(int32_t x, int32_t y) const {
    int32_t best = -1;
    float bestDistance = F(kFarAway);
    for (int32_t i = 0; i < m_iBridgeCount && i < kMaxBridges; ++i) {
        const CWaitPoint* foot = m_Bridges[i].m_pFootRight;
        if (!foot || !IsBridgeAreaClear(i))
            continue;
        const float d = DistanceXY(F(x), F(y), F(foot->m_iX), F(foot->m_iY));
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// The walk to the foot comes first, because the passage onto the deck starts from there. The
// foot's turn direction faces the unit toward the bridge.
void CMission07::QueueClimb(CBaseObject& unit, const CWaitPoint& foot) {
    unit.QueueMoveTo(kAppend, F(foot.m_iX), F(foot.m_iY), foot.m_iTurnDirection);
    AppendPassage(unit, kActM07EnterBridge, foot, foot.m_iTurnDirection, kAppend);
}

// Does nothing for a unit already on the bridge layer. Code that plans a descent followed by a
// climb must therefore call QueueClimb directly, as the layer has not changed yet while the orders
// are being queued.
void CMission07::ClimbBridge(int32_t index, CBaseObject** unit) {
    CBaseObject* u = unit ? *unit : nullptr;
    const CMission07Bridge* b = GetBridge(index);
    if (!u || !b || u->m_iLayer == kBridge)
        return;
    if (const CWaitPoint* foot = FootOnSide(*b, IntX(*u), IntY(*u)))
        QueueClimb(*u, *foot);
}

// Queues the way down from whichever bridge the unit is on. The side is chosen by the point in
// toward if there is one, otherwise by the unit's own position; off a bridge it does nothing.
void CMission07::LeaveBridge(CBaseObject** unit, bool inFront, std::optional<SPoint> toward) {
    CBaseObject* u = unit ? *unit : nullptr;
    if (!u || u->m_iLayer != kBridge)
        return;
    const CMission07Bridge* b = GetBridge(FindBridgeAt(unit));
    if (!b)
        return;
    const SPoint p = toward ? *toward : SPoint{IntX(*u), IntY(*u)};
    const CWaitPoint* foot = FootOnSide(*b, p.x, p.y);
    if (!foot)
        return;
    // Directions run from 0 to 15, so adding 8 is a half turn: 3 becomes 11, and 12 becomes 20 %
    // 16 = 4.
    const int32_t away = (foot->m_iTurnDirection + 8) % 16;
    // Actions put in front go ahead of those queued before them, so this branch queues the passage
    // first and the walk second. The unit then still walks before it steps down, as in the other
    // branch.
    if (inFront) {
        AppendPassage(*u, kActM07LeaveBridge, *foot, away, kInFront);
        u->QueueMoveTo(kInFront, F(foot->m_iX), F(foot->m_iY), away);
    } else {
        u->QueueMoveTo(kAppend, F(foot->m_iX), F(foot->m_iY), away);
        AppendPassage(*u, kActM07LeaveBridge, *foot, away, kAppend);
    }
}

// Carries out a player's order to go to a point on or off a bridge. Old orders are dropped, then
// the queue gets the descent from the present bridge, the climb onto the target bridge and the
// walk to the click, leaving out whatever is not needed.
bool CMission07::GoOnBridge(CBaseObject** target, CBaseObject** unit) {
    CBaseObject* u = unit ? *unit : nullptr;
    const CMission07Bridge* to = GetBridge(FindBridge(target));
    const SSkillPoint click = GetOrderPoint();
    if (!u)
        return true;
    u->ClearActions();
    if (u->m_iLayer == kInHouse)
        if (CPerson* p = AsPerson(u))
            p->LeaveHouse();
    // Taken before anything is queued: the side the unit is on now picks both the foot to descend
    // by and the foot to climb by.
    const int32_t x = IntX(*u), y = IntY(*u);
    if (u->m_iLayer == kBridge) {
        const int32_t on = FindBridgeAt(unit);
        // Already on the right bridge, so a plain walk along the deck is enough.
        if (to && on >= 0 && &m_Bridges[on] == to) {
            u->QueueMoveTo(kAppend, F(click.x), F(click.y), -1);
            return true;
        }
        if (const CMission07Bridge* from = GetBridge(on))
            if (const CWaitPoint* down = FootOnSide(*from, x, y)) {
                u->QueueMoveTo(kAppend, F(down->m_iX), F(down->m_iY), down->m_iTurnDirection);
                AppendPassage(*u, kActM07LeaveBridge, *down, down->m_iTurnDirection, kAppend);
            }
    }
    // QueueClimb is used since ClimbBridge would turn away a unit that is still on its old bridge
    // at this moment.
    if (to)
        if (const CWaitPoint* up = FootOnSide(*to, x, y))
            QueueClimb(*u, *up);
    u->QueueMoveTo(kAppend, F(click.x), F(click.y), -1);
    return true;
}

// Queues the layer changes a unit needs to reach a target and leaves the rest of the approach to
// other orders. Ground to ground and same bridge need nothing, bridge to ground needs a descent,
// ground to bridge a climb, and bridge to another bridge both.
void CMission07::RouteToTarget(CBaseObject** target, CBaseObject** unit) {
    CBaseObject* u = unit ? *unit : nullptr;
    CPerson* t = AsPerson(target ? *target : nullptr);
    if (!u)
        return;
    const bool targetOnBridge = t && t->m_iLayer == kBridge;
    if (u->m_iLayer == kBridge) {
        if (targetOnBridge) {
            const int32_t mine = FindBridgeAt(unit), theirs = FindBridgeAt(target);
            // Two units for which no bridge is found both give -1 and also count as being
            // together.
            if (mine == theirs)
                return;
            // Read here so that the climb uses the same side of the level as the descent that
            // LeaveBridge queues from this position.
            const int32_t x = IntX(*u), y = IntY(*u);
            LeaveBridge(unit, false);
            if (const CMission07Bridge* b = GetBridge(theirs))
                if (const CWaitPoint* foot = FootOnSide(*b, x, y))
                    QueueClimb(*u, *foot);
            return;
        }
        LeaveBridge(unit, false);
        return;
    }
    const int32_t theirs = targetOnBridge ? FindBridgeAt(target) : -1;
    if (theirs < 0)
        return;
    // The house is left before the climb is queued, and only when a climb is really needed.
    if (u->m_iLayer == kInHouse)
        if (CPerson* p = AsPerson(u))
            p->LeaveHouse();
    ClimbBridge(theirs, unit);
}

// ---- start ----

bool CMission07::Init() {
    // A missing world or any missing named piece makes the start fail, in contrast to optional
    // extras elsewhere; later code relies on these pointers and handles being filled.
    if (!World())
        return false;
    m_iBridgeCount = 4;
    for (int32_t i = 0; i < m_iBridgeCount; ++i) {
        CMission07Bridge& b = m_Bridges[i];
        for (auto [pattern, handle] :
             {std::pair{"bridge%d_part_a", &b.m_hPartA}, std::pair{"bridge%d_part_b", &b.m_hPartB},
              std::pair{"bridge%d_part_c", &b.m_hPartC}})
            if (!FindNamed(CBaseMission::FindObject, "object", FormatName(pattern, i + 1).c_str(), *handle))
                return false;
        if (!FindBridgePieces(i, kSource))
            return false;
    }
    if (!FindLevelSides(kSource))
        return false;
    if (!FindNamed(CBaseMission::FindPerson, "person", "badboy", m_hBlackmailer))
        return false;
    // The blackmailer begins the mission up on a bridge, which is why state 1 has to bring him
    // down first.
    m_hBlackmailer.Object()->m_iLayer = kBridge;
    if (!FindBlackmailerPaths(kSource))
        return false;
    // Assigned directly as well, because SetBlackmailerState changes nothing while the man is not
    // free.
    m_iBlackmailerState = 0;
    SetBlackmailerState(0);

    m_iGazerCount = 0;
    CObjectTable<CBaseObject>& persons = World()->Persons();
    // Onlookers are unhurt civilians whose names start with "gazer", up to kMaxGazers of them.
    for (int32_t i = 0; i < persons.GetHighWater() && m_iGazerCount < kMaxGazers; ++i) {
        CPerson* p = AsPerson(persons.At(i));
        if (!p || p->m_iRole != kRoleCivilian || p->m_iMedicalState != 0 || std::strncmp(p->GetName(), "gazer", 5) != 0)
            continue;
        p->m_iLayer = kBridge;
        CMission07Gazer& g = m_Gazers[m_iGazerCount];
        g.m_hGazer = {persons.Slot(i), p->m_iId};
        // Person and path share one name, "gazer" and whatever follows it. Load depends on this
        // too, as it finds the path again through the person's name.
        if (!(g.m_pPath = FindLevelPath(kSource, p->GetName())))
            return false;
        // Counted after the path is found, so entries below the count have been filled completely.
        ++m_iGazerCount;
    }
    m_iGazerTimer = kGazerTicks;

    if (!FindNamed(CBaseMission::FindCar, "car", "dings", m_hWreck) ||
        !FindNamed(CBaseMission::FindPerson, "person", "kuchen", m_hTrapped))
        return false;
    CBaseObject* trapped = m_hTrapped.Object();
    m_iTrappedX = IntX(*trapped);
    m_iTrappedY = IntY(*trapped);
    // The trapped person waits at (-20, -20), out of the way, until OnBreakOpen sets him down
    // beside the opened wreck. His original place is kept in m_iTrappedX and m_iTrappedY.
    trapped->SetPosition(kTrappedHide, kTrappedHide, false, 0);
    if (!FindNamed(CBaseMission::FindCar, "car", "bumm1", m_hBlastCar) ||
        !FindNamed(CBaseMission::FindHouse, "house", "bumm2", m_hBlastHouse))
        return false;
    // The message has two blanks after "waitpoint".
    if (!(m_pJamCheck = FindLevelWaitPoint(nullptr, "staucheck")))
        return ReportMissing(kSource, "waitpoint ", "staucheck");
    if (!FindNamed(CBaseMission::FindCar, "car", "stau", m_hJamCar) ||
        !FindNamed(CBaseMission::FindCar, "car", "schlampe", m_hAccidentCar) ||
        !FindNamed(CBaseMission::FindPerson, "person", "holz", m_hAccidentPerson))
        return false;
    if (!(m_pHighway = FindLevelPath(kSource, "highway_1")))
        return false;
    m_bJamCarExploded = m_bJamCleared = m_bEscaped = m_bFireHintDone = 0;
    m_iChosenBridge = -1;
    return true;
}

void CMission07::AddMissionSkills(CBaseObject** unit) {
    CPerson* person = AsPerson(unit ? *unit : nullptr);
    if (!person)
        return;
    // People led by a player unit get the bridge skill as well, so that they can follow onto the
    // deck.
    const CPerson* leader = person->GetLeader();
    if (person->m_iRole == kRolePlayer || (leader && leader->m_iRole == kRolePlayer))
        if (CSkill* skill = GetSkillOf<CSkill_M07_GoOnBridge>())
            person->AddSkill(skill, {10, 11, 12, 13, 14, 15});
    const CPersonType* type = person->GetPersonType();
    if (type && (type->m_iTypeNumber == kPtFirefighterShears || type->m_iTypeNumber == kPtFirefighter2Shears))
        if (CSkill* skill = GetSkillOf<CSkill_M07_OpenWreck>())
            person->AddSkill(skill, {10, 11, 12, 13, 14, 15});
}

// ---- the tick ----

bool CMission07::Update() {
    // Played once, as soon as a 16th object burns; the flag is saved, so loading does not repeat
    // it.
    if (!m_bFireHintDone && BurningObjects > kFiresForHint) {
        PlayMissionVoice("audio/voice/hints/Brandbekaempfung1.wav");
        m_bFireHintDone = 1;
    }
    UpdateGazers();
    UpdateBlackmailer();
    UpdateHouseFire();
    UpdateTrafficJam();
    return true;
}

// Gives null while the man is hurt, leading or led. Both state methods then return early, which
// also stops his timers until he is free again.
CPerson* CMission07::FreeBlackmailer() const {
    CPerson* man = Person(m_hBlackmailer);
    return man && Free(*man) ? man : nullptr;
}

void CMission07::WalkToMiddle(CPerson& man, const CMission07Bridge& bridge) {
    if (!bridge.m_pMiddle)
        return;
    man.ClearActions();
    man.QueueMoveTo(kAppend, F(bridge.m_pMiddle->m_iX), F(bridge.m_pMiddle->m_iY), bridge.m_pMiddle->m_iTurnDirection);
}

// Position and facing must both fit: closer than 20 to the middle and turned exactly in its
// direction. WalkToMiddle passes that direction along for this reason.
bool CMission07::StandsAtMiddle(const CPerson& man, const CMission07Bridge& bridge) const {
    const CWaitPoint* mid = bridge.m_pMiddle;
    return mid && DistanceTo(man, F(mid->m_iX), F(mid->m_iY)) < kStandReach &&
           man.GetDirection() == mid->m_iTurnDirection;
}

// If the type cannot be loaded, the person keeps the one he has.
void CMission07::BecomeType(CPerson& man, const char* typeName) {
    if (CPersonType* type = g_pTypeHolder ? g_pTypeHolder->LoadPersonType(typeName, kOnDemand) : nullptr)
        man.InitType(type);
}

// Burning covers are ignored, and the handle comes back empty when no "ductcover" is left, which
// SetBlackmailerState takes as his escape.
SObjectHandle CMission07::FindNearestCover(int32_t x, int32_t y) const {
    SObjectHandle best;
    CEnvironment* world = World();
    if (!world)
        return best;
    float bestDistance = 0.0f;
    CObjectTable<CBaseObject>& objects = world->Objects();
    for (int32_t i = 0; i < objects.GetHighWater(); ++i) {
        const CBaseObject* o = objects.At(i);
        if (!o || o->m_iFireState != 0 || !Platform::EqualsNoCase(o->GetName(), "ductcover"))
            continue;
        const float d = DistanceTo(*o, F(x), F(y));
        // The empty slot makes the first cover count at whatever distance, so bestDistance needs
        // no large starting value.
        if (!best.slot || d < bestDistance) {
            best = {objects.Slot(i), o->m_iId};
            bestDistance = d;
        }
    }
    return best;
}

// Puts the cover back into the world and ends the carrying. Without a cover it does nothing, and
// it clears m_hCover at the end, so repeated calls from the hooks do no harm.
void CMission07::DropCover() {
    CObject* cover = AsThing(m_hCover.Object());
    if (!cover)
        return;
    // With the man still there, the cover lands near him on his own layer and he gets his plain
    // look back. With him gone, it just reappears where it was last placed.
    if (CPerson* man = Person(m_hBlackmailer)) {
        cover->m_iLayer = man->m_iLayer;
        int32_t x = IntX(*man), y = IntY(*man);
        // The search may have altered x and y before failing, so they are reset to his own spot.
        if (!cover->FindFreeSpot(x, y, kCoverSpotRadius, kCoverSpotSides))
            x = IntX(*man), y = IntY(*man);
        cover->SetPosition(F(x), F(y), false, 0);
        BecomeType(*man, kPlainType);
        unitpose::Stay(*man, kLoop);
    }
    cover->m_bVisible = 1;
    m_hCover = {};
}

// Enters a state: stores the number, then gives the orders and sets the timer that belong to it. 0
// to 5 are waiting, coming down, paths A, B and C, and lingering; 6 to 9 are climbing a bridge,
// going to its middle, watching and coming down; 10 to 14 are fetching a cover, climbing, reaching
// the middle, lying in wait and throwing; 16 is giving up. Entering a state again restarts its
// timer.
void CMission07::SetBlackmailerState(int32_t state) {
    CPerson* man = FreeBlackmailer();
    if (!man)
        return;
    m_iBlackmailerState = state;
    const CMission07Bridge* chosen = GetBridge(m_iChosenBridge);
    switch (state) {
    case 0:
        m_iWaitTimer = kWaitTicks;
        break;
    case 1:
        man->ClearActions();
        // The side he descends on follows the start of path A, so that he lands where his walk
        // begins.
        if (!m_pPathA->m_Points.empty())
            LeaveBridge(man->m_ppHandle, false, SPoint{m_pPathA->m_Points[0].x, m_pPathA->m_Points[0].y});
        break;
    case 2:
        WalkPathFromNearest(*man, *m_pPathA);
        break;
    case 3:
        m_iPathBTimer = kPathBTicks;
        WalkPathFromNearest(*man, *m_pPathB);
        break;
    case 4:
        WalkPathFromNearest(*man, *m_pPathC);
        break;
    case 5:
        WalkPathFromNearest(*man, *m_pLingerPath);
        m_iLingerTimer = kLingerTicks;
        break;
    case 6: {
        man->ClearActions();
        const int32_t b = FindNearestFreeBridge(IntX(*man), IntY(*man));
        // With every bridge occupied he goes back to lingering for another full kLingerTicks, and
        // the nested call has then set state 5 in place of 6.
        if (b < 0) {
            SetBlackmailerState(5);
            break;
        }
        // Remembered because he returns to this bridge with the cover in state 11.
        m_iChosenBridge = b;
        ClimbBridge(b, man->m_ppHandle);
        break;
    }
    case 7:
    case 12:
        if (chosen)
            WalkToMiddle(*man, *chosen);
        break;
    case 8:
        man->ClearActions();
        m_iWatchTimer = kWatchTicks;
        break;
    case 9:
    case 16:
        man->ClearActions();
        LeaveBridge(man->m_ppHandle, false);
        break;
    // Also used to search again when the cover he was heading for has vanished. Finding none sets
    // m_bEscaped, which loses the mission.
    case 10: {
        man->ClearActions();
        const SObjectHandle cover = FindNearestCover(IntX(*man), IntY(*man));
        if (const CBaseObject* c = cover.Object()) {
            man->QueueMoveToPoint(kAppend, c->m_fPosX, c->m_fPosY, kCoverArrival);
            m_hCover = cover;
        } else {
            m_bEscaped = 1;
            m_hCover = {};
        }
        break;
    }
    case 11:
        man->ClearActions();
        if (m_iChosenBridge >= 0)
            ClimbBridge(m_iChosenBridge, man->m_ppHandle);
        break;
    case 13:
        m_iCarTimer = kCarTicks;
        break;
    case 14:
        man->ClearActions();
        man->AddAction(kAppend, kActM07ThrowCover);
        break;
    default:
        break;
    }
}

// Checks once per tick whether the present state is finished. In many states an idle man gets his
// order again, so a walk that broke off does not leave him standing for good.
void CMission07::UpdateBlackmailer() {
    CPerson* man = FreeBlackmailer();
    if (!man || man->m_iLayer == kInVehicle)
        return;
    const bool idle = Idle(*man);
    switch (m_iBlackmailerState) {
    case 0:
        if (CountDown(m_iWaitTimer)) {
            m_iWaitTimer = 0;
            SetBlackmailerState(1);
        }
        break;
    case 1:
        if (man->m_iLayer == kGround)
            SetBlackmailerState(2);
        break;
    case 2:
    // States 2 and 4 differ in the path alone. He has arrived when he is closer than 40 to its
    // last point, and + 1 leads from 2 to 3 or from 4 to 5.
    case 4: {
        const CPath& path = m_iBlackmailerState == 2 ? *m_pPathA : *m_pPathC;
        if (!path.m_Points.empty() && DistanceTo(*man, path.m_Points.back()) < kPathEndReach)
            SetBlackmailerState(m_iBlackmailerState + 1);
        else if (idle)
            WalkPathFromNearest(*man, path);
        break;
    }
    // Path B is repeated until its five minutes are over; he goes on to path C from wherever he is
    // then.
    case 3:
        if (idle)
            WalkPath(*man, *m_pPathB, false);
        if (CountDown(m_iPathBTimer))
            SetBlackmailerState(4);
        break;
    case 5: {
        // The last argument is true when he stands nearer the first point than the last, so each
        // new walk starts from the end he is at.
        const std::vector<SPoint16>& points = m_pLingerPath->m_Points;
        if (idle && !points.empty())
            WalkPath(*man, *m_pLingerPath, DistanceTo(*man, points.back()) > DistanceTo(*man, points.front()));
        if (CountDown(m_iLingerTimer)) {
            m_iLingerTimer = 0;
            SetBlackmailerState(6);
        }
        break;
    }
    case 6:
        if (man->m_iLayer == kBridge) {
            // A player unit may have moved in while he was climbing, so the bridge is tested again
            // once he is up.
            const int32_t on = FindBridgeAt(man->m_ppHandle);
            if (on >= 0 && IsBridgeAreaClear(on)) {
                SetBlackmailerState(7);
            } else {
                // He is put on the ground layer at once, with no descent queued, and starts
                // lingering anew.
                man->m_iLayer = kGround;
                SetBlackmailerState(5);
            }
        } else if (idle) {
            const int32_t b = FindNearestFreeBridge(IntX(*man), IntY(*man));
            if (b >= 0)
                ClimbBridge(b, man->m_ppHandle);
        }
        break;
    case 7:
        // State 7 measures against the bridge he is standing on, while state 12 uses
        // m_iChosenBridge.
        if (const CMission07Bridge* on = GetBridge(FindBridgeAt(man->m_ppHandle))) {
            if (StandsAtMiddle(*man, *on))
                SetBlackmailerState(8);
            else if (idle)
                WalkToMiddle(*man, *on);
        }
        break;
    case 8:
        if (CountDown(m_iWatchTimer)) {
            m_iWatchTimer = 0;
            SetBlackmailerState(9);
        }
        break;
    case 9:
        if (man->m_iLayer == kGround)
            SetBlackmailerState(10);
        else if (idle)
            LeaveBridge(man->m_ppHandle, false);
        break;
    case 10:
        if (CBaseObject* cover = m_hCover.Object()) {
            // Within 20 of the cover he takes it: his person type changes to the carrying one and
            // the cover is hidden, not deleted, so DropCover can show it again.
            if (DistanceTo(*man, cover->m_fPosX, cover->m_fPosY) < kStandReach) {
                BecomeType(*man, kCarryingType);
                SetBlackmailerState(11);
                cover->m_bVisible = 0;
            } else if (idle) {
                SetBlackmailerState(10);
            }
        } else if (!m_bEscaped) {
            // The cover he walked to is gone: he seeks the nearest one anew (none left: escaped).
            SetBlackmailerState(10);
        }
        break;
    case 11:
        if (man->m_iLayer == kBridge)
            SetBlackmailerState(12);
        else if (idle)
            ClimbBridge(m_iChosenBridge, man->m_ppHandle);
        break;
    case 12:
        if (const CMission07Bridge* chosen = GetBridge(m_iChosenBridge)) {
            if (StandsAtMiddle(*man, *chosen))
                SetBlackmailerState(13);
            else if (idle)
                WalkToMiddle(*man, *chosen);
        }
        break;
    case 13:
        // A car below sets off the throw; the wait runs out in the same tick all the same.
        if (const CMission07Bridge* chosen = GetBridge(m_iChosenBridge))
            if (chosen->m_pTrigger && chosen->m_pTrigger->FindCivilCarInside())
                SetBlackmailerState(14);
        // As this comes after the car test, a car arriving on the very last tick sets state 14
        // first and is then overruled by 16.
        if (CountDown(m_iCarTimer)) {
            m_iCarTimer = 0;
            SetBlackmailerState(16);
        }
        break;
    case 16:
        // Back on the ground he puts the cover down and starts over with path A. The state number
        // falls below 11 again, so the rules for an early arrest in IsFailed apply once more.
        if (man->m_iLayer == kGround) {
            DropCover();
            SetBlackmailerState(2);
        }
        break;
    // States 14 and 15 end up here: once the throw is ordered, nothing more is decided in this
    // method, and OnAction130 sets 15.
    default:
        break;
    }
}

// ---- the onlookers, the fire and the jam ----

// The onlookers are sent off once, on the tick the timer runs out: sent again every tick
// they would wait anew and never come down.
void CMission07::UpdateGazers() {
    // A timer already at 0 must be caught before CountDown, which would report it as run out on
    // each further tick.
    if (m_iGazerTimer <= 0 || !CountDown(m_iGazerTimer))
        return;
    m_iGazerTimer = 0;
    for (int32_t i = 0; i < m_iGazerCount && i < kMaxGazers; ++i)
        ReleaseGazer(m_Gazers[i]);
}

// Sends one onlooker down from the bridge and turns him into a walker on his own path. Those who
// are hurt, led, leading or no longer on a bridge are left alone.
void CMission07::ReleaseGazer(CMission07Gazer& gazer) {
    CPerson* p = Person(gazer.m_hGazer);
    if (!p || p->m_iMedicalState != 0 || p->m_iLayer != kBridge || p->GetLeader() || p->GetLed())
        return;
    p->ClearActions();
    // The random wait, from 0 to 119999, spreads the onlookers out so that they do not come down
    // in one group.
    p->AddAction(kAppend, kActWait, ActionArgs().Int(Platform::Rand() % kGazerWaitMs));
    if (gazer.m_pPath && !gazer.m_pPath->m_Points.empty())
        LeaveBridge(p->m_ppHandle, false, SPoint{gazer.m_pPath->m_Points[0].x, gazer.m_pPath->m_Points[0].y});
    // The role changes only together with a path, so a person whose path is not in the world's
    // list does not become a walker.
    if (const int32_t index = PathIndex(gazer.m_pPath); index >= 0) {
        p->m_iRole = kRoleWalker;
        p->SetPath(index);
    }
}

// Lets the explosion of "bumm1" spread to the house "bumm2". It looks at the car's current action,
// and the fire state keeps a burning house from being ignited again.
void CMission07::UpdateHouseFire() {
    CBaseObject* car = m_hBlastCar.Object();
    CHouse* house = AsHouse(m_hBlastHouse.Object());
    if (!car || !house || car->GetActionNumber() != kActExplode || house->m_iFireState != 0)
        return;
    const CMaterial* material = house->m_pType ? house->m_pType->m_pMaterial : nullptr;
    // Half of what the house's material can take: a limit of 3000 gives 1500, and a house without
    // material gets 0.
    house->Ignite((material ? material->m_iMaxHeat : 0) / 2);
}

// Sends the waiting car off once the accident no longer blocks the road, which happens a single
// time. A jam car that is itself linked to something stays put.
void CMission07::UpdateTrafficJam() {
    CCar* jam = Car(m_hJamCar);
    if (m_bJamCleared || !jam || jam->m_ppLink || !m_pJamCheck)
        return;
    for (const SObjectHandle* h : {&m_hWreck, &m_hAccidentCar, &m_hAccidentPerson}) {
        const CBaseObject* o = h->Object();
        // Whatever is gone or linked to another unit does not block. The injured person also stops
        // counting once inside a vehicle, even if that vehicle is still within the checked area.
        if (!o || o->m_ppLink || (h == &m_hAccidentPerson && o->m_iLayer == kInVehicle))
            continue;
        if (m_pJamCheck->IsObjectInside(h->slot))
            return;
    }
    // From here on the car belongs to the traffic: it drives straight to the last point of the
    // highway path and then disappears.
    jam->SetMode(kTrafficCarMode);
    jam->ClearActions();
    if (m_pHighway && !m_pHighway->m_Points.empty())
        jam->QueueStraightMove1(kAppend, F(m_pHighway->m_Points.back().x), F(m_pHighway->m_Points.back().y));
    jam->AddAction(kAppend, kActDisappear);
    m_bJamCleared = 1;
}

// ---- hooks ----

void CMission07::OnAction130() {
    // Marks the throw as done, which IsFailed reads as a lost mission. It is ignored when the man
    // has been hurt or seized in the meantime.
    const CPerson* man = Person(m_hBlackmailer);
    if (man && Free(*man))
        m_iBlackmailerState = 15;
}

void CMission07::OnArrest(CBaseObject** unit, CBaseObject** target) {
    // He may be on either side of the arrest, so both units are compared with his id.
    for (CBaseObject** h : {unit, target})
        if (h && *h && (*h)->m_iId == m_hBlackmailer.id) {
            DropCover();
            return;
        }
}

void CMission07::OnPersonTypeChanged(CBaseObject** person) {
    if (person && *person && (*person)->m_iId == m_hBlackmailer.id)
        DropCover();
}

// Just records the event for the jam car; the flag is kept in the savegame.
void CMission07::OnAction18(CBaseObject** unit, CBaseObject** none) {
    (void)none;
    if (unit && *unit && (*unit)->m_iId == m_hJamCar.id)
        m_bJamCarExploded = 1;
}

void CMission07::OnBreakOpen(CBaseObject** unit, CBaseObject** target) {
    CBaseObject* wreck = target ? *target : nullptr;
    CBaseObject* opener = unit ? *unit : nullptr;
    if (!wreck || !Platform::EqualsNoCase(wreck->GetName(), "dings"))
        return;
    // The new name no longer matches the test above, so a second opening of the same wreck does
    // not move the trapped person again.
    wreck->SetName("xxx");
    CPerson* trapped = Person(m_hTrapped);
    if (!trapped || !opener)
        return;
    int32_t x = IntX(*opener), y = IntY(*opener), direction = kLayDirection;
    // A free place to lie is sought starting from the opener. If there is none, the person is put
    // on the opener's own position, facing direction 6.
    if (!trapped->FindLayPlace(&x, &y, &direction, kLaySteps, kLaySides)) {
        x = IntX(*opener), y = IntY(*opener);
        direction = kLayDirection;
    }
    trapped->SetPosition(F(x), F(y), false, 0);
    trapped->SetDirection(direction);
}

// ---- the end ----

bool CMission07::IsAccomplished() {
    // Besides having no fires and nobody injured at present, the blackmailer must have been
    // removed in state 11 or later, that is after he took up a cover. The wreck and the accident
    // car must be gone too.
    if (BurningObjects > 0 || BurningHouses > 0 || CurrentInjuredCivils != 0 || CurrentInjuredTaskforce != 0 ||
        CurrentInjuredGangsters != 0 || m_iBlackmailerState < 11 || m_hBlackmailer.IsValid() || m_hWreck.IsValid())
        return false;
    return !m_hAccidentCar.IsValid();
}

bool CMission07::IsFailed() {
    if (DeadCivils > 0 || DeadTaskforce > 0 || m_bEscaped)
        return true;
    // Until he has picked up a cover nothing can be proved against him, so hurting a gangster or
    // taking him away too early loses the mission.
    if (m_iBlackmailerState < 11 && (InjuredGangsters != 0 || !m_hBlackmailer.IsValid()))
        return true;
    return m_iBlackmailerState == 15;
}

// Uses the conditions of IsFailed in the same order, with the early-arrest rule split in two so
// that injury and arrest get different texts. Both methods must be changed together.
const char* CMission07::GetFailureText() {
    if (DeadCivils > 0 || DeadTaskforce > 0)
        return "Es hat zuviele Tote gegeben";
    if (m_bEscaped)
        return "Der Erpresser ist geflohen";
    if (m_iBlackmailerState < 11 && InjuredGangsters != 0)
        return "Es hat zuviele Verletzte gegeben";
    if (m_iBlackmailerState < 11 && !m_hBlackmailer.IsValid())
        return "Es wurden Zivilisten verhaftet";
    if (m_iBlackmailerState == 15)
        return "Der Erpresser war wieder erfolgreich";
    return "Unbekannt";
}

int32_t CMission07::GetScore() {
    const int32_t minutes = (m_iTicks * 50 / 1000) / 60;
    // Up to 30 minutes give the full 50 points, 35 minutes give (5 * 10) / 2 = 25, and from 40
    // minutes on there are none.
    const int32_t timePoints = std::clamp(((40 - minutes) * 10) / 2, 0, 50);
    return timePoints + MoneyPoints(*this, 11250, 75);
}

// ---- savegame ----

bool CMission07::Save(Platform::BinaryWriter& out) {
    if (!CBaseMission::Save(out))
        return false;
    // The clamped count is both written and used for the loop, so the number in the file always
    // fits the entries after it.
    const int32_t bridges = std::clamp(m_iBridgeCount, 0, kMaxBridges);
    out.I32(bridges);
    for (int32_t i = 0; i < bridges; ++i) {
        SaveObjectHandle(m_Bridges[i].m_hPartA, out);
        SaveObjectHandle(m_Bridges[i].m_hPartB, out);
        SaveObjectHandle(m_Bridges[i].m_hPartC, out);
    }
    // What is written from here on are handles, timers and flags. Scenery, waypoints and paths are
    // left out because Load finds them by name.
    SavePersonHandle(m_hBlackmailer, out);
    for (int32_t v : {m_iWaitTimer, m_iPathBTimer, m_iLingerTimer, m_iWatchTimer, m_iBlackmailerState})
        out.I32(v);
    SaveObjectHandle(m_hCover, out);
    out.I32(m_iChosenBridge);
    out.I32(m_iCarTimer);
    out.U8(m_bEscaped);
    const int32_t gazers = std::clamp(m_iGazerCount, 0, kMaxGazers);
    out.I32(gazers);
    for (int32_t i = 0; i < gazers; ++i)
        SavePersonHandle(m_Gazers[i].m_hGazer, out);
    out.I32(m_iGazerTimer);
    SaveCarHandle(m_hWreck, out);
    out.I32(m_iTrappedX);
    out.I32(m_iTrappedY);
    SavePersonHandle(m_hTrapped, out);
    SaveCarHandle(m_hBlastCar, out);
    SaveHouseHandle(m_hBlastHouse, out);
    SaveCarHandle(m_hJamCar, out);
    SaveCarHandle(m_hAccidentCar, out);
    SavePersonHandle(m_hAccidentPerson, out);
    out.U8(m_bJamCarExploded);
    out.U8(m_bJamCleared);
    out.U8(m_bFireHintDone);
    return !out.Failed();
}

bool CMission07::Load(Platform::BinaryReader& in) {
    // The base class's data comes first, as in Save. The bridge count is read against kMaxBridges
    // before it is used to index m_Bridges.
    if (!CBaseMission::Load(in) || !ReadSavedCount(in, kMaxBridges, m_iBridgeCount))
        return false;
    for (int32_t i = 0; i < m_iBridgeCount; ++i) {
        LoadObjectHandle(m_Bridges[i].m_hPartA, in);
        LoadObjectHandle(m_Bridges[i].m_hPartB, in);
        LoadObjectHandle(m_Bridges[i].m_hPartC, in);
        // The lookups between the reads take nothing from the stream, so the values keep the order
        // of Save. A null source is passed here where Init passes kSource.
        if (in.Failed() || !FindBridgePieces(i, nullptr))
            return false;
    }
    if (!FindLevelSides(nullptr))
        return false;
    LoadPersonHandle(m_hBlackmailer, in);
    for (int32_t* v : {&m_iWaitTimer, &m_iPathBTimer, &m_iLingerTimer, &m_iWatchTimer})
        *v = in.I32();
    if (in.Failed() || !FindBlackmailerPaths(nullptr))
        return false;
    // Assigned without SetBlackmailerState, which would restart the timers just read and replace
    // his orders.
    m_iBlackmailerState = in.I32();
    LoadObjectHandle(m_hCover, in);
    m_iChosenBridge = in.I32();
    m_iCarTimer = in.I32();
    m_bEscaped = in.U8();
    if (in.Failed() || !ReadSavedCount(in, kMaxGazers, m_iGazerCount))
        return false;
    for (int32_t i = 0; i < m_iGazerCount; ++i) {
        CMission07Gazer& g = m_Gazers[i];
        LoadPersonHandle(g.m_hGazer, in);
        g.m_pPath = nullptr;
        if (in.Failed())
            return false;
        // An onlooker who no longer exists keeps a null path and is skipped later; for one who
        // does exist, a missing path makes the load fail.
        if (const CBaseObject* gazer = g.m_hGazer.Object())
            if (!(g.m_pPath = FindLevelPath(nullptr, gazer->GetName())))
                return false;
    }
    m_iGazerTimer = in.I32();
    LoadCarHandle(m_hWreck, in);
    m_iTrappedX = in.I32();
    m_iTrappedY = in.I32();
    LoadPersonHandle(m_hTrapped, in);
    LoadCarHandle(m_hBlastCar, in);
    LoadHouseHandle(m_hBlastHouse, in);
    if (in.Failed() || !(m_pJamCheck = FindLevelWaitPoint(nullptr, "staucheck")))
        return false;
    LoadCarHandle(m_hJamCar, in);
    LoadCarHandle(m_hAccidentCar, in);
    LoadPersonHandle(m_hAccidentPerson, in);
    if (in.Failed() || !(m_pHighway = FindLevelPath(nullptr, "highway_1")))
        return false;
    m_bJamCarExploded = in.U8();
    m_bJamCleared = in.U8();
    m_bFireHintDone = in.U8();
    // The last flags are covered by this test, so a stream that ends early is reported as a failed
    // load.
    return !in.Failed();
}
