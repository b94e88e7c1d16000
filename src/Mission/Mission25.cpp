/*
 * Runs mission 25: Init looks up the level's people, houses, cars and scenery by name and keeps
 * them as handles, and Update then advances the plot each tick through a chain of one-byte flags.
 * The hooks mostly just set or clear flags, and the Update helpers read them to queue walks, rides
 * and slides. UpdateTalk comes before UpdateEscape, and UpdateEscape before UpdateBoarding,
 * because each sets flags that the next one reads in the same tick. IsFailed and IsAccomplished
 * judge the flags, handles and casualty counters, and Save and Load carry the state in one fixed
 * order.
 */
#include "Mission/Mission25.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Base/Helper.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionHelpers.h"
#include "Mission/MissionSaveHelpers.h"
#include "Platform/Stream.h"
#include "Platform/Text.h"
#include "Skill/MoveSkills.h"
#include "Skill/PoliceSkills.h"
#include "Skill/SkillRegistry.h"
#include "Skill/VehicleSkills.h"
#include "Skill/WreckMissionSkills.h"
#include "Units/Car/Car.h"
#include "Units/House/House.h"
#include "Units/House/HouseType.h"
#include "Units/Object/Object.h"
#include "Units/Person/Person.h"
#include "Units/UnitKinds.h"
#include "World/BaseObject.h"
#include "World/BaseType.h"
#include "World/Environment/Environment.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Umlauts are written as single-byte Latin-1 hex escapes. A hex escape takes in every hex digit
// that follows it, so a letter a to f right after one needs the literal to be split.
constexpr const char* kTitle = "Verkehrsflugzeug nach Entf\xfchrung in Berlin notgelandet!";
constexpr const char* kDemand =
    "Wir wollen den Botschafter von Mokiristan sprechen, und zwar schnell. In der Zwischenzeit halten Sie sich "
    "sch\xf6n vom Flugzeug fern, sonst t\xf6ten wir die Geiseln!";

// Queue modes, passed as the first argument of AddAction and the QueueMove calls.
constexpr int32_t kReplace = 0, kAppend = 4, kKeepFront = 5;
// Values for a person's m_iMode, set on the terrorists as the plot turns.
constexpr int32_t kWarn = 3, kPatrol = 4, kHunt = 5, kPassive = 7;
constexpr int32_t kInVehicle = 1;
constexpr int32_t kSlideTicks = 60;
constexpr int32_t kHintPlayFlags = 1;
// Ticks at which UpdateHints looks at the situation. GetScore counts 1200 ticks to the minute, so
// these are minutes 2, 8 and 10.
constexpr int32_t kArmedHintTick = 2400, kTerroristHintTick = 9600, kMedicHintTick = 12000;
constexpr int32_t kTalkMs = 10000;
constexpr int32_t kHuntReach = 1000;
// Values of m_iReminderTicks at which the player is told to bring the ambassador into the plane.
constexpr int32_t kFirstReminder = 100, kSecondReminder = 6000;
constexpr int32_t kCarModeCivil = 1, kCarModePlayer = 2;

// The initializer runs at program start and enters the factory under number 25, the same number
// the constructor stores. Nothing reads the variable, hence maybe_unused.
[[maybe_unused]] const bool g_bRegistered = RegisterMissionClass(25, []() -> CBaseMission* { return new CMission25; });

// Cuts a negative counter to 0, so it can't offset another one in a sum or add points to the
// score.
int32_t N(int32_t v) { return std::max(v, 0); }
float F(int32_t v) { return static_cast<float>(v); }

bool NameIs(const CBaseObject* o, const char* name) { return o && Platform::EqualsNoCase(o->m_pName, name); }
bool TypeIs(const CBaseObject* o, const char* name) {
    return o && o->m_pType && Platform::EqualsNoCase(o->m_pType->m_pName, name);
}

// Callers check the result for null before they use it, as the person behind a handle can be gone.
CPerson* P(const SObjectHandle& h) { return AsPerson(h.Object()); }
CCar* C(const SObjectHandle& h) { return AsCar(h.Object()); }
// A handle pairs the address of an object's slot with the object's id; null gives an empty handle.
SObjectHandle HandleOf(CBaseObject* o) { return o ? SObjectHandle{o->m_ppHandle, o->m_iId} : SObjectHandle{}; }
SObjectHandle At(CObjectTable<CBaseObject>& table, int32_t i) {
    CBaseObject* o = table.At(i);
    return o ? SObjectHandle{table.Slot(i), o->m_iId} : SObjectHandle{};
}

// The last entry of the table with the name (a later one replaces an earlier one).
SObjectHandle LastNamed(CObjectTable<CBaseObject>& table, const char* name) {
    SObjectHandle found;
    for (int32_t i = 0; i < table.GetHighWater(); ++i)
        if (NameIs(table.At(i), name))
            found = At(table, i);
    return found;
}

// Stops at the first match, whereas LastNamed scans on to the end. With duplicate names in a level
// the two pick different objects.
SObjectHandle FirstNamed(CObjectTable<CBaseObject>& table, const char* name) {
    for (int32_t i = 0; i < table.GetHighWater(); ++i)
        if (NameIs(table.At(i), name))
            return At(table, i);
    return {};
}

bool InVehicle(const CPerson& p) { return p.m_iLayer == kInVehicle; }
// Compares a hook's slot argument with a stored handle, while Same below compares a plain object
// pointer.
bool IsThe(CBaseObject** slot, const SObjectHandle& h) { return IsHandleTarget(slot, h); }
bool Same(const CBaseObject* o, const SObjectHandle& h) { return o && h.Object() == o; }

// Sent to a scenery object: to its position, as a path move.
void SendTo(CBaseObject& unit, int32_t mode, const SObjectHandle& place) {
    // The position is cut to whole units before it is queued. If the place no longer exists, the
    // unit gets no order at all.
    if (const CBaseObject* target = place.Object())
        unit.QueueMoveTo(mode, F(TruncToInt(target->m_fPosX)), F(TruncToInt(target->m_fPosY)), -1);
}

// The vehicle stands inside the scenery object with nothing left to do.
bool ParkedIn(const CBaseObject& car, const SObjectHandle& place) {
    // The place is resolved first because its slot is handed on to the inside test. The action
    // number -1 means an empty queue, so a car merely driving through doesn't count as parked.
    return place.Object() && IsInsideScenery(place.slot, car) && car.GetActionNumber() == -1;
}

// A handle that is no longer valid is written as an empty slot, so the savegame never points at
// whatever may occupy that slot now.
void WriteIndex(Platform::BinaryWriter& out, int32_t kind, const SObjectHandle& h) {
    WriteSlotIndex(out, kind, h.IsValid() ? h.slot : nullptr);
}

} // namespace

CMission25::CMission25() { m_iMissionNumber = 25; }

bool CMission25::Setup() {
    SetUpMission(*this, kTitle, "mission25", "mi25", 2, 50000);
    return true;
}

// The inner clamp comes first, so a negative role 3 count can't hide injured civilians: 3
// civilians and -1 give 3. The outer clamp covers a negative civilian count: -2 and 1 give 0.
int32_t CMission25::InjuredMeasure() const { return N(CurrentInjuredCivils + N(CurrentInjuredRole3)); }

// Without a world the handles stay as they are and the call still reports success.
bool CMission25::Init() {
    CEnvironment* world = GetCurrentWorld();
    if (!world)
        return true;
    m_pLimo = HandleOf(world->FindCar("Limo") ? *world->FindCar("Limo") : nullptr);
    m_pWreck = HandleOf(world->FindObject("Wrack") ? *world->FindObject("Wrack") : nullptr);
    // The plane has to be known before the loop over the persons, because GoToPlaneDoor reads
    // m_pPlane for the first two terrorists.
    m_pEmbassy = LastNamed(world->Houses(), "Botschaft");
    m_pPlane = LastNamed(world->Houses(), "Flugzeug");
    m_pLimoTarget = LastNamed(world->VObjects(), "LimoZiel");
    m_pEscapeCarArea = LastNamed(world->VObjects(), "Fluchtwagen");
    m_pLimoPark = LastNamed(world->VObjects(), "LimoPark");
    m_pEscapeTarget = LastNamed(world->VObjects(), "FluchtZiel");
    m_pBlocker = FirstNamed(world->Objects(), "Else");

    CObjectTable<CBaseObject>& persons = world->Persons();
    m_pHostages.clear();
    int32_t escapeHostages = 0;
    for (int32_t i = 0; i < persons.GetHighWater(); ++i) {
        CPerson* p = AsPerson(persons.At(i));
        if (!p)
            continue;
        // The spot where the level placed the person, taken before any walk is queued; the slides
        // below are measured from it.
        const int32_t x = TruncToInt(p->m_fPosX), y = TruncToInt(p->m_fPosY);
        if (NameIs(p, "Terrorist1")) {
            m_pTerrorist1 = At(persons, i);
            p->ClearActions();
            GoToPlaneDoor(p->m_ppHandle);
            // Everything is appended, so he walks to the door, slides and then waits. Placed at
            // (500, 300), he slides from (500, 310) to (440, 410).
            p->AddAction(kAppend, kActM25Slide,
                         ActionArgs().Int(x).Int(y + 10).Int(x - 60).Int(y + 110).Int(kSlideTicks));
            p->AddAction(kAppend, kActWait, ActionArgs().Int(5000));
        } else if (NameIs(p, "Terrorist2")) {
            m_pTerrorist2 = At(persons, i);
            p->ClearActions();
            GoToPlaneDoor(p->m_ppHandle);
            p->AddAction(kAppend, kActM25Slide,
                         ActionArgs().Int(x).Int(y + 10).Int(x - 30).Int(y + 100).Int(kSlideTicks));
            // Waits twice as long as Terrorist1 and lands at a different spot, which keeps the two
            // apart.
            p->AddAction(kAppend, kActWait, ActionArgs().Int(10000));
        } else if (NameIs(p, "Terrorist3")) {
            m_pTerrorist3 = At(persons, i);
        } else if (NameIs(p, "Terrorist4")) {
            m_pTerrorist4 = At(persons, i);
        } else if (NameIs(p, "Chef")) {
            // An already filled slot is kept, so the first person of this name counts. For the
            // four terrorists a later one replaces an earlier one.
            if (!m_pChief.slot)
                m_pChief = At(persons, i);
        } else if (NameIs(p, "Botschafter")) {
            if (!m_pAmbassador.slot)
                m_pAmbassador = At(persons, i);
        } else if (NameIs(p, "Geisel")) {
            // The table holds 64; more hostages of that name are not watched.
            if (static_cast<int32_t>(m_pHostages.size()) < kMaxHostages)
                m_pHostages.push_back(At(persons, i));
        } else if (NameIs(p, "FluchtGeisel")) {
            // The first two in table order become the pair that leaves with the terrorists;
            // further ones are counted but not stored.
            if (escapeHostages == 0)
                m_pEscapeHostage1 = At(persons, i);
            else if (escapeHostages == 1)
                m_pEscapeHostage2 = At(persons, i);
            ++escapeHostages;
        }
    }
    // Save uses this count as its loop limit over m_pHostages, so the two have to stay equal.
    m_iHostageCount = static_cast<int32_t>(m_pHostages.size());

    m_pDriver = {};
    if (CPerson* driver = MakeTrappedDriver()) {
        m_pDriver = HandleOf(driver);
        // He counts twice among the injured civilians.
        ++InjuredCivils;
    }
    if (CPerson* chief = P(m_pChief))
        SetDisplayName(chief, "Regierungschef");
    ShowMissionMessage("Achtung! Zwei Terroristen versuchen unterzutauchen!");
    // Measured last, with the trapped driver already created. UpdateHints compares against this
    // value to see whether the number of injured has gone down.
    m_iInjuredAtStart = InjuredMeasure();
    return true;
}

// Queues a walk to the plane's entrance and a turn there, behind whatever the person already has
// to do. Does nothing if the plane is gone or its type is not a house type.
void CMission25::GoToPlaneDoor(CBaseObject** person) {
    const CBaseObject* plane = m_pPlane.Object();
    const CHouseType* type = plane ? dynamic_cast<const CHouseType*>(plane->m_pType) : nullptr;
    CBaseObject* unit = person ? *person : nullptr;
    if (!type || !unit)
        return;
    // The entrance is stored as an offset from the house's draw position, not from its map
    // position.
    const float x = F(TruncToInt(plane->m_fDrawX) + type->m_sEntranceX);
    const float y = F(TruncToInt(plane->m_fDrawY) + type->m_sEntranceY);
    unit->QueueMoveTo(kAppend, x, y, -1);
    // Of 16 directions, adding 8 gives the opposite one and the remainder keeps it in 0 to 15:
    // entrance direction 3 becomes 11, and 12 becomes 4.
    unit->QueueTurn(kAppend, (type->m_iEntranceDir + 8) % 16, 1);
}

// Only the two firefighter types carrying shears get the skill that opens the wreck; other units
// pass through unchanged.
void CMission25::AddMissionSkills(CBaseObject** unit) {
    CMovedObject* moved = dynamic_cast<CMovedObject*>(unit ? *unit : nullptr);
    if (moved && (TypeIs(moved, "FirefighterShears") || TypeIs(moved, "Firefighter2Shears")))
        moved->AddSkill(GetSkillOf<CSkill_M25_OpenWreck>(), {});
}

// Returning false refuses the skill. The checks run in order, and a skill that none of them stops
// is allowed.
bool CMission25::CanApplySkill(CSkill* skill, CBaseObject** unit, CBaseObject** target) {
    const bool catchOrCheck =
        skill && (skill == GetSkillOf<CSkill_CatchCivilian>() || skill == GetSkillOf<CSkill_CheckPerson>());
    if (catchOrCheck && IsThe(target, m_pAmbassador)) {
        const CBaseObject* u = unit ? *unit : nullptr;
        // True when the type name starts with "Fi"; the search position 0 rules out a match
        // further in. The comparison is case-sensitive, unlike TypeIs.
        const bool firefighter = u && u->m_pType && u->m_pType->m_pName.rfind("Fi", 0) == 0;
        if (!firefighter) {
            ShowMissionMessage("Der Botschafter von Mokiristan genie\xdft diplomatische Immunit\xe4t. Sie k\xf6nnen "
                               "ihn weder durchsuchen, noch k\xf6nnen Sie ihn festnehmen.");
            PlayMissionVoice("audio/voice/messages/Immunitaet1.wav");
            return false;
        }
    }
    // Only a voice line goes with it: the chief may still be taken along or checked.
    if (catchOrCheck && IsThe(target, m_pChief))
        PlayMissionVoice("audio/voice/messages/MitkommenGrosseGefahr1.wav");
    // The embassy stays closed until the demand has been made. From then on an armed unit inside
    // is what brings the ambassador out, in UpdateAmbassador.
    if (skill && skill == GetSkillOf<CSkill_EnterHouse>() && target && NameIs(AsHouse(*target), "Botschaft") &&
        !m_bDemandMade) {
        ShowMissionMessage("Sie haben keinen Grund, die Botschaft zu betreten!");
        return false;
    }
    return true;
}

// The terrorists' answer to a broken condition: both men in the plane start to hunt and a hostage
// is critically hurt. Only the front entry of the list is looked at, so if that person is gone no
// hostage is hurt.
void CMission25::Reprisal() {
    for (const SObjectHandle* h : {&m_pTerrorist3, &m_pTerrorist4})
        if (CPerson* t = P(*h))
            t->m_iMode = kHunt;
    if (CPerson* hostage = m_pHostages.empty() ? nullptr : P(m_pHostages.front()))
        hostage->InjureCritically();
}

// Records a hit on the house the chief is in at that moment. The flag is not taken back later, and
// IsFailed treats it like an injured chief.
void CMission25::SpareHook61(CBaseObject** house) {
    const CPerson* chief = P(m_pChief);
    if (chief && house && *house && chief->GetHouse() == *house)
        m_bChiefHouseHit = 1;
}

// ---- hooks ----

void CMission25::OnBreakOpen(CBaseObject** unit, CBaseObject** target) {
    (void)unit;
    // The driver is freed only from the mission's own wreck while it still shows frame 0, so a
    // wreck whose picture has changed doesn't free him again.
    const CObject* wreck = AsThing(m_pWreck.Object());
    CPerson* driver = P(m_pDriver);
    if (!wreck || !IsThe(target, m_pWreck) || wreck->m_iFrame != 0 || !driver)
        return;
    FreeTrappedDriver(*driver, m_pWreck.slot);
}

void CMission25::OnTalk(CBaseObject** unit, CBaseObject** target) {
    (void)unit, (void)target;
    // Only the first talk counts; a later one would restart the delay that Update is counting down
    // to the demand.
    if (m_bPsychologistSpoke)
        return;
    m_bPsychologistSpoke = 1;
    m_iDemandDelay = kDemandDelayTicks;
}

// Turns a started slide into a finished one for whichever of the four people the unit is. The
// started flag is required so that the same action outside the escape has no effect, and the
// finished flag lets UpdateEscape send the next person.
void CMission25::OnAction86(CBaseObject** unit) {
    CBaseObject* who = unit ? *unit : nullptr;
    if (!who)
        return;
    if (m_bT3SlideStarted && !m_bT3Slid && Same(who, m_pTerrorist3)) {
        m_bT3Slid = 1;
    } else if (m_bT4SlideStarted && !m_bT4Slid && Same(who, m_pTerrorist4)) {
        m_bT4Slid = 1;
    } else if (m_bHostage1SlideStarted && !m_bHostage1Slid && Same(who, m_pEscapeHostage1)) {
        m_bHostage1Slid = 1;
        // A hostage is sent to the car as soon as the slide ends. UpdateEscape gives the boarding
        // order again when it sees the slid flag and marks it as ordered.
        if (m_pEscapeCar.IsValid())
            AsPerson(who)->BoardCar(m_pEscapeCar.slot);
    } else if (m_bHostage2SlideStarted && !m_bHostage2Slid && Same(who, m_pEscapeHostage2)) {
        m_bHostage2Slid = 1;
        if (m_pEscapeCar.IsValid())
            AsPerson(who)->BoardCar(m_pEscapeCar.slot);
    }
}

void CMission25::OnAction94(CBaseObject** unit, CBaseObject** target) {
    (void)unit;
    if (m_bWreckBlocked && IsThe(target, m_pBlocker))
        m_bWreckBlocked = 0;
}

void CMission25::OnAction92(CBaseObject** unit, CBaseObject** person) {
    (void)unit, (void)person;
    // Once the talk is done the flag is not raised again until OnAction91 has cleared both, so the
    // talk can't begin anew while the ambassador is still up there.
    if (!m_bLadderRaised && !m_bTalkDone)
        m_bLadderRaised = 1;
}

void CMission25::OnWaitDone(CBaseObject** unit) {
    // Only a wait that ends while the ladder flag is up counts as the talk, which UpdateTalk
    // queues as a wait. Earlier waits of the ambassador are ignored.
    if (m_bLadderRaised && !m_bTalkDone && IsThe(unit, m_pAmbassador))
        m_bTalkDone = 1;
}

void CMission25::OnAction91(CBaseObject** unit, CBaseObject** person) {
    (void)unit;
    if (!m_bTalkDone || !IsThe(person, m_pAmbassador))
        return;
    // The two talk flags have served and are cleared; m_bAmbassadorDown takes over as the lasting
    // sign that lets UpdateTalk go on to the escape demand.
    m_bTalkDone = m_bLadderRaised = 0;
    m_bAmbassadorDown = 1;
}

// Reached either when the delay after the first talk runs out or when somebody goes up the ladder
// first. Callers test m_bDemandMade beforehand, so the message appears once and the hostage timer
// is reset once here.
void CMission25::MakeDemand() {
    m_bDemandMade = 1;
    ShowMissionMessage(kDemand);
    m_iHostageTimer = kTenMinutes;
}

void CMission25::OnAction93(CBaseObject** unit, CBaseObject** target, int32_t direction) {
    const CCar* ladder = AsCar(target ? *target : nullptr);
    CPerson* person = AsPerson(unit ? *unit : nullptr);
    const CBaseObject* plane = m_pPlane.Object();
    // Only a ladder installed at the plane matters. The stored slot and id are resolved together
    // and the result is compared with the plane itself.
    if (!ladder || !person || !plane || CPerson::Resolve(ladder->m_hInstalledAt, ladder->m_iInstalledAtId) != plane)
        return;
    if (Same(person, m_pAmbassador)) {
        if (direction != 0)
            return;
        // The ambassador's escort is let go and sent aside, so the ambassador goes on alone: a
        // leader at (800, 400) walks to (700, 500).
        if (CPerson* leader = person->GetLeader()) {
            leader->ReleaseLead(true);
            leader->QueueMoveTo(kKeepFront, F(TruncToInt(leader->m_fPosX) - 100), F(TruncToInt(leader->m_fPosY) + 100),
                                -1);
        }
        // The ambassador leaves here in every case, so his use of the ladder never leads to a
        // demand or a reprisal.
        return;
    }
    // The first other person on the ladder only provokes the demand: the ladder vehicle drops its
    // orders and the person is sent back by the same offset as the escort.
    if (!m_bDemandMade) {
        MakeDemand();
        (*target)->ClearActions();
        person->QueueMoveTo(kKeepFront, F(TruncToInt(person->m_fPosX) - 100), F(TruncToInt(person->m_fPosY) + 100), -1);
        return;
    }
    // After the demand a further attempt is punished, until both terrorists have left the plane by
    // the slide.
    if (!(m_bT3Slid && m_bT4Slid))
        Reprisal();
}

void CMission25::OnAction41(CBaseObject** house, CBaseObject** person) {
    const CPerson* p = AsPerson(person ? *person : nullptr);
    // The counterpart of the ladder check for a player's person and the plane as a house: punished
    // from the demand until both terrorists have slid down.
    if (m_bDemandMade && !(m_bT3Slid && m_bT4Slid) && IsThe(house, m_pPlane) && p && p->m_iRole == kRolePlayer)
        Reprisal();
}

// Serves the two terrorists who go into hiding. The end of the first path hides them; the end of
// the path restarted by Flee counts as an escape. Returns false when it has handled the event and
// true for everyone else.
bool CMission25::OnPathPointReached(CBaseObject** person) {
    CPerson* p = AsPerson(person ? *person : nullptr);
    const bool t1 = Same(p, m_pTerrorist1), t2 = Same(p, m_pTerrorist2);
    if (!t1 && !t2)
        return true;
    bool applied = false;
    // The hidden flag starts the countdown in UpdateTerrorists, and the done flag keeps this step
    // from running a second time when the person flees later.
    auto hide = [&](uint8_t& hidden, uint8_t& done) {
        p->m_bVisible = 0;
        hidden = 1;
        p->ClearPath();
        done = 1;
        applied = true;
    };
    if (t1 && !m_bT1PathDone)
        hide(m_bT1Hidden, m_bT1PathDone);
    if (t2 && !m_bT2PathDone)
        hide(m_bT2Hidden, m_bT2PathDone);
    // Flee sets the fleeing flag only after the hiding time, so hiding and escaping can't fall
    // into the same call.
    if (t1 && m_bT1Fleeing) {
        m_bT1Escaped = 1;
        p->ClearPath();
        m_bT1Fleeing = 0;
        applied = true;
    }
    if (t2 && m_bT2Fleeing) {
        m_bT2Escaped = 1;
        p->ClearPath();
        m_bT2Fleeing = 0;
        applied = true;
    }
    return !applied;
}

// ---- the tick ----

bool CMission25::Update() {
    // The order matters: UpdateTalk may accept the escape car, which starts UpdateEscape in the
    // same tick, and the boarding orders given there are read by UpdateBoarding right after.
    UpdateHints();
    UpdateAmbassador();
    UpdateTalk();
    UpdateTerrorists();
    if (m_bEscapeCarReady)
        UpdateEscape();
    UpdateBoarding();
    // The decrement stands last in the condition, so the delay only runs after the talk and while
    // no demand has been made. It reaches 0 once, and a demand provoked at the ladder stops it.
    if (m_bPsychologistSpoke && m_iDemandDelay > 0 && !m_bDemandMade && --m_iDemandDelay == 0)
        MakeDemand();
    // Covers terrorists who go on foot after the car has set off: one uninjured man reaching the
    // target is enough, and it counts like the escape of the car.
    if (m_bWalkingToTarget)
        for (const SObjectHandle* h : {&m_pTerrorist3, &m_pTerrorist4})
            if (const CPerson* t = P(*h); t && !t->IsInjured() && !InVehicle(*t) && m_pEscapeTarget.Object() &&
                                          IsInsideScenery(m_pEscapeTarget.slot, *t))
                m_bCarEscaped = 1;
    return true;
}

// Each hint is tied to one exact tick, so its condition is judged only at that moment and not made
// up for later.
void CMission25::UpdateHints() {
    // With 5 injured at the start, 5 or more at this tick bring the hint, and 4 or fewer show that
    // help is under way.
    if (m_iTicks == kMedicHintTick && InjuredMeasure() >= m_iInjuredAtStart)
        PlayMissionVoice("audio/voice/hints/medihilfe1.wav", kHintPlayFlags);
    if (m_iTicks == kArmedHintTick) {
        int32_t armed = 0;
        if (CEnvironment* world = GetCurrentWorld()) {
            CObjectTable<CBaseObject>& persons = world->Persons();
            for (int32_t i = 0; i < persons.GetHighWater(); ++i) {
                const CPerson* p = AsPerson(persons.At(i));
                const int32_t n = p ? p->GetTypeNumber() : 0;
                // Counts the player's people with type numbers 71 to 74; fewer than three of them
                // bring the hint.
                if (p && p->m_iRole == kRolePlayer && n >= 71 && n <= 74)
                    ++armed;
            }
        }
        if (armed < 3)
            PlayMissionVoice("audio/voice/hints/BewaffneteEinheiten1.wav", kHintPlayFlags);
    }
    if (m_iTicks == kTerroristHintTick) {
        bool free = false;
        // At large means still in the world, uninjured, on foot, and neither leading nor being
        // led. One of the two is enough for the hint.
        for (const SObjectHandle* h : {&m_pTerrorist1, &m_pTerrorist2})
            if (const CPerson* t = P(*h); t && !t->IsInjured() && !InVehicle(*t) && !t->GetLeader() && !t->GetLed())
                free = true;
        if (free)
            PlayMissionVoice("audio/voice/hints/M25_Terroristen1.wav");
    }
}

// Takes the ambassador from the embassy to the plane and home again. Each step is locked by flags
// that it or a later step sets, so its orders are given once instead of every tick.
void CMission25::UpdateAmbassador() {
    CPerson* ambassador = P(m_pAmbassador);
    CCar* limo = C(m_pLimo);
    const CHouse* embassy = AsHouse(m_pEmbassy.Object());
    // 4: a policeman or a shooter inside the embassy brings him out.
    if (m_bDemandMade && !m_bAmbassadorComing && !m_bAmbassadorHome && embassy && ambassador && embassy->m_bInterior) {
        bool armed = false;
        // The links list who is in the house. A link is checked for validity before it is
        // followed, and a dead one becomes null, which TypeIs rejects.
        for (const CObjectLink& link : embassy->m_Links) {
            const CBaseObject* o = IsHandleValid(link.ppHandle, link.iId) ? *link.ppHandle : nullptr;
            if (link.iKind == kKindPerson && (TypeIs(o, "policeman") || TypeIs(o, "shooter")))
                armed = true;
        }
        if (armed) {
            PlayMissionVoice("audio/voice/messages/Botschafter1.wav");
            m_bAmbassadorComing = 1;
            ShowMissionMessage("Ich werde versuchen, meine Landsleute zur Aufgabe zu bewegen.");
            // He has to leave the house before the boarding order; without a limousine he just
            // comes out.
            ambassador->LeaveHouse();
            if (limo)
                ambassador->BoardCar(m_pLimo.slot);
        }
    }
    // Being in some vehicle is not enough: his link has to point at the limousine's slot, and the
    // id has to show that the link still holds.
    const bool inLimo = ambassador && limo && InVehicle(*ambassador) && ambassador->m_ppLink == m_pLimo.slot &&
                        IsHandleValid(ambassador->m_ppLink, ambassador->m_iLinkId);
    // 5: in the limousine, off to the plane.
    if (m_bAmbassadorComing && !m_bLimoDriving && !m_bAmbassadorArrived && !m_bAmbassadorHome && inLimo) {
        m_bLimoDriving = 1;
        SendTo(*limo, kReplace, m_pLimoTarget);
    }
    // 6: after the talk, back to the embassy.
    if (m_bEscapeDemanded && !m_bLimoToPark && !m_bAmbassadorHome && inLimo) {
        // Set again for the way back, while m_bLimoToPark tells the trips apart and keeps the last
        // step from sending the car to the plane once more.
        m_bLimoDriving = 1;
        SendTo(*limo, kReplace, m_pLimoPark);
        m_bLimoToPark = 1;
    }
    // 7
    if (m_bLimoToPark && !m_bAmbassadorHome && ambassador && limo && ParkedIn(*limo, m_pLimoPark)) {
        limo->AddAction(kReplace, kActCrewGetOut, ActionArgs().Int(-1).Byte(0));
        if (m_pEmbassy.IsValid())
            ambassador->EnterHouse(m_pEmbassy.slot, 0, false);
        // Closes the chain: the steps above and the reminder in UpdateTalk all test this flag.
        m_bAmbassadorHome = 1;
    }
    // 8
    if (m_bLimoDriving && !m_bAmbassadorArrived && !m_bAmbassadorHome && ambassador && limo &&
        ParkedIn(*limo, m_pLimoTarget)) {
        limo->AddAction(kReplace, kActCrewGetOut, ActionArgs().Int(-1).Byte(0));
        // Cleared on arrival, before the check below, or the idle limousine would be taken for one
        // that stopped short and be sent off again.
        m_bLimoDriving = 0;
        m_bAmbassadorArrived = 1;
    }
    // 9: a drive that stopped short is taken up again.
    if (m_bLimoDriving && !m_bAmbassadorArrived && !m_bLimoToPark && limo && limo->GetActionNumber() == -1)
        SendTo(*limo, kAppend, m_pLimoTarget);
}

void CMission25::UpdateTalk() {
    CPerson* ambassador = P(m_pAmbassador);
    // 10
    if (m_bLadderRaised && !m_bTalkWaitQueued && ambassador) {
        // The talk is a wait of ten seconds that replaces his other orders; OnWaitDone recognises
        // its end. The flag below keeps it from being queued anew every tick.
        ambassador->AddAction(kReplace, kActWait, ActionArgs().Int(kTalkMs));
        SetModes(kWarn, false);
        m_bTalkWaitQueued = 1;
    }
    // 11
    if (m_bTalkDone && !m_bLadderDownSent && ambassador)
        if (CEnvironment* world = GetCurrentWorld()) {
            CObjectTable<CBaseObject>& cars = world->Cars();
            for (int32_t i = 0; i < cars.GetHighWater(); ++i) {
                const CCar* car = AsCar(cars.At(i));
                if (!car || !TypeIs(car, "F106") || !m_pPlane.Object() ||
                    CPerson::Resolve(car->m_hInstalledAt, car->m_iInstalledAtId) != m_pPlane.Object())
                    continue;
                // Every ladder of this type at the plane is sent down with the ambassador. If none
                // is found, the flag stays 0 and the search is repeated in the next tick.
                GetSkillOf<CSkill_F106GoDown>()->Apply(cars.Slot(i), m_pAmbassador.slot);
                m_bLadderDownSent = 1;
            }
        }
    // 12
    if (m_bAmbassadorDown && ambassador) {
        // Message, ride home and timers happen once; the search for the escape car below runs each
        // tick until one is accepted.
        if (!m_bEscapeDemanded && !m_bAmbassadorHome) {
            ShowMissionMessage("Ich konnte meine Landsleute leider nicht zur Aufgabe bewegen. Sie fordern jetzt ein "
                               "Fluchtfahrzeug, das innerhalb von zehn Minuten zur Stelle sein muss, in der N\xe4he "
                               "der Notrutsche");
            if (m_pLimo.IsValid())
                ambassador->BoardCar(m_pLimo.slot);
            // The hostage timer and the countdown start together, so both reach their end after
            // the same ten minutes.
            m_iHostageTimer = kTenMinutes;
            m_iCountdown = kTenMinutes;
            m_bCountdownOn = 1;
            m_bEscapeDemanded = 1;
        }
        if (!m_bEscapeCarReady)
            if (CEnvironment* world = GetCurrentWorld()) {
                CObjectTable<CBaseObject>& cars = world->Cars();
                for (int32_t i = 0; i < cars.GetHighWater(); ++i) {
                    CCar* car = AsCar(cars.At(i));
                    if (!car || car->m_iMode != kCarModePlayer || !TypeIs(car, "F307"))
                        continue;
                    // A car left where the limousine stops is in the wrong place, which the player
                    // is told once.
                    if (!m_bParkHintDone && ParkedIn(*car, m_pLimoTarget)) {
                        ShowMissionMessage("Der Fluchtwagen muss in N\xe4he der Notrutsche abgestellt werden!");
                        m_bParkHintDone = 1;
                    }
                    // Being inside the area is enough here; the car need not have come to a stop,
                    // as its orders are cleared anyway.
                    if (m_pEscapeCarArea.Object() && IsInsideScenery(m_pEscapeCarArea.slot, *car)) {
                        m_bEscapeCarReady = 1;
                        m_pEscapeCar = At(cars, i);
                        // Takes the car out of the player's hands: civil mode, no orders and no
                        // skills. The search goes on, so if two cars stand in the area in the same
                        // tick, the later one in the table becomes the escape car.
                        car->SetMode(kCarModeCivil);
                        car->ClearActions();
                        car->ClearSkills();
                    }
                }
            }
    }
    // 13
    if (m_bAmbassadorArrived && !m_bLadderRaised && !m_bAmbassadorDown && !m_bAmbassadorHome) {
        // Counting ends at 6001, one past the second reminder, so neither message can come twice.
        // The count pauses while the ladder is raised.
        if (m_iReminderTicks <= kSecondReminder)
            ++m_iReminderTicks;
        if (m_iReminderTicks == kFirstReminder || m_iReminderTicks == kSecondReminder)
            ShowMissionMessage("Der Botschafter muss ins Flugzeug gebracht werden");
    }
}

// Sends the terrorist along his path again. The fleeing flag makes OnPathPointReached treat the
// next end of the path as an escape.
void CMission25::Flee(CPerson& terrorist, uint8_t& fleeing) {
    terrorist.m_bAlarmed = 1;
    terrorist.m_iMode = kPatrol;
    terrorist.RestartPath();
    fleeing = 1;
}

void CMission25::UpdateTerrorists() {
    // 14, 15
    // A hide timer run past 0 unhides nobody any more: it rests just below.
    if (m_bT1Hidden && m_iT1HideTimer >= 0)
        --m_iT1HideTimer;
    if (m_bT2Hidden && m_iT2HideTimer >= 0)
        --m_iT2HideTimer;
    // At 0 the first listed hostage who still exists is critically hurt, then the timer is
    // switched off. Entries whose person is gone are skipped.
    if (m_bHostageTimerOn && --m_iHostageTimer == 0) {
        for (const SObjectHandle& h : m_pHostages)
            if (CPerson* hostage = P(h)) {
                hostage->InjureCritically();
                break;
            }
        m_bHostageTimerOn = 0;
    }
    CPerson* t1 = P(m_pTerrorist1);
    CPerson* chief = P(m_pChief);
    // 16
    if (m_iT1HideTimer == 0 && m_bT1Hidden) {
        // Clearing the flag also stops the countdown at 0, so it is the flag that makes this
        // happen once.
        m_bT1Hidden = 0;
        if (t1) {
            t1->m_bVisible = 1;
            bool near = false;
            if (chief && !InVehicle(*chief)) {
                const double dx = TruncToInt(chief->m_fPosX) - TruncToInt(t1->m_fPosX);
                const double dy = TruncToInt(chief->m_fPosY) - TruncToInt(t1->m_fPosY);
                // Straight distance cut to a whole number: 600 across and 700 down give 921, so he
                // hunts the chief; 800 and 600 give exactly 1000, so he flees.
                near = TruncToInt(std::sqrt(dx * dx + dy * dy)) < kHuntReach;
            }
            if (near)
                m_bT1HuntsChief = 1;
            else
                Flee(*t1, m_bT1Fleeing);
        }
    }
    // 17
    if (m_bT1HuntsChief && t1) {
        // A chief who is gone or sits in a vehicle ends the hunt, and the terrorist flees like the
        // other one.
        if (!chief || InVehicle(*chief)) {
            m_bT1HuntsChief = 0;
            Flee(*t1, m_bT1Fleeing);
        } else if (t1->GetActionNumber() == -1) {
            t1->QueueMoveToObject(kReplace, m_pChief.slot, 20);
            t1->AddAction(kAppend, kActShoot, ActionArgs().Handle(m_pChief.slot).Int(1));
        }
    }
    // 18
    CPerson* t2 = P(m_pTerrorist2);
    // Terrorist2 has no interest in the chief and always flees when his time in hiding is over.
    if (m_iT2HideTimer == 0 && m_bT2Hidden && t2) {
        m_bT2Hidden = 0;
        t2->m_bVisible = 1;
        Flee(*t2, m_bT2Fleeing);
    }
}

// Sets the mode of the two terrorists from the plane, if they still exist. The escape argument
// only ever raises the alarm; false leaves it as it was.
void CMission25::SetModes(int32_t mode, bool escape) {
    for (const SObjectHandle* h : {&m_pTerrorist3, &m_pTerrorist4})
        if (CPerson* t = P(*h)) {
            t->m_iMode = mode;
            if (escape)
                t->m_bAlarmed = 1;
        }
}

void CMission25::SlideDown(CBaseObject** person, int32_t dx, int32_t dy) {
    CBaseObject* p = person ? *person : nullptr;
    if (!p)
        return;
    // The walk to the door is merely queued, so the present position is the start of the slide:
    // from (500, 300) with -80 and 100 it ends at (420, 400). Older orders run first, which is why
    // callers clear or replace them.
    const int32_t x = TruncToInt(p->m_fPosX), y = TruncToInt(p->m_fPosY);
    GoToPlaneDoor(person);
    p->AddAction(kAppend, kActM25Slide, ActionArgs().Int(x).Int(y).Int(x + dx).Int(y + dy).Int(kSlideTicks));
}

void CMission25::UpdateEscape() {
    // 19
    m_bHostageTimerOn = 0;
    // 20
    if (!m_bT3SlideStarted && !m_bT3Slid) {
        // With the car in place the deadline is met, so the countdown is stopped; the started flag
        // makes this happen once.
        m_iCountdown = 0;
        m_bCountdownOn = 0;
        if (CPerson* t3 = P(m_pTerrorist3)) {
            t3->m_iMode = kPassive;
            t3->ClearActions();
            SlideDown(m_pTerrorist3.slot, -80, 100);
        }
        m_bT3SlideStarted = 1;
    }
    // 21
    if (m_bT3Slid) {
        // The order down the slide is Terrorist3, the two hostages, then Terrorist4, so one
        // terrorist is at each end of the group.
        if (!m_bHostage1SlideStarted && !m_bHostage2SlideStarted) {
            m_bHostage1SlideStarted = 1;
            if (CPerson* h1 = P(m_pEscapeHostage1)) {
                h1->ClearActions();
                SlideDown(m_pEscapeHostage1.slot, -80, 100);
            }
            m_bHostage2SlideStarted = 1;
            if (CPerson* h2 = P(m_pEscapeHostage2)) {
                // The wait replaces her orders and the slide is appended behind it, so the second
                // hostage follows about two seconds after the first.
                h2->AddAction(kReplace, kActWait, ActionArgs().Int(2000));
                SlideDown(m_pEscapeHostage2.slot, -80, 100);
            }
        }
        if (m_bHostage1Slid && m_bHostage2Slid && !m_bT4SlideStarted && !m_bT4Slid) {
            if (CPerson* t4 = P(m_pTerrorist4)) {
                t4->m_iMode = kPassive;
                t4->ClearActions();
                SlideDown(m_pTerrorist4.slot, -80, 100);
            }
            m_bT4SlideStarted = 1;
        }
    }
    // 22
    const bool carThere = m_pEscapeCar.IsValid();
    // Repeated every tick while the car is missing, so the terrorists go back to hunting even if
    // another step has changed their mode.
    if (!carThere)
        SetModes(kHunt, true);
    // 23 to 25
    struct Boarder {
        // The person and the ordered flag are references, so setting ordered below changes the
        // mission's own flag; slid is only read and is a copy.
        const SObjectHandle& person;
        uint8_t slid;
        uint8_t& ordered;
        bool terrorist;
    };
    const Boarder boarders[] = {{m_pTerrorist3, m_bT3Slid, m_bT3BoardOrdered, true},
                                {m_pTerrorist4, m_bT4Slid, m_bT4BoardOrdered, true},
                                {m_pEscapeHostage1, m_bHostage1Slid, m_bHostage1BoardOrdered, false},
                                {m_pEscapeHostage2, m_bHostage2Slid, m_bHostage2BoardOrdered, false}};
    for (const Boarder& b : boarders) {
        CPerson* p = P(b.person);
        if (b.slid && !b.ordered) {
            if (p) {
                if (b.terrorist)
                    p->m_iMode = kPassive;
                if (carThere)
                    p->BoardCar(m_pEscapeCar.slot);
            }
            // Set even if the person or the car is missing, so UpdateBoarding still gets its four
            // flags and can deal with the lost car itself.
            b.ordered = 1;
        }
        // Until the car leaves, injuring or leading away one of the four who has been told to
        // board is answered with a reprisal.
        if (b.ordered && !m_bCarLeaving && p && (p->IsInjured() || p->GetLeader()))
            Reprisal();
    }
}

void CMission25::UpdateBoarding() {
    // 26
    if (m_bT3BoardOrdered && m_bT4BoardOrdered && m_bHostage1BoardOrdered && m_bHostage2BoardOrdered)
        m_bBoarding = 1;
    // Fetched anew each tick and null once the car is gone; the steps below test for that.
    CCar* car = C(m_pEscapeCar);
    // 27
    if (m_bBoarding && !(m_bT3InCar && m_bT4InCar && m_bHostagesInCar)) {
        if (!car) {
            m_bBoarding = 0;
            SetModes(kHunt, true);
        } else {
            // Seated means that the person's link points at the escape car's slot and is still
            // valid. The terrorists are noted one by one, the hostages only when both sit there in
            // the same tick.
            auto seated = [&](const SObjectHandle& h) {
                const CPerson* p = P(h);
                return p && p->m_ppLink == m_pEscapeCar.slot && IsHandleValid(p->m_ppLink, p->m_iLinkId);
            };
            if (seated(m_pTerrorist3))
                m_bT3InCar = 1;
            if (seated(m_pTerrorist4))
                m_bT4InCar = 1;
            if (seated(m_pEscapeHostage1) && seated(m_pEscapeHostage2))
                m_bHostagesInCar = 1;
        }
        if (m_bBoarding && m_bT3InCar && m_bT4InCar && m_bHostagesInCar && !m_bCarLeaving) {
            // The order flags have to be cleared along with m_bBoarding, or the first step would
            // switch boarding on again in the next tick.
            m_bT3BoardOrdered = m_bT4BoardOrdered = m_bHostage1BoardOrdered = m_bHostage2BoardOrdered = 0;
            m_bBoarding = 0;
            m_bCarLeaving = 1;
            SetModes(kPatrol, false);
            // The car exists here: without one, m_bBoarding was cleared just above and this block
            // is skipped.
            SendTo(*car, kReplace, m_pEscapeTarget);
        }
    }
    // 28
    if (m_bCarLeaving) {
        // The flag is tested before the loop, so both terrorists can be sent off in one tick, and
        // afterwards no new walk is queued.
        if (!m_bWalkingToTarget)
            for (const SObjectHandle* h : {&m_pTerrorist3, &m_pTerrorist4})
                if (CPerson* t = P(*h); t && !t->IsInjured() && !InVehicle(*t)) {
                    SendTo(*t, kAppend, m_pEscapeTarget);
                    m_bWalkingToTarget = 1;
                }
        if (car && ParkedIn(*car, m_pEscapeTarget))
            m_bCarEscaped = 1;
    }
}

// ---- the end ----

bool CMission25::IsFailed() {
    // The chief and the ambassador count only while they can be found and are injured; a person
    // who is gone doesn't fail the mission by that.
    const CPerson* chief = P(m_pChief);
    const CPerson* ambassador = P(m_pAmbassador);
    return (chief && chief->IsInjured()) || m_bChiefHouseHit || (ambassador && ambassador->IsInjured()) ||
           m_bT1Escaped || m_bT2Escaped || m_bCarEscaped || InjuredRole3 >= 1 || DeadRole3 >= 1 || DeadCivils > 3;
}

bool CMission25::IsAccomplished() {
    // All fires have to be out first. Each counter is clamped on its own, so a negative one can't
    // cancel a fire of the other kind.
    if (N(BurningHouses) + N(BurningObjects) != 0)
        return false;
    if (InjuredMeasure() + N(CurrentInjuredTaskforce) != 0)
        return false;
    const CBaseObject* plane = m_pPlane.Object();
    // A hostage still inside the plane holds up the success; one who is outside or gone doesn't.
    for (const SObjectHandle& h : m_pHostages)
        if (const CPerson* hostage = P(h); hostage && plane && hostage->GetHouse() == plane)
            return false;
    // Being hurt or caught is not enough: each terrorist's handle has to be invalid, so he must be
    // gone from the world.
    for (const SObjectHandle* h : {&m_pTerrorist1, &m_pTerrorist2, &m_pTerrorist3, &m_pTerrorist4})
        if (h->IsValid())
            return false;
    return true;
}

const char* CMission25::GetFailureText() {
    // Tests the same conditions as IsFailed, and the first that holds gives the text, so an
    // injured chief outranks escaped terrorists. The last text remains for an end that none of
    // them explains.
    const CPerson* chief = P(m_pChief);
    const CPerson* ambassador = P(m_pAmbassador);
    if ((chief && chief->IsInjured()) || m_bChiefHouseHit)
        return "Der Regierungschef wurde verletzt";
    if (ambassador && ambassador->IsInjured())
        return "Der Botschafter wurde verletzt";
    if (m_bT1Escaped || m_bT2Escaped || m_bCarEscaped)
        return "Terroristen sind entkommen";
    if (InjuredRole3 > 0 || DeadRole3 > 0)
        return "Es sind Geiseln ums Leben gekommen";
    if (DeadCivils >= 4)
        return "Es sind zu viele Menschen ums Leben gekommen";
    return "Cheat";
}

int32_t CMission25::GetScore() {
    const int32_t minutes = m_iTicks / 1200;
    // Full points up to minute 31, then one less for every two minutes: minute 50 gives 40, and
    // from minute 130 on it is 0. The clamp keeps a fast finish at 50.
    const int32_t timePoints = std::clamp(50 - (minutes - 30) / 2, 0, 50);
    const int32_t moneyPoints = MoneyPoints(*this, 41550, 169);
    // Each dead civilian costs 20 points, and the total doesn't fall below 0.
    return std::max(timePoints + moneyPoints - 20 * N(DeadCivils), 0);
}

// ---- the savegame block ----

bool CMission25::Save(Platform::BinaryWriter& out) {
    // The base block comes first, then fields without any names or tags. Load has to read the same
    // kinds and widths in the same order, so a change here needs the same change there.
    if (!CBaseMission::Save(out))
        return false;
    WriteIndex(out, kKindPerson, m_pChief);
    WriteIndex(out, kKindHouse, m_pPlane);
    for (const SObjectHandle* h : {&m_pTerrorist1, &m_pTerrorist2, &m_pTerrorist3, &m_pTerrorist4})
        WriteIndex(out, kKindPerson, *h);
    // The count goes ahead of the hostages because Load needs it to size its list.
    out.I32(m_iHostageCount);
    for (int32_t i = 0; i < m_iHostageCount; ++i)
        WriteIndex(out, kKindPerson, m_pHostages[static_cast<size_t>(i)]);
    WriteIndex(out, kKindPerson, m_pEscapeHostage1);
    WriteIndex(out, kKindPerson, m_pEscapeHostage2);
    WriteIndex(out, kKindCar, m_pEscapeCar);
    out.U8(m_bEscapeCarReady);
    WriteIndex(out, kKindHouse, m_pEmbassy);
    WriteIndex(out, kKindCar, m_pLimo);
    WriteIndex(out, kKindObject, m_pWreck);
    WriteIndex(out, kKindPerson, m_pDriver);
    for (const SObjectHandle* h : {&m_pLimoTarget, &m_pLimoPark, &m_pEscapeTarget, &m_pEscapeCarArea})
        WriteIndex(out, kKindVObject, *h);
    WriteIndex(out, kKindPerson, m_pAmbassador);
    WriteIndex(out, kKindObject, m_pBlocker);
    out.I32(m_iHostageTimer);
    out.U8(m_bHostageTimerOn);
    out.I32(m_iT1HideTimer);
    // The spare bytes are written as 0.
    for (uint8_t b : {m_bT1Hidden, m_bT1PathDone, m_bT2PathDone, uint8_t(0), m_bT1PathDone, m_bT2PathDone})
        out.U8(b);
    out.I32(m_iT2HideTimer);
    for (uint8_t b : {m_bT2Hidden, m_bT1Fleeing, m_bT2Fleeing, m_bT1Escaped, m_bT2Escaped, m_bCarEscaped,
                      m_bAmbassadorComing, m_bLimoDriving, m_bAmbassadorArrived, m_bT1HuntsChief, m_bDemandMade})
        out.U8(b);
    out.I32(m_iReminderTicks);
    // The order is part of the format and has to match the list in Load entry by entry, including
    // the zero byte in fifth place.
    for (uint8_t b : {m_bLadderRaised,
                      m_bTalkDone,
                      m_bAmbassadorDown,
                      m_bEscapeDemanded,
                      uint8_t(0),
                      m_bLimoToPark,
                      m_bAmbassadorHome,
                      m_bTalkWaitQueued,
                      m_bLadderDownSent,
                      m_bT3SlideStarted,
                      m_bT3Slid,
                      m_bHostage1SlideStarted,
                      m_bHostage1Slid,
                      m_bHostage2SlideStarted,
                      m_bHostage2Slid,
                      m_bT4SlideStarted,
                      m_bT4Slid,
                      m_bBoarding,
                      m_bT3BoardOrdered,
                      m_bT4BoardOrdered,
                      m_bHostage1BoardOrdered,
                      m_bHostage2BoardOrdered,
                      m_bT3InCar,
                      m_bT4InCar,
                      m_bHostagesInCar,
                      m_bCarLeaving,
                      m_bWreckBlocked,
                      m_bParkHintDone})
        out.U8(b);
    out.I32(m_iDemandDelay);
    out.U8(m_bPsychologistSpoke);
    out.U8(m_bWalkingToTarget);
    out.I32(m_iInjuredAtStart);
    out.U8(m_bChiefHouseHit);
    return !out.Failed();
}

// Reads back what Save wrote, in the same sequence. Reading goes on after a failed read, and the
// stream's state is judged at the end.
bool CMission25::Load(Platform::BinaryReader& in) {
    if (!CBaseMission::Load(in))
        return false;
    m_pChief = ReadSlotHandle(in, kKindPerson);
    m_pPlane = ReadSlotHandle(in, kKindHouse);
    for (SObjectHandle* h : {&m_pTerrorist1, &m_pTerrorist2, &m_pTerrorist3, &m_pTerrorist4})
        *h = ReadSlotHandle(in, kKindPerson);
    // The count is checked against the table's limit before the list is sized, so a damaged
    // savegame can't ask for a huge one.
    if (!ReadSavedCount(in, kMaxHostages, m_iHostageCount))
        return false;
    m_pHostages.assign(static_cast<size_t>(m_iHostageCount), {});
    for (SObjectHandle& h : m_pHostages)
        h = ReadSlotHandle(in, kKindPerson);
    m_pEscapeHostage1 = ReadSlotHandle(in, kKindPerson);
    m_pEscapeHostage2 = ReadSlotHandle(in, kKindPerson);
    m_pEscapeCar = ReadSlotHandle(in, kKindCar);
    m_bEscapeCarReady = in.U8();
    m_pEmbassy = ReadSlotHandle(in, kKindHouse);
    m_pLimo = ReadSlotHandle(in, kKindCar);
    m_pWreck = ReadSlotHandle(in, kKindObject);
    m_pDriver = ReadSlotHandle(in, kKindPerson);
    for (SObjectHandle* h : {&m_pLimoTarget, &m_pLimoPark, &m_pEscapeTarget, &m_pEscapeCarArea})
        *h = ReadSlotHandle(in, kKindVObject);
    m_pAmbassador = ReadSlotHandle(in, kKindPerson);
    m_pBlocker = ReadSlotHandle(in, kKindObject);
    m_iHostageTimer = in.I32();
    m_bHostageTimerOn = in.U8();
    m_iT1HideTimer = in.I32();
    m_bT1Hidden = in.U8();
    m_bT1PathDone = in.U8();
    m_bT2PathDone = in.U8();
    // Skips the spare byte, which keeps the following fields in step.
    in.U8();
    // The two path flags once more: the later copy holds.
    m_bT1PathDone = in.U8();
    m_bT2PathDone = in.U8();
    m_iT2HideTimer = in.I32();
    for (uint8_t* b : {&m_bT2Hidden, &m_bT1Fleeing, &m_bT2Fleeing, &m_bT1Escaped, &m_bT2Escaped, &m_bCarEscaped,
                       &m_bAmbassadorComing, &m_bLimoDriving, &m_bAmbassadorArrived, &m_bT1HuntsChief, &m_bDemandMade})
        *b = in.U8();
    m_iReminderTicks = in.I32();
    // Takes the unused fifth byte of the list, so the loop can treat all entries alike.
    uint8_t spare = 0;
    for (uint8_t* b : {&m_bLadderRaised,
                       &m_bTalkDone,
                       &m_bAmbassadorDown,
                       &m_bEscapeDemanded,
                       &spare,
                       &m_bLimoToPark,
                       &m_bAmbassadorHome,
                       &m_bTalkWaitQueued,
                       &m_bLadderDownSent,
                       &m_bT3SlideStarted,
                       &m_bT3Slid,
                       &m_bHostage1SlideStarted,
                       &m_bHostage1Slid,
                       &m_bHostage2SlideStarted,
                       &m_bHostage2Slid,
                       &m_bT4SlideStarted,
                       &m_bT4Slid,
                       &m_bBoarding,
                       &m_bT3BoardOrdered,
                       &m_bT4BoardOrdered,
                       &m_bHostage1BoardOrdered,
                       &m_bHostage2BoardOrdered,
                       &m_bT3InCar,
                       &m_bT4InCar,
                       &m_bHostagesInCar,
                       &m_bCarLeaving,
                       &m_bWreckBlocked,
                       &m_bParkHintDone})
        *b = in.U8();
    m_iDemandDelay = in.I32();
    m_bPsychologistSpoke = in.U8();
    m_bWalkingToTarget = in.U8();
    m_iInjuredAtStart = in.I32();
    m_bChiefHouseHit = in.U8();
    // The hostage timer runs from ten minutes down to 0 and is off once there.
    if (m_iHostageTimer < 0 || m_iHostageTimer > kTenMinutes || (m_bHostageTimerOn && m_iHostageTimer == 0))
        in.Fail();
    // Covers failed reads as well as the range check above, which marks the stream as failed.
    return !in.Failed();
}
