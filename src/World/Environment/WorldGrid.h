#pragma once
#include "Base/Helper.h"
#include "World/Environment/ObjectList.h"

#include <cstdint>
#include <memory>

// The level's background grid: tile numbers, cell bits and the per-cell lists of the
// objects that stand in each cell, all indexed column first; on the heap.
class CWorldGrid {
public:
    static constexpr int32_t kColumns = kGridColumns;
    static constexpr int32_t kRows = kGridRows;

    CWorldGrid();
    ~CWorldGrid();
    CWorldGrid(const CWorldGrid&) = delete;
    CWorldGrid& operator=(const CWorldGrid&) = delete;

    static bool IsCell(int32_t column, int32_t row) {
        return column >= 0 && column < kColumns && row >= 0 && row < kRows;
    }
    static int32_t CellIndex(int32_t column, int32_t row) { return column * kRows + row; }

    int32_t& Tile(int32_t column, int32_t row) { return m_pTiles[CellIndex(column, row)]; }
    int32_t& Bits(int32_t column, int32_t row) { return m_pBits[CellIndex(column, row)]; }
    CObjectSet& Cell(int32_t column, int32_t row) { return m_pCells[CellIndex(column, row)]; }
    const CObjectSet& Cell(int32_t column, int32_t row) const { return m_pCells[CellIndex(column, row)]; }
    CNodePool& Pool() { return m_Pool; }
    // Whether a cell's list holds a node. Most cells are empty: a walk over a range
    // asks this small bit field instead of reading each cell.
    bool IsOccupied(int32_t column, int32_t row) const {
        const uint32_t i = static_cast<uint32_t>(CellIndex(column, row));
        return (m_pOccupied[i >> 6] >> (i & 63)) & 1u;
    }

    // Every tile -1 and every cell's bits 0.
    void ClearTiles();
    // Gives the nodes of every cell list back to the pool.
    void ReleaseCells();

    // The box is clamped to the grid; rows are the outer loop, columns the inner one.
    void Register(CBaseObject** handle, const SGridRange& box);
    void Unregister(CBaseObject** handle, const SGridRange& box);
    // Leaves the handle once in every cell of the new box and in no other cell of the old.
    void Move(CBaseObject** handle, const SGridRange& newBox, const SGridRange& oldBox);
    // Adds the handle to one cell (a cell of the grid).
    void PushToCell(int32_t column, int32_t row, CBaseObject** handle);
    // True when a cell of the box holds a handle other than the given one.
    bool HoldsOther(CBaseObject** handle, const SGridRange& box) const;
    // Changes with every change of a cell list and differs between grids, so that
    // what was gathered from the cells is known to be still what they hold.
    uint64_t GetStamp() const { return m_uStamp; }

    static bool Clamp(const SGridRange& box, SGridRange& out);
    static bool Contains(const SGridRange& box, int32_t column, int32_t row) {
        return column >= box.firstColumn && column <= box.lastColumn && row >= box.firstRow && row <= box.lastRow;
    }

private:
    std::unique_ptr<int32_t[]> m_pTiles;
    std::unique_ptr<int32_t[]> m_pBits;
    std::unique_ptr<CObjectSet[]> m_pCells;
    std::unique_ptr<uint64_t[]> m_pOccupied;
    CNodePool m_Pool;
    uint64_t m_uStamp = 0;
    // The cells a handle was put into since the last release: a release walks only these
    // (a full grid is 180000 cells, a small level fills a corner).
    SGridRange m_Filled = kNoCells;
    static constexpr SGridRange kNoCells = {kColumns, kRows, -1, -1};
    void NewStamp();
    void Push(int32_t column, int32_t row, CBaseObject** handle);
    void Remove(int32_t column, int32_t row, CBaseObject** handle);
    void NoteFilled(const SGridRange& box);
};
