/*
 * Runs a reactor mission in which the player must stop two countdowns, one for waste water and one
 * for a reactor overload. Init finds the level's named pieces and starts the countdowns; Load
 * reads them back and looks up again what a savegame does not hold. OnObjectUsed turns the use of
 * a switch into ClosePipe or SwitchOffReactor, which clear the running flags that FailureReason
 * tests. Update plays the hints, spreads contamination and holds back the car path, but does not
 * move the two countdowns. These move when the mission is asked whether it has failed, so that
 * question has side effects.
 */
#include "Mission/Mission12.h"

#include "Base/BankSprite.h"
#include "Base/Log.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionHelpers.h"
#include "Platform/Stream.h"
#include "Platform/Text.h"
#include "Skill/ObjectMissionSkills.h"
#include "Skill/SkillKinds.h"
#include "Skill/SkillRegistry.h"
#include "Sound/SoundManager.h"
#include "Units/Car/Car.h"
#include "Units/House/House.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/Person.h"
#include "Units/UnitKinds.h"
#include "World/BaseType.h"
#include "World/Environment/Environment.h"
#include "World/HelpSys.h"
#include "World/MovedObject.h"
#include "World/Path.h"
#include "World/TypeHolder.h"
#include "World/WaitPoint.h"

#include <algorithm>

namespace {

constexpr const char* kSource = "src/Mission/Mission12";
constexpr int32_t kZone = 3;
constexpr int32_t kPipeSound = 98;
constexpr int32_t kReactorSound = 99;
constexpr int32_t kPlayBackward = 5;
constexpr int32_t kPlayerMode = 2;
constexpr int32_t kF109 = 8;
constexpr int32_t kFullExposure = 10000;
constexpr int32_t kExposurePerTick = 5000;
constexpr int32_t kRadioactive = 1;

// The initialiser runs at program start and enters the factory under number 12; the variable
// itself is not read, hence the attribute.
[[maybe_unused]] const bool g_bRegistered = RegisterMissionClass(12, []() -> CBaseMission* { return new CMission12; });

CEnvironment* World() { return GetCurrentWorld(); }
// Keeps a negative counter from turning a deduction in GetScore into a bonus.
int32_t N(int32_t v) { return std::max(v, 0); }

// Reports a missing piece and passes on the result of the report. The report is made only when
// found is false, so calls can be chained with || in Init and stop at the first gap.
bool Need(bool found, const char* what, const char* name) { return found || ReportMissing(kSource, what, name); }

void ShowMessage(const char* text, int32_t priority) {
    if (g_pHelpSys)
        g_pHelpSys->ShowMessage(text, 4000, priority);
}

void PlayTableSound(int32_t index) {
    if (g_pSoundManager)
        g_pSoundManager->PlaySound(index, kZone, 0, nullptr);
}

} // namespace

CMission12::CMission12() { m_iMissionNumber = 12; }

bool CMission12::Setup() {
    SetUpMission(*this, "GAU im Fusionsreaktor!", "mission12", "mi12", 4, 40000);
    return true;
}

bool CMission12::FindCarCheck() {
    CEnvironment* world = World();
    m_pCarCheck = world ? world->FindWaitPoint("carcheck") : nullptr;
    return m_pCarCheck != nullptr;
}

// Looks up both places without a report, which is what Load needs; Init does the same lookups
// itself so that it can name the missing one. Without a world both pointers become null rather
// than keep old values.
bool CMission12::FindZoneAndPath() {
    CEnvironment* world = World();
    m_hRadioZone = world ? world->FindVObject("radiozone") : nullptr;
    m_pCarPath = world ? world->FindPath("carpath") : nullptr;
    return m_hRadioZone && m_pCarPath;
}

bool CMission12::Init() {
    CEnvironment* world = World();
    if (!world)
        return false;
    if (!FindLevelObject(kSource, "pipeswitch", m_hPipeSwitch) || !FindLevelObject(kSource, "pipewater", m_hPipeWater))
        return false;
    if (!Need(FindCarCheck(), "waitpoint", "carcheck"))
        return false;
    if (!FindLevelObject(kSource, "masterswitch_a", m_hMasterSwitchA) ||
        !FindLevelObject(kSource, "masterswitch_b", m_hMasterSwitchB) ||
        !Need(FindHouse("ControlCenterA", m_hControlCenterA), "house", "ControlCenterA") ||
        !Need(FindHouse("ControlCenterB", m_hControlCenterB), "house", "ControlCenterB") ||
        !FindLevelObject(kSource, "block_a", m_hBlockA) || !FindLevelObject(kSource, "block_b", m_hBlockB))
        return false;
    if (!Need((m_hRadioZone = world->FindVObject("radiozone")) != nullptr, "vobject", "radiozone") ||
        !Need((m_pCarPath = world->FindPath("carpath")) != nullptr, "path", "carpath"))
        return false;
    // Everything starts running, so both countdowns are live from the first tick on.
    m_bWasteWaterFlowing = m_bReactorARunning = m_bReactorBRunning = 1;
    m_bMedicHintPlayed = m_bFiresHintPlayed = m_bRadiationHintPlayed = 0;
    m_bReactorHintPlayed = m_bWasteWaterHintPlayed = m_bStreetHintPlayed = 0;
    m_iCarPathTimer = kCarPathTicks;
    m_iWasteWaterCountdown = kWasteWaterTicks;
    m_iOverloadCountdown = kOverloadTicks;
    // No game tick has the number -1, so the first question counts as a new tick, even at tick 0.
    m_iWasteWaterTick = m_iOverloadTick = -1;
    return true;
}

// Units of other types get neither skill. All three firefighter types may use the pipe switch,
// though OnObjectUsed harms two of them for it.
void CMission12::AddMissionSkills(CBaseObject** unit) {
    CMovedObject* moved = UnitOfType(unit, {"Firefighter3", "Firefighter2", "Firefighter"});
    if (!moved)
        return;
    moved->AddSkill(GetSkillOf<CSkill_M12_ClosePipe>(), {});
    moved->AddSkill(GetSkillOf<CSkill_M12_MasterSwitch>(), {});
}

void CMission12::OnObjectUsed(CBaseObject** unit, CBaseObject** target) {
    if (!target || !*target)
        return;
    // Targets are told apart by object id, not by name, so the handles filled by Init or Load must
    // be in place before a switch is used.
    const int32_t id = (*target)->m_iId;
    if (id == m_hPipeSwitch.id) {
        ClosePipe();
        CPerson* person = AsPerson(unit ? *unit : nullptr);
        // Anyone but a "Firefighter3" pays for closing the pipe: contaminated, at full exposure
        // and injured at once. A person without a type counts as unprotected too. The pipe is
        // closed in either case.
        if (person && !(person->m_pType && Platform::EqualsNoCase(person->m_pType->m_pName, "Firefighter3"))) {
            person->SetContamination(kRadioactive);
            person->m_iExposure = kFullExposure;
            person->Injure(false, false, false);
        }
    } else if (id == m_hMasterSwitchA.id) {
        SwitchOffReactor(0);
    } else if (id == m_hMasterSwitchB.id) {
        SwitchOffReactor(1);
    }
}

void CMission12::ClosePipe() {
    // A second use of the switch ends here, so the message, sound and voice come once.
    if (!m_bWasteWaterFlowing)
        return;
    if (CObject* water = AsThing(m_hPipeWater.Object())) {
        if (CObjectType* type = g_pTypeHolder ? g_pTypeHolder->LoadObjectType("PipeWater", "AKW", kOnDemand) : nullptr)
            water->InitType(type);
        // The water is played backward from its last frame. The type is changed first, so the
        // frame count is read afterwards: a picture with 12 frames starts at frame 11, and a
        // missing picture gives frame 0. If the type can't be loaded, the old one stays and is
        // still played backward.
        water->m_iPlayMode = kPlayBackward;
        water->m_iFrame = water->m_pPicture ? std::max(water->m_pPicture->GetFrameCount() - 1, 0) : 0;
    }
    // From here on FailureReason skips the waste-water test, and its countdown stands still at the
    // value reached.
    m_bWasteWaterFlowing = 0;
    ShowMessage("Abfluss abgeschaltet", 1);
    PlayTableSound(kPipeSound);
    PlayMissionVoice("audio/voice/messages/KeineUmweltgefahr1.wav", 1);
}

void CMission12::SwitchOffReactor(int32_t block) {
    // A reference, so that clearing it below clears the flag of the chosen block. A number other
    // than 0 means block B.
    uint8_t& running = block == 0 ? m_bReactorARunning : m_bReactorBRunning;
    if (!running)
        return;
    running = 0;
    ShowMessage(block == 0 ? "Reaktorblock A wurde abgeschaltet" : "Reaktorblock B wurde abgeschaltet", 0);
    if (CObject* sw = AsThing((block == 0 ? m_hMasterSwitchA : m_hMasterSwitchB).Object())) {
        sw->m_iPlayMode = 0;
        sw->m_iFrame = 1;
    }
    // The switch state of the control center is shown by its first outside child; a center without
    // children is left as it is.
    if (CHouse* center = AsHouse((block == 0 ? m_hControlCenterA : m_hControlCenterB).Object());
        center && !center->m_OutsideChildren.empty()) {
        center->m_OutsideChildren.front().cPlayMode = 0;
        center->m_OutsideChildren.front().iFrame = 1;
    }
    PlayTableSound(kReactorSound);
    PlayMissionVoice(block == 0 ? "audio/voice/messages/ReaktorA1.wav" : "audio/voice/messages/ReaktorB1.wav");
}

// The flag is passed by reference and set here, which is what keeps Update from playing the same
// hint again.
void CMission12::PlayHint(uint8_t& flag, const char* file) {
    PlayMissionVoice(file);
    flag = 1;
}

bool CMission12::Update() {
    // A tick is 50 ms, so 7200 ticks make 360 seconds. The division drops the rest.
    const int32_t seconds = m_iTicks * 50 / 1000;
    if (!m_bMedicHintPlayed && seconds >= 600 && CurrentInjuredCivils + CurrentInjuredRole3 >= 5)
        PlayHint(m_bMedicHintPlayed, "audio/voice/hints/MediHilfe1.wav");
    if (!m_bFiresHintPlayed && BurningObjects >= 15)
        PlayHint(m_bFiresHintPlayed, "audio/voice/hints/Braende1.wav");
    if (!m_bStreetHintPlayed && seconds >= 50)
        PlayHint(m_bStreetHintPlayed, "audio/voice/hints/M12_Strasse1.wav");
    if (!m_bRadiationHintPlayed && seconds >= 360 &&
        (CurrentRadioActiveContaminatedCivils > 0 || CurrentRadioActiveContaminatedTaskforce > 0)) {
        // The hint is held back while the player has a car of type number kF109. The flag stays
        // clear then, so the search is repeated on later updates and the hint can still come once
        // no such car is found.
        bool decontamination = false;
        if (CEnvironment* world = World()) {
            CObjectTable<CBaseObject>& cars = world->Cars();
            for (int32_t i = 0; i < cars.GetHighWater() && !decontamination; ++i) {
                const CCar* car = AsCar(cars.At(i));
                decontamination = car && car->m_iMode == kPlayerMode && CarTypeNumber(car) == kF109;
            }
        }
        if (!decontamination)
            PlayHint(m_bRadiationHintPlayed, "audio/voice/hints/M12_Verstrahlt1.wav");
    }
    if (!m_bReactorHintPlayed && seconds >= 360 && (m_bReactorARunning || m_bReactorBRunning))
        PlayHint(m_bReactorHintPlayed, "audio/voice/hints/M12_Reaktor1.wav");
    if (!m_bWasteWaterHintPlayed && seconds >= 480 && m_bWasteWaterFlowing)
        PlayHint(m_bWasteWaterHintPlayed, "audio/voice/hints/M12_Abwaesser1.wav");
    UpdateRadiation();
    if (m_pCarPath) {
        // The path's own countdown is written back to kHeldSpawn on each update, so it can't run
        // out. On the update that brings the timer from 1 to 0 it is set to 1 instead, which lets
        // a car go. Later updates find the timer at 0 and hold the path again, so there is one
        // release.
        m_pCarPath->m_iCountdown = kHeldSpawn;
        if (m_iCarPathTimer != 0 && --m_iCarPathTimer == 0)
            m_pCarPath->m_iCountdown = 1;
    }
    return true;
}

// Adds exposure for persons standing in the zone. Two updates are enough: 0 becomes 5000, then
// 10000, and the person is contaminated. Nothing here lowers the exposure on leaving, so separate
// visits add up.
void CMission12::UpdateRadiation() {
    CEnvironment* world = World();
    if (!world)
        return;
    CObjectTable<CBaseObject>& persons = world->Persons();
    for (int32_t i = 0; i < persons.GetHighWater(); ++i) {
        CPerson* p = AsPerson(persons.At(i));
        // Contaminated persons are skipped, so SetContamination is not repeated on them by this
        // loop. Protected persons, those off layer 0 and those with a medical state other than 0
        // gather no exposure either.
        if (!p || p->m_iMedicalState != 0 || p->m_cContamination != 0 || p->m_bProtected || p->m_iLayer != 0 ||
            !IsInsideScenery(m_hRadioZone, *p))
            continue;
        p->m_iExposure += kExposurePerTick;
        if (p->m_iExposure >= kFullExposure) {
            p->m_iExposure = kFullExposure;
            p->SetContamination(kRadioactive);
        }
    }
}

// The tick number is remembered by the caller's variable, one for each countdown, so that one
// doesn't block the other. With left at 1 the call gives true and leaves 0; further calls give
// false, so callers must test for 0 themselves.
bool CMission12::StepDown(int32_t& left, int32_t& lastTick) const {
    if (m_iTicks == lastTick || left <= 0)
        return false;
    lastTick = m_iTicks;
    return --left == 0;
}

bool CMission12::IsReactorIntact() {
    // Tested before the flags, so an overload stays an overload even if a block is switched off
    // afterwards.
    if (m_iOverloadCountdown <= 0)
        return false;
    // With one block off the && stops before StepDown: the countdown pauses and keeps its value.
    return !(m_bReactorARunning && m_bReactorBRunning && StepDown(m_iOverloadCountdown, m_iOverloadTick));
}

// The order of the tests decides which text the player sees, and an early return also keeps the
// later countdowns from moving on that call.
int32_t CMission12::FailureReason() {
    if (m_pCarCheck && m_pCarCheck->FindCivilCarInside())
        return 1;
    // StepDown reports the end a single time; the test for 0 before it keeps the loss standing on
    // later calls.
    if (m_bWasteWaterFlowing && (m_iWasteWaterCountdown <= 0 || StepDown(m_iWasteWaterCountdown, m_iWasteWaterTick)))
        return 2;
    if (!IsReactorIntact())
        return 3;
    const CBaseObject* a = m_hBlockA.Object();
    const CBaseObject* b = m_hBlockB.Object();
    // A block no longer in the world has burned down.
    if (!a || a->m_iEnergy <= 0 || !b || b->m_iEnergy <= 0)
        return 4;
    // The limits are the last allowed values: 19 contaminated civilians pass and 20 fail, and for
    // the taskforce 10 pass and 11 fail.
    if (CurrentRadioActiveContaminatedCivils > 19 || CurrentRadioActiveContaminatedTaskforce > 10)
        return 5;
    if (DeadCivils > 0 || DeadTaskforce > 2)
        return 6;
    return 0;
}

bool CMission12::IsFailed() { return FailureReason() != 0; }

bool CMission12::IsAccomplished() {
    return !(CurrentInjuredCivils > 0 || (BurningObjects > 0 && BurningHouses > 0) ||
             CurrentRadioActiveContaminatedCivils > 0 || CurrentRadioActiveContaminatedTaskforce > 0);
}

// Asks for the reason afresh instead of storing it. The tick guard in StepDown keeps this second
// question in a tick from costing time.
const char* CMission12::GetFailureText() {
    switch (FailureReason()) {
    case 1:
    case 5:
        return "Es hat zuviele Kontaminierte gegeben";
    case 2:
        return "Das Abwasser hat die Umwelt vergiftet";
    case 3:
        // The literal is split because a hex escape takes in all hex digits that follow, and the
        // next letter, b, is one. The d of the other text needs the same split.
        return "Der Reaktor wurde \xfc"
               "berlastet";
    case 4:
        return "Der Reaktor wurde durch den Brand zu stark besch\xe4"
               "digt";
    case 6:
        return "Es hat zuviele Tote gegeben";
    default:
        return "Unbekannt";
    }
}

// Time gives 50 points up to minute 25, then two fewer a minute until minute 50; minute 30 gives
// 40. The sum is made in 64 bits so that large loss counters can't overflow before the clamp.
int32_t CMission12::GetScore() {
    const int32_t minutes = m_iTicks * 50 / 1000 / 60;
    const int32_t timePoints = std::clamp((50 - minutes) * 2, 0, 50);
    const int32_t moneyPoints = MoneyPoints(*this, 29300, 214);
    const int64_t score = int64_t{timePoints} + moneyPoints - 20 * int64_t{N(DeadTaskforce)} -
                          15 * (int64_t{N(DestroyedCivilCars)} + N(DestroyedApplicationVehicles));
    return static_cast<int32_t>(std::clamp<int64_t>(score, 0, 100));
}

// The order of the fields is the format: Load must read them in the same order and width. The car
// check, zone and path are not written, because Load finds them by name.
bool CMission12::Save(Platform::BinaryWriter& out) {
    if (!CBaseMission::Save(out))
        return false;
    SaveObjectHandle(m_hPipeSwitch, out);
    SaveObjectHandle(m_hPipeWater, out);
    out.U8(m_bWasteWaterFlowing);
    out.I32(m_iWasteWaterCountdown);
    SaveObjectHandle(m_hMasterSwitchA, out);
    SaveObjectHandle(m_hMasterSwitchB, out);
    SaveHouseHandle(m_hControlCenterA, out);
    SaveHouseHandle(m_hControlCenterB, out);
    out.U8(m_bReactorARunning);
    out.U8(m_bReactorBRunning);
    out.I32(m_iOverloadCountdown);
    SaveObjectHandle(m_hBlockA, out);
    SaveObjectHandle(m_hBlockB, out);
    out.I32(m_iCarPathTimer);
    for (uint8_t flag : {m_bMedicHintPlayed, m_bFiresHintPlayed, m_bRadiationHintPlayed, m_bReactorHintPlayed,
                         m_bWasteWaterHintPlayed, m_bStreetHintPlayed})
        out.U8(flag);
    return !out.Failed();
}

bool CMission12::Load(Platform::BinaryReader& in) {
    if (!CBaseMission::Load(in))
        return false;
    // The level pieces are looked up again once the block is read: a missing one makes the
    // load fail as it would at its place in the sequence.
    LoadObjectHandle(m_hPipeSwitch, in);
    LoadObjectHandle(m_hPipeWater, in);
    m_bWasteWaterFlowing = in.U8();
    m_iWasteWaterCountdown = in.I32();
    LoadObjectHandle(m_hMasterSwitchA, in);
    LoadObjectHandle(m_hMasterSwitchB, in);
    LoadHouseHandle(m_hControlCenterA, in);
    LoadHouseHandle(m_hControlCenterB, in);
    m_bReactorARunning = in.U8();
    m_bReactorBRunning = in.U8();
    m_iOverloadCountdown = in.I32();
    LoadObjectHandle(m_hBlockA, in);
    LoadObjectHandle(m_hBlockB, in);
    m_iCarPathTimer = in.I32();
    // Pointers are listed because an initialiser list of the flags themselves would hold copies,
    // and the values read would be lost.
    for (uint8_t* flag : {&m_bMedicHintPlayed, &m_bFiresHintPlayed, &m_bRadiationHintPlayed, &m_bReactorHintPlayed,
                          &m_bWasteWaterHintPlayed, &m_bStreetHintPlayed})
        *flag = in.U8();
    // The tick markers are not saved. Reset, they let the first question after loading count a
    // step.
    m_iWasteWaterTick = m_iOverloadTick = -1;
    if (!in.Failed() && m_iCarPathTimer < 0) {
        // A negative timer would count for ever and send no car; it is refused.
        m_iCarPathTimer = 0;
        in.Fail();
    }
    const bool found = FindCarCheck() && FindZoneAndPath();
    return !in.Failed() && found;
}
