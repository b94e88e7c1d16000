/*
 * Runs a mission built around one countdown. Init takes the house object off the map and starts
 * the countdown, each Update takes a tick off it, and at zero ExplodeHouse puts the object back in
 * its remembered place and plays its animation. Using the switch object leads through OnObjectUsed
 * to SwitchGasOff, whose flag halts the countdown for the rest of the mission. The win, loss and
 * score checks read the base class's counters next to the mission's own flags; IsFailed and
 * GetFailureText test the same conditions and have to change together, as do the field orders of
 * Save and Load.
 */
#include "Mission/Mission16.h"

#include "Base/Log.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionHelpers.h"
#include "Platform/Stream.h"
#include "Platform/Text.h"
#include "Skill/ObjectMissionSkills.h"
#include "Skill/SkillRegistry.h"
#include "Sound/SoundManager.h"
#include "Units/Object/Object.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "Units/UnitKinds.h"
#include "World/Environment/Environment.h"
#include "World/HelpSys.h"
#include "World/WaitPoint.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kSource = "src/Mission/Mission16";
constexpr const char* kEscapePoint = "escapepoint";
constexpr int32_t kTicksPerSecond = 20;
constexpr int32_t kMedicHintSeconds = 600;
// At 20 ticks a second the countdown of 10000 ticks lasts 500 seconds, so this hint comes about 80
// seconds before the explosion.
constexpr int32_t kGasHintSeconds = 420;
constexpr int32_t kFiresForHint = 13;
constexpr int32_t kInjuredForHint = 2;
// Negative coordinates lie off the map: the house stays in the world, with its handle in use, but
// out of sight until it explodes.
constexpr float kHouseHide = -50.0f;
constexpr int32_t kPlayOnce = 3;
// The frame of the explosion at which the house counts as gone.
constexpr int32_t kExplodedFrame = 9;
constexpr int32_t kSwitchSound = 98;
constexpr int32_t kZone = 3;

// The constant exists for its initialiser, which registers the factory for mission 16 at program
// start. Nothing reads the value, hence maybe_unused.
[[maybe_unused]] const bool g_bRegistered = RegisterMissionClass(16, []() -> CBaseMission* { return new CMission16; });

CObject* Thing(const SObjectHandle& h) { return AsThing(h.Object()); }

} // namespace

CMission16::CMission16() { m_iMissionNumber = 16; }

bool CMission16::Setup() {
    SetUpMission(*this, "Gasexplosion!", "mission16", "mi16", 3, 16000);
    return true;
}

bool CMission16::Init() {
    if (!FindLevelPerson(kSource, "gangster_1", m_hGangster))
        return false;
    SetDisplayName(m_hGangster.Object(), "Entflohener");
    if (!FindLevelObject(kSource, "switch_1", m_hSwitch) || !FindLevelObject(kSource, "house_explo", m_hHouseExplosion))
        return false;
    m_pEscapePoint = FindLevelWaitPoint(nullptr, kEscapePoint);
    if (!m_pEscapePoint) {
        ReportError(kSource, __LINE__, 0, "Can'f find waitpoint \"escapepoint\"");
        return false;
    }
    CBaseObject* house = m_hHouseExplosion.Object();
    // The place has to be read before SetPosition moves the house away, because ExplodeHouse puts
    // it back from these two fields. The cast drops the fraction: a house at 812.7 returns at 812.
    m_iHouseX = static_cast<int32_t>(house->m_fPosX);
    m_iHouseY = static_cast<int32_t>(house->m_fPosY);
    house->SetPosition(kHouseHide, kHouseHide, false, 0);
    house->m_iPlayMode = 0;
    if (CObject* thing = AsThing(house))
        thing->m_iFrame = 0;
    m_bExploded = 0;
    m_bGasOff = 0;
    m_bMedicHintPlayed = m_bFiresHintPlayed = m_bGasHintPlayed = 0;
    m_iExplosionCountdown = kExplosionTicks;
    return true;
}

void CMission16::AddMissionSkills(CBaseObject** unit) {
    CPerson* person = AsPerson(unit ? *unit : nullptr);
    const CPersonType* type = person ? person->GetPersonType() : nullptr;
    if (!type)
        return;
    // Only these three type names get the skill, compared without regard to case; the first match
    // ends the search, and a person without a type was turned away above.
    for (const char* name : {"Firefighter", "Firefighter2", "Firefighter3"}) {
        if (Platform::EqualsNoCase(type->m_pName, name)) {
            if (CSkill* skill = GetSkillOf<CSkill_M16_SwitchGasSupply>())
                person->AddSkill(skill, {});
            return;
        }
    }
}

void CMission16::OnObjectUsed(CBaseObject** unit, CBaseObject** target) {
    (void)unit;
    const CBaseObject* used = target ? *target : nullptr;
    if (used && Platform::EqualsNoCase(used->GetName(), "switch_1"))
        SwitchGasOff();
}

void CMission16::SwitchGasOff() {
    // Either outcome is final: after the explosion the switch does nothing, and a second use
    // cannot repeat the message, the sound and the voice.
    if (m_bGasOff || m_bExploded)
        return;
    m_bGasOff = 1;
    if (g_pHelpSys)
        g_pHelpSys->ShowMessage("Gas abgestellt!", 4000, 1);
    // Renamed so that it no longer answers to "switch_1".
    if (CBaseObject* sw = m_hSwitch.Object())
        sw->SetName("xxx");
    if (g_pSoundManager)
        g_pSoundManager->PlaySound(kSwitchSound, kZone, 0, nullptr);
    PlayMissionVoice("audio/voice/messages/Explosionsgefahr1.wav");
}

// Starts the blast but does not lose the mission yet: HouseBlownUp waits for frame 9 of the
// animation that starts here at frame 0, so the player sees the explosion first.
void CMission16::ExplodeHouse() {
    m_bExploded = 1;
    CBaseObject* house = m_hHouseExplosion.Object();
    if (!house)
        return;
    house->SetPosition(static_cast<float>(m_iHouseX), static_cast<float>(m_iHouseY), false, 0);
    house->m_iPlayMode = kPlayOnce;
    if (CObject* thing = AsThing(house))
        thing->m_iFrame = 0;
}

bool CMission16::Update() {
    const int32_t seconds = m_iTicks / kTicksPerSecond;
    if (!m_bMedicHintPlayed && seconds >= kMedicHintSeconds) {
        // The first two counters are added before the clamp at 0, so 3 and -1 count as 2; the
        // taskforce is clamped by itself and cannot lower the sum.
        const int32_t injured =
            std::max(CurrentInjuredCivils + CurrentInjuredRole3, 0) + std::max(CurrentInjuredTaskforce, 0);
        if (injured >= kInjuredForHint) {
            PlayMissionVoice("audio/voice/hints/MediHilfe1.wav");
            m_bMedicHintPlayed = 1;
        }
    }
    if (!m_bFiresHintPlayed && BurningObjects >= kFiresForHint) {
        PlayMissionVoice("audio/voice/hints/Braende1.wav");
        m_bFiresHintPlayed = 1;
    }
    if (!m_bGasHintPlayed && seconds >= kGasHintSeconds) {
        // Leaving here skips only the countdown below, which does not run with the gas off anyway.
        // The hint flag stays 0, so this branch is taken again on later ticks.
        if (m_bGasOff)
            return true;
        PlayMissionVoice("audio/voice/hints/M16_Gas1.wav");
        m_bGasHintPlayed = 1;
    }
    // A countdown of 0 has already fired and must not fire again, also after loading. Started at
    // 10000, it sets off the explosion on the 10000th tick.
    if (!m_bGasOff && !m_bExploded && m_iExplosionCountdown != 0) {
        if (--m_iExplosionCountdown <= 0) {
            m_iExplosionCountdown = 0;
            ExplodeHouse();
        }
    }
    return true;
}

bool CMission16::IsGangsterOutsideEscapePoint() const {
    const CPerson* gangster = AsPerson(m_hGangster.Object());
    // With no gangster, no wait point or a gangster linked to someone by leading, the answer is
    // true, so a caught man can be led through the escape point without losing the mission.
    if (!gangster || !m_pEscapePoint || gangster->GetLeader() || gangster->GetLed())
        return true;
    const double dx = gangster->m_fPosX - m_pEscapePoint->m_iX, dy = gangster->m_fPosY - m_pEscapePoint->m_iY;
    // The radius loses its fraction and its edge counts as outside: with a radius of 60.9 a
    // distance of 60 is already outside.
    return std::sqrt(dx * dx + dy * dy) >= static_cast<int32_t>(m_pEscapePoint->m_fRadius);
}

bool CMission16::HouseBlownUp() const {
    const CObject* house = Thing(m_hHouseExplosion);
    return m_bExploded && house && house->m_iFrame >= kExplodedFrame;
}

// Catching the gangster is not enough: his handle has to have become invalid, so he must be out of
// the level.
bool CMission16::IsAccomplished() {
    return BurningObjects <= 0 && BurningHouses <= 0 && CurrentInjuredCivils <= 0 && CurrentInjuredTaskforce <= 0 &&
           !m_hGangster.IsValid();
}

bool CMission16::IsFailed() {
    return !IsGangsterOutsideEscapePoint() || DeadCivils > 0 || DeadTaskforce > 0 || InjuredGangsters > 0 ||
           DeadGangsters > 0 || HouseBlownUp();
}

// The first condition that holds gives the text, so deaths hide an injured gangster and both hide
// the explosion.
const char* CMission16::GetFailureText() {
    if (!IsGangsterOutsideEscapePoint())
        return "Gangster ist entkommen";
    if (DeadCivils > 0 || DeadTaskforce > 0 || DeadGangsters > 0)
        return "Es hat zuviele Tote gegeben";
    if (InjuredGangsters > 0)
        return "Es hat zuviele Verletzte gegeben";
    if (HouseBlownUp())
        return "Das Nachbarhaus der Polizeiwache ist explodiert";
    return "Unbekannt";
}

int32_t CMission16::GetScore() {
    const int32_t minutes = m_iTicks / kTicksPerSecond / 60;
    // Up to 20 minutes earn the full 50 points, 25 minutes earn 25, and from 30 minutes on there
    // are none.
    const int32_t timePoints = std::clamp((30 - minutes) * 5, 0, 50);
    const int32_t moneyPoints = MoneyPoints(*this, 10700, 106);
    // Counted wide: the counts come from the savegame too.
    const int64_t penalty =
        15 * (int64_t{std::max(DestroyedCivilCars, 0)} + int64_t{std::max(DestroyedApplicationVehicles, 0)});
    return static_cast<int32_t>(std::clamp<int64_t>(moneyPoints - penalty + timePoints, 0, 100));
}

bool CMission16::Save(Platform::BinaryWriter& out) {
    if (!CBaseMission::Save(out))
        return false;
    SavePersonHandle(m_hGangster, out);
    out.U8(m_bGasOff);
    SaveObjectHandle(m_hSwitch, out);
    out.I32(m_iExplosionCountdown);
    out.I32(m_iHouseX);
    out.I32(m_iHouseY);
    SaveObjectHandle(m_hHouseExplosion, out);
    out.U8(m_bExploded);
    out.U8(m_bMedicHintPlayed);
    out.U8(m_bFiresHintPlayed);
    out.U8(m_bGasHintPlayed);
    return !out.Failed();
}

// Reads the fields in the order Save wrote them. The checks and the lookup between them take
// nothing from the stream, so the three hint flags still follow directly after m_bExploded.
bool CMission16::Load(Platform::BinaryReader& in) {
    if (!CBaseMission::Load(in))
        return false;
    LoadPersonHandle(m_hGangster, in);
    m_bGasOff = in.U8();
    LoadObjectHandle(m_hSwitch, in);
    m_iExplosionCountdown = in.I32();
    m_iHouseX = in.I32();
    m_iHouseY = in.I32();
    LoadObjectHandle(m_hHouseExplosion, in);
    m_bExploded = in.U8();
    // The countdown runs from its start down to 0 and stops there.
    if (m_iExplosionCountdown < 0 || m_iExplosionCountdown > kExplosionTicks)
        in.Fail();
    if (in.Failed())
        return false;
    // The wait point is a bare pointer into the level and is not part of the block, so it is
    // looked up again by name.
    m_pEscapePoint = FindLevelWaitPoint(nullptr, kEscapePoint);
    if (!m_pEscapePoint)
        return false;
    m_bMedicHintPlayed = in.U8();
    m_bFiresHintPlayed = in.U8();
    m_bGasHintPlayed = in.U8();
    return !in.Failed();
}
