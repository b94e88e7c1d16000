#pragma once
#include "Base/FloorPolygon.h"
#include "Base/Helper.h"
#include "World/DrawGraph.h"
#include "World/Environment/DayClock.h"
#include "World/Environment/ObjectList.h"
#include "World/Environment/ObjectTable.h"
#include "World/Environment/WorldGrid.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "World/Animation.h"
namespace Platform {
class BinaryReader;
class BinaryWriter;
} // namespace Platform
class CBaseObject;
class CCar;
class CCarType;
class CLightNode;
struct CObjectLink;
class CEnvironment;
class CGazerTarget;
class CGlobalEdge;
class CHouse;
class CLiquidArea;
class CObject;
class CObjectType;
class CPath;
class CPerson;
class CPersonType;
class CSpot;
class CVObject;
class CWaitPoint;
class CWaterStream;

// Object kinds, by the number every world object keeps.
constexpr int32_t kKindObject = 1;
constexpr int32_t kKindPerson = 2;
constexpr int32_t kKindCar = 3;
constexpr int32_t kKindHouse = 4;
constexpr int32_t kKindVObject = 5;
constexpr int32_t kKindLiquidArea = 6;
constexpr int32_t kKindCount = 6;

// Capacities of the six tables.
constexpr int32_t kMaxHouses = 1000;
constexpr int32_t kMaxObjects = 12000;
constexpr int32_t kMaxCars = 1000;
constexpr int32_t kMaxPersons = 1000;
constexpr int32_t kMaxVObjects = 1000;
constexpr int32_t kMaxLiquidAreas = 1000;

// Screen id of the game screen: only its world counts mission statistics.
constexpr int32_t kGameScreenId = 3;

// One node of the road graph.
struct SRoadNode {
    int32_t iX = 0;
    int32_t iY = 0;
    int32_t aiNeighbours[16] = {};
    int32_t aiSearch[16] = {};
    int32_t aiValues[16] = {};
};

// The level settings block.
struct SLevelSettings {
    int32_t iCameraX = 400;
    int32_t iCameraY = 400;
    int32_t iCamera2X = 400;
    int32_t iCamera2Y = 400;
    int32_t aiArrivals[5][4] = {{0, 0, 100, 6}, {0, 0, 100, 6}, {0, 0, 100, 6}, {0, 0, 100, 6}, {0, 0, 100, 6}};
    int32_t aiOverview[6] = {400, 400, 100, 100, 30, 20};
    CFloorPolygon aPolygons[4];
    std::string sText;
    int32_t iNumber = 100000;
    int32_t iStartHour = 12;
    int32_t iStartMinute = 0;
    uint8_t bClockRuns = 0;
    int32_t iTimeScale = kDefaultTimeScale;
};

// What the world asks of the screens; each may stay empty while its screen does not exist.
struct SEnvironmentHooks {
    // The current screen rebuilds its selection after a selected unit was deleted.
    void (*rebuildSelection)(uint8_t flag) = nullptr;
    // The number of units in the current screen's selection.
    int32_t (*selectionCount)() = nullptr;
    // The first fire engine appeared while the game screen is current; the minimap
    // shows itself when its mode is 2 or 3.
    void (*firstF101Created)() = nullptr;
    // Level reading: one step of the current loading bar (mission control's while it
    // loads a mission, else the loading screen's).
    void (*stepProgress)() = nullptr;
    // The level size goes to the current screen's view.
    void (*levelSizeSet)(int32_t columns, int32_t rows) = nullptr;
    // The game screen's camera opens on the level's camera point.
    void (*placeCamera)(CEnvironment& world) = nullptr;
    // The current screen makes its rain drops from the world's settings.
    void (*createRainDrops)(CEnvironment& world) = nullptr;
    // Whether a world point lies in the game view's visible rectangle.
    bool (*isPointOnScreen)(int32_t x, int32_t y) = nullptr;
    // The current screen's view shows its next frame as a white flash (a flash grenade).
    void (*flashView)() = nullptr;
};
extern SEnvironmentHooks g_EnvironmentHooks;

// One world: the tile grid of a level with the per-cell object lists, the tables of
// every placed object by kind, the level's small records, the water jets, the level
// settings and the day clock. The world owns everything in its tables and lists.
class CEnvironment {
public:
    CEnvironment();
    ~CEnvironment();
    CEnvironment(const CEnvironment&) = delete;
    CEnvironment& operator=(const CEnvironment&) = delete;

    // Creating objects: the new object's handle, or null for a null type or a full table.
    CBaseObject** CreateCar(CCarType* type, int32_t mode, float x, float y, int8_t direction,
                            CAnimation* animation = nullptr);
    // A car that must pass a test in its place before it stays (a vehicle coming in at
    // the level's edge): one that fails is deleted again and the answer is null. Only a
    // car that stays is announced as the first fire engine.
    CBaseObject** CreateCarThatStays(CCarType* type, int32_t mode, float x, float y, int8_t direction,
                                     const std::function<bool(CCar&)>& stays);
    // Role 4 makes a hostile person.
    CBaseObject** CreatePerson(CPersonType* type, int32_t role, float x, float y, int8_t direction);
    CBaseObject** CreateObject(CObjectType* type, float x, float y);
    // A new jet in the first empty entry of the list; the caller initialises it.
    CWaterStream* CreateWaterStream();
    // Enters an object made elsewhere (the level and savegame readers) in the table of
    // a kind and gives it its handle; the slot index, or -1 when the table is full or
    // the kind unknown. The object is not registered in the grid.
    int32_t InsertIntoTable(int32_t kind, CBaseObject* object);

    // Deleting objects through their handles; a null handle, an empty slot or a handle
    // of another table does nothing.
    void DeleteCar(CBaseObject** handle, bool destroyed);
    void DeletePerson(CBaseObject** handle, bool killed);
    void DeleteObject(CBaseObject** handle);
    void DeleteHouse(CBaseObject** handle);
    void DeleteVObject(CBaseObject** handle);
    void DeleteLiquidArea(CBaseObject** handle);
    void DeleteWaterStream(CWaterStream* jet);
    void DeleteAllCars();
    void DeleteAllPersons();
    void DeleteAllObjects();
    void DeleteAllHouses();
    void DeleteAllVObjects();
    void DeleteAllLiquidAreas();

    // The first object of the kind with that name, ignoring case; null when none.
    CBaseObject** FindCar(std::string_view name);
    CBaseObject** FindPerson(std::string_view name);
    CBaseObject** FindHouse(std::string_view name);
    CBaseObject** FindObject(std::string_view name);
    CBaseObject** FindVObject(std::string_view name);
    // The slot index of the object of the kind with that id, -1 when none.
    int32_t GetCarIndex(int32_t id) const;
    int32_t GetPersonIndex(int32_t id) const;
    int32_t GetHouseIndex(int32_t id) const;
    int32_t GetObjectIndex(int32_t id) const;
    int32_t GetVObjectIndex(int32_t id) const;
    int32_t GetLiquidAreaIndex(int32_t id) const;
    // Searched in objects, cars, persons, houses, scenery objects and liquid areas.
    int32_t GetIndexById(int32_t id) const;
    int32_t GetIndexInTable(int32_t kind, int32_t id) const;
    // GetIndexById of the object, found through its own handle when that is a slot of
    // this world (ids are unique, so the answer is the same without a search).
    int32_t GetIndexOfObject(const CBaseObject* object) const;

    // Grid cell lists.
    void RegisterObject(CBaseObject** handle);
    void UnregisterObject(CBaseObject** handle);
    void MoveObjectCells(CBaseObject** handle, const SGridRange& newBox, const SGridRange& oldBox);
    // A scenery object is listed only in the cells its outline touches, and only when
    // its terrain slows somebody.
    void RegisterVObject(CBaseObject** handle);
    bool IsCellRangeOccupied(CBaseObject** handle, int32_t left, int32_t top, int32_t right, int32_t bottom);

    // The level settings, the day clock and the weather as a world starts with them;
    // a level read gives its own in place of those it holds.
    void ResetLevelSettings();
    // keepLiquidAreas: a savegame of the loaded level keeps them, as the level file
    // is not read again and the block does not hold them.
    void Clear(bool full, bool keepLiquidAreas = false);

    // The world block of a savegame: the level by name, every placed object by slot,
    // the gazer targets and the world's scalars. SaveState answers false, after only
    // the 64 zero bytes, when the world has no level. LoadState answers false (and
    // leaves the world cleared of objects) on a damaged or hostile block.
    bool SaveState(Platform::BinaryWriter& out);
    bool LoadState(Platform::BinaryReader& in);

    // Once per frame before the world is drawn: the visible objects, houses, persons
    // and cars sorted into m_SortedList (first drawn first), and the minimap's dots.
    void DrawObjects();
    // The objects and persons of a house's or object's link list sorted into
    // m_OverlayList; answers the count (at most kMaxSortedOverlay).
    int32_t SortOverlayList(const std::vector<CObjectLink>& links);
    CDrawGraph m_DrawGraph;
    // kMaxSortedDraw + 1 and kMaxSortedOverlay + 1 entries; the entry after the last
    // one has kind 0.
    std::vector<SDrawListItem> m_SortedList;
    int32_t m_iSortedCount = 0;
    std::vector<SDrawListItem> m_OverlayList;
    int32_t m_iOverlayCount = 0;
    // Level files ("level/name.klf", relative to the game path). A full load into a
    // cleared world; the static parts only (under a savegame); a reload over a
    // running mission that keeps its cars and persons. True when the level was read.
    bool LoadLevel(std::string_view path, int32_t stage);
    bool LoadLevelStatics(std::string_view path);
    bool ReloadLevelKeepUnits(std::string_view path, int32_t stage);
    // Severity of the open and version messages: 1 ends the program; a level named
    // at the console passes 0, so that a failed start only says why.
    int32_t m_iLevelErrorSeverity = 1;
    // Progress steps the last level read made.
    int32_t m_iProgressSteps = 0;
    // Joins the global edges into the road graph.
    void BuildRoadGraph();

    // One tick of the world.
    void Update();
    void CountMovingUnits();

    // Handle sets gathered from cells.
    bool AddToObjectSet(CHandleSet& set, CBaseObject** handle);
    int32_t CollectCellObjects(const CObjectSet& cell, CHandleSet& set, int32_t layer);
    int32_t CollectCellObjectsForPerson(const CObjectSet& cell, CHandleSet& set, int32_t layer);
    void ClearObjectSet(CHandleSet& set);

    // The object that blocks the mover moved by (dx, dy) in the cell range, or null;
    // sets the mover's speed factor.
    CBaseObject** CheckCollision(CBaseObject** mover, float dx, float dy, int32_t mode, int32_t left, int32_t top,
                                 int32_t right, int32_t bottom);
    CBaseObject** FindBlockingObject(const CHandleSet& set, CBaseObject** mover, float dx, float dy, int32_t mode);

    // The handles of the objects registered in the cells the square or rectangle
    // covers, of the layer (-1: all), each once, by cells; empty when none.
    std::vector<CBaseObject**> GetObjectsInRadius(float x, float y, float radius, int32_t layer);
    std::vector<CBaseObject**> GetObjectsInRect(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                                int32_t layer);

    CSpot* FindSpotAt(int32_t kind, int32_t x, int32_t y) const;
    CSpot* FindNearestSpot(int32_t kind, int32_t x, int32_t y) const;
    CWaitPoint* FindWaitPoint(std::string_view name) const;
    CGazerTarget* FindGazerTarget(std::string_view name) const;
    CGazerTarget* FindNearestGazerTarget(float x, float y) const;
    // Exact name, case counts.
    CPath* FindPath(std::string_view name) const;

    // The level size in tiles (at most 300 x 600) and the pixel size from it.
    void SetLevelSize(int32_t columns, int32_t rows);

    // Tables by kind (1 to 6), null for any other value.
    CObjectTable<CBaseObject>* GetTable(int32_t kind);
    const CObjectTable<CBaseObject>* GetTable(int32_t kind) const;
    // A slot of a table; null for an unknown kind or an index outside the table.
    CBaseObject** GetSlot(int32_t kind, int32_t index);
    // Whether the slot belongs to one of this world's tables.
    bool HoldsSlot(CBaseObject* const* handle) const;
    CObjectTable<CBaseObject>& Houses() { return m_Houses; }
    CObjectTable<CBaseObject>& Objects() { return m_Objects; }
    CObjectTable<CBaseObject>& Cars() { return m_Cars; }
    CObjectTable<CBaseObject>& Persons() { return m_Persons; }
    CObjectTable<CBaseObject>& VObjects() { return m_VObjects; }
    CObjectTable<CBaseObject>& LiquidAreas() { return m_LiquidAreas; }
    CWorldGrid& Grid() { return *m_pGrid; }
    // Number of entries of a cell's list (0 outside the grid).
    int GetCellEntryCount(int column, int row) const;
    CHandleSet& ScratchSet() { return m_ScratchSet; }

    // Set while Clear deletes the objects: deletions leave the cell lists alone.
    uint8_t m_bClearing = 0;
    int32_t m_iTileCount = 0;
    int16_t m_sColumns = 0;
    int16_t m_sRows = 0;
    int32_t m_iPixelWidth = 0;
    int32_t m_iPixelHeight = 0;
    std::string m_sLevelPath;

    // Cars whose type is "F101", "F117" and "F113".
    int32_t m_iF101Count = 0;
    int32_t m_iF117Count = 0;
    int32_t m_iF113Count = 0;

    // The level's records, owned.
    std::vector<CPath*> m_Paths;
    std::vector<CGlobalEdge*> m_GlobalEdges;
    std::vector<CGazerTarget*> m_GazerTargets;
    std::vector<CWaitPoint*> m_WaitPoints;
    std::vector<CSpot*> m_Spots;

    // Water jets, owned; the list grows by 4 entries.
    int32_t m_iWaterStreamCount = 0;
    int32_t m_iWaterStreamCapacity = 0;
    std::vector<CWaterStream*> m_WaterStreams;

    SLevelSettings m_Settings;
    SDayClock m_Clock;

    int32_t m_iTintAlpha1 = 0;
    int32_t m_iTintAlpha2 = 0;
    int32_t m_iTintColor = -1;
    int32_t m_iRainDrops = 0;

    // Permanent head of the light list, never drawn itself; the nodes after it are
    // owned and rebuilt by DrawObjects every frame.
    CLightNode* m_pLightList = nullptr;

    int32_t m_iMovingUnits = 0;
    uint8_t m_bRecountMoving = 0;

    std::vector<SRoadNode> m_RoadNodes;
    int32_t m_iRoadNodeCount = 0;
    int32_t m_iRoadNodeCapacity = 0;

    // The world the records an old level's reading drops are read into (they have no
    // section length to skip by): made at the first such reading and kept empty for the
    // next, since making a world costs more than a small level's records.
    CEnvironment& DropWorld();

private:
    CBaseObject** MakeCar(CCarType* type, int32_t mode, float x, float y, int8_t direction, CAnimation* animation,
                          const std::function<bool(CCar&)>& stays);
    // Enters a new object in its table and gives it its handle; deletes it and answers
    // null when the table is full.
    CBaseObject** Enter(CObjectTable<CBaseObject>& table, CBaseObject* object);
    // The object of a handle of that table, or null.
    CBaseObject* Resolve(const CObjectTable<CBaseObject>& table, CBaseObject** handle) const;
    // Takes the object out of the grid (unless clearing or tearing down), destroys it
    // and empties its slot.
    void Destroy(CObjectTable<CBaseObject>& table, CBaseObject** handle);
    // An object whose own code is running is deleted after that code returns; true
    // when the deletion was put off.
    bool DeferIfRunning(CBaseObject** handle, int32_t kind, bool flag);
    // Runs one step of an object's tick with its slot marked as running; false when the
    // object asked to be deleted meanwhile (it is deleted then) or left its slot.
    template <class Step> bool RunStep(CBaseObject** slot, CBaseObject* object, Step step);
    void DeleteDeferred();
    // Deletes an object by its own kind (a carried thing), flag for cars and persons.
    void DeleteByKind(CBaseObject** handle, bool flag);
    bool BeginDeleting(CBaseObject** handle);
    void EndDeleting(CBaseObject** handle);
    // One tick of every object of a table: the quiet tick where it does all, else the
    // full one.
    void UpdateTable(CObjectTable<CBaseObject>& table, int32_t kind);
    void UpdateObjects();
    // Update, queue and Animate of the object in a slot, with its deletions.
    void TickInFull(CBaseObject** slot, CBaseObject* object, int32_t kind);
    CBaseObject** FindByName(CObjectTable<CBaseObject>& table, std::string_view name);
    static int32_t IndexById(const CObjectTable<CBaseObject>& table, int32_t id);
    void CollectCells(const SGridRange& cells, int32_t layer, std::vector<CBaseObject**>& out);
    void ClampToLevel(SGridRange& cells) const;
    void RebuildSelectionAfter(CBaseObject* unit);

    std::unique_ptr<CWorldGrid> m_pGrid;
    std::unique_ptr<CEnvironment> m_pDropWorld;
    CHandleSet m_ScratchSet;
    CObjectTable<CBaseObject> m_Houses{kMaxHouses};
    CObjectTable<CBaseObject> m_Objects{kMaxObjects};
    CObjectTable<CBaseObject> m_Cars{kMaxCars};
    CObjectTable<CBaseObject> m_Persons{kMaxPersons};
    CObjectTable<CBaseObject> m_VObjects{kMaxVObjects};
    CObjectTable<CBaseObject> m_LiquidAreas{kMaxLiquidAreas};
    // The six tables by kind - 1.
    CObjectTable<CBaseObject>* const m_apTables[kKindCount] = {&m_Objects, &m_Persons,  &m_Cars,
                                                               &m_Houses,  &m_VObjects, &m_LiquidAreas};

    // Set by the destructor: from then on no deletion of this world touches its cell lists.
    bool m_bTearingDown = false;

    // The object whose Update, queue or Animate runs, and a deletion it asked for.
    CBaseObject** m_ppRunning = nullptr;
    bool m_bRunningDeleted = false;
    int32_t m_iDeferredKind = 0;
    bool m_bDeferredFlag = false;
    // The deferred object's queue is cleared before it goes (a car's crew cascade).
    bool m_bDeferredClear = false;
    // The slot whose deletion waits for its object's step to return, or null.
    CBaseObject** DeferredSlot() const { return m_bRunningDeleted ? m_ppRunning : nullptr; }
    // Objects whose deletion is under way (a cascade comes back to one of them).
    std::vector<CBaseObject**> m_Deleting;

    // Per-slot marks of the place queries, so that an object met in several cells is
    // listed once.
    std::vector<uint32_t> m_Marks[kKindCount];
    uint32_t m_uMarkGeneration = 0;
    bool Mark(CBaseObject** handle);
};

// The world of the current screen (the world its view owns; also during level loading)
// and the game screen's world, which savegame references index. Set by the screens
// that own worlds; a world that goes away is no longer answered.
CEnvironment* GetCurrentWorld();
CEnvironment* GetGameWorld();
// The world whose table holds the slot, or null: an object's cells live there, whatever
// world is current.
CEnvironment* GetWorldOf(CBaseObject* const* handle);
void SetCurrentWorld(CEnvironment* world);
void SetGameWorld(CEnvironment* world);

// The world is the current one for a scope (a view's update, frame or message, a level
// being read, a mission step); the old one comes back at its end.
class CCurrentWorldScope {
public:
    explicit CCurrentWorldScope(CEnvironment* world) : m_pOld(GetCurrentWorld()) { SetCurrentWorld(world); }
    ~CCurrentWorldScope() { SetCurrentWorld(m_pOld); }
    CCurrentWorldScope(const CCurrentWorldScope&) = delete;
    CCurrentWorldScope& operator=(const CCurrentWorldScope&) = delete;

private:
    CEnvironment* m_pOld;
};
