/*
 * Runs a mission in two phases, split by a meteorite impact at a fixed tick. Init draws the side
 * to be hit and looks up the scenery zones and pick-up places; until the impact, paramedics fetch
 * patients one by one and a counter per hospital falls. Update then starts MeteoriteImpact, which
 * strikes whatever stands in the zones, swaps the level and finds the crater and its smoke. After
 * that Update steers the dust, and the mission can be won. m_bImpacted separates the phases, also
 * in the layout that Save writes and Load reads.
 */
#include "Mission/Mission03.h"

#include "Action/Actions/CareActions.h"
#include "Action/Actions/EffectActions.h"
#include "Base/Helper.h"
#include "Base/Log.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionHelpers.h"
#include "Mission/MissionSaveHelpers.h"
#include "Platform/Clock.h"
#include "Platform/Random.h"
#include "Platform/Stream.h"
#include "Platform/Text.h"
#include "Shell/Shell.h"
#include "Skill/ObjectMissionSkills.h"
#include "Skill/SkillRegistry.h"
#include "Skill/WreckMissionSkills.h"
#include "Sound/VideoPlayer.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "Units/Emitter.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "Units/UnitKinds.h"
#include "World/BaseObject.h"
#include "World/BaseType.h"
#include "World/Environment/Environment.h"
#include "World/HelpSys.h"
#include "World/TypeHolder.h"
#include "World/VObject.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr const char* kSource = "src/Mission/Mission03";
constexpr int32_t kFirefighterRope = 54;
constexpr int32_t kParamedic = 62;
constexpr int32_t kPatientHealth = 1000000;
constexpr int8_t kPatientDirection = 6;
constexpr int32_t kFreeRadius = 200;
constexpr int32_t kAllSides = 15;
constexpr int32_t kPlayerMode = 2;
constexpr int32_t kInTheAir = 4;
constexpr int32_t kHoverRange = 500;
constexpr int32_t kFireHintCount = 50;
constexpr int32_t kTrailerVersion = 1;

// Registration happens as a side effect of initialising this constant, before the game asks for a
// mission; nothing reads the value itself.
[[maybe_unused]] const bool g_bRegistered = RegisterMissionClass(3, []() -> CBaseMission* { return new CMission03; });

CEnvironment* World() { return GetGameWorld(); }
// A null slot and a slot whose object is gone both give nullptr, so callers need only one test.
CBaseObject* In(CBaseObject** slot) { return slot ? *slot : nullptr; }
bool NameIs(const CBaseObject* o, const char* name) { return o && Platform::EqualsNoCase(o->m_pName, name); }
// Clamps a counter at zero, so that a negative one cannot offset another when they are added up.
int32_t N(int32_t v) { return std::max(v, 0); }

// A missing zone, or one that is no CVObject, contains no point: what stands there is simply not
// struck by it.
bool Inside(CBaseObject** zone, int32_t x, int32_t y) {
    const CVObject* area = dynamic_cast<const CVObject*>(In(zone));
    return area && IsPointInPolygon(area->m_Outline, x, y);
}

CBaseObject** FindScenery(const char* name, bool report) {
    CEnvironment* world = World();
    CBaseObject** slot = world ? world->FindVObject(name) : nullptr;
    if (!slot && report)
        ReportMissing(kSource, "vobject", name);
    return slot;
}

// What the meteorite does at a place: 2 wipes out, 1 hurts, 0 spares.
int32_t Blow(const CMission03& m, int32_t x, int32_t y) {
    if (Inside(m.m_pMid, x, y))
        return 2;
    if (Inside(m.m_pMidOuter, x, y))
        return 1;
    if (Inside(m.m_iImpactSide == 1 ? m.m_pLower : m.m_pUpper, x, y))
        return 2;
    return Inside(m.m_iImpactSide == 1 ? m.m_pLowerOuter : m.m_pUpperOuter, x, y) ? 1 : 0;
}

void PlayVoice(const char* file) { PlayMissionVoice(file); }

} // namespace

CMission03::CMission03() { m_iMissionNumber = 3; }

bool CMission03::Setup() {
    SetUpMission(*this, "Meteorit bedroht die Erde!", "mission03", "mi03", 7, 70000);
    // Only the displayed countdown is set here; the impact itself is triggered in Update, when
    // m_iTicks reaches the same kImpactTick.
    m_iCountdown = kImpactTick;
    m_bCountdownOn = 1;
    return true;
}

void CMission03::FindPickUps() {
    m_pGundolf = FindScenery("Gundolf", false);
    m_pBrunhild = FindScenery("Brunhild", false);
}

bool CMission03::Init() {
    // The inverted lowest random bit: an even number gives 1, the south-west with the Lower zones
    // and Hospital2; an odd one gives 0, the north-east with the Upper zones and Hospital1.
    m_iImpactSide = ~Platform::Rand() & 1;
    m_iHospital2Patients = m_iHospital1Patients = kPatients;
    // A missing piece is said; the mission goes on without it.
    m_pGundolf = FindScenery("Gundolf", true);
    m_pBrunhild = FindScenery("Brunhild", true);
    m_pUpper = FindScenery("Upper", true);
    m_pLower = FindScenery("Lower", true);
    m_pMid = FindScenery("Mid", true);
    m_pUpperOuter = FindScenery("UpperOuter", true);
    m_pLowerOuter = FindScenery("LowerOuter", true);
    m_pMidOuter = FindScenery("MidOuter", true);
    CEnvironment* world = World();
    // These two paramedics start with a patient already on their hands. Those patients come on top
    // of the hospital counters, which stay at kPatients.
    for (const char* name : {"Gunni", "Brunni"}) {
        CBaseObject** paramedic = world ? world->FindPerson(name) : nullptr;
        if (!paramedic) {
            ReportMissing(kSource, "person", name);
            continue;
        }
        CarryNewPatient(paramedic, float(IntX(**paramedic)), float(IntY(**paramedic)));
    }
    m_bImpacted = m_bFireHintPlayed = m_bDustVoicePlayed = 0;
    return true;
}

// Creates a lying, injured civilian at x, y and puts him into the paramedic's hands. Without a
// world, type or paramedic no patient is made and the paramedic stays as he is. His own type
// changes last, once he really carries someone.
void CMission03::CarryNewPatient(CBaseObject** paramedicSlot, float x, float y) {
    CEnvironment* world = World();
    CPerson* paramedic = AsPerson(In(paramedicSlot));
    CPersonType* type = g_pTypeHolder ? g_pTypeHolder->LoadPersonType("Civil - Man1", kOnDemand) : nullptr;
    CBaseObject** slot =
        world && type && paramedic ? world->CreatePerson(type, kRoleCivilian, x, y, kPatientDirection) : nullptr;
    CPerson* patient = AsPerson(In(slot));
    if (!patient)
        return;
    patient->SetAnimation(type->m_pLay);
    // The lying figure's footprint decides the grid cells, as a loaded game has them.
    patient->MoveToFootprintCells();
    carry::TakeUp(*paramedic, *patient);
    patient->SetInjured(true, kPatientHealth);
    if (CPersonType* carrying = g_pTypeHolder->LoadPersonType("ParamedicWithInjured", kOnDemand))
        paramedic->InitType(carrying);
}

// Skills are chosen by the type number, so a person of any other type gets nothing from this
// mission.
void CMission03::AddMissionSkills(CBaseObject** unit) {
    CPerson* person = AsPerson(In(unit));
    if (!person)
        return;
    if (person->GetTypeNumber() == kFirefighterRope) {
        if (CSkill* skill = GetSkillOf<CSkill_M03_UseRope>())
            person->AddSkill(skill, {28, 29});
    } else if (person->GetTypeNumber() == kParamedic) {
        if (CSkill* skill = GetSkillOf<CSkill_M03_GetOne>())
            person->AddSkill(skill, {34, 35});
    }
}

// Maps a hospital to the pick-up place that stands for it: Hospital1 to Brunhild, Hospital2 to
// Gundolf. OnObjectUsed relies on the same pairing when it counts down. The result is null for
// other targets and also when the scenery lacks the place.
CBaseObject** CMission03::GetPatientsToEvacuate(CBaseObject** target) const {
    const CBaseObject* t = In(target);
    if (NameIs(t, "Hospital1"))
        return m_pBrunhild;
    if (NameIs(t, "Hospital2"))
        return m_pGundolf;
    return nullptr;
}

bool CMission03::IsCraterStopped() const {
    const CObject* crater = AsThing(m_hCrater.Object());
    // Reads the crater's own emitter, not that of the smoke, which UpdateDust holds and releases.
    return crater && crater->m_pEmitter && crater->m_pEmitter->m_bHold;
}

bool CMission03::CanApplySkill(CSkill* skill, CBaseObject** unit, CBaseObject** target) {
    (void)unit;
    // Only the patient skill is limited, and only at the two hospitals: one with no patients left
    // refuses it. Everything else is allowed.
    if (!skill || skill != GetSkillOf<CSkill_M03_GetOne>())
        return true;
    const CBaseObject* t = In(target);
    if (NameIs(t, "Hospital1"))
        return m_iHospital1Patients > 0;
    if (NameIs(t, "Hospital2"))
        return m_iHospital2Patients > 0;
    return true;
}

void CMission03::OnObjectUsed(CBaseObject** unit, CBaseObject** target) {
    const CBaseObject* used = In(target);
    const CPerson* paramedic = AsPerson(In(unit));
    // Points at the counter of the hospital whose pick-up place was used, so the code below serves
    // both; it stays null for any other target, which ends the call.
    int32_t* left = nullptr;
    if (NameIs(used, "Brunhild"))
        left = &m_iHospital1Patients;
    else if (NameIs(used, "Gundolf"))
        left = &m_iHospital2Patients;
    if (!left || !paramedic || paramedic->GetTypeNumber() != kParamedic)
        return;
    CarryNewPatient(unit, float(IntX(*used)), float(IntY(*used)));
    --*left;
    if (!g_pHelpSys)
        return;
    // The message needs a plural and a singular form; when the last patient has left, nothing is
    // shown. The escape in the text is the single-byte code of the u umlaut.
    if (*left > 1) {
        char text[96];
        std::snprintf(text, sizeof text, "Aus diesem Krankenhaus m\xfcssen noch %d Patienten evakuiert werden.", *left);
        ShowMissionMessage(text);
    } else if (*left == 1) {
        ShowMissionMessage("Aus diesem Krankenhaus muss 1 Patient evakuiert werden.");
    }
}

// Moves the target to a free spot around the unit.
void CMission03::OnAction141(CBaseObject** unit, CBaseObject** target) {
    CBaseObject* u = In(unit);
    CPerson* t = AsPerson(In(target));
    if (!u || !t)
        return;
    float x = u->m_fPosX, y = u->m_fPosY;
    // The search works on x and y in place, so after a failure they are set back and the target
    // lands exactly on the unit.
    if (!t->FindFreeSpot(kAllSides, &x, &y, float(kFreeRadius))) {
        x = u->m_fPosX;
        y = u->m_fPosY;
    }
    t->SetPosition(x, y, false, 0);
}

bool CMission03::Update() {
    // Each hint hangs on one exact tick, so it plays once without a flag of its own. At 1200 ticks
    // a minute, 12000 is minute 10, 31200 is minute 26 and 50400 is minute 42.
    switch (m_iTicks) {
    case 12000:
        PlayVoice("audio/voice/hints/zeit1.wav");
        break;
    case 24000:
        PlayVoice("audio/voice/hints/zeitlich1.wav");
        break;
    case 30000:
        if (m_iHospital1Patients + m_iHospital2Patients > 15)
            PlayVoice("audio/voice/hints/M03_Krankenhaeuser1.wav");
        break;
    case 31200:
        PlayVoice(m_iImpactSide == 0 ? "audio/voice/hints/M03_HimmelNO.wav" : "audio/voice/hints/M03_HimmelSW.wav");
        break;
    case 35700:
        PlayVoice("audio/voice/hints/M03_Meteorit.wav");
        break;
    case 50400:
        if (CurrentInjuredCivils + CurrentInjuredRole3 >= 12)
            PlayVoice("audio/voice/hints/MediHilfe1.wav");
        break;
    default:
        break;
    }
    // The flag keeps the impact from running twice. The early return leaves the fire hint and the
    // dust to the next tick, when the crater level is in place.
    if (!m_bImpacted && m_iTicks == kImpactTick) {
        MeteoriteImpact();
        return true;
    }
    if (!m_bFireHintPlayed && m_bImpacted && N(BurningHouses) + N(BurningObjects) > kFireHintCount) {
        m_bFireHintPlayed = 1;
        PlayVoice("audio/voice/hints/Brandbekaempfung1.wav");
    }
    if (m_bImpacted)
        UpdateDust(Platform::Clock::GetTickCount());
    return true;
}

// Circles the smoke emitter around the crater and lets it blow only while a player's aircraft
// hovers near and the crater's heat is not negative.
void CMission03::UpdateDust(uint32_t t) {
    CObject* smoke = AsThing(m_hCraterSmoke.Object());
    CObject* crater = AsThing(m_hCrater.Object());
    CEnvironment* world = World();
    if (!smoke || !smoke->m_pEmitter || !crater || !world)
        return;
    CEmitter& e = *smoke->m_pEmitter;
    // One radian per 70 counts of t, so a full round takes about 440. The path is an ellipse, 200
    // wide and 100 high to either side of the centre. Only the emitter moves; the smoke object
    // stays put, which lets Load take the centre from it again.
    const double angle = double(t) / 70.0;
    e.m_fX = float(m_iSmokeCentreX + 200.0 * std::sin(angle));
    e.m_fY = float(m_iSmokeCentreY + 100.0 * std::cos(angle));
    const int32_t kx = IntX(*crater), ky = IntY(*crater);
    bool hovering = false;
    CObjectTable<CBaseObject>& cars = world->Cars();
    for (int32_t i = 0; i < cars.GetHighWater() && !hovering; ++i) {
        // Aircraft sit in the car table too; one counts when it is in player mode, on the air
        // layer and less than 500 from the crater. The first hit ends the search.
        const CCar* car = AsCar(cars.At(i));
        if (!car || car->m_iMode != kPlayerMode || car->m_iLayer != kInTheAir)
            continue;
        const double dx = double(IntX(*car)) - kx, dy = double(IntY(*car)) - ky;
        hovering = std::sqrt(dx * dx + dy * dy) < kHoverRange;
    }
    // The two conditions are exact opposites, so at most one branch runs per call, and the emitter
    // is touched only when its state has to change.
    if (!e.m_bHold && (crater->m_iHeat < 0 || !hovering))
        e.m_bHold = true;
    if (crater->m_iHeat >= 0 && e.m_bHold && hovering) {
        e.m_bOff = false;
        e.m_bHold = false;
        // The emitter's clock is set to the present game time on release, so that it does not go
        // on from the time before the hold.
        e.m_iLastTime = m_iTicks * g_iTickLength;
        if (!m_bDustVoicePlayed) {
            m_bDustVoicePlayed = 1;
            PlayVoice("audio/voice/messages/StaubHubschrauber1.wav");
        }
    }
    // A negative heat holds the dust for one call only: it must be set again before the next one
    // to keep the dust down.
    crater->m_iHeat = 0;
}

void CMission03::MeteoriteImpact() {
    CEnvironment* world = World();
    if (!world)
        return;
    CCurrentWorldScope scope(world);
    const bool southWest = m_iImpactSide == 1;
    // 1: the patients left in the hit hospital die with it.
    DeadCivils += southWest ? m_iHospital2Patients : m_iHospital1Patients;
    // 2
    CObjectTable<CBaseObject>& persons = world->Persons();
    for (int32_t i = 0; i < persons.GetHighWater(); ++i) {
        CPerson* p = AsPerson(persons.At(i));
        if (!p)
            continue;
        // A walker inside Mid is deleted with the flag false, everybody else who is wiped out with
        // true.
        const bool mid = Inside(m_pMid, IntX(*p), IntY(*p));
        switch (Blow(*this, IntX(*p), IntY(*p))) {
        case 2:
            world->DeletePerson(persons.Slot(i), !(mid && p->m_iRole == kRoleWalker));
            break;
        case 1:
            p->Injure(false, false, false);
            break;
        default:
            break;
        }
    }
    // 3: nothing the meteorite takes counts as a destroyed vehicle.
    // The cars as they stood: the wrecks left behind are not struck again.
    CObjectTable<CBaseObject>& cars = world->Cars();
    std::vector<SObjectHandle> struck;
    for (int32_t i = 0; i < cars.GetHighWater(); ++i)
        if (CBaseObject* car = cars.At(i))
            struck.push_back({cars.Slot(i), car->m_iId});
    // Handles carry the id as well as the slot, so a car that vanished during the loop is skipped.
    for (const SObjectHandle& h : struck) {
        CCar* car = AsCar(h.Object());
        if (!car)
            continue;
        const int32_t blow = Blow(*this, IntX(*car), IntY(*car));
        if (blow == 0)
            continue;
        // A car that is only hurt explodes and leaves a wreck; one that is wiped out disappears
        // without either. Both are then removed from the table.
        if (blow == 1) {
            if (const CCarType* type = car->GetCarType(); type && type->m_pExplosionType)
                world->CreateObject(type->m_pExplosionType, car->m_fDrawX + type->m_sExplosionX,
                                    car->m_fDrawY + type->m_sExplosionY);
            LeaveCarWreck(world, *car);
        }
        world->DeleteCar(h.slot, false);
    }
    // 4-5: the still picture of mission control shows while the crater level is read.
    PlayVideo("mi03");
    // Set before the level is exchanged, so whatever asks during the swap already sees the second
    // phase.
    m_bImpacted = 1;
    ExchangeLevelKeepingUnits(m_iMissionNumber, southWest ? "level/mission03SW.klf" : "level/mission03NE.klf",
                              southWest ? "level/mission03SW_map" : "level/mission03NE_map");
    // 6-8: the old scenery is gone.
    m_pUpper = m_pLower = m_pMid = m_pUpperOuter = m_pLowerOuter = m_pMidOuter = nullptr;
    // The swap replaced the scenery, so the pick-up places must be looked up again; a crater level
    // without them leaves null and no report.
    FindPickUps();
    FindCrater();
    if (CObject* smoke = AsThing(m_hCraterSmoke.Object())) {
        m_iSmokeCentreX = IntX(*smoke);
        m_iSmokeCentreY = IntY(*smoke);
        smoke->m_pEmitter->m_bHold = true;
    }
    // 9
    m_iCountdown = 0;
    m_bCountdownOn = 0;
}

// The crater is known by its object name, the smoke by its type name and only if it has an
// emitter. MeteoriteImpact depends on that when it uses the emitter unchecked. The first match of
// each is kept.
void CMission03::FindCrater() {
    CEnvironment* world = World();
    m_hCrater = {};
    m_hCraterSmoke = {};
    if (!world)
        return;
    CObjectTable<CBaseObject>& objects = world->Objects();
    for (int32_t i = 0; i < objects.GetHighWater(); ++i) {
        CBaseObject* o = objects.At(i);
        if (!m_hCrater.slot && NameIs(o, "Krater"))
            m_hCrater = {objects.Slot(i), o->m_iId};
        const CObject* thing = AsThing(o);
        if (!m_hCraterSmoke.slot && thing && thing->m_pEmitter && o->m_pType &&
            Platform::EqualsNoCase(o->m_pType->m_pName, "CraterSmoke"))
            m_hCraterSmoke = {objects.Slot(i), o->m_iId};
    }
    if (!m_hCrater.slot)
        ReportMissing(kSource, "object", "Krater");
    if (!m_hCraterSmoke.slot)
        ReportMissing(kSource, "object", "CraterSmoke");
}

// Needs the impact, no fires, and at most two dead and two injured, civilians and task force taken
// together: one dead of each still passes, two and one do not.
bool CMission03::IsAccomplished() {
    return m_bImpacted && BurningHouses + BurningObjects <= 0 && CurrentDeadCivils + CurrentDeadTaskforce <= 2 &&
           N(CurrentInjuredCivils + CurrentInjuredRole3) + N(CurrentInjuredTaskforce) <= 2;
}

bool CMission03::IsFailed() {
    // Before the impact a single death loses the mission. Afterwards the limits are 10 civilians
    // and 6 of the task force. The patients left in the hit hospital are added to DeadCivils at
    // the impact, so 11 left behind lose it at once.
    if (!m_bImpacted && (DeadCivils > 0 || DeadTaskforce > 0))
        return true;
    return DeadCivils > 10 || DeadTaskforce > 6;
}

const char* CMission03::GetFailureText() { return IsFailed() ? "Es gab zu viele Todesopfer" : "Unbekannt"; }

int32_t CMission03::GetScore() {
    const int32_t minutes = m_iTicks / 1200;
    // Full 50 points up to minute 30, then 5 fewer for each begun minute: 25 at minute 35, none
    // from minute 40.
    const int32_t timePoints = std::clamp((40 - minutes) * 5, 0, 50);
    const int64_t spent = int64_t{m_iBudget} - m_iMoney;
    // Full 50 points up to 47500 spent, then one fewer per 150: 50000 gives 100 - 66 = 34, and
    // 55000 gives none. The difference is taken in 64 bits so it cannot overflow.
    const int32_t moneyPoints = int32_t(std::clamp<int64_t>(100 - (spent - 40000) / 150, 0, 50));
    return timePoints + moneyPoints;
}

bool CMission03::Save(Platform::BinaryWriter& out) {
    if (!CBaseMission::Save(out))
        return false;
    // The phase flag comes first because it decides what follows: smoke and crater after the
    // impact, eight scenery slots before it. Load must read everything in this same order.
    out.U8(m_bImpacted);
    out.I32(m_iImpactSide);
    if (m_bImpacted) {
        CEnvironment* world = World();
        for (const SObjectHandle* h : {&m_hCraterSmoke, &m_hCrater}) {
            const int32_t id = h->id;
            out.I32(id);
            out.I32(world && id >= 0 ? world->GetObjectIndex(id) : -1);
        }
    } else {
        for (CBaseObject** zone :
             {m_pUpper, m_pMid, m_pLower, m_pUpperOuter, m_pMidOuter, m_pLowerOuter, m_pGundolf, m_pBrunhild})
            WriteSlotIndex(out, kKindVObject, zone);
    }
    // Two unused fields of the record; Load reads and drops them to stay in step.
    out.I32(0);
    out.I32(0);
    out.I32(m_iHospital2Patients);
    out.I32(m_iHospital1Patients);
    out.U8(m_bFireHintPlayed);
    WriteMissionTrailer(out, kTrailerVersion);
    out.U8(m_bDustVoicePlayed);
    return !out.Failed();
}

bool CMission03::Load(Platform::BinaryReader& in) {
    if (!CBaseMission::Load(in))
        return false;
    m_bImpacted = in.U8();
    // Masked to 0 or 1, the only sides the rest of the code knows.
    m_iImpactSide = in.I32() & 1;
    if (m_bImpacted) {
        // The smoke is stored before the crater, each as an id followed by a table index.
        const int32_t smokeId = in.I32();
        m_hCraterSmoke = {SlotOfSavedIndex(in, kKindObject, in.I32()), smokeId};
        in.I32(); // the crater's id: the object in its entry gives it
        CBaseObject** crater = SlotOfSavedIndex(in, kKindObject, in.I32());
        m_hCrater = {crater, In(crater) ? In(crater)->m_iId : -1};
        m_pUpper = m_pLower = m_pMid = m_pUpperOuter = m_pLowerOuter = m_pMidOuter = nullptr;
        // The scenery of the crater level holds the pick-up places, if any.
        FindPickUps();
    } else {
        for (CBaseObject*** zone :
             {&m_pUpper, &m_pMid, &m_pLower, &m_pUpperOuter, &m_pMidOuter, &m_pLowerOuter, &m_pGundolf, &m_pBrunhild})
            *zone = ReadSlotIndex(in, kKindVObject);
    }
    in.I32();
    in.I32();
    // No hospital holds more patients than it starts with.
    ReadSavedCount(in, kPatients, m_iHospital2Patients);
    ReadSavedCount(in, kPatients, m_iHospital1Patients);
    m_bFireHintPlayed = in.U8();
    if (in.Failed())
        return false;
    const int32_t trailer = ReadMissionTrailer(in, kTrailerVersion);
    if (trailer < 0)
        return false;
    // The dust flag lies behind the trailer, so it is read only if the trailer's version says it
    // is there; otherwise the voice counts as not yet played.
    m_bDustVoicePlayed = trailer >= 1 ? in.U8() : 0;
    if (in.Failed())
        return false;
    // The dust ring's centre is where the crater smoke stands.
    if (CObject* smoke = AsThing(m_hCraterSmoke.Object())) {
        m_iSmokeCentreX = IntX(*smoke);
        m_iSmokeCentreY = IntY(*smoke);
        // A loaded emitter starts again: the dust waits for an aircraft as after the impact.
        if (smoke->m_pEmitter)
            smoke->m_pEmitter->m_bHold = true;
    }
    return true;
}
