/*
 * Runs a mission in which a crane loads containers onto a train, one of them holding the
 * satellite, and the player must reach that container before the train is gone. Update drives the
 * guards, crane, alarm, train and helicopter check once a tick. The crane is a state machine: a
 * state starts a motion, UpdateCrane carries it out, and EndCraneMotion picks what follows.
 * Loading ends by making the train ready, and the signal then lets it leave. Used objects come
 * back through OnObjectUsed. The savegame holds this state, while waypoints, path and scenery are
 * looked up again.
 */
#include "Mission/Mission23.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Base/BankSprite.h"
#include "Base/Helper.h"
#include "Base/Log.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionHelpers.h"
#include "Mission/MissionSaveHelpers.h"
#include "Platform/Stream.h"
#include "Platform/Text.h"
#include "Skill/MissionRunSkills.h"
#include "Skill/ObjectMissionSkills.h"
#include "Skill/SkillRegistry.h"
#include "Sound/SoundManager.h"
#include "Units/Car/Car.h"
#include "Units/House/House.h"
#include "Units/Object/Object.h"
#include "Units/Person/Person.h"
#include "Units/UnitKinds.h"
#include "World/BaseType.h"
#include "World/Environment/Environment.h"
#include "World/HelpSys.h"
#include "World/MovedObject.h"
#include "World/Path.h"
#include "World/TypeHolder.h"
#include "World/VObject.h"
#include "World/WaitPoint.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr const char* kSource = "src/Mission/Mission23";
constexpr const char* kTitle = "Aufkl\xe4rungssatellit abgest\xfcrzt!";

constexpr int32_t kAppend = 4;
// Switches are worked from anywhere this near.
constexpr int32_t kSwitchReach = 40;
constexpr int32_t kReplacementReach = 25;
constexpr int32_t kReplacementWaitMs = 30000;
constexpr int32_t kArmedHintSeconds = 120;
constexpr int32_t kAlarmSound = 95;
constexpr int32_t kZone = 3;
constexpr int32_t kPlayerMode = 2;
constexpr int32_t kAllSides = 15;
constexpr float kSpawnRadius = 200.0f;
constexpr int32_t kDeadLaySteps = 23;
// Directions of the crane's track, of the run across to the train and back, and of the
// train's way out.
constexpr int32_t kTrackDirection = 14;
constexpr int32_t kAcrossDirection = 10;
constexpr int32_t kBackDirection = 2;
constexpr int32_t kTrainDirection = 14;
// Steps per tick. A run across takes 90 ticks, so the crane covers 180 steps each way.
constexpr float kCraneStep = 2.0f;
constexpr float kTrainStep = 6.0f;
constexpr float kAcrossTicks = 90.0f;
constexpr int32_t kHookStep = 4;
// The train counts as gone when its last part has an X position below this.
constexpr float kTrainGoneX = 32.0f;
constexpr int32_t kLastCraneState = 11;

// Object play modes.
constexpr int32_t kStopped = 0;
constexpr int32_t kLoop = 1;
constexpr int32_t kOnceForward = 3;
constexpr int32_t kOnceBackward = 5;

const char* const kTrainNames[CMission23::kTrainParts] = {"train_a", "train_b", "train_c",
                                                          "train_d", "train_e", "train_f"};

[[maybe_unused]] const bool g_bRegistered = RegisterMissionClass(23, []() -> CBaseMission* { return new CMission23; });

CEnvironment* World() { return GetCurrentWorld(); }
float F(int32_t v) { return static_cast<float>(v); }
int32_t N(int32_t v) { return std::max(v, 0); }
bool NameIs(const CBaseObject* o, const char* name) { return o && Platform::EqualsNoCase(o->m_pName, name); }
CPerson* Person(const SObjectHandle& h) { return AsPerson(h.Object()); }
CObject* Thing(const SObjectHandle& h) { return AsThing(h.Object()); }
CHouse* House(const SObjectHandle& h) { return AsHouse(h.Object()); }
// A null person is not unhurt, so the callers treat a guard that is gone like one that is injured.
bool Unhurt(const CPerson* p) { return p && p->m_iMedicalState == 0; }

// Gives 0 without an object or picture; the callers must be able to subtract from it.
int32_t FrameCount(const CObject* o) { return o && o->m_pPicture ? o->m_pPicture->GetFrameCount() : 0; }

void MoveBy(CBaseObject* o, int32_t direction, float steps) {
    if (!o)
        return;
    // The direction indexes the table unchecked, so it has to be one of the direction constants
    // above.
    const SDirectionRow& row = g_DirectionTable[direction];
    o->SetPosition(o->m_fPosX + row.fDirX * steps, o->m_fPosY + row.fDirY * steps, false, 0);
}

// Every entry of the table with the name, in table order; matches beyond the room are
// not taken.
void Collect(CObjectTable<CBaseObject>& table, const char* name, SObjectHandle* list, int32_t& count) {
    // The count starts again at zero, but list entries beyond the new count keep their old
    // contents; readers must stop at the count.
    count = 0;
    for (int32_t i = 0; i < table.GetHighWater() && count < CMission23::kMaxList; ++i)
        if (CBaseObject* o = table.At(i); NameIs(o, name))
            list[count++] = {table.Slot(i), o->m_iId};
}

void SaveList(Platform::BinaryWriter& out, int32_t count, const SObjectHandle* list,
              void (*save)(const SObjectHandle&, Platform::BinaryWriter&)) {
    // The clamped number is both written and used for the loop, so the count in the file matches
    // the entries that follow it.
    const int32_t n = std::clamp(count, 0, CMission23::kMaxList);
    out.I32(n);
    for (int32_t i = 0; i < n; ++i)
        save(list[i], out);
}

bool LoadList(Platform::BinaryReader& in, int32_t& count, SObjectHandle* list,
              void (*load)(SObjectHandle&, Platform::BinaryReader&)) {
    // The whole list is emptied first, so entries beyond the loaded count hold no handles from the
    // running game.
    for (int32_t i = 0; i < CMission23::kMaxList; ++i)
        list[i] = {};
    if (!ReadSavedCount(in, CMission23::kMaxList, count))
        return false;
    for (int32_t i = 0; i < count; ++i)
        load(list[i], in);
    return !in.Failed();
}

// The unit's queue replaced by the walk to the switch and its use.
bool WorkSwitch(const SObjectHandle& handle, CBaseObject** unitHandle) {
    CBaseObject* unit = unitHandle ? *unitHandle : nullptr;
    // Both ends are checked before the queue is cleared, so a call that can't work leaves the
    // unit's present actions alone.
    const CBaseObject* sw = handle.Object();
    if (!unit || !sw)
        return false;
    unit->ClearActions();
    unit->QueueMoveToPoint(kAppend, F(IntX(*sw)), F(IntY(*sw)), kSwitchReach);
    // The use comes after the walk in the queue. Its effect arrives later through OnObjectUsed,
    // not from this call.
    unit->AddAction(kAppend, kActUseObject, ActionArgs().Handle(handle.slot).Int(0));
    return true;
}

void SetPlayMode(CObject* o, int32_t mode) {
    if (o)
        o->m_iPlayMode = mode;
}

} // namespace

CMission23::CMission23() { m_iMissionNumber = 23; }

bool CMission23::Setup() {
    SetUpMission(*this, kTitle, "mission23", "mi23", 3, 100000);
    return true;
}

// Load uses this to find the two points again, since the savegame doesn't hold their pointers.
// Init looks them up itself, passing its source name.
bool CMission23::FindSignalPoints() {
    m_pSignalSpawn = FindLevelWaitPoint(nullptr, "signalspawn");
    m_pDeadPoint = FindLevelWaitPoint(nullptr, "deadpoint");
    return m_pSignalSpawn && m_pDeadPoint;
}

// Also for Load. All three lookups are made before the result is formed, so one missing piece
// doesn't keep the others from being set.
bool CMission23::FindGuardPlaces() {
    CEnvironment* world = World();
    m_pCablePath = world ? world->FindPath("kabel") : nullptr;
    m_pHouseGuardPoint = FindLevelWaitPoint(nullptr, "houseguard_wp");
    m_pEntrancePoint = FindLevelWaitPoint(nullptr, "entrance_wp");
    return m_pCablePath && m_pHouseGuardPoint && m_pEntrancePoint;
}

void CMission23::FindWatchPoints() {
    m_iWatchCount = 0;
    // Clearing the unused entries drops pointers from an earlier search. Points beyond kMaxList
    // are left out.
    std::fill(std::begin(m_aWatchPoints), std::end(m_aWatchPoints), nullptr);
    if (CEnvironment* world = World())
        for (CWaitPoint* wp : world->m_WaitPoints)
            if (wp && Platform::EqualsNoCase(wp->m_pName, "watch") && m_iWatchCount < kMaxList)
                m_aWatchPoints[m_iWatchCount++] = wp;
}

bool CMission23::FindHeliCheck() {
    CEnvironment* world = World();
    m_hHeliCheck = world ? world->FindVObject("helicheck") : nullptr;
    return m_hHeliCheck != nullptr;
}

// Collects the level pieces and puts the script at its start. Single pieces such as switches,
// crane parts and train parts are required and their lack ends Init with false; the collected
// lists of guards, signals and containers may be empty.
bool CMission23::Init() {
    CEnvironment* world = World();
    if (!world)
        return false;
    if (!FindPerson("signal_guard", m_hSignalGuard))
        return ReportMissing(kSource, "person", "signal_guard");
    if (CPerson* guard = Person(m_hSignalGuard))
        guard->m_bBleeds = 0;
    Collect(world->Objects(), "signal_01", m_aSignals, m_iSignalCount);
    if (!FindLevelObject(kSource, "switch_01", m_hSignalSwitch))
        return false;
    if (!(m_pSignalSpawn = FindLevelWaitPoint(kSource, "signalspawn")) ||
        !(m_pDeadPoint = FindLevelWaitPoint(kSource, "deadpoint")))
        return false;
    if (!FindLevelObject(kSource, "craneswitch", m_hCraneSwitch))
        return false;
    // The crane switch stays without effect until crane state 5 unlocks it.
    m_bCraneSwitchUsable = 0;

    Collect(world->Persons(), "entranceguard", m_aEntranceGuards, m_iEntranceGuardCount);
    if (!FindLevelPerson(kSource, "guard_wt", m_hRadioGuard))
        return false;
    Collect(world->Persons(), "houseguard", m_aHouseGuards, m_iHouseGuardCount);
    if (!(m_pCablePath = world->FindPath("kabel")))
        return ReportMissing(kSource, "path", "kabel");
    if (!(m_pHouseGuardPoint = FindLevelWaitPoint(kSource, "houseguard_wp")) ||
        !(m_pEntrancePoint = FindLevelWaitPoint(kSource, "entrance_wp")))
        return false;
    FindWatchPoints();

    // Both kinds of container share one list, in house table order, and the flag marks the one
    // with the satellite. Target and hooked container are indices into this list, so its order
    // must not change during the mission.
    m_iContainerCount = 0;
    m_iSatelliteIndex = -1;
    CObjectTable<CBaseObject>& houses = world->Houses();
    for (int32_t i = 0; i < houses.GetHighWater() && m_iContainerCount < kMaxList; ++i) {
        CBaseObject* h = houses.At(i);
        const bool satellite = NameIs(h, "container_x");
        if (!satellite && !NameIs(h, "container"))
            continue;
        if (satellite)
            m_iSatelliteIndex = m_iContainerCount;
        m_aContainers[m_iContainerCount++] = {{houses.Slot(i), h->m_iId}, 0, static_cast<uint8_t>(satellite)};
    }
    Collect(world->Persons(), "hidegangster", m_aHideGangsters, m_iHideGangsterCount);

    for (auto [name, handle] : {std::pair{"crane_runningcat", &m_hCraneCat}, std::pair{"crane_left", &m_hCraneLeft},
                                std::pair{"crane_right", &m_hCraneRight}, std::pair{"crane_claw", &m_hCraneClaw}})
        if (!FindLevelObject(kSource, name, *handle))
            return false;
    // The order of the names matters: UpdateTrain judges by the last part whether the train has
    // left.
    for (int32_t i = 0; i < kTrainParts; ++i)
        if (!FindLevelObject(kSource, kTrainNames[i], m_hTrain[i]))
            return false;

    m_iTrainState = kTrainLoading;
    m_iWagonSpotCount = 0;
    CObjectTable<CBaseObject>& objects = world->Objects();
    for (int32_t i = 0; i < objects.GetHighWater() && m_iWagonSpotCount < kMaxList; ++i)
        if (CBaseObject* o = objects.At(i); NameIs(o, "dummycont")) {
            // The dummies just mark places on the wagons: their position is kept and the object
            // itself is hidden.
            m_aWagonSpots[m_iWagonSpotCount++] = {IntX(*o), IntY(*o)};
            HideInLevel(o);
        }
    if (!FindHeliCheck())
        return ReportMissing(kSource, "vobject", "helicheck");

    m_bHeliSeen = m_bAlarmSounded = m_bHouseGuardsSent = m_bHideGangstersSent = m_bAlarm = m_bSignalSet = 0;
    m_bReserved23 = m_bSatelliteLoaded = m_bSatelliteReached = m_bRadioGuardFled = m_bArmedUnitsHintPlayed = 0;
    m_iAlarmTimer = m_iCraneMotion = m_iPrevCraneMotion = m_iCraneState = 0;
    m_fMotionProgress = 0.0f;
    m_iCraneTimer = kFirstCraneTicks;
    // -1 means no container; 0 would already be the first one.
    m_iTargetContainer = m_iHookedContainer = -1;
    for (CObject* o : {Thing(m_hCraneCat), Thing(m_hCraneClaw)})
        if (o) {
            o->m_iPlayMode = kStopped;
            // The claw starts on its last frame, the raised end, because lowering plays it
            // backward to frame 0. Without a picture the count is 0 and the frame stays 0 instead
            // of -1.
            o->m_iFrame = std::max(FrameCount(o) - 1, 0);
        }
    return true;
}

void CMission23::AddMissionSkills(CBaseObject** unit) {
    // Gives null for a unit of another type, which then gets none of the three skills.
    CMovedObject* moved = UnitOfType(unit, {"Shooter", "ShooterWithGun", "Policeman"});
    if (!moved)
        return;
    moved->AddSkill(GetSkillOf<CSkill_M23_UseRadioSet>(), {28, 29});
    moved->AddSkill(GetSkillOf<CSkill_M23_SwitchSignal>(), {28, 29});
    moved->AddSkill(GetSkillOf<CSkill_M23_UseCrane>(), {28, 29});
}

// Returns true whether or not the order could be given. The signal itself changes when the unit
// has arrived and OnObjectUsed calls ToggleSignal.
bool CMission23::SwitchSignal(CBaseObject** target, CBaseObject** unit) {
    (void)target;
    WorkSwitch(m_hSignalSwitch, unit);
    return true;
}

// Works like SwitchSignal; at the switch, StartUnloading decides whether the crane obeys.
bool CMission23::UseCrane(CBaseObject** target, CBaseObject** unit) {
    (void)target;
    WorkSwitch(m_hCraneSwitch, unit);
    return true;
}

// ---- the tick ----

bool CMission23::Update() {
    // A tick is 50 ms, so tick 2400 gives 2400 * 50 / 1000 = 120 seconds. The flag is set just
    // when the hint plays: while a fitting unit exists the check repeats, and the hint can still
    // come once none is left.
    if (!m_bArmedUnitsHintPlayed && m_iTicks * 50 / 1000 >= kArmedHintSeconds) {
        bool armed = false;
        if (CEnvironment* world = World()) {
            CObjectTable<CBaseObject>& persons = world->Persons();
            for (int32_t i = 0; i < persons.GetHighWater() && !armed; ++i) {
                const CPerson* p = AsPerson(persons.At(i));
                const int32_t type = p ? p->GetTypeNumber() : 0;
                // Any person on the player's side with a type number from 71 to 74 is enough, and
                // the loop ends with the first.
                armed = p && p->m_iRole == kRolePlayer && type >= 71 && type <= 74;
            }
        }
        if (!armed) {
            PlayMissionVoice("audio/voice/hints/BewaffneteEinheiten1.wav");
            m_bArmedUnitsHintPlayed = 1;
        }
    }
    // The crane runs before the train, so a train made ready by the crane can already see the
    // signal in the same tick.
    UpdateRadioGuard();
    CheckSatelliteContainer();
    UpdateCrane();
    UpdateWatchAlarm();
    UpdateTrain();
    UpdateHeliCheck();
    // A guard who is gone gives null here and is replaced just like an injured one.
    if (!Unhurt(Person(m_hSignalGuard)))
        ReplaceSignalGuard();
    return true;
}

// Alarms the radio guard as soon as one entrance guard is hurt or gone. This happens once; while
// the radio guard is hurt himself or follows a leader, nothing is recorded and the test repeats
// next tick.
void CMission23::UpdateRadioGuard() {
    if (m_bRadioGuardFled)
        return;
    CPerson* guard = Person(m_hRadioGuard);
    if (!Unhurt(guard) || guard->GetLeader())
        return;
    for (int32_t i = 0; i < m_iEntranceGuardCount; ++i)
        if (!Unhurt(Person(m_aEntranceGuards[i]))) {
            guard->m_bAlarmed = 1;
            m_bRadioGuardFled = 1;
            return;
        }
}

// Goes by the satellite flag of the records; -1 if none has it, which the callers must test before
// indexing.
int32_t CMission23::FirstSatelliteRecord() const {
    for (int32_t i = 0; i < m_iContainerCount; ++i)
        if (m_aContainers[i].bSatellite)
            return i;
    return -1;
}

void CMission23::CheckSatelliteContainer() {
    const int32_t i = FirstSatelliteRecord();
    // This flag wins the mission through IsAccomplished, and nothing in the tick takes it back.
    if (const CHouse* house = i >= 0 ? House(m_aContainers[i].hHouse) : nullptr; house && house->m_bInterior)
        m_bSatelliteReached = 1;
}

// ---- the crane ----

void CMission23::SetCraneMotion(int32_t motion) {
    m_iPrevCraneMotion = m_iCraneMotion;
    m_iCraneMotion = motion;
    m_fMotionProgress = 0.0f;
}

int32_t CMission23::CountLoadedContainers() const {
    int32_t n = 0;
    for (int32_t i = 0; i < m_iContainerCount; ++i)
        n += m_aContainers[i].bLoaded ? 1 : 0;
    return n;
}

// Picks the container closest to the claw in a straight line, passing over loaded ones and those
// whose house is gone. Of two equally near ones the earlier record wins, because the comparison is
// strict. -1 means that nothing is left to load.
int32_t CMission23::FindNearestFreeContainer() const {
    const CBaseObject* claw = m_hCraneClaw.Object();
    if (!claw)
        return -1;
    int32_t best = -1;
    double bestDistance = 99999.0;
    for (int32_t i = 0; i < m_iContainerCount; ++i) {
        const CBaseObject* house = m_aContainers[i].hHouse.Object();
        if (m_aContainers[i].bLoaded || !house)
            continue;
        const double d = std::hypot(double(IntX(*house) - IntX(*claw)), double(IntY(*house) - IntY(*claw)));
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// Finds the place nearest to the given position. Spots aren't marked as taken, and without any
// spot both outputs stay -1 and the result is false.
bool CMission23::FindNearestWagonSpot(int32_t x, int32_t y, int32_t& outX, int32_t& outY) const {
    outX = outY = -1;
    double bestDistance = 100000000.0;
    for (int32_t i = 0; i < m_iWagonSpotCount; ++i) {
        const double d = std::hypot(double(m_aWagonSpots[i].x - x), double(m_aWagonSpots[i].y - y));
        if (d < bestDistance) {
            outX = m_aWagonSpots[i].x;
            outY = m_aWagonSpots[i].y;
            bestDistance = d;
        }
    }
    return outX != -1 && outY != -1;
}

// Enters a state and starts its first motion. Loading goes 1, 2, 3, 4 and then back to 0 for the
// next container, or to 5 once the satellite is aboard. Unloading goes 7, 8, 9, 10, 11 and rests
// in 6. States 0, 5 and 6 start no motion.
void CMission23::SetCraneState(int32_t state) {
    m_iCraneState = state;
    switch (state) {
    case 0:
        m_iCraneTimer = kCraneTicks;
        break;
    // Start of loading: first along the track; EndCraneMotion then lowers the claw, hooks the
    // target and raises it.
    case 1:
        SetCraneMotion(1);
        if (m_iTargetContainer >= 0)
            if (CBaseObject* house = m_aContainers[m_iTargetContainer].hHouse.Object())
                house->m_cDrawLevel = -2;
        break;
    // Across to the train, with a container in state 2 and with an empty claw in state 7.
    case 2:
    case 7:
        if (state == 7)
            m_bCraneSwitchUsable = 0;
        SetCraneMotion(3);
        break;
    // Lowers the hooked container, in state 3 onto the train and in state 10 back on the ground.
    case 3:
    case 10:
        SetCraneMotion(5);
        break;
    // Raises the empty claw after a container has been set down.
    case 4:
    case 11:
        SetCraneMotion(6);
        break;
    // Loading is over. If the signal is already set, UpdateTrain sends the train off in this same
    // tick and locks the switch again, so a use of the crane needs the signal to be unset.
    case 5:
        if (m_iTrainState != kTrainHeld)
            MakeTrainReady();
        m_bCraneSwitchUsable = 1;
        break;
    case 6:
        m_bCraneSwitchUsable = 0;
        break;
    // The hook must be empty before the claw goes down, because motion 5 also lowers whatever is
    // hooked. The satellite container is hooked when that motion ends.
    case 8:
        m_iHookedContainer = -1;
        m_iTargetContainer = FirstSatelliteRecord();
        SetCraneMotion(5);
        break;
    case 9:
        SetCraneMotion(4);
        break;
    default:
        break;
    }
}

void CMission23::UpdateCraneIdle() {
    // The timer counts down just in state 0. A timer that is already 0 becomes -1 here and lets
    // the crane start at once.
    if (m_iCraneState != 0 || --m_iCraneTimer > 0)
        return;
    m_iCraneTimer = 0;
    m_iHookedContainer = -1;
    m_iTargetContainer = FindNearestFreeContainer();
    // Everything is loaded or gone, so the crane goes straight to the state that makes the train
    // ready.
    if (m_iTargetContainer < 0) {
        SetCraneState(5);
        return;
    }
    // A container with an interior is not picked up; the crane waits another full pause and then
    // searches again.
    if (const CHouse* house = House(m_aContainers[m_iTargetContainer].hHouse); house && house->m_bInterior) {
        m_iCraneTimer = kCraneTicks;
        return;
    }
    SetCraneState(1);
}

// Carries out one tick of the current motion and, at its end, hands over to EndCraneMotion. Motion
// 1 runs along the track, 3 across to the train, 4 back, 5 lowers and 6 raises the claw.
void CMission23::UpdateCrane() {
    UpdateCraneIdle();
    CObject* cat = Thing(m_hCraneCat);
    CObject* claw = Thing(m_hCraneClaw);
    // Fetched after the idle step, which may have just emptied the hook.
    CBaseObject* hooked = m_iHookedContainer >= 0 ? m_aContainers[m_iHookedContainer].hHouse.Object() : nullptr;
    bool ended = false;
    switch (m_iCraneMotion) {
    case 1: {
        const int32_t n = CountLoadedContainers();
        // The first way is 60, then 55, 50 and 45 with one, two and three containers loaded; from
        // four on it is 60 again.
        float length = n < 4 ? 60.0f - 5.0f * n : 60.0f;
        // In state 1 this flag is set ahead of the loading by RushSatelliteContainer. The crane
        // then goes 60 ticks for each container not yet loaded: with 5 containers and 2 loaded,
        // 180 ticks.
        if (m_iCraneState == 1 && m_bSatelliteLoaded)
            length = 60.0f * (m_iContainerCount - n);
        for (const SObjectHandle* h : {&m_hCraneLeft, &m_hCraneRight, &m_hCraneCat, &m_hCraneClaw})
            MoveBy(h->Object(), kTrackDirection, kCraneStep);
        m_fMotionProgress += 1.0f;
        // The comparison is strict, so a length of 60 takes 61 ticks; the runs across below use >=
        // and take exactly 90.
        ended = m_fMotionProgress > length;
        break;
    }
    case 3:
    case 4: {
        const int32_t direction = m_iCraneMotion == 3 ? kAcrossDirection : kBackDirection;
        // With nothing on the hook this does nothing, so the same code serves loaded and empty
        // runs.
        MoveBy(hooked, direction, kCraneStep);
        MoveBy(cat, direction, kCraneStep);
        MoveBy(claw, direction, kCraneStep);
        m_fMotionProgress += 1.0f;
        ended = m_fMotionProgress >= kAcrossTicks;
        break;
    }
    case 5:
        if (cat && cat->m_iPlayMode != kLoop)
            cat->m_iPlayMode = kLoop;
        if (claw && claw->m_iPlayMode != kOnceBackward)
            claw->m_iPlayMode = kOnceBackward;
        if (hooked)
            hooked->m_iHeight = std::max(hooked->m_iHeight - kHookStep, 0);
        // Lowering ends with the claw's first frame. A missing claw ends it at once, so the state
        // machine doesn't get stuck.
        ended = !claw || claw->m_iFrame <= 0;
        break;
    case 6:
        if (cat && cat->m_iPlayMode != kLoop)
            cat->m_iPlayMode = kLoop;
        // Done just once at the start: the play mode then matches, and the frame isn't set back to
        // 1 on later ticks.
        if (claw && claw->m_iPlayMode != kOnceForward) {
            claw->m_iPlayMode = kOnceForward;
            claw->m_iFrame = 1;
        }
        if (hooked)
            hooked->m_iHeight += kHookStep;
        // Stops five frames before the frame count: with 30 frames, at frame 25. Without a picture
        // the bound is -5 and the motion ends at once.
        ended = !claw || claw->m_iFrame >= FrameCount(claw) - 5;
        break;
    default:
        return;
    }
    if (!ended)
        return;
    // Kept because SetCraneMotion(0) below overwrites the field.
    const int32_t motion = m_iCraneMotion;
    if (motion == 5 || motion == 6) {
        SetPlayMode(cat, kStopped);
        SetPlayMode(claw, kStopped);
    }
    // The rest must be set before EndCraneMotion, which may start the next motion; the other way
    // round it would be wiped out.
    SetCraneMotion(0);
    EndCraneMotion(motion);
}

// Chooses the next step from the motion that has ended and the current state, since the same
// motion serves several states. Pairs that aren't listed leave the crane at rest.
void CMission23::EndCraneMotion(int32_t ended) {
    const int32_t s = m_iCraneState;
    switch (ended) {
    case 1:
        if (s == 1)
            SetCraneMotion(5);
        break;
    case 5:
        // The claw is down at the container: from here on it moves with the crane, and raising
        // lifts both.
        if (s == 1 || s == 8) {
            m_iHookedContainer = m_iTargetContainer;
            SetCraneMotion(6);
        } else if (s == 3 || s == 10) {
            // Set down before the state changes, because SetHookedContainerDown reads the state to
            // tell the train from the ground.
            SetHookedContainerDown();
            SetCraneState(s == 3 ? 4 : 11);
        }
        break;
    case 6:
        if (s == 1)
            SetCraneState(2);
        else if (s == 8)
            SetCraneState(9);
        else if (s == 4)
            SetCraneMotion(4);
        else if (s == 11)
            SetCraneState(6);
        break;
    case 3:
        if (s == 2)
            SetCraneState(3);
        else if (s == 7)
            SetCraneState(8);
        break;
    // After state 4 the crane is back: with the satellite aboard loading ends even if other
    // containers remain, otherwise the pause for the next one begins.
    case 4:
        if (s == 4)
            SetCraneState(m_bSatelliteLoaded ? 5 : 0);
        else if (s == 9)
            SetCraneState(10);
        break;
    default:
        break;
    }
}

// Releases the container and settles whether it counts as loaded. In state 3 it is moved to the
// nearest wagon spot and marked; in the other case, state 10, the marks are removed so that it no
// longer belongs to the train.
void CMission23::SetHookedContainerDown() {
    if (m_iHookedContainer < 0)
        return;
    SContainer& c = m_aContainers[m_iHookedContainer];
    m_iHookedContainer = -1;
    CBaseObject* house = c.hHouse.Object();
    if (house) {
        house->m_cDrawLevel = 4;
        // Brings the container to the ground exactly, whatever height the steps of raising and
        // lowering have left.
        house->m_iHeight = 0;
    }
    if (m_iCraneState == 3) {
        int32_t x = -1, y = -1;
        if (house && FindNearestWagonSpot(IntX(*house), IntY(*house), x, y))
            house->SetPosition(F(x), F(y), false, 0);
        if (house)
            house->m_cDrawLevel = 1;
        c.bLoaded = 1;
        if (c.bSatellite)
            m_bSatelliteLoaded = 1;
    } else {
        c.bLoaded = 0;
        if (c.bSatellite)
            m_bSatelliteLoaded = 0;
    }
}

void CMission23::StartUnloading() {
    // The switch is usable just in crane state 5, so a use during loading, or after the train has
    // begun to leave, has no effect.
    if (!m_bCraneSwitchUsable)
        return;
    SetCraneState(7);
    // UpdateTrain ignores a held train, so a signal set afterwards no longer sends it off.
    m_iTrainState = kTrainHeld;
    m_bCraneSwitchUsable = 0;
    if (const int32_t i = FirstSatelliteRecord(); i >= 0)
        m_aContainers[i].bLoaded = 0;
}

// Drops the normal order and takes the satellite container next. The guard is sent to the signal
// right away, so the train can leave as soon as the crane is done.
void CMission23::RushSatelliteContainer() {
    m_iCraneTimer = 0;
    m_iHookedContainer = -1;
    m_iTargetContainer = FirstSatelliteRecord();
    if (m_iTargetContainer < 0)
        return;
    // Set before the container is aboard: it selects the long way in UpdateCrane and lets state 4
    // end the loading.
    m_bSatelliteLoaded = 1;
    SetCraneState(1);
    SendGuardToSwitch();
}

// ---- the train and the signal ----

void CMission23::MakeTrainReady() {
    // A guard is needed just while the signal is unset; using the switch with the signal set would
    // turn it off again.
    if (!m_bSignalSet)
        SendGuardToSwitch();
    m_iTrainState = kTrainReady;
}

// A ready train waits for the signal and begins to move on the tick after it is seen. Once it is
// leaving, unsetting the signal doesn't stop it.
void CMission23::UpdateTrain() {
    if (m_iTrainState == kTrainReady) {
        if (m_bSignalSet) {
            m_iTrainState = kTrainLeaving;
            m_bCraneSwitchUsable = 0;
        }
        return;
    }
    if (m_iTrainState != kTrainLeaving)
        return;
    for (const SObjectHandle& h : m_hTrain)
        MoveBy(h.Object(), kTrainDirection, kTrainStep);
    // Loaded containers are houses of their own and not parts of the train, so they have to be
    // moved by the same step to stay on the wagons.
    for (int32_t i = 0; i < m_iContainerCount; ++i)
        if (m_aContainers[i].bLoaded)
            MoveBy(m_aContainers[i].hHouse.Object(), kTrainDirection, kTrainStep);
    if (const CBaseObject* last = m_hTrain[kTrainParts - 1].Object(); last && last->m_fPosX < kTrainGoneX)
        m_iTrainState = kTrainGone;
}

void CMission23::ToggleSignal() {
    // The flag is also the frame number of the signal lights, so it has to stay 0 or 1.
    m_bSignalSet = m_bSignalSet ? 0 : 1;
    for (int32_t i = 0; i < m_iSignalCount; ++i)
        if (CObject* light = Thing(m_aSignals[i]))
            light->m_iFrame = m_bSignalSet;
}

void CMission23::SendGuardToSwitch() {
    CPerson* guard = Person(m_hSignalGuard);
    // Left alone are a guard who is hurt, follows a leader or already has the use of an object as
    // his last action; ordering him again would clear his queue and restart the walk.
    if (m_bSignalSet || !Unhurt(guard) || guard->GetLeader() || guard->GetLastActionNumber() == kActUseObject)
        return;
    WorkSwitch(m_hSignalSwitch, m_hSignalGuard.slot);
}

// Creates a new guard at the spawn point and moves the old one out of the way. Update calls this
// each tick while the guard is not unhurt, and it does nothing while the train is leaving.
void CMission23::ReplaceSignalGuard() {
    CEnvironment* world = World();
    if (m_iTrainState == kTrainLeaving || !world || !g_pTypeHolder || !m_pSignalSpawn || m_bGuardReplacementFailed)
        return;
    CPersonType* type = g_pTypeHolder->LoadPersonType("Mercenary", kOnDemand);
    CBaseObject** slot = type ? world->CreatePerson(type, kRoleHostile, -10.0f, -10.0f, 6) : nullptr;
    CPerson* man = slot ? AsPerson(*slot) : nullptr;
    if (!man) {
        ReportError(kSource, __LINE__, 0, "Mission23: Can't make a replacement signal guard \"Mercenary\"");
        // Without this flag the failed attempt would be repeated and reported on each tick.
        m_bGuardReplacementFailed = true;
        return;
    }
    man->m_iMode = 0;
    man->m_bBleeds = 0;
    float x = F(m_pSignalSpawn->m_iX), y = F(m_pSignalSpawn->m_iY);
    // The search works on x and y directly, so both are set back to the spawn point when it finds
    // nothing.
    if (!man->FindFreeSpot(kAllSides, &x, &y, kSpawnRadius))
        x = F(m_pSignalSpawn->m_iX), y = F(m_pSignalSpawn->m_iY);
    man->SetPosition(x, y, false, 0);
    man->SetDirection(m_pSignalSpawn->m_iTurnDirection);
    man->ClearActions();
    // The new guard waits 30 seconds before he walks, which gives the player time at the switch.
    // His queue ends beside it; working the switch is ordered by SendGuardToSwitch.
    man->AddAction(kAppend, kActWait, ActionArgs().Int(kReplacementWaitMs));
    if (m_hSignalSwitch.slot && *m_hSignalSwitch.slot)
        man->QueueMoveToObject(kAppend, m_hSignalSwitch.slot, kReplacementReach);

    // The handle still names the old guard here, so he must be dealt with before it is overwritten
    // below. If he no longer exists, there is nothing to move.
    if (CPerson* old = Person(m_hSignalGuard); old && m_pDeadPoint) {
        int32_t lx = m_pDeadPoint->m_iX, ly = m_pDeadPoint->m_iY, direction = old->GetDirection();
        if (!old->FindLayPlace(&lx, &ly, &direction, kDeadLaySteps, kAllSides))
            lx = m_pDeadPoint->m_iX, ly = m_pDeadPoint->m_iY;
        old->SetPositionFacing(F(lx), F(ly), false, direction);
        old->SetName("deadguard");
    }
    m_hSignalGuard = {slot, man->m_iId};
}

// ---- the guards and the alarm ----

void CMission23::SendToWatch(const SObjectHandle* list, int32_t count) {
    // Also keeps the modulo below from dividing by zero.
    if (m_iWatchCount <= 0)
        return;
    const int32_t reach = m_pEntrancePoint ? static_cast<int32_t>(m_pEntrancePoint->m_fRadius) : 0;
    int32_t j = 0;
    for (int32_t i = 0; i < count; ++i) {
        CPerson* p = Person(list[i]);
        if (!Unhurt(p))
            continue;
        const CWaitPoint* wp = m_aWatchPoints[j];
        p->ClearActions();
        p->LeaveHouse();
        if (wp)
            p->QueueMoveToPoint(kAppend, F(wp->m_iX), F(wp->m_iY), reach);
        // Spreads the persons over the points in turn: five persons and three points give 0, 1, 2,
        // 0, 1. Hurt persons are skipped before this line and use up no point.
        j = (j + 1) % m_iWatchCount;
    }
}

// Works in two stages. A taskforce person or car at a watch point raises the alarm and sends the
// house guards; when the timer has run out, the hidden gangsters follow. The alarm isn't lowered
// again.
void CMission23::UpdateWatchAlarm() {
    if (!m_bAlarm) {
        for (int32_t i = 0; i < m_iWatchCount && !m_bAlarm; ++i) {
            const CWaitPoint* wp = m_aWatchPoints[i];
            if (wp && (wp->IsTaskforcePersonInside(0) || wp->IsTaskforceCarInside(0))) {
                m_bAlarm = 1;
                m_iAlarmTimer = kAlarmTicks;
                // The guards may already have left through ClearTheSite, which sets the same flag;
                // they aren't called back then.
                if (!m_bHouseGuardsSent) {
                    m_bHouseGuardsSent = 1;
                    SendToWatch(m_aHouseGuards, m_iHouseGuardCount);
                }
            }
        }
        return;
    }
    // A timer of 0 is at rest. The zero test comes first so that it isn't counted below zero.
    if (m_iAlarmTimer != 0 && --m_iAlarmTimer == 0 && !m_bHideGangstersSent) {
        m_bHideGangstersSent = 1;
        SendToWatch(m_aHideGangsters, m_iHideGangsterCount);
    }
}

// Sends the house guards away along the cable path. If the alarm has already sent them to the
// watch points, the radio call has no effect and no message appears.
void CMission23::ClearTheSite() {
    if (m_bHouseGuardsSent)
        return;
    if (g_pHelpSys)
        g_pHelpSys->ShowMessage("Alle runter vom Gel\xe4nde!", 4000, 0);
    PlayMissionVoice("audio/voice/messages/GebaeudeVerlassen1.wav");
    m_bHouseGuardsSent = 1;
    for (int32_t i = 0; i < m_iHouseGuardCount; ++i) {
        CPerson* p = Person(m_aHouseGuards[i]);
        if (!Unhurt(p))
            continue;
        p->ClearActions();
        p->LeaveHouse();
        if (m_pCablePath)
            for (const SPoint16& point : m_pCablePath->m_Points)
                p->QueueMoveTo(kAppend, F(point.x), F(point.y), -1);
    }
}

void CMission23::OnObjectUsed(CBaseObject** unit, CBaseObject** target) {
    (void)unit;
    if (!target || !*target)
        return;
    // Compares ids, so the radio guard, a person, is told apart from the two switches in the same
    // way.
    const int32_t id = (*target)->m_iId;
    if (id == m_hRadioGuard.id) {
        ClearTheSite();
        (*target)->SetName("xxx");
    } else if (id == m_hSignalSwitch.id) {
        ToggleSignal();
    } else if (id == m_hCraneSwitch.id) {
        StartUnloading();
    }
}

void CMission23::UpdateHeliCheck() {
    // Once seen, the helicopter stays seen, and the search through the cars is skipped from then
    // on.
    if (!m_bHeliSeen)
        if (CEnvironment* world = World()) {
            CObjectTable<CBaseObject>& cars = world->Cars();
            for (int32_t i = 0; i < cars.GetHighWater() && !m_bHeliSeen; ++i) {
                const CCar* car = AsCar(cars.At(i));
                m_bHeliSeen = car && car->m_iMode == kPlayerMode && (car->m_iLayer == 4 || car->m_iLayer == 5) &&
                              IsInsideScenery(m_hHeliCheck, *car);
            }
        }
    if (!m_bHeliSeen)
        return;
    if (!m_bAlarmSounded) {
        if (g_pSoundManager)
            g_pSoundManager->PlaySound(kAlarmSound, kZone, 0, nullptr);
        m_bAlarmSounded = 1;
    }
    // A crane at work finishes its cycle first, since this test repeats each tick until the crane
    // rests in state 0 or 5. A train that is ready or leaving needs no hurry any more.
    if ((m_iCraneState == 0 || m_iCraneState == 5) && m_iTrainState != kTrainReady && m_iTrainState != kTrainLeaving)
        RushSatelliteContainer();
}

// ---- the end ----

bool CMission23::IsAccomplished() { return m_bSatelliteReached != 0; }

// The limits are exclusive: the seventh injured or the third dead member of the taskforce loses
// the mission.
bool CMission23::IsFailed() { return m_iTrainState == kTrainGone || InjuredTaskforce > 6 || DeadTaskforce > 2; }

// Keeps the order of IsFailed, so the escaped train is named first if several causes hold.
const char* CMission23::GetFailureText() {
    if (m_iTrainState == kTrainGone)
        return "Angenten sind mit dem Satellit entkommen";
    if (InjuredTaskforce > 6)
        return "Es hat zuviele Verletzte gegeben";
    if (DeadTaskforce > 2)
        return "Es hat zuviele Tote gegeben";
    return "Unbekannt";
}

int32_t CMission23::GetScore() {
    const int64_t minutes = int64_t{m_iTicks} * 50 / 1000 / 60;
    const int64_t spent = int64_t{m_iBudget} - m_iMoney;
    // At 10 minutes and 5100 spent this is 70 + 50 = 120, less 5 for one injured and 20 for one
    // dead: 95. Each further 138 spent costs a point, so 12000 uses up all 50 money points.
    const int64_t score = (110 - 4 * minutes) + (50 - (spent - 5100) / 138) - 5 * int64_t{N(InjuredTaskforce)} -
                          20 * int64_t{N(DeadTaskforce)};
    // Clamped while still 64 bits wide, so the conversion can't lose anything.
    return static_cast<int32_t>(std::clamp<int64_t>(score, 0, 100));
}

// ---- the savegame block ----

bool CMission23::Save(Platform::BinaryWriter& out) {
    if (!CBaseMission::Save(out))
        return false;
    SavePersonHandle(m_hSignalGuard, out);
    SaveList(out, m_iSignalCount, m_aSignals, SaveObjectHandle);
    SaveObjectHandle(m_hSignalSwitch, out);
    out.U8(m_bSignalSet);
    SaveObjectHandle(m_hCraneSwitch, out);
    out.U8(m_bCraneSwitchUsable);
    SaveList(out, m_iEntranceGuardCount, m_aEntranceGuards, SavePersonHandle);
    SavePersonHandle(m_hRadioGuard, out);
    out.U8(m_bRadioGuardFled);
    out.U8(m_bHouseGuardsSent);
    SaveList(out, m_iHouseGuardCount, m_aHouseGuards, SavePersonHandle);
    // Just the number of watch points is written; Load reads past it and searches the level again.
    out.I32(m_iWatchCount);
    out.U8(m_bAlarm);
    out.I32(m_iAlarmTimer);
    out.U8(m_bSatelliteReached);
    out.U8(m_bHideGangstersSent);
    SaveList(out, m_iHideGangsterCount, m_aHideGangsters, SavePersonHandle);
    const int32_t containers = std::clamp(m_iContainerCount, 0, kMaxList);
    out.I32(containers);
    out.I32(m_iSatelliteIndex);
    out.U8(m_bReserved23);
    for (int32_t i = 0; i < containers; ++i) {
        SaveHouseHandle(m_aContainers[i].hHouse, out);
        out.U8(m_aContainers[i].bLoaded);
        out.U8(m_aContainers[i].bSatellite);
    }
    for (const SObjectHandle* h : {&m_hCraneCat, &m_hCraneLeft, &m_hCraneRight, &m_hCraneClaw})
        SaveObjectHandle(*h, out);
    out.F32(m_fMotionProgress);
    for (int32_t v :
         {m_iCraneMotion, m_iPrevCraneMotion, m_iCraneState, m_iTargetContainer, m_iHookedContainer, m_iCraneTimer})
        out.I32(v);
    out.U8(m_bSatelliteLoaded);
    for (const SObjectHandle& h : m_hTrain)
        SaveObjectHandle(h, out);
    out.I32(m_iTrainState);
    out.U8(m_bHeliSeen);
    out.U8(m_bAlarmSounded);
    const int32_t spots = std::clamp(m_iWagonSpotCount, 0, kMaxList);
    out.I32(spots);
    for (int32_t i = 0; i < spots; ++i) {
        out.I32(m_aWagonSpots[i].x);
        out.I32(m_aWagonSpots[i].y);
    }
    out.U8(m_bArmedUnitsHintPlayed);
    return !out.Failed();
}

bool CMission23::Load(Platform::BinaryReader& in) {
    if (!CBaseMission::Load(in))
        return false;
    // The level pieces are looked up again once the block is read: a missing one makes the
    // load fail as it would at its place in the sequence.
    LoadPersonHandle(m_hSignalGuard, in);
    // Each list checks the stream before the next fields are read, so a bad count ends the load
    // early.
    if (!LoadList(in, m_iSignalCount, m_aSignals, LoadObjectHandle))
        return false;
    LoadObjectHandle(m_hSignalSwitch, in);
    m_bSignalSet = in.U8();
    LoadObjectHandle(m_hCraneSwitch, in);
    m_bCraneSwitchUsable = in.U8();
    if (!LoadList(in, m_iEntranceGuardCount, m_aEntranceGuards, LoadPersonHandle))
        return false;
    LoadPersonHandle(m_hRadioGuard, in);
    m_bRadioGuardFled = in.U8();
    m_bHouseGuardsSent = in.U8();
    if (!LoadList(in, m_iHouseGuardCount, m_aHouseGuards, LoadPersonHandle))
        return false;
    in.I32(); // the watch points are collected again
    FindWatchPoints();
    m_bAlarm = in.U8();
    m_iAlarmTimer = in.I32();
    m_bSatelliteReached = in.U8();
    m_bHideGangstersSent = in.U8();
    if (!LoadList(in, m_iHideGangsterCount, m_aHideGangsters, LoadPersonHandle))
        return false;
    // All records are cleared, not just the loaded ones, so none beyond the count keeps an old
    // handle.
    for (SContainer& c : m_aContainers)
        c = {};
    if (!ReadSavedCount(in, kMaxList, m_iContainerCount))
        return false;
    m_iSatelliteIndex = in.I32();
    m_bReserved23 = in.U8();
    for (int32_t i = 0; i < m_iContainerCount; ++i) {
        LoadHouseHandle(m_aContainers[i].hHouse, in);
        m_aContainers[i].bLoaded = in.U8() ? 1 : 0;
        m_aContainers[i].bSatellite = in.U8() ? 1 : 0;
    }
    for (SObjectHandle* h : {&m_hCraneCat, &m_hCraneLeft, &m_hCraneRight, &m_hCraneClaw})
        LoadObjectHandle(*h, in);
    m_fMotionProgress = in.F32();
    for (int32_t* v : {&m_iCraneMotion, &m_iPrevCraneMotion, &m_iCraneState, &m_iTargetContainer, &m_iHookedContainer,
                       &m_iCraneTimer})
        *v = in.I32();
    m_bSatelliteLoaded = in.U8();
    for (SObjectHandle& h : m_hTrain)
        LoadObjectHandle(h, in);
    m_iTrainState = in.I32();
    m_bHeliSeen = in.U8();
    m_bAlarmSounded = in.U8();
    if (!ReadSavedCount(in, kMaxList, m_iWagonSpotCount))
        return false;
    for (int32_t i = 0; i < m_iWagonSpotCount; ++i) {
        m_aWagonSpots[i].x = in.I32();
        m_aWagonSpots[i].y = in.I32();
    }
    m_bArmedUnitsHintPlayed = in.U8();
    // Comes after the whole block, because the index checks need the container count. A bad value
    // marks the stream as failed, and the return below then refuses the game.
    if (!CheckLoadedState())
        in.Fail();
    const bool found = FindSignalPoints() && FindGuardPlaces() && FindHeliCheck();
    return !in.Failed() && found;
}

bool CMission23::CheckLoadedState() {
    // Indexes and states the script would run off its tables or get stuck with: refused,
    // and left at values the script can run on.
    bool ok = true;
    const auto keep = [&ok](bool good, auto& field, auto fallback) {
        // Bad fields are replaced and the checks go on, so all of them are in range afterwards,
        // not just those before the first error.
        if (!good) {
            field = fallback;
            ok = false;
        }
    };
    // Motion 2 has no case in UpdateCrane: the crane would stand still in it for good.
    const auto isMotion = [](int32_t m) { return m == 0 || m == 1 || (m >= 3 && m <= 6); };
    // -1 stands for no container and is allowed; the upper bound is the count just loaded, not the
    // size of the array.
    const auto inList = [this](int32_t i) { return i >= -1 && i < m_iContainerCount; };
    keep(isMotion(m_iCraneMotion), m_iCraneMotion, 0);
    keep(isMotion(m_iPrevCraneMotion), m_iPrevCraneMotion, 0);
    keep(m_iCraneState >= 0 && m_iCraneState <= kLastCraneState, m_iCraneState, 0);
    keep(inList(m_iTargetContainer), m_iTargetContainer, -1);
    keep(inList(m_iHookedContainer), m_iHookedContainer, -1);
    // Relies on kTrainLoading being the lowest and kTrainHeld the highest of the train states.
    keep(m_iTrainState >= kTrainLoading && m_iTrainState <= kTrainHeld, m_iTrainState, int32_t{kTrainLoading});
    // With NaN each comparison against the length is false, and the motion would never end.
    keep(std::isfinite(m_fMotionProgress), m_fMotionProgress, 0.0f);
    // A negative timer would be counted further away from zero and never send the hidden
    // gangsters.
    keep(m_iAlarmTimer >= 0, m_iAlarmTimer, 0);
    // Init starts with kFirstCraneTicks, so that value must not be larger than kCraneTicks, or
    // early savegames would be refused.
    keep(m_iCraneTimer >= 0 && m_iCraneTimer <= kCraneTicks, m_iCraneTimer, 0);
    return ok;
}
