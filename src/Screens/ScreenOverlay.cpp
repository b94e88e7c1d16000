/*
 * Borrows pictures from the shared manager, tiles them over the screen, draws another location
 * beneath an overlay and switches the depth states around overlay drawing. A picture fetched here
 * is handed back through the release function, which also clears the caller's pointer. The depth
 * scope acts through its constructor and destructor, so it must enclose the draws it is meant for.
 */
#include "Screens/ScreenOverlay.h"

#include "Base/Config.h"
#include "Base/Direct3d.h"
#include "Base/MPGManager.h"
#include "Screens/View/GameView.h"
#include "Shell/Shell.h"
#include "Ui/Location.h"

CMPGItem* GetScreenPicture(const char* name, const char* name86) {
    if (!g_pMPGManager)
        return nullptr;
    // Only a width of exactly 800 selects name86; at 1024, or with a null name86, name is used.
    return g_pMPGManager->Get(g_Config.ScreenWidth == 800 && name86 ? name86 : name, false);
}

void ReleaseScreenPicture(CMPGItem*& picture) {
    if (picture && g_pMPGManager)
        g_pMPGManager->Release(picture);
    picture = nullptr;
}

void TileScreen(CMPGItem* tile, float z) {
    // A picture without size would never cover the screen.
    if (!tile || tile->m_iWidth <= 0 || tile->m_iHeight <= 0)
        return;
    // With a 256 x 256 tile, an 800-wide screen takes four columns; the last starts at 768 and
    // runs past the right edge.
    for (int y = 0; y < g_Config.ScreenHeight; y += tile->m_iHeight)
        for (int x = 0; x < g_Config.ScreenWidth; x += tile->m_iWidth)
            tile->Draw(x, y, z);
}

void DrawScreenUnderneath(CLocation* self, CLocation* under, bool withCursor) {
    if (!under || under == self)
        return;
    g_pCurrentLocation = under;
    auto* view = dynamic_cast<CGameView*>(under);
    if (view)
        view->m_bShowOverlay = 0;
    under->Draw();
    if (view)
        view->DrawOverlay();
    under->Render(withCursor);
    g_pCurrentLocation = self;
    if (view)
        view->m_bShowOverlay = 1;
}

COverlayDepth::COverlayDepth() {
    if (Platform::GraphicsDevice* device = g_Direct3d.m_pDevice) {
        device->SetRenderState(Platform::RenderState::ZWriteEnable, 0);
        device->SetRenderState(Platform::RenderState::ZFunc, static_cast<uint32_t>(Platform::CompareFunc::Always));
    }
}

COverlayDepth::~COverlayDepth() {
    if (Platform::GraphicsDevice* device = g_Direct3d.m_pDevice) {
        // Fixed states are set, not those found at construction, so the end of a nested scope also
        // ends the effect of the outer one.
        device->SetRenderState(Platform::RenderState::ZFunc,
                               static_cast<uint32_t>(Platform::CompareFunc::GreaterEqual));
        device->SetRenderState(Platform::RenderState::ZWriteEnable, 1);
    }
}
