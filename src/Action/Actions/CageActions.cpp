// The zoo mission's cages, bananas and chimpanzees, and the slide of the cable-car
// mission.
#include "Action/Actions/CageActions.h"

#include <algorithm>

#include "Action/ActionArgs.h"
#include "Action/ActionFactory.h"
#include "Action/Actions/UnitPose.h"
#include "Base/FileCoordinate.h"
#include "Base/Helper.h"
#include "Mission/BaseMission.h"
#include "Platform/Stream.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "Units/UnitKinds.h"
#include "World/Environment.h"

KV2_REGISTER_ACTION(kActM21CloseCage, CAction_M21_CloseCage);
KV2_REGISTER_ACTION(kActM21OpenCage, CAction_M21_OpenCage);
KV2_REGISTER_ACTION(kActM21LooseLogs, CAction_M21_LooseLogs);
KV2_REGISTER_ACTION(kActM21PutBananaIntoCage, CAction_M21_PutBananaIntoCage);
KV2_REGISTER_ACTION(kActM21EnterCage, CAction_M21_EnterCage);
KV2_REGISTER_ACTION(kActM21LeaveCage, CAction_M21_LeaveCage);
KV2_REGISTER_ACTION(kActM21Jump, CAction_M21_Jump);
KV2_REGISTER_ACTION(kActM25Slide, CAction_M25_Slide);

namespace {
constexpr int kLoop = 1;
constexpr int kPlayOnce = 3;
constexpr int32_t kSlideFacing = 10;
constexpr int32_t kAllSides = 15;
constexpr float kFreeSpotRadius = 200.0f;

// Gives the mission hooks the owner's handle, or null when the action has no owner.
CBaseObject** OwnerHandle(const CAction& action) {
    CBaseObject* owner = action.GetOwner();
    return owner ? owner->m_ppHandle : nullptr;
}
} // namespace

// ---- 99, 100, 103, 105 ----

CCageHookAction::CCageHookAction(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hTarget = args.Handle(&m_iTargetId);
}

// The id is compared as well as the slot, so a slot that now holds another object gives null. The
// hooks below are still called then, with a null target.
CBaseObject** CCageHookAction::Target() const {
    return IsHandleValid(m_hTarget, m_iTargetId) ? m_hTarget.Get() : nullptr;
}

bool CCageHookAction::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveTableTarget(out, kKindObject, m_hTarget, m_iTargetId);
    return true;
}

// Target() checks the restored handle and id again on use, so nothing is resolved here.
bool CCageHookAction::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadTableTarget(in, kKindObject, m_hTarget, &m_iTargetId);
    return in.Ok();
}

int32_t CAction_M21_CloseCage::Update() {
    if (CBaseMission* mission = GetCurrentMission())
        mission->OnAction99(OwnerHandle(*this), Target());
    return ActFinished;
}

int32_t CAction_M21_OpenCage::Update() {
    if (CBaseMission* mission = GetCurrentMission())
        mission->OnAction100(OwnerHandle(*this), Target());
    return ActFinished;
}

int32_t CAction_M21_LooseLogs::Update() {
    if (CBaseMission* mission = GetCurrentMission())
        mission->OnAction103(OwnerHandle(*this), Target());
    return ActFinished;
}

int32_t CAction_M21_PutBananaIntoCage::Update() {
    CBaseObject* owner = GetOwner();
    // The banana goes, and the screen rectangle is updated, before the mission is told, so the
    // hook finds the unit without it. This happens even when no mission is current.
    if (CPerson* person = AsPerson(owner))
        person->m_bBanana = 0;
    if (owner)
        owner->UpdateScreenRect();
    if (CBaseMission* mission = GetCurrentMission())
        mission->OnAction105(OwnerHandle(*this), Target());
    return ActFinished;
}

// ---- 106, 107 ----

CCagePassageAction::CCagePassageAction(CBaseObject** owner, ActionArgReader& args) : CCageHookAction(owner, args) {
    // The base constructor has already taken the target handle, so the next two arguments are the
    // point.
    m_iX = args.Int();
    m_iY = args.Int();
}

bool CCagePassageAction::Load(Platform::BinaryReader& in) {
    // The record holds no point, only what the base class saves. The flag makes the first Update
    // fill it in.
    m_bPointFromOwner = 1;
    return CCageHookAction::Load(in);
}

// Does nothing for an action built from arguments. Clearing the flag at the end means the position
// is taken once, as it is when the hook is about to be called.
void CCagePassageAction::TakeOwnPositionIfLoaded() {
    CBaseObject* owner = GetOwner();
    if (!m_bPointFromOwner || !owner)
        return;
    m_iX = IntX(*owner);
    m_iY = IntY(*owner);
    m_bPointFromOwner = 0;
}

int32_t CAction_M21_EnterCage::Update() {
    TakeOwnPositionIfLoaded();
    if (CBaseMission* mission = GetCurrentMission())
        mission->OnAction106(OwnerHandle(*this), Target(), m_iX, m_iY);
    return ActFinished;
}

int32_t CAction_M21_LeaveCage::Update() {
    const CPerson* chimp = AsPerson(GetOwner());
    // Tested before the point is filled in or the mission is told, so a caught chimpanzee causes
    // no call at all.
    if (!chimp || chimp->m_bCaught)
        return ActFinished;
    TakeOwnPositionIfLoaded();
    if (CBaseMission* mission = GetCurrentMission())
        mission->OnAction107(OwnerHandle(*this), Target(), m_iX, m_iY);
    return ActFinished;
}

// ---- 108 ----

CAction_M21_Jump::CAction_M21_Jump(CBaseObject** owner, ActionArgReader& args) : CIntsAction<3>(owner) {
    m_aiValues[0] = args.Int();
    m_aiValues[1] = args.Int();
    const CBaseObject* chimp = GetOwner();
    if (!chimp)
        return;
    const float x = static_cast<float>(m_aiValues[0]), y = static_cast<float>(m_aiValues[1]);
    float angle = static_cast<float>(GetAngleBetween(x - chimp->m_fPosX, y - chimp->m_fPosY, 0.0f, -100.0f));
    // The measured angle has no side, so a target that is not to the right is mirrored. A jump
    // from x 300 to x 100 at the same height turns 90 into 270 degrees.
    if (chimp->m_fPosX >= x)
        angle = 360.0f - angle;
    m_aiValues[2] = GetDirectionIndex(angle, true);
}

// The chimpanzee stays at its take-off point while the animation plays and is moved to the landing
// point in one step at the end.
int32_t CAction_M21_Jump::Update() {
    auto* chimp = dynamic_cast<CMovedObject*>(GetOwner());
    if (!chimp)
        return ActFinished;
    if (chimp->m_cActDir != m_aiValues[2])
        chimp->SetDirection(m_aiValues[2]);
    const CPersonType* type = unitpose::PersonTypeOf(chimp);
    CAnimation* jump = type ? type->m_pJump : nullptr;
    // The animation is set only when it is not already the current one, so later ticks let it run
    // on instead of setting it anew.
    if (jump && chimp->m_pActAnim != jump) {
        chimp->SetAnimation(jump);
        chimp->m_iPlayMode = kPlayOnce;
    }
    // Frames count from 0, so with 8 frames the jump runs until frame 7. Without a jump animation
    // the chimpanzee lands on the first Update.
    if (jump && chimp->m_iFrame < unitpose::FrameCount(*chimp, jump) - 1)
        return ActRunning;
    chimp->SetPosition(static_cast<float>(m_aiValues[0]), static_cast<float>(m_aiValues[1]), false, 0);
    unitpose::Stay(*chimp, kLoop);
    return ActFinished;
}

bool CAction_M21_Jump::Load(Platform::BinaryReader& in) {
    if (!CIntsAction<3>::Load(in))
        return false;
    // The direction is used by Update as it stands, so it must be one of the sixteen; the landing
    // point must pass as a map coordinate.
    if (!IsFileCoordinate(m_aiValues[0]) || !IsFileCoordinate(m_aiValues[1]) || m_aiValues[2] < 0 || m_aiValues[2] > 15)
        in.Fail();
    return in.Ok();
}

// ---- 86 ----

CAction_M25_Slide::CAction_M25_Slide(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    // Both pairs begin equal. Start later replaces the start pair with where the person really
    // stands, while the given pair stays as the base for the step size.
    m_iStartX = m_iGivenX = args.Int();
    m_iStartY = m_iGivenY = args.Int();
    m_iEndX = args.Int();
    m_iEndY = args.Int();
    m_iDuration = args.Int();
    ComputeSteps();
}

void CAction_M25_Slide::ComputeSteps() {
    // A slide without duration has no steps: it ends at once.
    if (m_iDuration <= 0) {
        m_fStepX = m_fStepY = 0.0f;
        return;
    }
    // From (100, 200) to (160, 170) in 30 ticks the step is (2, -1). A person who really starts at
    // (110, 200) slides by the same amount and ends at (170, 170).
    m_fStepX = static_cast<float>(m_iEndX - m_iGivenX) / static_cast<float>(m_iDuration);
    m_fStepY = static_cast<float>(m_iEndY - m_iGivenY) / static_cast<float>(m_iDuration);
}

// Covers a slide removed before its end. Nothing is done while the world is being cleared, before
// the slide has started, or after Update has delivered the person; m_bDone keeps the delivery to
// one.
CAction_M25_Slide::~CAction_M25_Slide() {
    const CEnvironment* world = GetCurrentWorld();
    CPerson* person = AsPerson(GetOwner());
    if (!world || world->m_bClearing || m_bStartPending || m_bDone || !person)
        return;
    m_bDone = 1;
    Deliver(*person, static_cast<float>(m_iEndX), static_cast<float>(m_iEndY));
}

int32_t CAction_M25_Slide::Now() const {
    const CBaseMission* mission = GetCurrentMission();
    return mission ? mission->m_iTicks : m_iOwnTicks;
}

// The difference is taken in 64 bits so it cannot overflow. A negative one means the clock
// wrapped: if a day had 1000 ticks, a start at 990 and a present of 5 give -985, which becomes 15.
int32_t CAction_M25_Slide::Elapsed() const {
    const int64_t d = (static_cast<int64_t>(Now()) - m_iStartTick) % kTicksPerDay;
    return static_cast<int32_t>(d < 0 ? d + kTicksPerDay : d);
}

int32_t CAction_M25_Slide::Start() {
    // Reset before Now() is read, because without a mission Now() returns this counter.
    m_iOwnTicks = 0;
    m_iStartTick = Now();
    CPerson* person = AsPerson(GetOwner());
    if (!person)
        return ActFinished;
    person->SetPositionFacing(person->m_fPosX, person->m_fPosY, false, kSlideFacing);
    person->SetInHouse(nullptr);
    m_iStartX = IntX(*person);
    m_iStartY = IntY(*person);
    return ActRunning;
}

int32_t CAction_M25_Slide::Update() {
    CPerson* person = AsPerson(GetOwner());
    if (!person)
        return ActFinished;
    // Counted before Elapsed() is asked, so without a mission the first Update already sees one
    // tick.
    ++m_iOwnTicks;
    const int32_t d = Elapsed();
    if (m_iDuration <= 0) {
        // With no duration there are no steps to add up, so the whole given displacement is
        // applied at once.
        person->SetPosition(static_cast<float>(m_iStartX + m_iEndX - m_iGivenX),
                            static_cast<float>(m_iStartY + m_iEndY - m_iGivenY), false, 0);
    } else {
        // The step count is capped at the duration, so a tick that comes late does not overshoot:
        // 32 elapsed ticks of a 30-tick slide count as 30.
        const float steps = static_cast<float>(std::min(d, m_iDuration));
        person->SetPosition(static_cast<float>(m_iStartX) + steps * m_fStepX,
                            static_cast<float>(m_iStartY) + steps * m_fStepY, false, 0);
        if (d < m_iDuration)
            return ActRunning;
    }
    // Set before the delivery so that the destructor does not deliver a second time.
    m_bDone = 1;
    Deliver(*person, person->m_fPosX, person->m_fPosY);
    return ActFinished;
}

void CAction_M25_Slide::Deliver(CPerson& person, float x, float y) {
    person.SetInHouse(nullptr);
    float fx = x, fy = y;
    // If no free spot is found, both values are set back, so the person lands on the requested
    // point whatever the search left in them.
    if (!person.FindFreeSpot(kAllSides, &fx, &fy, kFreeSpotRadius)) {
        fx = x;
        fy = y;
    }
    // The person is at its final place before the mission hears of it, and its path is restarted
    // last.
    person.SetPosition(fx, fy, false, 0);
    if (CBaseMission* mission = GetCurrentMission())
        mission->OnAction86(person.m_ppHandle);
    person.RestartPath();
}

bool CAction_M25_Slide::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    const int32_t values[] = {m_iStartX, m_iStartY, m_iEndX, m_iEndY, m_iGivenX, m_iGivenY, m_iDuration};
    SaveInts(out, values, 7);
    out.U8(m_bDone);
    out.F32(m_fStepX);
    out.F32(m_fStepY);
    return true;
}

bool CAction_M25_Slide::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    int32_t values[7] = {};
    LoadInts(in, values, 7);
    m_iStartX = values[0];
    m_iStartY = values[1];
    m_iEndX = values[2];
    m_iEndY = values[3];
    m_iGivenX = values[4];
    m_iGivenY = values[5];
    m_iDuration = values[6];
    m_bDone = in.U8();
    m_fStepX = in.F32();
    m_fStepY = in.F32();
    m_iOwnTicks = 0;
    // The slide is timed afresh from the moment of loading, with the own counter cleared first
    // because Now() may return it.
    m_iStartTick = Now();
    // A record whose points or whole slide lie beyond the map would put the person
    // outside it.
    for (int32_t v : values)
        if (!IsFileCoordinate(v))
            in.Fail();
    // The steps come from the record and are not recomputed, so their total travel is checked as
    // well: a step of 2 over 30 ticks spans 60. A negative duration counts as 0, as such a slide
    // takes no steps.
    const double span = std::max(m_iDuration, 0);
    if (!IsFileCoordinate(m_fStepX * span) || !IsFileCoordinate(m_fStepY * span))
        in.Fail();
    return in.Ok();
}
