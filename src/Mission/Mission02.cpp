/*
 * Runs a mission about an armed soldier in a house whose wife has to be brought to him from a
 * yacht. Talking to him opens the next step, asking the right women sends the yacht out, and a
 * helicopter's spoken order makes it dock. Each update plays due hints, tests for the reunion,
 * watches who is inside the house, runs two countdowns to the threat and then moves the yacht
 * through its numbered states. Carrying out the threat ends all of that, and the loss follows when
 * the explosion has played far enough.
 */
#include "Mission/Mission02.h"

#include "Action/Action.h"
#include "Base/Helper.h"
#include "Base/Log.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionHelpers.h"
#include "Mission/MissionSaveHelpers.h"
#include "Platform/Stream.h"
#include "Platform/Text.h"
#include "Skill/SkillKinds.h"
#include "Skill/SkillRegistry.h"
#include "Skill/WreckMissionSkills.h"
#include "Units/Car/Car.h"
#include "Units/House/House.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/Person.h"
#include "Units/UnitKinds.h"
#include "World/Environment/Environment.h"
#include "World/HelpSys.h"
#include "World/Path.h"
#include "World/TypeHolder.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr const char* kSource = "src/Mission/Mission02";
constexpr const char* kTitle = "Elitesoldat bedroht seine Familie!";
constexpr const char* kPathName = "the_path_0";

// At 50 ms per tick the three hint times of 240, 480 and 600 seconds are 4800, 9600 and 12000
// ticks.
constexpr int32_t kPsychologistHintSeconds = 240;
constexpr int32_t kHelicopterHintSeconds = 480;
constexpr int32_t kWifeHintSeconds = 600;
constexpr int32_t kF304 = 32;
constexpr int32_t kPlayerMode = 2;
constexpr int32_t kYachtDirection = 6;
constexpr float kYachtStep = 6.0f;
// How close to the second path point the rich man or the wife must stand to be set down to height
// 0.
constexpr float kStepOffDistance = 10.0f;
constexpr float kOffMap = -450.0f;
constexpr float kExplosionBelow = 20.0f;
constexpr int32_t kPlayStopped = 0;
constexpr int32_t kPlayOnce = 3;
// Passed when queuing moves and actions, so that each goes behind those already waiting.
constexpr int32_t kAppend = 4;
// The flags the block leaves out: the threat carried out and the reunion.
constexpr int32_t kTrailerVersion = 1;

// Evaluated during static initialisation, which enters this mission under number 2; nothing reads
// the value.
[[maybe_unused]] const bool g_bRegistered = RegisterMissionClass(2, []() -> CBaseMission* { return new CMission02; });

CPerson* Person(const SObjectHandle& h) { return AsPerson(h.Object()); }
CObject* Thing(const SObjectHandle& h) { return AsThing(h.Object()); }

void Message4s(const char* text) {
    if (g_pHelpSys)
        g_pHelpSys->ShowMessage(text, 4000, 1);
}

// An unset handle has id -1 and must match nothing, so that id is ruled out before the comparison.
bool IsTarget(CBaseObject** target, const SObjectHandle& h) {
    return target && *target && h.id != -1 && (*target)->m_iId == h.id;
}

// The index of the first child of the object whose type is that name; -1 none.
int32_t ChildNamed(const CObject* object, const char* name) {
    if (!object)
        return -1;
    // Only direct children are searched, and upper and lower case do not matter. With two children
    // of the same type the first one is taken.
    for (size_t i = 0; i < object->m_Children.size(); ++i) {
        const CObjectChild* record = object->m_Children[i].pRecord;
        if (record && Platform::EqualsNoCase(record->m_Name, name))
            return static_cast<int32_t>(i);
    }
    return -1;
}

// A child index read back: it names a child of the yacht, else none.
int32_t CheckedChild(const CObject* yacht, int32_t index) {
    // With 7 children, index 6 is kept while 7 and -1 both become -1. A missing yacht also gives
    // -1.
    return yacht && index >= 0 && index < static_cast<int32_t>(yacht->m_Children.size()) ? index : -1;
}

void SetChildShown(CObject* yacht, int32_t index, bool shown) {
    // An index of -1 or a missing yacht is passed over, so callers need no test.
    if (yacht && CheckedChild(yacht, index) != -1)
        yacht->m_Children[static_cast<size_t>(index)].bVisible = shown ? 1 : 0;
}

void MoveBy(const SObjectHandle& h, float dx, float dy) {
    if (CBaseObject* o = h.Object())
        o->SetPosition(o->m_fPosX + dx, o->m_fPosY + dy, false, 0);
}

// A missing object is not idle, so MoveYacht keeps waiting in that case.
bool FrontIsIdle(const CBaseObject* o) { return o && o->GetActionNumber() == kActIdle; }

} // namespace

CMission02::CMission02() { m_iMissionNumber = 2; }

bool CMission02::Setup() {
    SetUpMission(*this, kTitle, "mission02", "mi02", 3, 6000);
    return true;
}

bool CMission02::Init() {
    // Unlike hints or explosions, these persons and objects are required: the first one missing
    // ends Init with false, and the handles after it are not looked up.
    if (!FindPerson("the_man", m_hSoldier) || !FindHouse("the_house", m_hHouse) || !FindObject("yacht_a", m_hYachtA) ||
        !FindObject("yacht_b", m_hYachtB) || !FindPerson("the_rich_guy", m_hRichMan) ||
        !FindPerson("the_bitch", m_hWife) || !FindPerson("the_child", m_hChild) ||
        !FindPerson("check_bitch_01", m_hWoman1) || !FindPerson("check_bitch_02", m_hWoman2) ||
        !FindPerson("check_bitch_03", m_hWoman3))
        return false;
    if (!FindDockPath())
        return false;
    // Comes after the lookups above, as it searches the yachts' children. A part that is not found
    // gives -1 and is then never shown or hidden.
    m_iYachtAChild = ChildNamed(Thing(m_hYachtA), "Yacht01Child06");
    m_iYachtBChild = ChildNamed(Thing(m_hYachtB), "Yacht01Child05");
    if (CHouse* house = AsHouse(m_hHouse.Object()))
        house->m_bKeepInterior = 1;

    SetDisplayName(m_hSoldier.Object(), "Elitesoldat");
    SetDisplayName(m_hChild.Object(), "Kind");
    // The wife below gets the same display name as these three women, so names do not tell them
    // apart until OnAction48 renames her.
    for (const SObjectHandle* h : {&m_hWoman1, &m_hWoman2, &m_hWoman3})
        SetDisplayName(h->Object(), "Unbekannte");
    SetDisplayName(m_hRichMan.Object(), "Unbekannter");
    SetDisplayName(m_hWife.Object(), "Unbekannte");

    // The two kinds of countdown rest at different values: the threat is finished at 0, while the
    // warning and the dock delay are off at -1.
    m_iThreatCountdown = kThreatTicks;
    m_iWarningCountdown = -1;
    m_iDockDelay = -1;
    m_iYachtState = 0;

    // The explosion is made off the map and held at frame 0 until CarryOutThreat moves and plays
    // it.
    m_hThreatExplosion = {};
    if (CEnvironment* world = GetCurrentWorld(); world && g_pTypeHolder) {
        if (CObjectType* type = g_pTypeHolder->LoadObjectType("MI02Special", "Explosions", kOnDemand)) {
            CBaseObject** slot = world->CreateObject(type, kOffMap, kOffMap);
            m_hThreatExplosion = {slot, slot && *slot ? (*slot)->m_iId : -1};
            if (CObject* explosion = Thing(m_hThreatExplosion)) {
                explosion->m_iFrame = 0;
                explosion->m_iPlayMode = kPlayStopped;
            }
        }
    }

    m_iTalkStage = 0;
    m_bWarningActive = 0;
    m_bThreatCarriedOut = 0;
    m_bAccomplished = 0;
    m_bPsychologistHintPlayed = m_bHelicopterHintPlayed = m_bWifeHintPlayed = 0;
    return true;
}

// The path is found by name in the current world. The pointer is not saved, so both Init and Load
// have to call this before the yacht can dock.
bool CMission02::FindDockPath() {
    CEnvironment* world = GetCurrentWorld();
    m_pDockPath = world ? world->FindPath(kPathName) : nullptr;
    if (!m_pDockPath)
        ReportError(kSource, __LINE__, 0, "Mission02: Can't find Path \"%s\".", kPathName);
    return m_pDockPath != nullptr;
}

void CMission02::AddMissionSkills(CBaseObject** unit) {
    // Only the F304 gets the skill; units that are no cars are passed over.
    CCar* car = AsCar(unit ? *unit : nullptr);
    if (car && CarTypeIs(car, {"F304"}))
        car->AddSkill(GetSkillOf<CSkill_M02_HeliForceYacht>(), {});
}

void CMission02::ShowYachtChildren(bool shown) {
    SetChildShown(Thing(m_hYachtA), m_iYachtAChild, shown);
    SetChildShown(Thing(m_hYachtB), m_iYachtBChild, shown);
}

void CMission02::CarryOutThreat() {
    // Set before anything can return early: from here on Update does nothing more, and
    // ThreatExploded starts watching the animation.
    m_bThreatCarriedOut = 1;
    CObject* explosion = Thing(m_hThreatExplosion);
    const CBaseObject* soldier = m_hSoldier.Object();
    if (!explosion)
        return;
    // The explosion is drawn 20 below the soldier's position, cut to whole numbers: a soldier at y
    // 310.7 puts it at 330.
    if (soldier)
        explosion->SetPosition(static_cast<float>(IntX(*soldier)),
                               static_cast<float>(static_cast<int32_t>(soldier->m_fPosY + kExplosionBelow)), false, 0);
    explosion->m_iPlayMode = kPlayOnce;
    explosion->m_iFrame = 0;
}

void CMission02::OnTalk(CBaseObject** unit, CBaseObject** target) {
    (void)unit;
    if (!IsTarget(target, m_hSoldier))
        return;
    // Only the first talk adds time to the threat countdown, because the stage leaves 0 here and
    // never comes back to it.
    if (m_iTalkStage == 0) {
        Message4s("Ich will mit meiner Frau sprechen! Sonst gibt es ein Ungl\xFC"
                  "ck! Meine Frau ist sicher bei diesem Yuppie auf der Insel.");
        PlayMissionVoice("audio/voice/messages/WillFrauSprechen1.wav");
        m_iThreatCountdown += kTalkBonusTicks;
        m_iTalkStage = 1;
        return;
    }
    Message4s("Was wollen Sie denn noch?");
    PlayMissionVoice("audio/voice/messages/FrauHolen1.wav");
    // The stage goes from 1 to 2 and then stays there, however often he is asked.
    if (m_iTalkStage == 1)
        m_iTalkStage = 2;
}

void CMission02::OnAction48(CBaseObject** unit, CBaseObject** target, int32_t distance) {
    (void)distance;
    if (!unit || !*unit || !target || !*target)
        return;
    // The three women are interchangeable: each gives the same answer, which depends only on the
    // talk stage.
    if (IsTarget(target, m_hWoman1) || IsTarget(target, m_hWoman2) || IsTarget(target, m_hWoman3)) {
        // The yacht leaves only after the soldier has been spoken to. Before that the player gets
        // a pointer to the yacht and its state stays unchanged.
        if (m_iTalkStage >= 1) {
            ShowMissionMessage("Die Frau ist mit der Yacht unterwegs.");
            m_iYachtState = 1;
            ShowYachtChildren(true);
            PlayMissionVoice("audio/voice/messages/FrauYacht1.wav");
        } else {
            ShowMissionMessage("Die ist bestimmt irgendwo auf der Yacht.");
            PlayMissionVoice("audio/voice/messages/BestimmtYacht1.wav");
        }
        return;
    }
    if (IsTarget(target, m_hWife)) {
        ShowMissionMessage("In Ordnung, ich komme mit.");
        // From here on the wife can be recognised by name.
        SetDisplayName(*target, "Ehefrau");
        PlayMissionVoice("audio/voice/messages/KommeMit1.wav");
    }
}

void CMission02::OnSpeak(CBaseObject** unit, int32_t x, int32_t y, const char* text, int32_t priority,
                         int32_t duration) {
    (void)x, (void)y, (void)priority, (void)duration;
    const CCar* car = AsCar(unit ? *unit : nullptr);
    // The order arrives as spoken text, so this string has to stay equal, apart from case, to the
    // one the helicopter's side speaks. Texts from other units or with other words are ignored.
    if (!car || !CarTypeIs(car, {"F304"}) || !text || !Platform::EqualsNoCase(text, "Legen Sie bitte sofort an!"))
        return;
    // State 3 first waits out the dock delay; the yacht starts moving only in state 4.
    m_iYachtState = 3;
    m_iDockDelay = kDockDelayTicks;
    PlayMissionVoice("audio/voice/messages/LegenSieAn1.wav");
}

bool CMission02::Update() {
    // After the threat nothing moves on: hints, house, countdowns and yacht all stay as they are
    // while the explosion plays.
    if (m_bThreatCarriedOut)
        return true;
    const int32_t seconds = m_iTicks * 50 / 1000;
    if (!m_bPsychologistHintPlayed && seconds >= kPsychologistHintSeconds && m_iTalkStage == 0) {
        PlayMissionVoice("audio/voice/hints/Psychologe1.wav");
        m_bPsychologistHintPlayed = 1;
    }
    // This hint is for players who already have an F304. While none is found the search is
    // repeated each update, until the wife hint below has been played.
    if (!m_bHelicopterHintPlayed && !m_bWifeHintPlayed && seconds >= kHelicopterHintSeconds) {
        bool heli = false;
        if (CEnvironment* world = GetCurrentWorld()) {
            CObjectTable<CBaseObject>& cars = world->Cars();
            // The search stops at the first player car of that type.
            for (int32_t i = 0; i < cars.GetHighWater() && !heli; ++i) {
                const CCar* car = AsCar(cars.At(i));
                heli = car && car->m_iMode == kPlayerMode && CarTypeNumber(car) == kF304;
            }
        }
        if (heli) {
            PlayMissionVoice("audio/voice/hints/Hubschrauber1.wav");
            m_bHelicopterHintPlayed = 1;
        }
    }
    // Without a helicopter found by 600 seconds this hint plays instead, and each of the two hints
    // blocks the other for good. From state 3 on the yacht has its order and the hint is
    // pointless.
    if (!m_bHelicopterHintPlayed && !m_bWifeHintPlayed && seconds >= kWifeHintSeconds && m_iYachtState <= 2) {
        PlayMissionVoice("audio/voice/hints/M02_Frau.wav");
        m_bWifeHintPlayed = 1;
    }
    const CBaseObject* wife = m_hWife.Object();
    const CBaseObject* soldier = m_hSoldier.Object();
    // The reunion is tested ahead of the countdowns and returns at once, so a threat due in the
    // same tick is not carried out.
    if (wife && soldier &&
        std::hypot(wife->m_fPosX - soldier->m_fPosX, wife->m_fPosY - soldier->m_fPosY) < kReunionDistance) {
        m_bAccomplished = 1;
        return true;
    }
    // Runs before the countdowns, so units that have just left clear the warning before it can run
    // out in this tick. A warning set here loses its first tick right away.
    CheckHouse();
    // The test for 0 comes before the decrement, so a finished countdown stays at 0 and does not
    // fire again.
    if (m_iThreatCountdown != 0 && --m_iThreatCountdown <= 0)
        CarryOutThreat();
    // Here -1 means off. A value of 1 drops to 0 and carries out the threat.
    if (m_iWarningCountdown >= 0 && --m_iWarningCountdown <= 0)
        CarryOutThreat();
    MoveYacht();
    return true;
}

void CMission02::CheckHouse() {
    CHouse* house = AsHouse(m_hHouse.Object());
    const CPerson* soldier = Person(m_hSoldier);
    if (!house)
        return;
    // The door number tells whether two persons are at the same place in the house; -1 stands for
    // a missing soldier.
    const int32_t soldierDoor = soldier ? soldier->m_iDoor : -1;
    // The links first: stopping a unit or the explosion must not change the list walked.
    std::vector<CPerson*> inside;
    // Links are resolved by slot and id together, and those that no longer lead to a person are
    // dropped. The soldier himself is left out.
    for (const CObjectLink& link : house->m_Links)
        if (link.iKind == kKindPerson)
            if (CPerson* p = AsPerson(CPerson::Resolve(link.ppHandle, link.iId)); p && p != soldier)
                inside.push_back(p);
    const CBaseObject* wife = m_hWife.Object();
    bool unitInside = false;
    bool threat = false;
    for (CPerson* p : inside) {
        const bool unit = p->m_iRole == kRolePlayer;
        // The psychologist may go in without causing a warning or the threat.
        if (unit && p->m_pType && Platform::EqualsNoCase(p->m_pType->m_pName, "Psychologist"))
            continue;
        // Counts the wife herself and whoever is leading her. Reaching the soldier's door wins the
        // mission, and neither of them is treated as an intruder on the way.
        if (p == wife || (wife && p->GetLed() == wife)) {
            if (p->m_iDoor == soldierDoor)
                m_bAccomplished = 1;
            continue;
        }
        if (!unit)
            continue;
        unitInside = true;
        // Orders are cleared only in the pass that starts the warning, since the flag is set
        // further down. After that the units keep the orders they are given and can walk out.
        if (!m_bWarningActive)
            p->ClearActions();
        // A unit at the soldier's own door sets off the threat at once, with no warning time.
        if (p->m_iDoor == soldierDoor)
            threat = true;
    }
    if (threat)
        CarryOutThreat();
    // The warning ends only when the last unit is out. Going in again starts it anew with the full
    // time.
    if (m_bWarningActive && !unitInside) {
        m_bWarningActive = 0;
        m_iWarningCountdown = -1;
    } else if (!m_bWarningActive && unitInside) {
        ShowMissionMessage("Verschwinden Sie, sonst mache ich Ernst!");
        m_bWarningActive = 1;
        m_iWarningCountdown = kWarningTicks;
    }
}

void CMission02::MoveYacht() {
    const SDirectionRow& row = g_DirectionTable[kYachtDirection];
    const float dx = row.fDirX * kYachtStep, dy = row.fDirY * kYachtStep;
    // The wife and the rich man are moved with both halves of the yacht by the same step, which
    // keeps them in place on deck. None of these moves tests for collisions.
    auto move = [&] {
        for (const SObjectHandle* h : {&m_hYachtA, &m_hYachtB, &m_hWife, &m_hRichMan})
            MoveBy(*h, dx, dy);
    };
    const CBaseObject* yacht = m_hYachtA.Object();
    switch (m_iYachtState) {
    case 1:
        move();
        // Past this line the yacht is out at sea and rests in state 2, which has no case of its
        // own, until OnSpeak sets state 3.
        if (yacht && static_cast<int32_t>(yacht->m_fPosY) > kSeaY) {
            m_iYachtState = 2;
            ShowYachtChildren(false);
        }
        break;
    case 3:
        // OnSpeak sets the delay together with this state, so it counts down from a known start.
        if (--m_iDockDelay <= 0) {
            m_iYachtState = 4;
            ShowYachtChildren(true);
        }
        break;
    case 4:
        move();
        // The yacht keeps the same direction as in state 1, so the pier line is reached with
        // growing y as well.
        if (yacht && static_cast<int32_t>(yacht->m_fPosY) > kPierY) {
            m_iYachtState = 5;
            GoAshore();
        }
        break;
    case 5: {
        CBaseObject* rich = m_hRichMan.Object();
        CBaseObject* wife = m_hWife.Object();
        // GoAshore puts an idle action at the end of each queue, so an idle action in front means
        // that the walk is over. Both must have arrived before the state ends.
        if (!FrontIsIdle(rich) || !FrontIsIdle(wife))
            break;
        rich->ClearActions();
        wife->ClearActions();
        m_iYachtState = 6;
        // Point 1 exists only with two or more points. Someone 3 and 4 away from it on the two
        // axes is at distance 5, below 10, and is set down to height 0.
        if (m_pDockPath && m_pDockPath->m_Points.size() >= 2) {
            const SPoint16& p = m_pDockPath->m_Points[1];
            for (CBaseObject* o : {rich, wife})
                if (std::hypot(o->m_fPosX - p.x, o->m_fPosY - p.y) < kStepOffDistance)
                    o->m_iHeight = 0;
        }
        break;
    }
    default:
        break;
    }
}

void CMission02::GoAshore() {
    ShowYachtChildren(false);
    CBaseObject* rich = m_hRichMan.Object();
    CBaseObject* wife = m_hWife.Object();
    // Old actions go first; anything left in the queue would be done before the walk ashore.
    for (CBaseObject* o : {rich, wife})
        if (o)
            o->ClearActions();
    if (m_pDockPath) {
        const std::vector<SPoint16>& points = m_pDockPath->m_Points;
        // With three points the rich man walks 0, 1, 2 and the wife 0, 1. With a single point she
        // gets no move at all.
        for (size_t i = 0; i < points.size(); ++i) {
            const float x = points[i].x, y = points[i].y;
            if (rich)
                rich->QueueStraightMove(kAppend, x, y);
            // The wife stops one point short, beside the rich man.
            if (wife && i + 1 < points.size())
                wife->QueueStraightMove(kAppend, x, y);
        }
    }
    // This closing idle action is what state 5 waits for. It is added even without a path, so the
    // state can still end.
    for (CBaseObject* o : {rich, wife})
        if (o)
            o->AddAction(kAppend, kActIdle);
}

bool CMission02::IsAccomplished() { return m_bAccomplished != 0; }

// Losing any one of these seven persons loses the mission, whether or not they matter to the plot.
bool CMission02::PersonGone() const {
    for (const SObjectHandle* h : {&m_hSoldier, &m_hRichMan, &m_hWife, &m_hChild, &m_hWoman1, &m_hWoman2, &m_hWoman3})
        if (!h->IsValid())
            return true;
    return false;
}

// The flag alone does not lose the mission yet; the explosion must also have reached its frame, so
// the player sees it.
bool CMission02::ThreatExploded() const {
    const CObject* explosion = Thing(m_hThreatExplosion);
    return m_bThreatCarriedOut && explosion && explosion->m_iFrame >= kThreatFrame;
}

bool CMission02::IsFailed() {
    return DeadCivils > 0 || DeadTaskforce > 0 || InjuredCivils > 0 || InjuredTaskforce > 0 ||
           DestroyedCivilCars != 0 || DestroyedApplicationVehicles != 0 || PersonGone() || ThreatExploded();
}

// Tests the reasons in the same order as IsFailed and names the first that holds; the last text is
// left for a call when none does.
const char* CMission02::GetFailureText() {
    if (DeadCivils > 0 || DeadTaskforce > 0)
        return "Es hat zuviele Tote gegeben";
    if (InjuredCivils > 0 || InjuredTaskforce > 0)
        return "Es hat zuviele Verletzte gegeben";
    if (DestroyedCivilCars != 0 || DestroyedApplicationVehicles != 0)
        return "Es hat zuviele zerst\xF6rte Fahrzeuge gegeben";
    if (PersonGone())
        return "Es wurden Zivilisten verhaftet";
    if (ThreatExploded())
        return "Elitesoldat hat seine Drohung wahr gemacht";
    return "Unbekannt";
}

int32_t CMission02::GetScore() {
    // Minutes are rounded down. At 17 minutes (20 - 17) * 5 gives 15 points, and the clamp holds
    // the result between 0 and 50.
    const int32_t minutes = m_iTicks * 50 / 1000 / 60;
    const int32_t timePoints = std::clamp((20 - minutes) * 5, 0, 50);
    const int32_t moneyPoints = MoneyPoints(*this, 3000, 60);
    return timePoints + moneyPoints;
}

bool CMission02::Save(Platform::BinaryWriter& out) {
    if (!CBaseMission::Save(out))
        return false;
    for (const SObjectHandle* h : {&m_hSoldier, &m_hRichMan, &m_hWife, &m_hChild, &m_hWoman1, &m_hWoman2, &m_hWoman3})
        SavePersonHandle(*h, out);
    SaveHouseHandle(m_hHouse, out);
    SaveObjectHandle(m_hYachtA, out);
    SaveObjectHandle(m_hYachtB, out);
    const SObjectHandle& e = m_hThreatExplosion;
    // The explosion is saved with the id of whatever its slot holds now, or -1 for an empty slot,
    // unlike the persons, who keep the id in their handle.
    SaveObjectHandle({e.slot, e.slot && *e.slot ? (*e.slot)->m_iId : -1}, out);
    out.I32(m_iTalkStage);
    out.I32(m_iYachtState);
    out.I32(m_iThreatCountdown);
    out.I32(m_iWarningCountdown);
    out.I32(m_iDockDelay);
    out.I32(m_iYachtAChild);
    out.I32(m_iYachtBChild);
    out.U8(m_bWarningActive);
    out.U8(m_bPsychologistHintPlayed);
    out.U8(m_bHelicopterHintPlayed);
    out.U8(m_bWifeHintPlayed);
    // Not in the original block: without them a threat carried out before the save no
    // longer loses, and a reunion no longer wins.
    WriteMissionTrailer(out, kTrailerVersion);
    out.U8(m_bThreatCarriedOut);
    out.U8(m_bAccomplished);
    return !out.Failed();
}

// Follows the order of Save field by field. The base block comes first, and when that fails
// nothing of this mission is read.
bool CMission02::Load(Platform::BinaryReader& in) {
    if (!CBaseMission::Load(in))
        return false;
    for (SObjectHandle* h : {&m_hSoldier, &m_hRichMan, &m_hWife, &m_hChild, &m_hWoman1, &m_hWoman2, &m_hWoman3})
        LoadPersonHandle(*h, in);
    LoadHouseHandle(m_hHouse, in);
    LoadObjectHandle(m_hYachtA, in);
    LoadObjectHandle(m_hYachtB, in);
    LoadObjectHandle(m_hThreatExplosion, in);
    m_iTalkStage = in.I32();
    m_iYachtState = in.I32();
    if (in.Failed())
        return false;
    // The pointer cannot come from the file, so the path is looked up again; without it the load
    // fails as Init would.
    if (!FindDockPath())
        return false;
    // Threat and dock delay go into local variables first and reach the members only after the
    // range test below.
    const int32_t threat = in.I32();
    m_iWarningCountdown = in.I32();
    const int32_t dockDelay = in.I32();
    m_iYachtAChild = in.I32();
    m_iYachtBChild = in.I32();
    m_bWarningActive = in.U8();
    m_bPsychologistHintPlayed = in.U8();
    m_bHelicopterHintPlayed = in.U8();
    m_bWifeHintPlayed = in.U8();
    // The threat counts down to 0 and stops there; no game gives it more than a day. The
    // dock delay is -1 (not counting) or counts down from its start. Another value is not taken.
    if (in.Ok() && (threat < 0 || threat > kTicksPerDay || dockDelay < -1 || dockDelay > kDockDelayTicks))
        in.Fail();
    if (in.Failed())
        return false;
    m_iThreatCountdown = threat;
    m_iDockDelay = dockDelay;
    // A child index from the file names a child of its yacht or none.
    m_iYachtAChild = CheckedChild(Thing(m_hYachtA), m_iYachtAChild);
    // The yacht handles have to be loaded by now, because the check counts the children of the
    // yacht they lead to.
    m_iYachtBChild = CheckedChild(Thing(m_hYachtB), m_iYachtBChild);
    const int32_t version = ReadMissionTrailer(in, kTrailerVersion);
    if (version < 0)
        return false;
    // An older block has no trailer, so both flags start from 0 and are overwritten only when
    // version 1 is present.
    m_bThreatCarriedOut = m_bAccomplished = 0;
    if (version >= 1) {
        // Any byte other than 0 becomes 1, so the flags hold only 0 or 1.
        m_bThreatCarriedOut = in.U8() ? 1 : 0;
        m_bAccomplished = in.U8() ? 1 : 0;
        if (in.Failed())
            return false;
    }
    return true;
}
