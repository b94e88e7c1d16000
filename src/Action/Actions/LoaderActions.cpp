// Loaders, the boat transporter and the crane.
#include "Action/Actions/LoaderActions.h"
#include "Action/ActionFactory.h"
#include "Units/UnitKinds.h"

#include <cmath>
#include <cstring>
#include <strings.h>

#include "Action/ActionArgs.h"
#include "Action/Actions/VehicleAnimation.h"
#include "Base/ConsoleOut.h"
#include "Base/Helper.h"
#include "Mission/BaseMission.h"
#include "Mission/Mission01.h"
#include "Platform/Stream.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "World/Environment.h"
#include "World/HelpSys.h"
#include "World/TypeHolder.h"

// Lets vehicles take other objects aboard, set them down again or move them with a crane. Loaders
// and the boat transporter attach the load, remember it in the carrier's m_hCarried, and swap the
// vehicle's type to show whether it is loaded; unloading undoes these steps only once a free place
// is found. The crane works differently: it hides its target and moves a copy along hook offsets
// tied to the animation frame, through numbered phases. If a lift ends early, the target is put
// back and the copy deleted.
KV2_REGISTER_ACTION(kActLoadUp, CAction_LoadUp);
KV2_REGISTER_ACTION(kActUnload, CAction_Unload);
KV2_REGISTER_ACTION(kActLoadUpBoat, CAction_LoadUpBoat);
KV2_REGISTER_ACTION(kActUnloadBoat, CAction_UnloadBoat);
KV2_REGISTER_ACTION(kActBoatLanding, CAction_BoatLanding);
KV2_REGISTER_ACTION(kActF112Drag, CAction_F112Drag);

namespace {
constexpr int32_t kApproachReach = 10;
// Mission 4's wrecks are loaded from anywhere this close.
constexpr int32_t kMission4Reach = 79;
constexpr int32_t kLandingReach = 5;
// The number of stand points that a loader or crane order brings along and that the crane saves.
constexpr int32_t kLoaderPoints = 4;
constexpr const char* kNoRoomText = "Kein freier Platz vorhanden";

bool TypeIs(const CBaseObject& object, const char* name) { return object.m_pType && object.m_pType->m_pName == name; }

// A selected load leaves the selection before it goes aboard.
void Unselect(CBaseObject& load) {
    // Only moved objects can be selected, so any other load passes through untouched.
    auto* unit = dynamic_cast<CMovedObject*>(&load);
    if (!unit || !unit->m_bSelected)
        return;
    unit->m_bSelected = 0;
    unit->m_iSelectCandidate = 0;
    if (g_EnvironmentHooks.rebuildSelection)
        g_EnvironmentHooks.rebuildSelection(0);
}

// Ignores case and whatever follows the prefix: a name such as "Wrack02" starts with "wrack".
bool NameStarts(const CBaseObject& object, const char* prefix) {
    return strncasecmp(object.GetName(), prefix, std::strlen(prefix)) == 0;
}

// The fraction is cut off, which widens a limit slightly: 56 across and 56 down is 79.2, becomes
// 79, and still meets kMission4Reach.
int32_t IntDistance(const CBaseObject& a, const CBaseObject& b) {
    const double dx = IntX(a) - IntX(b), dy = IntY(a) - IntY(b);
    return TruncToInt(std::sqrt(dx * dx + dy * dy));
}

// The crane's hook: frames 0 to 9 for directions 2, 6, 10, 14 and sets 0 and 1.
struct SHookOffset {
    int16_t x, y;
};
// Indexed by direction / 4, then set, then frame.
constexpr int32_t kHookFrames = 10;
constexpr SHookOffset kHook[4][2][kHookFrames] = {
    {{{95, 28}, {83, 27}, {70, 28}, {55, 26}, {42, 26}, {29, 26}, {13, 28}, {6, 28}, {6, 29}, {6, 29}},
     {{113, 29}, {120, 29}, {125, 30}, {128, 31}, {128, 31}, {127, 31}, {123, 31}, {117, 32}, {109, 32}, {99, 32}}},
    {{{105, 32}, {112, 33}, {118, 32}, {122, 31}, {124, 31}, {124, 31}, {122, 31}, {117, 30}, {109, 30}, {100, 29}},
     {{85, 33}, {73, 33}, {59, 34}, {45, 33}, {31, 34}, {16, 34}, {6, 33}, {6, 33}, {5, 33}, {6, 32}}},
    {{{18, 34}, {30, 34}, {43, 34}, {57, 34}, {71, 34}, {86, 34}, {100, 33}, {114, 33}, {127, 33}, {138, 32}},
     {{4, 33}, {4, 33}, {5, 32}, {5, 32}, {5, 32}, {4, 30}, {4, 30}, {4, 29}, {5, 29}, {14, 29}}},
    {{{8, 29}, {4, 29}, {5, 30}, {5, 30}, {5, 31}, {5, 32}, {5, 32}, {5, 32}, {5, 32}, {13, 33}},
     {{27, 27}, {40, 27}, {53, 28}, {68, 26}, {82, 25}, {95, 26}, {110, 27}, {124, 28}, {136, 29}, {147, 29}}},
};

// The hook point of a table set for the crane's current frame.
void HookPoint(const CCar& crane, const CBaseObject& copy, int32_t set, int32_t* x, int32_t* y) {
    // Adds the table offset to the crane's frame corner. y also gets twice the distance between
    // the copy's x and its draw x: with x 110 and draw x 95 that adds 30. The copy must therefore
    // exist, and its own graphic affects the result.
    int32_t ox = 0, oy = 0, fx = 0, fy = 0;
    GetCraneHookOffset(crane.m_cActDir, set, crane.m_iFrame, &ox, &oy);
    GetFrameTopLeft(crane, &fx, &fy);
    *x = ox + fx;
    *y = oy + fy + 2 * TruncToInt(IntX(copy) - copy.m_fDrawX);
}

void MoveTo(CBaseObject& object, int32_t x, int32_t y) {
    object.SetPosition(static_cast<float>(x), static_cast<float>(y), false, 0);
}

// The animation is current and has reached its end forwards.
bool Reached(const CCar& car, const CAnimation* animation) { return !IsPlaying(car, animation, true); }
} // namespace

// Also notes where the target stands now, so the action can later tell whether it has moved.
// Without a target x and y keep their values; the points are read in either case, as they follow
// in the arguments.
CBaseObject** ReadTargetOrder(ActionArgReader& args, int32_t& id, int32_t& x, int32_t& y, CStandPoints& points) {
    CBaseObject** target = args.Handle(&id);
    if (target && *target) {
        x = IntX(**target);
        y = IntY(**target);
    }
    points.Read(args, kLoaderPoints);
    return target;
}

// Attaches the load, drops its pending orders and records it on the carrier. The record is what
// the loading orders check to refuse a second load and what unloading starts from.
void TakeLoadAboard(CCar& carrier, CBaseObject& load) {
    Unselect(load);
    load.AttachTo(carrier.m_ppHandle, true);
    load.ClearActions();
    carrier.m_hCarried = SHeldHandle(load.m_ppHandle);
}

// Returns true when the load stands at (x, y). SetPosition returns whatever blocks the place; in
// that case the load is attached again and the carrier is as before. m_hCarried is not touched, so
// the caller clears it on success.
bool PutLoadDown(CCar& carrier, CBaseObject& load, int32_t x, int32_t y) {
    load.AttachTo(nullptr, false);
    if (!load.SetPosition(static_cast<float>(x), static_cast<float>(y), true, 0))
        return true;
    load.AttachTo(carrier.m_ppHandle, true);
    return false;
}

// Without a graphic for the heading the offset stays 0 and the result is the draw position alone.
void GetFrameTopLeft(const CCar& car, int32_t* x, int32_t* y) {
    int32_t fx = 0, fy = 0;
    if (HasGraphic(car.m_pActAnim, car.m_cActDir))
        GetGraphicFrameOffset((*car.m_pActAnim)[static_cast<size_t>(car.m_cActDir)], car.m_iFrame, &fx, &fy);
    *x = TruncToInt(fx + car.m_fDrawX);
    *y = TruncToInt(fy + car.m_fDrawY);
}

// Gives (0, 0) for a heading or set without a table. The headings 2, 6, 10 and 14 are those whose
// lower two bits are 2, and dividing by 4 makes them rows 0 to 3. The sign needs its own test,
// since -2 has the same lower bits. Frames are clamped: heading 6, set 1, frame 12 uses frame 9
// and gives (6, 32).
void GetCraneHookOffset(int32_t direction, int32_t set, int32_t frame, int32_t* x, int32_t* y) {
    *x = 0;
    *y = 0;
    if ((direction & 3) != 2 || direction < 0 || direction > 15 || (set != 0 && set != 1))
        return;
    const int32_t row = frame < 0 ? 0 : (frame >= kHookFrames ? kHookFrames - 1 : frame);
    const SHookOffset& o = kHook[direction / 4][set][row];
    *x = o.x;
    *y = o.y;
}

// ---- the loader ----

CAction_LoadUp::CAction_LoadUp(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hTarget = ReadTargetOrder(args, m_iTargetId, m_iTargetX, m_iTargetY, m_Approaches);
}

// The loader must be empty, and the target must still exist, be off layer 1 and stand exactly
// where it stood at the order; a target shifted by a single unit is refused.
bool CAction_LoadUp::CanLoad(const CCar& loader) const {
    if (!IsHandleValid(m_hTarget, m_iTargetId) || loader.m_hCarried.Get())
        return false;
    const CBaseObject& target = **m_hTarget;
    if (target.m_iLayer == 1 || IntX(target) != m_iTargetX || IntY(target) != m_iTargetY)
        return false;
    // For these objects the distance alone decides and the stand points of the order are not
    // consulted.
    if (g_pCurrentMission && g_pCurrentMission->m_iMissionNumber == 4 &&
        (NameStarts(target, "aufbrech") || NameStarts(target, "wrack"))) {
        if (IntDistance(loader, target) <= kMission4Reach)
            return true;
        ConsolePrint("CAction_LoadUp cleared: target too far away");
        return false;
    }
    return m_Approaches.Holds(loader, kApproachReach, EReach::Inclusive, EFacing::AnyPoint);
}

int32_t CAction_LoadUp::Update() {
    CCar* loader = AsCar(GetOwner());
    if (!loader)
        return ActCancelled;
    if (!CanLoad(*loader)) {
        // In mission 1 a refused load is also reported to the mission; in others the pointer is
        // null.
        if (CMission01* mission = GetCurrentMissionAs<CMission01>(1))
            mission->WarnWreckBlocked(m_hTarget, loader->m_ppHandle);
        return ActCancelled;
    }
    // The mission may refuse, so it is asked before anything about the load or the loader changes.
    if (g_pCurrentMission && !g_pCurrentMission->OnLoadUp(loader->m_ppHandle, m_hTarget))
        return ActCancelled;
    CBaseObject& target = **m_hTarget;
    // A loaded F110 has two looks, one for cars and one for other objects, while F119 becomes F118
    // for either. Other types carry the load without a change. CAction_Unload reverses these
    // swaps.
    const bool car = AsCar(&target) != nullptr;
    TakeLoadAboard(*loader, target);
    if (TypeIs(*loader, "F110"))
        SwapCarType(*loader, car ? "F110Covered" : "F110WithObj");
    else if (TypeIs(*loader, "F119"))
        SwapCarType(*loader, "F118");
    return ActFinished;
}

bool CAction_LoadUp::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveLoaderRecord(out, m_hTarget, m_iTargetId, m_iTargetX, m_iTargetY, m_Approaches);
    return true;
}

bool CAction_LoadUp::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadLoaderRecord(in, m_hTarget, m_iTargetId, m_iTargetX, m_iTargetY, m_Approaches);
    return in.Ok();
}

int32_t CAction_Unload::Start() {
    CCar* loader = AsCar(GetOwner());
    CBaseObject* load = loader ? loader->m_hCarried.Object() : nullptr;
    if (!load)
        return ActCancelled;
    // The opposite of 16 headings: 2 gives 10, and 12 gives 20, which the mask turns into 4.
    const int32_t back = (loader->m_cActDir + 8) & 15;
    int32_t x = 0, y = 0;
    load->GetPointBesideObject(loader->m_ppHandle, back, &x, &y);
    // With no free place behind the loader the player is told so and the load stays aboard, still
    // recorded in m_hCarried, so the order can be given again.
    if (!PutLoadDown(*loader, *load, x, y)) {
        if (g_pHelpSys)
            g_pHelpSys->ShowMessage(kNoRoomText, 3000, 1);
        return ActCancelled;
    }
    // Noted before the swap below changes the type. A car leaves an F118 facing the way the loader
    // faces, and other loaders facing backwards.
    const bool f118 = TypeIs(*loader, "F118");
    if (CCar* car = AsCar(load))
        car->SetDirection(f118 ? loader->m_cActDir : back);
    loader->m_hCarried = SHeldHandle();
    if (TypeIs(*loader, "F110Covered") || TypeIs(*loader, "F110WithObj"))
        SwapCarType(*loader, "F110");
    else if (f118)
        SwapCarType(*loader, "F119");
    return ActFinished;
}

// ---- the boat transporter ----

CAction_LoadUpBoat::CAction_LoadUpBoat(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    // The arguments come in another order than they are kept: transporter x and y, heading, boat,
    // boat x and y. In the array 0 and 1 are the transporter's place, 2 and 3 the boat's, and 4
    // the heading both must have. Saving uses the array order.
    m_aiPlace[0] = args.Int();
    m_aiPlace[1] = args.Int();
    m_aiPlace[4] = args.Int();
    m_hBoat = args.Handle(&m_iBoatId);
    m_aiPlace[2] = args.Int();
    m_aiPlace[3] = args.Int();
}

int32_t CAction_LoadUpBoat::Update() {
    CCar* transporter = AsCar(GetOwner());
    CCar* boat = IsHandleValid(m_hBoat, m_iBoatId) ? AsCar(*m_hBoat) : nullptr;
    const int32_t heading = m_aiPlace[4];
    // A transporter that has left its place, turned or taken another load cancels the order, as
    // does a boat that is gone or on layer 1.
    if (!transporter || !boat || boat->m_iLayer == 1 || transporter->m_hCarried.Get() ||
        IntX(*transporter) != m_aiPlace[0] || IntY(*transporter) != m_aiPlace[1] || transporter->m_cActDir != heading)
        return ActCancelled;
    // A boat that is still on its way only keeps the order running, and there is no time limit.
    if (IntX(*boat) != m_aiPlace[2] || IntY(*boat) != m_aiPlace[3])
        return ActRunning;
    // It waits for the boat to turn and its crew to get out.
    if (boat->m_cActDir != heading || !boat->IsCarEmpty())
        return ActRunning;
    TakeLoadAboard(*transporter, *boat);
    SwapCarType(*transporter, "F117");
    return ActFinished;
}

bool CAction_LoadUpBoat::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    // A boat that is gone is saved with id -1.
    SaveTableTarget(out, kKindCar, m_hBoat, IsHandleValid(m_hBoat, m_iBoatId) ? m_iBoatId : -1);
    SaveInts(out, m_aiPlace, 5);
    return true;
}

bool CAction_LoadUpBoat::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadTableTarget(in, kKindCar, m_hBoat, &m_iBoatId);
    LoadInts(in, m_aiPlace, 5);
    return in.Ok();
}

int32_t CAction_UnloadBoat::Update() {
    CCar* transporter = AsCar(GetOwner());
    if (!transporter)
        return ActCancelled;
    // The values are the transporter's x, y and heading, then the x and y where the boat is to be
    // set down. The boat gets the transporter's heading.
    const int32_t* v = m_aiValues;
    if (IntX(*transporter) != v[0] || IntY(*transporter) != v[1] || transporter->m_cActDir != v[2])
        return ActFinished;
    CCar* boat = AsCar(transporter->m_hCarried.Object());
    // If the place is taken, PutLoadDown has already attached the boat again, so it is still
    // aboard when the order is cancelled.
    if (!boat || !PutLoadDown(*transporter, *boat, v[3], v[4]))
        return ActCancelled;
    boat->SetDirection(v[2]);
    transporter->m_hCarried = SHeldHandle();
    SwapCarType(*transporter, "F119");
    return ActFinished;
}

int32_t CAction_BoatLanding::Update() {
    CBaseObject* boat = GetOwner();
    if (!boat)
        return ActFinished;
    // Finishes at once in either case; the distance only decides whether the mission hears of it.
    // An offset of (3, 4) is exactly 5 and still counts.
    const double dx = IntX(*boat) - m_aiValues[0], dy = IntY(*boat) - m_aiValues[1];
    if (std::sqrt(dx * dx + dy * dy) <= kLandingReach && g_pCurrentMission)
        g_pCurrentMission->OnAction136(boat->m_ppHandle);
    return ActFinished;
}

// ---- the crane ----

CAction_F112Drag::CAction_F112Drag(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hTarget = ReadTargetOrder(args, m_iTargetId, m_iTargetX, m_iTargetY, m_Points);
}

// An order removed in the middle of a lift would leave the target hidden and the copy in the
// world, so the lift is undone here. While the world is being cleared this is left out, because
// its objects are going away anyway.
CAction_F112Drag::~CAction_F112Drag() {
    CEnvironment* world = m_bLifting ? GetWorldOf(m_ppOwner) : nullptr;
    if (world && !world->m_bClearing)
        Abandon(ActCancelled);
}

// Undoes a lift and passes the status through, so callers can return the result directly.
// m_bLifting guards it: before a lift has begun, after it has finished, or on a second call,
// nothing happens.
int32_t CAction_F112Drag::Abandon(int32_t status) {
    if (!m_bLifting)
        return status;
    m_bLifting = 0;
    // Phase 7 has set the target down already.
    if (m_iPhase != 7 && IsHandleValid(m_hTarget, m_iTargetId)) {
        CBaseObject& target = **m_hTarget;
        // Phase 2 hid the target and moved it to layer 3; it reappears where it stood at the
        // order.
        target.m_bVisible = 1;
        target.m_iLayer = 0;
        MoveTo(target, m_iTargetX, m_iTargetY);
    }
    if (IsHandleValid(m_hCopy, m_iCopyId))
        if (CEnvironment* world = GetWorldOf(m_hCopy))
            world->DeleteObject(m_hCopy);
    m_hCopy = nullptr;
    m_iCopyId = -1;
    // Gives back the skills that were cleared when the lift began.
    if (CCar* crane = AsCar(GetOwner()))
        crane->SetupSkills();
    return status;
}

int32_t CAction_F112Drag::Start() {
    CCar* crane = AsCar(GetOwner());
    CObject* target = IsHandleValid(m_hTarget, m_iTargetId) ? AsThing(*m_hTarget) : nullptr;
    CEnvironment* world = GetCurrentWorld();
    const CObjectType* type = target ? target->GetObjectType() : nullptr;
    if (!crane || !type || !world)
        return ActCancelled;
    // The copy is made before anything changes, so a type without one leaves the crane as it was.
    CBaseType* found = FindTypeOfKind(kKindObject, type->m_pName, type->m_Category);
    CObjectType* copyType = dynamic_cast<CObjectType*>(found);
    // The copy is created at (-100, -100) and stays there until phase 2 moves it to the target's
    // place.
    CBaseObject** copy = copyType ? world->CreateObject(copyType, -100.0f, -100.0f) : nullptr;
    if (!copy || !*copy)
        return ActCancelled;
    m_hCopy = copy;
    m_iCopyId = (*copy)->m_iId;
    (*copy)->m_iLayer = 3;
    m_iPhase = 0;
    if (CCarType* ct = crane->GetCarType())
        PlayOnce(*crane, ct->m_pUse, true);
    crane->ClearSkills();
    // Set last, when there is something to undo: the failures above return before the crane or the
    // target has been changed.
    m_bLifting = 1;
    return ActRunning;
}

// Tries to put the target down where the hook is now; Update has checked that target and copy both
// exist. True means the target stands there, the copy is deleted and phase 7 has begun. False
// leaves the phase alone.
bool CAction_F112Drag::TrySetDown(CCar& crane) {
    CBaseObject& copy = **m_hCopy;
    int32_t x = 0, y = 0;
    HookPoint(crane, copy, 0, &x, &y);
    // The copy is tested on layer 0, where the target is going to stand, and returned to layer 3
    // whatever the outcome.
    copy.m_iLayer = 0;
    const bool free = copy.SetPosition(static_cast<float>(x), static_cast<float>(y), true, 0) == nullptr;
    copy.m_iLayer = 3;
    if (!free) {
        // Moved again without the test for free space, so the copy follows the hook over a blocked
        // place.
        MoveTo(copy, x, y);
        return false;
    }
    CBaseObject& target = **m_hTarget;
    target.m_bVisible = 1;
    target.m_iLayer = 0;
    MoveTo(target, x, y);
    if (CEnvironment* world = GetWorldOf(m_hCopy))
        world->DeleteObject(m_hCopy);
    m_hCopy = nullptr;
    m_iCopyId = -1;
    m_iPhase = 7;
    // Plays the current animation back towards frame 0, which phase 7 waits for.
    crane.m_iPlayMode = 5;
    return true;
}

// The phases run 0 (USE), 1 (DOWN), 2 (target exchanged for the copy), 3 (DOWN backwards) and 4
// (UP, trying to set down). A success leads to 7, the way back to rest. If UP ends without a free
// place, 5 turns it back, 6 plays DOWN, and 8 goes on trying.
int32_t CAction_F112Drag::Update() {
    CCar* crane = AsCar(GetOwner());
    CCarType* type = crane ? crane->GetCarType() : nullptr;
    if (!type || m_iPhase < 0 || m_iPhase > 8)
        return Abandon(ActCancelled);
    // Runs once after loading a game in mid-lift. m_bLifting is not in the record, and without it
    // a later abort would not put the target back.
    if (m_bResumed) {
        m_bResumed = 0;
        m_bLifting = 1;
        crane->ClearSkills();
    }
    const bool targetAlive = IsHandleValid(m_hTarget, m_iTargetId);
    const bool copyAlive = IsHandleValid(m_hCopy, m_iCopyId);
    // Phase 7 is excepted because the copy has been deleted by then. The checks before the switch
    // let its cases use both handles directly.
    if (!targetAlive || (m_iPhase != 7 && !copyAlive))
        return Abandon(ActCancelled);
    int32_t x = 0, y = 0;
    switch (m_iPhase) {
    case 0:
        if (Reached(*crane, type->m_pUse)) {
            m_iPhase = 1;
            PlayOnce(*crane, type->m_pDown, true);
        }
        return ActRunning;
    case 1:
        if (Reached(*crane, type->m_pDown))
            m_iPhase = 2;
        return ActRunning;
    case 2:
        // The copy takes over the target's place in the same update that hides the target, so just
        // one of them is seen.
        MoveTo(**m_hCopy, m_iTargetX, m_iTargetY);
        (*m_hTarget)->m_bVisible = 0;
        (*m_hTarget)->m_iLayer = 3;
        m_iPhase = 3;
        PlayOnce(*crane, type->m_pDown, false);
        return ActRunning;
    case 3:
    case 5:
        HookPoint(*crane, **m_hCopy, 1, &x, &y);
        MoveTo(**m_hCopy, x, y);
        if (crane->m_iFrame == 0) {
            // The phase changes first, and the choice of animation depends on the new value: 3
            // becomes 4 and starts UP, 5 becomes 6 and starts DOWN.
            m_iPhase = m_iPhase == 3 ? 4 : 6;
            PlayOnce(*crane, m_iPhase == 4 ? type->m_pUp : type->m_pDown, true);
        }
        return ActRunning;
    case 4:
        // Tried in each update while UP plays, so the target goes to the first free place on the
        // way. The order of the tests matters: after a success the phase is 7 and must not be
        // overwritten with 5.
        if (!TrySetDown(*crane) && Reached(*crane, type->m_pUp)) {
            m_iPhase = 5;
            crane->m_iPlayMode = 5;
        }
        return ActRunning;
    case 6:
        if (Reached(*crane, type->m_pDown))
            m_iPhase = 8;
        return ActRunning;
    case 8:
        // Repeated until the place becomes free; there is no limit on the tries.
        TrySetDown(*crane);
        return ActRunning;
    default: // 7: the crane turns back to rest
        // Passed twice when the type has USE: UP or DOWN first runs back to frame 0, then USE is
        // played backwards, and when that is at 0 too the animation test fails and the order
        // finishes.
        if (crane->m_iFrame > 0)
            return ActRunning;
        if ((crane->m_pActAnim == type->m_pUp || crane->m_pActAnim == type->m_pDown) && HasAnimation(type->m_pUse)) {
            PlayOnce(*crane, type->m_pUse, false);
            return ActRunning;
        }
        // Cleared before finishing, so the destructor does not treat the completed lift as an
        // aborted one.
        m_bLifting = 0;
        crane->SetupSkills();
        if (g_pCurrentMission)
            g_pCurrentMission->OnAction94(crane->m_ppHandle, m_hTarget);
        return ActFinished;
    }
}

bool CAction_F112Drag::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveKindTarget(out, m_hTarget, m_iTargetId);
    // The copy is an object of the world in its own right, so its handle is saved to let the lift
    // go on with it after loading.
    SaveKindTarget(out, IsHandleValid(m_hCopy, m_iCopyId) ? m_hCopy : nullptr, m_iCopyId);
    out.I32(m_iTargetX);
    out.I32(m_iTargetY);
    // The headings are written ahead of the points, and Load reads them in the same order.
    for (int32_t i = 0; i < kLoaderPoints; ++i)
        out.I32(m_Points[i].heading);
    m_Points.SaveList(out, kLoaderPoints, false);
    out.I32(m_iPhase);
    return true;
}

bool CAction_F112Drag::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadKindTarget(in, m_hTarget, m_iTargetId);
    LoadKindTarget(in, m_hCopy, m_iCopyId);
    m_iTargetX = in.I32();
    m_iTargetY = in.I32();
    for (int32_t i = 0; i < kLoaderPoints; ++i)
        m_Points[i].heading = in.I32();
    m_Points.LoadList(in, kLoaderPoints, false);
    // Four points are stored whatever the count was, so the count is set to four after reading.
    m_Points.SetCount(kLoaderPoints);
    const int32_t phase = in.I32();
    // Phases outside 0 to 8 fail the reader, and the action then holds phase 0 instead of the bad
    // value.
    if (in.Ok() && (phase < 0 || phase > 8))
        in.Fail();
    m_iPhase = in.Ok() ? phase : 0;
    // A lift already under way takes the crane's skills again when it goes on.
    m_bResumed = in.Ok() && !m_bStartPending ? 1 : 0;
    return in.Ok();
}
