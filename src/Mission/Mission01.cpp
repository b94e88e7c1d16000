/*
 * Runs a level-crossing mission against the clock. Init ties map objects to handles and starts a
 * countdown, which Update takes down only while the signal is not set to stop; when it runs out,
 * RunTrain moves the second train one step per update until it hits something that stops it.
 * Skills reach the mission through its break-open and object-used events, which free the driver
 * and switch the signal. Winning and losing are read from the handles, the base counters and the
 * train state, and the train state travels in a trailer behind the older save fields.
 */
#include "Mission/Mission01.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Base/Config.h"
#include "Base/Helper.h"
#include "Base/Log.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionHelpers.h"
#include "Mission/MissionSaveHelpers.h"
#include "Platform/Stream.h"
#include "Platform/Text.h"
#include "Skill/Mission01Skills.h"
#include "Skill/SkillRegistry.h"
#include "Sound/SoundManager.h"
#include "Units/Object/Object.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "Units/UnitKinds.h"
#include "World/Environment/Environment.h"
#include "World/HelpSys.h"
#include "World/TypeHolder.h"

#include <algorithm>

namespace {

constexpr const char* kSource = "src/Mission/Mission01";
constexpr const char* kTitle = "Unfall an unbeschranktem Bahnübergang!";

constexpr int32_t kZone = 3;
constexpr int32_t kHornSound = 94;
constexpr int32_t kSwitchSound = 96;

// At 50 ms per tick, 180 seconds are 3600 ticks and the 300 seconds below are 6000.
constexpr int32_t kSignalHintSeconds = 180;
constexpr int32_t kWreckHintSeconds = 300;
constexpr int32_t kTrainStep = 20;
constexpr int32_t kTrainDirection = 14;
// The health handed to a person whom the train runs over.
constexpr int32_t kTrappedHealth = 300000;
// The loss waits until the explosion has played to this frame, so the player sees the crash first.
constexpr int32_t kCrashFrame = 9;
constexpr float kCrashX = 4220.0f, kCrashY = 2910.0f;
// The crash explosion is created out here and waits until RunTrain moves it to the crash point.
constexpr float kOffMap = -450.0f;

constexpr int32_t kPlayStopped = 0;
constexpr int32_t kPlayOnce = 3;
constexpr int32_t kWreckClosed = 0;
constexpr int32_t kWreckOpened = 1;
constexpr int32_t kPlaceInVehicle = 1;

// What the trailer after the Part's fields holds: 1 the train state.
constexpr int32_t kTrailerVersion = 1;

// The call runs while static objects are initialised; the constant exists only to make that happen
// and is read nowhere.
[[maybe_unused]] const bool g_bRegistered = RegisterMissionClass(1, []() -> CBaseMission* { return new CMission01; });

// Resolves the handle afresh on each use instead of keeping a pointer. The result can be null, and
// the callers test for it.
CObject* Thing(const SObjectHandle& h) { return AsThing(h.Object()); }
CPerson* Person(const SObjectHandle& h) { return AsPerson(h.Object()); }

// Sets the frame and the play mode directly on the object, and does nothing when the object is
// gone.
void SetFrame(const SObjectHandle& h, int32_t frame, int32_t playMode) {
    if (CObject* o = Thing(h)) {
        o->m_iPlayMode = playMode;
        o->m_iFrame = frame;
    }
}

// A missing object is only logged and Init carries on, so code that uses these handles has to cope
// with an object that is not there.
void Lookup(const char* name, SObjectHandle& out) {
    if (!CBaseMission::FindObject(name, out))
        ReportError(kSource, __LINE__, 0, "Mission01: Can't find object \"%s\"", name);
}

void PlaySwitchSound() {
    if (g_pSoundManager)
        g_pSoundManager->PlaySound(kSwitchSound, kZone, 0, nullptr);
}

// The trains' cars moved by the step without the collision test.
void MoveBy(const SObjectHandle& h, float dx, float dy) {
    if (CBaseObject* o = h.Object())
        o->SetPosition(o->m_fPosX + dx, o->m_fPosY + dy, false, 0);
}

} // namespace

CMission01::CMission01() { m_iMissionNumber = 1; }

bool CMission01::Setup() {
    SetUpMission(*this, kTitle, "mission01", "mi01", 2, 5000);
    return true;
}

bool CMission01::Init() {
    Lookup("Landrover", m_hLandrover);
    Lookup("train_1_a", m_hTrain1A);
    Lookup("train_1_b", m_hTrain1B);
    Lookup("train_2_a", m_hTrain2A);
    Lookup("train_2_b", m_hTrain2B);
    Lookup("train_2_c", m_hTrain2C);
    Lookup("train_2_d", m_hTrain2D);
    Lookup("switch_1", m_hSwitch);
    Lookup("signal_1", m_hSignal1);
    Lookup("signal_2", m_hSignal2);
    if (!FindPerson("man23", m_hEngineDriver))
        ReportError(kSource, __LINE__, 0, "Mission01: Can't find person \"man23\"");
    SetDisplayName(m_hEngineDriver.Object(), "Lokführer");

    // Cleared first, so that a missing world or explosion type leaves an empty handle and not one
    // from before.
    m_hCrashExplosion = {};
    CEnvironment* world = GetCurrentWorld();
    if (world && g_pTypeHolder) {
        if (CObjectType* type = g_pTypeHolder->LoadObjectType("MI01Special", "Explosions", kOnDemand)) {
            CBaseObject** slot = world->CreateObject(type, kOffMap, kOffMap);
            m_hCrashExplosion = {slot, slot && *slot ? (*slot)->m_iId : -1};
            SetFrame(m_hCrashExplosion, 0, kPlayStopped);
        }
    }

    m_hDriver = {};
    // IsFailed loses on any InjuredCivils above 0, so the driver's own injury is taken off again:
    // a count of 1 becomes 0, and a count of 0 does not drop to -1.
    if (CPerson* driver = MakeTrappedDriver()) {
        m_hDriver = {driver->m_ppHandle, driver->m_iId};
        // The trapped driver counts as currently injured but does not lose the mission.
        InjuredCivils = std::max(InjuredCivils - 1, 0);
    }

    // Set before ShowSignals, which draws both signals from this flag.
    m_bSignalStop = 0;
    ShowSignals();
    m_iTrainCountdown = kTrainTicks;
    m_bHornPlayed = 0;
    m_bSignalHintPlayed = 0;
    m_bWreckHintPlayed = 0;
    m_iTrainState = 0;
    return true;
}

// The two signals always show opposite frames: on stop the first has 0 and the second 1, otherwise
// the reverse.
void CMission01::ShowSignals() {
    SetFrame(m_hSignal1, m_bSignalStop ? 0 : 1, kPlayStopped);
    SetFrame(m_hSignal2, m_bSignalStop ? 1 : 0, kPlayStopped);
}

bool CMission01::Update() {
    // A tick lasts 50 ms, so tick 3600 is second 180.
    const int32_t seconds = m_iTicks * 50 / 1000;
    // If the signal is on stop when the time comes, the hint stays open and plays once the signal
    // is released again.
    if (!m_bSignalHintPlayed && seconds >= kSignalHintSeconds && !m_bSignalStop) {
        PlayMissionVoice("audio/voice/hints/M01_Signal1.wav");
        m_bSignalHintPlayed = 1;
    }
    if (!m_bWreckHintPlayed && seconds >= kWreckHintSeconds) {
        const CObject* wreck = Thing(m_hLandrover);
        if (wreck && wreck->m_iFrame == kWreckClosed) {
            PlayMissionVoice("audio/voice/hints/Verletzt_Wrack1.wav");
            m_bWreckHintPlayed = 1;
        }
    }
    // Setting the signal to stop only pauses the countdown; after release it goes on from the same
    // value.
    if (m_iTrainCountdown != 0 && !m_bSignalStop) {
        --m_iTrainCountdown;
        // The train starts at 0, and a countdown of 0 keeps this block from being entered again.
        // The horn sounds once at 1000 ticks left, which is 50 seconds before the train starts.
        if (m_iTrainCountdown <= 0) {
            m_iTrainState = 1;
        } else if (m_iTrainCountdown <= kHornTicks && !m_bHornPlayed) {
            if (g_pSoundManager)
                g_pSoundManager->PlaySound(kHornSound, kZone, 0, nullptr);
            m_bHornPlayed = 1;
        }
    }
    // The signal is not asked here: a train that has started no longer stops for it.
    if (m_iTrainState == 1)
        RunTrain();
    return true;
}

// Moves the train by one step. The leading car goes first with the collision test, and what it
// meets decides whether the train rolls on or stops for good in state 2.
void CMission01::RunTrain() {
    CBaseObject* lead = m_hTrain2A.Object();
    if (!lead)
        return;
    const SDirectionRow& row = g_DirectionTable[kTrainDirection];
    const float dx = row.fDirX * kTrainStep, dy = row.fDirY * kTrainStep;
    CBaseObject** blocker = lead->SetPosition(lead->m_fPosX + dx, lead->m_fPosY + dy, true, 0);
    const SObjectHandle* rest[] = {&m_hTrain2B, &m_hTrain2C, &m_hTrain2D};
    // The way is free and the lead has taken its step, so the other cars follow by the same
    // distance without a test of their own.
    if (!blocker || !*blocker) {
        for (const SObjectHandle* h : rest)
            MoveBy(*h, dx, dy);
        return;
    }
    // Compared by slot, and ahead of the car test below, because the wreck is a map object and has
    // its own explosion and ending.
    if (blocker == m_hLandrover.slot) {
        m_iTrainState = 2;
        if (CBaseObject* explosion = m_hCrashExplosion.Object()) {
            explosion->SetPosition(kCrashX, kCrashY, false, 0);
            SetFrame(m_hCrashExplosion, 0, kPlayOnce);
        }
        return;
    }
    CBaseObject* hit = *blocker;
    // A real car blows up through its own action and also stops the train; the mission's crash
    // explosion is not used for it.
    if (AsCar(hit)) {
        hit->AddAction(0, kActExplode);
        m_iTrainState = 2;
        return;
    }
    // A person is injured but does not hold the train, so control runs on to the moves below.
    if (CPerson* person = AsPerson(hit)) {
        person->SetInjured(true, kTrappedHealth);
        if (CPersonType* type = person->GetPersonType())
            person->SetAnimation(type->m_pLay);
    }
    // The tested step was blocked, so the lead is moved again without the test; otherwise the cars
    // behind would close up on it.
    MoveBy(m_hTrain2A, dx, dy);
    for (const SObjectHandle* h : rest)
        MoveBy(*h, dx, dy);
}

void CMission01::OnBreakOpen(CBaseObject** unit, CBaseObject** target) {
    CObject* wreck = Thing(m_hLandrover);
    // Only the wreck counts, and only while it is closed, so a second break-open cannot free the
    // driver twice.
    if (!wreck || !target || !*target || (*target)->m_iId != m_hLandrover.id || wreck->m_iFrame != kWreckClosed)
        return;
    // The wreck opens even when the driver can no longer be found.
    wreck->m_iFrame = kWreckOpened;
    CPerson* driver = Person(m_hDriver);
    if (!driver)
        return;
    FreeTrappedDriver(*driver, m_hLandrover.slot);
    (void)unit;
}

void CMission01::OnObjectUsed(CBaseObject** unit, CBaseObject** target) {
    (void)unit;
    if (!target || !*target || !m_hSwitch.IsValid() || (*target)->m_iId != m_hSwitch.id)
        return;
    // Each use flips the signal, so a second use lets the countdown run again. ShowSignals has to
    // come after the flip.
    m_bSignalStop = m_bSignalStop ? 0 : 1;
    if (m_bSignalStop)
        PlayMissionVoice("audio/voice/messages/Haltesignal1.wav");
    ShowSignals();
    if (g_pHelpSys)
        g_pHelpSys->ShowMessage("Signal geschaltet!", 4000, 0);
    PlaySwitchSound();
}

bool CMission01::CanOpenLandrover() {
    const CPerson* driver = Person(m_hDriver);
    return driver && driver->m_iLayer == kPlaceInVehicle && !driver->m_ppLink;
}

void CMission01::WarnWreckBlocked(CBaseObject** target, CBaseObject** loader) {
    (void)loader;
    if (!target || !*target || !m_hLandrover.IsValid() || (*target)->m_iId != m_hLandrover.id)
        return;
    if (g_pHelpSys)
        g_pHelpSys->ShowMessage("Weg zum Fahrzeugwrack ist blockiet!", 4000, 1);
}

// Won when none of the three handles is valid any more, that is when the wreck, its driver and the
// engine driver have all left the scene.
bool CMission01::IsAccomplished() {
    return !m_hLandrover.IsValid() && !m_hDriver.IsValid() && !m_hEngineDriver.IsValid();
}

bool CMission01::TrainCrashed() const {
    const CObject* explosion = Thing(m_hCrashExplosion);
    return m_iTrainState == 2 && explosion && explosion->m_iFrame >= kCrashFrame;
}

// One casualty or one lost vehicle is enough. The trapped driver does not count, since Init took
// him off InjuredCivils.
bool CMission01::IsFailed() {
    return DeadCivils > 0 || DeadTaskforce > 0 || InjuredCivils > 0 || InjuredTaskforce > 0 || DestroyedCivilCars > 0 ||
           DestroyedApplicationVehicles > 0 || TrainCrashed();
}

// The first reason that holds is named, so one dead and one injured person together give the text
// about the dead.
const char* CMission01::GetFailureText() {
    if (DeadCivils > 0 || DeadTaskforce > 0)
        return "Es hat zuviele Tote gegeben";
    if (InjuredCivils > 0 || InjuredTaskforce > 0)
        return "Es hat zuviele Verletzte gegeben";
    if (DestroyedCivilCars > 0 || DestroyedApplicationVehicles > 0)
        return "Es hat zuviele zerstörte Fahrzeuge gegeben";
    if (TrainCrashed())
        return "Ein Zug hat die Unfallstelle gerammt";
    return "Unbekannt";
}

int32_t CMission01::GetScore() {
    // Whole minutes only, rounded down. Twelve minutes give (20 - 12) * 5 = 40 points, ten or
    // fewer give the full 50, and twenty or more give 0.
    const int32_t minutes = m_iTicks * 50 / 1000 / 60;
    const int32_t timePoints = std::clamp((20 - minutes) * 5, 0, 50);
    const int32_t moneyPoints = MoneyPoints(*this, 2650, 47);
    return timePoints + moneyPoints;
}

void CMission01::AddMissionSkills(CBaseObject** unit) {
    CMovedObject* moved = unit && *unit ? dynamic_cast<CMovedObject*>(*unit) : nullptr;
    if (!moved || !moved->m_pType)
        return;
    const std::string& type = moved->m_pType->m_pName;
    auto is = [&type](std::initializer_list<const char*> names) {
        return std::any_of(names.begin(), names.end(),
                           [&type](const char* n) { return Platform::EqualsNoCase(type, n); });
    };
    // The name tests form one chain, so a unit gets at most one of the three skills, and any other
    // type gets none.
    CSkill* skill = nullptr;
    if (is({"FirefighterShears", "Firefighter2Shears"}))
        skill = GetSkillOf<CSkill_M01_OpenLandrover>();
    else if (is({"F110"}))
        skill = GetSkillOf<CSkill_M01_LoadUpLandrover>();
    else if (is({"Firefighter", "Firefighter2", "Policeman"}))
        skill = GetSkillOf<CSkill_M01_SwitchSignal>();
    if (skill)
        moved->AddSkill(skill, {});
}

bool CMission01::Save(Platform::BinaryWriter& out) {
    if (!CBaseMission::Save(out))
        return false;
    // The wreck is saved with its own id. Once it is gone it is written as index -1, so a newer
    // object in its old slot is not taken for it and IsAccomplished still holds after loading.
    SaveObjectHandle(m_hLandrover, out);
    for (const SObjectHandle* h : {&m_hTrain1A, &m_hTrain1B, &m_hTrain2A, &m_hTrain2B, &m_hTrain2C, &m_hTrain2D,
                                   &m_hSwitch, &m_hSignal1, &m_hSignal2, &m_hCrashExplosion}) {
        // The object now in the slot, as the block has it.
        SaveObjectHandle({h->slot, h->slot && *h->slot ? (*h->slot)->m_iId : -1}, out);
    }
    SavePersonHandle(m_hEngineDriver, out);
    SavePersonHandle(m_hDriver, out);
    out.I32(m_iTrainCountdown);
    out.U8(m_bSignalStop);
    out.U8(m_bHornPlayed);
    out.U8(m_bSignalHintPlayed);
    out.U8(m_bWreckHintPlayed);
    // Not in the original block: without it a running or crashed train would restart.
    WriteMissionTrailer(out, kTrailerVersion);
    out.I32(m_iTrainState);
    return !out.Failed();
}

// Reads the fields in the order Save wrote them. A false result can leave part of the mission
// already changed.
bool CMission01::Load(Platform::BinaryReader& in) {
    if (!CBaseMission::Load(in))
        return false;
    LoadObjectHandle(m_hLandrover, in);
    for (SObjectHandle* h : {&m_hTrain1A, &m_hTrain1B, &m_hTrain2A, &m_hTrain2B, &m_hTrain2C, &m_hTrain2D, &m_hSwitch,
                             &m_hSignal1, &m_hSignal2, &m_hCrashExplosion})
        LoadObjectHandle(*h, in);
    LoadPersonHandle(m_hEngineDriver, in);
    LoadPersonHandle(m_hDriver, in);
    // The countdown stops at 0: a negative one is damage, and is not kept.
    const int32_t countdown = in.I32();
    if (in.Failed() || countdown < 0) {
        in.Fail();
        return false;
    }
    m_iTrainCountdown = countdown;
    m_bSignalStop = in.U8();
    m_bHornPlayed = in.U8();
    m_bSignalHintPlayed = in.U8();
    m_bWreckHintPlayed = in.U8();
    // Must be tested before the trailer is read, because ReadMissionTrailer answers a failed
    // stream with 0, which would pass for an older block.
    if (in.Failed())
        return false;
    const int32_t version = ReadMissionTrailer(in, kTrailerVersion);
    if (version < 0)
        return false;
    if (version >= 1) {
        const int32_t state = in.I32();
        // Only the three known states are accepted; with any other value Update would neither run
        // the train nor would TrainCrashed report it.
        if (in.Failed() || state < 0 || state > 2) {
            in.Fail();
            return false;
        }
        m_iTrainState = state;
    } else {
        // An older block: the train runs once its countdown is out.
        m_iTrainState = m_iTrainCountdown <= 0 ? 1 : 0;
    }
    return true;
}
