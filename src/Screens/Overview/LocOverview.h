#pragma once
#include "Screens/Overview/OverviewEntry.h"
#include "Screens/View/GameView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Platform {
class BinaryReader;
class BinaryWriter;
} // namespace Platform
class CBlock;
class CClock;
class CEnvironment;
class CMPGItem;
class CStatusBar;

// A point on the overview picture, in screen pixels.
struct SOverviewPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// Screen 6: the map of the region with the base, the operation area and its report,
// and every vehicle that left the base on its way along one of the level's four
// routes. At the route's end a vehicle waits on the stack until its entry point into
// the game world is free. Owns no world; the routes and points are the game world's.
class CLocOverview : public CGameView {
public:
    static constexpr int32_t kMaxEntries = 64;
    static constexpr int32_t kStackSize = 64;
    static constexpr int32_t kRouteCount = 4;
    // An entry reaches a route point once it is nearer than this.
    static constexpr int32_t kPointReached = 4;
    // A player car nearer than this to the entry point blocks it.
    static constexpr int32_t kBlockDistance = 120;

    CLocOverview();
    ~CLocOverview() override;

    // Screen slots.
    bool Init() override;
    void Draw() override;
    void Update(bool firstTick) override;
    bool OnKeyDown(uint32_t key) override;
    bool OnLButtonUp(int x, int y) override;
    bool SaveGame(Platform::BinaryWriter* out) override;
    // A null stream empties all places; a damaged or hostile block answers false and
    // leaves the overview empty.
    bool LoadGame(Platform::BinaryReader* in) override;
    void FreeStuff() override;
    void ReloadStuff() override;
    bool Activate() override;
    bool Deactivate() override;
    void OnDeviceReset() override;
    void ChooseCursor() override;

    // Mission control's small copy of the map; icons only with a mission and scale 1.0.
    virtual void DrawMap(int x, int y, float scale, bool showIcons);
    // Takes the entry into the first free place and starts it on its route; false
    // (and the entry freed) when all places are taken.
    virtual bool AddEntry(std::unique_ptr<COverviewEntry> entry);
    // Every entry and stack entry freed; nothing has arrived yet.
    virtual void ClearEntries();

    // Onto the end of the stack; false (reported, and the entry freed) when it is full.
    bool PushVehicle(std::unique_ptr<COverviewEntry> entry);
    // Frees the stack entry and closes the gap behind it.
    void RemoveVehicle(const COverviewEntry* entry);
    // Puts the stack entry's vehicle into the game world at its entry point; false
    // while the place is blocked (the entry stays on the stack).
    bool BuildVehicleList(COverviewEntry* entry);

    // The level's overview data from the game world, scaled for an 800-wide screen
    // unless raw is set; the defaults of a new world while there is none.
    SOverviewPoint GetBasePoint(bool raw = false) const;
    SOverviewPoint GetAreaPoint(bool raw = false) const;
    SOverviewPoint GetAreaSize() const;
    // Route r (0 to 3) as overview points, scaled like the base point.
    std::vector<SOverviewPoint> GetRoute(int32_t route) const;

    // The report's parts for the current mission.
    static std::string MakeReference(const char* title);

    int32_t GetStackCount() const;
    COverviewEntry* GetEntry(int32_t place) const;
    COverviewEntry* GetStackEntry(int32_t place) const;

    CMPGItem* m_pMap = nullptr;
    CMPGItem* m_pSmallMap = nullptr;
    // Widgets of this screen; the widget list owns them.
    CStatusBar* m_pStatusBar = nullptr;
    CClock* m_pClock = nullptr;
    std::unique_ptr<CBlock> m_pBaseIcon;
    std::unique_ptr<CBlock> m_pAreaIcon;
    bool m_bArrived = false;
    int32_t m_iEntries = 0;
    std::unique_ptr<COverviewEntry> m_pEntries[kMaxEntries];
    int32_t m_iStackSize = 0;
    // Arrival order, without gaps; m_iStackSize places.
    std::vector<std::unique_ptr<COverviewEntry>> m_pStack;

private:
    // One entry's step along its route; true when it has passed the route's end.
    bool MoveEntry(COverviewEntry& entry);
    void DrawReport(SOverviewPoint area);
    // A level without the fifth entry point keeps its boats on the stack, said once.
    bool m_bNoBoatEntryReported = false;
};

// The overview screen, or null while it does not exist (set by its constructor,
// cleared by its destructor).
CLocOverview* GetLocOverview();
void SetLocOverview(CLocOverview* overview);
