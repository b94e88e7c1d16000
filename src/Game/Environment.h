#pragma once
#include <cstdint>
#include <vector>

#include "Base/Helper.h"

class CBaseObject;
class CWaterStream;

// Object kinds.
constexpr int32_t kKindObject = 1;
constexpr int32_t kKindPerson = 2;
constexpr int32_t kKindCar = 3;
constexpr int32_t kKindHouse = 4;
constexpr int32_t kKindVObject = 5;
constexpr int32_t kKindLiquidArea = 6;
constexpr int32_t kKindCount = 6;

// One world: the tables of its objects by kind, whose slot addresses are the objects'
// handles, and the per-cell lists of the world grid. This holds the part of the world
// that the objects and their queues use; the level, the records and the update live
// with the rest of the container.
class CEnvironment {
public:
    struct STable {
        int32_t iCount = 0;    // live objects
        int32_t iHigh = 0;     // one past the highest slot used
        int32_t iCapacity = 0; // fixed
        CBaseObject** ppSlots = nullptr;
    };

    CEnvironment();
    ~CEnvironment();
    CEnvironment(const CEnvironment&) = delete;
    CEnvironment& operator=(const CEnvironment&) = delete;

    // The table of a kind (1 to 6), null for any other value.
    STable* GetTable(int32_t kind);
    const STable* GetTable(int32_t kind) const;
    // The slot of a table entry; null for an unknown kind or an index outside the table.
    CBaseObject** GetSlot(int32_t kind, int32_t index);
    // Puts the object into the lowest empty slot of its kind's table; the slot index,
    // or -1 when the table is full (the object is not entered then).
    int32_t InsertIntoTable(int32_t kind, CBaseObject* object);

    // Slot indexes by id: over the tables of objects, cars, persons, houses, scenery
    // objects and liquid areas in this order, or in one table; -1 when none.
    int32_t GetIndexById(int32_t id) const;
    int32_t GetIndexInTable(int32_t kind, int32_t id) const;
    int32_t GetObjectIndex(int32_t id) const { return GetIndexInTable(kKindObject, id); }
    int32_t GetPersonIndex(int32_t id) const { return GetIndexInTable(kKindPerson, id); }
    int32_t GetCarIndex(int32_t id) const { return GetIndexInTable(kKindCar, id); }
    int32_t GetHouseIndex(int32_t id) const { return GetIndexInTable(kKindHouse, id); }

    // Grid cell lists over the object's cell box.
    void RegisterObject(CBaseObject** handle);
    void UnregisterObject(CBaseObject** handle);
    void MoveObjectCells(CBaseObject** handle, const SGridRange& newBox, const SGridRange& oldBox);
    // True when a cell of the range lists another object than the given one.
    bool IsCellRangeOccupied(CBaseObject** handle, int left, int top, int right, int bottom) const;
    // The first object of the range's cells, on the mover's layer, that the mover's
    // footprint moved by (dx, dy) touches; null when none.
    CBaseObject** CheckCollision(CBaseObject** mover, float dx, float dy, int32_t mode, int left, int top, int right,
                                 int bottom);
    // The objects listed in the grid cells of a world rectangle, each once, of a layer
    // (every layer when negative).
    std::vector<CBaseObject**> GetObjectsInRect(int left, int top, int right, int bottom, int32_t layer) const;
    // Number of entries of a cell's list (0 outside the grid).
    int GetCellEntryCount(int column, int row) const;

    // Deletes a water jet of this world (none exist here yet).
    void DeleteWaterStream(CWaterStream* jet);

    // Set while the world is being emptied.
    uint8_t m_bClearing = 0;

private:
    std::vector<CBaseObject**>* Cell(int column, int row);
    const std::vector<CBaseObject**>* Cell(int column, int row) const;

    STable m_aTables[kKindCount];
    std::vector<std::vector<CBaseObject**>> m_Cells; // column * kGridRows + row
};

// The world of the current screen (the world its view owns; also during level
// loading) and the game screen's world, which savegame references index.
CEnvironment* GetCurrentWorld();
CEnvironment* GetGameWorld();
// Set by the screens that own worlds.
void SetCurrentWorld(CEnvironment* world);
void SetGameWorld(CEnvironment* world);
