// CGameView: construction and the shared pictures, camera and zoom, the per-tick
// update, time of day, rain drops, ambient loops and the savegame block. The world
// frame is drawn in GameViewDraw.cpp, selection and orders live in GameViewOrders.cpp.
#include "Screens/View/GameView.h"

#include "Base/Block.h"
#include "Base/Config.h"
#include "Base/Log.h"
#include "Base/Picture.h"
#include "Mission/BaseMission.h"
#include "Platform/Random.h"
#include "Platform/Stream.h"
#include "Shell/Shell.h"
#include "Sound/SoundManager.h"
#include "World/Environment/Environment.h"
#include "World/MovedObject.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// At 0.5 a 1024-wide screen shows 2048 world pixels, at 2.0 it shows 512. The savegame check uses
// the same limits.
constexpr float kMinZoom = 0.5f;
constexpr float kMaxZoom = 2.0f;
constexpr float kZoomStep = 0.1f;
// The smallest scroll position in world pixels, at the left and top edges of the level.
constexpr int32_t kMinScrollX = 32;
constexpr int32_t kMinScrollY = 16;
// Rain loops by the number of drops: light, heavy, storm.
constexpr int32_t kRainSoundLight = 42;
constexpr int32_t kRainSoundHeavy = 43;
constexpr int32_t kRainSoundStorm = 44;

// The masks live from the first world-owning view's Init to the last one's end.
std::unique_ptr<CBlock> s_apMasks[kMaskCount];
// Counts the views whose m_bOwnsMasks is set, each once; the masks are freed when it returns to 0.
int s_iWorldViews = 0;

// The rain texture and the number of views that count as its users.
CTexture* s_pRainTexture = nullptr;
// Counts the views whose m_bRainUser is set; the last of them to be destroyed releases the
// texture.
int s_iRainUsers = 0;

void LoadMasks() {
    static const char* const kMaskFiles[kMaskCount] = {"misc/mask1.tga", "misc/mask2.tga", "misc/mask3.tga",
                                                       "misc/mask4.tga"};
    for (int i = 0; i < kMaskCount; ++i) {
        // Masks already loaded are kept, so a repeated Init or a second view reads no file again.
        if (s_apMasks[i])
            continue;
        s_apMasks[i] = std::make_unique<CBlock>(1);
        s_apMasks[i]->FrameFromTGA(0, kMaskFiles[i], nullptr, nullptr, false);
    }
}

void FreeMasks() {
    for (auto& mask : s_apMasks)
        mask.reset();
}

// "misc/rainmap.tga" reduced to A4R4G4B4: the upper four bits of each channel.
bool MakeRainTexture() {
    static const char* const kRainFile = "misc/rainmap.tga";
    int w = 0, h = 0, bits = 0;
    // Without a device nothing is loaded, and the missing pixels lead to the same failure exit as
    // a bad file or a refused texture.
    std::unique_ptr<uint32_t[]> pixels = g_Direct3d.m_pDevice ? LoadTGA(kRainFile, &w, &h, &bits) : nullptr;
    CTexture* texture =
        pixels && w > 0 && h > 0 ? g_Direct3d.CreateTexture(w, h, Platform::PixelFormat::A4R4G4B4) : nullptr;
    if (!texture) {
        Log(1, "Error creating Texture %s\n", kRainFile);
        return false;
    }
    s_pRainTexture = texture;
    Platform::LockedRect locked;
    if (!texture->Lock(locked)) {
        Log(1, "rainmap: Lock failed");
        return false;
    }
    for (int y = 0; y < h; ++y) {
        // The pitch is in bytes and may be larger than 2 * w, so the row is found by byte address
        // before the cast to 16-bit pixels.
        auto* row =
            reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(locked.bits) + static_cast<ptrdiff_t>(y) * locked.pitch);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = pixels[static_cast<size_t>(y) * w + x];
            // Each shift moves the top four bits of a channel to its new place: 0x80FF4020 gives
            // 0x8000, 0x0F00, 0x0040 and 0x0002, together 0x8F42.
            row[x] = static_cast<uint16_t>(((p >> 16) & 0xF000) | ((p >> 12) & 0x0F00) | ((p >> 8) & 0x00F0) |
                                           ((p >> 4) & 0x000F));
        }
    }
    texture->Unlock();
    return true;
}

int32_t Screen(bool width) { return width ? g_Config.ScreenWidth : g_Config.ScreenHeight; }

// The camera glides a step towards the target: a part of the distance, at least 1.
int32_t GlideStep(int32_t camera, int32_t target) {
    const int32_t distance = std::abs(target - camera);
    if (distance == 0)
        return camera;
    // A ScrollSpeed of 0 or less would divide by zero: the camera then jumps.
    const int32_t s = std::max(1, 2 * g_Config.ScrollSpeed);
    // With ScrollSpeed 5 the divisor is 10: a distance of 95 moves 9 pixels, one of 7 moves 1. The
    // step is never larger than the distance, so the camera cannot overshoot and swing about the
    // target.
    const int32_t step = distance >= s ? distance / s : 1;
    return target > camera ? camera + step : camera - step;
}

} // namespace

CTexture* GetRainTexture() { return s_pRainTexture; }

// Null for an index out of range, and also while no masks are loaded, so callers must check the
// result.
CBlock* GetSeeThroughMask(int index) { return index >= 0 && index < kMaskCount ? s_apMasks[index].get() : nullptr; }

CGameView::CGameView() {
    InstallGameViewHooks();
    // The view whose texture could not be locked is no user; the next view is.
    if (s_pRainTexture || MakeRainTexture()) {
        m_bRainUser = true;
        ++s_iRainUsers;
    }
}

// The order matters: the selected units are unmarked while the world still exists, then the sounds
// stop and the world goes. The shared masks and rain texture are given up last, each only when
// this was their last user.
CGameView::~CGameView() {
    for (int i = 0; i < m_iSelected && i < kMaxSelected; ++i)
        if (auto* unit = m_pSelected[i] ? dynamic_cast<CMovedObject*>(*m_pSelected[i]) : nullptr) {
            unit->m_bSelected = 0;
            unit->m_iSelectCandidate = 0;
        }
    m_iSelected = 0;
    StopSounds();
    delete m_pWorld;
    m_pWorld = nullptr;
    // The flag is tested first, so a view that never counted itself does not lower the count.
    if (m_bOwnsMasks && --s_iWorldViews == 0)
        FreeMasks();
    m_pRainDrops.clear();
    if (m_bRainUser && --s_iRainUsers == 0 && s_pRainTexture) {
        g_Direct3d.ReleaseTexture(s_pRainTexture);
        s_pRainTexture = nullptr;
    }
}

// May run again on the same view: the old world is deleted first. Only the current location gets a
// new world, and only when it is the game or the base screen; other views keep a null m_pWorld,
// which the methods below check for.
bool CGameView::Init() {
    delete m_pWorld;
    m_pWorld = nullptr;
    if (g_pCurrentLocation == this && (this == g_pLocGame || this == g_pLocBase)) {
        m_pWorld = new CEnvironment;
        // Counted once per view however often Init runs, to match the single decrement in the
        // destructor.
        if (!m_bOwnsMasks) {
            m_bOwnsMasks = true;
            ++s_iWorldViews;
        }
        LoadMasks();
    }
    m_bFlash = 0;
    m_pSkillMenu = CreateSkillMenu(this);
    m_bInputEnabled = 1;
    m_bShowOverlay = 1;
    return true;
}

bool CGameView::Activate() {
    // Both keys count as released on entry, whatever they were when the view was last active.
    m_bShift = 0;
    m_bCtrl = 0;
    ChooseCursor();
    return true;
}

bool CGameView::OnMButtonDown(int, int) {
    // Step 0 returns to zoom 1.0.
    Zoom(0);
    return true;
}

bool CGameView::OnMouseWheel(uint32_t direction) {
    // Only the low 16 bits decide: any nonzero value there zooms in, zero zooms out.
    Zoom((direction & 0xFFFF) != 0 ? 1 : -1);
    UpdateSelectionRect(-1, -1);
    return false;
}

// Edge flags are only added here; Update clears them once the mouse is back inside. At 1024 wide,
// x from 1022 scrolls right and x up to 2 scrolls left, and a corner sets two flags at once.
bool CGameView::OnMouseMove(int x, int y) {
    OnMouseMoveSelection(x, y);
    const int32_t w = Screen(true), h = Screen(false);
    if (x > w - 3)
        m_iEdgeScroll |= kScrollRight;
    if (x <= 2)
        m_iEdgeScroll |= kScrollLeft;
    if (y > h - 3)
        m_iEdgeScroll |= kScrollDown;
    if (y <= 2)
        m_iEdgeScroll |= kScrollUp;
    return true;
}

int32_t CGameView::GetMaxScrollX() const {
    // An odd level height adds 32 pixels. Width 100 and height 201 give 201 * 32 = 6432; on a
    // 1024-wide screen the limit is then 5376 at zoom 1.0 and 4352 at 0.5. The result is negative
    // for a level smaller than the visible part.
    const int32_t worldWidth = (2 * m_iLevelWidth + m_iLevelHeight % 2) * 32;
    return static_cast<int32_t>(static_cast<float>(worldWidth) - static_cast<float>(Screen(true)) / m_fZoom - 32.0f);
}

int32_t CGameView::GetMaxScrollY() const {
    // A height of 201 gives 3216 pixels, so on a 768-high screen at zoom 1.0 the limit is 3216 -
    // 768 - 32 = 2416.
    const int32_t worldHeight = m_iLevelHeight * 16;
    return static_cast<int32_t>(static_cast<float>(worldHeight) - static_cast<float>(Screen(false)) / m_fZoom - 32.0f);
}

// Moves only the target; Update lets the camera follow. The right limit is raised to kMinScrollX
// where the level is too small to scroll, so the target then stays at the left edge.
void CGameView::ScrollX(int32_t dx) {
    if (dx > 0)
        m_iScrollX = std::min(m_iScrollX + dx, std::max(GetMaxScrollX(), kMinScrollX));
    else if (dx < 0)
        m_iScrollX = std::max(m_iScrollX + dx, kMinScrollX);
}

// The sign is the reverse of ScrollX: a positive dy moves up, to smaller y values.
void CGameView::ScrollY(int32_t dy) {
    if (dy > 0)
        m_iScrollY = std::max(m_iScrollY - dy, kMinScrollY);
    else if (dy < 0)
        m_iScrollY = std::min(m_iScrollY - dy, GetMaxScrollY());
}

void CGameView::ScrollTo(int32_t x, int32_t y, bool jump) {
    ScrollX(x - m_iScrollX);
    // Turned round to fit ScrollY's sign: from 500 to 300 dy is 200, and 500 - 200 = 300. Both
    // axes go through the scroll limits, so the target may end short of the point asked for.
    ScrollY(m_iScrollY - y);
    if (jump) {
        m_iCameraX = m_iScrollX;
        m_iCameraY = m_iScrollY;
    }
}

// Keeps the middle of the screen over the same world point by moving the top left corner by half
// the change in visible size, as far as the level limits allow.
void CGameView::Zoom(int step) {
    // Taken before anything moves: a camera at rest is set on the new target, while a gliding one
    // is shifted by the same amount so that it keeps its way to go.
    const bool onTarget = m_iCameraX == m_iScrollX && m_iCameraY == m_iScrollY;
    const float oldZoom = m_fZoom;
    if (step < 0)
        m_fZoom = std::max(m_fZoom - kZoomStep, kMinZoom);
    else if (step == 0)
        m_fZoom = 1.0f;
    else
        m_fZoom = std::min(m_fZoom + kZoomStep, kMaxZoom);
    const float w = static_cast<float>(Screen(true)), h = static_cast<float>(Screen(false));
    // From 1.0 to 1.1 at 1024 wide: 512 - 465.45, cut to 46 pixels to the right. At a zoom limit
    // both terms are equal and nothing shifts.
    const auto dx = static_cast<int32_t>(w / (2.0f * oldZoom) - w / (2.0f * m_fZoom));
    const auto dy = static_cast<int32_t>(h / (2.0f * oldZoom) - h / (2.0f * m_fZoom));
    // The limits depend on m_fZoom, so they are worked out after it has changed.
    const int32_t maxX = std::max(GetMaxScrollX(), 0), maxY = std::max(GetMaxScrollY(), 0);
    auto limitX = [&](int32_t v) { return v < kMinScrollX ? kMinScrollX : std::min(v, maxX); };
    auto limitY = [&](int32_t v) { return v < kMinScrollY ? kMinScrollY : std::min(v, maxY); };
    m_iScrollX = limitX(m_iScrollX + dx);
    m_iScrollY = limitY(m_iScrollY + dy);
    if (onTarget) {
        m_iCameraX = m_iScrollX;
        m_iCameraY = m_iScrollY;
    } else {
        m_iCameraX = limitX(m_iCameraX + dx);
        m_iCameraY = limitY(m_iCameraY + dy);
    }
}

void CGameView::PlaceCamera(int32_t x, int32_t y) {
    // Set before scrolling, because the scroll limits are computed from the zoom.
    m_fZoom = 1.0f;
    ScrollTo(x, y, true);
}

void CGameView::Update(bool firstTick) {
    CLocation::Update(firstTick);
    if (m_pWorld) {
        // The world is the current one only for its own update; the scope ends before the camera
        // moves.
        CCurrentWorldScope scope(m_pWorld);
        m_pWorld->Update();
    }
    const int32_t oldX = m_iCameraX, oldY = m_iCameraY;
    m_iCameraX = GlideStep(m_iCameraX, m_iScrollX);
    m_iCameraY = GlideStep(m_iCameraY, m_iScrollY);
    const int32_t w = Screen(true), h = Screen(false);
    // The inner area stops just short of the edge bands: x = 3 neither sets a flag nor clears one,
    // so a running scroll goes on there.
    if (m_iMouseX > 3 && m_iMouseX < w - 3 && m_iMouseY > 3 && m_iMouseY < h - 3)
        m_iEdgeScroll = 0;
    // A moving camera brings other things under a still mouse, so the cursor is chosen anew
    // without a mouse event.
    if (m_iCameraX != oldX || m_iCameraY != oldY)
        ChooseCursor();
}

void CGameView::BeginMessage() {
    // Calls may nest; only the outermost pair switches the current world. Each call needs its
    // EndMessage, or the world is never switched back.
    if (m_iMessageDepth++ > 0)
        return;
    // Remembered instead of testing m_pWorld again at the end, since the message itself may create
    // or delete the world.
    m_bMessageWorldSet = m_pWorld != nullptr;
    if (m_bMessageWorldSet) {
        m_pWorldBeforeMessage = GetCurrentWorld();
        SetCurrentWorld(m_pWorld);
    }
}

void CGameView::EndMessage() {
    // Inner calls and messages begun without a world leave the current world alone.
    if (--m_iMessageDepth > 0 || !m_bMessageWorldSet)
        return;
    m_bMessageWorldSet = false;
    SetCurrentWorld(m_pWorldBeforeMessage);
}

void CGameView::PreDraw() {
    // While the skill menu is open the world point under the mouse is kept, so it stays where it
    // was when the menu opened, even if the mouse or camera moves.
    if (!IsSkillMenuOpen(this)) {
        // Screen to world: mouse x 400 at zoom 2.0 with the camera at 1000 gives 200 + 1000 =
        // 1200.
        m_iMouseWorldX = static_cast<int32_t>(static_cast<float>(m_iMouseX) / m_fZoom + static_cast<float>(m_iCameraX));
        m_iMouseWorldY = static_cast<int32_t>(static_cast<float>(m_iMouseY) / m_fZoom + static_cast<float>(m_iCameraY));
    }
    if (m_bMouseMoved)
        ChooseCursor();
}

void CGameView::SetDaytime(int32_t hours, int32_t minutes) {
    if (!m_pWorld)
        return;
    // The console reads both from text: negative values wrap like the others.
    const int32_t h = ((hours % 24) + 24) % 24, m = ((minutes % 60) + 60) % 60;
    const int32_t scale = m_pWorld->m_Settings.iTimeScale;
    // Minutes since midnight, scaled by iTimeScale / 60: 14:30 is 870, which a scale of 120 turns
    // into 1740. Multiplying first keeps the fraction, and 64 bits keep the product from
    // overflowing.
    m_pWorld->m_Clock.iMinuteCounter = static_cast<int32_t>(int64_t{h * 60 + m} * scale / 60);
    m_pWorld->m_Clock.iTickCounter = 0;
}

void CGameView::CreateRainDrops() {
    if (!m_pWorld)
        return;
    // Old drops go before the count is checked, so a count of 0 ends up with an empty list.
    m_pRainDrops.clear();
    m_iLastRainTick = -1;
    const int32_t n = m_pWorld->m_iRainDrops;
    if (n <= 0)
        return;
    m_pRainDrops.resize(static_cast<size_t>(n));
    for (SRainDrop& drop : m_pRainDrops) {
        // Start points cover 1024 x 768 whatever the screen size. Speeds run from 8 to 39 and
        // lengths, at three times the speed, from 24 to 117.
        drop.x = Platform::Rand() % 1024;
        drop.y = Platform::Rand() % 768;
        drop.speed = Platform::Rand() % 32 + 8;
        drop.length = 3 * drop.speed;
    }
    if (g_pSoundManager) {
        // Up to 999 drops sound light, 1000 to 1799 heavy, and 1800 or more storm.
        const int32_t sound = n < 1000 ? kRainSoundLight : n < 1800 ? kRainSoundHeavy : kRainSoundStorm;
        g_pSoundManager->PlaySound(sound, GetScreenId(this), 0, nullptr);
    }
}

void CGameView::StopSounds() {
    for (CSample*& sample : m_pAtmoSound) {
        if (sample && g_pSoundManager)
            g_pSoundManager->DeleteSample(sample);
        // Cleared even without a sound manager, so a second call, as from Reset and then the
        // destructor, finds nothing to delete.
        sample = nullptr;
    }
}

int64_t CGameView::ReadFramePixel(int x, int y) {
    Platform::GraphicsDevice* device = g_Direct3d.m_pDevice;
    // -1 stands for no pixel; the 64-bit result keeps it apart from every 32-bit colour.
    if (!device || x < 0 || y < 0 || x >= device->Settings().width || y >= device->Settings().height)
        return -1;
    return device->ReadPixel(x, y);
}

bool CGameView::Reset(bool keepWorld) {
    StopSounds();
    DropWorldInput();
    // Clearing runs with this view as the current location and its world as the current world,
    // then both are put back. With keepWorld only the sounds and the pending input are dropped.
    if (m_pWorld && !keepWorld) {
        CLocation* previous = g_pCurrentLocation;
        g_pCurrentLocation = this;
        {
            CCurrentWorldScope scope(m_pWorld);
            m_pWorld->Clear(true);
        }
        g_pCurrentLocation = previous;
    }
    return true;
}

namespace {

// The block's fields after the world's part, in file order, at their in-memory widths.
struct SViewBlock {
    float zoom = 1.0f;
    int32_t cameraX = 0, cameraY = 0, scrollX = 0, scrollY = 0, width = 0, height = 0, orderX = 0, orderY = 0;
    uint8_t overlay = 0, flash = 0;
    int32_t cars = 0, houses = 0, objects = 0, persons = 0;
    uint8_t input = 0;
    uint8_t dragging = 0;
    int32_t dragStartX = 0, dragStartY = 0, dragX = 0, dragY = 0, dragCameraX = 0, dragCameraY = 0;
    uint32_t lastScroll = 0;
};

// One list of the fields for both directions; pad stands for the 3 reserved bytes.
template <typename Field, typename Pad> void BlockFields(SViewBlock& b, Field&& field, Pad&& pad) {
    // Fields go one by one, so the compiler's padding stays out of the file; with the 3 reserved
    // bytes the block is 87 bytes. A change of order, type or number here changes the save format
    // for both directions.
    field(b.zoom);
    field(b.cameraX), field(b.cameraY), field(b.scrollX), field(b.scrollY);
    field(b.width), field(b.height), field(b.orderX), field(b.orderY);
    field(b.overlay), field(b.flash);
    field(b.cars), field(b.houses), field(b.objects), field(b.persons);
    field(b.input);
    pad();
    field(b.dragging);
    field(b.dragStartX), field(b.dragStartY), field(b.dragX), field(b.dragY);
    field(b.dragCameraX), field(b.dragCameraY);
    field(b.lastScroll);
}

SViewBlock Capture(const CGameView& v) {
    // Filled by position: the order must be that of the members of SViewBlock, and two swapped
    // values of the same type would compile unnoticed.
    return {v.m_fZoom,         v.m_iCameraX,     v.m_iCameraY,     v.m_iScrollX,      v.m_iScrollY,
            v.m_iLevelWidth,   v.m_iLevelHeight, v.m_iOrderX,      v.m_iOrderY,       v.m_bShowOverlay,
            v.m_bFlash,        v.m_iCarsDrawn,   v.m_iHousesDrawn, v.m_iObjectsDrawn, v.m_iPersonsDrawn,
            v.m_bInputEnabled, v.m_bDragging,    v.m_iDragStartX,  v.m_iDragStartY,   v.m_iDragX,
            v.m_iDragY,        v.m_iDragCameraX, v.m_iDragCameraY, v.m_dwLastScroll};
}

// Copies without any check, so the block must have passed IsSound first.
void Apply(CGameView& v, const SViewBlock& b) {
    v.m_fZoom = b.zoom;
    v.m_iCameraX = b.cameraX, v.m_iCameraY = b.cameraY, v.m_iScrollX = b.scrollX, v.m_iScrollY = b.scrollY;
    v.m_iLevelWidth = b.width, v.m_iLevelHeight = b.height, v.m_iOrderX = b.orderX, v.m_iOrderY = b.orderY;
    v.m_bShowOverlay = b.overlay, v.m_bFlash = b.flash;
    v.m_iCarsDrawn = b.cars, v.m_iHousesDrawn = b.houses, v.m_iObjectsDrawn = b.objects;
    v.m_iPersonsDrawn = b.persons;
    v.m_bInputEnabled = b.input;
    v.m_bDragging = b.dragging;
    v.m_iDragStartX = b.dragStartX, v.m_iDragStartY = b.dragStartY, v.m_iDragX = b.dragX, v.m_iDragY = b.dragY;
    v.m_iDragCameraX = b.dragCameraX, v.m_iDragCameraY = b.dragCameraY;
    v.m_dwLastScroll = b.lastScroll;
}

// Everything divides by the zoom, and the camera limits come from the level size.
bool IsSound(const SViewBlock& b) {
    // The small margin lets rounding at the limits pass: 0.4995 is accepted, 0.49 is not. The
    // finite test also turns away NaN.
    return std::isfinite(b.zoom) && b.zoom >= kMinZoom - 0.001f && b.zoom <= kMaxZoom + 0.001f && b.width >= 1 &&
           b.width <= CWorldGrid::kColumns && b.height >= 1 && b.height <= CWorldGrid::kRows;
}

} // namespace

bool CGameView::SaveGame(Platform::BinaryWriter* out) {
    // The world's part comes first in the file and LoadGame reads it first too. A null writer
    // succeeds only for a view without a world, which then has nothing to write.
    if (m_pWorld && (!out || !m_pWorld->SaveState(*out)))
        return false;
    if (!out)
        return true;
    SViewBlock b = Capture(*this);
    BlockFields(
        b, [out](const auto& field) { out->Bytes(&field, sizeof(field)); }, [out] { out->Zeros(3); });
    return !out->Failed();
}

bool CGameView::LoadGame(Platform::BinaryReader* in) {
    if (m_pWorld && (!in || !m_pWorld->LoadState(*in)))
        return false;
    if (!in)
        return true;
    // Read into a local block and checked there, so a damaged one leaves the view's own fields as
    // they were.
    SViewBlock b;
    BlockFields(
        b, [in](auto& field) { in->Bytes(&field, sizeof(field)); }, [in] { in->Skip(3); });
    if (in->Failed() || !IsSound(b)) {
        // Marks the reader as failed for values out of range too, so that callers who look only at
        // the reader see it.
        in->Fail();
        return false;
    }
    Apply(*this, b);
    // The mouse is where the player has it now, not where it was at saving; without the shell's
    // hook the last known position is used.
    int x = m_iMouseX, y = m_iMouseY;
    if (g_ShellServices.mousePosition)
        g_ShellServices.mousePosition(x, y);
    m_iMouseX = x, m_iMouseY = y;
    m_iMouseWorldX = x + m_iCameraX;
    m_iMouseWorldY = y + m_iCameraY;
    RebuildSelection(false);
    return true;
}
