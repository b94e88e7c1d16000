/*
 * Runs a kidnapping as two linked scripts: one group in a house waits for an escape vehicle,
 * another holds the hostage at a cave. Init collects persons and level points, then Update
 * advances m_iEscapeState and, after it, m_iCaveState once per tick. The house group's departure
 * by car starts the timer after which the cave group flees too. Both scripts finish through End,
 * which stores a result code and a countdown; IsFailed and IsAccomplished count that down and
 * report the result. Save and Load carry the states and handles, while level points are looked up
 * again by name.
 */
#include "Mission/Mission24.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Base/Helper.h"
#include "Base/Log.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionHelpers.h"
#include "Mission/MissionSaveHelpers.h"
#include "Platform/Stream.h"
#include "Platform/Text.h"
#include "Skill/SkillKinds.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "Units/Person/Gangster.h"
#include "Units/Person/Person.h"
#include "Units/UnitKinds.h"
#include "World/Environment/Environment.h"
#include "World/HelpSys.h"
#include "World/Path.h"
#include "World/WaitPoint.h"

#include <algorithm>

namespace {

constexpr const char* kSource = "src/Mission/Mission24";
// The umlaut is a single byte written as a hex escape. Such an escape swallows every hex digit
// that follows, so it works here because "h" is not one; before a letter from a to f the string
// would have to be split.
constexpr const char* kTitle = "Softwareindustrieller entf\xfchrt!";
constexpr const char* kHouseThreat = "Los verschwinde sonst stirbt der Olaf Drenk!";
// Used twice: as the warning text of the cave gangsters and as the message shown when a unit first
// comes too close to the cave.
constexpr const char* kCaveThreat = "Mach das noch einmal, und der Entf\xfchrte stirbt!";

// kAppend and kReplace are the queue modes handed to AddAction and QueueMoveTo.
constexpr int32_t kAppend = 4;
constexpr int32_t kReplace = 0;
// The mode constants are compared with or written to m_iMode, whereas kInVehicle belongs to
// m_iLayer. The two sets share numbers, so they must not be mixed up.
constexpr int32_t kWarnMode = 3;
constexpr int32_t kFleeMode = 4;
constexpr int32_t kInVehicle = 1;
constexpr int32_t kPlayerMode = 2;
constexpr int32_t kCivilMode = 1;
constexpr int32_t kF116 = 17;
constexpr int32_t kCaveHintSeconds = 480;
// These countdowns are counted in calls of IsFailed or IsAccomplished, not in seconds.
constexpr int32_t kLongCountdown = 120;
constexpr int32_t kShortCountdown = 4;
constexpr float kPathEndReach = 50.0f;
constexpr float kFootEscapeReach = 300.0f;

// The initializer registers the factory for mission 24 before the game asks for it. Nothing reads
// the variable, hence maybe_unused.
[[maybe_unused]] const bool g_bRegistered = RegisterMissionClass(24, []() -> CBaseMission* { return new CMission24; });

CEnvironment* World() { return GetCurrentWorld(); }
CPerson* Person(const SObjectHandle& h) { return AsPerson(h.Object()); }
CGangster* Gangster(const SObjectHandle& h) { return dynamic_cast<CGangster*>(h.Object()); }
int32_t N(int32_t v) { return std::max(v, 0); }

// Returns false so that a caller can report and leave in one statement. The reported line is the
// one in this helper, so the text has to tell which piece is missing.
bool Fail(const char* text) {
    ReportError(kSource, __LINE__, 0, "%s", text);
    return false;
}

float DistanceTo(const CBaseObject& o, float x, float y) { return DistanceXY(o.m_fPosX, o.m_fPosY, x, y); }
// The comparison is strict: an object exactly at the radius counts as outside.
bool InRadius(const CBaseObject& o, const CWaitPoint& wp) {
    return DistanceTo(o, static_cast<float>(wp.m_iX), static_cast<float>(wp.m_iY)) < wp.m_fRadius;
}
// Persons for whom this holds are skipped when the cave group flees and when its arrival is
// checked.
bool IsLedOrLeading(const CPerson& p) { return p.GetLeader() || p.GetLed(); }
// An empty queue is the script's sign that a unit has finished its orders and stands idle.
bool QueueEmpty(const CBaseObject& o) { return o.GetActionCount() == 0; }

// Appends the person to the list while there is room; the rest is reported.
void Take(SObjectHandle* list, int32_t& count, CBaseObject** slot, const CPerson& person) {
    // A person beyond the limit is left out of the list, so the script does not track him, but the
    // mission still starts.
    if (count >= CMission24::kMaxKidnappers) {
        ReportError(kSource, __LINE__, 0, "Too many persons \"%s\" (%d kept)", person.GetName(),
                    CMission24::kMaxKidnappers);
        return;
    }
    // The id is stored beside the slot so that the handle names this person and not just a table
    // place.
    list[count++] = {slot, person.m_iId};
}

void SaveList(Platform::BinaryWriter& out, int32_t count, const SObjectHandle* list) {
    // The clamped number is written and also bounds the loop, so the stored count matches the
    // handles that follow it.
    const int32_t n = std::clamp(count, 0, CMission24::kMaxKidnappers);
    out.I32(n);
    for (int32_t i = 0; i < n; ++i)
        CBaseMission::SavePersonHandle(list[i], out);
}

bool LoadList(Platform::BinaryReader& in, int32_t& count, SObjectHandle* list) {
    if (!ReadSavedCount(in, CMission24::kMaxKidnappers, count))
        return false;
    // The whole array is cleared, not just the loaded part, so no handle from before the load
    // survives behind the new count.
    for (int32_t i = 0; i < CMission24::kMaxKidnappers; ++i)
        list[i] = {};
    for (int32_t i = 0; i < count; ++i)
        CBaseMission::LoadPersonHandle(list[i], in);
    return !in.Failed();
}

// A car without a type counts as no match; the name is compared without regard to case.
bool IsF307(const CCar& car) {
    const CCarType* type = car.GetCarType();
    return type && Platform::EqualsNoCase(type->m_pName, "F307");
}

} // namespace

CMission24::CMission24() { m_iMissionNumber = 24; }

bool CMission24::Setup() {
    SetUpMission(*this, kTitle, "mission24", "mi24", 6, 15000);
    return true;
}

// Every person and level point looked up here is required, except that the three gangster groups
// may be empty. The first missing piece ends the start with false.
bool CMission24::Init() {
    CEnvironment* world = World();
    if (!world)
        return false;
    if (!FindPerson("olaf_drenk", m_hHostage))
        return Fail("Can't find \"olaf_drenk\"");
    const CPerson* hostage = Person(m_hHostage);
    // The hostage must be inside a house when the mission starts. The house handle stays empty
    // otherwise and the check below rejects the level.
    m_hHostageHouse = {};
    if (hostage && hostage->GetHouse())
        m_hHostageHouse = {hostage->m_hHouse.slot, hostage->m_iHouseId};
    if (!m_hHostageHouse.IsValid())
        return Fail("Mr Olaf Drenk not in cave");

    // Take appends to the lists, so the counts must go back to 0 before the persons are gathered.
    m_iHouseGangsterCount = m_iRiverGuardianCount = m_iCaveGangsterCount = 0;
    CObjectTable<CBaseObject>& persons = world->Persons();
    // The table can have gaps below its high-water mark; such slots yield no person and are
    // skipped.
    for (int32_t i = 0; i < persons.GetHighWater(); ++i) {
        CPerson* p = AsPerson(persons.At(i));
        if (!p)
            continue;
        CGangster* g = dynamic_cast<CGangster*>(p);
        if (Platform::EqualsNoCase(p->m_pName, "house_gangster")) {
            Take(m_aHouseGangsters, m_iHouseGangsterCount, persons.Slot(i), *p);
            if (g)
                g->SetWarningText(kHouseThreat);
        } else if (Platform::EqualsNoCase(p->m_pName, "river_guardian")) {
            Take(m_aRiverGuardians, m_iRiverGuardianCount, persons.Slot(i), *p);
        } else if (Platform::EqualsNoCase(p->m_pName, "cave_gangster")) {
            Take(m_aCaveGangsters, m_iCaveGangsterCount, persons.Slot(i), *p);
            if (g)
                g->SetWarningText(kCaveThreat);
        }
    }

    // The pointers found from here on are not saved, so Load has to repeat these lookups.
    if (!(m_pEscapeCarTarget = world->FindWaitPoint("escapecar_target")))
        return Fail("can't find escapecar target");
    if (!(m_pEscapePath = world->FindPath("escapepath")))
        return Fail("can't find escapepath");
    if (!(m_pEscapeCave = world->FindWaitPoint("escapecave")))
        return Fail("can't find waitpoint \"escapecave\"");
    if (!(m_pHouseEscape = world->FindWaitPoint("houseescape")))
        return Fail("can't find waitpoint \"houseescape\"");
    if (!(m_pCaveCheck = world->FindWaitPoint("cavecheck")))
        return Fail("can't find waitpoint \"cavecheck\"");
    if (!FindPerson("jupp", m_hJupp))
        return Fail("can't find person \"jupp\"");
    // The guard joins the cave list as well as keeping his own handle, so flight, arrest and the
    // check for remaining kidnappers cover him too.
    if (CPerson* jupp = Person(m_hJupp))
        Take(m_aCaveGangsters, m_iCaveGangsterCount, m_hJupp.slot, *jupp);

    m_iEscapeState = m_iCaveState = 0;
    m_iWarningTimer = m_iCaveEscapeTimer = 0;
    m_iWarningCount = 0;
    m_iEndCode = kEndNone;
    m_iEndCountdown = 0;
    m_bKidnapperHintPlayed = m_bCaveHintPlayed = 0;
    m_hEscapeCar = {};
    m_iCountdown = kCountdownTicks;
    m_bCountdownOn = 1;
    return true;
}

// Any code other than kEndNone stops the script in Update. The countdown delays the result: with
// 4, the fourth call of the matching result query returns true.
void CMission24::End(int32_t code, int32_t countdown) {
    m_iEndCode = code;
    m_iEndCountdown = countdown;
}

bool CMission24::Update() {
    if (m_iEndCode != kEndNone)
        return true;
    UpdateEscape();
    // The cave step is skipped if the house step has just ended the mission; otherwise it could
    // overwrite the result.
    if (m_iEndCode == kEndNone)
        UpdateCave();
    // Success needs both: no kidnapper handle valid in any of the three lists, and the hostage's
    // own handle no longer valid.
    if (m_iEndCode == kEndNone && !AnyKidnapperLeft() && !m_hHostage.IsValid())
        End(kEndDone, kShortCountdown);
    // State 2 or 3 means the house group is on its way. The flag is saved, so loading a game does
    // not repeat the hint.
    if (!m_bKidnapperHintPlayed && m_iEscapeState >= 2) {
        PlayMissionVoice("audio/voice/hints/M24_Geiselnehmer1.wav");
        m_bKidnapperHintPlayed = 1;
    }
    // A tick lasts 50 ms, so 480 seconds are reached at tick 9600: 9600 * 50 / 1000 = 480, while
    // tick 9599 still gives 479.
    if (!m_bCaveHintPlayed && m_iTicks * 50 / 1000 >= kCaveHintSeconds) {
        bool rescueLoader = false;
        if (CEnvironment* world = World()) {
            CObjectTable<CBaseObject>& cars = world->Cars();
            for (int32_t i = 0; i < cars.GetHighWater() && !rescueLoader; ++i) {
                const CCar* car = AsCar(cars.At(i));
                rescueLoader = car && car->m_iMode == kPlayerMode && CarTypeNumber(car) == kF116;
            }
        }
        // With a matching vehicle in player mode the flag stays 0, so the search runs again next
        // tick and the hint can still come if that vehicle is gone.
        if (!rescueLoader) {
            PlayMissionVoice("audio/voice/hints/M24_Hoehlen1.wav");
            m_bCaveHintPlayed = 1;
        }
    }
    return true;
}

bool CMission24::AnyKidnapperLeft() const {
    // The pairs hold pointers to the arrays, not copies. Only the handles are tested, so an
    // injured kidnapper is not treated as gone merely for being hurt.
    for (auto [list, count] :
         {std::pair{m_aHouseGangsters, m_iHouseGangsterCount}, std::pair{m_aRiverGuardians, m_iRiverGuardianCount},
          std::pair{m_aCaveGangsters, m_iCaveGangsterCount}})
        for (int32_t i = 0; i < count; ++i)
            if (list[i].IsValid())
                return true;
    return false;
}

bool CMission24::AnyHouseKidnapperHurt() const {
    for (int32_t i = 0; i < m_iHouseGangsterCount; ++i)
        if (const CPerson* p = Person(m_aHouseGangsters[i]); p && p->IsInjured())
            return true;
    return false;
}

// Reached when the escape vehicle is lost during boarding or stands empty short of its goal. State
// 3 then watches for the group's arrival.
void CMission24::FleeOnFoot() {
    for (int32_t i = 0; i < m_iHouseGangsterCount; ++i)
        if (CPerson* p = Person(m_aHouseGangsters[i])) {
            p->m_iMode = kFleeMode;
            p->m_bAlarmed = 1;
        }
    m_iEscapeState = 3;
}

void CMission24::UpdateEscape() {
    CEnvironment* world = World();
    if (!world)
        return;
    // Until the car sets off, any injured house kidnapper costs the hostage's life. From state 2
    // on, this rule no longer applies.
    if (m_iEscapeState == 0 || m_iEscapeState == 1) {
        if (AnyHouseKidnapperHurt()) {
            End(kEndHostageKilledByHouse, kLongCountdown);
            return;
        }
    }
    switch (m_iEscapeState) {
    case 0: {
        // While waiting, the kidnappers must stay in warning mode, uninjured and at full energy. A
        // handle without a person behind it is passed over and does not trigger the failure.
        for (int32_t i = 0; i < m_iHouseGangsterCount; ++i) {
            const CPerson* p = Person(m_aHouseGangsters[i]);
            if (p && (p->m_iMode != kWarnMode || p->IsInjured() || p->m_iEnergy < kFullHealth)) {
                End(kEndHostageKilledByHouse, kLongCountdown);
                return;
            }
        }
        if (!m_pEscapeCarTarget)
            return;
        // The last vehicle found that qualifies is the one taken.
        CObjectTable<CBaseObject>& cars = world->Cars();
        int32_t found = -1;
        for (int32_t i = 0; i < cars.GetHighWater(); ++i) {
            const CCar* car = AsCar(cars.At(i));
            // The empty queue matters: a vehicle merely driving through the target area still has
            // orders and is not taken.
            if (car && car->m_iMode == kPlayerMode && IsF307(*car) && QueueEmpty(*car) &&
                InRadius(*car, *m_pEscapeCarTarget))
                found = i;
        }
        if (found < 0)
            return;
        CCar* car = AsCar(cars.At(found));
        m_iEscapeState = 1;
        // The demand is met, so the time limit is switched off along with the change to state 1.
        m_iCountdown = 0;
        m_bCountdownOn = 0;
        // Leaving player mode and dropping skills and orders takes the vehicle out of the player's
        // hands before the kidnappers board it.
        car->SetMode(kCivilMode);
        car->ClearSkills();
        car->ClearActions();
        m_hEscapeCar = {cars.Slot(found), car->m_iId};
        for (int32_t i = 0; i < m_iHouseGangsterCount; ++i)
            if (CGangster* g = Gangster(m_aHouseGangsters[i])) {
                g->FleeByCar(m_hEscapeCar.slot);
                g->m_iMode = kFleeMode;
            }
        return;
    }
    case 1: {
        CCar* car = AsCar(m_hEscapeCar.Object());
        if (!car) {
            // The vehicle is gone: they leave on foot.
            FleeOnFoot();
            return;
        }
        bool allIn = true;
        for (int32_t i = 0; i < m_iHouseGangsterCount; ++i) {
            CGangster* g = Gangster(m_aHouseGangsters[i]);
            // A gangster who can no longer be found counts as done, so the car does not wait for
            // him.
            if (!g || g->m_iLayer == kInVehicle)
                continue;
            allIn = false;
            // An idle gangster outside a vehicle has lost or finished his boarding order without
            // getting in, so it is given again.
            if (QueueEmpty(*g)) {
                g->FleeByCar(m_hEscapeCar.slot);
                g->m_iMode = kFleeMode;
            }
        }
        if (!allIn)
            return;
        m_iEscapeState = 2;
        // This is the one place that starts the cave timer. UpdateCave runs later in the same tick
        // and already takes the first tick off it.
        m_iCaveState = 1;
        m_iCaveEscapeTimer = kCaveEscapeTicks;
        car->ClearActions();
        if (m_pEscapePath)
            for (size_t p = 1; p < m_pEscapePath->m_Points.size(); ++p)
                car->QueueMoveTo(kAppend, static_cast<float>(m_pEscapePath->m_Points[p].x),
                                 static_cast<float>(m_pEscapePath->m_Points[p].y), -1);
        return;
    }
    case 2: {
        CCar* car = AsCar(m_hEscapeCar.Object());
        if (!car)
            return;
        if (m_pEscapePath && !m_pEscapePath->m_Points.empty()) {
            const SPoint16& last = m_pEscapePath->m_Points.back();
            // Tested before the queue, because a car that has arrived also has no orders left and
            // would otherwise be taken for a stopped one.
            if (DistanceTo(*car, last.x, last.y) < kPathEndReach) {
                End(kEndHouseEscaped, kShortCountdown);
                return;
            }
        }
        // From here on the car has run out of orders away from the path's end, so it was stopped
        // on the way.
        if (!QueueEmpty(*car))
            return;
        if (car->IsCarEmpty()) {
            FleeOnFoot();
            return;
        }
        // The first action replaces the queue and the others line up behind it. While they run,
        // the queue test above returns early; once they are done and the car is empty, the group
        // flees on foot.
        car->AddAction(kReplace, kActOpenDoors, ActionArgs().Int(-1));
        car->AddAction(kAppend, kActCrewGetOut, ActionArgs().Int(-1).Byte(0));
        car->AddAction(kAppend, kActOpenDoors, ActionArgs().Int(500));
        return;
    }
    case 3: {
        const std::vector<CPath*>& paths = world->m_Paths;
        for (int32_t i = 0; i < m_iHouseGangsterCount; ++i) {
            const CPerson* p = Person(m_aHouseGangsters[i]);
            // m_iPath2 is an index into the world's paths. A negative or too large index, a
            // missing path or one without points means this person has no goal to check.
            if (!p || p->m_iPath2 < 0 || p->m_iPath2 >= static_cast<int32_t>(paths.size()) || !paths[p->m_iPath2] ||
                paths[p->m_iPath2]->m_Points.empty())
                continue;
            const SPoint16& last = paths[p->m_iPath2]->m_Points.back();
            // One kidnapper within 300 units of his path's last point is enough to lose the
            // mission.
            if (DistanceTo(*p, last.x, last.y) < kFootEscapeReach) {
                End(kEndHouseEscaped, kShortCountdown);
                return;
            }
        }
        const CBaseObject* car = m_hEscapeCar.Object();
        // The vehicle reaching the house escape point counts as an escape too, whoever sits in it.
        if (car && m_pHouseEscape && InRadius(*car, *m_pHouseEscape))
            End(kEndHouseEscaped, kShortCountdown);
        return;
    }
    default:
        return;
    }
}

void CMission24::UpdateCave() {
    // Warnings and the watch over the guard apply until the cave group flees; state 2 skips this
    // block.
    if (m_iCaveState == 0 || m_iCaveState == 1) {
        const bool unitThere = m_pCaveCheck && m_pCaveCheck->FindTaskforceInside();
        CPerson* jupp = Person(m_hJupp);
        if (unitThere) {
            // The guard comes out to meet the unit, but just when he is idle, so that running
            // orders are not disturbed.
            if (jupp && QueueEmpty(*jupp) && jupp->GetHouse())
                jupp->LeaveHouse();
            // The timer is 0 on the first approach and again after the unit has withdrawn. The
            // first entry gives count 1 and the warning, a second entry gives count 2 and ends the
            // mission.
            if (m_iWarningTimer <= 0) {
                ++m_iWarningCount;
                if (m_iWarningCount >= 2) {
                    End(kEndHostageKilledByGuard, kShortCountdown);
                    return;
                }
                if (m_iWarningCount == 1) {
                    if (g_pHelpSys)
                        g_pHelpSys->ShowMessage(kCaveThreat, 3000, 0);
                    m_iWarningTimer = kWarningTicks;
                    PlayMissionVoice("audio/voice/messages/NochMalGeisel1.wav");
                }
            }
        }
        // Checked even with no unit near: losing, freezing, leading away or hurting the guard
        // counts as an attack and the hostage dies.
        if (!jupp || jupp->GetActionNumber() == kActFreeze || jupp->GetLeader() || jupp->m_iEnergy < kFullHealth) {
            End(kEndHostageKilledByGuard, kShortCountdown);
            return;
        }
        if (!unitThere) {
            // Withdrawing in time stops the timer but keeps the warning count, so the next
            // approach is the last.
            m_iWarningTimer = 0;
        } else if (m_iWarningTimer != 0) {
            // The timer is started and first reduced in the same tick, so a unit that stays fails
            // the mission on tick number kWarningTicks, counting the tick of the warning.
            if (--m_iWarningTimer == 0) {
                End(kEndHostageKilledByGuard, kShortCountdown);
                return;
            }
        }
    }
    if (m_iCaveState == 1) {
        if (m_iCaveEscapeTimer > 0)
            --m_iCaveEscapeTimer;
        if (m_iCaveEscapeTimer <= 0) {
            // Set before the loop so that the group is sent off once.
            m_iCaveState = 2;
            for (int32_t i = 0; i < m_iCaveGangsterCount; ++i) {
                CPerson* p = Person(m_aCaveGangsters[i]);
                if (!p || IsLedOrLeading(*p))
                    continue;
                // The house is left first, so that the layer tested below is the one after leaving
                // it.
                if (p->GetHouse())
                    p->LeaveHouse();
                if (p->m_iLayer != kInVehicle) {
                    p->m_iMode = kFleeMode;
                    p->m_bAlarmed = 1;
                }
            }
        }
    }
    // Also runs in the tick that started the flight. The first free gangster on foot inside the
    // radius ends the mission; those led or in a vehicle do not count.
    if (m_iCaveState == 2 && m_pEscapeCave) {
        for (int32_t i = 0; i < m_iCaveGangsterCount; ++i) {
            const CPerson* p = Person(m_aCaveGangsters[i]);
            if (p && !IsLedOrLeading(*p) && p->m_iLayer != kInVehicle && InRadius(*p, *m_pEscapeCave)) {
                End(kEndCaveEscaped, kShortCountdown);
                return;
            }
        }
    }
}

void CMission24::OnTalk(CBaseObject** unit, CBaseObject** target) {
    (void)unit;
    const CPerson* person = AsPerson(target ? *target : nullptr);
    // The kidnappers repeat their demand for a vehicle only while still waiting for one, and only
    // when the person addressed is hostile.
    if (m_iEscapeState != 0 || !person || person->m_iRole != kRoleHostile)
        return;
    if (g_pHelpSys)
        g_pHelpSys->ShowMessage("Wir scherzen nicht! Her mit der Karre!", 4000, 1);
    PlayMissionVoice("audio/voice/hints/ZasterFluchtwagen1.wav");
}

// Stops an arrested cave gangster from fleeing further. Either argument may be the arrested one,
// so both ids are compared with the list.
void CMission24::OnArrest(CBaseObject** unit, CBaseObject** target) {
    const int32_t unitId = unit && *unit ? (*unit)->m_iId : -1;
    const int32_t targetId = target && *target ? (*target)->m_iId : -1;
    for (int32_t i = 0; i < m_iCaveGangsterCount; ++i) {
        const int32_t id = m_aCaveGangsters[i].id;
        // The value -1 stands for a missing unit as well as for an empty record; without this test
        // the two would match each other.
        if (id == -1 || (id != unitId && id != targetId))
            continue;
        if (CPerson* p = Person(m_aCaveGangsters[i])) {
            // Without the alarm and a path index he no longer has the flight settings. The first
            // match ends the search.
            p->m_bAlarmed = 0;
            p->m_iPath2 = -1;
        }
        return;
    }
}

// Unlike the calls from Update, this one does not look at m_iEndCode first, so it replaces a
// result that is already set.
void CMission24::OnTimeOut() {
    m_iCountdown = 0;
    m_bCountdownOn = 0;
    End(kEndTimeOut, kShortCountdown);
}

bool CMission24::IsFailed() {
    // The range test relies on the order of the end codes in the enum, so a new code must be
    // placed with care. While the countdown runs, the casualty limits below are not consulted.
    if (m_iEndCode >= kEndHostageKilledByHouse && m_iEndCode <= kEndHostageKilledByGuard && m_iEndCountdown != 0)
        return --m_iEndCountdown == 0;
    return DeadGangsters > 3 || DeadTaskforce > 1 || DeadCivils > 0;
}

bool CMission24::IsAccomplished() {
    // Comes before the countdown, so success is held back while anyone is still injured and
    // resumes counting once nobody is.
    if (CurrentInjuredCivils > 0 || CurrentInjuredGangsters > 0 || CurrentInjuredTaskforce > 0)
        return false;
    if (m_iEndCode == kEndDone && m_iEndCountdown != 0)
        return --m_iEndCountdown == 0;
    return false;
}

const char* CMission24::GetFailureText() {
    // A stored end code takes precedence over the casualty numbers, which explain the failure when
    // no code fits.
    switch (m_iEndCode) {
    case kEndHostageKilledByHouse:
    case kEndTimeOut:
    case kEndHostageKilledByGuard:
        return "Die Geisel wurde get\xf6tet";
    case kEndHouseEscaped:
    case kEndCaveEscaped:
        return "Gangster sind geflohen";
    default:
        break;
    }
    if (DeadGangsters > 3 || DeadTaskforce > 1 || DeadCivils > 0 || DeadRole3 > 0)
        return "Es hat zuviele Tote gegeben";
    return "Unbekannt";
}

int32_t CMission24::GetScore() {
    const int32_t minutes = m_iTicks * 50 / 1000 / 60;
    // Full points up to 31 minutes, then one less for every two minutes: 45 minutes give 50 - 15 /
    // 2 = 43, and from 130 minutes on there are none.
    const int32_t timePoints = std::clamp(50 - (minutes - 30) / 2, 0, 50);
    const int32_t moneyPoints = MoneyPoints(*this, 30000, 206);
    // Each kind of loss is capped at 50. Four wrecked vehicles would cost 60 but take off 50; N
    // keeps a negative counter from adding points.
    const int32_t vehicles = std::clamp(15 * (N(DestroyedCivilCars) + N(DestroyedApplicationVehicles)), 0, 50);
    const int32_t units = std::clamp(20 * N(DeadTaskforce), 0, 50);
    const int32_t kidnappers = std::clamp(20 * N(DeadGangsters), 0, 50);
    // The clamp is needed at both ends, since the three deductions together can reach 150.
    return std::clamp(timePoints + moneyPoints - vehicles - units - kidnappers, 0, 100);
}

bool CMission24::Save(Platform::BinaryWriter& out) {
    if (!CBaseMission::Save(out))
        return false;
    // The order of the writes is the save format; Load must read the same fields in the same
    // order.
    SaveList(out, m_iHouseGangsterCount, m_aHouseGangsters);
    SaveCarHandle(m_hEscapeCar, out);
    out.I32(m_iEscapeState);
    SaveList(out, m_iRiverGuardianCount, m_aRiverGuardians);
    SaveList(out, m_iCaveGangsterCount, m_aCaveGangsters);
    out.I32(m_iCaveEscapeTimer);
    SaveHouseHandle(m_hHostageHouse, out);
    SavePersonHandle(m_hHostage, out);
    SavePersonHandle(m_hJupp, out);
    // The order inside the braces counts as well and has to match the list of pointers in Load.
    for (int32_t v : {m_iCaveState, m_iWarningTimer, m_iWarningCount, m_iEndCode, m_iEndCountdown})
        out.I32(v);
    out.U8(m_bKidnapperHintPlayed);
    out.U8(m_bCaveHintPlayed);
    return !out.Failed();
}

bool CMission24::FindEscapeCarTarget() {
    CEnvironment* world = World();
    // Without a world the pointer is cleared, so nothing left from an earlier level is used.
    m_pEscapeCarTarget = world ? world->FindWaitPoint("escapecar_target") : nullptr;
    return m_pEscapeCarTarget != nullptr;
}

bool CMission24::FindEscapePlaces() {
    CEnvironment* world = World();
    if (!world)
        return false;
    m_pEscapeCave = world->FindWaitPoint("escapecave");
    m_pHouseEscape = world->FindWaitPoint("houseescape");
    m_pEscapePath = world->FindPath("escapepath");
    // All three are looked up before the result is formed, so one missing piece does not leave the
    // others unset.
    return m_pEscapeCave && m_pHouseEscape && m_pEscapePath;
}

bool CMission24::FindCaveCheck() {
    CEnvironment* world = World();
    m_pCaveCheck = world ? world->FindWaitPoint("cavecheck") : nullptr;
    return m_pCaveCheck != nullptr;
}

bool CMission24::Load(Platform::BinaryReader& in) {
    if (!CBaseMission::Load(in))
        return false;
    // The level pieces are looked up again once the block is read: a missing one makes the
    // load fail as it would at its place in the sequence.
    if (!LoadList(in, m_iHouseGangsterCount, m_aHouseGangsters))
        return false;
    LoadCarHandle(m_hEscapeCar, in);
    m_iEscapeState = in.I32();
    if (!LoadList(in, m_iRiverGuardianCount, m_aRiverGuardians) ||
        !LoadList(in, m_iCaveGangsterCount, m_aCaveGangsters))
        return false;
    m_iCaveEscapeTimer = in.I32();
    LoadHouseHandle(m_hHostageHouse, in);
    LoadPersonHandle(m_hHostage, in);
    LoadPersonHandle(m_hJupp, in);
    // Reading through pointers keeps the five values in one line that can be compared with its
    // counterpart in Save.
    for (int32_t* v : {&m_iCaveState, &m_iWarningTimer, &m_iWarningCount, &m_iEndCode, &m_iEndCountdown})
        *v = in.I32();
    m_bKidnapperHintPlayed = in.U8();
    m_bCaveHintPlayed = in.U8();
    // Checked before the ranges, so values from a failed read are not judged as if they were saved
    // state.
    if (in.Failed())
        return false;
    // States the script does not know would leave it stuck; the guard's warning timer runs
    // from its start down to 0, and the second warning is the last.
    if (m_iEscapeState < 0 || m_iEscapeState > 3 || m_iCaveState < 0 || m_iCaveState > 2 || m_iEndCode < 0 ||
        m_iEndCode > kEndDone || m_iEndCountdown < 0 || m_iWarningTimer < 0 || m_iWarningTimer > kWarningTicks ||
        m_iWarningCount < 0 || m_iWarningCount > 2) {
        // Marks the reader as failed too, so the error shows in the stream and not just in the
        // return value.
        in.Fail();
        return false;
    }
    // The lookups come last and stop at the first group that is incomplete, which makes the load
    // fail.
    return FindEscapeCarTarget() && FindEscapePlaces() && FindCaveCheck();
}
