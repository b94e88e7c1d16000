// The casualty care actions: taking persons up and setting them down, the doctor's
// treatment, getting up, and the rescue boat.
#include "Action/Actions/CareActions.h"

#include <cmath>

#include "Action/ActionArgs.h"
#include "Action/ActionFactory.h"
#include "Action/Actions/UnitPose.h"
#include "Base/Helper.h"
#include "Mission/BaseMission.h"
#include "Mission/Mission21.h"
#include "Platform/Stream.h"
#include "Units/Car/Car.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "World/Environment/Environment.h"
#include "World/HelpSys.h"

using namespace unitpose;

namespace {
// Carries out the orders by which one unit takes up, sets down, treats or takes in a person. Start
// checks whether the order can be met and, where a pose is needed, begins its animation; Update
// repeats the checks and answers running, finished or cancelled. A carried person is recorded on
// both sides, by its own attachment and by the carrier's m_hCarried and m_iCarriedId, so the carry
// helpers change the two together. The marks m_bBeingCarried and m_bInTreatment sit on the person
// and outlast one step, so destructors clear them when an action is dropped early.
constexpr int32_t kPickupSlack = 20;
constexpr int32_t kDoctorSlack = 5;
constexpr int32_t kPullSlack = 15;
constexpr int32_t kCarrierExposure = 10000;
constexpr int32_t kNeedsReviving = 5;
constexpr int32_t kDecontaminationSlack = 5;
constexpr int32_t kDoorSlack = 10;

// The handle is checked against the remembered id before it is dereferenced. A person that is gone
// therefore gives null, as does an object that is not a person.
CPerson* ValidPerson(CBaseObject** handle, int32_t id) {
    return IsHandleValid(handle, id) ? AsPerson(*handle) : nullptr;
}

// The person at its remembered place.
CPerson* Unmoved(CBaseObject** handle, int32_t id, int32_t x, int32_t y) {
    // Whole-number coordinates must match exactly, without slack: a person remembered at (100, 40)
    // and now at (101, 40) gives null.
    CPerson* p = ValidPerson(handle, id);
    return p && IntX(*p) == x && IntY(*p) == y ? p : nullptr;
}

// An invalid handle leaves x and y as the caller set them.
void TakePosition(CBaseObject** handle, int32_t id, int32_t& x, int32_t& y) {
    if (IsHandleValid(handle, id)) {
        x = IntX(**handle);
        y = IntY(**handle);
    }
}

// A destructor may touch the object while it is the remembered one and its world is
// not being cleared.
CPerson* StillThere(CBaseObject** handle, int32_t id) {
    // A person without a world is still returned; only a world that is being cleared holds it
    // back.
    CPerson* p = ValidPerson(handle, id);
    const CEnvironment* world = p ? GetWorldOf(handle) : nullptr;
    return p && !(world && world->m_bClearing) ? p : nullptr;
}

// Restarts an animation from frame 0 with a play mode; false when the type has none.
bool Restart(CMovedObject& unit, CAnimation* animation, int32_t playMode) {
    // The frame and direction of play are set only after Show succeeds, so a failed restart leaves
    // the running animation as it is.
    if (!Show(unit, animation, playMode))
        return false;
    unit.m_iFrame = 0;
    unit.m_bForward = 1;
    return true;
}

// Shows an animation from its last frame, played backward.
void ShowBackward(CMovedObject& unit, CAnimation* animation) {
    // Frames count from 0, so an animation of 12 frames starts at 11. With a count of 0 the result
    // would be -1, which is raised to 0.
    if (Show(unit, animation, 5))
        unit.m_iFrame = std::max(FrameCount(unit, animation) - 1, 0);
}

// There are 16 directions, so 8 steps are half a turn: 3 becomes 11, and 11 becomes 19 % 16 = 3.
// Two calls restore the heading.
void TurnAround(CMovedObject& unit) { unit.SetDirection((unit.GetDirection() + 8) % 16); }
} // namespace

// ---- carrying ----

namespace carry {

void TakeUp(CPerson& carrier, CPerson& person) {
    person.SetInHouse(nullptr);
    person.AttachTo(carrier.m_ppHandle, true);
    person.ClearActions();
    // This overwrites whatever the carrier held before, so callers must make sure with Held that
    // its hands are free.
    SetHandle(person.m_ppHandle, carrier.m_hCarried, carrier.m_iCarriedId);
}

void Contaminate(CPerson& carrier, const CPerson& person) {
    // Values other than 1 and 2 leave the carrier unchanged, so a clean person does not clean a
    // contaminated carrier.
    if (person.m_cContamination != 1 && person.m_cContamination != 2)
        return;
    carrier.SetContamination(person.m_cContamination);
    // The exposure is set anew on each call. The doctor's treatment calls this on every update
    // after kneeling, which keeps the value at its start level for as long as the contact lasts.
    carrier.m_iExposure = kCarrierExposure;
}

void SetDown(CPerson& carrier, CPerson& person, int32_t x, int32_t y, int32_t heading) {
    person.AttachTo(nullptr, false);
    // The handle is passed on only while the carrier is really found in a house; otherwise the
    // person gets null and counts as outside.
    person.SetInHouse(carrier.GetHouse() ? carrier.m_hHouse : nullptr);
    person.SetHouseDoor(carrier.m_iDoor);
    person.SetPositionFacing(static_cast<float>(x), static_cast<float>(y), false, heading);
    person.CreateBloodPuddle();
    // Handle and id are cleared as a pair. Until then Held still finds the person, and the carrier
    // could not take up another.
    carrier.m_hCarried = nullptr;
    carrier.m_iCarriedId = -1;
}

CPerson* CarriedPerson(const CPerson& carrier) { return AsPerson(Held(carrier)); }

} // namespace carry

KV2_REGISTER_ACTION(kActParamedicPickupInjured, CAction_ParamedicPickupInjured);
KV2_REGISTER_ACTION(kActParamedicDropInjured, CAction_ParamedicDropInjured);
KV2_REGISTER_ACTION(kActHealInjured, CAction_HealInjured);
KV2_REGISTER_ACTION(kActStandUp, CAction_StandUp);
KV2_REGISTER_ACTION(kActPullAwayInjured, CAction_PullAwayInjured);
KV2_REGISTER_ACTION(kActPutDownInjured, CAction_PutDownInjured);
KV2_REGISTER_ACTION(kActPickupDrowning, CAction_PickupDrowning);
KV2_REGISTER_ACTION(kActDecontaminate, CAction_Decontaminate);

// ---- 19 and 29 ----

CAction_ParamedicPickupInjured::CAction_ParamedicPickupInjured(CBaseObject** owner, ActionArgReader& args)
    : CAction(owner) {
    m_hTarget = args.Handle(&m_iTargetId);
    m_iTargetX = args.Int();
    m_iTargetY = args.Int();
    m_Points.Read(args, 2, false);
}

// Does the whole pickup in one call, which Start makes through StartWithUpdate; there is no
// animation to wait for.
int32_t CAction_ParamedicPickupInjured::Update() {
    CPerson* paramedic = AsPerson(GetOwner());
    CPerson* target = Unmoved(m_hTarget, m_iTargetId, m_iTargetX, m_iTargetY);
    // Full hands take nobody up.
    if (!paramedic || !target || target->m_iLayer == 1 || Held(*paramedic) ||
        !m_Points.Holds(*paramedic, kPickupSlack, EReach::Inclusive, EFacing::None))
        return ActCancelled;
    // A selected person is taken out of the selection before it hangs on the paramedic. The hook
    // may be unset, in which case only the mark is cleared.
    if (target->m_bSelected) {
        target->m_bSelected = 0;
        target->m_dwLastCry = 0;
        if (g_EnvironmentHooks.rebuildSelection)
            g_EnvironmentHooks.rebuildSelection(0);
    }
    carry::TakeUp(*paramedic, *target);
    // If the type cannot be found the paramedic keeps its old look, but the person has been taken
    // up all the same.
    if (CPersonType* type = FindPersonTypeNamed("ParamedicWithInjured"))
        paramedic->InitType(type);
    carry::Contaminate(*paramedic, *target);
    return ActFinished;
}

// The order and width of these fields are the savegame record. Load reads them back in the same
// sequence, so a change here needs the same change there.
bool CAction_ParamedicPickupInjured::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveTableTarget(out, kKindPerson, m_hTarget, m_iTargetId);
    out.I32(m_iTargetX);
    out.I32(m_iTargetY);
    m_Points.SaveList(out, 2, false);
    return true;
}

bool CAction_ParamedicPickupInjured::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadTableTarget(in, kKindPerson, m_hTarget, &m_iTargetId);
    m_iTargetX = in.I32();
    m_iTargetY = in.I32();
    m_Points.LoadList(in, 2, false);
    // Both places are marked as in use, matching the two that the constructor reads.
    m_Points.SetCount(2);
    // The reads above are not checked one by one; the reader's state is asked once at the end.
    return in.Ok();
}

// Finishes within Start. The three order values go to SetDown as x, y and heading, and the type is
// changed back once the hands are empty.
int32_t CAction_ParamedicDropInjured::Start() {
    CPerson* paramedic = AsPerson(GetOwner());
    CPerson* person = paramedic ? carry::CarriedPerson(*paramedic) : nullptr;
    // Empty hands: nothing changes.
    if (!person)
        return ActFinished;
    carry::SetDown(*paramedic, *person, m_aiValues[0], m_aiValues[1], m_aiValues[2]);
    if (CPersonType* type = FindPersonTypeNamed("Paramedic"))
        paramedic->InitType(type);
    return ActFinished;
}

// ---- 27 and 28 ----

CAction_HealInjured::CAction_HealInjured(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hTarget = args.Handle(&m_iTargetId);
    const int32_t n = args.Int();
    for (int32_t i = 0; i < n; ++i) {
        // Declarators in one declaration are evaluated from left to right. Three args.Int() calls
        // passed straight to Add would have no fixed order and could mix up x, y and heading.
        const int32_t x = args.Int(), y = args.Int(), heading = args.Int();
        // Entries beyond the fourth are still read but not kept: with n = 6, eighteen numbers are
        // consumed and four places stored.
        if (i < kPoints)
            m_Points.Add(x, y, heading);
    }
    // The order does not carry the patient's place, so it is taken here. If the patient moves
    // afterwards, Test fails and the treatment ends.
    TakePosition(m_hTarget, m_iTargetId, m_iTargetX, m_iTargetY);
}

CAction_HealInjured::~CAction_HealInjured() {
    // Covers an action that is removed without passing through End; otherwise the patient would
    // stay marked as in treatment.
    if (CPerson* target = StillThere(m_hTarget, m_iTargetId)) {
        target->m_bInTreatment = 0;
        target->m_dwLastCry = 0;
    }
}

// Gives the patient while the treatment may go on, else null. It is asked at the start and on
// every update, so a patient who is moved or picked up ends the treatment on the next update.
CPerson* CAction_HealInjured::Test() const {
    const CBaseObject* doctor = GetOwner();
    CPerson* target = Unmoved(m_hTarget, m_iTargetId, m_iTargetX, m_iTargetY);
    if (!doctor || !target || !m_Points.Holds(*doctor, kDoctorSlack, EReach::Strict))
        return nullptr;
    // Lack of energy ends the treatment except while reviving: energy 0 gives null in kTreating,
    // but the patient in kReviving.
    if (target->m_iLayer == 1 || (target->m_iEnergy <= 0 && m_iPhase != kReviving))
        return nullptr;
    return target;
}

// Works out from the doctor's pose where getting up has to begin. A from of -1 means that no
// stand-up is queued. The result is finished even when the test failed, so callers can return it
// directly.
int32_t CAction_HealInjured::End(bool fromStart) {
    CPerson* doctor = AsPerson(GetOwner());
    const CPersonType* type = PersonTypeOf(doctor);
    if (doctor && type) {
        int32_t from = -1;
        if (IsCurrent(*doctor, type->m_pGoDown))
            from = FrameCount(*doctor, type->m_pGoDown) - doctor->m_iFrame;
        else if (!fromStart && (IsCurrent(*doctor, type->m_pUse) || IsCurrent(*doctor, type->m_pCheck)))
            from = 0;
        if (from >= 0)
            doctor->AddAction(4, kActStandUp, ActionArgs().Int(from));
    }
    if (CPerson* target = ValidPerson(m_hTarget, m_iTargetId)) {
        target->m_bInTreatment = 0;
        target->m_dwLastCry = 0;
    }
    return ActFinished;
}

int32_t CAction_HealInjured::Start() {
    CPerson* doctor = AsPerson(GetOwner());
    if (!doctor || !Test())
        return End(true);
    if (const CPersonType* type = PersonTypeOf(doctor))
        Restart(*doctor, type->m_pGoDown, 3);
    m_iPhase = kKneeling;
    return ActRunning;
}

int32_t CAction_HealInjured::Update() {
    CPerson* doctor = AsPerson(GetOwner());
    CPerson* target = doctor ? Test() : nullptr;
    if (!target)
        return End(false);
    const CPersonType* type = PersonTypeOf(doctor);
    if (!type)
        return ActRunning;
    // Kneeling has no effect on the patient yet. Afterwards the marks are renewed on each update,
    // while m_dwLastCry is reset only when the treatment mark changes.
    if (m_iPhase != kKneeling) {
        target->m_bDiagnosed = 1;
        if (!target->m_bInTreatment) {
            target->m_bInTreatment = 1;
            target->m_dwLastCry = 0;
        }
        carry::Contaminate(*doctor, *target);
    }
    const bool needsReviving = target->m_iMedicalState == kNeedsReviving;
    switch (m_iPhase) {
    case kKneeling:
        // Treatment waits for the last frame of kneeling down; the next animation depends on the
        // patient's state at that moment.
        if (doctor->m_iFrame < LastFrame(*doctor))
            return ActRunning;
        if (target->m_iEnergy != 0 && needsReviving) {
            m_iPhase = kReviving;
            Restart(*doctor, type->m_pCheck, 3);
        } else {
            m_iPhase = kTreating;
            Restart(*doctor, type->m_pUse, 6);
        }
        return ActRunning;
    case kTreating: {
        // Reviving changes the phase to kTreating without touching the animation, so the switch
        // from m_pCheck to m_pUse happens here on the following update.
        if (!IsCurrent(*doctor, type->m_pUse))
            Restart(*doctor, type->m_pUse, 6);
        if (needsReviving) {
            if (target->m_iEnergy == 0)
                return ActRunning;
            m_iPhase = kReviving;
            Restart(*doctor, type->m_pCheck, 3);
            return ActRunning;
        }
        // A contaminated patient is treated by the size of its loss, others by their healing
        // value. The check adds -amount to the energy, the same number that is passed on: with
        // energy 50 and amount -3, 53 is compared and 3 is passed. A step that would reach
        // kFullHealth is left out.
        const int32_t amount = target->m_cContamination != 0 ? target->m_sHealthLoss : target->m_sHealing;
        if (target->m_iEnergy - amount < kFullHealth)
            target->AddPushVector(0, doctor->m_fPosX, doctor->m_fPosY, -amount);
        return ActRunning;
    }
    default: {
        // The revival takes effect from the middle of the animation: with 20 frames, from frame
        // 10. The state is tested again on each update, so a patient no longer in need is not
        // revived twice. Frame 19 leads back to treating.
        const int32_t frames = FrameCount(*doctor, doctor->m_pActAnim);
        if (needsReviving && doctor->m_iFrame >= frames / 2)
            target->Resuscitate();
        if (doctor->m_iFrame >= frames - 1)
            m_iPhase = kTreating;
        return ActRunning;
    }
    }
}

bool CAction_HealInjured::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveTableTarget(out, kKindPerson, m_hTarget, m_iTargetId);
    // The count stands apart from the places, with the target's position between them; Load
    // follows the same split.
    out.I32(m_Points.Count());
    out.I32(m_iTargetX);
    out.I32(m_iTargetY);
    m_Points.SaveSlots(out, kPoints);
    out.I32(m_iPhase);
    return true;
}

bool CAction_HealInjured::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadTableTarget(in, kKindPerson, m_hTarget, &m_iTargetId);
    m_Points.LoadCount(in, 0, kPoints);
    m_iTargetX = in.I32();
    m_iTargetY = in.I32();
    m_Points.LoadSlots(in, kPoints);
    m_iPhase = in.I32();
    // Update handles each phase other than kneeling and treating as reviving, so a number outside
    // 0 to 2 is refused here.
    if (in.Ok() && (m_iPhase < kKneeling || m_iPhase > kReviving))
        in.Fail();
    return in.Ok();
}

int32_t CAction_StandUp::Start() {
    CPerson* unit = AsPerson(GetOwner());
    const CPersonType* type = PersonTypeOf(unit);
    if (unit && type && Show(*unit, type->m_pGoUp, 3)) {
        // A start frame from the order or a savegame is held to the animation's frames.
        const int32_t frames = FrameCount(*unit, type->m_pGoUp);
        const int32_t from = StartFrame();
        // With 12 frames a start of 6 is kept, while -1 and 12 both fall back to 0.
        unit->m_iFrame = from >= 0 && from < frames ? from : 0;
    }
    return ActRunning;
}

int32_t CAction_StandUp::Update() {
    CPerson* unit = AsPerson(GetOwner());
    const CPersonType* type = PersonTypeOf(unit);
    // The end is judged only while the stand-up animation is shown, since the frame number of
    // another one would say nothing about it.
    if (!unit || !type || !IsCurrent(*unit, type->m_pGoUp) || unit->m_iFrame < LastFrame(*unit))
        return ActRunning;
    Stay(*unit, 3);
    return ActFinished;
}

// ---- 57 and 58 ----

CAction_PullAwayInjured::CAction_PullAwayInjured(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hTarget = args.Handle(&m_iTargetId);
    m_iTargetX = args.Int();
    m_iTargetY = args.Int();
    m_Points.Read(args, 2);
}

CAction_PullAwayInjured::~CAction_PullAwayInjured() {
    // Clears the mark only if this action set it; a lock held by another rescuer must stay.
    if (m_bLockHeld)
        if (CPerson* target = StillThere(m_hTarget, m_iTargetId))
            target->m_bBeingCarried = 0;
}

// TakeUp puts the person on layer 1 and it then moves with the carrier, so the place and layer
// checks used before the pickup would turn it away afterwards.
CPerson* CAction_PullAwayInjured::Test() const {
    const CBaseObject* owner = GetOwner();
    // Once the person hangs on the carrier only its being there counts.
    if (m_bPickedUp)
        return ValidPerson(m_hTarget, m_iTargetId);
    CPerson* target = Unmoved(m_hTarget, m_iTargetId, m_iTargetX, m_iTargetY);
    if (!owner || !target || target->m_iLayer == 1 || !m_Points.Holds(*owner, kPullSlack, EReach::Inclusive))
        return nullptr;
    return target;
}

int32_t CAction_PullAwayInjured::Start() {
    CPerson* firefighter = AsPerson(GetOwner());
    CPerson* target = firefighter ? Test() : nullptr;
    // Another rescuer holds the person, or the hands are full.
    if (!target || target->m_bBeingCarried || Held(*firefighter))
        return ActCancelled;
    // The mark on the person keeps other firefighters off during kneeling. m_bLockHeld notes that
    // it is ours, so that the destructor knows to clear it.
    target->m_bBeingCarried = 1;
    m_bLockHeld = 1;
    if (const CPersonType* type = PersonTypeOf(firefighter))
        Restart(*firefighter, type->m_pToGd, 3);
    return ActRunning;
}

// Passes through m_pToGd twice: first with the free type, then, after the pickup, with the
// carrying type. m_bPickedUp tells the two rounds apart, and the end of the second finishes the
// action.
int32_t CAction_PullAwayInjured::Update() {
    CPerson* firefighter = AsPerson(GetOwner());
    CPerson* target = firefighter ? Test() : nullptr;
    const CPersonType* type = PersonTypeOf(firefighter);
    if (!target || !type) {
        // A cancelled order must not leave the firefighter in the kneeling pose, but another
        // animation is left alone.
        if (firefighter && type && IsCurrent(*firefighter, type->m_pToGd))
            Stay(*firefighter);
        return ActCancelled;
    }
    if (IsCurrent(*firefighter, type->m_pToGd) && firefighter->m_iFrame < LastFrame(*firefighter)) {
        firefighter->UpdateFootprint();
        return ActRunning;
    }
    if (m_bPickedUp) {
        if (IsCurrent(*firefighter, type->m_pToGd))
            Stay(*firefighter, 1);
        return ActFinished;
    }
    SwapType(*firefighter, {{"Firefighter", "FirefighterWithPerson"},
                            {"Firefighter2", "Firefighter2WithPerson"},
                            {"Firefighter3", "Firefighter3WithPerson"}});
    // The type is fetched again because the older pointer still leads to the animations of the
    // type without a person.
    if (const CPersonType* carrying = PersonTypeOf(firefighter))
        Restart(*firefighter, carrying->m_pToGd, 3);
    TurnAround(*firefighter);
    carry::TakeUp(*firefighter, *target);
    // The lock can go now: the person is on layer 1, which the tests of the pickup actions refuse.
    m_bLockHeld = 0;
    target->m_bBeingCarried = 0;
    // The chemical protection suit keeps the carrier clean.
    if (!TypeNameIs(*firefighter, "Firefighter3WithPerson"))
        carry::Contaminate(*firefighter, *target);
    m_bPickedUp = 1;
    return ActRunning;
}

bool CAction_PullAwayInjured::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveTableTarget(out, kKindPerson, m_hTarget, m_iTargetId);
    out.I32(m_iTargetX);
    out.I32(m_iTargetY);
    m_Points.SaveList(out, 2);
    out.U8(m_bLockHeld);
    out.I32(m_bPickedUp);
    return true;
}

bool CAction_PullAwayInjured::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadTableTarget(in, kKindPerson, m_hTarget, &m_iTargetId);
    m_iTargetX = in.I32();
    m_iTargetY = in.I32();
    m_Points.LoadList(in, 2);
    m_Points.SetCount(2);
    // The lock flag has to be restored with the action; without it the destructor would not clear
    // the mark on the person.
    m_bLockHeld = in.U8();
    m_bPickedUp = in.I32();
    return in.Ok();
}

CAction_PutDownInjured::CAction_PutDownInjured(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    for (int32_t& v : m_aiPlace)
        v = args.Int();
    // The person is remembered when the order is made. With empty hands the handle stays unset,
    // and Start cancels.
    if (const CPerson* carrier = AsPerson(GetOwner()))
        if (CPerson* person = carry::CarriedPerson(*carrier))
            SetHandle(person->m_ppHandle, m_hCarried, m_iCarriedId);
}

CAction_PutDownInjured::~CAction_PutDownInjured() {
    if (m_bLockHeld)
        if (CPerson* person = StillThere(m_hCarried, m_iCarriedId))
            person->m_bBeingCarried = 0;
}

CPerson* CAction_PutDownInjured::Carried() const { return ValidPerson(m_hCarried, m_iCarriedId); }

int32_t CAction_PutDownInjured::Start() {
    CPerson* unit = AsPerson(GetOwner());
    if (!unit || !Carried())
        return ActCancelled;
    if (const CPersonType* type = PersonTypeOf(unit))
        ShowBackward(*unit, type->m_pToGd);
    return ActRunning;
}

// Runs the pickup in reverse, in two rounds of m_pToGd played backward. After the first the person
// is laid down and the type changed; after the second the lock is released.
int32_t CAction_PutDownInjured::Update() {
    CPerson* carrier = AsPerson(GetOwner());
    CPerson* person = Carried();
    const CPersonType* type = PersonTypeOf(carrier);
    if (!carrier || !type)
        return ActCancelled;
    if (!person) {
        if (IsCurrent(*carrier, type->m_pToGd))
            Stay(*carrier);
        return ActCancelled;
    }
    // Played backward, the animation is over at frame 0 and not at its last frame.
    if (IsCurrent(*carrier, type->m_pToGd) && carrier->m_iFrame > 0)
        return ActRunning;
    if (m_bSetDown) {
        // The person stays locked until the firefighter has finished the second round, so that no
        // other firefighter starts pulling it away in between.
        person->m_bBeingCarried = 0;
        m_bLockHeld = 0;
        if (IsCurrent(*carrier, type->m_pToGd))
            Stay(*carrier, 1);
        return ActFinished;
    }
    SwapType(*carrier, {{"FirefighterWithPerson", "Firefighter"},
                        {"Firefighter2WithPerson", "Firefighter2"},
                        {"Firefighter3WithPerson", "Firefighter3"}});
    TurnAround(*carrier);
    if (const CPersonType* free = PersonTypeOf(carrier))
        ShowBackward(*carrier, free->m_pToGd);
    // The mark is set before SetDown takes the person off the carrier, so there is no moment when
    // it is neither carried nor locked.
    person->m_bBeingCarried = 1;
    m_bLockHeld = 1;
    carry::SetDown(*carrier, *person, m_aiPlace[0], m_aiPlace[1], m_aiPlace[2]);
    m_bSetDown = 1;
    return ActRunning;
}

bool CAction_PutDownInjured::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveTableTarget(out, kKindPerson, m_hCarried, m_iCarriedId);
    SaveInts(out, m_aiPlace, 3);
    out.U8(m_bLockHeld);
    out.I32(m_bSetDown);
    return true;
}

bool CAction_PutDownInjured::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadTableTarget(in, kKindPerson, m_hCarried, &m_iCarriedId);
    LoadInts(in, m_aiPlace, 3);
    m_bLockHeld = in.U8();
    m_bSetDown = in.I32();
    return in.Ok();
}

// ---- 95 ----

CAction_PickupDrowning::CAction_PickupDrowning(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hTarget = args.Handle(&m_iTargetId);
    m_iMaxDistance = args.Int();
}

int32_t CAction_PickupDrowning::Update() {
    CBaseObject* owner = GetOwner();
    // Only a boat takes a person aboard.
    CCar* boat = AsCar(owner);
    CPerson* target = ValidPerson(m_hTarget, m_iTargetId);
    if (!boat || !target || target->m_bInjured || target->m_iLayer == 1 || boat->IsCarFull())
        return ActCancelled;
    // A negative limit, as in the default of -1, means any distance. Otherwise the straight line
    // counts: dx 30 and dy 40 give 50, which a limit of 50 allows and 49 does not.
    if (m_iMaxDistance >= 0) {
        const double dx = IntX(*boat) - IntX(*target), dy = IntY(*boat) - IntY(*target);
        if (std::sqrt(dx * dx + dy * dy) > m_iMaxDistance)
            return ActCancelled;
    }
    target->m_iRole = kRoleCivilian;
    // The two drowning types become ordinary civilians; a person of another type keeps its own.
    SwapType(*target, {{"Civil - Drowning01", "Civil - Man1"}, {"Civil - Drowning02", "Civil - Woman1"}});
    // A negative answer means that the boat did not take the person. The mission is told only of a
    // successful rescue.
    if (boat->EnterCar(target->m_ppHandle) < 0)
        return ActCancelled;
    target->Injure(false, false, false);
    if (CBaseMission* mission = GetCurrentMission())
        mission->OnAction95(m_ppOwner, m_hTarget);
    return ActFinished;
}

bool CAction_PickupDrowning::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveTableTarget(out, kKindPerson, m_hTarget, m_iTargetId);
    out.I32(m_iMaxDistance);
    return true;
}

bool CAction_PickupDrowning::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadTableTarget(in, kKindPerson, m_hTarget, &m_iTargetId);
    m_iMaxDistance = in.I32();
    return in.Ok();
}

// ---- 82 ----

CCar* CAction_Decontaminate::Test() const {
    // Until the laboratory has made the serum, nobody can cure the apes' virus.
    if (const CMission21* mission = GetCurrentMissionAs<CMission21>(21); mission && !mission->m_bSerumAvailable) {
        // The text says that no serum is available yet. The escape \xfc is the letter ü, and it
        // ends there because the following g is not a hexadecimal digit.
        if (g_pHelpSys)
            g_pHelpSys->ShowMessage("Es steht noch kein Serum zur Verf\xfcgung", 3000, 1);
        return nullptr;
    }
    const CBaseObject* owner = GetOwner();
    CBaseObject* vehicle = IsHandleValid(m_hVehicle, m_iVehicleId) ? *m_hVehicle : nullptr;
    CCar* car = AsCar(vehicle);
    // The place holds one person at a time.
    if (!owner || !car || AsPerson(car->m_hCarried.Object()))
        return nullptr;
    // The order holds for the vehicle as it stood when it was given: it may shift by 5 at the most
    // and must not turn at all.
    if (!CStandPoints::Near(*car, m_iVehicleX, m_iVehicleY, kDecontaminationSlack, EReach::Inclusive) ||
        car->GetDirection() != m_iVehicleDir)
        return nullptr;
    return m_Doors.Holds(*owner, kDoorSlack, EReach::Inclusive) ? car : nullptr;
}

int32_t CAction_Decontaminate::Start() {
    CCar* car = Test();
    if (!car)
        return ActCancelled;
    // Start only asks for the door; stepping in is left to Update, which repeats the whole test
    // because the place may have been taken since.
    OpenRearDoorUnlessOpen(*car);
    return ActRunning;
}

int32_t CAction_Decontaminate::Update() {
    CCar* car = Test();
    CPerson* unit = AsPerson(GetOwner());
    if (!car || !unit)
        return ActCancelled;
    if (unit->GetLeader() || unit->GetLed())
        unit->ReleaseLead(false);
    unit->AttachTo(m_hVehicle, true);
    // A clean carrier with a contaminated person in its arms is marked as contaminated too. Unlike
    // carry::Contaminate, this passes on each value other than 0, and it leaves a carrier's own
    // contamination untouched.
    if (unit->m_cContamination == 0)
        if (const CPerson* carried = carry::CarriedPerson(*unit); carried && carried->m_cContamination != 0) {
            unit->SetContamination(carried->m_cContamination);
            unit->m_iExposure = kCarrierExposure;
        }
    // The vehicle now holds the unit itself, while a person in the unit's arms stays there. Test
    // reads this same handle to see whether the place is taken.
    car->m_hCarried = SHeldHandle(m_ppOwner);
    return ActFinished;
}
