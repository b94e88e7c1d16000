// CGameView: the seams through which the world, the skills and the render preparation
// reach the current screen's view.
#include "Screens/View/GameView.h"

#include "Base/Config.h"
#include "Shell/Shell.h"
#include "Skill/Skill.h"
#include "World/Environment/Environment.h"
#include "World/Environment/RenderPrep.h"
#include "World/WorldServices.h"

// The cast gives null both when no location is current and when the current screen is of another
// class, so every caller below tests the result.
CGameView* GetCurrentView() { return dynamic_cast<CGameView*>(g_pCurrentLocation); }

namespace {

// On false the output is left untouched, so the caller must check the result before reading it.
bool CurrentViewOf(SWorldView& out) {
    const CGameView* view = GetCurrentView();
    if (!view)
        return false;
    out.fZoom = view->m_fZoom;
    out.fCameraX = static_cast<float>(view->m_iCameraX);
    out.fCameraY = static_cast<float>(view->m_iCameraY);
    out.iScreenWidth = g_Config.ScreenWidth;
    out.iScreenHeight = g_Config.ScreenHeight;
    return true;
}

bool IsPointOnScreen(int32_t x, int32_t y) {
    const CGameView* view = GetCurrentView();
    if (!view)
        return false;
    const float z = view->m_fZoom;
    const float left = static_cast<float>(view->m_iCameraX), top = static_cast<float>(view->m_iCameraY);
    // Dividing screen pixels by the zoom gives world units: with a width of 800, a zoom of 2 and
    // the camera at 100, the right edge lies at 100 + 400 = 500.
    const float right = left + static_cast<float>(g_Config.ScreenWidth) / z;
    const float bottom = top + static_cast<float>(g_Config.ScreenHeight) / z;
    const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
    // The left and top edges count as on screen, the right and bottom edges do not.
    return fx >= left && fx < right && fy >= top && fy < bottom;
}

} // namespace

// Fills only the hooks that are still empty, so one set earlier stays in place and a second call
// changes nothing. The lambdas look up the view when they are called, not when they are installed,
// so they keep working after the screen changes.
void InstallGameViewHooks() {
    // Wraps a view method as a hook taking the screen. A null screen or one of another class is
    // ignored, and the method's bool result is dropped.
    auto tell = [](bool (CGameView::*operation)()) {
        return [operation](CLocation* screen) {
            if (auto* view = dynamic_cast<CGameView*>(screen))
                (view->*operation)();
        };
    };
    if (!g_WorldServices.onMessageShown)
        g_WorldServices.onMessageShown = tell(&CGameView::OnMessageShown);
    if (!g_WorldServices.onMessageHidden)
        g_WorldServices.onMessageHidden = tell(&CGameView::OnMessageHidden);
    if (!g_WorldServices.onHintShown)
        g_WorldServices.onHintShown = tell(&CGameView::OnHintShown);
    if (!g_RenderHooks.currentView)
        g_RenderHooks.currentView = CurrentViewOf;
    if (!g_EnvironmentHooks.levelSizeSet)
        g_EnvironmentHooks.levelSizeSet = [](int32_t columns, int32_t rows) {
            // Without a current view the size is not stored, and a view that becomes current later
            // does not receive it from here.
            if (CGameView* view = GetCurrentView()) {
                view->m_iLevelWidth = columns;
                view->m_iLevelHeight = rows;
            }
        };
    if (!g_EnvironmentHooks.placeCamera)
        g_EnvironmentHooks.placeCamera = [](CEnvironment& world) {
            if (CGameView* view = GetCurrentView())
                view->PlaceCamera(world.m_Settings.iCameraX, world.m_Settings.iCameraY);
        };
    if (!g_EnvironmentHooks.createRainDrops)
        g_EnvironmentHooks.createRainDrops = [](CEnvironment&) {
            if (CGameView* view = GetCurrentView())
                view->CreateRainDrops();
        };
    if (!g_EnvironmentHooks.isPointOnScreen)
        g_EnvironmentHooks.isPointOnScreen = IsPointOnScreen;
    if (!g_EnvironmentHooks.flashView)
        g_EnvironmentHooks.flashView = [] {
            if (CGameView* view = GetCurrentView())
                view->m_bFlash = 1;
        };
    if (!g_EnvironmentHooks.rebuildSelection)
        g_EnvironmentHooks.rebuildSelection = [](uint8_t flag) {
            if (CGameView* view = GetCurrentView())
                view->RebuildSelection(flag != 0);
        };
    if (!g_EnvironmentHooks.selectionCount)
        g_EnvironmentHooks.selectionCount = [] {
            const CGameView* view = GetCurrentView();
            // Without a game view the count is 0, the same answer as for an empty selection.
            return view ? view->m_iSelected : 0;
        };
    if (!g_SkillServices.mousePoint)
        g_SkillServices.mousePoint = [] {
            const CGameView* view = GetCurrentView();
            return view ? SSkillPoint{view->m_iMouseWorldX, view->m_iMouseWorldY} : SSkillPoint{};
        };
    if (!g_SkillServices.orderPoint)
        g_SkillServices.orderPoint = [] {
            const CGameView* view = GetCurrentView();
            // The stored order point is relative to the camera, so the camera position at the time
            // of the call is added: order x 50 with the camera at 300 gives 350.
            return view ? SSkillPoint{view->m_iOrderX + view->m_iCameraX, view->m_iOrderY + view->m_iCameraY}
                        : SSkillPoint{};
        };
}
