/*
 * Runs the state visit: two gas lorries, a president to bring to safety and three terrorists who
 * may neither escape nor remain. Init finds the level's units by name and keeps them as slots,
 * with ids for those that can vanish. Update drives the play each tick: voice hints, gas exposure,
 * the trigger of the attack and the president's last walk. Callbacks such as OnObjectUsed and
 * CanApplySkill change the same flags, which FailureReason and IsAccomplished read. StartAttack is
 * reached from several places but acts once, and UpdateLorryOpening completes what it began. Save
 * and Load have to keep one field order.
 */
#include "Mission/Mission10.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Base/Log.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionHelpers.h"
#include "Mission/MissionSaveHelpers.h"
#include "Platform/Stream.h"
#include "Platform/Text.h"
#include "Skill/MoveSkills.h"
#include "Skill/ObjectMissionSkills.h"
#include "Skill/PoliceSkills.h"
#include "Skill/SkillRegistry.h"
#include "Skill/VehicleSkills.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "Units/Emitter.h"
#include "Units/Object/Object.h"
#include "Units/Person/Person.h"
#include "Units/UnitKinds.h"
#include "World/Animation.h"
#include "World/BaseObject.h"
#include "World/BaseType.h"
#include "World/Environment/Environment.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr const char* kSource = "src/Mission/Mission10";
constexpr const char* kTitle = "Giftgasanschlag bei Staatsbesuch des Pr\xe4sidenten!";

constexpr int32_t kChemical = 3;
constexpr int32_t kInVehicle = 1;
constexpr int32_t kPlayerMode = 2;
constexpr int32_t kPlayOnce = 3;
constexpr int32_t kHintPlayFlags = 1;
// The hint times count ticks of 50 ms: 12000 ticks are 600 s or ten minutes, 2400 are two.
constexpr int32_t kGasHintTick = 12000;
constexpr int32_t kGuestHintTick = 6000;
constexpr int32_t kAttackerHintTick = 2400;
constexpr int32_t kMedicHintTick = 9600;
constexpr int32_t kTerrorist3WaitMs = 15000;
constexpr float kTerrorist3Speed = 0.6f;
constexpr int32_t kTrailerVersion = 1;
constexpr int32_t kPoliceTypes[] = {64, 65, 71, 72, 73, 74};
constexpr const char* kTerroristNames[] = {"Terrorist1", "Terrorist2", "Terrorist3"};

// The work lies in the initialiser, which registers the factory for mission number 10; the
// variable itself is not read, hence the attribute.
[[maybe_unused]] const bool g_bRegistered = RegisterMissionClass(10, []() -> CBaseMission* { return new CMission10; });

CEnvironment* World() { return GetCurrentWorld(); }
// Cuts a negative counter to 0, so that it cannot hide a positive one in a sum: -1 and 1 add up to
// 0, but N(-1) + N(1) is 1.
int32_t N(int32_t v) { return std::max(v, 0); }
CBaseObject* At(CBaseObject** slot) { return slot ? *slot : nullptr; }

// The slot of the named object of a kind, reported when the level does not have it.
CBaseObject** Need(CBaseObject** found, const char* what, const char* name) {
    if (!found)
        ReportMissing(kSource, what, name);
    return found;
}
int32_t IdOf(CBaseObject** slot) { return slot && *slot ? (*slot)->m_iId : -1; }

// Null for an empty slot, a unit that is not an object or an object without an emitter; the three
// emitter methods then do nothing.
CEmitter* EmitterOf(CBaseObject** source) {
    CObject* object = AsThing(At(source));
    return object ? object->m_pEmitter.get() : nullptr;
}

CPerson* PersonAt(CBaseObject** slot, int32_t id) { return IsHandleValid(slot, id) ? AsPerson(*slot) : nullptr; }

} // namespace

CMission10::CMission10() { m_iMissionNumber = 10; }

bool CMission10::CanSwitchGas1() const { return IsLorryValid(0) && m_bGasOn[0]; }

bool CMission10::CanSwitchGas2() const { return IsLorryValid(1) && m_bGasOn[1]; }

bool CMission10::IsLorryValid(int32_t lorry) const { return IsHandleValid(m_pLorry[lorry], m_iLorryId[lorry]); }
bool CMission10::IsPresidentValid() const { return IsHandleValid(m_pPresident, m_iPresidentId); }
bool CMission10::IsTerroristValid(int32_t t) const { return IsHandleValid(m_pTerrorist[t], m_iTerroristId[t]); }

bool CMission10::Setup() {
    SetUpMission(*this, kTitle, "mission10", "mi10", 6, 20000);
    return true;
}

// Returns true even without a world or with units missing; Need only reports a gap, so later code
// has to allow for null slots.
bool CMission10::Init() {
    CEnvironment* world = World();
    if (!world)
        return true;
    m_pLorry[0] = Need(world->FindCar("Terroristen1"), "car", "Terroristen1");
    m_pLorry[1] = Need(world->FindCar("Terroristen2"), "car", "Terroristen2");
    m_pPresidentTarget = Need(world->FindVObject("Pr\xe4siZiel"), "scenery", "Pr\xe4siZiel");
    m_pPresident = Need(world->FindPerson("Minister"), "person", "Minister");
    m_pParliament = Need(world->FindHouse("Parlament"), "house", "Parlament");
    m_pPlane = Need(world->FindObject("Plane"), "object", "Plane");
    m_pStairs = Need(world->FindVObject("Stairs"), "scenery", "Stairs");
    for (int32_t t = 0; t < 3; ++t)
        m_pTerrorist[t] = Need(world->FindPerson(kTerroristNames[t]), "person", kTerroristNames[t]);
    for (int32_t l = 0; l < 2; ++l)
        m_iLorryId[l] = IdOf(m_pLorry[l]);
    m_iPresidentId = IdOf(m_pPresident);
    for (int32_t t = 0; t < 3; ++t)
        m_iTerroristId[t] = IdOf(m_pTerrorist[t]);

    // The two of the second lorry sit in it until the attack.
    for (int32_t t = 0; t < 2; ++t)
        if (CBaseObject* terrorist = At(m_pTerrorist[t])) {
            // Link slot, link id and layer belong together: StartAttack resets all three, so a
            // change here needs its counterpart there.
            terrorist->m_ppLink = IsLorryValid(1) ? m_pLorry[1] : nullptr;
            terrorist->m_iLinkId = IsLorryValid(1) ? m_iLorryId[1] : -1;
            terrorist->m_iLayer = kInVehicle;
        }
    // The third terrorist starts with a wait of 15 s. The factor 0.6 is multiplied onto his
    // current speed, so applying it twice would leave 0.36.
    if (CPerson* third = AsPerson(At(m_pTerrorist[2]))) {
        third->AddAction(0, kActWait, ActionArgs().Int(kTerrorist3WaitMs));
        third->m_fCurSpeed *= kTerrorist3Speed;
    }

    // The gas sources are known by the name of their type, not of the object, so the whole table
    // is walked. If several objects share a type, the last slot wins.
    m_pGasSource[0] = m_pGasSource[1] = nullptr;
    CObjectTable<CBaseObject>& objects = world->Objects();
    for (int32_t i = 0; i < objects.GetHighWater(); ++i) {
        const CBaseObject* o = objects.At(i);
        if (!o || !o->m_pType)
            continue;
        if (Platform::EqualsNoCase(o->m_pType->m_pName, "Gas1"))
            m_pGasSource[0] = objects.Slot(i);
        else if (Platform::EqualsNoCase(o->m_pType->m_pName, "Gas2"))
            m_pGasSource[1] = objects.Slot(i);
    }
    Need(m_pGasSource[0], "object of type", "Gas1");
    Need(m_pGasSource[1], "object of type", "Gas2");
    // Matches the initial m_bGasOn of 1 and 0: source 1 runs from the start, source 2 is held
    // until UpdateLorryOpening starts it.
    StartEmitter(0);
    PauseEmitter(1);

    if (CBaseObject* president = At(m_pPresident))
        SetDisplayName(president, "Pr\xe4sident");
    m_iInjuredCivilsAtStart = N(CurrentInjuredCivils + CurrentInjuredRole3);
    return true;
}

// Clears both the off and the hold flag, so it resumes a source after PauseEmitter as well as
// after StopEmitter. The last time is set to the mission clock in milliseconds: 20000 at tick 400.
void CMission10::StartEmitter(int32_t source) {
    if (CEmitter* e = EmitterOf(m_pGasSource[source])) {
        e->m_bOff = false;
        e->m_bHold = false;
        e->m_iLastTime = m_iTicks * 50;
    }
}

// Holds the source but leaves its particles, unlike StopEmitter, which also zeroes the counts.
void CMission10::PauseEmitter(int32_t source) {
    if (CEmitter* e = EmitterOf(m_pGasSource[source]))
        e->m_bHold = true;
}

void CMission10::StopEmitter(int32_t source) {
    if (CEmitter* e = EmitterOf(m_pGasSource[source])) {
        e->m_bOff = true;
        e->SetParticleCount(0);
        e->m_iLive = 0;
        e->m_iEmitted = 0;
    }
}

// Only the first 11 characters of the type name are compared, the length of "Firefighter", so a
// variant such as "Firefighter2Axe" gets the skill too.
void CMission10::AddMissionSkills(CBaseObject** unit) {
    CPerson* person = AsPerson(At(unit));
    if (!person || person->m_iRole != kRolePlayer)
        return;
    const CBaseType* type = person->m_pType;
    if (type && std::string_view(type->m_pName).size() >= 11 &&
        Platform::EqualsNoCase(std::string_view(type->m_pName).substr(0, 11), "Firefighter"))
        person->AddSkill(GetSkillOf<CSkill_M10_SwitchGas>(), {});
}

// The flag lets Update and CanApplySkill call this repeatedly: only the first call has an effect.
void CMission10::StartAttack() {
    if (m_bAttackStarted)
        return;
    for (int32_t t = 0; t < 2; ++t)
        if (CPerson* terrorist = PersonAt(m_pTerrorist[t], m_iTerroristId[t])) {
            terrorist->m_ppLink = nullptr;
            terrorist->m_iLinkId = -1;
            terrorist->m_iLayer = 0;
            terrorist->m_bAlarmed = 1;
        }
    // The gas counts as flowing before the lorry has opened: Update exposes people to it and it
    // can be switched off, while the emitter itself waits for UpdateLorryOpening.
    m_bGasOn[1] = 1;
    m_bLorryOpening = 1;
    if (CCar* lorry = IsLorryValid(1) ? AsCar(*m_pLorry[1]) : nullptr) {
        const CCarType* type = lorry->GetCarType();
        if (type && type->m_pOpening) {
            lorry->SetAnimation(type->m_pOpening);
            lorry->m_iFrame = 0;
            lorry->m_iPlayMode = kPlayOnce;
        }
    }
    m_bAttackStarted = 1;
}

// Waits for the last frame of the opening, then shows the open lorry, the gas and the plane. If
// the lorry is gone there is nothing to wait for, so the plane still appears and the flag is
// cleared.
void CMission10::UpdateLorryOpening() {
    CCar* lorry = IsLorryValid(1) ? AsCar(*m_pLorry[1]) : nullptr;
    const CCarType* type = lorry ? lorry->GetCarType() : nullptr;
    if (type && type->m_pOpening && lorry->m_pActAnim == type->m_pOpening) {
        // The mask keeps the direction in 0 to 15. With 12 frames the method returns until frame
        // 11; without a graphic the count is 0, and frame 0 is not below -1, so there is no wait.
        const int32_t direction = lorry->m_cActDir & 15;
        const int32_t frames = HasGraphic(type->m_pOpening, direction)
                                   ? GetGraphicFrameCount((*type->m_pOpening)[static_cast<size_t>(direction)])
                                   : 0;
        if (lorry->m_iFrame < frames - 1)
            return;
    }
    if (type && type->m_pOpen)
        lorry->SetAnimation(type->m_pOpen);
    // Gas switched off while the lorry opened stays off.
    if (m_bGasOn[1])
        StartEmitter(1);
    if (CBaseObject* plane = At(m_pPlane))
        plane->m_bVisible = 1;
    m_bLorryOpening = 0;
}

// The order of the steps matters: exposure comes before the attack can start, so lorry 2 does harm
// from the following tick on, and the opening comes last, so an attack begun in this tick is
// already served.
bool CMission10::Update() {
    // Comparing for the exact tick lets the hint play once at most without a flag; if gas 1 is off
    // by then, it is not played at all.
    if (m_iTicks == kGasHintTick && CanSwitchGas1())
        PlayMissionVoice("audio/voice/hints/M10_Gas1.wav");
    CEnvironment* world = World();
    if (m_iTicks == kGuestHintTick && world) {
        int32_t police = 0;
        CObjectTable<CBaseObject>& persons = world->Persons();
        for (int32_t i = 0; i < persons.GetHighWater(); ++i)
            if (const CPerson* p = AsPerson(persons.At(i));
                p && p->m_iRole == kRolePlayer &&
                std::ranges::find(kPoliceTypes, p->GetTypeNumber()) != std::end(kPoliceTypes))
                ++police;
        if (police < 3)
            PlayMissionVoice("audio/voice/hints/M10_Staatsgast1.wav", kHintPlayFlags);
    }
    // CanApplySkill may have set the flag already, when the player tried to catch a hostile
    // person; the hint is then dropped.
    if (m_iTicks == kAttackerHintTick && !m_bAttackerHintDone) {
        if (const CPerson* first = PersonAt(m_pTerrorist[0], m_iTerroristId[0]); first && !first->IsInjured()) {
            PlayMissionVoice("audio/voice/hints/M10_Attentaeter1.wav", kHintPlayFlags);
            m_bAttackerHintDone = 1;
        }
    }
    if (m_iTicks == kMedicHintTick && N(CurrentInjuredCivils + CurrentInjuredRole3) == m_iInjuredCivilsAtStart)
        PlayMissionVoice("audio/voice/hints/medihilfe1.wav", kHintPlayFlags);

    // The centre is read anew each tick, so a lorry that moves takes its gas along.
    for (int32_t l = 0; l < 2; ++l)
        if (m_bGasOn[l] && IsLorryValid(l)) {
            const CBaseObject* lorry = *m_pLorry[l];
            ExposeAround(lorry->m_fPosX, lorry->m_fPosY, kGasRange, kGasPerTick, kChemical);
        }

    if (!m_bAttackStarted && world) {
        bool entered = false;
        CObjectTable<CBaseObject>& persons = world->Persons();
        for (int32_t i = 0; i < persons.GetHighWater() && !entered; ++i)
            if (const CPerson* p = AsPerson(persons.At(i)); p && p->m_iRole == kRolePlayer)
                entered = IsInsideScenery(m_pPresidentTarget, *p);
        CObjectTable<CBaseObject>& cars = world->Cars();
        for (int32_t i = 0; i < cars.GetHighWater() && !entered; ++i)
            if (const CCar* car = AsCar(cars.At(i)); car && car->m_iMode == kPlayerMode && car->m_iLayer == 0)
                entered = IsInsideScenery(m_pPresidentTarget, *car);
        if (entered)
            StartAttack();
    }

    // He counts as arrived only outside a vehicle. He is released from his leader and loses his
    // queued actions before EnterHouse, so that no old order competes with the walk to the house.
    if (!m_bPresidentSafe && !m_bPresidentWalking) {
        CPerson* president = PersonAt(m_pPresident, m_iPresidentId);
        if (president && president->m_iLayer != kInVehicle && IsInsideScenery(m_pPresidentTarget, *president)) {
            president->ReleaseLead(true);
            president->ClearActions();
            president->EnterHouse(m_pParliament, -1, false);
            m_bPresidentWalking = 1;
            StartAttack();
        }
    }
    // Reaching the stairs is enough: he is marked safe and hidden there. OnAction41 covers the
    // case that he enters the house itself.
    if (m_bPresidentWalking) {
        CPerson* president = PersonAt(m_pPresident, m_iPresidentId);
        if (president && IsInsideScenery(m_pStairs, *president)) {
            m_bPresidentWalking = 0;
            m_bPresidentSafe = 1;
            president->m_bVisible = 0;
        }
    }
    if (m_bLorryOpening)
        UpdateLorryOpening();
    return true;
}

// The target is matched by slot, and anything but the two lorries is ignored. Clearing the flag
// ends the exposure in Update and lets CanApplySkill accept loading the lorry up.
void CMission10::OnObjectUsed(CBaseObject** unit, CBaseObject** target) {
    (void)unit;
    int32_t lorry = -1;
    for (int32_t l = 0; l < 2 && lorry < 0; ++l)
        if (target && target == m_pLorry[l])
            lorry = l;
    if (lorry < 0)
        return;
    StopEmitter(lorry);
    m_bGasOn[lorry] = 0;
    PlayMissionVoice("audio/voice/messages/GasAbgeschaltet1.wav");
}

// Deletes the president and marks him safe in the same call; otherwise PresidentLost, which no
// longer finds him, would take his absence for a loss.
void CMission10::OnAction41(CBaseObject** house, CBaseObject** person) {
    if (!house || house != m_pParliament || !person || person != m_pPresident || !IsPresidentValid())
        return;
    if (CEnvironment* world = World())
        world->DeletePerson(m_pPresident, false);
    m_bPresidentSafe = 1;
}

// A path point reached by a terrorist who is still present counts as his escape and loses the
// mission through FailureReason.
bool CMission10::OnPathPointReached(CBaseObject** person) {
    for (int32_t t = 0; t < 3; ++t)
        if (person && person == m_pTerrorist[t] && IsTerroristValid(t)) {
            m_bTerroristEscaped[t] = 1;
            return false;
        }
    return true;
}

// More than a yes or no: asking can play a voice, start the attack or silence the attacker hint.
// Skills not handled here are allowed.
bool CMission10::CanApplySkill(CSkill* skill, CBaseObject** unit, CBaseObject** target) {
    if (!skill)
        return true;
    if (skill == GetSkillOf<CSkill_CatchCivilian>() && target && target == m_pPresident) {
        PlayMissionVoice("audio/voice/messages/FolgenZumParlament1.wav");
        return true;
    }
    // The unit the president is linked to may not return to base; the link is checked for validity
    // before it is followed.
    if (skill == GetSkillOf<CSkill_ReturnToBase>()) {
        const CPerson* president = PersonAt(m_pPresident, m_iPresidentId);
        if (president && IsHandleValid(president->m_ppLink, president->m_iLinkId) && unit && *unit &&
            *president->m_ppLink == *unit)
            return false;
        return true;
    }
    // A lorry cannot be loaded up while its gas flows. Before the attack the flag of lorry 2 is
    // still 0, so the attempt itself springs the attack and is refused; after that its gas has to
    // be switched off first.
    if (skill == GetSkillOf<CSkill_LoadUp>()) {
        if (target && target == m_pLorry[0] && IsLorryValid(0) && m_bGasOn[0])
            return false;
        if (target && target == m_pLorry[1] && IsLorryValid(1)) {
            if (m_bGasOn[1])
                return false;
            if (!m_bAttackStarted) {
                StartAttack();
                return false;
            }
        }
        return true;
    }
    if (skill == GetSkillOf<CSkill_CatchGangster>()) {
        if (const CPerson* p = AsPerson(At(target)); p && p->m_iRole == kRoleHostile)
            m_bAttackerHintDone = 1;
    }
    return true;
}

// Once marked safe he may be absent, but as long as he is present, injury or contamination still
// loses the mission.
bool CMission10::PresidentLost() const {
    const CPerson* president = PersonAt(m_pPresident, m_iPresidentId);
    if (!president)
        return !m_bPresidentSafe;
    return president->IsInjured() || president->m_cContamination != 0;
}

// The order decides which text is shown when several reasons hold. IsFailed and GetFailureText
// both ask here, so verdict and text agree.
const char* CMission10::FailureReason() const {
    if (!IsLorryValid(0) || !IsLorryValid(1))
        return "Einer der LKWs wurde zerst\xf6rt";
    if (PresidentLost())
        return "Der Pr\xe4sident wurde verletzt";
    if (DeadCivils > 0)
        return "Es gab Todesopfer unter den Zivilisten";
    // The literal is split because a hex escape takes in all hex digits that follow it: unsplit,
    // \xe4 would swallow the f.
    if (DeadTaskforce >= 2)
        return "Es sind zuviele Einsatzkr\xe4"
               "fte ums Leben gekommen";
    if (m_bTerroristEscaped[0] || m_bTerroristEscaped[1] || m_bTerroristEscaped[2])
        return "Einer der Terroristen ist entkommen";
    return nullptr;
}

bool CMission10::IsAccomplished() {
    if (N(CurrentChemicalContaminatedCivils) + N(CurrentChemicalChemicalContaminatedTaskforce) > 0)
        return false;
    if (N(CurrentInjuredCivils + CurrentInjuredRole3) + N(CurrentInjuredTaskforce) > 0)
        return false;
    if (N(BurningHouses) + N(BurningObjects) > 0)
        return false;
    if (N(CurrentDeadCivils) + N(CurrentDeadGangsters) + N(CurrentDeadTaskforce) > 0)
        return false;
    // A terrorist blocks success while his handle is valid; injuring him is not enough, he must be
    // gone from the level.
    for (int32_t t = 0; t < 3; ++t)
        if (IsTerroristValid(t))
            return false;
    return m_bPresidentSafe != 0;
}

bool CMission10::IsFailed() { return FailureReason() != nullptr; }

const char* CMission10::GetFailureText() {
    const char* reason = FailureReason();
    // Otherwise the result was forced from outside.
    return reason ? reason : "Cheat";
}

// 1200 ticks are one minute. The full 50 time points last until minute 25 and run out at minute
// 50; at 36000 ticks, minute 30, there are (50 - 30) * 2 = 40. Deductions cannot take the total
// below 0.
int32_t CMission10::GetScore() {
    const int32_t timePoints = std::clamp((50 - m_iTicks / 1200) * 2, 0, 50);
    const int32_t moneyPoints = MoneyPoints(*this, 13950, 121);
    return std::max(timePoints + moneyPoints - 20 * N(DeadTaskforce) - 15 * N(DestroyedApplicationVehicles), 0);
}

// Units are written as slot indices or handles, not as addresses. The sequence is the format: a
// field added or moved here needs the same step in Load.
bool CMission10::Save(Platform::BinaryWriter& out) {
    if (!CBaseMission::Save(out))
        return false;
    WriteSlotIndex(out, kKindVObject, m_pPresidentTarget);
    WriteSlotIndex(out, kKindObject, m_pPlane);
    WriteSlotIndex(out, kKindVObject, m_pStairs);
    SavePersonHandle({m_pPresident, m_iPresidentId}, out);
    out.U8(m_bPresidentWalking);
    for (int32_t t = 0; t < 3; ++t)
        SavePersonHandle({m_pTerrorist[t], m_iTerroristId[t]}, out);
    for (uint8_t flag : m_bTerroristEscaped)
        out.U8(flag);
    out.U8(m_bAttackStarted);
    for (int32_t l = 0; l < 2; ++l)
        SaveCarHandle({m_pLorry[l], m_iLorryId[l]}, out);
    out.U8(m_bGasOn[0]);
    out.U8(m_bGasOn[1]);
    out.U8(m_bPresidentSafe);
    WriteSlotIndex(out, kKindHouse, m_pParliament);
    WriteSlotIndex(out, kKindObject, m_pGasSource[0]);
    WriteSlotIndex(out, kKindObject, m_pGasSource[1]);
    out.I32(m_iInjuredCivilsAtStart);
    // Not in the original block: without them a lorry saved while opening would never open.
    WriteMissionTrailer(out, kTrailerVersion);
    out.U8(m_bLorryOpening);
    out.U8(m_bAttackerHintDone);
    return !out.Failed();
}

bool CMission10::Load(Platform::BinaryReader& in) {
    if (!CBaseMission::Load(in))
        return false;
    m_pPresidentTarget = ReadSlotIndex(in, kKindVObject);
    m_pPlane = ReadSlotIndex(in, kKindObject);
    m_pStairs = ReadSlotIndex(in, kKindVObject);
    LoadPersonSlot(in, m_pPresident, m_iPresidentId);
    m_bPresidentWalking = in.U8();
    for (int32_t t = 0; t < 3; ++t)
        LoadPersonSlot(in, m_pTerrorist[t], m_iTerroristId[t]);
    for (uint8_t& flag : m_bTerroristEscaped)
        flag = in.U8();
    m_bAttackStarted = in.U8();
    for (int32_t l = 0; l < 2; ++l) {
        SObjectHandle lorry;
        LoadCarHandle(lorry, in);
        m_pLorry[l] = lorry.slot;
        m_iLorryId[l] = lorry.id;
    }
    m_bGasOn[0] = in.U8();
    m_bGasOn[1] = in.U8();
    m_bPresidentSafe = in.U8();
    m_pParliament = ReadSlotIndex(in, kKindHouse);
    m_pGasSource[0] = ReadSlotIndex(in, kKindObject);
    m_pGasSource[1] = ReadSlotIndex(in, kKindObject);
    m_iInjuredCivilsAtStart = in.I32();
    // Checked before the trailer is read, so that a broken block is not handled like an older one.
    if (in.Failed())
        return false;
    const int32_t version = ReadMissionTrailer(in, kTrailerVersion);
    if (version < 0)
        return false;
    if (version >= 1) {
        m_bLorryOpening = in.U8();
        m_bAttackerHintDone = in.U8();
        if (in.Failed())
            return false;
    } else {
        // An older block: lorry 2 still opens when the attack has begun and it is not open yet.
        m_bAttackerHintDone = 0;
        const CCar* lorry = IsLorryValid(1) ? AsCar(*m_pLorry[1]) : nullptr;
        const CCarType* type = lorry ? lorry->GetCarType() : nullptr;
        // Without an open animation to compare with, a begun attack counts as still opening; the
        // next Update then settles it through UpdateLorryOpening.
        m_bLorryOpening = m_bAttackStarted && !(type && type->m_pOpen && lorry->m_pActAnim == type->m_pOpen);
    }
    // The world's load starts every emitter again: the gas is set back as it was.
    for (int32_t l = 0; l < 2; ++l)
        if (!m_bGasOn[l])
            StopEmitter(l);
    // The source of lorry 2 has to be held until the opening is over, even if its gas flag is
    // already 1; StartEmitter releases it then.
    if (!m_bAttackStarted || m_bLorryOpening)
        PauseEmitter(1);
    return true;
}
