// The pontoon bridge: building and taking in, the pieces' chain, and the crossing.
#include "Action/Actions/PontoonActions.h"
#include "Action/ActionFactory.h"
#include "Action/BridgeCrossings.h"
#include "Units/UnitKinds.h"

#include <cmath>
#include <cstdio>

#include "Action/ActionArgs.h"
#include "Action/Actions/VehicleAnimation.h"
#include "Base/FileCoordinate.h"
#include "Base/Helper.h"
#include "Platform/Stream.h"
#include "Shell/Shell.h"
#include "Units/Car/CarType.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "World/Environment.h"
#include "World/HelpSys.h"
#include "World/Spot.h"
#include "World/TypeHolder.h"

// Lets a pontoon vehicle lay a floating bridge between two banks, take it in again, and carry
// other vehicles over it. Building creates the pieces as a doubly linked chain, where the links
// live in the permanent front action of a piece, and notes the first piece on the car; taking in
// and crossing both start from that note. The use action runs on the vehicle that wants to cross
// and puts the traverse action on the pontoon vehicle, which then moves the other one. Directions
// are sixteen sectors, so adding 8 and masking with 15 turns one round.
KV2_REGISTER_ACTION(kActInstallPontoon, CAction_InstallPontoon);
KV2_REGISTER_ACTION(kActBelongToBridge, CAction_BelongToBridge);
KV2_REGISTER_ACTION(kActDeinstallPontoon, CAction_DeinstallPontoon);
KV2_REGISTER_ACTION(kActUseBridge, CAction_UseBridge);
KV2_REGISTER_ACTION(kActTraverseBridge, CAction_TraverseBridge);

namespace {
constexpr const char* kNoRoomText = "Kein Platz zum Aufbauen der Brücke vorhanden!";
// Passed to SetPosition for the later pieces and for a crossing vehicle; the first piece is tested
// with mode 0 instead.
constexpr int32_t kBridgeMode = 1;
// No chain is longer than the object table; a chain read from a savegame is counted
// against it once.
constexpr int32_t kChainLimit = kMaxObjects;

float Distance(float x, float y, const int32_t* point) {
    return DistanceXY(x, y, static_cast<float>(point[0]), static_cast<float>(point[1]));
}

// The chain link of a piece: its permanent front action.
CAction_BelongToBridge* LinkOf(CBaseObject** piece) {
    // Callers take a null result as the end of the chain, so a piece that has lost its front link
    // action stops a walk instead of breaking it.
    if (!piece || !*piece || (*piece)->GetActionNumber() != kActBelongToBridge)
        return nullptr;
    return dynamic_cast<CAction_BelongToBridge*>((*piece)->GetFrontAction());
}

// Moves the piece and every piece before it by (dx, dy), without test, at most limit
// pieces; the first piece is hidden on the way when asked.
void MoveChain(CBaseObject** current, float dx, float dy, bool hideFirst, int32_t limit) {
    // Walks along the previous links, from the given piece back towards the vehicle; pieces
    // further out stay where they are. The limit ends the walk even if loaded links form a ring.
    CBaseObject** piece = current;
    for (int32_t n = 0; piece && *piece && n < limit; ++n) {
        CBaseObject* p = *piece;
        p->SetPosition(p->m_fPosX + dx, p->m_fPosY + dy, false, 0);
        CAction_BelongToBridge* link = LinkOf(piece);
        // An empty previous slot marks the first piece. The slot is tested rather than Get(), so a
        // piece whose neighbour has just vanished is not mistaken for the first.
        if (hideFirst && (!link || !link->m_Previous.slot))
            p->m_bVisible = 0;
        piece = link ? link->m_Previous.Get() : nullptr;
    }
}

// The number of pieces from the first on, following the next links.
int32_t CountChain(CBaseObject** first) {
    // The limit also ends the count when loaded next links run in a circle.
    int32_t n = 0;
    for (CBaseObject** piece = first; piece && *piece && n < kChainLimit; ++n) {
        CAction_BelongToBridge* link = LinkOf(piece);
        piece = link ? link->m_Next.Get() : nullptr;
    }
    return n;
}

// The length of a piece across the bridge direction.
float PieceLength(const CBaseType* type, int32_t direction) {
    // A quarter turn is four sectors, and the mask wraps it: direction 14 reads entry 2. A missing
    // type gives 0, which Build refuses.
    return type ? static_cast<float>(type->m_aiAlong[(direction + 4) & 15]) : 0.0f;
}

// Places are saved as their position in the world's list, since a pointer means nothing after
// loading. A null or unlisted place gives -1, which LoadSpot reads back as no place.
int32_t SpotIndex(const CSpot* spot) {
    CEnvironment* world = GetGameWorld();
    if (!world || !spot)
        return -1;
    for (size_t i = 0; i < world->m_Spots.size(); ++i)
        if (world->m_Spots[i] == spot)
            return static_cast<int32_t>(i);
    return -1;
}

// -1 is no place; any other index outside the spot list fails the reader.
CSpot* LoadSpot(Platform::BinaryReader& in) {
    const int32_t index = in.I32();
    if (!in.Ok() || index == -1)
        return nullptr;
    CEnvironment* world = GetGameWorld();
    // The sign is tested before the cast, because a negative index would turn into a huge unsigned
    // one.
    if (!world || index < 0 || static_cast<size_t>(index) >= world->m_Spots.size()) {
        in.Fail();
        return nullptr;
    }
    return world->m_Spots[static_cast<size_t>(index)];
}

// Pieces are saved without id (index and kind) and take their ids on first use.
void SavePiece(Platform::BinaryWriter& out, const SHeldHandle& piece) {
    CBaseObject** h = piece.Get();
    SaveTarget(out, ETargetFields::IndexKind, h, h ? (*h)->m_iId : -1);
}

SHeldHandle LoadPiece(Platform::BinaryReader& in) {
    CBaseObject** slot = nullptr;
    LoadTarget(in, ETargetFields::IndexKind, slot, nullptr);
    return slot ? SHeldHandle::Loaded(slot) : SHeldHandle();
}

// Unlike SavePiece, this writes the id next to the table entry, so a loaded link can tell its old
// neighbour from a newcomer in the same slot.
void SaveLinked(Platform::BinaryWriter& out, int32_t kind, const SHeldHandle& h) {
    CBaseObject** slot = h.Get();
    SaveTableTarget(out, kind, slot, slot ? (*slot)->m_iId : -1);
}

SHeldHandle LoadLinked(Platform::BinaryReader& in, int32_t kind) {
    CBaseObject** slot = nullptr;
    int32_t id = -1;
    LoadTableTarget(in, kind, slot, &id);
    SHeldHandle h;
    // Slot and id are set by hand to keep the saved id. A link without target loads with an empty
    // slot, which the chain reads as its end and not as a break.
    h.slot = slot;
    h.id = slot ? id : -1;
    return h;
}

// The opening animation played backwards serves as closing; a type without one goes straight to
// its idle loop.
void ShowOpeningClosed(CCar& car) {
    CCarType* type = car.GetCarType();
    if (type && HasAnimation(type->m_pOpening))
        PlayOnce(car, type->m_pOpening, false);
    else
        LoopStay(car);
}

// The vehicles keep to their approach points strictly within 10 units.
constexpr int32_t kApproachReach = 10;
} // namespace

// Measures from straight up (0, -100) and mirrors the left half, because the angle between two
// vectors does not tell left from right. A target to the right gives 90, one to the left 360 - 90
// = 270. With equal x the mirrored branch is taken too: straight down stays 180, straight up
// becomes 360.
int32_t GetBridgeDirection(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
    double angle = static_cast<double>(
        GetAngleBetween(static_cast<float>(toX - fromX), static_cast<float>(toY - fromY), 0.0f, -100.0f));
    if (!(toX > fromX))
        angle = 360.0 - angle;
    return GetDirectionIndex(static_cast<float>(angle), true);
}

// ---- building ----

CAction_InstallPontoon::CAction_InstallPontoon(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    // The order of the reads is the argument format: the place, the number of approach points,
    // then the points themselves.
    m_pSpot = args.Spot();
    m_Approaches.Read(args, args.Int());
}

int32_t CAction_InstallPontoon::Start() {
    CCar* car = AsCar(GetOwner());
    if (!car || !m_Approaches.Holds(*car, kApproachReach, EReach::Strict))
        return ActCancelled;
    m_iPhase = 0;
    if (CCarType* type = car->GetCarType(); type && HasAnimation(type->m_pOpening))
        PlayOnce(*car, type->m_pOpening, true);
    return ActRunning;
}

int32_t CAction_InstallPontoon::Update() {
    CCar* car = AsCar(GetOwner());
    // The approach is tested again each tick, so a vehicle pushed off its point drops the action
    // in any phase.
    if (!car || !m_Approaches.Holds(*car, kApproachReach, EReach::Strict))
        return ActCancelled;
    // Phase 0 waits for the opening animation, 1 builds the whole chain in a single tick, 2
    // reveals it and 3 is done. Load accepts just these four values.
    switch (m_iPhase) {
    case 0: {
        CCarType* type = car->GetCarType();
        if (!type || !IsPlaying(*car, type->m_pOpening, true))
            m_iPhase = 1;
        return ActRunning;
    }
    case 1:
        return Build(*car);
    case 2:
        return PushOut(*car);
    default:
        return ActFinished;
    }
}

// Returns ActCancelled so that Build can pass the result straight on. A piece that could not be
// created comes here with noRoom false, which gives neither the message nor the closing animation.
int32_t CAction_InstallPontoon::Fail(CCar& car, std::vector<CBaseObject**>& pieces, bool noRoom) {
    CEnvironment* world = GetCurrentWorld();
    // Last first, so no piece outlives the one it links to.
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it)
        if (world && *it && **it)
            world->DeleteObject(*it);
    pieces.clear();
    m_First = SHeldHandle();
    m_Current = SHeldHandle();
    if (noRoom) {
        ShowOpeningClosed(car);
        if (g_pHelpSys)
            g_pHelpSys->ShowMessage(kNoRoomText, 4000, 1);
    }
    return ActCancelled;
}

int32_t CAction_InstallPontoon::Build(CCar& car) {
    CEnvironment* world = GetCurrentWorld();
    char name[32];
    // The piece type is picked by the vehicle's heading plus a quarter turn: heading 2 asks for
    // ponton_6, heading 14 wraps to ponton_2.
    std::snprintf(name, sizeof name, "ponton_%d", (car.m_cActDir + 4) & 15);
    CBaseType* found = FindTypeOfKind(kKindObject, name, "Misc");
    // The cast gives null both for a type that was not found and for one of another class, so the
    // test below covers the two cases.
    auto* type = dynamic_cast<CObjectType*>(found);
    if (!world || !type || !m_pSpot)
        return ActCancelled;
    const int32_t* a = m_pSpot->m_aiPoints[0];
    const int32_t* b = m_pSpot->m_aiPoints[1];
    // The bridge runs from the bank nearer to the vehicle to the other one. At equal distance the
    // second point counts as near.
    const bool fromA = Distance(car.m_fPosX, car.m_fPosY, a) < Distance(car.m_fPosX, car.m_fPosY, b);
    const int32_t* nearBank = fromA ? a : b;
    const int32_t* farBank = fromA ? b : a;
    m_iDir = GetBridgeDirection(nearBank[0], nearBank[1], farBank[0], farBank[1]);
    m_fLength = PieceLength(type, m_iDir);
    // The length is also the divisor for the number of pieces below, so zero must not get past
    // this line.
    if (!(m_fLength > 0.0f))
        return ActCancelled; // a piece without length cannot span anything

    std::vector<CBaseObject**> pieces;
    CBaseObject** first = world->CreateObject(type, -50.0f, -50.0f);
    if (!first)
        return ActCancelled;
    // A piece enters the list before it is placed, so that Fail also deletes the one that found no
    // room.
    pieces.push_back(first);
    // The first piece goes on the side opposite to m_cActDir, eight sectors round; the others are
    // lined up from it and not from the bank point.
    int32_t x = 0, y = 0;
    (*first)->GetPointBesideObjectFine(car.m_ppHandle, (car.m_cActDir + 8) & 15, &x, &y);
    m_fFirstX = static_cast<float>(x);
    m_fFirstY = static_cast<float>(y);
    // SetPosition returns nonzero when the tested place is refused.
    if ((*first)->SetPosition(m_fFirstX, m_fFirstY, true, 0))
        return Fail(car, pieces, true);
    (*first)->m_bVisible = 0;
    (*first)->AddAction(0, kActBelongToBridge,
                        ActionArgs().Handle(car.m_ppHandle).Spot(m_pSpot).Handle(nullptr).Int(m_iDir));

    const SDirectionRow& step = g_DirectionTable[m_iDir & 15];
    // Counts the pieces after the first, rounded down. Banks 100 apart with pieces of 30 give 3
    // more, so 4 pieces spanning 120.
    const int32_t more = TruncToInt(DistanceXY(static_cast<float>(a[0]), static_cast<float>(a[1]),
                                               static_cast<float>(b[0]), static_cast<float>(b[1])) /
                                    m_fLength);
    CBaseObject** previous = first;
    for (int32_t i = 0; i < more; ++i) {
        CBaseObject** piece = world->CreateObject(type, -50.0f, -50.0f);
        if (!piece)
            return Fail(car, pieces, false);
        pieces.push_back(piece);
        const float px = (*previous)->m_fPosX + m_fLength * step.fDirX;
        const float py = (*previous)->m_fPosY + m_fLength * step.fDirY;
        if ((*piece)->SetPosition(px, py, true, kBridgeMode))
            return Fail(car, pieces, true);
        (*piece)->m_bVisible = 0;
        // The forward link can only be set now that the next piece exists; the backward link
        // travels in the new piece's arguments. Until then an empty next slot makes the previous
        // piece look like the end, so its own update does not see a break.
        if (CAction_BelongToBridge* link = LinkOf(previous))
            link->m_Next = piece;
        (*piece)->AddAction(0, kActBelongToBridge,
                            ActionArgs().Handle(car.m_ppHandle).Spot(m_pSpot).Handle(previous).Int(m_iDir));
        previous = piece;
    }

    // The action and the car learn of the bridge only after the last piece is placed. A failure
    // above therefore leaves the car without one.
    m_First = first;
    m_Current = first;
    m_iPieces = static_cast<int32_t>(pieces.size());
    car.m_bPontoon = 1;
    car.m_iPontoonDir = m_iDir;
    car.m_hPontoon = first;
    car.m_iPontoonId = (*first)->m_iId;
    // Comes after the pontoon fields are set, as it does wherever this file clears them.
    car.SetupSkills();
    if (CCarType* carType = car.GetCarType(); carType && HasAnimation(carType->m_pUse))
        PlayOnce(car, carType->m_pUse, true);
    m_iPhase = 2;
    m_iSlide = 0;
    m_bBuilt = 1;
    return ActRunning;
}

// Works in rounds of one use animation per piece, from the first piece outwards. During a round
// the current piece and those before it slide out by one length in four quarter steps. When the
// animation ends they jump back by that length and the current piece is shown. With length 40 that
// is 4 times +10, then -40, so the pieces end where Build put them while the bridge seems to grow
// from the vehicle.
int32_t CAction_InstallPontoon::PushOut(CCar& car) {
    CCarType* type = car.GetCarType();
    CBaseObject** current = m_Current.Get();
    if (!current)
        return ActCancelled; // the bridge broke while it was pushed out
    const SDirectionRow& step = g_DirectionTable[m_iDir & 15];
    if (!type || !IsPlaying(car, type->m_pUse, true)) {
        if (type && HasAnimation(type->m_pUse))
            PlayOnce(car, type->m_pUse, true);
        // The jump back must use the old current piece, before the next one takes over, because
        // only that part of the chain has been moved.
        MoveChain(current, -m_fLength * step.fDirX, -m_fLength * step.fDirY, false, Pieces());
        (*current)->m_bVisible = 1;
        CAction_BelongToBridge* link = LinkOf(current);
        CBaseObject** next = link ? link->m_Next.Get() : nullptr;
        m_iSlide = 0;
        if (!next) {
            m_Current = SHeldHandle();
            m_iPhase = 3;
            // Replaces the use animation restarted above: after the last piece the vehicle rests
            // on the last frame of its opening animation, from which taking in later closes it.
            if (type && HasAnimation(type->m_pOpening)) {
                car.SetAnimation(type->m_pOpening);
                car.m_iFrame = LastFrameOf(car, type->m_pOpening);
                car.m_iPlayMode = 0;
            } else {
                LoopStay(car);
            }
            return ActFinished;
        }
        m_Current = next;
        // The slide below goes on with the new piece in the same tick.
        current = next;
    }
    if (m_iSlide < 4) {
        MoveChain(current, m_fLength / 4.0f * step.fDirX, m_fLength / 4.0f * step.fDirY, false, Pieces());
        ++m_iSlide;
    }
    return ActRunning;
}

// Load reads the fields in exactly this order. The piece count is left out and found again by
// Pieces().
bool CAction_InstallPontoon::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    out.I32(m_Approaches.Count());
    m_Approaches.SaveList(out, m_Approaches.Count());
    out.I32(SpotIndex(m_pSpot));
    out.I32(m_iPhase);
    out.F32(m_fFirstX);
    out.F32(m_fFirstY);
    SavePiece(out, m_First);
    SavePiece(out, m_Current);
    out.I32(m_iSlide);
    out.U8(m_bBuilt);
    out.I32(m_iDir);
    out.F32(m_fLength);
    return true;
}

bool CAction_InstallPontoon::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    m_Approaches.LoadCount(in, 1, kMaxPontoonApproaches);
    m_Approaches.LoadList(in, m_Approaches.Count());
    m_pSpot = LoadSpot(in);
    m_iPhase = in.I32();
    // Checked only while the reader is still good, as a value from a failed read says nothing.
    if (in.Ok() && (m_iPhase < 0 || m_iPhase > 3))
        in.Fail();
    m_fFirstX = in.F32();
    m_fFirstY = in.F32();
    m_First = LoadPiece(in);
    m_Current = LoadPiece(in);
    m_iSlide = in.I32();
    m_bBuilt = in.U8();
    // Masked because it indexes the direction table.
    m_iDir = in.I32() & 15;
    m_fLength = in.F32();
    if (in.Ok() && !(IsFileCoordinate(m_fFirstX) && IsFileCoordinate(m_fFirstY) && IsFileCoordinate(m_fLength)))
        in.Fail();
    return in.Ok();
}

// ---- the chain ----

CAction_BelongToBridge::CAction_BelongToBridge(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    // The reads follow the order in which Build passes the arguments. The first piece gets a null
    // previous handle, which leaves m_Previous empty and so marks the start of the chain.
    m_Vehicle = args.Handle();
    m_pSpot = args.Spot();
    CBaseObject** previous = args.Handle();
    if (previous)
        m_Previous = previous;
    m_iDir = args.Int() & 15;
}

int32_t CAction_BelongToBridge::Update() {
    // An empty slot is an end of the chain; a filled slot whose Get() is null is a lost neighbour.
    // The loss spreads: when the first of three pieces goes, the second loses its previous and is
    // removed, then the third. Deleting one piece is thus enough to clear the bridge.
    const bool broken = !m_Vehicle.Get() || (m_Previous.slot && !m_Previous.Get()) || (m_Next.slot && !m_Next.Get());
    return broken ? ActRemoveOwner : ActRunning;
}

bool CAction_BelongToBridge::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveLinked(out, kKindObject, m_Previous);
    SaveLinked(out, kKindObject, m_Next);
    SaveLinked(out, kKindCar, m_Vehicle);
    out.I32(m_iDir);
    out.I32(SpotIndex(m_pSpot));
    return true;
}

bool CAction_BelongToBridge::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    m_Previous = LoadLinked(in, kKindObject);
    m_Next = LoadLinked(in, kKindObject);
    m_Vehicle = LoadLinked(in, kKindCar);
    m_iDir = in.I32() & 15;
    m_pSpot = LoadSpot(in);
    return in.Ok();
}

// ---- taking in ----

int32_t CAction_DeinstallPontoon::Start() {
    CCar* car = AsCar(GetOwner());
    if (!car)
        return ActCancelled;
    // Joins the car's slot and id into one handle, so that Get() also refuses a slot whose piece
    // is gone.
    SHeldHandle first;
    first.slot = car->m_hPontoon;
    first.id = car->m_iPontoonId;
    if (!first.Get())
        return ActCancelled;
    if (CCarType* type = car->GetCarType(); type && HasAnimation(type->m_pUse))
        PlayOnce(*car, type->m_pUse, false);
    m_iDir = car->m_iPontoonDir & 15;
    m_First = first;
    // Looks for the far end, where taking in begins. The limit keeps a circular chain from holding
    // the game here.
    CBaseObject** last = first.Get();
    for (int32_t n = 0; n < kChainLimit; ++n) {
        CAction_BelongToBridge* link = LinkOf(last);
        CBaseObject** next = link ? link->m_Next.Get() : nullptr;
        if (!next)
            break;
        last = next;
    }
    m_Current = last;
    m_iPieces = CountChain(first.Get());
    m_fLength = PieceLength((*last)->m_pType, m_iDir);
    m_iSlide = 0;
    return ActRunning;
}

// Zero means not counted yet, which is the state after Load. The count is then kept, so the walk
// along the chain is not repeated each tick.
int32_t CAction_InstallPontoon::Pieces() {
    if (m_iPieces == 0)
        m_iPieces = CountChain(m_First.Get());
    return m_iPieces;
}

// The kept count stays right during taking in, since pieces are only hidden and remain linked
// until the first one is deleted at the end.
int32_t CAction_DeinstallPontoon::Pieces() {
    if (m_iPieces == 0)
        m_iPieces = CountChain(m_First.Get());
    return m_iPieces;
}

// The reverse of PushOut, from the last piece inwards: the chain slides towards the vehicle in
// four quarter steps, and when the backward animation ends the current piece is hidden, the rest
// jumps out again by one length and the previous piece becomes current.
int32_t CAction_DeinstallPontoon::Update() {
    CCar* car = AsCar(GetOwner());
    if (!car)
        return ActCancelled;
    CBaseObject** current = m_Current.Get();
    CCarType* type = car->GetCarType();
    if (!current) {
        // The bridge went away meanwhile.
        car->m_bPontoon = 0;
        car->m_hPontoon = nullptr;
        car->m_iPontoonId = -1;
        car->SetupSkills();
        return ActCancelled;
    }
    const SDirectionRow& step = g_DirectionTable[m_iDir & 15];
    if (!type || !IsPlaying(*car, type->m_pUse, false)) {
        (*current)->m_bVisible = 0;
        if (type && HasAnimation(type->m_pUse)) {
            // Puts the animation back on its last frame with a fresh frame time, so it runs
            // backwards once more for the next piece.
            car->m_iFrame = LastFrameOf(*car, type->m_pUse);
            car->m_dwFrameTime = g_dwGameTime;
        }
        // Undoes the four quarter steps, with the current piece still at the head of the moved
        // part. With length 40: 4 times -10, then +40.
        MoveChain(current, m_fLength * step.fDirX, m_fLength * step.fDirY, true, Pieces());
        CAction_BelongToBridge* link = LinkOf(current);
        CBaseObject** previous = link ? link->m_Previous.Get() : nullptr;
        m_iSlide = 0;
        if (previous) {
            m_Current = previous;
            return ActRunning;
        }
        ShowOpeningClosed(*car);
        // Deleting the first piece suffices; the others see their neighbour missing in their own
        // updates and leave one after another.
        if (CBaseObject** first = m_First.Get())
            if (CEnvironment* world = GetWorldOf(first))
                world->DeleteObject(first);
        m_First = SHeldHandle();
        m_Current = SHeldHandle();
        car->m_bPontoon = 0;
        car->m_hPontoon = nullptr;
        car->m_iPontoonId = -1;
        car->SetupSkills();
        return ActFinished;
    }
    if (m_iSlide < 4) {
        MoveChain(current, -m_fLength / 4.0f * step.fDirX, -m_fLength / 4.0f * step.fDirY, true, Pieces());
        ++m_iSlide;
    }
    return ActRunning;
}

// As in the building action, the piece count is not written; Pieces() counts again from the first
// piece after loading.
bool CAction_DeinstallPontoon::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SavePiece(out, m_First);
    SavePiece(out, m_Current);
    out.I32(m_iDir);
    out.I32(m_iSlide);
    out.F32(m_fLength);
    return true;
}

bool CAction_DeinstallPontoon::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    m_First = LoadPiece(in);
    m_Current = LoadPiece(in);
    m_iDir = in.I32() & 15;
    m_iSlide = in.I32();
    m_fLength = in.F32();
    if (in.Ok() && !IsFileCoordinate(m_fLength))
        in.Fail();
    return in.Ok();
}

// ---- crossing ----

CAction_UseBridge::CAction_UseBridge(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hPontoon = args.Handle(&m_iPontoonId);
    m_Approaches.Read(args, args.Int());
}

int32_t CAction_UseBridge::Update() {
    CBaseObject* self = GetOwner();
    if (!self || !IsHandleValid(m_hPontoon, m_iPontoonId))
        return ActCancelled;
    // Without approach points the vehicle may start from anywhere; with them it must stand at one.
    if (m_Approaches.Count() > 0 && !m_Approaches.Holds(*self, kApproachReach, EReach::Strict))
        return ActCancelled;
    CBaseObject* pontoon = *m_hPontoon;
    if (pontoon->GetActionCount() != 0)
        return ActCancelled; // the pontoon vehicle is busy
    // This action ends in the same tick because the traverse action refuses to start while the
    // crossing vehicle still has an action of its own.
    pontoon->AddAction(0, kActTraverseBridge, ActionArgs().Handle(m_ppOwner));
    return ActFinished;
}

bool CAction_UseBridge::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveStandPointsRecord(out, m_hPontoon, m_iPontoonId, m_Approaches);
    return true;
}

bool CAction_UseBridge::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadStandPointsRecord(in, m_hPontoon, m_iPontoonId, m_Approaches);
    return in.Ok();
}

namespace {
// Every crossing that exists, in any world: a car's skill set-up looks for its carrier
// only while there is one.
int32_t g_iBridgeCrossings = 0;
} // namespace

int32_t GetBridgeCrossingCount() { return g_iBridgeCrossings; }

// Both constructors count up, so the destructor can count down without asking whether the crossing
// was started or loaded.
CAction_TraverseBridge::CAction_TraverseBridge(CBaseObject** owner) : CAction(owner) { ++g_iBridgeCrossings; }

CAction_TraverseBridge::CAction_TraverseBridge(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    ++g_iBridgeCrossings;
    m_hCrossing = args.Handle(&m_iCrossingId);
}

CAction_TraverseBridge::~CAction_TraverseBridge() {
    --g_iBridgeCrossings;
    // While the world is being cleared the skills are not given back, since the crossing vehicle
    // may be on its way out too. In other cases End runs, and after a crossing that already ended
    // it finds the handle and flag cleared and does nothing.
    CEnvironment* world = m_bSkillsTaken ? GetWorldOf(m_hCrossing) : nullptr;
    if (!world || !world->m_bClearing)
        End(ActRunning);
}

// Gives the skills back at most once and returns the status unchanged, so that Update can end and
// report in one statement.
int32_t CAction_TraverseBridge::End(int32_t status) {
    CBaseObject** crossing = m_hCrossing;
    // Copied before the handle is cleared, because m_iCrossingId is a reference to the id inside
    // m_hCrossing.
    const int32_t id = m_iCrossingId;
    const bool taken = m_bSkillsTaken != 0;
    // The crossing is over: the car's skill set-up no longer finds it carried.
    m_hCrossing = nullptr;
    m_bSkillsTaken = 0;
    // The crossing vehicle may have been destroyed on the bridge, hence the test by id.
    if (taken && IsHandleValid(crossing, id))
        if (auto* car = dynamic_cast<CMovedObject*>(*crossing))
            car->SetupSkills();
    return status;
}

int32_t CAction_TraverseBridge::Start() {
    CCar* pontoon = AsCar(GetOwner());
    // The crossing vehicle must be idle, as its own actions could move it against this one, and
    // the bridge must still stand.
    if (!pontoon || !IsHandleValid(m_hCrossing, m_iCrossingId) || (*m_hCrossing)->GetActionCount() != 0 ||
        !IsHandleValid(pontoon->m_hPontoon, pontoon->m_iPontoonId))
        return ActCancelled;
    auto* crossing = dynamic_cast<CMovedObject*>(*m_hCrossing);
    CAction_BelongToBridge* link = LinkOf(pontoon->m_hPontoon);
    if (!crossing || !link || !link->m_pSpot)
        return ActCancelled;
    const int32_t* a = link->m_pSpot->m_aiPoints[0];
    const int32_t* b = link->m_pSpot->m_aiPoints[1];
    const float cx = static_cast<float>(TruncToInt(crossing->m_fPosX));
    const float cy = static_cast<float>(TruncToInt(crossing->m_fPosY));
    // The crossing vehicle heads for the bank it is farther from; at equal distance that is the
    // first point.
    const bool farIsB = Distance(cx, cy, b) > Distance(cx, cy, a);
    const bool pontoonFartherFromB =
        Distance(pontoon->m_fPosX, pontoon->m_fPosY, b) > Distance(pontoon->m_fPosX, pontoon->m_fPosY, a);
    // Built from the bank the crossing vehicle drives to: the other way round.
    const bool turn = farIsB ? !pontoonFartherFromB : pontoonFartherFromB;
    // The link's direction points away from the bank the bridge was built from. If the vehicle
    // stands at the first point and the pontoon vehicle at the second, the direction is turned: 12
    // becomes (12 + 8) & 15 = 4.
    m_iDir = (link->m_iDir + (turn ? 8 : 0)) & 15;
    const int32_t* farBank = farIsB ? b : a;
    const float across = crossing->m_pType ? static_cast<float>(crossing->m_pType->m_aiAcross[m_iDir]) : 0.0f;
    // Goes past the far bank point by 0.8 of the vehicle's own extent, so that it clears the
    // bridge. A distance of 100 and an extent of 20 give 116 units, thus 116 unblocked ticks.
    m_fDistance = Distance(cx, cy, farBank) + 0.8f * across;
    m_fRemaining = m_fDistance;
    crossing->ClearSkills();
    // Set together with ClearSkills, so that End and the destructor know there is something to
    // give back.
    m_bSkillsTaken = 1;
    return ActRunning;
}

int32_t CAction_TraverseBridge::Update() {
    if (!IsHandleValid(m_hCrossing, m_iCrossingId))
        return End(ActCancelled);
    CBaseObject* crossing = *m_hCrossing;
    const SDirectionRow& step = g_DirectionTable[m_iDir & 15];
    // Pieces and the water under them do not block; anything else makes it wait.
    if (crossing->SetPosition(crossing->m_fPosX + step.fDirX, crossing->m_fPosY + step.fDirY, true, kBridgeMode))
        return ActRunning;
    // Reached only after a successful step, so a blocked tick costs time but no distance.
    m_fRemaining -= 1.0f;
    return m_fRemaining > 0.0f ? ActRunning : End(ActFinished);
}

bool CAction_TraverseBridge::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveKindTarget(out, m_hCrossing, m_iCrossingId);
    out.I32(m_iDir);
    out.F32(m_fDistance);
    out.F32(m_fRemaining);
    return true;
}

bool CAction_TraverseBridge::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadKindTarget(in, m_hCrossing, m_iCrossingId);
    // Masked because Start and Update use it as a table index.
    m_iDir = in.I32() & 15;
    m_fDistance = in.F32();
    m_fRemaining = in.F32();
    if (in.Ok() && !(IsFileCoordinate(m_fDistance) && IsFileCoordinate(m_fRemaining)))
        in.Fail();
    // A crossing under way has taken the crossing vehicle's skills; a crossing vehicle
    // loaded later finds itself carried in its own skill set-up.
    m_bSkillsTaken = m_bStartPending ? 0 : 1;
    // Covers a crossing vehicle that is already loaded at this point.
    if (m_bSkillsTaken && IsHandleValid(m_hCrossing, m_iCrossingId))
        if (auto* crossing = dynamic_cast<CMovedObject*>(*m_hCrossing))
            crossing->ClearSkills();
    return in.Ok();
}
