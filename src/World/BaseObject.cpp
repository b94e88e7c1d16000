/*
 * Implements what world objects have in common: identity and name, position and grid cells, links
 * to other objects, push vectors and the saved state. The position is the master value:
 * SetPosition tests the new place on request, moves the grid entry and then brings the draw origin
 * and the footprint into line. Other objects are held as handles, slots whose object can go away
 * or change, so a handle is paired with the id of the object it meant. SaveState and LoadState
 * walk the same fields in the same order and must be changed together.
 */
#include "World/BaseObject.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "Base/FileCoordinate.h"
#include "Platform/Stream.h"
#include "Shell/Shell.h"
#include "Sound/SoundManager.h"
#include "World/BaseType.h"
#include "World/Environment.h"
#include "World/HeldHandle.h"
#include "World/MovedObjectType.h"
#include "World/TypeHolder.h"
#include "World/WorldServices.h"

int32_t g_iObjectCounter = 0;

namespace {
constexpr int32_t kSaveTrailer = 1234;
constexpr int32_t kSaveStringMax = 65536;

// A cell box indexes the grid: a box that covers cells must lie inside it (an empty box,
// as an object that was never placed has, covers none).
bool ValidCellBox(const SGridRange& r) {
    // An axis whose first cell lies past its last is empty and passes whatever the numbers are, as
    // columns 5 to 4 do. Otherwise both ends must be inside, so the last valid column is
    // kGridColumns - 1.
    bool columns = r.firstColumn > r.lastColumn || (r.firstColumn >= 0 && r.lastColumn < kGridColumns);
    bool rows = r.firstRow > r.lastRow || (r.firstRow >= 0 && r.lastRow < kGridRows);
    return columns && rows;
}

int32_t MaxWidthOf(const CBaseType* type) { return type ? type->m_iMaxWidth : 0; }

// Whether every place, height and push vector a saved record gave is a file coordinate:
// they are truncated to whole units for the screen rectangle and the grid.
bool HasFilePlace(const CBaseObject& o) {
    for (const SEscapeVector& v : o.m_aEscape)
        if (!IsFileCoordinate(v.x) || !IsFileCoordinate(v.y))
            return false;
    return IsFileCoordinate(o.m_fDrawX) && IsFileCoordinate(o.m_fDrawY) && IsFileCoordinate(o.m_fPosX) &&
           IsFileCoordinate(o.m_fPosY) && IsFileCoordinate(o.m_iHeight) && IsFileCoordinate(o.m_iHotX) &&
           IsFileCoordinate(o.m_iHotY);
}

// The grid cells a footprint's bounds cover.
SGridRange CellsOf(const CFloorPolygon& footprint) {
    SGridRange box;
    RectToGridCells(&box, TruncToInt(footprint.m_fMinX), TruncToInt(footprint.m_fMaxX), TruncToInt(footprint.m_fMinY),
                    TruncToInt(footprint.m_fMaxY));
    return box;
}

} // namespace

bool IsHandleValid(CBaseObject* const* handle, int32_t id) { return handle && *handle && (*handle)->m_iId == id; }

SHeldHandle::SHeldHandle(CBaseObject** handle) : slot(handle), id(handle && *handle ? (*handle)->m_iId : -1) {}

// Gives null once the slot no longer holds the object that was meant. With kIdOnFirstUse the id is
// taken from the first object found in the slot; while the slot is empty, the id stays open.
CBaseObject** SHeldHandle::Get() const {
    if (!slot || !*slot)
        return nullptr;
    if (id == kIdOnFirstUse)
        id = (*slot)->m_iId;
    return IsHandleValid(slot, id) ? slot : nullptr;
}

CBaseObject* SHeldHandle::Object() const {
    CBaseObject** h = Get();
    return h ? *h : nullptr;
}

int32_t SHeldHandle::IdOfLoaded(CBaseObject** handle) {
    if (!handle)
        return -1;
    return *handle ? (*handle)->m_iId : kIdOnFirstUse;
}

// The fields are set one by one because the constructor would give an empty slot the id -1, which
// would not match the object that fills the slot later.
SHeldHandle SHeldHandle::Loaded(CBaseObject** handle) {
    SHeldHandle h;
    h.slot = handle;
    h.id = IdOfLoaded(handle);
    return h;
}

void SHeldHandle::Bind(CBaseObject** handle, int32_t& id) {
    if (id == kIdOnFirstUse)
        id = handle && *handle ? (*handle)->m_iId : -1;
}

CBaseObject::CBaseObject() {
    m_Footprint.Clear();
    m_iScreenId = GetScreenId(g_pCurrentLocation);
    m_iId = ++g_iObjectCounter;
    // "ID 0x" and eight lower-case hex digits, spelt out: every object of a savegame
    // being read is made with it, so no format call.
    constexpr char kDigits[] = "0123456789abcdef";
    char name[13] = {'I', 'D', ' ', '0', 'x'};
    uint32_t id = static_cast<uint32_t>(m_iId);
    // Fills places 12 down to 5 from the lowest four bits up: id 26 gives "ID 0x0000001a". The
    // array has no closing zero, so assign needs its length.
    for (size_t i = sizeof name; i-- > 5; id >>= 4)
        name[i] = kDigits[id & 15];
    m_pName.assign(name, sizeof name);
}

// Derived parts are already destroyed here, so a derived class whose actions still need them has
// to empty the queue in its own destructor.
CBaseObject::~CBaseObject() {
    DeleteAllActions();
    if (g_pSoundManager)
        g_pSoundManager->StopOwnerSamples(this);
}

void CBaseObject::UpdateScreenRect() {
    m_Footprint.m_iLeft = TruncToInt(m_fDrawX);
    m_Footprint.m_iTop = TruncToInt(m_fDrawY);
    m_Footprint.m_iRight = m_Footprint.m_iLeft + 23;
    m_Footprint.m_iBottom = m_Footprint.m_iTop + 23;
}

void CBaseObject::InitType(CBaseType* type) {
    m_pType = type;
    if (type) {
        m_iHotX = type->m_iHotX;
        m_iHotY = type->m_iHotY;
    }
    // The draw origin stays where it is and the position moves to the hot spot: a draw x of 100
    // with a hot x of 12 gives position 112, from which UpdateDrawOrigin gets 100 again.
    SetPosition(m_fDrawX + static_cast<float>(m_iHotX), m_fDrawY + static_cast<float>(m_iHotY), false, 0);
}

void CBaseObject::UpdateDrawOrigin() {
    m_fDrawX = m_fPosX - static_cast<float>(m_iHotX);
    m_fDrawY = m_fPosY - static_cast<float>(m_iHotY);
}

void CBaseObject::SetName(const char* text) {
    if (text)
        m_pName = text;
}

// Moves the object and returns null, or returns the blocker and changes nothing. The new bounds
// are the present footprint shifted by the way to go, so footprint and position must belong
// together on entry. Without test the move is made even onto other objects.
CBaseObject** CBaseObject::SetPosition(float x, float y, bool test, int32_t moverValue) {
    const float dx = x - m_fPosX, dy = y - m_fPosY;
    SGridRange box;
    RectToGridCells(&box, TruncToInt(m_Footprint.m_fMinX + dx), TruncToInt(m_Footprint.m_fMaxX + dx),
                    TruncToInt(m_Footprint.m_fMinY + dy), TruncToInt(m_Footprint.m_fMaxY + dy));
    // The cells belong to the object's own world, which need not be the current one;
    // an object in no table tests against the current world and registers nowhere.
    CEnvironment* own = GetWorldOf(m_ppHandle);
    CEnvironment* world = own ? own : GetCurrentWorld();
    if (test && world &&
        world->IsCellRangeOccupied(m_ppHandle, box.firstColumn, box.firstRow, box.lastColumn, box.lastRow)) {
        CBaseObject** blocker = world->CheckCollision(m_ppHandle, dx, dy, moverValue, box.firstColumn, box.firstRow,
                                                      box.lastColumn, box.lastRow);
        if (blocker)
            return blocker;
    }
    // The world is given the new cells and the old ones, so m_rcCells may be overwritten only
    // afterwards.
    if (own)
        own->MoveObjectCells(m_ppHandle, box, m_rcCells);
    m_rcCells = box;
    m_fPosX = x;
    m_fPosY = y;
    UpdateDrawOrigin();
    UpdateFootprint();
    return nullptr;
}

CBaseObject** CBaseObject::GetOverlappingObject() {
    SGridRange box;
    RectToGridCells(&box, TruncToInt(m_Footprint.m_fMinX), TruncToInt(m_Footprint.m_fMaxX),
                    TruncToInt(m_Footprint.m_fMinY), TruncToInt(m_Footprint.m_fMaxY));
    CEnvironment* world = GetCurrentWorld();
    if (!world || !world->IsCellRangeOccupied(m_ppHandle, box.firstColumn, box.firstRow, box.lastColumn, box.lastRow))
        return nullptr;
    return world->CheckCollision(m_ppHandle, 0, 0, 0, box.firstColumn, box.firstRow, box.lastColumn, box.lastRow);
}

// Finds the point beside the target in one of 16 directions; without a target it is the object's
// own place. Cars use the half widths plus 2: widths 60 and 40 give 52. Others are set on the
// target and stepped outwards until the footprints no longer cross. The divisor sets the step, so
// 8 can end closer to the target than 2, and it must not be 0.
void CBaseObject::PointBeside(CBaseObject** target, int32_t direction, int32_t* outX, int32_t* outY, int32_t divisor) {
    int32_t x = TruncToInt(m_fPosX), y = TruncToInt(m_fPosY);
    if (target && *target) {
        const CBaseObject& t = **target;
        const SDirectionRow& step = g_DirectionTable[direction & 15];
        if (m_iKind == kKindCar) {
            int32_t e = MaxWidthOf(m_pType) / 2 + MaxWidthOf(t.m_pType) / 2 + 2;
            x = TruncToInt(t.m_fPosX + static_cast<float>(e) * step.fDirX + 0.5f);
            y = TruncToInt(t.m_fPosY + static_cast<float>(e) * step.fDirY + 0.5f);
        } else {
            int32_t s = m_iKind == kKindPerson && IsInjured() ? 8 : MaxWidthOf(m_pType) / divisor;
            const float oldX = m_fPosX, oldY = m_fPosY;
            SetPosition(t.m_fPosX, t.m_fPosY, false, 0);
            // The limit ends the loop even when the step truncates to 0, as it does for a width
            // below the divisor.
            for (int k = 0; k < 200 && m_Footprint.FindCrossingEdge(t.m_Footprint) != -1; ++k)
                SetPosition(m_fPosX + static_cast<float>(TruncToInt(static_cast<float>(s) * step.fDirX)),
                            m_fPosY + static_cast<float>(TruncToInt(static_cast<float>(s) * step.fDirY)), false, 0);
            x = TruncToInt(m_fPosX);
            y = TruncToInt(m_fPosY);
            // The trial moves went through SetPosition and so changed the grid cells too; going
            // back the same way restores them with the position.
            SetPosition(oldX, oldY, false, 0);
        }
    }
    if (outX)
        *outX = x;
    if (outY)
        *outY = y;
}

void CBaseObject::GetPointBesideObject(CBaseObject** target, int32_t direction, int32_t* outX, int32_t* outY) {
    PointBeside(target, direction, outX, outY, 2);
}

void CBaseObject::GetPointBesideObjectFine(CBaseObject** target, int32_t direction, int32_t* outX, int32_t* outY) {
    PointBeside(target, direction, outX, outY, 8);
}

// Gives a point half the object's own width plus 2 away from an anchor on the target: a car's draw
// origin plus the offset of its standing picture, a house's draw origin, or the position of
// anything else.
void CBaseObject::GetApproachPoint(CBaseObject** target, int32_t direction, int32_t offset, int32_t* outX,
                                   int32_t* outY) {
    int32_t x = TruncToInt(m_fPosX), y = TruncToInt(m_fPosY);
    if (target && *target) {
        const CBaseObject& t = **target;
        const int32_t e = MaxWidthOf(m_pType) / 2 + 2;
        // The offset packs two signed 16-bit values, x in the low half and y in the high half:
        // 0xfff60014 is x 20 and y -10.
        const int16_t ox = static_cast<int16_t>(offset & 0xffff);
        const int16_t oy = static_cast<int16_t>((static_cast<uint32_t>(offset) >> 16) & 0xffff);
        const SDirectionRow& step = g_DirectionTable[direction & 15];
        float ax = t.m_fPosX, ay = t.m_fPosY;
        if (t.m_iKind == kKindCar) {
            int32_t fx = 0, fy = 0;
            const CMovedObjectType* type = dynamic_cast<const CMovedObjectType*>(t.m_pType);
            if (type && type->m_pStand)
                GetGraphicFrameOffset((*type->m_pStand)[static_cast<size_t>(t.GetDirection() & 15)], 0, &fx, &fy);
            ax = static_cast<float>(TruncToInt(t.m_fDrawX + static_cast<float>(fx)));
            ay = static_cast<float>(TruncToInt(t.m_fDrawY + static_cast<float>(fy)));
        } else if (t.m_iKind == kKindHouse) {
            ax = t.m_fDrawX;
            ay = t.m_fDrawY;
        }
        x = TruncToInt(ax + static_cast<float>(ox) + static_cast<float>(e) * step.fDirX + 0.5f);
        y = TruncToInt(ay + static_cast<float>(oy) + static_cast<float>(e) * step.fDirY + 0.5f);
    }
    if (outX)
        *outX = x;
    if (outY)
        *outY = y;
}

void CBaseObject::AttachTo(CBaseObject** handle, bool attach) {
    if (attach) {
        m_iLayer = 1;
        bool present = handle && *handle;
        m_ppLink = present ? handle : nullptr;
        m_iLinkId = present ? (*handle)->m_iId : -1;
    } else {
        m_iLayer = 0;
        m_ppLink = nullptr;
        m_iLinkId = -1;
    }
}

// Changes only the object's own record and does not tell the world. An object registered in the
// grid needs MoveToFootprintCells, or its next move passes on old cells in which it was not
// entered.
void CBaseObject::UpdateGridBox() { m_rcCells = CellsOf(m_Footprint); }

void CBaseObject::MoveToFootprintCells() {
    const SGridRange box = CellsOf(m_Footprint);
    if (CEnvironment* own = GetWorldOf(m_ppHandle))
        own->MoveObjectCells(m_ppHandle, box, m_rcCells);
    m_rcCells = box;
}

void CBaseObject::ClearEscapeVectors() {
    // Every object clears them every tick: all zero bytes, written in one go.
    static_assert(std::is_trivially_copyable_v<SEscapeVector>);
    std::memset(static_cast<void*>(m_aEscape), 0, sizeof m_aEscape);
}

// The angle to straight up does not tell the two sides apart, so the sign of x does: (1, 0) gives
// 90 and (-1, 0) gives 270. An x of 0 takes the second branch, so straight up is 360. A bad slot
// gives 360 too.
float CBaseObject::GetEscapeAngle(int32_t slot) const {
    if (slot < 0 || slot >= 6)
        return 360.0f;
    const SEscapeVector& v = m_aEscape[slot];
    float a = static_cast<float>(GetAngleBetween(v.x, v.y, 0.0f, -1.0f));
    return v.x > 0 ? a : 360.0f - a;
}

// Adds a vector of length 1 that points from x, y to the object: an object 30 to the right and 40
// below adds 0.6 and 0.8. The weight is summed on its own and does not scale the vector. At
// distance 0 there is no direction to add, and the division is avoided.
void CBaseObject::AddPushVector(int32_t slot, float x, float y, int32_t weight) {
    if (slot < 0 || slot >= 6)
        return;
    float vx = m_fPosX - x, vy = m_fPosY - y;
    float l = std::sqrt(vx * vx + vy * vy);
    if (l == 0.0f)
        return;
    SEscapeVector& v = m_aEscape[slot];
    v.x += vx / l;
    v.y += vy / l;
    v.weight += weight;
}

void CBaseObject::SetSound(CSample* sample) {
    if (m_pSound && m_pSound != sample && m_pSound->m_bPlaying)
        m_pSound->Stop();
    m_pSound = sample;
}

bool CBaseObject::HitTestScreen(float screenX, float screenY, float viewX, float viewY, float zoom) const {
    float left = (static_cast<float>(m_Footprint.m_iLeft) - viewX) * zoom;
    float right = (static_cast<float>(m_Footprint.m_iRight) - viewX) * zoom;
    float top = (static_cast<float>(m_Footprint.m_iTop) - viewY) * zoom;
    float bottom = (static_cast<float>(m_Footprint.m_iBottom) - viewY) * zoom;
    return left < screenX && screenX < right && top < screenY && screenY < bottom;
}

bool CBaseObject::SaveState(Platform::BinaryWriter& out) {
    out.I32(m_iId);
    out.I32(m_iScreenId);
    for (const SEscapeVector& v : m_aEscape) {
        out.F32(v.x);
        out.F32(v.y);
        out.I32(v.weight);
    }
    out.I32(m_iKind);
    // A type without a name is saved as none, so that its category is never read alone.
    if (m_pType && !m_pType->m_pName.empty()) {
        out.CountedString(m_pType->m_pName);
        if (m_iKind == kKindObject) {
            std::string category =
                g_WorldServices.objectTypeCategory ? g_WorldServices.objectTypeCategory(m_pType) : std::string();
            out.CountedString(category);
        }
    } else {
        // Read back as an empty string, whose length of 0 tells LoadState that no category
        // follows.
        out.I32(0);
    }
    out.CountedString(m_pName);
    out.CountedString(m_pText);
    out.F32(m_fDrawX);
    out.F32(m_fDrawY);
    out.F32(m_fPosX);
    out.F32(m_fPosY);
    out.I32(m_iHeight);
    out.U8(m_bVisible);
    out.U8(m_bVehicle);
    // Saved as an age, since the game clock may stand elsewhere on loading: 4800 at time 5000 is
    // written as 200 and becomes 8800 when loaded at 9000.
    out.I32(static_cast<int32_t>(g_dwGameTime - m_dwFrameTime));
    out.I32(m_iHotX);
    out.I32(m_iHotY);
    m_Footprint.SaveRaw(out);
    out.I32(m_rcCells.firstColumn);
    out.I32(m_rcCells.firstRow);
    out.I32(m_rcCells.lastColumn);
    out.I32(m_rcCells.lastRow);
    out.I32(m_iPlayMode);
    out.U8(m_bForward);
    out.I8(m_cDrawLevel);
    out.I32(m_iLayer);
    out.I32(m_iFireState);
    out.I32(m_iHeat);
    out.I32(m_iEnergy);
    out.U8(m_bBurnt);
    out.I32(m_iLinkId);
    CEnvironment* game = GetGameWorld();
    // Ids start at 1: a cleared link (-1) needs no search of the car table.
    out.I32(game && m_iLinkId > 0 ? game->GetCarIndex(m_iLinkId) : -1);
    out.I32(m_pSound && m_pSound->m_bPlaying ? m_pSound->m_iSoundIndex : -1);
    out.I32(kSaveTrailer);
    return true;
}

bool CBaseObject::LoadState(Platform::BinaryReader& in) {
    m_iId = in.I32();
    m_iScreenId = in.I32();
    for (SEscapeVector& v : m_aEscape) {
        v.x = in.F32();
        v.y = in.F32();
        v.weight = in.I32();
    }
    m_iKind = in.I32();
    std::string typeName, category;
    int32_t typeLength = 0;
    if (!in.CountedString(typeName, kSaveStringMax, &typeLength))
        return false;
    if (typeLength != 0) {
        if (m_iKind == kKindObject && !in.CountedString(category, kSaveStringMax))
            return false;
        if (m_iKind >= kKindObject && m_iKind <= kKindHouse)
            m_pType = FindTypeOfKind(m_iKind, typeName, category);
    }
    // Straight into the object's own strings: a failed record discards the object.
    if (!in.CountedString(m_pName, kSaveStringMax))
        return false;
    DeleteAllActions();
    if (!in.CountedString(m_pText, kSaveStringMax))
        return false;
    m_fDrawX = in.F32();
    m_fDrawY = in.F32();
    m_fPosX = in.F32();
    m_fPosY = in.F32();
    m_iHeight = in.I32();
    m_bVisible = in.U8();
    m_bVehicle = in.U8();
    m_dwFrameTime = g_dwGameTime - static_cast<uint32_t>(in.I32());
    m_iHotX = in.I32();
    m_iHotY = in.I32();
    if (in.Ok() && !HasFilePlace(*this)) {
        in.Fail();
        return false;
    }
    if (!m_Footprint.LoadRaw(in))
        return false;
    SGridRange cells;
    cells.firstColumn = in.I32();
    cells.firstRow = in.I32();
    cells.lastColumn = in.I32();
    cells.lastRow = in.I32();
    if (in.Ok() && !ValidCellBox(cells)) {
        in.Fail();
        return false;
    }
    m_rcCells = cells;
    m_iPlayMode = in.I32();
    m_bForward = in.U8();
    m_cDrawLevel = in.I8();
    m_iLayer = in.I32();
    m_iFireState = in.I32();
    m_iHeat = in.I32();
    m_iEnergy = in.I32();
    m_bBurnt = in.U8();
    m_iLinkId = in.I32();
    int32_t linkIndex = in.I32();
    // This one test covers the reads since the cell box and must come before linkIndex is used.
    if (in.Failed())
        return false;
    m_ppLink = nullptr;
    if (linkIndex >= 0) {
        CEnvironment* game = GetGameWorld();
        const CObjectTable<CBaseObject>* cars = game ? game->GetTable(kKindCar) : nullptr;
        if (cars && linkIndex >= cars->GetCapacity()) {
            in.Fail();
            return false;
        }
        // The link is the address of a slot, so it can be set before the car in that slot has been
        // loaded.
        m_ppLink = game ? game->GetSlot(kKindCar, linkIndex) : nullptr;
    }
    in.I32(); // sound index: no sound is attached again
    in.I32(); // trailer
    return in.Ok();
}
