/*
 * Runs the train crash: windows to open, persons trapped in a hole, debris and a wagon for the
 * crane, live wires, a flooding canal and a bridge that falls on a timer. Init looks up the
 * level's objects by name and fails if a required one is missing; BuildWindows derives the window
 * table from object names, at the start and on loading. The Can methods tell whether a skill
 * applies, their partners queue a walk to a wait point with an action after it, and the On
 * callbacks change the state. Update plays hints and runs the flood and bridge countdowns, whose
 * results IsFailed reads.
 */
#include "Mission/Mission11.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Action/Actions/CareActions.h"
#include "Action/Actions/UnitPose.h"
#include "Base/Config.h"
#include "Base/FloorPolygon.h"
#include "Base/Helper.h"
#include "Base/Log.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionHelpers.h"
#include "Mission/MissionSaveHelpers.h"
#include "Platform/Random.h"
#include "Platform/Stream.h"
#include "Platform/Text.h"
#include "Skill/MedicalSkills.h"
#include "Skill/Mission11Skills.h"
#include "Skill/SkillRegistry.h"
#include "Sound/SoundManager.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "Units/UnitKinds.h"
#include "World/Environment/Environment.h"
#include "World/HelpSys.h"
#include "World/TypeHolder.h"
#include "World/WaitPoint.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

namespace {

constexpr const char* kSource = "src/Mission/Mission11";
constexpr const char* kTitle = "Hochgeschwindigkeitszug in Brücke gerast!";

constexpr int32_t kAppend = 4;
constexpr int32_t kZone = 3;
constexpr int32_t kBridgeSound = 105;
constexpr int32_t kWeirSound = 104;
constexpr int32_t kHiddenLayer = 3;
constexpr int32_t kGroundLayer = 0;
constexpr int32_t kPlayBackward = 5;
constexpr int32_t kFreeRadius = 200;
constexpr int32_t kAllSides = 15;
constexpr int32_t kShearsMs = 4000;
constexpr int32_t kDebrisPull = 130;
constexpr int32_t kDebrisDirection = 10;
// How far the debris may lie from its recorded place, on each axis, and still count as unmoved.
constexpr int32_t kStartTolerance = 5;
constexpr int32_t kDogRuns = 8;
// Places in m_aWagons, one below the number in the level name: wagon_07 is record 6.
constexpr int32_t kWagon5 = 4, kWagon6 = 5, kWagon7 = 6, kWagon10 = 9;
constexpr int32_t kCraneTypeNumber = 13;
constexpr int32_t kPlayerMode = 2;
constexpr int32_t kPsychologist = 67;
constexpr int32_t kDogTrainer = 69, kDogTrainerWithDog = 70;
// A window name: "window_NN_M", with a "b" at its end when a person is trapped behind it.
constexpr size_t kWindowPrefix = 7, kWindowNumberAt = 10;

// The initialiser registers the factory for mission number 11; the variable exists only to run it.
[[maybe_unused]] const bool g_bRegistered = RegisterMissionClass(11, []() -> CBaseMission* { return new CMission11; });

CEnvironment* World() { return GetCurrentWorld(); }
float F(int32_t v) { return static_cast<float>(v); }
// Cuts towards zero: 12.9 becomes 12 and -12.9 becomes -12.
int32_t Trunc(float v) { return static_cast<int32_t>(v); }

bool IsObjectSlot(CBaseObject** target) { return target && *target && (*target)->m_iKind == kKindObject; }
bool NameIs(const CBaseObject* o, const char* name) { return o && Platform::EqualsNoCase(o->m_pName, name); }
bool NameBegins(const CBaseObject* o, const char* prefix) {
    const size_t n = std::char_traits<char>::length(prefix);
    return o && o->m_pName.size() >= n && Platform::EqualsNoCase(std::string_view(o->m_pName).substr(0, n), prefix);
}

bool NeedObject(const std::string& name, SObjectHandle& out) { return FindLevelObject(kSource, name.c_str(), out); }
// Looked up again on loading without a message.
bool FindWaitPoint(const std::string& name, CWaitPoint*& out, bool report) {
    out = FindLevelWaitPoint(report ? kSource : nullptr, name.c_str());
    return out != nullptr;
}

// Skips empty slots. The callback cannot end the walk, so one that wants to stop has to keep a
// flag and return early on the remaining calls.
template <class F> void ForEachObject(CObjectTable<CBaseObject>& table, F f) {
    for (int32_t i = 0; i < table.GetHighWater(); ++i)
        if (CBaseObject* o = table.At(i))
            f(table.Slot(i), o);
}

} // namespace

CMission11::CMission11() { m_iMissionNumber = 11; }

bool CMission11::Setup() {
    SetUpMission(*this, kTitle, "mission11", "mi11", 6, 25000);
    return true;
}

// What is looked up through NeedObject and FindWaitPoint is required: the first one missing ends
// Init with false and leaves the later fields as they were.
bool CMission11::Init() {
    CEnvironment* world = World();
    if (!world)
        return false;
    // Set before BuildWindows, which accepts wagon numbers from 1 to this count.
    m_iWagonCount = kWagons;
    for (int32_t n = 1; n <= kWagons; ++n) {
        m_aWagons[n - 1] = {};
        if (!NeedObject(FormatName("wagon_%02d", n), m_aWagons[n - 1].hWagon))
            return false;
    }
    // Has to follow the loop above, since it adds window indices to the wagon records that the
    // loop clears. It also hides the persons behind the windows.
    if (!BuildWindows(false))
        return false;
    m_bFailed = 0;
    if (!FindWaitPoint("crane_pos", m_pCranePos, true) || !FindWaitPoint("wagon_dest", m_pWagonDest, true))
        return false;
    m_bWagonLifted = 0;
    if (!NeedObject("debri_10", m_hDebris))
        return false;
    CObject* debris = AsThing(m_hDebris.Object());
    // Kept in whole coordinates, because DebrisAtStart compares truncated values.
    m_iDebrisStartX = Trunc(debris->m_fPosX);
    m_iDebrisStartY = Trunc(debris->m_fPosY);
    // The crane's general lift must not take it.
    debris->m_abFlags[6] = 0;
    if (!NeedObject("hole_04", m_hHole) || !NeedObject("hole_04_cap", m_hHoleCap) ||
        !FindWaitPoint("hole_04_wp", m_pHoleWaitPoint, true))
        return false;

    // Several persons share this name. They are kept in table order, which is also the order in
    // which FetchTrappedPerson brings them out; those beyond the limit are reported and not
    // hidden.
    m_iTrappedCount = 0;
    ForEachObject(world->Persons(), [this](CBaseObject** slot, CBaseObject* p) {
        if (!NameIs(p, "hole_04_person"))
            return;
        if (m_iTrappedCount >= kMaxTrapped) {
            ReportError(kSource, __LINE__, 0, "Too many persons \"%s\" (%d kept)", p->GetName(), kMaxTrapped);
            return;
        }
        m_aTrapped[m_iTrappedCount++] = {slot, p->m_iId};
        HideInLevel(p);
    });
    m_bHoleOpened = 0;

    // Each wire needs a wait point of its own name, the area in which UpdateSparkles injures
    // people. After the first missing one the remaining callbacks do nothing and Init fails.
    m_iSparkleCount = 0;
    bool sparklesFound = true;
    ForEachObject(world->Objects(), [&](CBaseObject** slot, CBaseObject* o) {
        if (!sparklesFound || !NameBegins(o, "sparkle_"))
            return;
        if (m_iSparkleCount >= kMaxSparkles) {
            ReportError(kSource, __LINE__, 0, "Too many wires \"%s\" (%d kept)", o->GetName(), kMaxSparkles);
            return;
        }
        SparkleRecord& r = m_aSparkles[m_iSparkleCount++];
        r.hSparkle = {slot, o->m_iId};
        r.bActive = 1;
        sparklesFound = FindWaitPoint(o->GetName(), r.pWaitPoint, true);
    });
    if (!sparklesFound)
        return false;
    if (!NeedObject("sparkleswitch", m_hSparkleSwitch) ||
        !FindWaitPoint("sparkleswitch_wp", m_pSparkleSwitchWaitPoint, true))
        return false;
    m_bPowerOn = 1;
    if (!NeedObject("wehr", m_hWeir) || !NeedObject("waterswitch", m_hWaterSwitch) ||
        !FindWaitPoint("waterswitch_wp", m_pWaterSwitchWaitPoint, true) || !NeedObject("hint", m_hHint))
        return false;
    // The flood runs from the first tick; closing the weir is what stops the countdown in Update.
    m_iFloodCountdown = kFloodTicks;
    m_bWaterFlowing = 1;
    if (!NeedObject("bridge_right", m_hBridgeRight) || !NeedObject("bridge_left", m_hBridgeLeft) ||
        !NeedObject("bridge_part", m_hBridgePart))
        return false;
    // The falling part stays hidden until UpdateBridge has brought this to 0.
    m_iBridgeCountdown = kBridgeTicks;
    m_bBridgeHit = 0;
    HideInLevel(m_hBridgePart.Object());

    // Wagon 10 lies under water.
    HideInLevel(m_aWagons[kWagon10].hWagon.Object());
    // Windows are objects of their own, so hiding the wagon does not cover them. DrainCanal shows
    // the same set again; whatever is added to one place has to be added to the other.
    for (int32_t i = 0; i < m_aWagons[kWagon10].iWindowCount; ++i)
        HideInLevel(m_aWindows[m_aWagons[kWagon10].aiWindows[i]].hWindow.Object());
    ForEachObject(world->Objects(), [](CBaseObject**, CBaseObject* o) {
        if (NameIs(o, "gah") || NameIs(o, "miscwin"))
            HideInLevel(o);
    });
    m_bMedicHintPlayed = m_bPowerHintPlayed = m_bShockHintPlayed = m_bCraneHintPlayed = m_bDogHintPlayed = 0;
    return true;
}

// Makes the window table and the wagons' index lists from the names in the object table. At the
// start it reports faults and hides the persons; on loading it is silent and reads from a person's
// layer whether he is still inside.
bool CMission11::BuildWindows(bool loading) {
    CEnvironment* world = World();
    if (!world)
        return false;
    // The counts are reset first, so that a second run replaces the table instead of adding to it.
    m_iWindowCount = 0;
    for (int32_t i = 0; i < m_iWagonCount; ++i)
        m_aWagons[i].iWindowCount = 0;
    bool ok = true;
    // A skipped window does not fail the build; the others are still recorded.
    auto skip = [loading](const CBaseObject* o, const char* why) {
        if (!loading)
            ReportError(kSource, __LINE__, 0, "Window \"%s\" skipped: %s", o->GetName(), why);
    };
    ForEachObject(world->Objects(), [&](CBaseObject** slot, CBaseObject* o) {
        const std::string& name = o->m_pName;
        if (!ok || name.size() < kWindowNumberAt || !NameBegins(o, "window_"))
            return;
        // The cast is needed because isdigit is undefined for a negative char, which a letter
        // outside ASCII can be.
        auto digit = [&](size_t at) { return at < name.size() && std::isdigit(static_cast<unsigned char>(name[at])); };
        // In "window_07_2b" places 7 and 8 give wagon 7, place 10 gives window 2, and the b at the
        // end marks a person.
        if (!digit(kWindowPrefix) || !digit(kWindowPrefix + 1) || !digit(kWindowNumberAt))
            return skip(o, "no wagon and window number");
        const int32_t wagon = (name[kWindowPrefix] - '0') * 10 + (name[kWindowPrefix + 1] - '0');
        const int32_t number = name[kWindowNumberAt] - '0';
        if (wagon < 1 || wagon > m_iWagonCount)
            return skip(o, "no such wagon");
        WagonRecord& w = m_aWagons[wagon - 1];
        // Both limits are array sizes, so this has to be tested before anything is stored.
        if (m_iWindowCount >= kMaxWindows || w.iWindowCount >= kMaxWagonWindows)
            return skip(o, "too many windows");
        // Built without the b at the end, because wait point and person carry the plain name:
        // window_07_2 for the object window_07_2b.
        const std::string place = FormatName("window_%02d_%d", wagon, number);
        WindowRecord r;
        r.hWindow = {slot, o->m_iId};
        r.iPerson = std::tolower(static_cast<unsigned char>(name.back())) == 'b' ? 1 : 0;
        r.iWagon = wagon - 1;
        r.iNumber = number;
        // Unlike a skipped window, a missing wait point fails the whole build; with ok false the
        // remaining callbacks return at once.
        if (!FindWaitPoint(place, r.pWaitPoint, !loading)) {
            ok = false;
            return;
        }
        SObjectHandle person;
        const bool found = (loading || r.iPerson) && FindPerson(place.c_str(), person);
        if (!loading) {
            if (r.iPerson && !found) {
                ok = ReportMissing(kSource, "person", place.c_str());
                return;
            }
            if (r.iPerson) {
                r.hPerson = person;
                HideInLevel(person.Object());
            }
        } else if (found && person.Object()->m_iLayer == kHiddenLayer) {
            // Still inside: the window was never opened.
            r.hPerson = person;
            person.Object()->m_bVisible = 0;
        } else {
            r.bOpened = 1;
        }
        // The wagon keeps the index of the record in m_aWindows, so the index must be noted before
        // the count moves on.
        w.aiWindows[w.iWindowCount++] = m_iWindowCount;
        m_aWindows[m_iWindowCount++] = r;
    });
    return ok;
}

// Chooses by type number; the number lists are sounds handed on with each skill. A car can only
// get the crane's skill and leaves before the person part.
void CMission11::AddMissionSkills(CBaseObject** unit) {
    CBaseObject* o = unit ? *unit : nullptr;
    CMovedObject* moved = dynamic_cast<CMovedObject*>(o);
    if (!moved)
        return;
    auto add = [moved](CSkill* skill, std::initializer_list<int32_t> sounds) {
        if (skill)
            moved->AddSkill(skill, sounds);
    };
    if (CCar* car = AsCar(o)) {
        if (const CCarType* type = car->GetCarType(); type && type->m_iTypeNumber == kCraneTypeNumber)
            add(GetSkillOf<CSkill_M11_PullWagon>(), {28, 29});
        return;
    }
    const CPerson* person = AsPerson(o);
    if (!person)
        return;
    switch (person->GetTypeNumber()) {
    case 33: // "Firefighter"
    case 34: // "Firefighter2"
        add(GetSkillOf<CSkill_M11_EnterHole>(), {20, 28});
        add(GetSkillOf<CSkill_M11_PowerSwitch>(), {28, 29});
        add(GetSkillOf<CSkill_M11_WaterSwitch>(), {28, 29});
        break;
    case 45: // "FirefighterAxe"
    case 35: // "Firefighter2Axe"
        add(GetSkillOf<CSkill_M11_OpenWindow>(), {20, 28});
        break;
    case 50: // "FirefighterShears"
    case 39: // "Firefighter2Shears"
        add(GetSkillOf<CSkill_M11_OpenWindow>(), {20, 28});
        add(GetSkillOf<CSkill_M11_BreakWagon>(), {20, 28});
        break;
    case 64: // "Policeman"
        add(GetSkillOf<CSkill_M11_PowerSwitch>(), {28, 29});
        add(GetSkillOf<CSkill_M11_WaterSwitch>(), {28, 29});
        break;
    case kDogTrainerWithDog:
        add(GetSkillOf<CSkill_M11_Doggy>(), {28, 29});
        break;
    default:
        break;
    }
}

// Compares the object's id with the ids noted when the table was built; the slot itself is not
// compared.
int32_t CMission11::FindWindowIndex(CBaseObject** target) const {
    for (int32_t i = 0; i < m_iWindowCount; ++i)
        if (target && *target && (*target)->m_iId == m_aWindows[i].hWindow.id)
            return i;
    return -1;
}

int32_t CMission11::FindWagonIndex(CBaseObject** target) const {
    for (int32_t i = 0; i < m_iWagonCount; ++i)
        if (target && *target && (*target)->m_iId == m_aWagons[i].hWagon.id)
            return i;
    return -1;
}

// Returns the record of a window, not of a wagon. The pointer leads into m_aWindows and holds only
// until BuildWindows fills the table again. A result other than null also proves that the target
// is not empty.
CMission11::WindowRecord* CMission11::GetWagon(CBaseObject** target) {
    const int32_t i = FindWindowIndex(target);
    return i >= 0 ? &m_aWindows[i] : nullptr;
}

bool CMission11::CanOpenWindow(CBaseObject** target, CBaseObject** unit) {
    (void)unit;
    if (!IsObjectSlot(target))
        return false;
    const WindowRecord* w = GetWagon(target);
    if (!w)
        return false;
    // Until wagon 7 is lifted, windows 3 to 5 of wagon 6 and 1 to 5 of wagon 5 are blocked:
    // window_06_4 is refused, window_06_2 is not. The last line holds back all windows of wagon 7
    // itself.
    if (!m_bWagonLifted && ((w->iWagon == kWagon6 && w->iNumber >= 3 && w->iNumber <= 5) ||
                            (w->iWagon == kWagon5 && w->iNumber >= 1 && w->iNumber <= 5)))
        return false;
    if (w->bOpened)
        return false;
    return !(w->iWagon == kWagon7 && !m_bWagonLifted);
}

// Each axis is judged on its own: with the start at (500, 300), the place (504, 297) still counts
// and (506, 300) does not. Missing debris gives false.
bool CMission11::DebrisAtStart() const {
    const CBaseObject* debris = m_hDebris.Object();
    return debris && std::abs(Trunc(debris->m_fPosX) - m_iDebrisStartX) <= kStartTolerance &&
           std::abs(Trunc(debris->m_fPosY) - m_iDebrisStartY) <= kStartTolerance;
}

// The debris can be pulled only from its starting place, wagon 7 only until it is lifted. That the
// debris has to go first is enforced in OnAction139.
bool CMission11::CanPullWagon(CBaseObject** target, CBaseObject** unit) {
    (void)unit;
    if (!IsObjectSlot(target))
        return false;
    if (IsHandleTarget(target, m_hDebris))
        return DebrisAtStart();
    return IsHandleTarget(target, m_aWagons[kWagon7].hWagon) && !m_bWagonLifted;
}

// Replaces the unit's orders with a walk, a turn and the action. The action gets the caller's lead
// arguments and then x, y and direction: for BreakWagon target, 4000, 1 and those three. Without a
// unit or wait point the old orders stay.
void CMission11::QueueAtWaitPoint(CBaseObject** unitSlot, const CWaitPoint* wp, int32_t action,
                                  const ActionArgs& lead) {
    CBaseObject* unit = unitSlot ? *unitSlot : nullptr;
    if (!unit || !wp)
        return;
    unit->ClearActions();
    unit->QueueMoveTo(kAppend, F(wp->m_iX), F(wp->m_iY), -1);
    // -1 stands for no direction: the turn is left out, though the -1 is still passed to the
    // action.
    if (wp->m_iTurnDirection != -1)
        unit->QueueTurnAt(kAppend, F(wp->m_iX), F(wp->m_iY), wp->m_iTurnDirection, 1);
    ActionArgs args = lead;
    unit->AddAction(kAppend, action, args.Int(wp->m_iX).Int(wp->m_iY).Int(wp->m_iTurnDirection));
}

// Mind the parameters: target first and unit second, the reverse of PullWagon and BreakWagon. Both
// have the same type, so the compiler does not notice a swap.
bool CMission11::OpenWindow(CBaseObject** target, CBaseObject** unit) {
    // Only a window the skill accepted has a record; anything else is left alone.
    if (const WindowRecord* w = GetWagon(target))
        QueueAtWaitPoint(unit, w->pWaitPoint, kActM11OpenWindow, ActionArgs().Handle(target));
    return true;
}

// The crane goes to the same spot for the debris and for wagon 7; only the target handed on tells
// them apart.
bool CMission11::PullWagon(CBaseObject** unit, CBaseObject** target) {
    QueueAtWaitPoint(unit, m_pCranePos, kActM11PullWagon, ActionArgs().Handle(target));
    return true;
}

bool CMission11::BreakWagon(CBaseObject** unit, CBaseObject** target) {
    QueueAtWaitPoint(unit, m_pHoleWaitPoint, kActUseShears, ActionArgs().Handle(target).Int(kShearsMs).Int(1));
    return true;
}

// No target is passed on, because the persons in the hole come from the mission's own list in
// FetchTrappedPerson.
bool CMission11::EnterHole(CBaseObject** unit) {
    QueueAtWaitPoint(unit, m_pHoleWaitPoint, kActM11EnterHole, ActionArgs());
    return true;
}

// Only queues the walk and the use. The power goes off in OnObjectUsed, so the wires keep injuring
// people until the unit is done.
bool CMission11::SwitchPowerOff(CBaseObject** unit, CBaseObject** target) {
    QueueAtWaitPoint(unit, m_pSparkleSwitchWaitPoint, kActUseObject, ActionArgs().Handle(target).Int(1));
    return true;
}

// The flood goes on counting while the unit is on its way; it stops in OnObjectUsed.
bool CMission11::CloseWeir(CBaseObject** unit, CBaseObject** target) {
    QueueAtWaitPoint(unit, m_pWaterSwitchWaitPoint, kActUseObject, ActionArgs().Handle(target).Int(1));
    return true;
}

// Moves the debris or, for another target, wagon 7. The wagon stays where it is while the debris
// is missing or still at its start.
void CMission11::OnAction139(CBaseObject** target) {
    CBaseObject* debris = m_hDebris.Object();
    auto noRoom = [] {
        if (g_pHelpSys)
            g_pHelpSys->ShowMessage("Kein freier Platz vorhanden", 4000, 1);
    };
    if (IsHandleTarget(target, m_hDebris)) {
        if (!DebrisAtStart())
            return;
        // The new place is 130 times the direction vector of row 10 away. Once the debris is more
        // than 5 off on either axis, DebrisAtStart turns false, which rules out another pull and
        // frees the wagon.
        const SDirectionRow& row = g_DirectionTable[kDebrisDirection];
        const float x = debris->m_fPosX + kDebrisPull * row.fDirX, y = debris->m_fPosY + kDebrisPull * row.fDirY;
        // This call is made to learn of a blocker; only when none is reported does the second
        // call, with false, set the place.
        CBaseObject** blocker = debris->SetPosition(x, y, true, 0);
        if (blocker && *blocker)
            return noRoom();
        debris->SetPosition(x, y, false, 0);
        return;
    }
    if (!debris || DebrisAtStart() || !m_pWagonDest)
        return;
    CBaseObject* wagon = m_aWagons[kWagon7].hWagon.Object();
    if (!wagon)
        return;
    // The offset is taken before the wagon's position is set. Its windows are separate objects and
    // are shifted by the same amount: with the wagon at x 1000 and the destination at 1200, a
    // window at 1050 goes to 1250.
    const int32_t dx = m_pWagonDest->m_iX - Trunc(wagon->m_fPosX), dy = m_pWagonDest->m_iY - Trunc(wagon->m_fPosY);
    CBaseObject** blocker = wagon->SetPosition(F(m_pWagonDest->m_iX), F(m_pWagonDest->m_iY), true, 0);
    if (blocker && *blocker)
        return noRoom();
    const WagonRecord& w = m_aWagons[kWagon7];
    for (int32_t i = 0; i < w.iWindowCount; ++i)
        if (CBaseObject* window = m_aWindows[w.aiWindows[i]].hWindow.Object())
            window->SetPosition(F(Trunc(window->m_fPosX) + dx), F(Trunc(window->m_fPosY) + dy), false, 0);
    // Releases the windows that CanOpenWindow held back, and ends both further pulls of the wagon
    // and the crane hint.
    m_bWagonLifted = 1;
}

// Brings out one person at most per call; if nobody is left, the unit comes back alone.
void CMission11::FetchTrappedPerson(CBaseObject** unitSlot) {
    CPerson* unit = AsPerson(unitSlot ? *unitSlot : nullptr);
    if (!unit)
        return;
    for (int32_t i = 0; i < m_iTrappedCount; ++i) {
        CPerson* person = AsPerson(m_aTrapped[i].Object());
        if (!person)
            continue;
        // The unit changes to the type that carries a person, then the person is shown and taken
        // up. The record is emptied below, so the next visit goes on to the next person.
        unitpose::SwapType(*unit,
                           {{"Firefighter", "FirefighterWithPerson"}, {"Firefighter2", "Firefighter2WithPerson"}});
        ShowInLevel(person);
        unitpose::Stay(*unit);
        carry::TakeUp(*unit, *person);
        m_aTrapped[i] = {};
        break;
    }
    ShowInLevel(unit);
    // The search for a free spot starts at the wait point, or at the unit's own place if there is
    // none. It gets x and y by address, so after a failed search both are set back and the unit
    // comes out at the starting point.
    float x = m_pHoleWaitPoint ? F(m_pHoleWaitPoint->m_iX) : unit->m_fPosX;
    float y = m_pHoleWaitPoint ? F(m_pHoleWaitPoint->m_iY) : unit->m_fPosY;
    const float wx = x, wy = y;
    if (!unit->FindFreeSpot(kAllSides, &x, &y, kFreeRadius))
        x = wx, y = wy;
    unit->SetPosition(x, y, false, 0);
}

// The dog is sent to windows, so a wagon needs at least one in its list. The handler has to be on
// the ground layer.
bool CMission11::CanSendDog(CBaseObject** target, CBaseObject** unit) {
    if (!IsObjectSlot(target) || !unit || !*unit || (*unit)->m_iLayer != kGroundLayer)
        return false;
    if (const int32_t w = FindWagonIndex(target); w >= 0)
        return m_aWagons[w].iWindowCount > 0;
    return FindWindowIndex(target) >= 0;
}

// A window given as the target stands for its wagon: the dog is sent among all windows of that
// wagon.
bool CMission11::SendDog(CBaseObject** unit, CBaseObject** target) {
    int32_t wagon = FindWagonIndex(target);
    if (wagon < 0) {
        const WindowRecord* w = GetWagon(target);
        if (!w)
            return false;
        wagon = w->iWagon;
    }
    CPerson* dog = PutDogDown(unit);
    if (!dog)
        return true; // no room beside the handler: the dog stays on the leash
    (*unit)->ClearActions();
    dog->ClearActions();
    dog->m_bDogSearch = 1;
    const WagonRecord& w = m_aWagons[wagon];
    auto goTo = [dog](const CWaitPoint* wp) {
        if (!wp)
            return;
        dog->QueueMoveTo(kAppend, F(wp->m_iX), F(wp->m_iY), -1);
        if (wp->m_iTurnDirection != -1)
            dog->QueueTurnAt(kAppend, F(wp->m_iX), F(wp->m_iY), wp->m_iTurnDirection, 1);
    };
    // Eight random stops, repeats allowed. The test of the count also keeps the remainder from
    // dividing by zero.
    for (int32_t run = 0; run < kDogRuns && w.iWindowCount > 0; ++run)
        goTo(m_aWindows[w.aiWindows[Platform::Rand() % w.iWindowCount]].pWaitPoint);
    // After the random stops the dog goes to the first window in the list whose person is still on
    // the hidden layer, and reports there. The break limits this to one find for each order; with
    // nobody inside, only the random round is left.
    for (int32_t i = 0; i < w.iWindowCount; ++i) {
        const WindowRecord& r = m_aWindows[w.aiWindows[i]];
        CBaseObject* person = r.hPerson.Object();
        if (r.iPerson != 1 || !person || person->m_iLayer != kHiddenLayer)
            continue;
        goTo(r.pWaitPoint);
        dog->AddAction(kAppend, kActWait, ActionArgs().Int(23));
        dog->AddAction(kAppend, kActDogReport, ActionArgs().Handle(r.hPerson.slot));
        break;
    }
    return true;
}

void CMission11::SwitchWagonGraphic(CBaseObject** target) {
    // A window record exists only for a target that is not empty, so the target can be
    // dereferenced here.
    CObject* window = GetWagon(target) ? AsThing(*target) : nullptr;
    const CBaseType* type = window ? window->m_pType : nullptr;
    const CObjectType* objectType = window ? window->GetObjectType() : nullptr;
    if (!type || !objectType || type->m_pName.size() <= kWindowNumberAt || !g_pTypeHolder)
        return;
    // Only the character at place 10 is replaced, so a type named window_07_1 would lead to
    // window_07_3. The length check above keeps the index inside the name. If the type cannot be
    // loaded, the window keeps its look.
    std::string opened = type->m_pName;
    opened[kWindowNumberAt] = '3';
    if (CObjectType* next = g_pTypeHolder->LoadObjectType(opened, objectType->m_Category, kOnDemand))
        window->InitType(next);
}

void CMission11::ShowConfusedPersonHint() {
    if (g_pHelpSys)
        g_pHelpSys->ShowMessage("Diese Person ist sehr verwirrt. Sie sollte von einem Fachmann betreut werden.", 4000,
                                1);
}

// The new name marks the person as dealt with: it is no longer "shocked", so a second talk is
// ignored and Update stops counting him. Clearing actions and path ends what he was doing before.
void CMission11::OnTalk(CBaseObject** unit, CBaseObject** target) {
    (void)unit;
    CPerson* person = AsPerson(target ? *target : nullptr);
    if (!person || !NameIs(person, "shocked"))
        return;
    person->SetName("xxx");
    person->ClearActions();
    person->m_iPath = -1;
    person->m_iRole = kRoleCivilian;
    if (g_pHelpSys)
        g_pHelpSys->ShowMessage("Geht es Ihnen gut?", 4000, 1);
    PlayMissionVoice("audio/voice/messages/SolltenUnterhalten1.wav");
}

// The hole opens by hiding its cap; the flag limits this to once.
void CMission11::OnBreakOpen(CBaseObject** unit, CBaseObject** target) {
    (void)unit;
    if (!IsObjectSlot(target) || m_bHoleOpened || !IsHandleTarget(target, m_hHoleCap))
        return;
    HideInLevel(*target);
    m_bHoleOpened = 1;
}

// Each switch works once, guarded by its own flag. Power off ends the harm from the wires; the
// closed weir stops the flood countdown and with it that way of losing.
void CMission11::OnObjectUsed(CBaseObject** unit, CBaseObject** target) {
    (void)unit;
    if (!IsObjectSlot(target))
        return;
    if (IsHandleTarget(target, m_hSparkleSwitch) && m_bPowerOn) {
        if (g_pHelpSys)
            g_pHelpSys->ShowMessage("Strom abgeschaltet!", 4000, 1);
        SwitchSparklesOff();
        m_bPowerOn = 0;
        PlayMissionVoice("audio/voice/messages/StromAbgestellt1.wav");
    } else if (IsHandleTarget(target, m_hWaterSwitch) && m_bWaterFlowing) {
        if (g_pHelpSys)
            g_pHelpSys->ShowMessage("Wehr geschlossen!", 4000, 1);
        DrainCanal();
        if (g_pSoundManager)
            g_pSoundManager->PlaySound(kWeirSound, kZone, 0, nullptr);
        m_bWaterFlowing = 0;
    }
}

// The flag is what ends the injuries in UpdateSparkles, so it is cleared even for a wire whose
// object is gone; the play mode only concerns the animation.
void CMission11::SwitchSparklesOff() {
    for (int32_t i = 0; i < m_iSparkleCount; ++i) {
        m_aSparkles[i].bActive = 0;
        if (CBaseObject* o = m_aSparkles[i].hSparkle.Object())
            o->m_iPlayMode = kPlayBackward;
    }
}

// Reverses what Init hid for the flooded canal and hides the hint and canal_right in turn. If the
// closed weir cannot be loaded, the weir keeps its look and the rest still happens.
void CMission11::DrainCanal() {
    CEnvironment* world = World();
    CBaseObject* weir = m_hWeir.Object();
    if (weir && g_pTypeHolder)
        if (CObjectType* closed = g_pTypeHolder->LoadObjectType("BarrageClosed02", "Canal", kOnDemand))
            weir->InitType(closed);
    const WagonRecord& w = m_aWagons[kWagon10];
    ShowInLevel(w.hWagon.Object());
    for (int32_t i = 0; i < w.iWindowCount; ++i)
        ShowInLevel(m_aWindows[w.aiWindows[i]].hWindow.Object());
    HideInLevel(m_hHint.Object());
    if (!world)
        return;
    ForEachObject(world->Objects(), [](CBaseObject**, CBaseObject* o) {
        if (NameIs(o, "gah") || NameIs(o, "miscwin"))
            ShowInLevel(o);
        else if (NameIs(o, "canal_right"))
            HideInLevel(o);
    });
}

// A tick is 50 ms, so 14400 ticks are 720 seconds. The hints test for a minimum time and a flag,
// so a condition that comes true later still brings its hint, but only once.
bool CMission11::Update() {
    const int32_t seconds = m_iTicks * 50 / 1000;
    CEnvironment* world = World();
    auto hint = [](uint8_t& flag, const char* file) {
        PlayMissionVoice(file);
        flag = 1;
    };
    if (!m_bMedicHintPlayed && seconds >= 720 &&
        std::max(CurrentInjuredCivils + CurrentInjuredRole3, 0) + std::max(CurrentInjuredTaskforce, 0) >= 5)
        hint(m_bMedicHintPlayed, "audio/voice/hints/MediHilfe1.wav");
    if (!m_bPowerHintPlayed && seconds >= 240 && m_bPowerOn)
        hint(m_bPowerHintPlayed, "audio/voice/hints/Strom1.wav");
    // Needs a shocked person as well as a psychologist already in the level; until both are there,
    // the hint waits.
    if (!m_bShockHintPlayed && seconds >= 480 && world) {
        int32_t shocked = 0, psychologists = 0;
        ForEachObject(world->Persons(), [&](CBaseObject**, CBaseObject* o) {
            if (NameIs(o, "shocked"))
                ++shocked;
            else if (const CPerson* p = AsPerson(o); p && p->GetTypeNumber() == kPsychologist)
                ++psychologists;
        });
        if (shocked > 0 && psychologists > 0)
            hint(m_bShockHintPlayed, "audio/voice/hints/Schock1.wav");
    }
    // Only a crane in player mode counts, and once the wagon is lifted the hint is no longer
    // needed.
    if (!m_bCraneHintPlayed && seconds >= 600 && !m_bWagonLifted && world) {
        bool crane = false;
        ForEachObject(world->Cars(), [&](CBaseObject**, CBaseObject* o) {
            const CCar* car = AsCar(o);
            const CCarType* type = car ? car->GetCarType() : nullptr;
            crane = crane || (type && car->m_iMode == kPlayerMode && type->m_iTypeNumber == kCraneTypeNumber);
        });
        if (!crane)
            hint(m_bCraneHintPlayed, "audio/voice/hints/Kran1.wav");
    }
    // Either type number will do, so a handler counts with or without the dog at his side.
    if (!m_bDogHintPlayed && seconds >= 360 && world) {
        bool team = false;
        ForEachObject(world->Persons(), [&](CBaseObject**, CBaseObject* o) {
            const CPerson* p = AsPerson(o);
            const int32_t type = p ? p->GetTypeNumber() : 0;
            team = team || (p && p->m_iRole == kRolePlayer && (type == kDogTrainer || type == kDogTrainerWithDog));
        });
        if (!team)
            hint(m_bDogHintPlayed, "audio/voice/hints/Suchhunde1.wav");
    }
    // Only flowing water counts down, and the value stops at 0. A weir closed with 1 left keeps
    // that 1, and the flood cannot lose the mission any more.
    if (m_bWaterFlowing && m_iFloodCountdown != 0)
        m_iFloodCountdown = std::max(m_iFloodCountdown - 1, 0);
    UpdateSparkles();
    UpdateBridge();
    return true;
}

// Injures one person at most for each live wire and tick, the one its wait point reports.
void CMission11::UpdateSparkles() {
    for (int32_t i = 0; i < m_iSparkleCount; ++i) {
        const SparkleRecord& r = m_aSparkles[i];
        if (!r.bActive || !r.pWaitPoint)
            continue;
        CBaseObject** slot = r.pWaitPoint->FindPersonInside(false);
        if (CPerson* person = AsPerson(slot ? *slot : nullptr))
            person->Injure(false, false, false);
    }
}

void CMission11::UpdateBridge() {
    // The order of the tests makes the bridge fall once: a value of 0 returns before the
    // decrement, 3 becomes 2 and returns, and 1 becomes 0 and goes on. A game saved after the fall
    // holds 0 and does not repeat it.
    if (m_iBridgeCountdown == 0 || --m_iBridgeCountdown != 0)
        return;
    if (g_pSoundManager)
        g_pSoundManager->PlaySound(kBridgeSound, kZone, 0, nullptr);
    if (CObject* left = AsThing(m_hBridgeLeft.Object()))
        left->m_iFrame = 1;
    CBaseObject* part = m_hBridgePart.Object();
    CEnvironment* world = World();
    if (!part || !world)
        return;
    ShowInLevel(part);
    const CFloorPolygon& fallen = part->m_Footprint;
    // Only persons on the ground layer are hit, which spares those still on the hidden layer. A
    // single hit sets m_bBridgeHit and loses the mission.
    ForEachObject(world->Persons(), [&](CBaseObject**, CBaseObject* o) {
        CPerson* p = AsPerson(o);
        if (p && p->m_iLayer == kGroundLayer && o->m_Footprint.FindCrossingEdge(fallen) != -1) {
            p->InjureCritically();
            m_bBridgeHit = 1;
        }
    });
    // Cars are pushed from the part's position with twice their own energy. They do not set
    // m_bBridgeHit, so a car that is struck does not by itself lose the mission.
    ForEachObject(world->Cars(), [&](CBaseObject**, CBaseObject* o) {
        if (o->m_Footprint.FindCrossingEdge(fallen) != -1)
            o->AddPushVector(0, F(Trunc(part->m_fPosX)), F(Trunc(part->m_fPosY)), 2 * o->m_iEnergy);
    });
}

// Looks at the present counts only; earlier deaths matter through the limits in IsFailed.
bool CMission11::IsAccomplished() {
    return CurrentInjuredCivils <= 0 && CurrentInjuredTaskforce <= 0 && CurrentDeadCivils <= 0 &&
           CurrentDeadTaskforce <= 0;
}

// The limits are exclusive: the sixth dead civilian or the fifth dead of the task force loses. An
// empty flood countdown counts only while the water still flows.
bool CMission11::IsFailed() {
    return DeadCivils > 5 || DeadTaskforce > 4 || m_bBridgeHit || m_bFailed ||
           (m_iFloodCountdown <= 0 && m_bWaterFlowing);
}

// Repeats the conditions of IsFailed, so the two have to be changed together; m_bFailed on its own
// leads to the last text.
const char* CMission11::GetFailureText() {
    if (DeadCivils > 5 || DeadTaskforce > 4 || m_bBridgeHit)
        return "Es hat zuviele Tote gegeben";
    if (m_iFloodCountdown <= 0 && m_bWaterFlowing)
        return "Es sind Zivilisten im Wagon ertrunken";
    return "Unbekannt";
}

// Neither wait points nor window records are written: Load finds the former by name and
// BuildWindows derives the latter. The clamped counts keep the loops inside the arrays and match
// the number of entries that follow.
bool CMission11::Save(Platform::BinaryWriter& out) {
    if (!CBaseMission::Save(out))
        return false;
    const int32_t wagons = std::clamp(m_iWagonCount, 0, kMaxWagons);
    out.I32(wagons);
    for (int32_t i = 0; i < wagons; ++i) {
        const WagonRecord& w = m_aWagons[i];
        SaveObjectHandle(w.hWagon, out);
        const int32_t windows = std::clamp(w.iWindowCount, 0, kMaxWagonWindows);
        out.I32(windows);
        for (int32_t k = 0; k < windows; ++k)
            out.I32(w.aiWindows[k]);
    }
    SaveObjectHandle(m_hDebris, out);
    out.I32(m_iDebrisStartX);
    out.I32(m_iDebrisStartY);
    out.U8(m_bWagonLifted);
    SaveObjectHandle(m_hHole, out);
    SaveObjectHandle(m_hHoleCap, out);
    out.U8(m_bHoleOpened);
    const int32_t trapped = std::clamp(m_iTrappedCount, 0, kMaxTrapped);
    out.I32(trapped);
    for (int32_t i = 0; i < trapped; ++i)
        SavePersonHandle(m_aTrapped[i], out);
    const int32_t sparkles = std::clamp(m_iSparkleCount, 0, kMaxSparkles);
    out.I32(sparkles);
    for (int32_t i = 0; i < sparkles; ++i) {
        SaveObjectHandle(m_aSparkles[i].hSparkle, out);
        out.U8(m_aSparkles[i].bActive);
    }
    SaveObjectHandle(m_hSparkleSwitch, out);
    out.U8(m_bPowerOn);
    SaveObjectHandle(m_hWaterSwitch, out);
    SaveObjectHandle(m_hWeir, out);
    out.U8(m_bWaterFlowing);
    SaveObjectHandle(m_hHint, out);
    out.I32(m_iFloodCountdown);
    SaveObjectHandle(m_hBridgeLeft, out);
    SaveObjectHandle(m_hBridgeRight, out);
    SaveObjectHandle(m_hBridgePart, out);
    out.I32(m_iBridgeCountdown);
    out.U8(m_bBridgeHit);
    out.U8(m_bFailed);
    for (uint8_t flag :
         {m_bMedicHintPlayed, m_bPowerHintPlayed, m_bShockHintPlayed, m_bCraneHintPlayed, m_bDogHintPlayed})
        out.U8(flag);
    return !out.Failed();
}

// Follows the order of Save, with the wait points looked up in between. A false return can leave
// some fields already replaced.
bool CMission11::Load(Platform::BinaryReader& in) {
    if (!CBaseMission::Load(in))
        return false;
    // The wagon block is read and dropped, since it is built anew at the end. It still has to be
    // consumed completely, or the fields after it would be read from the wrong place.
    int32_t wagons = 0;
    if (!ReadSavedCount(in, kMaxWagons, wagons))
        return false;
    for (int32_t i = 0; i < wagons; ++i) {
        SObjectHandle ignored;
        LoadObjectHandle(ignored, in);
        int32_t windows = 0;
        if (!ReadSavedCount(in, kMaxWagonWindows, windows))
            return false;
        for (int32_t k = 0; k < windows; ++k) {
            const int32_t index = in.I32();
            if (index < 0 || index >= kMaxWindows) {
                in.Fail();
                return false;
            }
        }
    }
    LoadObjectHandle(m_hDebris, in);
    m_iDebrisStartX = in.I32();
    m_iDebrisStartY = in.I32();
    m_bWagonLifted = in.U8();
    if (!FindWaitPoint("crane_pos", m_pCranePos, false) || !FindWaitPoint("wagon_dest", m_pWagonDest, false))
        return false;
    LoadObjectHandle(m_hHole, in);
    LoadObjectHandle(m_hHoleCap, in);
    m_bHoleOpened = in.U8();
    if (!FindWaitPoint("hole_04_wp", m_pHoleWaitPoint, false))
        return false;
    if (!ReadSavedCount(in, kMaxTrapped, m_iTrappedCount))
        return false;
    for (int32_t i = 0; i < m_iTrappedCount; ++i)
        LoadPersonHandle(m_aTrapped[i], in);
    if (!ReadSavedCount(in, kMaxSparkles, m_iSparkleCount))
        return false;
    for (int32_t i = 0; i < m_iSparkleCount; ++i) {
        LoadObjectHandle(m_aSparkles[i].hSparkle, in);
        m_aSparkles[i].bActive = in.U8();
        if (!FindWaitPoint(FormatName("sparkle_%02d", i + 1), m_aSparkles[i].pWaitPoint, false))
            return false;
    }
    LoadObjectHandle(m_hSparkleSwitch, in);
    if (!FindWaitPoint("sparkleswitch_wp", m_pSparkleSwitchWaitPoint, false))
        return false;
    m_bPowerOn = in.U8();
    LoadObjectHandle(m_hWaterSwitch, in);
    LoadObjectHandle(m_hWeir, in);
    if (!FindWaitPoint("waterswitch_wp", m_pWaterSwitchWaitPoint, false))
        return false;
    m_bWaterFlowing = in.U8();
    LoadObjectHandle(m_hHint, in);
    m_iFloodCountdown = in.I32();
    LoadObjectHandle(m_hBridgeLeft, in);
    LoadObjectHandle(m_hBridgeRight, in);
    LoadObjectHandle(m_hBridgePart, in);
    m_iBridgeCountdown = in.I32();
    m_bBridgeHit = in.U8();
    m_bFailed = in.U8();
    for (uint8_t* flag :
         {&m_bMedicHintPlayed, &m_bPowerHintPlayed, &m_bShockHintPlayed, &m_bCraneHintPlayed, &m_bDogHintPlayed})
        *flag = in.U8();
    // Both countdowns run from their start down to 0 and stop there.
    if (m_iFloodCountdown < 0 || m_iFloodCountdown > kFloodTicks || m_iBridgeCountdown < 0 ||
        m_iBridgeCountdown > kBridgeTicks)
        in.Fail();
    // One test covers failed reads and the range check above, which marks the stream as failed.
    if (in.Failed())
        return false;
    // The wagons are found again by name and their windows rebuilt from the world.
    m_iWagonCount = kWagons;
    // Comes last because BuildWindows needs the wagon records, and it requires a world that is
    // already restored: the layers of the persons tell it who is still inside.
    for (int32_t n = 1; n <= kWagons; ++n) {
        m_aWagons[n - 1] = {};
        if (!FindObject(FormatName("wagon_%02d", n).c_str(), m_aWagons[n - 1].hWagon))
            return false;
    }
    return BuildWindows(true);
}
