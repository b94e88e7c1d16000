/*
 * Keeps a tile number, a word of bits and a linked list of object handles for each cell of a fixed
 * grid. Register, Unregister and Move clamp a box of cells and then work cell by cell through Push
 * and Remove, which keep the occupancy bits in step with the lists. Changes to the lists take a
 * new stamp, and additions widen m_Filled, the range that ReleaseCells later walks. The list nodes
 * come from the grid's own pool.
 */
#include "World/Environment/WorldGrid.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr size_t kCellCount = static_cast<size_t>(CWorldGrid::kColumns) * CWorldGrid::kRows;
// Rounded up so that a partly used last word still exists: 180000 cells need 2812.5 words and get
// 2813.
constexpr size_t kOccupiedWords = (kCellCount + 63) / 64;
} // namespace

CWorldGrid::CWorldGrid()
    : m_pTiles(new int32_t[kCellCount]), m_pBits(new int32_t[kCellCount]), m_pCells(new CObjectSet[kCellCount]),
      m_pOccupied(new uint64_t[kOccupiedWords]()) {
    // The tile and bit arrays are allocated without values, so they must be filled before the
    // first read.
    ClearTiles();
    NewStamp();
}

void CWorldGrid::NewStamp() {
    // One count for every grid: a grid made where an old one was gets a stamp of its own.
    static uint64_t s_uStamps = 0;
    m_uStamp = ++s_uStamps;
}

CWorldGrid::~CWorldGrid() {
    ReleaseCells();
    m_Pool.FreeAll();
}

void CWorldGrid::ClearTiles() {
    // All bytes 0xFF make every tile -1.
    std::memset(m_pTiles.get(), 0xFF, kCellCount * sizeof(int32_t));
    std::memset(m_pBits.get(), 0, kCellCount * sizeof(int32_t));
}

void CWorldGrid::ReleaseCells() {
    NewStamp();
    // With nothing filled the first column lies above the last, so the loop does not run.
    for (int32_t c = m_Filled.firstColumn; c <= m_Filled.lastColumn; ++c)
        for (int32_t r = m_Filled.firstRow; r <= m_Filled.lastRow; ++r)
            if (CObjectSet& cell = Cell(c, r); cell.pNext)
                ListRelease(cell, m_Pool);
    m_Filled = kNoCells;
    std::fill_n(m_pOccupied.get(), kOccupiedWords, 0);
}

// The range only grows between releases, since Remove does not shrink it. It has to be widened
// whenever Push is used, or ReleaseCells would miss the cell.
void CWorldGrid::NoteFilled(const SGridRange& box) {
    m_Filled.firstColumn = std::min(m_Filled.firstColumn, box.firstColumn);
    m_Filled.firstRow = std::min(m_Filled.firstRow, box.firstRow);
    m_Filled.lastColumn = std::max(m_Filled.lastColumn, box.lastColumn);
    m_Filled.lastRow = std::max(m_Filled.lastRow, box.lastRow);
}

void CWorldGrid::Push(int32_t column, int32_t row, CBaseObject** handle) {
    const int32_t i = CellIndex(column, row);
    ListPushFront(m_pCells[i], handle, m_Pool);
    // Cell 130 is bit 2 of word 2: 130 >> 6 is 2 and 130 & 63 is 2.
    m_pOccupied[i >> 6] |= uint64_t{1} << (i & 63);
}

void CWorldGrid::Remove(int32_t column, int32_t row, CBaseObject** handle) {
    const int32_t i = CellIndex(column, row);
    // The bit stays set while other nodes remain, because IsOccupied lets readers skip the list
    // altogether.
    if (ListRemove(m_pCells[i], handle, m_Pool) && !m_pCells[i].pNext)
        m_pOccupied[i >> 6] &= ~(uint64_t{1} << (i & 63));
}

// A box wholly outside turns inside out and gives false: columns -5 to -2 become 0 to -2. out is
// written even then and must not be used.
bool CWorldGrid::Clamp(const SGridRange& box, SGridRange& out) {
    out.firstColumn = std::max(box.firstColumn, 0);
    out.firstRow = std::max(box.firstRow, 0);
    out.lastColumn = std::min(box.lastColumn, kColumns - 1);
    out.lastRow = std::min(box.lastRow, kRows - 1);
    return out.firstColumn <= out.lastColumn && out.firstRow <= out.lastRow;
}

void CWorldGrid::Register(CBaseObject** handle, const SGridRange& box) {
    SGridRange b;
    if (!Clamp(box, b))
        return;
    NewStamp();
    NoteFilled(b);
    for (int32_t r = b.firstRow; r <= b.lastRow; ++r)
        for (int32_t c = b.firstColumn; c <= b.lastColumn; ++c)
            Push(c, r, handle);
}

// The box must be the one the handle was registered with; cells outside it keep their nodes.
void CWorldGrid::Unregister(CBaseObject** handle, const SGridRange& box) {
    SGridRange b;
    if (!Clamp(box, b))
        return;
    NewStamp();
    for (int32_t r = b.firstRow; r <= b.lastRow; ++r)
        for (int32_t c = b.firstColumn; c <= b.lastColumn; ++c)
            Remove(c, r, handle);
}

// Touches only the cells in which the boxes differ: from columns 2-4 to 3-5 in the same rows,
// column 2 loses the handle and column 5 gains it. Shared cells are taken to hold it already, so
// oldBox must be the box it really stands in.
void CWorldGrid::Move(CBaseObject** handle, const SGridRange& newBox, const SGridRange& oldBox) {
    SGridRange n, o;
    bool hasNew = Clamp(newBox, n);
    bool hasOld = Clamp(oldBox, o);
    if (hasNew && hasOld && n.firstColumn == o.firstColumn && n.lastColumn == o.lastColumn &&
        n.firstRow == o.firstRow && n.lastRow == o.lastRow)
        return; // most moves stay in their cells
    if (hasNew || hasOld)
        NewStamp();
    if (hasOld) {
        for (int32_t r = o.firstRow; r <= o.lastRow; ++r)
            for (int32_t c = o.firstColumn; c <= o.lastColumn; ++c)
                if (!hasNew || !Contains(n, c, r))
                    Remove(c, r, handle);
    }
    if (hasNew) {
        NoteFilled(n);
        for (int32_t r = n.firstRow; r <= n.lastRow; ++r)
            for (int32_t c = n.firstColumn; c <= n.lastColumn; ++c)
                if (!hasOld || !Contains(o, c, r))
                    Push(c, r, handle);
    }
}

void CWorldGrid::PushToCell(int32_t column, int32_t row, CBaseObject** handle) {
    if (!IsCell(column, row))
        return;
    NewStamp();
    NoteFilled({column, row, column, row});
    Push(column, row, handle);
}

bool CWorldGrid::HoldsOther(CBaseObject** handle, const SGridRange& box) const {
    SGridRange b;
    if (!Clamp(box, b))
        return false;
    for (int32_t r = b.firstRow; r <= b.lastRow; ++r)
        for (int32_t c = b.firstColumn; c <= b.lastColumn; ++c)
            for (const SObjectNode* node = IsOccupied(c, r) ? m_pCells[CellIndex(c, r)].pNext : nullptr; node;
                 node = node->pNext)
                if (node->ppHandle != handle)
                    return true;
    return false;
}
