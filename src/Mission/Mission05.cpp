/*
 * Runs mission 5 on top of CBaseMission: while the oil still flows, Update keeps the oil patches
 * and pipes supplied with fuel and heat and counts down to the moment "Bumm" is set alight. Init
 * looks up the named units and fills four lists of object-table slots; OnObjectUsed ends the
 * supply, after which Update returns at once. IsAccomplished and IsFailed judge the mission from
 * those lists, the worker's handle and the casualty and fire counters. Save writes handles,
 * countdown and flags but not the lists, so Load builds them again by name.
 */
#include "Mission/Mission05.h"

#include "Base/ConsoleOut.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionHelpers.h"
#include "Mission/MissionSaveHelpers.h"
#include "Platform/Stream.h"
#include "Platform/Text.h"
#include "Skill/ObjectMissionSkills.h"
#include "Skill/SkillRegistry.h"
#include "Units/Fire.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "Units/UnitKinds.h"
#include "World/Environment/Environment.h"
#include "World/HelpSys.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr const char* kTitle = "Ölpipeline in Flammen!";
// At 1200 ticks a minute, the rate GetScore uses, this is eight minutes: two minutes before the
// ignition.
constexpr int32_t kHintTick = 9600;
constexpr int32_t kBummHeat = 1000000;
constexpr int32_t kFeedEnergy = 12000000;
constexpr int32_t kFeedHeat = 5000;
// The plant's animation plays once more and stops.
constexpr int32_t kPlayOnceMore = 3;

// The variable exists for its initializer, which registers the creator of mission 5 without a call
// from elsewhere.
[[maybe_unused]] const bool g_bRegistered = RegisterMissionClass(5, []() -> CBaseMission* { return new CMission05; });

CBaseObject* At(CBaseObject** slot) { return slot ? *slot : nullptr; }

// Written as the id followed by the table index, or the single value -1 for none.
void SaveIdThenIndex(const SObjectHandle& h, int32_t kind, Platform::BinaryWriter& out) {
    CEnvironment* world = GetGameWorld();
    // The -1 stands alone with no index after it. LoadIdThenIndex counts on that to know whether a
    // second value follows.
    if (!h.IsValid() || !world) {
        out.I32(-1);
        return;
    }
    out.I32(h.id);
    out.I32(world->GetIndexInTable(kind, h.id));
}

// The second value is there only after an id other than -1.
void LoadIdThenIndex(SObjectHandle& h, int32_t kind, Platform::BinaryReader& in) {
    h = {};
    const int32_t id = in.I32();
    if (id == -1 || in.Failed())
        return;
    h.slot = ReadSlotIndex(in, kind);
    // When the index gives no slot, the id is dropped too, so the handle is either complete or
    // empty.
    h.id = h.slot ? id : -1;
}

} // namespace

CMission05::CMission05() { m_iMissionNumber = 5; }

bool CMission05::Setup() {
    SetUpMission(*this, kTitle, "mission05", "mi05", 4, 20000);
    return true;
}

bool CMission05::Init() {
    if (!FindPerson("Arbeiter", m_hWorker))
        ConsolePrint("Person 'Arbeiter' missing!");
    SObjectHandle sw;
    if (!FindObject("switch_1", sw))
        ConsolePrint("Object 'switch_1' missing!");
    m_hSwitch = sw.slot;
    BuildGroups();
    if (m_ppTanks.empty())
        ConsolePrint("No tank-objects found");
    if (m_ppPipes.empty())
        ConsolePrint("No pipeline found");
    // Without "Bumm" nothing is set on fire at ten minutes.
    if (!FindObject("Bumm", m_hBumm))
        ConsolePrint("Object 'Bumm' missing!");
    m_iIgnitionCountdown = kIgnitionTicks;
    return true;
}

void CMission05::BuildGroups() {
    // Emptying the lists first lets Load call this on a mission that already has them, without
    // entering a slot twice.
    m_ppTanks.clear();
    m_ppPipes.clear();
    m_ppOil.clear();
    m_ppPlants.clear();
    CEnvironment* world = GetCurrentWorld();
    if (!world)
        return;
    CObjectTable<CBaseObject>& objects = world->Objects();
    const std::pair<const char*, std::vector<CBaseObject**>*> groups[] = {
        {"Tank", &m_ppTanks}, {"Pipe", &m_ppPipes}, {"Oel", &m_ppOil}, {"Anlage", &m_ppPlants}};
    for (int32_t i = 0; i < objects.GetHighWater(); ++i) {
        const CBaseObject* o = objects.At(i);
        if (!o)
            continue;
        // The whole name must match, letter case aside: "PIPE" joins m_ppPipes, "Pipe2" joins no
        // list.
        for (const auto& [name, list] : groups)
            if (Platform::EqualsNoCase(o->m_pName, name))
                list->push_back(objects.Slot(i));
    }
}

bool CMission05::AnyBurning(const std::vector<CBaseObject**>& group) {
    return std::any_of(group.begin(), group.end(), [](CBaseObject** slot) {
        const CBaseObject* o = At(slot);
        return o && o->m_iFireState != 0;
    });
}

void CMission05::AddMissionSkills(CBaseObject** unit) {
    CPerson* person = AsPerson(At(unit));
    const CPersonType* type = person ? person->GetPersonType() : nullptr;
    if (!type)
        return;
    // The person's type decides, not the person's own name, and the skill goes to these three
    // types.
    for (const char* name : {"Firefighter", "Firefighter2", "Firefighter3"}) {
        if (Platform::EqualsNoCase(type->m_pName, name)) {
            if (CSkill* skill = GetSkillOf<CSkill_M05_Switch>())
                person->AddSkill(skill, {});
            return;
        }
    }
}

void CMission05::OnObjectUsed(CBaseObject** unit, CBaseObject** target) {
    (void)unit;
    const CBaseObject* used = At(target);
    const CBaseObject* sw = At(m_hSwitch);
    // Objects are compared by id, and the flag makes a second use of the switch do nothing.
    if (m_bOilSupplyOff || !used || !sw || used->m_iId != sw->m_iId)
        return;
    PlayMissionVoice("audio/voice/messages/Pipeline1.wav");
    m_bOilSupplyOff = 1;
    if (g_pHelpSys)
        g_pHelpSys->ShowMessage("Die Ölzufuhr ist jetzt abgeschaltet", 3000, 1);
    for (CBaseObject** slot : m_ppPlants)
        if (CBaseObject* plant = At(slot))
            plant->m_iPlayMode = kPlayOnceMore;
}

bool CMission05::Update() {
    // Switching off ends the hint, the countdown and the feeding together, so "Bumm" is not
    // ignited afterwards.
    if (m_bOilSupplyOff)
        return true;
    if (m_iTicks == kHintTick)
        PlayMissionVoice("audio/voice/hints/M05_Oel1.wav", 1);
    // The countdown runs on below 0 after the ignition, and rests at the int floor.
    if (m_iIgnitionCountdown > INT32_MIN && --m_iIgnitionCountdown == 0) {
        if (CBaseObject* bumm = m_hBumm.Object())
            ReceiveHeat(*bumm, bumm->m_fPosX, bumm->m_fPosY, kBummHeat);
    }
    // Energy and heat are set back to fixed levels, not added to, so whatever the fire used up
    // since the last tick is made good.
    for (const std::vector<CBaseObject**>* group : {&m_ppOil, &m_ppPipes}) {
        for (CBaseObject** slot : *group) {
            if (CBaseObject* o = At(slot)) {
                o->m_iEnergy = kFeedEnergy;
                o->m_iHeat = kFeedHeat;
            }
        }
    }
    return true;
}

bool CMission05::IsAccomplished() {
    // The flag stays set once the worker's handle has stopped being valid, and it is saved with
    // the game.
    if (!m_bWorkerGone && !m_hWorker.IsValid())
        m_bWorkerGone = 1;
    return m_bWorkerGone && BurningHouses <= 0 && BurningObjects <= 0;
}

bool CMission05::IsFailed() {
    return DeadCivils > 0 || DeadTaskforce > 0 || AnyBurning(m_ppPlants) || AnyBurning(m_ppTanks) || BurningHouses > 0;
}

// The tests follow the order in which the reasons take precedence: with a death and a burning
// tank, the deaths are named. A new condition in IsFailed needs its text here, or the player sees
// the last line.
const char* CMission05::GetFailureText() {
    if (DeadCivils > 0 || DeadTaskforce > 0)
        return "Es hat Tote gegeben";
    if (AnyBurning(m_ppPlants))
        return "Die Förderanlage ist in Brand geraten";
    if (AnyBurning(m_ppTanks))
        return "Einer der Öltanks ist in Brand geraten";
    if (BurningHouses > 0)
        return "Ein Gebäude hat Feuer gefangen";
    return "Cheat";
}

int32_t CMission05::GetScore() {
    const int32_t minutes = m_iTicks / 1200;
    // Full marks last up to minute 20, then 5 points go per minute: 25 minutes give (30 - 25) * 5
    // = 25, and from 30 minutes on it is 0.
    const int32_t timePoints = std::clamp((30 - minutes) * 5, 0, 50);
    const int32_t moneyPoints = MoneyPoints(*this, 15650, 87);
    // With 60 money points, two lost vehicles and 25 minutes, the score is 60 - 30 + 25 = 55.
    const int32_t penalty = 15 * std::max(DestroyedApplicationVehicles, 0);
    return std::max(moneyPoints - penalty + timePoints, 0);
}

bool CMission05::Save(Platform::BinaryWriter& out) {
    if (!CBaseMission::Save(out))
        return false;
    // Load reads these values in the same order and widths; a change to one side needs the same
    // change to the other.
    WriteSlotIndex(out, kKindObject, m_hSwitch);
    SaveIdThenIndex(m_hWorker, kKindPerson, out);
    SaveIdThenIndex(m_hBumm, kKindObject, out);
    out.I32(m_iIgnitionCountdown);
    out.U8(m_bWorkerGone);
    out.U8(m_bOilSupplyOff);
    return !out.Failed();
}

bool CMission05::Load(Platform::BinaryReader& in) {
    if (!CBaseMission::Load(in))
        return false;
    m_hSwitch = ReadSlotIndex(in, kKindObject);
    LoadIdThenIndex(m_hWorker, kKindPerson, in);
    LoadIdThenIndex(m_hBumm, kKindObject, in);
    m_iIgnitionCountdown = in.I32();
    m_bWorkerGone = in.U8();
    m_bOilSupplyOff = in.U8();
    if (in.Failed())
        return false;
    // The lists hold addresses of table slots, which mean nothing in a savegame, so they are
    // collected anew from the object table.
    BuildGroups();
    return true;
}
