// The overview screen's life cycle, its entries on the routes, the vehicle stack and
// the player's input. Placing a vehicle in the world is in OverviewPlacement.cpp,
// drawing in OverviewDraw.cpp, the savegame block in OverviewSave.cpp.
#include "Screens/Overview/LocOverview.h"

#include "Base/Block.h"
#include "Base/Config.h"
#include "Base/Log.h"
#include "Cursors/Cursors.h"
#include "Mission/BaseMission.h"
#include "Screens/Hud/Clock.h"
#include "Screens/Hud/StatusBar.h"
#include "Screens/LocGame.h"
#include "Screens/Overview/OverviewSeams.h"
#include "Screens/ScreenOverlay.h"
#include "Shell/Shell.h"
#include "Units/Car/CarType.h"
#include "World/Environment/Environment.h"
#include "World/HelpSys.h"

#include <cmath>
#include <cstdio>

namespace {
// ReportError gets this path and the number below as the place of the error, not this file's real
// position.
constexpr const char* kSource = "src/Game/LocOverview";
constexpr int kStackOverflowLine = 594;

// The key values are the Windows virtual-key codes that OnKeyDown receives.
constexpr uint32_t kKeyPause = 19;
constexpr uint32_t kKeyP = 80;
constexpr uint32_t kKeyEscape = 27;
constexpr uint32_t kKeySpace = 32;
constexpr uint32_t kKeyF1 = 112;
constexpr uint32_t kKeyF2 = 113;
constexpr uint32_t kKeyF3 = 114;
constexpr uint32_t kKeyF4 = 115;
constexpr uint32_t kKeyF5 = 116;

// Overview coordinates of the level are for the 1024-wide picture.
constexpr double kScale800 = 0.78125;

// The level's lists in route order: route 0 is the second list, 1 the third, 2 the
// first and 3 the fourth.
constexpr int kRouteList[CLocOverview::kRouteCount] = {1, 2, 0, 3};

// 800 / 1024 is 0.78125, so at 800 wide a stored 512 becomes 400 and 100 becomes 78, as the
// fraction is cut off. Every other width uses the stored value unchanged, as does raw.
int32_t Scaled(int32_t v, bool raw) {
    if (raw || g_Config.ScreenWidth != 800)
        return v;
    return static_cast<int32_t>(static_cast<double>(v) * kScale800);
}

// The reference points into the current world's own settings, so use it at once and don't keep it
// across a change of world.
const SLevelSettings& LevelSettings() {
    static const SLevelSettings defaults;
    const CEnvironment* world = GetGameWorld();
    return world ? world->m_Settings : defaults;
}

// The base screen's camera to a garage area at once, then the base screen.
void GoToBaseArea(int area) {
    // The camera hook is optional; without it the base screen opens wherever its camera stands.
    if (g_LocGameServices.moveBaseCamera)
        g_LocGameServices.moveBaseCamera(area, true);
    SwitchScreen(g_pLocBase);
}
} // namespace

CLocOverview::CLocOverview() { SetLocOverview(this); }

CLocOverview::~CLocOverview() {
    RemoveOverviewHooks(this);
    // Another overview constructed later has already put itself in the global pointer, and that
    // one must survive this destructor.
    if (GetLocOverview() == this)
        SetLocOverview(nullptr);
    m_pBaseIcon.reset();
    m_pAreaIcon.reset();
    m_pStack.clear();
    ReleaseScreenPicture(m_pMap);
    ReleaseScreenPicture(m_pSmallMap);
    for (auto& entry : m_pEntries)
        entry.reset();
}

bool CLocOverview::Init() {
    CGameView::Init();
    m_pStatusBar = new CStatusBar(this);
    AddWidget(m_pStatusBar);
    m_pClock = new CClock(this);
    AddWidget(m_pClock);
    // Init may run again on the same object, so the earlier picture is given back before the
    // member is overwritten.
    ReleaseScreenPicture(m_pSmallMap);
    m_pSmallMap = GetScreenPicture("data/overview1");
    char path[1100];
    m_pBaseIcon = std::make_unique<CBlock>(1);
    std::snprintf(path, sizeof path, "%s/data/ovitem0.tga", g_Config.GamePath);
    m_pBaseIcon->FrameFromTGA(0, path, nullptr, nullptr, false);
    m_pAreaIcon = std::make_unique<CBlock>(1);
    std::snprintf(path, sizeof path, "%s/data/ovitem1.tga", g_Config.GamePath);
    m_pAreaIcon->FrameFromTGA(0, path, nullptr, nullptr, false);
    ReloadStuff();
    for (auto& entry : m_pEntries)
        entry.reset();
    m_iEntries = 0;
    m_iStackSize = kStackSize;
    m_pStack.clear();
    // PushVehicle only fills places that exist and never grows the vector. Before this resize
    // every push would fail as an overflow.
    m_pStack.resize(static_cast<size_t>(m_iStackSize));
    InstallOverviewHooks(this);
    return true;
}

// Only the large map goes; the small map and the two icons stay until the destructor.
void CLocOverview::FreeStuff() {
    Log(1, "LocOverview FreeStuff");
    ReleaseScreenPicture(m_pMap);
}

void CLocOverview::ReloadStuff() {
    Log(1, "LocOverview ReloadStuff");
    // Releasing first makes this callable on its own, as Init does, and not just after FreeStuff.
    ReleaseScreenPicture(m_pMap);
    m_pMap = GetScreenPicture("data/overview0", "data/overview0_86");
}

bool CLocOverview::Activate() {
    if (g_pHelpSys)
        g_pHelpSys->SetTooltip(nullptr);
    return true;
}

bool CLocOverview::Deactivate() {
    if (g_pHelpSys)
        g_pHelpSys->SetTooltip(nullptr);
    return true;
}

void CLocOverview::OnDeviceReset() {
    CGameView::OnDeviceReset();
    FreeStuff();
    ReloadStuff();
}

void CLocOverview::ChooseCursor() { SetCursor(&g_aCursors[0]); }

// ---- entries and the stack ----

bool CLocOverview::AddEntry(std::unique_ptr<COverviewEntry> entry) {
    if (!entry)
        return false;
    for (auto& place : m_pEntries) {
        if (place)
            continue;
        // Point 1 is the one being driven to, so the first segment runs from point 0 to point 1.
        // Route, type, crew and target stay as the base screen set them, and the first MoveEntry
        // works out the position.
        entry->m_iPoint = 1;
        entry->m_iX = 0;
        entry->m_iY = 0;
        entry->m_fProgress = 0.0f;
        entry->m_iSpare = 0;
        place = std::move(entry);
        ++m_iEntries;
        return true;
    }
    return false;
}

void CLocOverview::ClearEntries() {
    m_bArrived = false;
    for (auto& entry : m_pEntries)
        entry.reset();
    m_iEntries = 0;
    // The places are emptied but the vector keeps its size, so PushVehicle still works afterwards.
    for (auto& entry : m_pStack)
        entry.reset();
    m_bNoBoatEntryReported = false;
}

bool CLocOverview::PushVehicle(std::unique_ptr<COverviewEntry> entry) {
    for (auto& place : m_pStack) {
        if (!place) {
            place = std::move(entry);
            return true;
        }
    }
    // The text is split because a hex escape takes every hex digit after it: the "be" that follows
    // would otherwise become part of \xfc. When this is reached, the entry is freed with the
    // parameter on return.
    ReportError(kSource, kStackOverflowLine, 0,
                "Fahrzeugstack in LocOverview \xfc"
                "bergelaufen");
    return false;
}

void CLocOverview::RemoveVehicle(const COverviewEntry* entry) {
    for (size_t i = 0; i < m_pStack.size(); ++i) {
        if (m_pStack[i].get() != entry)
            continue;
        m_pStack[i].reset();
        // Moving each later entry one place down keeps arrival order: A, B, C without B becomes A,
        // C. The caller's pointer is dangling from here on.
        for (size_t j = i; j + 1 < m_pStack.size(); ++j)
            m_pStack[j] = std::move(m_pStack[j + 1]);
        return;
    }
}

int32_t CLocOverview::GetStackCount() const {
    int32_t n = 0;
    for (const auto& entry : m_pStack)
        n += entry ? 1 : 0;
    return n;
}

COverviewEntry* CLocOverview::GetEntry(int32_t place) const {
    // Null means either a place out of range or an empty one.
    return place >= 0 && place < kMaxEntries ? m_pEntries[place].get() : nullptr;
}

COverviewEntry* CLocOverview::GetStackEntry(int32_t place) const {
    return place >= 0 && place < static_cast<int32_t>(m_pStack.size()) ? m_pStack[static_cast<size_t>(place)].get()
                                                                       : nullptr;
}

// ---- level data ----

SOverviewPoint CLocOverview::GetBasePoint(bool raw) const {
    const SLevelSettings& s = LevelSettings();
    return {Scaled(s.aiOverview[0], raw), Scaled(s.aiOverview[1], raw)};
}

SOverviewPoint CLocOverview::GetAreaPoint(bool raw) const {
    const SLevelSettings& s = LevelSettings();
    return {Scaled(s.aiOverview[2], raw), Scaled(s.aiOverview[3], raw)};
}

SOverviewPoint CLocOverview::GetAreaSize() const {
    const SLevelSettings& s = LevelSettings();
    // Unlike the two points, the size is returned as stored at every screen width.
    return {s.aiOverview[4], s.aiOverview[5]};
}

std::vector<SOverviewPoint> CLocOverview::GetRoute(int32_t route) const {
    std::vector<SOverviewPoint> points;
    // A bad route number or a missing world gives an empty route, which MoveEntry treats as
    // already driven.
    if (route < 0 || route >= kRouteCount || !GetGameWorld())
        return points;
    const CFloorPolygon& list = LevelSettings().aPolygons[kRouteList[route]];
    for (int32_t i = 0; i < list.m_iCount && list.m_pVertices; ++i)
        points.push_back({Scaled(list.m_pVertices[i].x, false), Scaled(list.m_pVertices[i].y, false)});
    return points;
}

// ---- the tick ----

bool CLocOverview::MoveEntry(COverviewEntry& entry) {
    // The route is built afresh from the world for each entry on each tick; the entry itself
    // stores only the index of its next point.
    const std::vector<SOverviewPoint> route = GetRoute(entry.m_iRoute);
    const int32_t count = static_cast<int32_t>(route.size());
    // A route of fewer than two points has no way to drive: at its end at once.
    if (count < 2 || entry.m_iPoint < 1 || entry.m_iPoint >= count)
        return true;
    const SOverviewPoint p = route[static_cast<size_t>(entry.m_iPoint - 1)];
    const SOverviewPoint q = route[static_cast<size_t>(entry.m_iPoint)];
    const float dx = static_cast<float>(q.x - p.x), dy = static_cast<float>(q.y - p.y);
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length > 0.0f) {
        // The speed is in pixels per tick and progress is a fraction of the segment. With speed 5
        // on a 100 pixel segment each tick adds 0.05, and the point is reached on the 20th.
        // Without a type the vehicle stands still.
        const float speed = entry.m_pCarType ? entry.m_pCarType->m_fOverviewSpeed : 0.0f;
        // At most the segment's end: a fast vehicle would jump over the point and never arrive.
        entry.m_fProgress = std::fmin(entry.m_fProgress + speed / length, 1.0f);
        // A negative speed cannot take the vehicle back behind the segment's start.
        if (!(entry.m_fProgress >= 0.0f))
            entry.m_fProgress = 0.0f;
        // The position is always worked out from the segment's start, so the cut-off fractions
        // don't add up over the ticks.
        entry.m_iX = p.x + static_cast<int32_t>(dx * entry.m_fProgress);
        entry.m_iY = p.y + static_cast<int32_t>(dy * entry.m_fProgress);
    } else {
        // Two equal points: that segment counts as driven.
        entry.m_iX = q.x;
        entry.m_iY = q.y;
    }
    // Squared distances in 64 bits avoid both the root and an overflow. The test is strict: at
    // exactly 4 pixels, 16 < 16 fails and the vehicle drives on.
    const int64_t rx = int64_t{q.x} - entry.m_iX, ry = int64_t{q.y} - entry.m_iY;
    if (rx * rx + ry * ry < int64_t{kPointReached} * kPointReached) {
        ++entry.m_iPoint;
        entry.m_fProgress = 0.0f;
    }
    // On a route of three points m_iPoint goes from 1 to 2 to 3, and 3 ends the drive.
    return entry.m_iPoint >= count;
}

// Moves the entries first, then tries the stack, so a vehicle that arrives in this tick can enter
// the world in the same tick.
void CLocOverview::Update(bool firstTick) {
    CGameView::Update(firstTick);
    for (auto& place : m_pEntries) {
        if (!place || !MoveEntry(*place))
            continue;
        PushVehicle(std::move(place));
        place.reset();
        // The count drops even if the stack was full, since the entry has left its place either
        // way.
        --m_iEntries;
    }
    // Each route gets one attempt per tick, for its longest waiting vehicle. If that one is
    // blocked, those behind it on the same route wait too, but the other routes go on.
    for (int32_t route = 0; route < kRouteCount; ++route) {
        for (const auto& entry : m_pStack) {
            if (entry && entry->m_pCarType && entry->m_iRoute == route) {
                BuildVehicleList(entry.get());
                // A successful build removes the entry and shifts the stack under this loop, so
                // the loop must end here.
                break;
            }
        }
    }
    // While this screen is shown the mission keeps running: the game screen gets its tick with
    // itself as the current location, and the overview is put back afterwards.
    if (g_iCurrentLocationId == 6 && g_pCurrentMission && g_pLocGame) {
        CLocation* self = g_pCurrentLocation;
        g_pCurrentLocation = g_pLocGame;
        g_pLocGame->Update(firstTick);
        g_pCurrentLocation = self;
    }
}

// ---- input ----

bool CLocOverview::OnLButtonUp(int x, int y) {
    const SOverviewPoint a = GetAreaPoint(), b = GetBasePoint(), size = GetAreaSize();
    const int32_t hw = size.x / 2, hh = size.y / 2;
    // The area is tested first and wins where both boxes overlap. Its box reaches 15 pixels
    // further up: for a 40 by 20 area at (300, 200), x from 281 to 319 and y from 176 to 209 count
    // as hits.
    if (a.x - hw < x && x < a.x + hw && a.y - hh - 15 < y && y < a.y + hh) {
        SwitchScreen(g_pLocGame);
        return true;
    }
    if (b.x - 15 < x && x < b.x + 15 && b.y - 25 < y && y < b.y + 10) {
        GoToBaseArea(2);
        return true;
    }
    return false;
}

// Pause, P, Escape and Space end here, while the function keys switch the screen and are still
// passed on to CGameView, like every key not listed.
bool CLocOverview::OnKeyDown(uint32_t key) {
    switch (key) {
    case kKeyPause:
    case kKeyP:
        SwitchScreen(g_pLocPause);
        return true;
    case kKeyEscape:
        SwitchScreen(g_pLocMainMenu);
        return true;
    case kKeySpace:
        SwitchScreen(g_pLocMissionControl);
        return true;
    case kKeyF1:
        GoToBaseArea(2);
        break;
    case kKeyF2:
        GoToBaseArea(0);
        break;
    case kKeyF3:
        GoToBaseArea(3);
        break;
    case kKeyF4:
        SwitchScreen(this);
        break;
    case kKeyF5:
        SwitchScreen(g_pLocGame);
        break;
    default:
        break;
    }
    return CGameView::OnKeyDown(key);
}
