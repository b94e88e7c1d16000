/*
 * Runs a mission in which a reactor must be shut down and missiles made harmless while a submarine
 * burns. Init gathers the level objects as handles. Uses of switches and missiles come in through
 * OnObjectUsed and change flags that Update, IsFailed and IsAccomplished read. Update moves two
 * counters once a tick, the meltdown countdown and the burning time of the submarine, and IsFailed
 * turns a full burning time into explosions. Save and Load carry this state in one fixed field
 * order, except for the reactor and the submarine, which are looked up again.
 */
#include "Mission/Mission22.h"

#include "Action/Action.h"
#include "Base/Log.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionHelpers.h"
#include "Mission/MissionSaveHelpers.h"
#include "Platform/Stream.h"
#include "Platform/Text.h"
#include "Skill/MoveSkills.h"
#include "Skill/ObjectMissionSkills.h"
#include "Skill/SkillKinds.h"
#include "Skill/SkillRegistry.h"
#include "Sound/SoundManager.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarRules.h"
#include "Units/Object/Object.h"
#include "Units/Person/Person.h"
#include "Units/UnitKinds.h"
#include "World/BaseType.h"
#include "World/Environment/Environment.h"
#include "World/VObject.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kSource = "src/Mission/Mission22";
constexpr const char* kTitle = "Brand an Bord eines 'Goliath'-Atom-U-Boots!";

constexpr int32_t kZone = 3;
constexpr int32_t kSilosSound = 101;
constexpr int32_t kHintPlayFlags = 1;
constexpr int32_t kRadioactive = 1;
constexpr int32_t kF109 = 8;
// Ticks last 50 ms, so 1200 make a minute: the three hint ticks are 6, 12 and 13 minutes. Update
// compares them for equality, which gives each of these hints a single tick in which it can play.
constexpr int32_t kRadiationHintTick = 7200;
constexpr int32_t kConsulateHintTick = 14400;
constexpr int32_t kSailorHintTick = 15600;
constexpr int32_t kMedicHintInjured = 10;
constexpr int32_t kFireHintBurning = 10;
constexpr int32_t kExposurePerTick = 500;
constexpr int32_t kTrailerVersion = 1;

// The initialiser registers the factory for mission number 22 when the program starts; the bool
// exists just to make that call happen.
[[maybe_unused]] const bool g_bRegistered = RegisterMissionClass(22, []() -> CBaseMission* { return new CMission22; });

CEnvironment* World() { return GetCurrentWorld(); }
// Negative counters count as zero, so that one of them can't cancel a positive one in a sum.
int32_t N(int32_t v) { return std::max(v, 0); }

bool NameIs(const CBaseObject* o, const char* name) { return o && Platform::EqualsNoCase(o->m_pName, name); }
bool TypeIs(const CBaseObject* o, const char* name) {
    return o && o->m_pType && Platform::EqualsNoCase(o->m_pType->m_pName, name);
}

// The first object of the table with that name, as a handle; none when there is none.
SObjectHandle FirstNamed(CObjectTable<CBaseObject>& table, const char* name) {
    for (int32_t i = 0; i < table.GetHighWater(); ++i)
        if (CBaseObject* o = table.At(i); NameIs(o, name))
            return {table.Slot(i), o->m_iId};
    return {};
}

// The rules that need a missing level object skip it; the start says which one is missing.
void Report(const SObjectHandle& h, const char* what, const char* name) {
    if (!h.slot)
        ReportMissing(kSource, what, name);
}

// The four level objects the block keeps as bare indices.
void WriteIndex(Platform::BinaryWriter& out, int32_t kind, const SObjectHandle& h) {
    // A handle whose object is gone is written as a null slot, not as the slot it once pointed to.
    WriteSlotIndex(out, kind, h.IsValid() ? h.slot : nullptr);
}

// Looks at the whole car table and stops at the first match; who owns the car or what it is doing
// plays no part.
bool AnyF109() {
    CEnvironment* world = World();
    if (!world)
        return false;
    CObjectTable<CBaseObject>& cars = world->Cars();
    for (int32_t i = 0; i < cars.GetHighWater(); ++i)
        if (const CCar* car = AsCar(cars.At(i)); car && CarTypeNumber(car) == kF109)
            return true;
    return false;
}

} // namespace

CMission22::CMission22() { m_iMissionNumber = 22; }

bool CMission22::Setup() {
    SetUpMission(*this, kTitle, "mission22", "mi22", 3, 32500);
    return true;
}

// Returns true even when level objects are missing: Report names them and the rules that need them
// do nothing.
bool CMission22::Init() {
    CEnvironment* world = World();
    if (!world)
        return true;
    CObjectTable<CBaseObject>& objects = world->Objects();
    // The three lists run in parallel: entry i of each belongs to the same missile, so they must
    // be cleared and filled together.
    m_Missiles.clear();
    m_MissileIds.clear();
    m_MissileArmed.clear();
    for (int32_t i = 0; i < objects.GetHighWater(); ++i) {
        CBaseObject* o = objects.At(i);
        if (!NameIs(o, "Rakete"))
            continue;
        m_Missiles.push_back({objects.Slot(i), o->m_iId});
        m_MissileIds.push_back(o->m_iId);
        m_MissileArmed.push_back(1);
    }
    m_iMissileCount = static_cast<int32_t>(m_Missiles.size());
    FindReactorAndSubmarine();
    // The result isn't tested here because the Report call for the silos below checks the handle
    // itself.
    FindObject("Silos", m_hSilos);
    m_hConsulate = FirstNamed(world->Houses(), "Konsulat");
    m_hReactorSwitch = FirstNamed(objects, "ReaktorSwitch");
    m_hTorpedoSwitch = FirstNamed(objects, "TorpedoSwitch");
    Report(m_hConsulate, "house", "Konsulat");
    Report(m_hReactorSwitch, "object", "ReaktorSwitch");
    Report(m_hTorpedoSwitch, "object", "TorpedoSwitch");
    Report(m_hSilos, "object", "Silos");
    Report(m_hReactor, "scenery", "Reaktor");
    Report(m_hSubmarine, "object of type", "Submarine3");
    return true;
}

// Called by Init and again at the end of Load, because neither handle is part of the saved block.
// Both are emptied first, so a failed search leaves no stale handle.
void CMission22::FindReactorAndSubmarine() {
    CEnvironment* world = World();
    m_hReactor = {};
    m_hSubmarine = {};
    if (!world)
        return;
    m_hReactor = FirstNamed(world->VObjects(), "Reaktor");
    CObjectTable<CBaseObject>& objects = world->Objects();
    // The loop runs on after a match, so with several objects of this type the last one in the
    // table is taken, whereas FirstNamed takes the first.
    for (int32_t i = 0; i < objects.GetHighWater(); ++i)
        if (CBaseObject* o = objects.At(i); TypeIs(o, "Submarine3"))
            m_hSubmarine = {objects.Slot(i), o->m_iId};
}

void CMission22::AddMissionSkills(CBaseObject** unit) {
    CPerson* person = AsPerson(unit ? *unit : nullptr);
    if (!person || person->m_iRole != kRolePlayer)
        return;
    person->AddSkill(GetSkillOf<CSkill_M22_Switch>(), {});
    person->AddSkill(GetSkillOf<CSkill_M22_Disarm>(), {});
    person->AddSkill(GetSkillOf<CSkill_M22_SwitchTorpedo>(), {});
}

// Refuses one case: entering the consulate before the torpedo switch has been tried without the
// code. OnObjectUsed sets that flag, and from then on the house can be entered.
bool CMission22::CanApplySkill(CSkill* skill, CBaseObject** unit, CBaseObject** target) {
    (void)unit;
    if (skill && skill == GetSkillOf<CSkill_EnterHouse>() && IsHandleTarget(target, m_hConsulate) &&
        !m_bTriedWithoutCode) {
        ShowMissionMessage("Sie haben keinen Grund, das Konsulat zu betreten!");
        return false;
    }
    return true;
}

void CMission22::OnAction41(CBaseObject** house, CBaseObject** person) {
    (void)person;
    // Once the code is known a further visit does nothing, so the message appears a single time.
    if (!IsHandleTarget(house, m_hConsulate) || m_bCodeKnown)
        return;
    m_bCodeKnown = 1;
    ShowMissionMessage("Der Code f\xfcr das Waffencontrolterminal lautet 5370.");
}

void CMission22::OnAction95(CBaseObject** unit, CBaseObject** target) {
    (void)unit, (void)target;
    // This flag just keeps the sailor hint in Update quiet; IsAccomplished doesn't ask for it.
    m_bSailorRescued = 1;
}

void CMission22::OnArrest(CBaseObject** unit, CBaseObject** target) { FreeWalkersOnArrest(unit, target); }

// Sorts the used object by handle: reactor switch, torpedo switch, and anything else goes to
// DisarmMissile, which ignores objects that aren't armed missiles.
void CMission22::OnObjectUsed(CBaseObject** unit, CBaseObject** target) {
    (void)unit;
    if (IsHandleTarget(target, m_hReactorSwitch)) {
        ShowMissionMessage("Der Reaktor ist jetzt ausgeschaltet.");
        // Stops both the meltdown countdown and the irradiation in Update, and meets the last
        // condition of IsAccomplished.
        m_bReactorOn = 0;
        PlayMissionVoice("audio/voice/messages/ReaktorAbgeschaltet1.wav");
        return;
    }
    if (IsHandleTarget(target, m_hTorpedoSwitch)) {
        if (!m_bCodeKnown) {
            // The literal is cut after the umlauts because a hex escape swallows all hex digits
            // that follow: the "c" of "chte" and the "ff" of "ffnet" would become part of the
            // character code.
            ShowMissionMessage("Ohne Code k\xf6nnen die Raketensch\xe4"
                               "chte nicht ge\xf6"
                               "ffnet werden.");
            // Opens the way to the code: CanApplySkill lets units into the consulate from now on.
            m_bTriedWithoutCode = 1;
        } else {
            OpenSilos();
        }
        return;
    }
    DisarmMissile(target);
}

// Shows the silos and the missiles that still exist and sets the flag that silences the consulate
// hint. A missing silos object doesn't stop the rest.
void CMission22::OpenSilos() {
    CBaseObject* silos = m_hSilos.Object();
    if (g_pSoundManager)
        g_pSoundManager->PlaySound(kSilosSound, kZone, 0, silos);
    m_bSilosOpen = 1;
    for (const SObjectHandle& h : m_Missiles)
        if (CBaseObject* missile = h.Object())
            missile->m_bVisible = 1;
    if (silos)
        silos->m_bVisible = 1;
    PlayMissionVoice("audio/voice/messages/RaketensilosOffen1.wav");
}

// Finds the missile by comparing object pointers, then hides it and clears its armed entry. The
// entry stays in the lists, so indices and count don't change.
void CMission22::DisarmMissile(CBaseObject** target) {
    // Remembers that this very call disarmed something; without it, using any other object after
    // the last missile would play the closing voice again.
    bool disarmed = false;
    for (int32_t i = 0; i < m_iMissileCount; ++i) {
        CBaseObject* missile = m_Missiles[i].Object();
        if (!missile || !m_MissileArmed[i] || !target || *target != missile)
            continue;
        missile->m_bVisible = 0;
        m_MissileArmed[i] = 0;
        disarmed = true;
        ShowMissionMessage("Rakete entsch\xe4rft!");
    }
    // Once, with the last missile made safe.
    if (disarmed && !AnyMissileArmed())
        PlayMissionVoice("audio/voice/messages/RaketenEntsch\xe4rft1.wav");
}

bool CMission22::AnyMissileArmed() const {
    // False for an empty list, so a level without missiles passes this part of IsAccomplished.
    return std::any_of(m_MissileArmed.begin(), m_MissileArmed.end(), [](uint8_t armed) { return armed != 0; });
}

bool CMission22::Update() {
    if (m_iTicks == kRadiationHintTick &&
        N(CurrentRadioActiveContaminatedCivils) + N(CurrentRadioActiveContaminatedTaskforce) > 0 && !AnyF109())
        PlayMissionVoice("audio/voice/hints/M12_Verstrahlt1.wav");
    // The medic hint comes at 10 injured, the fire hint below at more than 10 fires, that is from
    // 11 on. Their flags keep each from repeating.
    if (!m_bMedicHintPlayed &&
        N(CurrentInjuredCivils) + N(CurrentInjuredRole3) + N(CurrentInjuredTaskforce) >= kMedicHintInjured) {
        m_bMedicHintPlayed = 1;
        PlayMissionVoice("audio/voice/hints/MediHilfe1.wav");
    }
    if (!m_bFireHintPlayed && N(BurningHouses) + N(BurningObjects) > kFireHintBurning) {
        m_bFireHintPlayed = 1;
        PlayMissionVoice("audio/voice/hints/Brandbekaempfung1.wav");
    }
    if (m_iTicks == kSailorHintTick && !m_bSailorRescued)
        PlayMissionVoice("audio/voice/hints/M22_Seeleute1.wav", kHintPlayFlags);
    if (m_iTicks == kConsulateHintTick && !m_bSilosOpen && m_bTriedWithoutCode)
        PlayMissionVoice("audio/voice/hints/M22_Konsulat1.wav", kHintPlayFlags);
    // Both counters only matter up to their bound and rest there.
    if (m_bReactorOn) {
        // Counts down from 18000, which is 15 minutes at 50 ms a tick. Switching the reactor off
        // freezes the value, it doesn't reset it.
        if (m_iMeltdownCountdown > 0)
            --m_iMeltdownCountdown;
        Irradiate();
    }
    // The burning time grows while the submarine's fire state is nonzero and keeps its value when
    // the fire goes out: two fires of 3000 ticks reach the limit of 6000 just as one long fire
    // does.
    if (const CBaseObject* submarine = m_hSubmarine.Object(); submarine && submarine->m_iFireState != 0)
        if (m_iSubmarineBurnTicks < kMissileBurnTicks)
            ++m_iSubmarineBurnTicks;
    return true;
}

void CMission22::Irradiate() {
    // The cast gives null for an empty handle as well as for an object of another class, and then
    // nobody is exposed.
    const CVObject* reactor = dynamic_cast<const CVObject*>(m_hReactor.Object());
    if (reactor)
        ExposeAround(static_cast<float>(reactor->m_iCenterX), static_cast<float>(reactor->m_iCenterY), kRadiationRange,
                     kExposurePerTick, kRadioactive);
}

bool CMission22::MissileExploded() const {
    // A missile counts as exploded when its handle has a slot but the slot is now empty. Handles
    // that never got a slot are left out, or a failed lookup would lose the mission.
    return std::any_of(m_Missiles.begin(), m_Missiles.end(), [](const SObjectHandle& h) { return h.slot && !*h.slot; });
}

// Besides answering, this sets off the missiles: at 6000 burn ticks it gives those still armed an
// explode action, and it reports failure once a missile's slot is empty. A single dead civilian or
// a finished countdown fails at once.
bool CMission22::IsFailed() {
    if (m_iMeltdownCountdown <= 0 || DeadCivils > 0)
        return true;
    if (m_iSubmarineBurnTicks < kMissileBurnTicks)
        return false;
    for (int32_t i = 0; i < m_iMissileCount; ++i) {
        CBaseObject** slot = m_Missiles[i].slot;
        if (slot && *slot && m_MissileArmed[i]) {
            // Cleared so that the next call skips this missile; otherwise ClearActions would wipe
            // the explode action and queue it anew on each call.
            m_MissileArmed[i] = 0;
            (*slot)->ClearActions();
            (*slot)->AddAction(0, kActExplode);
        }
    }
    return MissileExploded();
}

bool CMission22::IsAccomplished() {
    // Clamping matters here: counters of 1 and -1 would otherwise add up to 0 and hide an injured
    // person.
    if (N(CurrentInjuredCivils) + N(CurrentInjuredRole3) + N(CurrentInjuredTaskforce) +
            N(CurrentRadioActiveContaminatedCivils) + N(CurrentRadioActiveContaminatedTaskforce) >
        0)
        return false;
    if (N(BurningHouses) + N(BurningObjects) > 0 || AnyMissileArmed())
        return false;
    return !m_bReactorOn;
}

// Tests in the same order as IsFailed, so the meltdown is named when several causes hold. The last
// text is for an end that none of them explains.
const char* CMission22::GetFailureText() {
    if (m_iMeltdownCountdown <= 0)
        return "Es ist zu einer Kernschmelze gekommen";
    if (DeadCivils > 0)
        return "Es sind zu viele Menschen ums Leben gekommen";
    if (m_iSubmarineBurnTicks >= kMissileBurnTicks && MissileExploded())
        return "Die Raketen sind explodiert";
    return "Cheat";
}

int32_t CMission22::GetScore() {
    // Whole minutes count: up to minute 25 gives (35 - 25) * 5 = 50, minute 30 gives 25, and from
    // minute 35 on it is 0.
    const int32_t timePoints = std::clamp((35 - m_iTicks / 1200) * 5, 0, 50);
    const int32_t moneyPoints = MoneyPoints(*this, 22500, 200);
    return timePoints + moneyPoints;
}

bool CMission22::Save(Platform::BinaryWriter& out) {
    if (!CBaseMission::Save(out))
        return false;
    out.I32(m_iMissileCount);
    for (int32_t i = 0; i < m_iMissileCount; ++i) {
        // Pairs the slot with the id from the parallel list, which keeps its value whatever
        // happens to the missile.
        SaveObjectHandle({m_Missiles[i].slot, m_MissileIds[i]}, out);
        out.U8(m_MissileArmed[i]);
    }
    WriteIndex(out, kKindHouse, m_hConsulate);
    WriteIndex(out, kKindObject, m_hReactorSwitch);
    WriteIndex(out, kKindObject, m_hTorpedoSwitch);
    out.U8(m_bCodeKnown);
    WriteIndex(out, kKindObject, m_hSilos);
    out.I32(m_iSubmarineBurnTicks);
    out.U8(m_bReactorOn);
    out.U8(m_bSilosOpen);
    out.I32(m_iMeltdownCountdown);
    // Not in the original block: without them a loaded game refuses the consulate again.
    WriteMissionTrailer(out, kTrailerVersion);
    out.U8(m_bTriedWithoutCode);
    out.U8(m_bSailorRescued);
    out.U8(m_bFireHintPlayed);
    out.U8(m_bMedicHintPlayed);
    return !out.Failed();
}

bool CMission22::Load(Platform::BinaryReader& in) {
    if (!CBaseMission::Load(in))
        return false;
    // The count is read against kMaxObjects before it sizes the three lists.
    if (!ReadSavedCount(in, kMaxObjects, m_iMissileCount))
        return false;
    const size_t count = static_cast<size_t>(m_iMissileCount);
    // Entries start as empty handle, id -1 and unarmed, so they are defined even if the stream
    // fails midway through the loop.
    m_Missiles.assign(count, {});
    m_MissileIds.assign(count, -1);
    m_MissileArmed.assign(count, 0);
    for (size_t i = 0; i < count && !in.Failed(); ++i) {
        LoadObjectHandle(m_Missiles[i], in);
        m_MissileIds[i] = m_Missiles[i].id;
        m_MissileArmed[i] = in.U8() != 0 ? 1 : 0;
    }
    m_hConsulate = ReadSlotHandle(in, kKindHouse);
    m_hReactorSwitch = ReadSlotHandle(in, kKindObject);
    m_hTorpedoSwitch = ReadSlotHandle(in, kKindObject);
    m_bCodeKnown = in.U8();
    m_hSilos = ReadSlotHandle(in, kKindObject);
    m_iSubmarineBurnTicks = in.I32();
    m_bReactorOn = in.U8();
    m_bSilosOpen = in.U8();
    m_iMeltdownCountdown = in.I32();
    if (in.Failed())
        return false;
    const int32_t version = ReadMissionTrailer(in, kTrailerVersion);
    if (version < 0)
        return false;
    // A block of version 0 has no flags to read, so they must be cleared here and not keep values
    // from the running game.
    m_bTriedWithoutCode = m_bSailorRescued = m_bFireHintPlayed = m_bMedicHintPlayed = 0;
    if (version >= 1) {
        m_bTriedWithoutCode = in.U8();
        m_bSailorRescued = in.U8();
        m_bFireHintPlayed = in.U8();
        m_bMedicHintPlayed = in.U8();
        if (in.Failed())
            return false;
    }
    FindReactorAndSubmarine();
    return true;
}
