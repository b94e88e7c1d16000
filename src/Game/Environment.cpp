/*
 * Stores the world's objects in one fixed-size slot table per kind and indexes them by place in a
 * grid of cells. The tables own the objects; the cells hold only handles, which are pointers to
 * object pointers, and an object is listed in each grid cell of its range. Registering,
 * unregistering and moving all go through MoveObjectCells, which needs the range under which the
 * object is listed now. Collision and rectangle queries then look only at the cells they cover.
 */
#include "Game/Environment.h"

#include <algorithm>

#include "Base/FloorPolygon.h"
#include "Game/BaseObject.h"

namespace {
constexpr int32_t kCapacities[kKindCount] = {12000, 1000, 1000, 1000, 1000, 1000}; // by kind 1..6
// Order of the search by id.
constexpr int32_t kIdSearchOrder[kKindCount] = {kKindObject, kKindCar,     kKindPerson,
                                                kKindHouse,  kKindVObject, kKindLiquidArea};

CEnvironment* g_pCurrentWorld = nullptr;
CEnvironment* g_pGameWorld = nullptr;

// The range clipped to the grid; false when nothing is left.
bool ClipRange(int& left, int& top, int& right, int& bottom) {
    // Bounds are inclusive. The empty range used below, 0, 0, -1, -1, keeps its right edge of -1
    // left of 0 and so returns false, as does a range wholly outside the grid.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, kGridColumns - 1);
    bottom = std::min(bottom, kGridRows - 1);
    return left <= right && top <= bottom;
}

// Works on unclipped ranges too, and an empty range contains no cell.
bool InRange(const SGridRange& r, int column, int row) {
    return column >= r.firstColumn && column <= r.lastColumn && row >= r.firstRow && row <= r.lastRow;
}
} // namespace

CEnvironment* GetCurrentWorld() { return g_pCurrentWorld; }
CEnvironment* GetGameWorld() { return g_pGameWorld; }
void SetCurrentWorld(CEnvironment* world) { g_pCurrentWorld = world; }
void SetGameWorld(CEnvironment* world) { g_pGameWorld = world; }

CEnvironment::CEnvironment() : m_Cells(static_cast<size_t>(kGridColumns) * kGridRows) {
    for (int k = 0; k < kKindCount; ++k) {
        m_aTables[k].iCapacity = kCapacities[k];
        // The full capacity is allocated at once and never moved, so the address of a slot stays
        // valid as a handle for the life of the world.
        m_aTables[k].ppSlots = new CBaseObject*[static_cast<size_t>(kCapacities[k])]();
    }
}

CEnvironment::~CEnvironment() {
    // Raised before the first delete, so code that runs during the objects' destructors can see
    // that the world is being cleared.
    m_bClearing = 1;
    for (STable& t : m_aTables) {
        // InsertIntoTable has used no slot from iHigh upwards, so the scan can stop there.
        for (int32_t i = 0; i < t.iHigh; ++i) {
            delete t.ppSlots[i];
            t.ppSlots[i] = nullptr;
        }
        delete[] t.ppSlots;
    }
    // Both global pointers may name this world and would dangle after it is gone.
    if (g_pCurrentWorld == this)
        g_pCurrentWorld = nullptr;
    if (g_pGameWorld == this)
        g_pGameWorld = nullptr;
}

CEnvironment::STable* CEnvironment::GetTable(int32_t kind) {
    // Kinds count from 1 and tables from 0: kind 1 is entry 0, while kind 0 or one above
    // kKindCount gives null.
    return kind >= 1 && kind <= kKindCount ? &m_aTables[kind - 1] : nullptr;
}

const CEnvironment::STable* CEnvironment::GetTable(int32_t kind) const {
    return kind >= 1 && kind <= kKindCount ? &m_aTables[kind - 1] : nullptr;
}

CBaseObject** CEnvironment::GetSlot(int32_t kind, int32_t index) {
    STable* t = GetTable(kind);
    // The test is against the capacity, not iHigh, so the address of a slot that is still empty
    // can be returned as well.
    if (!t || index < 0 || index >= t->iCapacity)
        return nullptr;
    return &t->ppSlots[index];
}

int32_t CEnvironment::InsertIntoTable(int32_t kind, CBaseObject* object) {
    STable* t = GetTable(kind);
    if (!t || !object)
        return -1;
    int32_t slot = -1;
    // The lowest hole is reused before the table extends. With iHigh at 3 and slot 1 empty the
    // object goes to 1; with no hole it goes to 3 and iHigh becomes 4.
    for (int32_t i = 0; i < t->iHigh; ++i) {
        if (!t->ppSlots[i]) {
            slot = i;
            break;
        }
    }
    if (slot < 0) {
        // A full table returns -1 without storing the object, so it stays with the caller.
        if (t->iHigh >= t->iCapacity)
            return -1;
        slot = t->iHigh++;
    }
    t->ppSlots[slot] = object;
    ++t->iCount;
    return slot;
}

int32_t CEnvironment::GetIndexInTable(int32_t kind, int32_t id) const {
    const STable* t = GetTable(kind);
    if (!t)
        return -1;
    for (int32_t i = 0; i < t->iHigh; ++i) {
        if (t->ppSlots[i] && t->ppSlots[i]->m_iId == id)
            return i;
    }
    return -1;
}

// The index belongs to the first table in the search order that has the id. The kind is not
// returned, so the index alone does not identify a slot.
int32_t CEnvironment::GetIndexById(int32_t id) const {
    for (int32_t kind : kIdSearchOrder) {
        int32_t index = GetIndexInTable(kind, id);
        if (index >= 0)
            return index;
    }
    return -1;
}

std::vector<CBaseObject**>* CEnvironment::Cell(int column, int row) {
    if (column < 0 || column >= kGridColumns || row < 0 || row >= kGridRows)
        return nullptr;
    // Cells are stored column by column: column 2, row 5 is at 2 * kGridRows + 5.
    return &m_Cells[static_cast<size_t>(column) * kGridRows + static_cast<size_t>(row)];
}

const std::vector<CBaseObject**>* CEnvironment::Cell(int column, int row) const {
    if (column < 0 || column >= kGridColumns || row < 0 || row >= kGridRows)
        return nullptr;
    return &m_Cells[static_cast<size_t>(column) * kGridRows + static_cast<size_t>(row)];
}

int CEnvironment::GetCellEntryCount(int column, int row) const {
    const std::vector<CBaseObject**>* cell = Cell(column, row);
    return cell ? static_cast<int>(cell->size()) : 0;
}

void CEnvironment::RegisterObject(CBaseObject** handle) {
    if (!handle || !*handle)
        return;
    // The empty old range makes every grid cell of the object's range count as new.
    MoveObjectCells(handle, (*handle)->m_rcCells, SGridRange{0, 0, -1, -1});
}

void CEnvironment::UnregisterObject(CBaseObject** handle) {
    if (!handle || !*handle)
        return;
    // This reads the range stored in the object now, so it must run before m_rcCells changes, or
    // the handle stays behind in the former cells.
    MoveObjectCells(handle, SGridRange{0, 0, -1, -1}, (*handle)->m_rcCells);
}

void CEnvironment::MoveObjectCells(CBaseObject** handle, const SGridRange& newBox, const SGridRange& oldBox) {
    if (!handle)
        return;
    // Only the copies are clipped, to keep the loops inside the grid. The membership tests can use
    // the original ranges because they see only cells within the grid.
    SGridRange o = oldBox, n = newBox;
    if (ClipRange(o.firstColumn, o.firstRow, o.lastColumn, o.lastRow)) {
        for (int row = o.firstRow; row <= o.lastRow; ++row) {
            for (int column = o.firstColumn; column <= o.lastColumn; ++column) {
                // Cells in both ranges are left alone. Moving from columns 2 to 4 to columns 3 to
                // 5 in the same rows erases the handle from column 2 and inserts it in column 5.
                if (InRange(newBox, column, row))
                    continue;
                std::vector<CBaseObject**>& cell = *Cell(column, row);
                auto it = std::find(cell.begin(), cell.end(), handle);
                // A handle that is not listed in the cell is passed over without error.
                if (it != cell.end())
                    cell.erase(it);
            }
        }
    }
    if (ClipRange(n.firstColumn, n.firstRow, n.lastColumn, n.lastRow)) {
        for (int row = n.firstRow; row <= n.lastRow; ++row) {
            for (int column = n.firstColumn; column <= n.lastColumn; ++column) {
                // New handles go to the front, so scans meet the latest arrival in a cell first.
                if (!InRange(oldBox, column, row))
                    Cell(column, row)->insert(Cell(column, row)->begin(), handle);
            }
        }
    }
}

bool CEnvironment::IsCellRangeOccupied(CBaseObject** handle, int left, int top, int right, int bottom) const {
    if (!ClipRange(left, top, right, bottom))
        return false;
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            for (CBaseObject** h : *Cell(column, row)) {
                // The given handle does not count as an occupant; with a null handle, any entry
                // does.
                if (h != handle)
                    return true;
            }
        }
    }
    return false;
}

CBaseObject** CEnvironment::CheckCollision(CBaseObject** mover, float dx, float dy, int32_t mode, int left, int top,
                                           int right, int bottom) {
    (void)mode;
    if (!mover || !*mover || !ClipRange(left, top, right, bottom))
        return nullptr;
    CBaseObject* m = *mover;
    CFloorPolygon moved;
    // The shifted footprint is built once, and the mover itself is not changed.
    m->GetFootprintOffset(moved, dx, dy, 0);
    std::vector<CBaseObject**> seen;
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            for (CBaseObject** h : *Cell(column, row)) {
                // The mover is normally listed in the cells it is tested against, so it must be
                // left out. Emptied handles and objects on other layers cannot collide either.
                if (h == mover || !*h || (*h)->m_iLayer != m->m_iLayer)
                    continue;
                // An object that spans several cells turns up in each of them; remembering it
                // keeps the costly edge test to one per object.
                if (std::find(seen.begin(), seen.end(), h) != seen.end())
                    continue;
                seen.push_back(h);
                // A result of -1 means no edges cross. The first hit in cell order is returned,
                // which need not be the nearest.
                if (moved.FindCrossingEdge((*h)->m_Footprint) != -1)
                    return h;
            }
        }
    }
    return nullptr;
}

std::vector<CBaseObject**> CEnvironment::GetObjectsInRect(int left, int top, int right, int bottom,
                                                          int32_t layer) const {
    std::vector<CBaseObject**> out;
    SGridRange r;
    // This call takes left, right, top, bottom, unlike the parameters of this method.
    RectToGridCells(&r, left, right, top, bottom);
    for (int row = r.firstRow; row <= r.lastRow; ++row) {
        for (int column = r.firstColumn; column <= r.lastColumn; ++column) {
            for (CBaseObject** h : *Cell(column, row)) {
                // A negative layer accepts objects of all layers.
                if (!*h || (layer >= 0 && (*h)->m_iLayer != layer))
                    continue;
                if (std::find(out.begin(), out.end(), h) == out.end())
                    out.push_back(h);
            }
        }
    }
    return out;
}

void CEnvironment::DeleteWaterStream(CWaterStream* /*jet*/) {}
