// The picture shown at once when a savegame starts to load, over the dimmed screen.
#include "Base/Block.h"
#include "Base/Direct3d.h"
#include "Base/Draw2D.h"
#include "Base/MPGManager.h"
#include "Platform/GraphicsDevice.h"
#include "World/Savegame.h"

void ShowLoadingPicture() {
    Platform::GraphicsDevice* dev = g_Direct3d.m_pDevice;
    if (!dev || !g_Direct3d.BeginFrame())
        return;
    // Quiet: a game directory without the picture loads under the dimmed screen alone.
    CMPGItem* picture = g_pMPGManager ? g_pMPGManager->Get("data/loadsave/loading", true) : nullptr;
    if (g_DrawScreenForCapture)
        g_DrawScreenForCapture();
    const int w = dev->Settings().width, h = dev->Settings().height;
    dev->SetRenderState(Platform::RenderState::ZEnable, 0);
    FillRect2D(0xC0000000u, 0, 0, w, h, 0.99f);
    if (picture)
        picture->Draw(w / 2 - picture->m_iWidth / 2, h / 2 - picture->m_iHeight / 2, 0.99f);
    dev->SetRenderState(Platform::RenderState::ZEnable, 1);
    dev->EndScene();
    dev->Present();
    ++g_Direct3d.m_iPresentCount;
    if (picture)
        g_pMPGManager->Release(picture);
}
