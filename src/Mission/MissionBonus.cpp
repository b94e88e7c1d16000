/*
 * Runs the alien mission as a set of callbacks around one alien count and a few once-only flags.
 * Init finds the aliens by name, delays their start and counts them; that count is the goal
 * IsAccomplished measures injured hostile persons against. Update handles the two events tied to a
 * tick, while the path, action and shot callbacks set the escape flag, push aliens or play hints.
 * Save and Load carry the count and flags, so a loaded game keeps its goal and does not repeat
 * hints already given.
 */
#include "Mission/MissionBonus.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Base/Helper.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionHelpers.h"
#include "Platform/Stream.h"
#include "Platform/Text.h"
#include "Units/Person/Person.h"
#include "Units/UnitKinds.h"
#include "World/BaseObject.h"
#include "World/Environment/Environment.h"
#include "World/Path.h"

#include <algorithm>

namespace {

constexpr const char* kTitle = "Angriff aus dem All: sie kommen!";
constexpr int32_t kTrack = 6;
constexpr int32_t kAlienMode = 6;
constexpr int32_t kPushSlot = 5;
constexpr int32_t kPushWeight = 40;

// The initialiser is run for its side effect, the registration; nothing here reads the flag, hence
// maybe_unused.
[[maybe_unused]] const bool g_bRegistered =
    RegisterMissionClass(kBonusMission, []() -> CBaseMission* { return new CMissionBonus; });

// Filters by mode, not by name: the result is null unless the slot holds a person in kAlienMode,
// so callers need only one test.
CPerson* AlienIn(CBaseObject** slot) {
    CPerson* person = AsPerson(slot ? *slot : nullptr);
    return person && person->m_iMode == kAlienMode ? person : nullptr;
}

} // namespace

CMissionBonus::CMissionBonus() { m_iMissionNumber = kBonusMission; }

bool CMissionBonus::Setup() {
    SetTitle(kTitle);
    SetLevelName("missionbonus");
    SetVideoName(nullptr);
    m_iBudget = -1;
    m_iCountdown = 0;
    m_bCountdownOn = 0;
    m_iCDTrack = kTrack;
    return true;
}

bool CMissionBonus::Init() {
    if (CEnvironment* world = GetCurrentWorld()) {
        CObjectTable<CBaseObject>& persons = world->Persons();
        for (int32_t i = 0; i < persons.GetHighWater(); ++i) {
            CPerson* person = AsPerson(persons.At(i));
            if (!person)
                continue;
            // Names are compared without regard to case. The old actions are cleared before the
            // wait is added, and the wait grows with the number, so A1 gets 10000 and A3 gets
            // 30000. Only persons found here count: with three of them, three injured hostile
            // persons win the mission.
            for (int32_t n = 1; n <= 4; ++n) {
                if (!Platform::EqualsNoCase(person->m_pName, FormatName("A%d", n).c_str()))
                    continue;
                person->ClearActions();
                person->AddAction(0, kActWait, ActionArgs().Int(10000 * n));
                person->m_bInvulnerable = 1;
                ++m_iAlienCount;
                break;
            }
        }
    }
    m_bSeenHintDone = m_bDestroyHintDone = m_bFirearmsHintDone = 0;
    return true;
}

bool CMissionBonus::Update() {
    // Both events test for equality, so each fires only on its exact tick.
    if (m_iTicks == kRedirectEndTick)
        if (CEnvironment* world = GetCurrentWorld())
            for (CPath* path : world->m_Paths)
                if (path)
                    path->m_bTraffic = 0;
    if (m_iTicks == kShipHintTick)
        PlayMissionVoice("audio/voice/hints/MB_Schiff1.wav");
    return true;
}

bool CMissionBonus::OnPathPointReached(CBaseObject** person) {
    if (!AlienIn(person))
        return true;
    // One alien is enough: IsFailed reads this flag, and nothing but Load sets it again.
    m_bAliensEscaped = 1;
    return false;
}

void CMissionBonus::OnAction68(CBaseObject** alien, CBaseObject** unit) {
    CEnvironment* world = GetCurrentWorld();
    if (!AlienIn(alien) || !unit || !*unit || !world)
        return;
    const CBaseObject* slayer = *unit;
    // The circle is centred on the slayer, not on the alien. Each push vector starts from that
    // alien's own position cut to whole numbers, so 512.7 becomes 512.
    for (CBaseObject** h : world->GetObjectsInRadius(slayer->m_fPosX, slayer->m_fPosY, kPushRadius, 0))
        if (CPerson* near = AlienIn(h))
            near->AddPushVector(kPushSlot, static_cast<float>(TruncToInt(near->m_fPosX)),
                                static_cast<float>(TruncToInt(near->m_fPosY)), kPushWeight);
    PlayMissionVoice("audio/voice/messages/AlienEx2.wav");
}

void CMissionBonus::OnAction66(CBaseObject** unit, CBaseObject** target) {
    (void)unit;
    const CBaseObject* attacked = target ? *target : nullptr;
    if (!attacked)
        return;
    // Houses and other targets have separate flags, so each hint plays once, in either order.
    const bool house = attacked->m_iKind == kKindHouse;
    if (!m_bSeenHintDone && !house) {
        PlayMissionVoice("audio/voice/hints/MB_Gesehen1.wav");
        m_bSeenHintDone = 1;
    }
    if (!m_bDestroyHintDone && house) {
        PlayMissionVoice("audio/voice/hints/MB_Vernichten1.wav");
        m_bDestroyHintDone = 1;
    }
}

void CMissionBonus::OnShoot(CBaseObject** unit, CBaseObject** person) {
    (void)unit;
    const CPerson* hit = AsPerson(person ? *person : nullptr);
    // Tests the role rather than the alien mode, so any hostile person who is shot uses up the
    // hint.
    if (m_bFirearmsHintDone || !hit || hit->m_iRole != kRoleHostile)
        return;
    PlayMissionVoice("audio/voice/hints/MB_Schusswaffen1.wav");
    m_bFirearmsHintDone = 1;
}

bool CMissionBonus::IsFailed() { return m_bAliensEscaped != 0; }

// Won once the count reaches the aliens: a hostile person hurt besides them must not make
// the mission unwinnable.
bool CMissionBonus::IsAccomplished() { return std::max(InjuredGangsters, 0) >= m_iAlienCount; }

const char* CMissionBonus::GetFailureText() { return m_bAliensEscaped ? "Die Aliens sind entkommen" : "Cheat benutzt"; }

bool CMissionBonus::Save(Platform::BinaryWriter& out) {
    if (!CBaseMission::Save(out))
        return false;
    // Load must read these fields in the same order and widths, after the base class's part.
    out.U8(m_bAliensEscaped);
    out.I32(m_iAlienCount);
    out.U8(m_bSeenHintDone);
    out.U8(m_bDestroyHintDone);
    out.U8(m_bFirearmsHintDone);
    return !out.Failed();
}

bool CMissionBonus::Load(Platform::BinaryReader& in) {
    if (!CBaseMission::Load(in))
        return false;
    m_bAliensEscaped = in.U8();
    m_iAlienCount = in.I32();
    m_bSeenHintDone = in.U8();
    m_bDestroyHintDone = in.U8();
    m_bFirearmsHintDone = in.U8();
    return !in.Failed();
}
