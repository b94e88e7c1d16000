/*
 * Runs the fourth mission as a small state machine driven once per tick by Update. Init collects
 * the wrecks, signs and jammed cars by name into fixed tables of handles, and FindPlaces looks up
 * the paths, wait points and road area they are used with. Two player actions steer the traffic:
 * the speed-limit switch and a policeman redirecting at his spot. Events in the world come in
 * through the On... callbacks, which only set state or cause harm on the spot. Once the road area
 * is empty the two remaining jams are released, and IsAccomplished and IsFailed read the resulting
 * state. Save and Load must go through the same fields in the same order.
 */
#include "Mission/Mission04.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Base/Helper.h"
#include "Base/Log.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionHelpers.h"
#include "Mission/MissionSaveHelpers.h"
#include "Mission/MissionScreens.h"
#include "Platform/Random.h"
#include "Platform/Stream.h"
#include "Platform/Text.h"
#include "Skill/ObjectMissionSkills.h"
#include "Skill/SkillKinds.h"
#include "Skill/SkillRegistry.h"
#include "Skill/WreckMissionSkills.h"
#include "Sound/SoundManager.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "Units/Object/Object.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "Units/UnitKinds.h"
#include "World/Environment/Environment.h"
#include "World/HelpSys.h"
#include "World/Path.h"
#include "World/TypeHolder.h"
#include "World/VObject.h"
#include "World/WaitPoint.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace {

constexpr const char* kSource = "src/Mission/Mission04";
constexpr const char* kTitle = "Massenkarambolage im Nebel!";

constexpr int32_t kAppend = 4;
constexpr int32_t kWreckMode = 3, kPlayerMode = 2, kCivilMode = 1, kMissionMode = 4;
constexpr int32_t kGround = 0, kAside = 3;
constexpr int32_t kF110 = 9;
constexpr int32_t kZone = 3;
constexpr int32_t kSwitchSound = 97;
constexpr int32_t kMessageMs = 4000;
constexpr int32_t kTrappedHealth = 500000;
constexpr int32_t kLaySteps = 100, kAllSides = 15;
// Update counts a tick as 50 ms, so these are 12 minutes for Herbert and 8 minutes for the amok
// car.
constexpr int32_t kHerbertTicks = 14400, kAmokTicks = 9600;
constexpr int32_t kMedicHintSeconds = 420, kMedicHintInjured = 4, kWrecksHintSeconds = 900;
constexpr int32_t kFogTicks = 600;
constexpr float kSlowSpeed = 2.0f, kSlowStep = 0.2f, kAmokSpeed = 15.0f;
constexpr int32_t kAmokTries = 200;

// The variable exists for its initialiser, which registers the factory under number 4 during
// static initialisation. The number has to agree with m_iMissionNumber in the constructor.
[[maybe_unused]] const bool g_bRegistered = RegisterMissionClass(4, []() -> CBaseMission* { return new CMission04; });

CEnvironment* World() { return GetCurrentWorld(); }
float F(int32_t v) { return static_cast<float>(v); }
bool NameIs(const CBaseObject* o, const char* name) { return o && Platform::EqualsNoCase(o->m_pName, name); }
// Compares only as many characters as the prefix has, ignoring case: "wrack07" begins with
// "wrack". A name shorter than the prefix stays whole and so does not match.
bool NameBegins(const CBaseObject* o, const char* prefix) {
    if (!o)
        return false;
    const std::string head = std::string(o->m_pName).substr(0, std::char_traits<char>::length(prefix));
    return Platform::EqualsNoCase(head, prefix);
}

// Inside a wait point: the truncated position not farther from its centre than the radius.
bool InsideWaitPoint(const CWaitPoint* wp, const CBaseObject* o, bool strictly) {
    if (!wp || !o)
        return false;
    const double dx = static_cast<int32_t>(o->m_fPosX) - wp->m_iX, dy = static_cast<int32_t>(o->m_fPosY) - wp->m_iY;
    const double d = std::sqrt(dx * dx + dy * dy);
    return strictly ? d < wp->m_fRadius : d <= wp->m_fRadius;
}

// A list of the level's cars or objects, as far as the table holds.
void Collect(CObjectTable<CBaseObject>& table, SObjectHandle* list, int32_t& count, int32_t capacity,
             const std::function<bool(CBaseObject*)>& wanted) {
    count = 0;
    for (int32_t i = 0; i < table.GetHighWater(); ++i) {
        CBaseObject* o = table.At(i);
        if (!o || !wanted(o))
            continue;
        if (count >= capacity) {
            ReportError(kSource, __LINE__, 0, "Too many \"%s\" (%d kept)", o->GetName(), capacity);
            continue;
        }
        list[count++] = {table.Slot(i), o->m_iId};
    }
}

// The push that destroys the object at its next update: its whole health or energy. Its
// direction does not matter, but a push from the object's very position would be dropped
// as having none: it comes from a unit beside it.
void DamagePush(CBaseObject* o) {
    if (o)
        o->AddPushVector(0, o->m_fPosX - 1.0f, o->m_fPosY, o->m_iEnergy);
}

// Cleared, then straight on along every point of the path and out of the level.
void SendAlong(CBaseObject* car, const CPath* path) {
    if (!car || !path)
        return;
    car->ClearActions();
    for (const SPoint16& p : path->m_Points)
        car->QueueStraightMove1(kAppend, F(p.x), F(p.y));
    car->AddAction(kAppend, kActDisappear);
    car->AddAction(kAppend, 0);
}

// Writes the clamped count first and then that many handles. LoadList must be called with the same
// capacity and the same cars flag, since the flag chooses the handle format and is not stored
// itself.
void SaveList(Platform::BinaryWriter& out, const SObjectHandle* list, int32_t count, int32_t capacity, bool cars) {
    const int32_t n = std::clamp(count, 0, capacity);
    out.I32(n);
    for (int32_t i = 0; i < n; ++i) {
        if (cars)
            CBaseMission::SaveCarHandle(list[i], out);
        else
            CBaseMission::SaveObjectHandle(list[i], out);
    }
}
bool LoadList(Platform::BinaryReader& in, SObjectHandle* list, int32_t& count, int32_t capacity, bool cars) {
    if (!ReadSavedCount(in, capacity, count))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        if (cars)
            CBaseMission::LoadCarHandle(list[i], in);
        else
            CBaseMission::LoadObjectHandle(list[i], in);
    }
    return !in.Failed();
}

} // namespace

CMission04::CMission04() {
    m_hPipe.id = -1;
    m_iMissionNumber = 4;
}

bool CMission04::Setup() {
    SetUpMission(*this, kTitle, "mission04", "mi04", 5, 15000);
    return true;
}

// Serves both a fresh start and a loaded game. With report set, missing places are logged and the
// handles of Herbert, the amok car and the pipe are looked up too. Without it the search is silent
// and those handles are left as Load read them from the save.
bool CMission04::FindPlaces(bool report) {
    CEnvironment* world = World();
    if (!world)
        return false;
    const char* source = report ? kSource : nullptr;
    auto path = [&](const char* name, CPath*& out) {
        out = world->FindPath(name);
        return out || (report && ReportMissing(kSource, "path", name));
    };
    auto wait = [&](const char* name, CWaitPoint*& out) {
        out = FindLevelWaitPoint(source, name);
        return out != nullptr;
    };
    if (!path("umleitung_1", m_pDetourPath) || !path("autopfad_1", m_pCarPath1) || !path("autopfad_2", m_pCarPath2) ||
        !path("autopfad_3", m_pCarPath3) || !path("autopfad_4", m_pCarPath4) || !wait("polizei_1", m_pPoliceSpot) ||
        !wait("schnellschalter_1", m_pSlowZone))
        return false;
    if (report) {
        if (!FindLevelPerson(kSource, "herbert", m_hHerbert))
            return false;
    }
    if (!path("ohrpfad", m_pHerbertPath))
        return false;
    if (report && !FindCar("amok", m_hAmokCar))
        return ReportMissing(kSource, "car", "amok");
    m_pHighwayArea = world->FindVObject("highwaycheck");
    if (!m_pHighwayArea)
        return report && ReportMissing(kSource, "vobject", "highwaycheck");
    if (report && !FindLevelObject(kSource, "pipe", m_hPipe))
        return false;
    return wait("staycheck", m_pJamLimit);
}

bool CMission04::Init() {
    CEnvironment* world = World();
    if (!world)
        return false;
    // UpdateFog computes each tick's fog from these starting values, not from the current ones,
    // which is why they are also saved.
    m_iStartFogA = world->m_iTintAlpha1;
    m_iStartFogB = world->m_iTintAlpha2;
    // Wrecks are chosen by mode as well as by name. Those beginning with "aufbrech" hold a trapped
    // person, those beginning with "wrack" do not, but both kinds have to go before the mission
    // can be won.
    Collect(world->Cars(), m_hWrecks, m_iWreckCount, kMaxWrecks, [](CBaseObject* o) {
        const CCar* car = AsCar(o);
        return car && car->m_iMode == kWreckMode && (NameBegins(car, "aufbrech") || NameBegins(car, "wrack"));
    });
    Collect(world->Objects(), m_hSigns, m_iSignCount, kMaxSigns, [](CBaseObject* o) { return NameIs(o, "schild40"); });
    m_bSpeedLimit = 0;
    if (!FindObject("schalter40", m_hSpeedSwitch)) {
        ReportError(kSource, __LINE__, 0, "Can't find \"schalter40\"");
        return false;
    }
    const std::pair<const char*, std::pair<SObjectHandle*, int32_t*>> jams[] = {{"stau_3", {m_hJam3, &m_iJam3Count}},
                                                                                {"stau_2", {m_hJam2, &m_iJam2Count}},
                                                                                {"stau_1", {m_hJam1, &m_iJam1Count}}};
    for (const auto& [name, list] : jams) {
        // The name is copied with an initialiser because a structured binding cannot be captured
        // directly before C++20.
        Collect(world->Cars(), list.first, *list.second, kMaxJam,
                [name = name](CBaseObject* o) { return AsCar(o) && NameIs(o, name); });
        // The mission mode is what makes these cars subject to the slowing zone, the redirection
        // and the collision with Herbert, which all test for it.
        for (int32_t i = 0; i < *list.second; ++i)
            if (CCar* car = AsCar(list.first[i].Object()))
                car->SetMode(kMissionMode);
    }
    if (!FindPlaces(true))
        return false;
    m_bHerbertWalking = 1;
    m_iHerbertCountdown = kHerbertTicks;
    m_iAmokCountdown = kAmokTicks;
    // The amok car waits on this other layer until StartAmokDriver brings it down to the ground
    // layer.
    if (CBaseObject* amok = m_hAmokCar.Object())
        amok->m_iLayer = kAside;
    m_bHighwayClear = m_bJam3Redirected = m_bMedicHintPlayed = m_bWrecksHintPlayed = 0;
    m_hRedirectingPoliceman = {};
    return true;
}

// Cars and persons part ways here: a car gets at most the loading skill and returns at once.
// Persons must have the player role, and their skills depend on the type name, so a type not
// listed gets nothing from this mission.
void CMission04::AddMissionSkills(CBaseObject** unit) {
    CMovedObject* moved = unit && *unit ? dynamic_cast<CMovedObject*>(*unit) : nullptr;
    if (!moved || !moved->m_pType)
        return;
    if (const CCar* car = AsCar(moved)) {
        if (CarTypeNumber(car) == kF110)
            moved->AddSkill(GetSkillOf<CSkill_M04_LoadUp>(), {28, 29});
        return;
    }
    const CPerson* person = AsPerson(moved);
    if (!person || person->m_iRole != kRolePlayer)
        return;
    const std::string& type = moved->m_pType->m_pName;
    if (Platform::EqualsNoCase(type, "Policeman")) {
        moved->AddSkill(GetSkillOf<CSkill_M04_Switch>(), {24, 25});
        moved->AddSkill(GetSkillOf<CSkill_M04_Redirect>(), {24, 25});
    } else if (Platform::EqualsNoCase(type, "Firefighter")) {
        moved->AddSkill(GetSkillOf<CSkill_M04_Switch>(), {24, 25});
    } else if (Platform::EqualsNoCase(type, "FirefighterShears") ||
               Platform::EqualsNoCase(type, "Firefighter2Shears")) {
        moved->AddSkill(GetSkillOf<CSkill_M04_OpenWreck>(), {24, 25});
    }
}

void CMission04::OnObjectUsed(CBaseObject** unit, CBaseObject** target) {
    (void)unit;
    if (target && NameIs(*target, "schalter40") && AsThing(*target))
        ToggleSpeedLimit();
}

// Flips the limit and shows it on the signs, frame 0 for on and 1 for off. The flag reaches far:
// while it is on, traffic slows in the zone, the amok countdown stands still and cars no longer
// run people over through OnMoverBlocked. The mission cannot be won until it is off again.
void CMission04::ToggleSpeedLimit() {
    const bool on = !m_bSpeedLimit;
    for (int32_t i = 0; i < m_iSignCount; ++i)
        if (CObject* sign = AsThing(m_hSigns[i].Object()))
            sign->m_iFrame = on ? 0 : 1;
    m_bSpeedLimit = on ? 1 : 0;
    if (g_pHelpSys)
        g_pHelpSys->ShowMessage(on ? "Tempolimit eingeschaltet!" : "Tempolimit ausgeschaltet!", kMessageMs, 1);
    if (g_pSoundManager)
        g_pSoundManager->PlaySound(kSwitchSound, kZone, 0, nullptr);
    if (on)
        PlayMissionVoice("audio/voice/messages/GeschwBegrenz1.wav");
}

const char* CMission04::PickTrappedPersonType(int32_t r) { return r == 3 ? "Civil - RichMan" : "Civil - Man2"; }

void CMission04::OnBreakOpen(CBaseObject** unit, CBaseObject** target) {
    (void)unit;
    if (target && NameBegins(*target, "aufbrech"))
        FreeTrappedPerson(target);
}

// Creates an injured civilian and lays him beside the wreck. He is first made at (-100, -100) and
// moved only once FindLayPlace has worked on the wreck's position and the direction, which it
// receives by address.
void CMission04::FreeTrappedPerson(CBaseObject** wreckSlot) {
    CBaseObject* wreck = wreckSlot ? *wreckSlot : nullptr;
    CEnvironment* world = World();
    if (!wreck || !world)
        return;
    // The remainder is 0 to 3, so one driver in four is the rich man.
    const char* typeName = PickTrappedPersonType(Platform::Rand() % 4);
    CPersonType* type = g_pTypeHolder ? g_pTypeHolder->LoadPersonType(typeName, kOnDemand) : nullptr;
    CBaseObject** slot = type ? world->CreatePerson(type, kRoleCivilian, -100.0f, -100.0f, 6) : nullptr;
    if (CPerson* person = slot ? AsPerson(*slot) : nullptr) {
        person->Injure(false, false, false);
        // Set after Injure, so that this value is the one that stays.
        person->m_iEnergy = kTrappedHealth;
        int32_t x = static_cast<int32_t>(wreck->m_fPosX), y = static_cast<int32_t>(wreck->m_fPosY), direction = 6;
        person->FindLayPlace(&x, &y, &direction, kLaySteps, kAllSides);
        person->SetPositionFacing(F(x), F(y), false, direction);
    } else {
        ReportError(kSource, __LINE__, 0, "Can't create person \"%s\"", typeName);
    }
    // The new name no longer begins with "aufbrech", so OnBreakOpen frees nobody from this wreck a
    // second time. This happens even if the person could not be created. The wreck still counts in
    // AreWrecksCleared, which goes by the handles collected in Init.
    wreck->SetName("xxx");
}

// Remembers the policeman only if he stands strictly inside the spot. A null unit fails that test,
// so the id is read from a real object. UpdateRedirection drops him again as soon as his front
// action is another one.
void CMission04::OnAction76(CBaseObject** unit, CBaseObject** none) {
    (void)none;
    CBaseObject* policeman = unit ? *unit : nullptr;
    if (InsideWaitPoint(m_pPoliceSpot, policeman, true))
        m_hRedirectingPoliceman = {unit, policeman->m_iId};
}

// Decides what a collision does. Harm is done only at index 0; for other indices the same result
// is returned without it. The order of the cases matters: Herbert is hurt by mission cars even
// under the speed limit, while the amok car and the departing traffic are considered only without
// it.
bool CMission04::OnMoverBlocked(CBaseObject** unitSlot, CBaseObject** blockerSlot, int32_t index) {
    CBaseObject* mover = unitSlot ? *unitSlot : nullptr;
    CBaseObject* obstacle = blockerSlot ? *blockerSlot : nullptr;
    if (!mover || !obstacle)
        return true;
    CPerson* herbert = AsPerson(m_hHerbert.Object());
    if (herbert && !herbert->IsInjured() && index == 0) {
        auto missionCar = [](CBaseObject* o) {
            const CCar* car = AsCar(o);
            return car && car->m_iMode == kMissionMode;
        };
        if ((mover == herbert && missionCar(obstacle)) || (obstacle == herbert && missionCar(mover)))
            herbert->Injure(false, false, false);
    }
    if (m_bSpeedLimit)
        return true;
    CBaseObject* amok = m_hAmokCar.Object();
    if (amok && (mover == amok || obstacle == amok)) {
        // A person hit by the amok car takes the destroying push; against anything else the amok
        // car itself is destroyed.
        CBaseObject* other = mover == amok ? obstacle : mover;
        if (index == 0)
            DamagePush(AsPerson(other) ? other : amok);
        return false;
    }
    CPerson* person = AsPerson(obstacle);
    // These are cars on their way out of the level, such as the ones ReleaseJams sends off. Only
    // persons with medical state 0 are injured.
    if (AsCar(mover) && mover->GetLastActionNumber() == kActDisappear && person && person->m_iMedicalState == 0) {
        if (index == 0)
            person->Injure(false, false, false);
        return false;
    }
    return true;
}

// Each hint is played once, guarded by its flag: the medic hint from 7 minutes on if at least four
// are injured, the wreck hint from 15 minutes on if wrecks or the pipe remain.
bool CMission04::Update() {
    const int32_t seconds = m_iTicks * 50 / 1000;
    if (!m_bMedicHintPlayed && seconds >= kMedicHintSeconds &&
        CurrentInjuredCivils + CurrentInjuredRole3 >= kMedicHintInjured) {
        PlayMissionVoice("audio/voice/hints/MediHilfe1.wav");
        m_bMedicHintPlayed = 1;
    }
    if (!m_bWrecksHintPlayed && seconds >= kWrecksHintSeconds && !AreWrecksCleared()) {
        PlayMissionVoice("audio/voice/hints/M04_Wracks.wav");
        m_bWrecksHintPlayed = 1;
    }
    UpdateFog();
    UpdateRedirection();
    SlowDownTraffic();
    UpdateHerbert();
    // The countdown pauses while the speed limit is on and resumes where it stopped. At 0 it stays
    // there, so the driver starts only once.
    if (!m_bSpeedLimit && m_iAmokCountdown != 0) {
        if (--m_iAmokCountdown <= 0) {
            m_iAmokCountdown = 0;
            StartAmokDriver();
        }
    }
    if (!m_bHighwayClear)
        CheckHighwayClear();
    return true;
}

// Thins both fog values in a straight line, by one hundredth of the start for every 600 ticks. A
// start of 200 is down to 100 at tick 30000 (25 minutes) and to 0 at tick 60000 (50 minutes).
void CMission04::UpdateFog() {
    CEnvironment* world = GetGameWorld();
    if (!world || (m_iTicks >= kFogTicks && world->m_iTintAlpha1 <= 0 && world->m_iTintAlpha2 <= 0))
        return;
    // Despite its name this is the share already gone, which thin subtracts from the start.
    const double left = static_cast<double>(m_iTicks) / kFogTicks * 0.01;
    auto thin = [left](int32_t start) {
        return std::max(0, static_cast<int32_t>(static_cast<double>(start) - static_cast<double>(start) * left));
    };
    world->m_iTintAlpha1 = thin(m_iStartFogA);
    world->m_iTintAlpha2 = thin(m_iStartFogB);
    if (g_MissionScreens.setBaseFog)
        g_MissionScreens.setBaseFog(world->m_iTintAlpha1, world->m_iTintAlpha2);
}

// Works only while the remembered policeman is still carrying out the redirect action. The first
// such tick sends the whole of jam 3 along the detour, once per mission; later ticks catch mission
// cars that come into his spot.
void CMission04::UpdateRedirection() {
    CBaseObject* policeman = m_hRedirectingPoliceman.Object();
    const CAction* front = policeman ? policeman->GetFrontAction() : nullptr;
    if (!front || front->m_iNumber != kActM04Redirect) {
        m_hRedirectingPoliceman = {};
        return;
    }
    if (!m_bJam3Redirected) {
        for (int32_t i = 0; i < m_iJam3Count; ++i)
            SendAlong(m_hJam3[i].Object(), m_pDetourPath);
        m_bJam3Redirected = 1;
        return;
    }
    CEnvironment* world = World();
    if (!world)
        return;
    CBaseObject* amok = m_hAmokCar.Object();
    CObjectTable<CBaseObject>& cars = world->Cars();
    for (int32_t i = 0; i < cars.GetHighWater(); ++i) {
        CCar* car = AsCar(cars.At(i));
        // Cars already sent along the detour end in action 0 and are skipped. Otherwise they would
        // be cleared and sent back to the first point on every tick they spend inside the spot.
        if (car && car != amok && car->m_iMode == kMissionMode && car->GetLastActionNumber() != 0 &&
            InsideWaitPoint(m_pPoliceSpot, car, false))
            SendAlong(car, m_pDetourPath);
    }
}

void CMission04::SlowDownTraffic() {
    CEnvironment* world = World();
    if (!m_bSpeedLimit || !world)
        return;
    CBaseObject* amok = m_hAmokCar.Object();
    CObjectTable<CBaseObject>& cars = world->Cars();
    for (int32_t i = 0; i < cars.GetHighWater(); ++i) {
        CCar* car = AsCar(cars.At(i));
        // Each tick takes 0.2 off the speed but never goes below 2.0: a car at 2.1 comes to 2.0,
        // not 1.9, and slower cars are left alone.
        if (car && car != amok && car->m_iMode == kMissionMode && InsideWaitPoint(m_pSlowZone, car, false) &&
            car->m_fCurSpeed > kSlowSpeed)
            car->m_fCurSpeed = std::max(kSlowSpeed, car->m_fCurSpeed - kSlowStep);
    }
}

void CMission04::UpdateHerbert() {
    if (!m_bHerbertWalking)
        return;
    CPerson* herbert = AsPerson(m_hHerbert.Object());
    if (!herbert)
        return;
    // Once somebody leads him, or he leads somebody, his own walking ends for good; Update does
    // not take it up again.
    if (herbert->GetLeader() || herbert->GetLed()) {
        m_bHerbertWalking = 0;
        return;
    }
    // The path needs three points: he strolls between the first two and leaves for the third when
    // the countdown ends. Testing for 0 before the decrement keeps the countdown from going
    // negative, which the range check in Load relies on.
    if (m_iHerbertCountdown == 0 || !m_pHerbertPath || m_pHerbertPath->m_Points.size() < 3)
        return;
    const std::vector<SPoint16>& points = m_pHerbertPath->m_Points;
    if (--m_iHerbertCountdown == 0) {
        herbert->ClearActions();
        herbert->QueueStraightMove3(kAppend, F(points[2].x), F(points[2].y));
        return;
    }
    if (herbert->GetActionCount() == 0) {
        // An odd random number picks the first point, an even one the second. New moves are added
        // only when his queue is empty, so earlier orders are finished first.
        const SPoint16& p = Platform::Rand() % 100 % 2 ? points[0] : points[1];
        herbert->QueueStraightMove3(kAppend, F(p.x), F(p.y));
        herbert->AddAction(kAppend, kActWait, ActionArgs().Int(Platform::Rand() % 4000));
    }
}

// Puts the amok car on the ground at the first point of its path and queues the others. Without a
// car or path nothing happens, and as the countdown is already 0 there is no second attempt.
void CMission04::StartAmokDriver() {
    CCar* amok = AsCar(m_hAmokCar.Object());
    if (!amok || !m_pCarPath3 || m_pCarPath3->m_Points.empty())
        return;
    amok->m_iLayer = kGround;
    amok->ClearActions();
    const std::vector<SPoint16>& points = m_pCarPath3->m_Points;
    float x = F(points[0].x), y = F(points[0].y);
    // Folds the direction into 0 to 15 even when it is negative: -3 % 16 is -3, plus 16 gives 13,
    // which is a valid row.
    const SDirectionRow& row = g_DirectionTable[((amok->GetDirection() % 16) + 16) % 16];
    CBaseObject** blocker = amok->SetPosition(x, y, true, 0);
    // While something occupies the place, the start is moved on along the car's direction, at most
    // 200 times. After that the drive begins from the last place tried.
    for (int32_t n = 0; blocker && *blocker && n < kAmokTries; ++n) {
        x += row.fDirX * 2.0f;
        y += row.fDirY * 2.0f;
        blocker = amok->SetPosition(x, y, true, 0);
    }
    for (size_t i = 1; i < points.size(); ++i)
        amok->QueueStraightMove1(kAppend, F(points[i].x), F(points[i].y));
    amok->m_fCurSpeed = kAmokSpeed;
}

// The road is clear when the area holds no wreck or player car, no person other than the player's
// own and no pipe, all counted only on the ground layer. The first find ends the check until the
// next tick. Once set, the flag stays, and the jams are released exactly then.
void CMission04::CheckHighwayClear() {
    CEnvironment* world = World();
    if (!world || !m_pHighwayArea)
        return;
    auto inside = [this](const CBaseObject* o) { return IsInsideScenery(m_pHighwayArea, *o); };
    CObjectTable<CBaseObject>& cars = world->Cars();
    for (int32_t i = 0; i < cars.GetHighWater(); ++i) {
        const CCar* car = AsCar(cars.At(i));
        if (car && (car->m_iMode == kWreckMode || car->m_iMode == kPlayerMode) && car->m_iLayer == kGround &&
            inside(car))
            return;
    }
    CObjectTable<CBaseObject>& persons = world->Persons();
    for (int32_t i = 0; i < persons.GetHighWater(); ++i) {
        const CPerson* p = AsPerson(persons.At(i));
        if (p && p->m_iLayer == kGround && p->m_iRole != kRolePlayer && inside(p))
            return;
    }
    const CBaseObject* pipe = m_hPipe.Object();
    if (pipe && pipe->m_iLayer == kGround && inside(pipe))
        return;
    m_bHighwayClear = 1;
    ReleaseJams();
}

void CMission04::ReleaseJams() {
    if (!m_pCarPath4 || m_pCarPath4->m_Points.empty())
        return;
    const SPoint16& last = m_pCarPath4->m_Points.back();
    // Jam 3 is not among them: it leaves by the policeman's detour alone. Building the pairs turns
    // the arrays into pointers, so the handles themselves are not copied.
    for (auto [list, count] : {std::pair{m_hJam1, m_iJam1Count}, std::pair{m_hJam2, m_iJam2Count}})
        for (int32_t i = 0; i < count; ++i)
            if (CBaseObject* car = list[i].Object()) {
                car->ClearActions();
                car->QueueStraightMove1(kAppend, F(last.x), F(last.y));
                car->AddAction(kAppend, kActDisappear);
            }
}

// Moving a wreck off the road is enough for CheckHighwayClear but not here: every collected
// handle, and the pipe's, must have become invalid.
bool CMission04::AreWrecksCleared() const {
    for (int32_t i = 0; i < m_iWreckCount; ++i)
        if (m_hWrecks[i].IsValid())
            return false;
    return !m_hPipe.IsValid();
}

// A civil car that is merely driving through the limit zone does no harm; it must have no action
// or one that is not a movement.
bool CMission04::IsJamTooLong() const {
    CBaseObject** slot = m_pJamLimit ? m_pJamLimit->FindCivilCarInside() : nullptr;
    const CBaseObject* car = slot ? *slot : nullptr;
    if (!car)
        return false;
    // Standing: nothing drives it.
    const CAction* front = car->GetFrontAction();
    return !front || !front->m_bMovement;
}

bool CMission04::IsAccomplished() {
    const CBaseObject* policeman = m_hRedirectingPoliceman.Object();
    const CAction* front = policeman ? policeman->GetFrontAction() : nullptr;
    const bool redirecting = front && front->m_iNumber == kActM04Redirect;
    return AreWrecksCleared() && !m_bSpeedLimit && m_bHighwayClear && !redirecting && CurrentInjuredCivils == 0 &&
           CurrentInjuredTaskforce == 0;
}

// Four injured civilians are tolerated and the fifth loses the mission. For the dead, the
// taskforce's injured and the destroyed vehicles a single one is enough.
bool CMission04::IsFailed() {
    return DeadCivils > 0 || DeadTaskforce > 0 || InjuredTaskforce > 0 || InjuredCivils > 4 || DestroyedCivilCars > 0 ||
           DestroyedApplicationVehicles > 0 || IsJamTooLong();
}

// The conditions mirror IsFailed and must change with it. When several hold, the first in this
// order is named; the last text appears only if none does.
const char* CMission04::GetFailureText() {
    if (DeadCivils > 0 || DeadTaskforce > 0)
        return "Es hat zuviele Tote gegeben";
    // The injured are named where they lose the mission.
    if (InjuredTaskforce > 0 || InjuredCivils > 4)
        return "Es hat zuviele Verletzte gegeben";
    if (DestroyedCivilCars > 0 || DestroyedApplicationVehicles > 0)
        return "Es hat zuviele zerstörte Fahrzeuge gegeben";
    if (IsJamTooLong())
        return "Die Fahrzeuge haben sich zu weit gestaut";
    return "Unbekannt";
}

// Up to 50 points each for time and money. Time gives full points through minute 25 and none from
// minute 50. Spending up to 8900 gives full points, and each further 122 costs one. After 40
// minutes and 10120 spent that is 20 + 40 = 60.
int32_t CMission04::GetScore() {
    const int32_t minutes = m_iTicks * 50 / 1000 / 60;
    const int32_t timePoints = std::clamp((50 - minutes) * 2, 0, 50);
    const int32_t moneyPoints = std::clamp(50 - (m_iBudget - m_iMoney - 8900) / 122, 0, 50);
    return timePoints + moneyPoints;
}

// The paths, wait points and road area are not written, being bare pointers that Load finds again
// by name.
bool CMission04::Save(Platform::BinaryWriter& out) {
    if (!CBaseMission::Save(out))
        return false;
    out.I32(m_iStartFogA);
    out.I32(m_iStartFogB);
    SaveList(out, m_hWrecks, m_iWreckCount, kMaxWrecks, true);
    out.U8(m_bSpeedLimit);
    SaveObjectHandle(m_hSpeedSwitch, out);
    SaveList(out, m_hSigns, m_iSignCount, kMaxSigns, false);
    SaveList(out, m_hJam3, m_iJam3Count, kMaxJam, true);
    SaveList(out, m_hJam2, m_iJam2Count, kMaxJam, true);
    SaveList(out, m_hJam1, m_iJam1Count, kMaxJam, true);
    out.U8(m_bJam3Redirected);
    SavePersonHandle(m_hRedirectingPoliceman, out);
    out.I32(m_iHerbertCountdown);
    out.U8(m_bHerbertWalking);
    SavePersonHandle(m_hHerbert, out);
    out.I32(m_iAmokCountdown);
    SaveCarHandle(m_hAmokCar, out);
    out.U8(m_bHighwayClear);
    SaveObjectHandle(m_hPipe, out);
    out.U8(m_bMedicHintPlayed);
    out.U8(m_bWrecksHintPlayed);
    return !out.Failed();
}

bool CMission04::Load(Platform::BinaryReader& in) {
    if (!CBaseMission::Load(in))
        return false;
    m_iStartFogA = in.I32();
    m_iStartFogB = in.I32();
    if (!LoadList(in, m_hWrecks, m_iWreckCount, kMaxWrecks, true))
        return false;
    m_bSpeedLimit = in.U8();
    LoadObjectHandle(m_hSpeedSwitch, in);
    if (!LoadList(in, m_hSigns, m_iSignCount, kMaxSigns, false) ||
        !LoadList(in, m_hJam3, m_iJam3Count, kMaxJam, true) || !LoadList(in, m_hJam2, m_iJam2Count, kMaxJam, true) ||
        !LoadList(in, m_hJam1, m_iJam1Count, kMaxJam, true))
        return false;
    m_bJam3Redirected = in.U8();
    LoadPersonHandle(m_hRedirectingPoliceman, in);
    // Both countdowns are held in locals and taken over only after their ranges have been checked
    // below.
    const int32_t herbert = in.I32();
    m_bHerbertWalking = in.U8();
    LoadPersonHandle(m_hHerbert, in);
    const int32_t amok = in.I32();
    LoadCarHandle(m_hAmokCar, in);
    m_bHighwayClear = in.U8();
    LoadObjectHandle(m_hPipe, in);
    m_bMedicHintPlayed = in.U8();
    m_bWrecksHintPlayed = in.U8();
    // The amok driver's countdown runs down to 0 and stops there, within a day, and so does
    // Herbert's from its start; another value is not taken.
    if (in.Ok() && (amok < 0 || amok > kTicksPerDay || herbert < 0 || herbert > kHerbertTicks))
        in.Fail();
    if (in.Failed())
        return false;
    m_iAmokCountdown = amok;
    m_iHerbertCountdown = herbert;
    // Comes last, so a save that was read well still fails to load if the level lacks one of the
    // named places.
    return FindPlaces(false);
}
