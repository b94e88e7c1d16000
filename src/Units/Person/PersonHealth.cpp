// CPerson: health, injury, death and contamination, with the mission counters they change.
#include "Units/Person/Person.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Mission/BaseMission.h"
#include "Platform/Clock.h"
#include "Platform/Random.h"
#include "Shell/Shell.h"
#include "Sound/SoundManager.h"
#include "Units/Car/Car.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/PersonServices.h"
#include "Units/Person/PersonType.h"
#include "World/Environment/Environment.h"
#include "World/TypeHolder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <strings.h>

namespace {

// Damage and heat are divided by the type's divisor; a divisor below 1 counts as 1.
int32_t DamageDivisor(const CPersonType* type) {
    return type && type->m_sDamageDivisor > 0 ? type->m_sDamageDivisor : 1;
}

// Heat up to this value does no harm; HealthStep counts only what exceeds it.
int32_t HeatTolerance(const CPersonType* type) { return type ? type->m_iTypeParamB : 1500; }

int32_t ClampToInt32(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The comparison ignores case but takes the whole name. A missing type matches nothing.
bool TypeIs(const CPersonType* type, const char* name) { return type && strcasecmp(type->m_pName.c_str(), name) == 0; }

// The injured and dead counters of a role: totals and current.
struct SRoleCounters {
    // The pointers lead into the mission's own counters, so raising through them changes the
    // mission directly. They are null for a role that isn't counted.
    int32_t* injured;
    int32_t* currentInjured;
    int32_t* dead;
    int32_t* currentDead;
};

// Roles without a case of their own count as civilians. Animals get null pointers, which Raise
// accepts but DecCounter, taking a reference, must be guarded against.
SRoleCounters CountersOf(CMissionCounters& c, int32_t role) {
    switch (role) {
    case kRolePlayer:
        return {&c.InjuredTaskforce, &c.CurrentInjuredTaskforce, &c.DeadTaskforce, &c.CurrentDeadTaskforce};
    case kRoleHostile:
        return {&c.InjuredGangsters, &c.CurrentInjuredGangsters, &c.DeadGangsters, &c.CurrentDeadGangsters};
    case kRoleVictim:
        return {&c.InjuredRole3, &c.CurrentInjuredRole3, &c.DeadRole3, &c.CurrentDeadCivils};
    case kRoleAnimal:
        return {nullptr, nullptr, nullptr, nullptr};
    default:
        return {&c.InjuredCivils, &c.CurrentInjuredCivils, &c.DeadCivils, &c.CurrentDeadCivils};
    }
}

CBaseObject* At(CBaseObject** handle) { return handle ? *handle : nullptr; }

void Raise(int32_t* counter) {
    if (counter)
        ++*counter;
}

// The total and current counter of a contamination kind for task force or civilians.
struct SContaminationCounters {
    int32_t* total;
    int32_t* current;
};

// Only the player's role counts as task force; the other roles, apart from animals, go to the
// civilian counters. Kind 0 gives null pointers, so SetContamination can pass the old kind without
// testing it.
SContaminationCounters ContaminationCountersOf(CMissionCounters& c, int32_t kind, int32_t role) {
    if (role == kRoleAnimal)
        return {nullptr, nullptr};
    const bool force = role == kRolePlayer;
    switch (kind) {
    case 1:
        return force
                   ? SContaminationCounters{&c.RadioactiveContaminatedTaskforce,
                                            &c.CurrentRadioActiveContaminatedTaskforce}
                   : SContaminationCounters{&c.RadioactiveContaminatedCivils, &c.CurrentRadioActiveContaminatedCivils};
    case 2:
        return force ? SContaminationCounters{&c.BiologicalContaminatedTaskforce,
                                              &c.CurrentBiologicalContaminatedTaskforce}
                     : SContaminationCounters{&c.BiologicalContaminatedCivils, &c.CurrentBiologicalContaminatedCivils};
    case 3:
        return force ? SContaminationCounters{&c.ChemicalContaminatedTaskforce,
                                              &c.CurrentChemicalChemicalContaminatedTaskforce}
                     : SContaminationCounters{&c.ChemicalContaminatedCivils, &c.CurrentChemicalContaminatedCivils};
    default:
        return {nullptr, nullptr};
    }
}

} // namespace

// Sorts health into states from 1, the lightest, to 5, no health left. The percentage is cut to a
// whole number: 10.9 percent counts as 10 and gives state 4, 12 gives 3, and anything below one
// percent gives 5. The product is 64-bit because health times 100 may exceed 32 bits.
int32_t CPerson::MedicalStateFor(bool injured, int32_t health) {
    if (!injured)
        return 0;
    const int64_t p = static_cast<int64_t>(health) * 100 / kFullHealth;
    if (p <= 0)
        return 5;
    if (p <= 10)
        return 4;
    if (p <= 15)
        return 3;
    if (p <= 30)
        return 2;
    return 1;
}

bool CPerson::IsSilent() const { return m_iRole == kRoleAnimal || GetTypeNumber() == kPtRescueDog; }

// Doesn't ask IsSilent itself, so callers have to do it first.
void CPerson::PlayPersonSound(int32_t index) {
    const CPersonType* type = GetPersonType();
    if (g_pSoundManager)
        g_pSoundManager->PlaySound(index, 3, type ? type->m_cVoiceVariant : 0, this);
}

// Clearing first leaves the disappearance as the only action. HealthStep and Injure go on using
// the person after this call, so it must not destroy the person itself.
void CPerson::DisappearSilently() {
    ClearActions();
    AddAction(0, kActDisappearSilently);
}

// Moves a person from the injured to the dead in the current counters, while the injured total
// stays. The person must have been counted as injured before, as Injure does, and this must run
// once per death.
void CPerson::CountDead() {
    if (!g_pCurrentMission)
        return;
    SRoleCounters c = CountersOf(*g_pCurrentMission, m_iRole);
    Raise(c.dead);
    Raise(c.currentDead);
    if (c.currentInjured)
        DecCounter(*c.currentInjured, 1);
}

// ---- the health step of Update ----

void CPerson::HealthStep() {
    // An uninjured person is handled completely in the first branch, which returns. The steps
    // below it concern the injured: end of the fall, dying, then slow loss of health. The weights
    // in m_aEscape gathered before this call are the damage of this step.
    CPersonType* type = GetPersonType();
    // In 64 bits: health and pushes come from levels and savegames and may lie at the int32 limits.
    const int64_t k = DamageDivisor(type);
    const int64_t tolerance = HeatTolerance(type);
    const int64_t heat = m_aEscape[3].weight;
    if (!m_bInjured) {
        // h1 is the health before the shot in entry 4, h2 the health after it. With 1000 health,
        // weights of 100 in entry 0 and 400 in entry 2, and a divisor of 4, h1 is 800; a shot of
        // 900 makes h2 -100.
        const int64_t h1 = static_cast<int64_t>(m_iEnergy) - m_aEscape[0].weight - m_aEscape[2].weight / k;
        const int64_t h2 = h1 - m_aEscape[4].weight;
        m_iEnergy = ClampToInt32(h2);
        // A person who would have stayed up without the shot loses health half again as fast from
        // now on, rounded up: a loss of 7 becomes 11.
        if (h1 > 0 && h2 <= 0) // the shot was the fatal hit
            m_sHealthLoss = static_cast<int16_t>(std::ceil(1.5 * m_sHealthLoss));
        if (m_iEnergy < 0)
            m_iEnergy = 0;
        bool burned = false;
        if (heat > tolerance) {
            // Only the heat above the tolerance hurts. Heat 3500 with tolerance 1500 and divisor 4
            // costs 500.
            m_iEnergy = ClampToInt32(m_iEnergy - (heat - tolerance) / k);
            burned = m_iEnergy <= 0;
        }
        // One of the sounds 74 to 76, for a hit that is survived. Someone who goes down gets the
        // sound from Injure instead.
        if (!IsSilent() && m_aEscape[4].weight > 0 && m_iEnergy > 0)
            PlayPersonSound(74 + Platform::Rand() % 3);
        // Running out of health here means falling injured, not dying. Injure refills the energy,
        // and the steps further down then drain that second supply.
        if (m_iEnergy <= 0) {
            m_iEnergy = 0;
            Injure(false, burned, false); // a person felled by heat leaves no blood
        }
        // Injure sets m_bInjured, so a person who has just gone down doesn't start to flee.
        if (!m_bInjured)
            FlightStep();
        return;
    }

    // 1: the fall has ended.
    if (type && m_pActAnim && m_pActAnim == type->m_pFallDown && HasGraphic(m_pActAnim, m_cActDir) &&
        m_iFrame >= GetGraphicFrameCount((*m_pActAnim)[static_cast<size_t>(m_cActDir)]) - 1) {
        // These persons leave no body to treat: they disappear once the fall is over instead of
        // lying down.
        if (m_iRole == kRoleInWater || GetTypeNumber() == kPtAlien) {
            DisappearSilently();
            if (g_pCurrentMission)
                ++(m_iRole == kRoleInWater ? g_pCurrentMission->DeadCivils : g_pCurrentMission->DeadGangsters);
            if (m_iRole != kRoleInWater)
                CreateBloodPuddle();
            m_bHealthEnded = true;
            return;
        }
        // Changing the animation also makes the test above fail next time, so the puddle is made
        // once per fall.
        SetAnimation(type->m_pLay);
        m_iPlayMode = 1;
        CreateBloodPuddle();
    }
    // 2: dying.
    if (m_bDying) {
        // A prisoner disappears without lying down and without CountDead.
        if (GetTypeNumber() == kPtMercenaryPrison) {
            m_iHeat = 0;
            m_iEnergy = 0;
            m_bDying = 0;
            m_bInjured = 1;
            ClearActions();
            ClearSkills();
            m_iMedicalState = 5;
            DisappearSilently();
            m_bHealthEnded = true;
            return;
        }
        if (GetTypeNumber() == kPtShark) {
            DisappearSilently();
        } else {
            if (type)
                SetAnimation(type->m_pLay);
            m_iPlayMode = 1;
            CreateBloodPuddle();
        }
        // Clearing m_bDying makes this step run once, so the death is counted once. With no energy
        // left, later calls stop at the zero test below.
        m_iHeat = 0;
        m_bDying = 0;
        m_iEnergy = 0;
        m_iMedicalState = 5;
        CountDead();
        return;
    }
    // 3: losing health.
    if (m_iEnergy == 0)
        return;
    // The last part below one percent drains here without CountDead, because that death was
    // counted when health fell below one percent.
    if (m_iMedicalState == 5) {
        m_iEnergy = m_iEnergy > m_sHealthLoss ? m_iEnergy - m_sHealthLoss : 0;
        return;
    }
    // Has to come before the next line: the care is written as a negative amount into the weight
    // that is subtracted there.
    ApplyDoctorsCare();
    // A negative weight heals. With 1000 energy, a loss of 20 and a weight of -50 the result is
    // 1030; the cap keeps it from passing kFullHealth.
    int64_t health = static_cast<int64_t>(m_iEnergy) - m_sHealthLoss - m_aEscape[0].weight;
    if (health > kFullHealth)
        health = kFullHealth;
    // Heat hurts an injured person a third as much as a healthy one: an excess of 1200 with
    // divisor 2 costs 200.
    if (heat > tolerance)
        health -= (heat - tolerance) / (3 * k);
    m_iEnergy = ClampToInt32(health);
    if (m_iEnergy < 0)
        m_iEnergy = 0;
    // This is the same rounding by which MedicalStateFor gives state 5. The medical state must be
    // 5 by the next step, or remaining energy below one percent would lead to a second count.
    if (static_cast<int64_t>(m_iEnergy) * 100 / kFullHealth == 0)
        CountDead();
}

// A doctor riding in the vehicle that carries this person's vehicle heals it.
void CPerson::ApplyDoctorsCare() {
    // Layer 1 stands for riding in a vehicle. Two links are followed, person to inner vehicle and
    // inner to outer, and the care ends quietly if either is missing.
    if (m_iLayer != 1)
        return;
    CBaseObject* inner = Resolve(m_ppLink, m_iLinkId);
    if (!inner || inner->m_iLayer != 1)
        return;
    CCar* outer = dynamic_cast<CCar*>(Resolve(inner->m_ppLink, inner->m_iLinkId));
    if (!outer)
        return;
    // The search stops at the first doctor, so a second one in the crew adds nothing. Seats may be
    // empty.
    for (CBaseObject** seat : outer->m_pCrew) {
        CPerson* doctor = seat ? dynamic_cast<CPerson*>(*seat) : nullptr;
        if (doctor && doctor->GetTypeNumber() == kPtDoctor) {
            // Weight alone: the doctor may stand on the patient's point, where a push
            // vector adds nothing.
            if (m_iEnergy - m_sHealing < kFullHealth)
                m_aEscape[0].weight -= m_sHealing;
            return;
        }
    }
}

// Only lightly injured persons cry out, and only while treated or selected.
void CPerson::UpdateCries() {
    if (m_iMedicalState != 1 || IsSilent() || !(m_bInTreatment || m_bSelected))
        return;
    const uint32_t now = Platform::Clock::GetTickCount();
    // The wait is at least 30000 milliseconds plus a random part that is drawn anew on each call.
    // The unsigned subtraction stays right when the tick counter wraps round.
    if (now - m_dwLastCry <= static_cast<uint32_t>(30000 + Platform::Rand()))
        return;
    // Sounds 77 to 82 belong to a person in treatment, 87 to 93 to one who is waiting.
    PlayPersonSound(m_bInTreatment ? 77 + Platform::Rand() % 6 : 87 + Platform::Rand() % 7);
    m_dwLastCry = now;
}

// ---- injuring ----

void CPerson::SetDownCarried(CBaseObject** carriedHandle, int32_t layer, bool noBlood, bool injure) {
    // A null handle, or an object that is no person, is ignored. The carrier's own handle isn't
    // touched here; callers clear it afterwards.
    CPerson* carried = carriedHandle ? dynamic_cast<CPerson*>(*carriedHandle) : nullptr;
    if (!carried)
        return;
    // The link to the carrier goes first, so the person stands alone in the given layer before it
    // is placed.
    carried->m_ppLink = nullptr;
    carried->m_iLinkId = -1;
    carried->m_bBeingCarried = 0;
    carried->m_iLayer = layer;
    int32_t x = 0, y = 0, dir = 2;
    // Takes the first of four sides without a collision. If all are blocked, the last one tried,
    // direction 2, is used all the same.
    for (int32_t d : {14, 10, 6, 2}) {
        dir = d;
        carried->GetPointBesideObject(m_ppHandle, d, &x, &y);
        if (!carried->GetCollisionAt(static_cast<float>(x), static_cast<float>(y), d, -1))
            break;
    }
    carried->SetPositionFacing(static_cast<float>(x), static_cast<float>(y), false, dir);
    // With injure set the carried one goes down itself, as the handler's dog does. Otherwise it
    // was hurt before, and at most a puddle is added.
    if (injure)
        carried->Injure(true, false, false);
    else if (!noBlood)
        carried->CreateBloodPuddle();
}

// Takes a person from healthy to lying injured. The order matters: carried persons are set down
// before the type changes, and the type is settled before counters, animation and team members
// depend on it. The secondary flag marks persons felled along with another; it keeps a team from
// creating new members without end.
void CPerson::Injure(bool secondary, bool noBlood, bool critical) {
    ReleaseLead(true);
    // 2: a prisoner disappears.
    if (GetTypeNumber() == kPtMercenaryPrison) {
        // Being marked injured keeps HealthStep out of its branch for healthy persons. The return
        // skips the mission counters.
        m_iEnergy = kFullHealth;
        m_bInjured = 1;
        ClearActions();
        ClearSkills();
        DisappearSilently();
        return;
    }
    // 3: a carrier sets down what it carries.
    const int32_t number = GetTypeNumber();
    if (number == kPtParamedicWithInjured || number == kPtFirefighterWithPerson ||
        number == kPtFirefighter2WithPerson || number == kPtFirefighter3WithPerson) {
        if (Resolve(m_hCarried, m_iCarriedId))
            SetDownCarried(m_hCarried, m_iLayer, noBlood, false);
        // The handle is cleared even when the carried object no longer exists.
        SetHandle(nullptr, m_hCarried, m_iCarriedId);
    }
    // 4, 5
    const bool safetyNet = TypeIs(GetPersonType(), "FirefightersWithSafetyNet");
    // The type may change here. The type number and the safety net test therefore had to be taken
    // before, and the type pointer is fetched anew afterwards.
    RevertToBaseType();
    CPersonType* type = GetPersonType();
    // The injured start with a full supply that HealthStep drains; a critical injury leaves almost
    // nothing.
    m_iEnergy = critical ? 1 : kFullHealth;
    m_bInjured = 1;
    ClearActions();
    ClearSkills();
    // 6
    if (g_pCurrentMission) {
        SRoleCounters c = CountersOf(*g_pCurrentMission, m_iRole);
        Raise(c.injured);
        Raise(c.currentInjured);
    }
    // 7
    m_bSelected = 0;
    // Forgetting the last cry lets UpdateCries give the first one without waiting for an earlier
    // cry's pause.
    m_dwLastCry = 0;
    if (g_EnvironmentHooks.rebuildSelection)
        g_EnvironmentHooks.rebuildSelection(1);
    // 8
    if (TypeIs(type, "RescueDog")) {
        m_bDogSearch = 0;
        // An injured dog keeps just 1 of the full supply given above, so hardly any time remains
        // to help it.
        m_iEnergy = 1;
    }
    // 9: in the water the person only falls.
    if (m_iRole == kRoleInWater) {
        // The return skips the search for a place, the sound and the puddle. HealthStep removes
        // the person when the fall has played.
        SetDirection(0);
        if (type && type->m_pFallDown)
            SetAnimation(type->m_pFallDown);
        m_iPlayMode = 3;
        return;
    }
    // 10: a place to lie (the pram below goes by the facing she fell from).
    const int32_t facing = m_cActDir;
    const bool inVehicle = m_iLayer == 1;
    bool samePlace = true;
    if (!inVehicle) {
        int32_t x = TruncToInt(m_fPosX), y = TruncToInt(m_fPosY), dir = m_cActDir;
        const int32_t startX = x, startY = y;
        // The place and facing are passed in as wishes and come back changed. If none is found,
        // the person stays put and samePlace remains true.
        if (FindLayPlace(&x, &y, &dir, 23, 15)) {
            SetPositionFacing(static_cast<float>(x), static_cast<float>(y), false, dir);
            samePlace = x == startX && y == startY;
        }
    }
    // 11
    if (!IsSilent())
        PlayPersonSound(85 + Platform::Rand() % 2);
    // 12: a mother's pram stays behind.
    if (TypeIs(type, "Civil - Mother")) {
        const char* pram = nullptr;
        // Only these four facings have a pram; with any other, none is left behind.
        switch (facing) {
        case 2:
            pram = "pushcar_02";
            break;
        case 6:
            pram = "pushcar_06";
            break;
        case 10:
            pram = "pushcar_10";
            break;
        case 14:
            pram = "pushcar_12";
            break;
        default:
            break;
        }
        CEnvironment* world = GetCurrentWorld();
        if (pram && world)
            world->CreateObject(FindObjectTypeNamed(pram, "Misc"), m_fDrawX, m_fDrawY);
    }
    // 13: the fall.
    const bool shark = number == kPtShark;
    // Inside a vehicle there is no fall and no puddle: the person lies at once in the fixed
    // direction 2.
    if (inVehicle) {
        SetDirection(2);
        if (type && type->m_pLay)
            SetAnimation(type->m_pLay);
    } else if (shark) {
        DisappearSilently();
    } else if (type && type->m_pFallDown && samePlace) {
        // The fall is played only where the person already stood. HealthStep adds the puddle when
        // the last frame is reached.
        SetAnimation(type->m_pFallDown);
        m_iPlayMode = 3;
    } else {
        // Someone moved to another place lies there at once. HealthStep sees no fall ending in
        // this case, so the puddle is made here.
        if (type && type->m_pLay)
            SetAnimation(type->m_pLay);
        if (!noBlood)
            CreateBloodPuddle();
    }
    // The footprint and its cells go with the animation: a fallen person covers its lying
    // shape at once, as a savegame read back restores it.
    UpdateFootprint();
    // Needs the footprint just computed; the other way round the person would be entered in the
    // cells of its old shape.
    MoveToFootprintCells();
    // 14: teams fall as several persons.
    CEnvironment* world = GetCurrentWorld();
    if (!secondary && world && type) {
        // The unit stands for two paramedics, so one more is created and injured as secondary,
        // which stops it from creating a third.
        if (TypeIs(type, "Paramedic")) {
            if (CPerson* second =
                    dynamic_cast<CPerson*>(At(world->CreatePerson(type, kRolePlayer, m_fPosX, m_fPosY, m_cActDir))))
                second->Injure(true, noBlood, critical);
        } else if (safetyNet) {
            // Two more are created, so three persons lie there in the end.
            for (int i = 0; i < 2; ++i) {
                CPerson* other =
                    dynamic_cast<CPerson*>(At(world->CreatePerson(type, kRolePlayer, m_fPosX, m_fPosY, m_cActDir)));
                if (!other)
                    continue;
                float x = m_fPosX, y = m_fPosY;
                // The members are created on the same point, so each looks for a free spot of its
                // own before it goes down.
                other->FindFreeSpot(15, &x, &y, 100);
                other->SetPositionFacing(x, y, false, 2);
                other->Injure(true, noBlood, critical);
            }
        }
    }
    // 15: a dog handler's dog falls too.
    if (TypeIs(type, "RescueDogTrainer") && Resolve(m_hCarried, m_iCarriedId)) {
        // Unlike a carried patient, the dog is healthy until now and has to be injured itself.
        SetDownCarried(m_hCarried, 0, false, true);
        SetHandle(nullptr, m_hCarried, m_iCarriedId);
    }
    // 16
    if (g_pCurrentMission)
        g_pCurrentMission->OnPersonTypeChanged(m_ppHandle);
}

// Injure raises the injured counters, then the dying step of HealthStep sets state 5 and calls
// CountDead, which takes the person out of the current injured again.
void CPerson::InjureCritically() {
    Injure(false, false, true);
    m_bDying = 1;
}

// Sets the bare state without the fall, sound or puddle of Injure. An invulnerable person is left
// as is, in both directions.
void CPerson::SetInjured(bool injured, int32_t health) {
    if (m_bInvulnerable)
        return;
    if (!injured) {
        m_bInjured = 0;
        m_iEnergy = kFullHealth;
        return;
    }
    m_bInjured = 1;
    m_iEnergy = health;
    if (!g_pCurrentMission)
        return;
    SRoleCounters c = CountersOf(*g_pCurrentMission, m_iRole);
    Raise(c.injured);
    // Someone set up as dead counts in the totals for injured and dead but never enters the
    // current injured. CountDead would be wrong here, as it lowers that counter.
    if (health == 0) {
        Raise(c.dead);
        Raise(c.currentDead);
    } else {
        Raise(c.currentInjured);
    }
}

// An injured person is only moved to a better place, as a second Injure would count them twice and
// refill their energy.
void CPerson::LieDown() {
    if (!m_bInjured) {
        Injure(false, false, false);
        return;
    }
    int32_t x = TruncToInt(m_fPosX), y = TruncToInt(m_fPosY), dir = m_cActDir;
    if (FindLayPlace(&x, &y, &dir, 23, 15))
        SetPositionFacing(static_cast<float>(x), static_cast<float>(y), false, dir);
}

void CPerson::Resuscitate() {
    m_iEnergy = 150000;
    // The state is set along with the energy, so HealthStep no longer takes its branch for state 5
    // and a doctor's care takes effect again.
    m_iMedicalState = m_bInjured ? 3 : 0;
}

// ---- contamination ----

void CPerson::SetContamination(int32_t kind) {
    // The old kind has to leave its counter before the member is overwritten. Going from 1 to 3
    // lowers the current radioactive count and raises both chemical counts; the radioactive total
    // stays. Kind 0 only takes away.
    if (g_pCurrentMission) {
        SContaminationCounters old = ContaminationCountersOf(*g_pCurrentMission, m_cContamination, m_iRole);
        if (old.current)
            DecCounter(*old.current, 1);
    }
    m_cContamination = static_cast<uint8_t>(kind);
    if (g_pCurrentMission) {
        SContaminationCounters now = ContaminationCountersOf(*g_pCurrentMission, kind, m_iRole);
        Raise(now.total);
        Raise(now.current);
    }
    // The icon may have changed, and with it the room above the person.
    UpdateScreenRect();
}

// Meant for a contaminated person, as kind 0 isn't tested and would cost 30 like the others. The
// cost goes into the weight that HealthStep subtracts; protection spares the person but doesn't
// stop the spreading.
void CPerson::UpdateContamination() {
    // The weight alone: a push from the person's own point would add nothing.
    if (!m_bProtected)
        m_aEscape[0].weight += m_cContamination == 3 ? 50 : 30;
    // Kind 3 harms its bearer more but doesn't pass to others, and nothing spreads from inside a
    // vehicle.
    if (m_cContamination == 3 || m_iLayer == 1)
        return;
    CEnvironment* world = GetCurrentWorld();
    if (!world)
        return;
    for (CBaseObject** handle : world->GetObjectsInRadius(m_fPosX, m_fPosY, 150, m_iLayer)) {
        CPerson* other = handle && *handle != this ? dynamic_cast<CPerson*>(*handle) : nullptr;
        // Whoever already has a contamination keeps that kind.
        if (!other || other->m_cContamination != 0 || other->m_bProtected)
            continue;
        const float d = DistanceXY(m_fPosX, m_fPosY, other->m_fPosX, other->m_fPosY);
        // Needed because the square below would turn a negative share positive: at distance 180 it
        // would still add about 20.
        if (d > 150.0f)
            continue;
        // Exposure falls with the square of the distance: 500 per call at the same point, 125 at
        // distance 75. The limit of 10000 is thus reached after 20 or 80 calls.
        const float q = (150.0f - d) / 150.0f;
        other->m_iExposure += static_cast<int32_t>(500.0f * q * q);
        if (other->m_iExposure >= 10000) {
            other->SetContamination(m_cContamination);
            other->m_iExposure = 10000;
        }
    }
}
