/*
 * Plays the credits as a timed series of pictures that fade into one another, then returns to the
 * main menu. Activate loads the pictures and starts the clock, Update turns the clock into
 * m_iElapsed, and Draw derives each picture's alpha from that value alone. No picture keeps a fade
 * state of its own, so a slow frame skips ahead instead of delaying the show. The end of the show,
 * Escape and a completed click all go through Leave.
 */
#include "Screens/LocCredits.h"

#include "Base/Config.h"
#include "Base/Direct3d.h"
#include "Base/MPGManager.h"
#include "Platform/Clock.h"
#include "Screens/MenuMissionSteps.h"
#include "Screens/ScreenOverlay.h"
#include "Screens/View/GameViewNoCursor.h"
#include "Shell/Shell.h"

#include <cstdio>

namespace {
const char* const kPictureNames[CLocCredits::kMaxPictures] = {"Development", "Idea and Producer", "Senior Programming",
                                                              "Programming", "ArtDirector",       "Graphics",
                                                              "Missions",    "Music and Sound",   "Test"};

constexpr int32_t kFade = 2000;
constexpr int32_t kShown = 8000; // fade-in and standing
constexpr int32_t kSpacing = 8000;
// Two seconds longer than kSpacing, so a picture fades out exactly while the next one fades in.
constexpr int32_t kLife = 10000;
} // namespace

CLocCredits::CLocCredits() { ChooseNoCursor(this); }

CLocCredits::~CLocCredits() { ReleasePictures(); }

void CLocCredits::ReleasePictures() {
    // Bound by reference, so the release works on the array's slot and not on a copy of the
    // pointer.
    for (CMPGItem*& p : m_pPictures)
        ReleaseScreenPicture(p);
}

bool CLocCredits::Activate() {
    // Black while the pictures load.
    if (Platform::GraphicsDevice* device = g_Direct3d.m_pDevice) {
        device->Clear(true, true, 0xFF000000u, 0.0f);
        device->Present();
        ++g_Direct3d.m_iPresentCount;
    }
    const char* folder = g_Config.ScreenWidth == 800 ? "/86/" : "/";
    for (int i = 0; i < m_iPictureCount && i < kMaxPictures; ++i) {
        char name[128];
        std::snprintf(name, sizeof name, "Data/Credits%s%s", folder, kPictureNames[i]);
        ReleaseScreenPicture(m_pPictures[i]);
        m_pPictures[i] = GetScreenPicture(name);
    }
    // Taken after loading, so load time does not eat into the first picture.
    m_dwStart = Platform::Clock::GetTickCount();
    m_iElapsed = 0;
    m_bPressed = false;
    return true;
}

bool CLocCredits::Deactivate() {
    ReleasePictures();
    return true;
}

void CLocCredits::Update(bool) {
    // The difference stays right when the 32-bit tick count wraps around between start and now.
    m_iElapsed = static_cast<int32_t>(Platform::Clock::GetTickCount() - m_dwStart);
    // With nine pictures this leaves at 75500 ms. The last one starts at 64000 and is gone at
    // 74000, so the screen stays black for a moment first.
    if (m_iElapsed + 2500 >= m_iPictureCount * 10000 - 12000)
        Leave();
}

int CLocCredits::PictureAlpha(int index, int32_t elapsed) {
    // At 9000 ms picture 0 has d = 9000 and alpha 128, picture 1 has d = 1000 and alpha 127:
    // together 255, so the brightness holds through the change.
    int32_t d = elapsed - kSpacing * index;
    if (d < 0 || d > kLife)
        return -1;
    if (d < kFade)
        return d * 255 / kFade;
    if (d <= kShown)
        return 255;
    return 255 + (kShown - d) * 255 / kFade;
}

void CLocCredits::Draw() {
    Platform::GraphicsDevice* device = g_Direct3d.m_pDevice;
    if (!device)
        return;
    // Additive blending lets two overlapping pictures sum up whatever their order. The usual blend
    // factor must be put back after the loop, or later drawing would add up too.
    device->SetRenderState(Platform::RenderState::DestBlend, static_cast<uint32_t>(Platform::BlendFactor::One));
    for (int i = 0; i < m_iPictureCount && i < kMaxPictures; ++i) {
        int alpha = PictureAlpha(i, m_iElapsed);
        if (alpha < 0 || !m_pPictures[i])
            continue;
        m_pPictures[i]->SetColor(static_cast<uint32_t>(alpha) << 24 | 0x00FFFFFFu);
        m_pPictures[i]->Draw(0, 0, 0.0f);
    }
    device->SetRenderState(Platform::RenderState::DestBlend, static_cast<uint32_t>(Platform::BlendFactor::InvSrcAlpha));
}

bool CLocCredits::OnKeyDown(uint32_t key) {
    if (key != 27)
        return false;
    Leave();
    return true;
}

bool CLocCredits::OnMouseDown() {
    m_bPressed = true;
    return true;
}

bool CLocCredits::OnMouseUp() {
    // A click that began on another screen does not end the show.
    if (!m_bPressed)
        return false;
    Leave();
    return true;
}

void CLocCredits::Leave() {
    EndWonBonusMission();
    // The previous screen is cleared after this call, so that nothing the switch stores there
    // survives.
    SwitchScreen(g_pLocMainMenu);
    // The menu offers no way back into the credits.
    g_pPreviousLocation = nullptr;
}
