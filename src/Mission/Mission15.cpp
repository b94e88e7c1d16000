/*
 * Runs a mission in two phases around one countdown. Init gathers breaches, gate leaves, switches,
 * water areas and barrels from the level by name, and until the countdown ends the player's
 * actions seal breaches and close gates. Update then calls Flood once: a broken defence sets the
 * flag that IsFailed reads, while a holding one swaps the level and recreates the barrels for the
 * second phase. From there Update lets the barrels drift, and IsAccomplished waits until no
 * swimming barrel and no injured are left. The breach tables are static and hold level slots, so
 * they are looked up again after a level swap or a load.
 */
#include "Mission/Mission15.h"

#include "Base/Helper.h"
#include "Base/Log.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionHelpers.h"
#include "Mission/MissionSaveHelpers.h"
#include "Mission/MissionScreens.h"
#include "Platform/Clock.h"
#include "Platform/Random.h"
#include "Platform/Stream.h"
#include "Platform/Text.h"
#include "Skill/ObjectMissionSkills.h"
#include "Skill/SkillKinds.h"
#include "Skill/SkillRegistry.h"
#include "Sound/SoundManager.h"
#include "Sound/VideoPlayer.h"
#include "Units/Car/Car.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "Units/UnitKinds.h"
#include "World/BaseObject.h"
#include "World/BaseType.h"
#include "World/Environment/Environment.h"
#include "World/Spot.h"
#include "World/TypeHolder.h"
#include "World/VObject.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr const char* kSource = "src/Mission/Mission15";
constexpr const char* kTitle = "Bruch des Hauptdeichs!";

constexpr int32_t kZone = 3;
constexpr int32_t kGateSound = 102;
constexpr int32_t kHintFlags = 1;
constexpr int32_t kHiddenLayer = 1;
constexpr int32_t kGroundLayer = 0;
constexpr int32_t kInVehicleLayer = 1;
constexpr int32_t kPlayOnce = 3;
constexpr int32_t kPlayBackward = 4;
constexpr int32_t kStill = 0;
constexpr int32_t kF110 = 9, kF110WithObj = 11, kF116 = 17;
constexpr int32_t kLandingSpot = 1;
constexpr int32_t kFreeRadius = 200;
constexpr int32_t kAllSides = 15;
constexpr int32_t kSwimmingClass = 4;
constexpr int32_t kPushSlot = 3;
constexpr int32_t kMaxSandbags = 99;

// Compared with m_iTicks, where GetScore counts 1200 ticks as a minute: the hints fall at minutes
// 7, 18, 26 and 35, and kFiveMinutesTick at minute 25.
constexpr int32_t kDikeHintTick = 8400, kStormHintTick = 21600, kGateHintTick = 31200, kBarrelHintTick = 42000;
constexpr int32_t kFiveMinutesTick = 30000;

// The breaches by table, as the level names them.
constexpr const char* kNamesA[] = {"11", "12", "26", "27", "28", "29"};
constexpr const char* kNamesB[] = {"18", "19", "20", "21"};
constexpr const char* kNamesC[] = {"7", "8", "9", "10"};
constexpr const char* kNamesD[] = {"63", "64", "65", "66", "67"};
constexpr const char* kNamesE[] = {"70", "71", "72", "73"};

// The variable is never read; its initialiser is what matters, as it registers the factory for
// mission 15 during static initialisation.
[[maybe_unused]] const bool g_bRegistered = RegisterMissionClass(15, []() -> CBaseMission* { return new CMission15; });

CEnvironment* World() { return GetGameWorld(); }
// A slot can be null, or be there and hold no object; both come out as null, so callers need one
// test.
CBaseObject* In(CBaseObject** slot) { return slot ? *slot : nullptr; }
bool NameIs(const CBaseObject* o, const char* name) { return o && Platform::EqualsNoCase(o->m_pName, name); }
// Keeps a negative counter from cancelling a positive one when IsAccomplished adds them up: -1 and
// 1 give 1, not 0.
int32_t N(int32_t v) { return std::max(v, 0); }

// The world of a step: the game screen's, also while another screen is current.
class CGameWorldScope : public CCurrentWorldScope {
public:
    CGameWorldScope() : CCurrentWorldScope(GetGameWorld()) {}
};

// IsBreachSealed is false for a null slot, so a breach missing from the level counts as open here
// and in AllOpen.
template <size_t N> bool AnyOpen(CBaseObject** const (&table)[N]) {
    return std::any_of(std::begin(table), std::end(table),
                       [](CBaseObject** b) { return !CMission15::IsBreachSealed(b); });
}
template <size_t N> bool AllOpen(CBaseObject** const (&table)[N]) {
    return std::all_of(std::begin(table), std::end(table),
                       [](CBaseObject** b) { return !CMission15::IsBreachSealed(b); });
}

// Named level objects by table; each missing one is said when asked.
template <size_t N> bool FindTable(CBaseObject** (&table)[N], const char* const (&names)[N], bool report) {
    // The loop goes on after a miss, so every entry is overwritten and none keeps a slot of an
    // earlier level; what isn't found becomes null.
    CEnvironment* world = World();
    bool ok = true;
    for (size_t i = 0; i < N; ++i) {
        table[i] = world ? world->FindObject(names[i]) : nullptr;
        if (!table[i] && report)
            ok = ReportMissing(kSource, "breach", names[i]);
        else if (!table[i])
            ok = false;
    }
    return ok;
}

CBaseObject** FindNamed(const std::string& name) {
    CEnvironment* world = World();
    return world ? world->FindObject(name) : nullptr;
}

// Returns slots rather than objects, because Save writes them as slot indexes. Empty places below
// the high water mark drop out, since NameIs is false for null.
std::vector<CBaseObject**> SceneryNamed(const char* name) {
    std::vector<CBaseObject**> list;
    if (CEnvironment* world = World()) {
        CObjectTable<CBaseObject>& table = world->VObjects();
        for (int32_t i = 0; i < table.GetHighWater(); ++i)
            if (NameIs(table.At(i), name))
                list.push_back(table.Slot(i));
    }
    return list;
}

// Slots that are empty or hold something other than a CVObject are passed over, and an empty list
// means nothing is in the water.
bool InsideAny(const std::vector<CBaseObject**>& water, int32_t x, int32_t y) {
    return std::any_of(water.begin(), water.end(), [&](CBaseObject** slot) {
        const CVObject* area = dynamic_cast<const CVObject*>(In(slot));
        return area && IsPointInPolygon(area->m_Outline, x, y);
    });
}

// A gate leaf put out of the way: not drawn, on the layer nothing collides with.
void PutAside(CBaseObject* leaf) {
    if (!leaf)
        return;
    leaf->AttachTo(nullptr, false);
    leaf->m_iLayer = kHiddenLayer;
}

CObjectType* BarrelType(const std::string& name) {
    return g_pTypeHolder ? g_pTypeHolder->LoadObjectType(name, "MissionSpecials", kOnDemand) : nullptr;
}

} // namespace

// Shared by all instances so that the static breach tests work without a mission object. They
// outlive a mission, so Init, Flood and Load each fill them anew.
CBaseObject** CMission15::s_BreachesA[6] = {};
CBaseObject** CMission15::s_BreachesB[4] = {};
CBaseObject** CMission15::s_BreachesC[4] = {};
CBaseObject** CMission15::s_BreachesD[5] = {};
CBaseObject** CMission15::s_BreachesE[4] = {};

CMission15::CMission15() { m_iMissionNumber = 15; }

// Goes by the type's name, ignoring case, and not by the object's own name; the tables above and
// the sandbag lookup use the latter.
bool CMission15::IsDykeBreach(CBaseObject** target) {
    const CBaseObject* t = target ? *target : nullptr;
    if (!t || t->m_iKind != kKindObject || !t->m_pType)
        return false;
    for (const char* name : {"defekt_a", "defekt_a2", "defekt_b", "defekt_b2"})
        if (Platform::EqualsNoCase(t->m_pType->m_pName, name))
            return true;
    return false;
}

// Almost the opposite of IsBreachSealed: breach "11" needs sandbags until the object "s11" exists
// and is visible. With no target or no world the answer is true.
bool CMission15::NeedsSandbags(CBaseObject** target) {
    const CBaseObject* t = target ? *target : nullptr;
    CEnvironment* world = GetGameWorld();
    if (!t || !world)
        return true;
    CBaseObject** bags = world->FindObject("s" + std::string(t->GetName()));
    return !(bags && *bags && (*bags)->m_bVisible);
}

// Nothing is stored on the breach itself. Its state is the visibility of the object named "s" plus
// the breach's name, so "18" is sealed once "s18" is visible. A null breach or missing sandbags
// give false, which the flood tests read as open.
bool CMission15::IsBreachSealed(CBaseObject** breach) {
    const CBaseObject* b = In(breach);
    if (!b)
        return false;
    const CBaseObject* bags = In(FindNamed("s" + std::string(b->GetName())));
    return bags && bags->m_bVisible;
}

// The countdown starts at kFloodTicks; Update takes its reaching 0 as the arrival of the flood.
bool CMission15::Setup() {
    SetUpMission(*this, kTitle, "mission15", "mi15", 2, 30000);
    m_iCountdown = kFloodTicks;
    m_bCountdownOn = 1;
    return true;
}

bool CMission15::FindBreaches(bool report) {
    // Every table is looked up, so that each missing breach is said.
    bool ok = FindTable(s_BreachesA, kNamesA, report);
    // The call stands to the left of && so that it runs even when ok is already false; the other
    // way round, a miss in one table would leave the later ones unfilled.
    ok = FindTable(s_BreachesB, kNamesB, report) && ok;
    ok = FindTable(s_BreachesC, kNamesC, report) && ok;
    ok = FindTable(s_BreachesD, kNamesD, report) && ok;
    return FindTable(s_BreachesE, kNamesE, report) && ok;
}

// A missing object makes the result false but doesn't stop the search, so one run reports
// everything that is absent.
bool CMission15::Init() {
    CEnvironment* world = World();
    if (!world)
        return false;
    // The tests of the flood read every breach, leaf and switch: a level without one fails.
    bool ok = FindBreaches(true);

    m_Barrels.clear();
    CObjectTable<CBaseObject>& objects = world->Objects();
    for (int32_t i = 0; i < objects.GetHighWater(); ++i) {
        CBaseObject* o = objects.At(i);
        if (!o)
            continue;
        // The casts drop the fraction, so the light matches anywhere from 5812 up to 5813 in x and
        // from 1407 up to 1408 in y.
        if (o->m_pType && Platform::EqualsNoCase(o->m_pType->m_pName, "BigOneLight") &&
            static_cast<int32_t>(o->m_fPosX) == 5812 && static_cast<int32_t>(o->m_fPosY) == 1407)
            o->m_bVisible = 0;
        // The id is kept beside the slot, so that OnAction18 can tell this barrel from another
        // object found in the same slot.
        if (NameIs(o, "Fass"))
            m_Barrels.push_back({objects.Slot(i), o->m_iId});
    }
    m_iBarrelCount = static_cast<int32_t>(m_Barrels.size());

    // Hidden sandbags mean an open breach, so this opens them all at the start. The breach names
    // in the tables run from 7 to 73, inside this range; a breach numbered above 99 would need a
    // higher limit.
    for (int32_t n = 1; n <= kMaxSandbags; ++n)
        if (CBaseObject* bags = In(FindNamed(FormatName("s%d", n))))
            bags->m_bVisible = 0;

    m_pWaterA = SceneryNamed("WasserA");
    m_pWaterB = SceneryNamed("WasserB");
    m_iWaterACount = static_cast<int32_t>(m_pWaterA.size());
    m_iWaterBCount = static_cast<int32_t>(m_pWaterB.size());

    // The index ties a gate together: Left3, Right3 and Switch3 belong to entry 3, and
    // IsDefenceBroken relies on the same numbers. Gates start open, with their leaves put aside.
    for (int32_t i = 0; i < kGates; ++i) {
        const std::string left = FormatName("Left%d", i), right = FormatName("Right%d", i),
                          sw = FormatName("Switch%d", i);
        m_pGateLeft[i] = FindNamed(left);
        m_pGateRight[i] = FindNamed(right);
        m_pGateSwitch[i] = FindNamed(sw);
        if (!m_pGateLeft[i])
            ok = ReportMissing(kSource, "gate leaf", left.c_str());
        if (!m_pGateRight[i])
            ok = ReportMissing(kSource, "gate leaf", right.c_str());
        if (!m_pGateSwitch[i])
            ok = ReportMissing(kSource, "gate switch", sw.c_str());
        PutAside(In(m_pGateLeft[i]));
        PutAside(In(m_pGateRight[i]));
        m_bGateClosed[i] = 0;
    }
    return ok;
}

// What a unit gets depends on the phase. The F116 can load barrels only after the flood, while a
// player's person gets the switch skill only before it, when there are gates to work. The F110 has
// both loading skills in either phase, and its loaded form can only drop sand.
void CMission15::AddMissionSkills(CBaseObject** unit) {
    CMovedObject* moved = unit && *unit ? dynamic_cast<CMovedObject*>(*unit) : nullptr;
    if (!moved)
        return;
    if (const CCar* car = AsCar(moved)) {
        const int32_t number = CarTypeNumber(car);
        if (number == kF110 || (number == kF116 && m_bFlooded))
            moved->AddSkill(GetSkillOf<CSkill_M15_LoadUpBarrel>(), {28, 29});
        if (number == kF110)
            moved->AddSkill(GetSkillOf<CSkill_M15_LoadUpSand>(), {30, 31});
        if (number == kF110WithObj)
            moved->AddSkill(GetSkillOf<CSkill_M15_DropSand>(), {20, 21});
        return;
    }
    const CPerson* person = AsPerson(moved);
    if (person && person->m_iRole == kRolePlayer && !m_bFlooded)
        moved->AddSkill(GetSkillOf<CSkill_UseDoor>(), {32});
}

// The hints test for an exact tick, so each gets one chance; if its condition doesn't hold at that
// tick, it isn't made up for later.
bool CMission15::Update() {
    if (!m_bFlooded) {
        if (m_iTicks == kDikeHintTick && m_iBreachesSealed < 3)
            PlayMissionVoice("audio/voice/hints/M15_Deiche1.wav", kHintFlags);
        if (m_iTicks == kStormHintTick)
            PlayMissionVoice("audio/voice/hints/M15_SturmFlut1.wav", kHintFlags);
        if (m_iTicks == kGateHintTick &&
            std::any_of(std::begin(m_bGateClosed), std::end(m_bGateClosed), [](uint8_t closed) { return closed == 0; }))
            PlayMissionVoice("audio/voice/hints/M15_Deichtore1.wav", kHintFlags);
    } else if (m_iTicks == kBarrelHintTick && m_iBarrelsHandled == 0) {
        PlayMissionVoice("audio/voice/hints/M15_Giftfaesser1.wav", kHintFlags);
    }
    if (m_iTicks == kFiveMinutesTick && !m_bFlooded)
        ShowMissionMessage("Die Flutwelle erreicht uns in 5 Minuten!");
    if (m_bFlooded)
        UpdateFloatingBarrels();
    else
        UpdateOpeningGates();
    // Flood sets either m_bFlooded or m_bDefencesBroken, and both are tested here because the
    // countdown stays at 0 afterwards; without them the flood would run again at every update.
    if (m_iCountdown == 0 && !m_bFlooded && !m_bDefencesBroken)
        Flood();
    return true;
}

void CMission15::UpdateFloatingBarrels() {
    CGameWorldScope scope;
    const double t = static_cast<double>(Platform::Clock::GetTickCount());
    for (size_t i = 0; i < m_Barrels.size(); ++i) {
        CBaseObject* barrel = m_Barrels[i].Object();
        // Left alone are barrels on the vehicle layer, those with actions under way and those of
        // the land type; moving them here would work against whatever holds or moves them.
        if (!barrel || barrel->m_iLayer == kInVehicleLayer || barrel->GetActionCount() != 0 ||
            (barrel->m_pType && Platform::EqualsNoCase(barrel->m_pType->m_pName, "WasteBarrel01")))
            continue;
        // The offset of 1000 per index shifts each barrel's wave, so that neighbours don't sway in
        // step.
        const double phase = t + 1000.0 * static_cast<double>(i);
        // Each update moves a barrel by at most 0.125 per axis. The divisors differ, giving waves
        // of about 11900 clock ticks in x and 14450 in y, so the path doesn't settle into a simple
        // line. The y step already uses the new x.
        const float x = barrel->m_fPosX + static_cast<float>(0.125 * std::sin((phase - barrel->m_fPosY) / 1900.0));
        const float y = barrel->m_fPosY + static_cast<float>(0.125 * std::cos((phase - x) / 2300.0));
        barrel->SetPosition(x, y, true, 0);
        barrel->AddPushVector(kPushSlot, x, y, Platform::Rand() % 75);
    }
}

// Finishes what OnAction109 began. A gate is open once both leaves have played backward to frame
// 0; only then are they hidden and the flag cleared, so a gate still opening counts as closed in
// IsDefenceBroken.
void CMission15::UpdateOpeningGates() {
    for (int32_t i = 0; i < kGates; ++i) {
        if (!m_bGateClosed[i])
            continue;
        bool opened = true;
        for (CBaseObject** slot : {m_pGateLeft[i], m_pGateRight[i]}) {
            const CObject* leaf = AsThing(In(slot));
            // Frame 0 alone isn't enough, since a leaf that has just begun to close is at frame 0
            // too, but with kPlayOnce. A missing leaf doesn't hold the gate back.
            opened =
                opened && (!leaf || (leaf->m_bVisible && leaf->m_iFrame == 0 && leaf->m_iPlayMode == kPlayBackward));
        }
        if (!opened)
            continue;
        for (CBaseObject** slot : {m_pGateLeft[i], m_pGateRight[i]})
            if (CBaseObject* leaf = In(slot)) {
                leaf->m_bVisible = 0;
                leaf->m_iPlayMode = kStill;
                PutAside(leaf);
            }
        m_bGateClosed[i] = 0;
    }
}

// Gate 6 with table A, and gate 7 with tables D and E, must hold completely. Between them are two
// lines of which one is enough: gate 3 with table B, or table C. With gate 3 open the defence
// still holds if 7, 8, 9 and 10 are all sealed, but fails if only 9 is open.
bool CMission15::IsDefenceBroken() const {
    if (!m_bGateClosed[6] || AnyOpen(s_BreachesA))
        return true;
    if ((!m_bGateClosed[3] || AnyOpen(s_BreachesB)) && AnyOpen(s_BreachesC))
        return true;
    return AnyOpen(s_BreachesD) || AnyOpen(s_BreachesE) || !m_bGateClosed[7];
}

// The order matters: the defence is judged first, units in the water are dealt with while the old
// outlines exist, barrel places are noted, and only then is the level swapped and the barrels made
// anew.
void CMission15::Flood() {
    CEnvironment* world = World();
    if (!world)
        return;
    if (IsDefenceBroken()) {
        m_bDefencesBroken = 1;
        return;
    }
    CGameWorldScope scope;
    PlayVideo("mi15");
    m_bFlooded = 1;
    // True only if none of table C is sealed. A single sealed breach there selects the water areas
    // of list A, although the defence then still rests on gate 3 and table B.
    const bool wide = AllOpen(s_BreachesC);
    const std::vector<CBaseObject**>& water = wide ? m_pWaterB : m_pWaterA;
    auto inWater = [&](const CBaseObject& o) { return InsideAny(water, IntX(o), IntY(o)); };

    CObjectTable<CBaseObject>& cars = world->Cars();
    for (int32_t i = 0; i < cars.GetHighWater(); ++i)
        if (CBaseObject* car = cars.At(i); car && inWater(*car))
            world->DeleteCar(cars.Slot(i), false);
    CObjectTable<CBaseObject>& persons = world->Persons();
    CPersonType* drowning = g_pTypeHolder ? g_pTypeHolder->LoadPersonType("Civil - Drowning01", kOnDemand) : nullptr;
    for (int32_t i = 0; i < persons.GetHighWater(); ++i) {
        CPerson* person = AsPerson(persons.At(i));
        if (!person || !inWater(*person))
            continue;
        // Player persons in the water are removed. The others stay and become casualties: their
        // role changes even when the drowning type can't be loaded.
        if (person->m_iRole == kRolePlayer) {
            world->DeletePerson(persons.Slot(i), false);
            continue;
        }
        person->m_iRole = kRoleInWater;
        if (drowning)
            person->InitType(drowning);
    }

    // Where each barrel stood: 1 in the water, 2 on land, 0 gone.
    struct Place {
        int32_t where = 0, x = 0, y = 0;
    };
    // Indexed like m_Barrels, so that each barrel can be put back at its own place; an entry left
    // at 0 belongs to a barrel already gone.
    std::vector<Place> places(m_Barrels.size());
    for (size_t i = 0; i < m_Barrels.size(); ++i)
        if (const CBaseObject* barrel = m_Barrels[i].Object()) {
            const int32_t x = IntX(*barrel), y = IntY(*barrel);
            places[i] = {InsideAny(water, x, y) ? 1 : 2, x, y};
        }

    // The same condition as wide, so map and water areas agree. It has to be settled before the
    // swap, because the sandbags it looks at belong to the old level.
    const bool b = !std::any_of(std::begin(s_BreachesC), std::end(s_BreachesC), IsBreachSealed);
    ExchangeLevelKeepingUnits(m_iMissionNumber, b ? "level/mission15b.klf" : "level/mission15a.klf",
                              b ? "level/mission15b_map" : "level/mission15a_map");
    // The old level's objects are gone: gates, water and breaches point nowhere now.
    std::fill(std::begin(m_pGateLeft), std::end(m_pGateLeft), nullptr);
    std::fill(std::begin(m_pGateRight), std::end(m_pGateRight), nullptr);
    std::fill(std::begin(m_pGateSwitch), std::end(m_pGateSwitch), nullptr);
    m_pWaterA.clear();
    m_pWaterB.clear();
    m_iWaterACount = m_iWaterBCount = 0;
    // Looks the names up in the new level; breaches it doesn't have become null without a report.
    FindBreaches(false);

    for (size_t i = 0; i < m_Barrels.size(); ++i) {
        // Cleared first, so a barrel that was gone or can't be created leaves an empty handle. The
        // vector keeps its length, which m_iBarrelCount and Save depend on.
        m_Barrels[i] = {};
        const Place& p = places[i];
        if (p.where == 0)
            continue;
        CObjectType* type = nullptr;
        if (p.where == 1) {
            char name[32];
            // Picks one of sixteen types, WasteBarrelSwim00 to WasteBarrelSwim15. IsAccomplished
            // recognises barrels still to be recovered by the part before the digits.
            std::snprintf(name, sizeof name, "WasteBarrelSwim%02d", Platform::Rand() % 16);
            type = BarrelType(name);
            if (type)
                type->m_iPassClass = kSwimmingClass;
        } else {
            // Barrels on land get the type that neither drifts in UpdateFloatingBarrels nor holds
            // up IsAccomplished.
            type = BarrelType("WasteBarrel01");
        }
        CBaseObject** slot = type ? world->CreateObject(type, float(p.x), float(p.y)) : nullptr;
        CObject* barrel = AsThing(In(slot));
        if (!barrel)
            continue;
        barrel->SetName("Fass");
        m_Barrels[i] = {slot, barrel->m_iId};
        if (p.where == 1) {
            // Scatters the barrel by -99 to +100 in each axis before a free spot is sought around
            // that point.
            int32_t x = p.x + 100 - Platform::Rand() % 200;
            int32_t y = p.y + 100 - Platform::Rand() % 200;
            barrel->FindFreeSpot(x, y, kFreeRadius, kAllSides);
            barrel->SetPosition(float(x), float(y), true, 0);
        }
    }
    m_iCountdown = 0;
    m_bCountdownOn = 0;
}

// One switch works both ways: it closes an open gate and starts opening a closed one. Using it
// again while the leaves are opening only repeats the backward play.
void CMission15::OnAction109(CBaseObject** unit, CBaseObject** gate) {
    (void)unit;
    const CBaseObject* sw = In(gate);
    if (!sw || IsGateLocked())
        return;
    // The switch's number is the gate's index. If no name matches, i ends at kGates, both leaves
    // become null and the method returns before m_bGateClosed is read with it.
    int32_t i = 0;
    while (i < kGates && !NameIs(sw, FormatName("Switch%d", i).c_str()))
        ++i;
    CObject* left = AsThing(In(i < kGates ? m_pGateLeft[i] : nullptr));
    CObject* right = AsThing(In(i < kGates ? m_pGateRight[i] : nullptr));
    if (!left || !right)
        return;
    if (m_bGateClosed[i]) {
        left->m_iPlayMode = right->m_iPlayMode = kPlayBackward;
        return;
    }
    // The leaves must be on the ground layer before the overlap test, as on the hidden layer they
    // collide with nothing. If something stands in the way they go back, and the gate stays open.
    for (CObject* leaf : {left, right}) {
        leaf->m_iLayer = kGroundLayer;
        leaf->AttachTo(nullptr, false);
    }
    if (left->GetOverlappingObject() || right->GetOverlappingObject()) {
        left->m_iLayer = right->m_iLayer = kHiddenLayer;
        return;
    }
    for (CObject* leaf : {left, right}) {
        leaf->m_iFrame = 0;
        leaf->m_iPlayMode = kPlayOnce;
        leaf->m_bVisible = 1;
    }
    // Set as soon as closing begins, so the gate counts as closed for the flood while its leaves
    // are still moving.
    m_bGateClosed[i] = 1;
    if (g_pSoundManager)
        g_pSoundManager->PlaySound(kGateSound, kZone, 0, left);
    PlayMissionVoice("audio/voice/messages/DeichtorZu1.wav");
}

// Showing the sandbags is what seals the breach for all the tests. The counter serves the dyke
// hint in Update, which is left out from three sealed breaches on.
void CMission15::OnAction111(CBaseObject** unit, CBaseObject** target) {
    (void)unit;
    const CBaseObject* breach = In(target);
    CBaseObject* bags = breach ? In(FindNamed("s" + std::string(breach->GetName()))) : nullptr;
    if (!bags)
        return;
    bags->m_bVisible = 1;
    PlayMissionVoice("audio/voice/messages/DeichAbgedichtet1.wav");
    ++m_iBreachesSealed;
}

// The load is detached and put on the ground layer before the search for a free spot. The boat's
// handle is cleared only once a place is found; otherwise the load is attached again and the boat
// keeps it.
void CMission15::OnAction136(CBaseObject** unit) {
    CCar* boat = AsCar(In(unit));
    CEnvironment* world = World();
    if (!boat || !world)
        return;
    const CSpot* spot = world->FindSpotAt(kLandingSpot, IntX(*boat), IntY(*boat));
    CObject* load = AsThing(In(boat->GetCarriedObject()));
    if (!spot || !load)
        return;
    CGameWorldScope scope;
    load->AttachTo(nullptr, false);
    load->m_iLayer = kGroundLayer;
    int32_t x = spot->m_iX, y = spot->m_iY;
    if (load->FindFreeSpot(x, y, kFreeRadius, kAllSides)) {
        load->SetPosition(float(x), float(y), false, 0);
        boat->m_hCarried = SHeldHandle();
    } else {
        load->AttachTo(boat->m_ppHandle, true);
    }
}

void CMission15::OnAction18(CBaseObject** unit, CBaseObject** none) {
    (void)none;
    const CBaseObject* exploded = In(unit);
    if (!exploded)
        return;
    // Slot and id must both match. A destroyed barrel also counts as handled, which silences the
    // barrel hint, while the third destroyed one loses the mission.
    if (std::any_of(m_Barrels.begin(), m_Barrels.end(),
                    [&](const SObjectHandle& h) { return h.slot == unit && h.id == exploded->m_iId; })) {
        ++m_iBarrelsDestroyed;
        ++m_iBarrelsHandled;
    }
}

// The barrel must still be on the car when this runs, since it is found through the carried
// object.
void CMission15::OnAction22(CBaseObject** unit) {
    const CCar* car = AsCar(In(unit));
    if (car && NameIs(In(car->GetCarriedObject()), "Fass"))
        ++m_iBarrelsHandled;
}

// Can't succeed before the flood. After it, the barrel's type is tested and not its place, so a
// swimming barrel that was loaded or landed still holds the mission open until it is gone.
bool CMission15::IsAccomplished() {
    if (!m_bFlooded)
        return false;
    if (N(CurrentInjuredCivils) + N(CurrentInjuredRole3) + N(CurrentInjuredTaskforce) > 0)
        return false;
    return std::none_of(m_Barrels.begin(), m_Barrels.end(), [](const SObjectHandle& h) {
        const CBaseObject* barrel = h.Object();
        const std::string* type = barrel && barrel->m_pType ? &barrel->m_pType->m_pName : nullptr;
        return type && type->size() >= 15 &&
               Platform::EqualsNoCase(std::string_view(*type).substr(0, 15), "WasteBarrelSwim");
    });
}

// Ten dead civilians are still allowed and the eleventh loses, as does the third destroyed barrel.
// A broken defence loses at once.
bool CMission15::IsFailed() {
    if (m_bDefencesBroken) {
        // Asked again every frame once lost: the video plays once.
        if (!m_bFlooded && !m_bLossVideoPlayed) {
            m_bLossVideoPlayed = 1;
            PlayVideo("mi15");
        }
        return true;
    }
    return CurrentDeadCivils > 10 || m_iBarrelsDestroyed >= 3;
}

const char* CMission15::GetFailureText() {
    if (m_bDefencesBroken) {
        // The literals are split after \xfc because the following "be" are hex digits and would be
        // read as part of the escape.
        if (m_bFlooded)
            return "Die Stadt wurde \xfc"
                   "berflutet";
        // The power station is named first: if its own breaches are open, its text is shown even
        // when the city's line has failed too. With those sealed, gate 7 decides between the two
        // texts.
        if (AnyOpen(s_BreachesD) || AnyOpen(s_BreachesE))
            return "Das Atomkraftwerk wurde \xfc"
                   "berflutet";
        if (m_bGateClosed[7])
            return "Die Stadt wurde \xfc"
                   "berflutet";
        return "Das Atomkraftwerk wurde \xfc"
               "berflutet";
    }
    if (CurrentDeadCivils > 10)
        return "Es gab zu viele Todesopfer";
    if (m_iBarrelsDestroyed >= 3)
        return "Es kamen zu viele Giftf\xe4sser zu Schaden";
    return "Unbekannt";
}

int32_t CMission15::GetScore() {
    const int32_t minutes = m_iTicks / 1200;
    // Five points for each full minute under 40, held between 0 and 50: up to minute 30 gives 50,
    // 43200 ticks are 36 minutes and give 20, and from minute 40 on there are none.
    const int32_t timePoints = std::clamp((40 - minutes) * 10 / 2, 0, 50);
    const int32_t moneyPoints = MoneyPoints(*this, 20200, 196);
    return timePoints + moneyPoints;
}

// Load reads the fields in exactly this order. Gates and water are written only before the flood,
// because Flood empties them, and m_bFlooded goes first so that Load knows whether they follow.
bool CMission15::Save(Platform::BinaryWriter& out) {
    if (!CBaseMission::Save(out))
        return false;
    out.U8(m_bFlooded);
    if (!m_bFlooded)
        for (int32_t i = 0; i < kGates; ++i) {
            WriteSlotIndex(out, kKindObject, m_pGateLeft[i]);
            WriteSlotIndex(out, kKindObject, m_pGateRight[i]);
            WriteSlotIndex(out, kKindObject, m_pGateSwitch[i]);
            out.U8(m_bGateClosed[i]);
        }
    out.I32(m_iBarrelsDestroyed);
    out.I32(m_iBarrelsHandled);
    out.I32(m_iBarrelCount);
    // A barrel that is gone still writes an entry, so the number of entries matches the count
    // before them.
    for (const SObjectHandle& h : m_Barrels)
        WriteSlotIndex(out, kKindObject, h.IsValid() ? h.slot : nullptr);
    if (!m_bFlooded) {
        for (const std::vector<CBaseObject**>* list : {&m_pWaterA, &m_pWaterB}) {
            out.I32(static_cast<int32_t>(list->size()));
            for (CBaseObject** slot : *list)
                WriteSlotIndex(out, kKindVObject, slot);
        }
    }
    out.U8(m_bDefencesBroken);
    out.I32(m_iBreachesSealed);
    return !out.Failed();
}

bool CMission15::Load(Platform::BinaryReader& in) {
    if (!CBaseMission::Load(in))
        return false;
    m_bFlooded = in.U8();
    // Runs for a flooded save too, where it reads nothing but clears slots and flags left from an
    // earlier state.
    for (int32_t i = 0; i < kGates; ++i) {
        m_pGateLeft[i] = m_pGateRight[i] = m_pGateSwitch[i] = nullptr;
        m_bGateClosed[i] = 0;
        if (m_bFlooded)
            continue;
        m_pGateLeft[i] = ReadSlotIndex(in, kKindObject);
        m_pGateRight[i] = ReadSlotIndex(in, kKindObject);
        m_pGateSwitch[i] = ReadSlotIndex(in, kKindObject);
        m_bGateClosed[i] = in.U8() != 0 ? 1 : 0;
    }
    m_iBarrelsDestroyed = in.I32();
    m_iBarrelsHandled = in.I32();
    // The count is checked against the table's limit before it sizes the vector, so a damaged save
    // can't ask for a huge allocation.
    if (!ReadSavedCount(in, kMaxObjects, m_iBarrelCount))
        return false;
    m_Barrels.assign(static_cast<size_t>(m_iBarrelCount), {});
    for (SObjectHandle& h : m_Barrels)
        h = ReadSlotHandle(in, kKindObject);
    m_pWaterA.clear();
    m_pWaterB.clear();
    m_iWaterACount = m_iWaterBCount = 0;
    if (!m_bFlooded) {
        // The pairs hold pointers to the members, so count and list are filled in place although
        // the loop variable is a copy.
        for (auto [count, list] : {std::pair{&m_iWaterACount, &m_pWaterA}, std::pair{&m_iWaterBCount, &m_pWaterB}}) {
            if (!ReadSavedCount(in, kMaxVObjects, *count))
                return false;
            list->assign(static_cast<size_t>(*count), nullptr);
            for (CBaseObject**& slot : *list)
                slot = ReadSlotIndex(in, kKindVObject);
        }
    }
    m_bDefencesBroken = in.U8();
    m_iBreachesSealed = in.I32();
    // Counted once a sealed breach or a barrel: never below 0, and far from the int limit.
    constexpr int32_t kMaxCounted = 1 << 24;
    // A bad value marks the reader as failed, so that the one test below covers it together with
    // read errors.
    for (int32_t v : {m_iBarrelsDestroyed, m_iBarrelsHandled, m_iBreachesSealed})
        if (v < 0 || v > kMaxCounted)
            in.Fail();
    if (in.Failed())
        return false;
    // The breaches aren't in the save; they are found again by name, and a missing one doesn't
    // make the load fail.
    FindBreaches(false);
    return true;
}
