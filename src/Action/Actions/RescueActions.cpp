// The technical rescue actions: shears, mission items, chainsaw, axe, switches and logs.
#include "Action/Actions/RescueActions.h"

#include <strings.h>

#include "Action/ActionArgs.h"
#include "Action/ActionFactory.h"
#include "Action/Actions/UnitPose.h"
#include "Base/Helper.h"
#include "Mission/BaseMission.h"
#include "Platform/Stream.h"
#include "Units/House/House.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "World/Environment/Environment.h"

using namespace unitpose;

namespace {
constexpr int32_t kShearsSound = 7;
constexpr int32_t kChainsawSound = 4;
constexpr int32_t kAxeSound = 9;
constexpr int32_t kWorkSlack = 5;
constexpr int32_t kSwitchSlack = 15;
constexpr int32_t kAxeSlack = 20;
constexpr int32_t kLogSlack = 10;
constexpr int32_t kLogSearch = 200;

// count (x, y, heading) triples of which the first cap are kept.
void ReadPoints(ActionArgReader& args, CStandPoints& points, int32_t count, int32_t cap) {
    // Every triple is read, also those past cap, so that the reader stands behind the whole list
    // afterwards. With count 6 and cap 4, 18 numbers are read and the last two points are dropped.
    for (int32_t i = 0; i < count; ++i) {
        // Initialisers in one declaration run from left to right, so the three reads come in the
        // order x, y, heading. As arguments of a single call their order would not be fixed.
        const int32_t x = args.Int(), y = args.Int(), heading = args.Int();
        if (i < cap)
            points.Add(x, y, heading);
    }
}

// The target is still the remembered one at its remembered place.
CBaseObject* Unmoved(CBaseObject** handle, int32_t id, int32_t x, int32_t y) {
    // The handle is tested with its id before it is followed. An invalid one gives null, the same
    // answer as a target that has moved.
    CBaseObject* target = IsHandleValid(handle, id) ? *handle : nullptr;
    return target && IntX(*target) == x && IntY(*target) == y ? target : nullptr;
}

// Remembers where the target is now, for the later comparison in Unmoved. An invalid handle leaves
// x and y as they were, which does no harm because Unmoved refuses such a handle before it looks
// at the place.
void TakePosition(CBaseObject** handle, int32_t id, int32_t& x, int32_t& y) {
    if (IsHandleValid(handle, id)) {
        x = IntX(**handle);
        y = IntY(**handle);
    }
}

CPerson* Unit(CBaseObject* owner) { return AsPerson(owner); }

// Lowers the remaining ticks; true once they have run out.
bool CountDown(int32_t& remaining) { return --remaining <= 0; }
} // namespace

KV2_REGISTER_ACTION(kActUseShears, CAction_UseShears);
KV2_REGISTER_ACTION(kActUseItem, CAction_UseItem);
KV2_REGISTER_ACTION(kActCutTree, CAction_CutTree);
KV2_REGISTER_ACTION(kActBreakHouseWithAxe, CAction_BreakHouseWithAxe);
KV2_REGISTER_ACTION(kActUseObject, CAction_UseObject);
KV2_REGISTER_ACTION(kActPullAwayLog, CAction_PullAwayLog);
KV2_REGISTER_ACTION(kActPutDownLog, CAction_PutDownLog);

// ---- 20 and 64 ----

CAction_UseShears::CAction_UseShears(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    // The arguments come in the order target, ticks, number of points, points.
    m_hTarget = args.Handle(&m_iTargetId);
    m_iRemaining = args.Int();
    // The count is an argument of the call and so is read before ReadPoints takes the first
    // triple. No more than four points are kept.
    ReadPoints(args, m_Points, args.Int(), kPoints);
    // The place is taken when the action is made, not when it starts. A target that moves while
    // the action waits its turn therefore makes Start fail.
    TakePosition(m_hTarget, m_iTargetId, m_iTargetX, m_iTargetY);
}

// Ends the sound however the action ends, also when it is dropped halfway. For CAction_UseItem
// m_pSample stays null, so nothing is stopped.
CAction_UseShears::~CAction_UseShears() { StopOwnSample(GetOwner(), m_pSample); }

// The condition for starting and for going on: the owner exists, the target is where it was when
// the action was made, and the owner stands at the stand points within the slack. Update asks
// again on every call, so a unit that is pushed away stops working.
bool CAction_UseShears::Holds() const {
    const CBaseObject* owner = GetOwner();
    return owner && Unmoved(m_hTarget, m_iTargetId, m_iTargetX, m_iTargetY) &&
           m_Points.Holds(*owner, kWorkSlack, EReach::Strict);
}

// The opening step that the shears and the mission item share. A unit that fails the test is put
// back to STAY, so that it does not stay frozen in an earlier pose.
bool CAction_UseShears::Begin() {
    CPerson* unit = Unit(GetOwner());
    if (!unit || !Holds()) {
        if (unit)
            Stay(*unit);
        return false;
    }
    // The unit's own play mode is passed back in, so the pose changes and the mode does not. A
    // type without a USE animation still does the work, just without the pose.
    if (const CPersonType* type = PersonTypeOf(unit))
        Show(*unit, type->m_pUse, unit->m_iPlayMode);
    return true;
}

int32_t CAction_UseShears::Start() {
    if (!Begin())
        return ActFinished;
    // The sound comes after the test, so a refused start is silent. The sample is remembered for
    // the destructor.
    m_pSample = PlayFor(*GetOwner(), kShearsSound);
    // The first tick is counted within Start. With 3 ticks, Start leaves 2 and the second Update
    // after it finishes the work; with 1 tick the work is finished here.
    return Update();
}

int32_t CAction_UseShears::Update() {
    CPerson* unit = Unit(GetOwner());
    if (!unit)
        return ActFinished;
    // Breaking off skips Done, so the mission hears nothing of unfinished work.
    if (!Holds()) {
        Stay(*unit);
        return ActFinished;
    }
    if (!CountDown(m_iRemaining))
        return ActRunning;
    // STAY is set before Done, so a pose that the mission gives the unit in its hook is not
    // overwritten here.
    Stay(*unit);
    // Done is virtual: the countdown is shared, and the derived class decides which mission hook
    // is called.
    Done();
    return ActFinished;
}

// Both handles are passed on, the owner's and the target's. Without a current mission the work
// simply ends.
void CAction_UseShears::Done() {
    if (CBaseMission* mission = GetCurrentMission())
        mission->OnBreakOpen(m_ppOwner, m_hTarget);
}

// The order of the fields is the file format and has to match Load. The number of points stands
// apart from the points, ahead of the target's place.
bool CAction_UseShears::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveKindTarget(out, m_hTarget, m_iTargetId);
    out.I32(m_iRemaining);
    out.I32(m_Points.Count());
    out.I32(m_iTargetX);
    out.I32(m_iTargetY);
    // All four slots are written whatever the count is, which keeps the record at a fixed length.
    m_Points.SaveSlots(out, kPoints);
    return true;
}

bool CAction_UseShears::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadKindTarget(in, m_hTarget, m_iTargetId);
    m_iRemaining = in.I32();
    // The count is read with the bounds 0 to 4, the number of slots this class stores.
    m_Points.LoadCount(in, 0, kPoints);
    m_iTargetX = in.I32();
    m_iTargetY = in.I32();
    m_Points.LoadSlots(in, kPoints);
    return in.Ok();
}

// Unlike the shears this does not run Update at once, so no tick is used up here: 3 ticks take
// three calls of Update. No sound is started either.
int32_t CAction_UseItem::Start() { return Begin() ? ActRunning : ActFinished; }

// Replaces the shears' hook and does not call it, so the mission gets one message for the item and
// none about breaking open.
void CAction_UseItem::Done() {
    if (CBaseMission* mission = GetCurrentMission())
        mission->OnAction64(m_ppOwner, m_hTarget);
}

// The same fields as for the shears but in another order: place, points, ticks, count. That is why
// it calls CAction::Save directly and not the parent class's Save.
bool CAction_UseItem::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveKindTarget(out, m_hTarget, m_iTargetId);
    out.I32(m_iTargetX);
    out.I32(m_iTargetY);
    m_Points.SaveSlots(out, kPoints);
    out.I32(m_iRemaining);
    out.I32(m_Points.Count());
    return true;
}

bool CAction_UseItem::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadKindTarget(in, m_hTarget, m_iTargetId);
    m_iTargetX = in.I32();
    m_iTargetY = in.I32();
    // The slots come before their count here, the reverse of the shears' record.
    m_Points.LoadSlots(in, kPoints);
    m_iRemaining = in.I32();
    m_Points.LoadCount(in, 0, kPoints);
    return in.Ok();
}

// ---- 21 ----

CAction_CutTree::CAction_CutTree(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hTarget = args.Handle(&m_iTargetId);
    m_iRemaining = args.Int();
    // The tree has exactly four stand points, so no count stands in the arguments.
    ReadPoints(args, m_Points, 4, 4);
    TakePosition(m_hTarget, m_iTargetId, m_iTargetX, m_iTargetY);
}

CAction_CutTree::~CAction_CutTree() { StopOwnSample(GetOwner(), m_pSample); }

// The way out when a condition fails. It clears the sound flag, while the sample itself is stopped
// by the destructor.
int32_t CAction_CutTree::Stop() {
    if (CMovedObject* unit = Unit(GetOwner()))
        Stay(*unit);
    m_bSoundOn = 0;
    return ActFinished;
}

// Start and Update make the same test of target and stand points. The pose and the sound follow
// only when it has passed.
int32_t CAction_CutTree::Start() {
    CPerson* unit = Unit(GetOwner());
    if (!unit || !Unmoved(m_hTarget, m_iTargetId, m_iTargetX, m_iTargetY) ||
        !m_Points.Holds(*unit, kWorkSlack, EReach::Strict))
        return Stop();
    if (const CPersonType* type = PersonTypeOf(unit))
        Show(*unit, type->m_pUse, unit->m_iPlayMode);
    m_pSample = PlayFor(*unit, kChainsawSound);
    // The flag is saved in place of the sample pointer, which would mean nothing in a later run;
    // Load uses it to start the saw again.
    m_bSoundOn = 1;
    // As with the shears, the first tick is counted here.
    return Update();
}

int32_t CAction_CutTree::Update() {
    CPerson* unit = Unit(GetOwner());
    if (!unit || !Unmoved(m_hTarget, m_iTargetId, m_iTargetX, m_iTargetY) ||
        !m_Points.Holds(*unit, kWorkSlack, EReach::Strict))
        return Stop();
    if (!CountDown(m_iRemaining))
        return ActRunning;
    Stay(*unit);
    // Fell follows the handle without testing it, which holds because Unmoved has accepted it
    // earlier in the same call.
    Fell();
    return ActFinished;
}

// Puts the smut down, removes the target and then tries to leave a log. Smut is left for any
// target, a log only for an object type of the category "Trees". Each type that cannot be found is
// skipped.
void CAction_CutTree::Fell() {
    CEnvironment* world = GetCurrentWorld();
    CObject* tree = AsThing(*m_hTarget);
    if (!world || !tree)
        return;
    // What is needed of the tree is taken before it goes.
    const float x = tree->m_fPosX, y = tree->m_fPosY;
    const CObjectType* treeType = tree->GetObjectType();
    const bool isTree = treeType && strcasecmp(treeType->m_Category.c_str(), "Trees") == 0;
    if (CObjectType* smut = FindObjectTypeNamed("LogSmut01", "misc"))
        if (CBaseObject** h = world->CreateObject(smut, x, y))
            (*h)->SetPosition(x, y, false, 0);
    // The tree has to be gone before the log is tested for overlaps, or the log could collide with
    // the tree it replaces.
    world->DeleteObject(m_hTarget);
    if (!isTree)
        return;
    CObjectType* logType = FindObjectTypeNamed("log02", "misc");
    CBaseObject** h = logType ? world->CreateObject(logType, x, y) : nullptr;
    CObject* log = h ? AsThing(*h) : nullptr;
    if (!log)
        return;
    // The log is fitted in up to three steps: "log02" on the spot, then the same object turned
    // into "log06", then a search for a free place. The first step that leaves no overlap ends the
    // method.
    log->SetPosition(x, y, false, 0);
    if (!log->GetOverlappingObject())
        return;
    if (CObjectType* small = FindObjectTypeNamed("log06", "misc"))
        log->InitType(small);
    if (!log->GetOverlappingObject())
        return;
    // The search works on whole numbers and hands its result back in fx and fy, so 100.7 starts as
    // 100. If it finds nothing, the log stays where the tree stood in spite of the overlap.
    int32_t fx = TruncToInt(x), fy = TruncToInt(y);
    if (log->FindFreeSpot(fx, fy, kLogSearch, 15))
        log->SetPosition(static_cast<float>(fx), static_cast<float>(fy), false, 0);
}

bool CAction_CutTree::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveTableTarget(out, kKindObject, m_hTarget, m_iTargetId);
    out.I32(m_iRemaining);
    out.I32(m_iTargetX);
    out.I32(m_iTargetY);
    // Four slots are written without a count, because the number never varies.
    m_Points.SaveSlots(out, 4);
    out.U8(m_bSoundOn);
    return true;
}

bool CAction_CutTree::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadTableTarget(in, kKindObject, m_hTarget, &m_iTargetId);
    m_iRemaining = in.I32();
    m_iTargetX = in.I32();
    m_iTargetY = in.I32();
    m_Points.LoadSlots(in, 4);
    // The record holds no count, so it has to be set by hand for the stand point test to see the
    // four loaded points.
    m_Points.SetCount(4);
    m_bSoundOn = in.U8();
    // The stream is checked before the sound flag is used, so a damaged record starts no sound.
    if (!in.Ok())
        return false;
    // The saw runs on after loading.
    if (m_bSoundOn)
        if (CBaseObject* owner = GetOwner())
            m_pSample = PlayFor(*owner, kChainsawSound);
    return true;
}

// ---- 49 ----

CAction_BreakHouseWithAxe::CAction_BreakHouseWithAxe(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    // The arguments come in the order house, x, y, heading, ticks.
    m_hHouse = args.Handle(&m_iHouseId);
    m_iX = args.Int();
    m_iY = args.Int();
    m_iHeading = args.Int();
    m_iRemaining = args.Int();
}

// Besides place and heading, the house itself has to be locked still. When two units work on one
// house, the first to finish opens it and the other stops at its next Update.
bool CAction_BreakHouseWithAxe::Holds() const {
    const CBaseObject* owner = GetOwner();
    const CHouse* house = IsHandleValid(m_hHouse, m_iHouseId) ? AsHouse(*m_hHouse) : nullptr;
    return owner && house && CStandPoints::Near(*owner, m_iX, m_iY, kAxeSlack, EReach::Inclusive) &&
           owner->GetDirection() == m_iHeading && house->m_iEntry == kHouseLocked;
}

int32_t CAction_BreakHouseWithAxe::Stop() {
    if (CMovedObject* unit = Unit(GetOwner()))
        Stay(*unit);
    return ActFinished;
}

int32_t CAction_BreakHouseWithAxe::Start() {
    CPerson* unit = Unit(GetOwner());
    if (!unit || !Holds())
        return Stop();
    // The axe swing is shown in play mode 1, which loops it until the ticks have run out. No tick
    // is counted in Start.
    if (const CPersonType* type = PersonTypeOf(unit))
        Show(*unit, type->m_pUse, 1);
    return ActRunning;
}

int32_t CAction_BreakHouseWithAxe::Update() {
    CPerson* unit = Unit(GetOwner());
    if (!unit || !Holds())
        return Stop();
    // The blow is heard when the swing has reached its last frame. The animation is tested first
    // because LastFrame gives -1 without one.
    if (unit->m_pActAnim && unit->m_iFrame == LastFrame(*unit))
        PlayFor(*unit, kAxeSound);
    if (!CountDown(m_iRemaining))
        return ActRunning;
    Stay(*unit);
    // Holds has confirmed in this same call that the handle is valid and leads to a house, so the
    // result needs no further test.
    AsHouse(*m_hHouse)->m_iEntry = kHouseOpen;
    return ActFinished;
}

bool CAction_BreakHouseWithAxe::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveTableTarget(out, kKindHouse, m_hHouse, m_iHouseId);
    // The remaining ticks are saved too, so the work goes on after loading where it stopped. Load
    // reads the four values in this order.
    const int32_t values[] = {m_iX, m_iY, m_iHeading, m_iRemaining};
    SaveInts(out, values, 4);
    return true;
}

bool CAction_BreakHouseWithAxe::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadTableTarget(in, kKindHouse, m_hHouse, &m_iHouseId);
    m_iX = in.I32();
    m_iY = in.I32();
    m_iHeading = in.I32();
    m_iRemaining = in.I32();
    return in.Ok();
}

// ---- 50 ----

CAction_UseObject::CAction_UseObject(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hTarget = args.Handle(&m_iTargetId);
    // The count is read before the call and the points after it; those above CStandPoints::kMax
    // are read and dropped.
    ReadPoints(args, m_Points, args.Int(), CStandPoints::kMax);
}

// A single check without any duration: it finishes in every case, and the mission is told only
// when the unit stands right.
int32_t CAction_UseObject::Update() {
    const CBaseObject* owner = GetOwner();
    if (!owner || !IsHandleValid(m_hTarget, m_iTargetId))
        return ActFinished;
    // An empty list of points accepts the unit wherever it stands.
    bool holds = m_Points.Count() == 0;
    for (int32_t i = 0; i < m_Points.Count() && !holds; ++i) {
        const SStandPoint& p = m_Points[i];
        // One matching point is enough and ends the loop. A point with heading 90 asks for
        // direction 90 exactly, one with heading -1 asks for the place alone.
        holds = CStandPoints::Near(*owner, p.x, p.y, kSwitchSlack, EReach::Strict) &&
                (p.heading < 0 || p.heading == owner->GetDirection());
    }
    if (holds)
        if (CBaseMission* mission = GetCurrentMission())
            mission->OnObjectUsed(m_ppOwner, m_hTarget);
    return ActFinished;
}

bool CAction_UseObject::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveStandPointsRecord(out, m_hTarget, m_iTargetId, m_Points);
    return true;
}

bool CAction_UseObject::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadStandPointsRecord(in, m_hTarget, m_iTargetId, m_Points);
    return in.Ok();
}

// ---- 78 and 79 ----

CAction_PullAwayLog::CAction_PullAwayLog(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hLog = args.Handle(&m_iLogId);
    // The log's place comes with the order and is not looked up here. If the log has been moved
    // since the order was given, Start cancels.
    m_iLogX = args.Int();
    m_iLogY = args.Int();
    m_Points.Read(args, 2);
}

// The log changes hands here, before the animation has played. An action broken off later
// therefore leaves the firefighter carrying it.
int32_t CAction_PullAwayLog::Start() {
    CPerson* firefighter = AsPerson(GetOwner());
    CBaseObject* log = Unmoved(m_hLog, m_iLogId, m_iLogX, m_iLogY);
    // Hands that already hold something take no log.
    if (!firefighter || !log || log->m_iLayer == 1 || Held(*firefighter) ||
        !m_Points.Holds(*firefighter, kLogSlack, EReach::Inclusive))
        return ActCancelled;
    // The swap comes before the type is read for the animation, so m_pToLog is taken from the type
    // with the log. A person of another type keeps its type and still takes the log.
    SwapType(*firefighter, {{"Firefighter", "FirefighterWithLog"}, {"Firefighter2", "Firefighter2WithLog"}});
    log->AttachTo(m_ppOwner, true);
    // Held looks at this pair of handle and id, so this is what makes later actions see the log in
    // the person's hands.
    SetHandle(m_hLog, firefighter->m_hCarried, firefighter->m_iCarriedId);
    const CPersonType* type = PersonTypeOf(firefighter);
    if (!type || !Show(*firefighter, type->m_pToLog, 3))
        Stay(*firefighter);
    return ActRunning;
}

int32_t CAction_PullAwayLog::Update() {
    CPerson* unit = Unit(GetOwner());
    // PersonTypeOf accepts null, so the unit may be tested afterwards.
    const CPersonType* type = PersonTypeOf(unit);
    if (!unit)
        return ActFinished;
    // Waits until the animation is current and has reached its last frame. A type without the
    // animation passes straight on, so the action cannot hang on it.
    if (type && type->m_pToLog && (!IsCurrent(*unit, type->m_pToLog) || unit->m_iFrame < LastFrame(*unit)))
        return ActRunning;
    if (type && IsCurrent(*unit, type->m_pToLog))
        Stay(*unit, 1);
    return ActFinished;
}

bool CAction_PullAwayLog::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveTableTarget(out, kKindObject, m_hLog, m_iLogId);
    out.I32(m_iLogX);
    out.I32(m_iLogY);
    m_Points.SaveList(out, 2);
    return true;
}

bool CAction_PullAwayLog::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadTableTarget(in, kKindObject, m_hLog, &m_iLogId);
    m_iLogX = in.I32();
    m_iLogY = in.I32();
    m_Points.LoadList(in, 2);
    // The list is stored without its length, which is always two here.
    m_Points.SetCount(2);
    return in.Ok();
}

namespace {
// The log the person carries, null for anything else.
CObject* CarriedLog(const CPerson& person) { return AsThing(Held(person)); }
} // namespace

// Only the animation is started here. The log stays in the person's hands until Update has seen
// the last frame.
int32_t CAction_PutDownLog::Start() {
    CPerson* firefighter = AsPerson(GetOwner());
    // Without a log nothing changes.
    if (!firefighter || !CarriedLog(*firefighter))
        return ActFinished;
    const CPersonType* type = PersonTypeOf(firefighter);
    if (!type || !Show(*firefighter, type->m_pFromLog, 3))
        Stay(*firefighter);
    return ActRunning;
}

int32_t CAction_PutDownLog::Update() {
    CPerson* firefighter = AsPerson(GetOwner());
    // The log is looked up again each time, since it can be lost while the animation plays; then
    // there is nothing left to put down.
    CObject* log = firefighter ? CarriedLog(*firefighter) : nullptr;
    if (!log)
        return ActFinished;
    const CPersonType* type = PersonTypeOf(firefighter);
    // The animation belongs to the type with the log, so the type may not be swapped back before
    // it has ended.
    if (type && type->m_pFromLog &&
        (!IsCurrent(*firefighter, type->m_pFromLog) || firefighter->m_iFrame < LastFrame(*firefighter)))
        return ActRunning;
    // The log is let go before it is placed, because it has to stand at its new position on its
    // own. If the place is refused, the lines below fasten it again.
    log->AttachTo(nullptr, false);
    if (log->SetPosition(static_cast<float>(m_aiValues[0]), static_cast<float>(m_aiValues[1]), true, 0)) {
        // The place is taken: the firefighter keeps the log.
        log->AttachTo(m_ppOwner, true);
        return ActFinished;
    }
    // The hands are emptied only after the log has found its place. Were the pair left set, Held
    // could still find the log and PullAwayLog would refuse the next one.
    firefighter->m_hCarried = nullptr;
    firefighter->m_iCarriedId = -1;
    // The reverse of the swap in CAction_PullAwayLog::Start. It comes before STAY, so that the
    // standing pose is asked for under the type without a log.
    SwapType(*firefighter, {{"FirefighterWithLog", "Firefighter"}, {"Firefighter2WithLog", "Firefighter2"}});
    Stay(*firefighter, 1);
    return ActFinished;
}
