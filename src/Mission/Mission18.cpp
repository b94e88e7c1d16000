/*
 * Drives the siege and the robbers' flight as a state machine: UpdateSiege raises m_iState to 1,
 * OnTalk to 2, TakeEscapeCar to 3, and the two tunnel steps to 4 and 5. A nonzero m_iResult
 * freezes Update; IsAccomplished, IsFailed and GetFailureText then judge by it together with the
 * casualty counters. Persons, houses, cars and objects are kept as slot-and-id handles and
 * resolved again at each use, so callers check for null each time. Wait points are plain pointers
 * that are not saved, so both Init and Load fetch them by name. Save and Load have to handle the
 * same fields in the same order.
 */
#include "Mission/Mission18.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Base/Log.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionHelpers.h"
#include "Mission/MissionSaveHelpers.h"
#include "Platform/Stream.h"
#include "Platform/Text.h"
#include "Skill/MissionRunSkills.h"
#include "Skill/SkillKinds.h"
#include "Skill/SkillRegistry.h"
#include "Skill/WreckMissionSkills.h"
#include "Sound/SoundManager.h"
#include "Units/Car/Car.h"
#include "Units/House/House.h"
#include "Units/Object/Object.h"
#include "Units/Person/Person.h"
#include "Units/UnitKinds.h"
#include "World/BaseType.h"
#include "World/Environment/Environment.h"
#include "World/HelpSys.h"
#include "World/WaitPoint.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kSource = "src/Mission/Mission18";
// The literal is split because a hex escape takes in every hex digit that follows: unsplit, the
// "be" of the next word would become part of \xFC.
constexpr const char* kTitle = "Bank\xFC"
                               "berfall mit Geiselnahme!";

constexpr int32_t kZone = 3;
constexpr int32_t kShotSound = 5;
constexpr int32_t kAppend = 4;
constexpr int32_t kAfterCurrent = 3;
constexpr int32_t kPlayerMode = 2;
constexpr int32_t kCivilMode = 1;
constexpr int32_t kPsychologist = 67;
constexpr int32_t kF307 = 34;
constexpr int32_t kPlaceOutside = 0;
constexpr int32_t kPlaceInHouse = 2;
constexpr int32_t kPlaceTunnel = 3;
constexpr int32_t kPassive = 1;
constexpr int32_t kPatrol = 4;
// Restart the level path at the point nearest to where the robber stands.
constexpr int32_t kPathFromNearest = 2;
constexpr int32_t kExitTries = 200;
// Each blocked try at the exit shifts the spot by this much. The walk below runs in the same
// direction, 13 such steps long (-130, 65).
constexpr int32_t kExitStepX = -10, kExitStepY = 5;
constexpr int32_t kExitWalkX = -130, kExitWalkY = 65;
// The same span as kTunnelTicks, here in milliseconds: 1600 ticks of 50 ms are 80000 ms. Change
// both together, or units and robbers take different times through the tunnel.
constexpr int32_t kTunnelMs = 80000;
constexpr int32_t kPsychologistHintSeconds = 240;
constexpr int32_t kArmedHintSeconds = 120;
constexpr int32_t kBankHintSeconds = 120;
constexpr int32_t kShotDelay = 32;
constexpr int32_t kTalkShotDelay = 10;
constexpr int32_t kEscapeDelay = 16;

// The initialiser does the work: it registers the factory for mission 18 during static
// initialisation. The bool itself is never read, hence maybe_unused.
[[maybe_unused]] const bool g_bRegistered = RegisterMissionClass(18, []() -> CBaseMission* { return new CMission18; });

CPerson* Person(const SObjectHandle& h) { return AsPerson(h.Object()); }

// Ignores case, and a null object matches no name, so empty table slots can be passed in directly.
bool NameIs(const CBaseObject* o, const char* name) { return o && Platform::EqualsNoCase(o->m_pName, name); }

// Floors a counter at 0, so that a negative one cannot add points in GetScore.
int32_t N(int32_t v) { return std::max(v, 0); }

void Message(const char* text) {
    if (g_pHelpSys)
        g_pHelpSys->ShowMessage(text, 4000, 0);
}

// The edge itself is outside: with radius 50, an offset of (30, 40) is exactly 50 away and does
// not count. A missing wait point contains nothing.
bool Inside(const CWaitPoint* wp, const CBaseObject& o) {
    if (!wp)
        return false;
    const double dx = IntX(o) - wp->m_iX, dy = IntY(o) - wp->m_iY;
    return std::sqrt(dx * dx + dy * dy) < wp->m_fRadius;
}

// The count goes first, then one record per person. Only the robber lists pass tunnel tables, so
// hostage records are shorter, and LoadList must be called with the same choice. At most kListRoom
// (6) entries are written, which stays within the tables of kTunnelRoom (32).
void SaveList(Platform::BinaryWriter& out, const std::vector<SObjectHandle>& list, const uint8_t* inTunnel,
              const int32_t* timer) {
    const int32_t count = std::clamp(static_cast<int32_t>(list.size()), 0, CMission18::kListRoom);
    out.I32(count);
    for (int32_t i = 0; i < count; ++i) {
        CBaseMission::SavePersonHandle(list[static_cast<size_t>(i)], out);
        if (inTunnel) {
            out.U8(inTunnel[i]);
            out.I32(timer[i]);
        }
    }
}

bool LoadList(Platform::BinaryReader& in, std::vector<SObjectHandle>& list, uint8_t* inTunnel, int32_t* timer) {
    int32_t count = 0;
    // A count that does not fit kListRoom is refused before the list is sized or a table is
    // indexed with it.
    if (!ReadSavedCount(in, CMission18::kListRoom, count))
        return false;
    list.assign(static_cast<size_t>(count), {});
    for (int32_t i = 0; i < count; ++i) {
        CBaseMission::LoadPersonHandle(list[static_cast<size_t>(i)], in);
        if (inTunnel) {
            inTunnel[i] = in.U8() ? 1 : 0;
            // A robber's tunnel time counts down from its start to 0; another is not taken.
            const int32_t time = in.I32();
            const bool counts = time >= 0 && time <= CMission18::kTunnelTicks;
            timer[i] = counts ? time : 0;
            // The loop goes on after a bad timer; the failed reader makes the function return
            // false at the end.
            if (!counts)
                in.Fail();
        }
    }
    return !in.Failed();
}

} // namespace

CMission18::CMission18() { m_iMissionNumber = 18; }

bool CMission18::Setup() {
    SetUpMission(*this, kTitle, "mission18", "mi18", 7, 12000);
    return true;
}

// Looks up all three points before checking them, then stops at the first one missing. Both Init
// and Load give up when this returns false.
bool CMission18::FindWaitPoints() {
    CEnvironment* world = GetCurrentWorld();
    m_pEscapeCarPoint = world ? world->FindWaitPoint("escapecar_wp") : nullptr;
    m_pBankEntrance = world ? world->FindWaitPoint("bankentrance") : nullptr;
    m_pEscapePoint = world ? world->FindWaitPoint("escapepoint") : nullptr;
    if (!m_pEscapeCarPoint) {
        ReportError(kSource, __LINE__, 0, "Can't find escapecar waitpoint");
        return false;
    }
    if (!m_pBankEntrance) {
        ReportError(kSource, __LINE__, 0, "Can't find bankentrance waitpoint");
        return false;
    }
    if (!m_pEscapePoint) {
        ReportError(kSource, __LINE__, 0, "Can't find waitpoint \"escapepoint\"");
        return false;
    }
    return true;
}

bool CMission18::Init() {
    CEnvironment* world = GetCurrentWorld();
    if (!world)
        return false;
    if (!FindHouse("thebank", m_hBank)) {
        ReportError(kSource, __LINE__, 0, "Can't find \"thebank\"");
        return false;
    }
    // The lists are rebuilt from the world's persons, so entries of an earlier run must go first
    // or they would be counted twice.
    m_pHostages.clear();
    m_pEugen.clear();
    m_pManfred.clear();
    CObjectTable<CBaseObject>& persons = world->Persons();
    for (int32_t i = 0; i < persons.GetHighWater(); ++i) {
        CBaseObject* p = persons.At(i);
        // An empty slot gives a null p, for which all three tests are false, so p is not touched
        // below the next check.
        const bool hostage = NameIs(p, "hostage"), eugen = NameIs(p, "eugen"), manfred = NameIs(p, "manfred");
        if (!hostage && !eugen && !manfred)
            continue;
        std::vector<SObjectHandle>& list = hostage ? m_pHostages : eugen ? m_pEugen : m_pManfred;
        if (static_cast<int32_t>(list.size()) >= kListRoom) {
            // The list is full: this one plays no part in the mission's rules.
            ReportError(kSource, __LINE__, 0, "Too many persons \"%s\" (%d kept)", p->GetName(), kListRoom);
            continue;
        }
        if (!hostage)
            SetDisplayName(p, "Entflohener");
        // Slot and id are stored together, so the handle names this very person and not just the
        // place in the table.
        list.push_back({persons.Slot(i), p->m_iId});
    }
    // One person of each name is the least the mission needs. More are taken up to kListRoom per
    // list.
    if (m_pHostages.empty() || m_pEugen.empty() || m_pManfred.empty()) {
        ReportError(kSource, __LINE__, 0, "Missing some Hostages, Eugen or Manfred");
        return false;
    }
    if (!FindObject("tunnel_entrance", m_hTunnelEntrance)) {
        ReportError(kSource, __LINE__, 0, "Missing tunnel entrance");
        return false;
    }
    if (!FindObject("tunnel_exit", m_hTunnelExit)) {
        ReportError(kSource, __LINE__, 0, "Missing tunnel exit");
        return false;
    }
    if (!FindWaitPoints())
        return false;
    std::fill(std::begin(m_bEugenInTunnel), std::end(m_bEugenInTunnel), 0);
    std::fill(std::begin(m_bManfredInTunnel), std::end(m_bManfredInTunnel), 0);
    std::fill(std::begin(m_iEugenTunnelTimer), std::end(m_iEugenTunnelTimer), 0);
    std::fill(std::begin(m_iManfredTunnelTimer), std::end(m_iManfredTunnelTimer), 0);
    if (CHouse* bank = AsHouse(m_hBank.Object())) {
        // The bank stays shut until TakeEscapeCar opens it. Until then a unit sent by EnterTunnel
        // cannot walk in, as its EnterHouse is not forced.
        bank->m_iEntry = kHouseClosed;
        bank->SetInterior(false);
    }
    m_hEscapeCar = {};
    m_iState = m_iResult = m_iFailDelay = m_iWarnings = m_iWarningTimer = 0;
    m_bPsychologistHintPlayed = m_bArmedUnitsHintPlayed = m_bBankHintPlayed = 0;
    m_iEscapeStartSeconds = 0;
    m_bEscapeStarted = m_bBankEntered = 0;
    m_iDeadline = kDeadlineTicks;
    return true;
}

// Only persons with the player role get skills. The psychologist is recognised here by type name,
// while UpdateSiege goes by type number; a change to that unit type has to satisfy both.
void CMission18::AddMissionSkills(CBaseObject** unit) {
    CPerson* person = AsPerson(unit ? *unit : nullptr);
    if (!person || person->m_iRole != kRolePlayer)
        return;
    person->AddSkill(GetSkillOf<CSkill_M18_EnterTunnel>(), {28, 29});
    if (person->m_pType && Platform::EqualsNoCase(person->m_pType->m_pName, "Psychologist"))
        person->AddSkill(GetSkillOf<CSkill_M18_PsychologistSpeak>(), {34, 35});
}

// Announces the shot and records the outcome; no person in m_pHostages is touched. The result must
// be nonzero, because that is what stops Update from the next tick on.
void CMission18::ShootHostage(int32_t result, int32_t delay) {
    Message("Ihr habt es nicht anders gewollt!");
    if (g_pSoundManager)
        g_pSoundManager->PlaySound(kShotSound, kZone, 0, nullptr);
    m_iResult = result;
    m_iFailDelay = delay;
}

void CMission18::SendToTunnel(const SObjectHandle& robber) {
    CPerson* person = Person(robber);
    const CObject* entrance = AsThing(m_hTunnelEntrance.Object());
    if (!person || !entrance)
        return;
    // The door is chosen before the walk is queued, since EnterTunnelStep accepts a robber only
    // while his door equals the entrance's house door.
    if (person->m_iDoor != entrance->m_iHouseDoor)
        person->UseHouseDoor(entrance->m_iHouseDoor);
    person->AddAction(kAppend, kActWait, ActionArgs().Int(1));
    person->QueueMoveTo(kAppend, static_cast<float>(IntX(*entrance)), static_cast<float>(IntY(*entrance)), -1);
}

// Replaces the unit's orders with a chain: into the bank or to its tunnel door, a short wait, the
// walk to the entrance, then the tunnel action with the place and the travel time. Without a unit
// or an entrance it returns false and leaves the current orders alone.
bool CMission18::EnterTunnel(CBaseObject** unitHandle, CBaseObject** target) {
    (void)target;
    CBaseObject* unit = unitHandle ? *unitHandle : nullptr;
    const CObject* entrance = AsThing(m_hTunnelEntrance.Object());
    if (!unit || !entrance)
        return false;
    unit->ClearActions();
    if (CPerson* person = AsPerson(unit)) {
        CBaseObject* house = person->GetHouse();
        // A person already in the bank only changes doors. One in another house has to leave that
        // first.
        if (house && house == m_hBank.Object()) {
            if (person->m_iDoor != entrance->m_iHouseDoor)
                person->UseHouseDoor(entrance->m_iHouseDoor);
        } else {
            if (house)
                person->LeaveHouse();
            // Without force the unit walks in only once the bank is open.
            person->EnterHouse(m_hBank.slot, 0, false);
        }
    }
    const int32_t x = IntX(*entrance), y = IntY(*entrance);
    unit->AddAction(kAppend, kActWait, ActionArgs().Int(1));
    unit->QueueMoveTo(kAppend, static_cast<float>(x), static_cast<float>(y), -1);
    unit->AddAction(kAppend, kActM18EnterTunnel, ActionArgs().Int(x).Int(y).Int(kTunnelMs));
    return true;
}

// Tries the exit, then spots along a line away from it, until SetPosition reports no blocker. The
// second try is at (-10, +5) from the exit, the 200th and last at (-1990, +995).
void CMission18::PlaceAtExit(CBaseObject& person) {
    const CBaseObject* exit = m_hTunnelExit.Object();
    if (!exit)
        return;
    int32_t x = IntX(*exit), y = IntY(*exit);
    for (int32_t tries = 0; tries < kExitTries; ++tries) {
        CBaseObject** blocker = person.SetPosition(static_cast<float>(x), static_cast<float>(y), true, 0);
        if (!blocker || !*blocker)
            return;
        x += kExitStepX;
        y += kExitStepY;
    }
}

// Brings a unit out at the far end: it is detached from its house, put back on the outside layer
// and shown before it is placed. The queued walk then takes it away from the exit, which leaves
// room for the next one.
void CMission18::OnAction115(CBaseObject** unitHandle, CBaseObject** none) {
    (void)none;
    CBaseObject* unit = unitHandle ? *unitHandle : nullptr;
    const CBaseObject* exit = m_hTunnelExit.Object();
    if (!unit)
        return;
    if (CPerson* person = AsPerson(unit))
        person->SetInHouse(nullptr);
    unit->m_iLayer = kPlaceOutside;
    unit->m_bVisible = 1;
    PlaceAtExit(*unit);
    if (exit)
        unit->QueueMoveTo(kAfterCurrent, static_cast<float>(IntX(*exit) + kExitWalkX),
                          static_cast<float>(IntY(*exit) + kExitWalkY), -1);
}

// Without this test one robber who can no longer walk to the entrance would hold EnterTunnelStep
// in state 3 for good.
bool CMission18::OutOfPlay(const SObjectHandle& robber) {
    const CPerson* p = Person(robber);
    return !p || p->IsInjured() || p->GetLeader();
}

bool CMission18::Update() {
    // The first outcome stands: no later step can replace it, and the state, deadline and warnings
    // stop where they are.
    if (m_iResult != 0)
        return true;
    // A tick is 50 ms, so 4800 ticks give the 240 seconds of the psychologist hint.
    const int32_t seconds = m_iTicks * 50 / 1000;
    if (!m_bPsychologistHintPlayed && seconds >= kPsychologistHintSeconds && m_iState <= 1) {
        PlayMissionVoice("audio/voice/hints/Psychologe1.wav");
        m_bPsychologistHintPlayed = 1;
    }
    if (!m_bArmedUnitsHintPlayed && seconds >= kArmedHintSeconds) {
        // The flag is set only when the hint is played. While an armed unit exists the test
        // repeats each tick, so the hint can still come later if the last one is lost.
        if (!AnyArmedUnit()) {
            PlayMissionVoice("audio/voice/hints/BewaffneteEinheiten1.wav");
            m_bArmedUnitsHintPlayed = 1;
        }
    }
    // Notes the start of the escape once. TakeEscapeCar runs further down, so this sees state 3 on
    // the tick after the car was taken.
    if (!m_bEscapeStarted && m_iState > 2) {
        m_bEscapeStarted = 1;
        m_iEscapeStartSeconds = seconds;
    }
    const CHouse* bank = AsHouse(m_hBank.Object());
    // Remembered for good, even if the interior is hidden again. Init hides it, so a shown
    // interior means that it was opened during the mission.
    if (!m_bBankEntered && bank && bank->m_bInterior)
        m_bBankEntered = 1;
    // An escape that starts at second 600 brings this hint at second 721, unless the bank's
    // interior has been shown by then.
    if (!m_bBankHintPlayed && m_bEscapeStarted && !m_bBankEntered &&
        seconds - m_iEscapeStartSeconds > kBankHintSeconds) {
        PlayMissionVoice("audio/voice/hints/M18_Bank1.wav");
        m_bBankHintPlayed = 1;
    }
    // UpdateSiege may raise the state from 0 to 1, so the checks below already see the new state
    // in the same tick.
    if (m_iState <= 2 && UpdateSiege())
        return true;
    // Once talks are on, a robber who is being led is enough for the shot; GetLed is tested only
    // here. UpdateSiege has run before and reports a robber with a leader or with lost health as
    // result 5.
    if (m_iState == 1 || m_iState == 2) {
        for (const SObjectHandle& h : m_pManfred) {
            const CPerson* p = Person(h);
            if (p && (p->IsInjured() || p->GetLed() || p->GetLeader())) {
                ShootHostage(2, kTalkShotDelay);
                return true;
            }
        }
    }
    // The deadline runs only until the demand is made; from state 2 on the countdown set by OnTalk
    // takes its place. A value of 0 means that it is off.
    if (m_iState <= 1 && m_iDeadline != 0 && --m_iDeadline <= 0) {
        ShootHostage(3, kShotDelay);
        return true;
    }
    // Not part of the chain below: when the car is taken, the state becomes 3 and EnterTunnelStep
    // runs in the same tick. The chain itself makes one move per tick.
    if (m_iState == 2)
        TakeEscapeCar();
    if (m_iState == 3)
        EnterTunnelStep();
    else if (m_iState == 4)
        LeaveTunnelStep();
    else if (m_iState == 5)
        CountRobbersOut();
    return true;
}

bool CMission18::UpdateSiege() {
    bool unwelcome = false;
    // Only the one unit returned here is judged, even if several stand at the entrance.
    CBaseObject** found = m_pBankEntrance ? m_pBankEntrance->FindTaskforceInside() : nullptr;
    if (CBaseObject* unit = found ? *found : nullptr) {
        // Any unit at the entrance, welcome or not, draws out those in "manfred" who are idle
        // inside a house. Those with actions left are not disturbed.
        for (const SObjectHandle& h : m_pManfred)
            if (CPerson* p = Person(h); p && p->GetActionCount() == 0 && p->m_iLayer == kPlaceInHouse)
                p->LeaveHouse();
        const CPerson* person = AsPerson(unit);
        const CCar* car = AsCar(unit);
        if (person && person->GetTypeNumber() == kPsychologist) {
            // The maximum keeps state 2: a psychologist who comes back after the demand must not
            // reset the talks to 1.
            m_iState = std::max(m_iState, 1);
        } else if (!(car && car->GetTypeNumber() == kF307)) {
            unwelcome = true;
            // A running timer means this visit has already been warned. Each new visit costs a
            // warning; the first three get the message, the fourth the shot.
            if (m_iWarningTimer <= 0) {
                if (++m_iWarnings > 3) {
                    ShootHostage(5, kShotDelay);
                    return true;
                }
                Message("Los weg, sonst t\xF6ten wir eine Geisel!");
                m_iWarningTimer = kWarningTicks;
            }
        }
    }
    for (const SObjectHandle& h : m_pManfred) {
        const CPerson* p = Person(h);
        // A missing robber counts as harmed too, so during the siege nobody in "manfred" may
        // disappear, freeze, follow a leader or lose any health.
        if (!p || p->GetActionNumber() == kActFreeze || p->GetLeader() || p->m_iEnergy < kFullHealth) {
            ShootHostage(5, kShotDelay);
            return true;
        }
    }
    // Leaving in time cancels the threat, but m_iWarnings keeps its count for the next visit.
    if (!unwelcome)
        m_iWarningTimer = 0;
    // The timer is set to 230 and lowered in the same tick, so a unit that stays is answered on
    // its 230th tick, after about 11.5 seconds.
    if (m_iWarningTimer != 0 && --m_iWarningTimer <= 0) {
        ShootHostage(5, kShotDelay);
        return true;
    }
    return false;
}

// Waits for a player's F307 that stands inside the escape car point with no actions left; one just
// driving through is not taken. The first match in the car table is used.
void CMission18::TakeEscapeCar() {
    CEnvironment* world = GetCurrentWorld();
    if (!world)
        return;
    CObjectTable<CBaseObject>& cars = world->Cars();
    CCar* car = nullptr;
    CBaseObject** slot = nullptr;
    for (int32_t i = 0; i < cars.GetHighWater() && !car; ++i) {
        CCar* c = AsCar(cars.At(i));
        if (c && c->m_iMode == kPlayerMode && CarTypeIs(c, {"F307"}) && c->GetActionCount() == 0 &&
            Inside(m_pEscapeCarPoint, *c)) {
            car = c;
            slot = cars.Slot(i);
        }
    }
    if (!car)
        return;
    // The demand is met, so its countdown has to stop before the state moves on.
    m_iCountdown = 0;
    m_bCountdownOn = 0;
    // Takes the car from the player: its mode changes, and its skills and pending actions go.
    car->SetMode(kCivilMode);
    car->ClearSkills();
    car->ClearActions();
    m_hEscapeCar = {slot, car->m_iId};
    for (const SObjectHandle& h : m_pManfred) {
        if (CPerson* p = Person(h)) {
            p->ClearActions();
            // Entry is forced because the bank is still closed at this point. It opens only after
            // all robbers have their orders.
            p->EnterHouse(m_hBank.slot, 0, true);
            SendToTunnel(h);
        }
    }
    // These get no order to enter the bank, so they must be inside already; EnterTunnelStep takes
    // only persons whose house is the bank.
    for (const SObjectHandle& h : m_pEugen) {
        if (CPerson* p = Person(h)) {
            p->ClearActions();
            SendToTunnel(h);
        }
    }
    if (CHouse* bank = AsHouse(m_hBank.Object()))
        bank->m_iEntry = kHouseOpen;
    m_iState = 3;
}

// Moves each robber who stands in the bank at the tunnel door out of sight, and goes on to state 4
// once nobody able to walk is left. If no robber is fit any more, the state advances at once.
void CMission18::EnterTunnelStep() {
    const CObject* entrance = AsThing(m_hTunnelEntrance.Object());
    bool all = true;
    // The RobberList is a copy, but it refers to the mission's own lists and tables, so writes
    // through it reach the members.
    for (RobberList list : {Manfred(), Eugen()}) {
        for (size_t i = 0; i < list.robbers.size(); ++i) {
            if (list.inTunnel[i])
                continue;
            CPerson* p = Person(list.robbers[i]);
            if (entrance && p && !OutOfPlay(list.robbers[i]) && p->m_iDoor == entrance->m_iHouseDoor && p->GetHouse() &&
                p->m_iHouseId == m_hBank.id) {
                list.inTunnel[i] = 1;
                // The timer is only set here. LeaveTunnelStep counts it down from state 4 on, so
                // early robbers wait for the last one and all come out on the same tick.
                list.timer[i] = kTunnelTicks;
                // Detached from the house and hidden, he no longer passes the test above; inTunnel
                // is what keeps him from being counted as still missing.
                p->SetInHouse(nullptr);
                p->m_iLayer = kPlaceTunnel;
                p->m_bVisible = 0;
                p->m_iMode = kPassive;
                continue;
            }
            all = all && OutOfPlay(list.robbers[i]);
        }
    }
    if (all)
        m_iState = 4;
}

// Runs the 1600 ticks down and puts each robber back on the map at the exit. Those who never
// entered have a zero timer and are passed over.
void CMission18::LeaveTunnelStep() {
    bool all = true;
    for (RobberList list : {Manfred(), Eugen()}) {
        for (size_t i = 0; i < list.robbers.size(); ++i) {
            if (list.timer[i] != 0 && --list.timer[i] <= 0) {
                list.inTunnel[i] = 0;
                list.timer[i] = 0;
                if (CPerson* p = Person(list.robbers[i])) {
                    p->m_iLayer = kPlaceOutside;
                    p->m_bVisible = 1;
                    PlaceAtExit(*p);
                    p->m_iPathState = kPathFromNearest;
                    p->m_iMode = kPatrol;
                }
            }
            // A robber who vanished while in the tunnel does not hold up the others.
            all = all && (!list.inTunnel[i] || !Person(list.robbers[i]));
        }
    }
    if (all)
        m_iState = 5;
}

// Sorts each robber into one group at most, in this order: no longer there, medical state set, at
// the escape point. One who is still about fits none and keeps the mission open.
void CMission18::CountRobbersOut() {
    int32_t robbers = 0, gone = 0, caught = 0, escaped = 0;
    for (const std::vector<SObjectHandle>* list : {&m_pEugen, &m_pManfred}) {
        for (const SObjectHandle& h : *list) {
            ++robbers;
            const CPerson* p = Person(h);
            if (!p)
                ++gone;
            else if (p->m_iMedicalState != 0)
                ++caught;
            else if (Inside(m_pEscapePoint, *p))
                ++escaped;
        }
    }
    if (escaped > 0) {
        m_iResult = 6;
        m_iFailDelay = kEscapeDelay;
    }
    // With 5 robbers, 2 of them caught, this needs 3 gone. It cannot overwrite result 6: a robber
    // counted as escaped is in neither group, so gone stays below the limit.
    if (gone >= robbers - caught)
        m_iResult = 7;
}

// Answers talk aimed at the bank or at a living entry of "manfred"; other targets, "eugen"
// included, are ignored. Who talks is not checked here, but the demand needs state 1, which only a
// psychologist at the entrance brings about.
void CMission18::OnTalk(CBaseObject** unit, CBaseObject** target) {
    (void)unit;
    if (!target || !*target)
        return;
    const int32_t id = (*target)->m_iId;
    bool robber = id == m_hBank.id;
    for (const SObjectHandle& h : m_pManfred)
        robber = robber || (h.slot && *h.slot && id == h.id);
    if (!robber)
        return;
    if (m_iState == 1) {
        Message("In 10 Minuten ein Fluchtfahrzeug, sonst ...");
        PlayMissionVoice("audio/voice/hints/ZehnMinFluchtwagen1.wav");
        m_iState = 2;
        // 12000 ticks of 50 ms are the 10 minutes of the message.
        m_iCountdown = kDemandTicks;
        m_bCountdownOn = 1;
    } else if (m_iState <= 2) {
        Message("Schnauze, her mit dem Fluchtwagen!");
        PlayMissionVoice("audio/voice/hints/FluchtwagenSonstTote1.wav");
    } else {
        Message("Da drinnen r\xFChrt sich nichts!");
        PlayMissionVoice("audio/voice/hints/KeineReaktionBank1.wav");
    }
}

// Counts only while the vehicle is still owed; in any other state a timeout changes nothing.
void CMission18::OnTimeOut() {
    if (m_iState == 2)
        ShootHostage(4, kShotDelay);
}

// Result 7 alone is not enough: while any of the four current counters is above 0 the answer is
// no. The result stays, so the mission can still be won once they are back at 0.
bool CMission18::IsAccomplished() {
    if (CurrentInjuredTaskforce > 0 || CurrentInjuredGangsters > 0 || CurrentDeadTaskforce > 0 ||
        CurrentDeadGangsters > 0)
        return false;
    return m_iResult == 7;
}

bool CMission18::IsFailed() {
    if (m_iFailDelay != 0 && --m_iFailDelay <= 0)
        return true;
    if (DeadCivils > 0 || DeadTaskforce >= 3 || InjuredRole3 != 0 || DeadRole3 != 0 || DeadGangsters >= 2)
        return true;
    return m_iResult >= 2 && m_iResult <= 6;
}

// The casualty counters are asked before m_iResult: with a dead civilian and result 5 the text
// speaks of the dead, not of the shot hostages.
const char* CMission18::GetFailureText() {
    if (DeadCivils > 0 || DeadTaskforce > 2 || DeadRole3 != 0)
        return "Es hat zuviele Tote gegeben";
    if (InjuredRole3 != 0)
        return "Es hat zuviele Verletzte gegeben";
    if (DeadGangsters >= 2)
        return "Es hat zuviele Tote gegeben";
    if (m_iResult == 2 || m_iResult == 3)
        return "Es hat zuviele Verletzte gegeben";
    if (m_iResult >= 4 && m_iResult <= 6)
        return "Die Geiseln wurden erschossen";
    return "Unbekannt";
}

int32_t CMission18::GetScore() {
    const int32_t minutes = m_iTicks * 50 / 1000 / 60;
    // Integer division drops the rest: 35 minutes cost 5 points, 12 to 18 cost none, and 3 minutes
    // give 3 back.
    const int32_t timeTerm = (minutes - 15) / 4;
    // Money near the int32 limits (earned, or read from a savegame) must not overflow.
    const auto moneyTerm =
        static_cast<int32_t>(std::clamp<int64_t>((int64_t{m_iBudget} - m_iMoney - 5450) / 131, -1000, 1000));
    const int32_t score = 100 - moneyTerm - 20 * N(DeadTaskforce) - 20 * N(DeadGangsters) -
                          15 * (N(DestroyedCivilCars) + N(DestroyedApplicationVehicles)) - timeTerm;
    return std::clamp(score, 0, 100);
}

// The escape car is asked for only from state 3 on, since TakeEscapeCar fills its handle in the
// same step that sets that state.
bool CMission18::SpareBool54() {
    return m_hBank.IsValid() && m_hTunnelEntrance.IsValid() && m_hTunnelExit.IsValid() && m_pEscapeCarPoint &&
           m_pBankEntrance && (m_iState < 3 || m_hEscapeCar.IsValid());
}

// Writes the base class first, then the mission's own fields. A field added here needs its
// counterpart at the same place in Load, or all that follows is read shifted.
bool CMission18::Save(Platform::BinaryWriter& out) {
    if (!CBaseMission::Save(out))
        return false;
    SaveHouseHandle(m_hBank, out);
    SaveList(out, m_pHostages, nullptr, nullptr);
    SaveList(out, m_pEugen, m_bEugenInTunnel, m_iEugenTunnelTimer);
    SaveList(out, m_pManfred, m_bManfredInTunnel, m_iManfredTunnelTimer);
    SaveCarHandle(m_hEscapeCar, out);
    out.I32(m_iDeadline);
    out.I32(m_iWarningTimer);
    out.I32(m_iFailDelay);
    out.I32(m_iWarnings);
    SaveObjectHandle(m_hTunnelEntrance, out);
    SaveObjectHandle(m_hTunnelExit, out);
    out.I32(m_iResult);
    out.I32(m_iState);
    out.U8(m_bPsychologistHintPlayed);
    out.U8(m_bArmedUnitsHintPlayed);
    out.U8(m_bBankHintPlayed);
    out.I32(m_iEscapeStartSeconds);
    out.U8(m_bEscapeStarted);
    out.U8(m_bBankEntered);
    return !out.Failed();
}

bool CMission18::Load(Platform::BinaryReader& in) {
    if (!CBaseMission::Load(in))
        return false;
    LoadHouseHandle(m_hBank, in);
    if (!LoadList(in, m_pHostages, nullptr, nullptr) ||
        !LoadList(in, m_pEugen, m_bEugenInTunnel, m_iEugenTunnelTimer) ||
        !LoadList(in, m_pManfred, m_bManfredInTunnel, m_iManfredTunnelTimer))
        return false;
    LoadCarHandle(m_hEscapeCar, in);
    m_iDeadline = in.I32();
    m_iWarningTimer = in.I32();
    m_iFailDelay = in.I32();
    m_iWarnings = in.I32();
    LoadObjectHandle(m_hTunnelEntrance, in);
    LoadObjectHandle(m_hTunnelExit, in);
    m_iResult = in.I32();
    m_iState = in.I32();
    // The timers run from their start down to 0 and stop there; the fourth warning is the last.
    const bool timersHeld = m_iDeadline >= 0 && m_iDeadline <= kDeadlineTicks && m_iWarningTimer >= 0 &&
                            m_iWarningTimer <= kWarningTicks && m_iFailDelay >= 0 &&
                            m_iFailDelay <= std::max(kShotDelay, kEscapeDelay) && m_iWarnings >= 0 && m_iWarnings <= 4;
    if (!timersHeld)
        in.Fail();
    // The wait points are not in the savegame, so a world without one of them makes loading fail.
    if (in.Failed() || !FindWaitPoints())
        return false;
    m_bPsychologistHintPlayed = in.U8();
    m_bArmedUnitsHintPlayed = in.U8();
    m_bBankHintPlayed = in.U8();
    m_iEscapeStartSeconds = in.I32();
    m_bEscapeStarted = in.U8();
    m_bBankEntered = in.U8();
    // The escape's start is a second of the mission's day, which the tick counter holds.
    if (m_iEscapeStartSeconds < 0 || m_iEscapeStartSeconds >= kTicksPerDay * 50 / 1000)
        in.Fail();
    return !in.Failed();
}
