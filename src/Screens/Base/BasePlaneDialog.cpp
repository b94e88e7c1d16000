// The base screen's aircraft dispatch dialog: the game world in a map window, the target,
// the arrow pad, input and drawing.
#include "Screens/Base/BasePlaneDialog.h"

#include "Base/BitmapFont.h"
#include "Base/Block.h"
#include "Base/Config.h"
#include "Base/Direct3d.h"
#include "Base/MPGManager.h"
#include "Cursors/Cursors.h"
#include "Platform/GraphicsDevice.h"
#include "Platform/Input.h"
#include "Screens/Base/BaseCarDialog.h"
#include "Screens/Base/LocBase.h"
#include "Screens/Base/UnitRecord.h"
#include "Screens/Hud/HudCommon.h"
#include "Screens/LocGame.h"
#include "Shell/Shell.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {
// Runs a modal dialog that charges for a flight and lets the player choose its world target in a
// reduced live view of the game screen. Open prepares the state, input changes direction, moving
// flag and target, Update turns a chosen direction into scrolling of the game screen, and Draw
// stacks snapshot, map, dialog picture, pad and texts. Window points become world points by
// scaling with the screen width and adding the game's camera; drawing the target goes the other
// way. Confirm closes first and then reports, with vehicle and target still stored for the owner
// to read.
constexpr float kDepth = 0.9f;
constexpr int kDefaultCursor = 0, kShootCursor = 5, kInfoCursor = 22;

const char* const kHoverPictures[4] = {"data/Nav111/f111nav_h_u", "data/Nav111/f111nav_h_d", "data/Nav111/f111nav_h_r",
                                       "data/Nav111/f111nav_h_l"};
const char* const kPressedPictures[4] = {"data/Nav111/f111nav_p_u", "data/Nav111/f111nav_p_d",
                                         "data/Nav111/f111nav_p_r", "data/Nav111/f111nav_p_l"};
const char* const kArrowMasks[4] = {"data/Nav111/f111nav_m_u.tga", "data/Nav111/f111nav_m_d.tga",
                                    "data/Nav111/f111nav_m_r.tga", "data/Nav111/f111nav_m_l.tga"};

// All four edges are exclusive: the OK area from 60 to 160 takes x values 61 to 159. The callers
// below pass points relative to the dialog, while DrawMap passes screen points with screen edges.
bool Inside(int x, int y, int left, int top, int right, int bottom) {
    return x > left && x < right && y > top && y < bottom;
}
bool InOk(int x, int y) { return Inside(x, y, 60, 285, 160, 315); }
bool InCancel(int x, int y) { return Inside(x, y, 170, 285, 270, 315); }
bool InPad(int x, int y) { return Inside(x, y, 185, 50, 266, 129); }
bool InPlanePicture(int x, int y) { return Inside(x, y, 15, 30, 145, 110); }
bool InInfoArea(int x, int y) { return Inside(x, y, 30, 40, 180, 120); }

CLocGame* Game() { return dynamic_cast<CLocGame*>(g_pLocGame); }

CMPGItem* GetPicture(const char* name) { return g_pMPGManager ? g_pMPGManager->Get(name, false) : nullptr; }
// Nulls the caller's pointer as well, so releasing the same picture twice does nothing the second
// time.
void ReleasePicture(CMPGItem*& item) {
    if (item && g_pMPGManager)
        g_pMPGManager->Release(item);
    item = nullptr;
}

void SetCursor(int index) {
    if (CLocation* screen = GetCurrentScreen())
        screen->SetCursor(&g_aCursors[index]);
}

// The map's scale for a screen width: the whole width in the window, never enlarged.
float MapZoom(int32_t screenWidth) {
    // A 1024 wide screen gives 320 / 1024 = 0.3125, and a 200 wide one stays at 1. A width of 0 or
    // less also returns 1, which avoids the division.
    return screenWidth > 0 ? std::min(1.0f, static_cast<float>(CBasePlaneDialog::kMapWidth) / screenWidth) : 1.0f;
}

// The device draws only into the map window while this lives.
class CMapViewportScope {
public:
    CMapViewportScope(int x, int y) : m_pDevice(g_Direct3d.m_pDevice) {
        if (!m_pDevice)
            return;
        // Filled only when there is a device; the destructor tests the same pointer, so it never
        // sets a viewport that was not saved.
        m_Saved = m_pDevice->GetViewport();
        Platform::Viewport window = m_Saved;
        // A dialog larger than the screen gets a negative corner from Place; the window's origin
        // is held at 0 then.
        window.x = std::max(x, 0);
        window.y = std::max(y, 0);
        window.width = CBasePlaneDialog::kMapWidth;
        window.height = CBasePlaneDialog::kMapHeight;
        m_pDevice->SetViewport(window);
    }
    ~CMapViewportScope() {
        if (m_pDevice)
            m_pDevice->SetViewport(m_Saved);
    }
    CMapViewportScope(const CMapViewportScope&) = delete;
    CMapViewportScope& operator=(const CMapViewportScope&) = delete;

private:
    Platform::GraphicsDevice* m_pDevice;
    Platform::Viewport m_Saved;
};

// While this lives the game screen is current and draws its world as if the screen
// were the map window: 320 x 240, scaled to fit, without overlay, from the window's
// corner.
class CMapDrawScope {
public:
    // The initialisers save each global and game field before the body overwrites it, and the
    // destructor puts all of them back. A further value changed here needs its own saved member
    // and a line in the destructor, or the game screen would keep the small window's settings.
    CMapDrawScope(CLocGame& game, int x, int y)
        : m_Game(game), m_pScreen(g_pCurrentLocation), m_iWidth(g_Config.ScreenWidth), m_iHeight(g_Config.ScreenHeight),
          m_bOverlay(game.m_bShowOverlay), m_fZoom(game.m_fZoom), m_iOriginX(g_iDrawOriginX),
          m_iOriginY(g_iDrawOriginY) {
        g_pCurrentLocation = &game;
        game.m_bShowOverlay = 0;
        // Worked out from the saved width. Read from g_Config after the next line, the width would
        // be 320 and the zoom 1.
        game.m_fZoom = MapZoom(m_iWidth);
        g_Config.ScreenWidth = CBasePlaneDialog::kMapWidth;
        g_Config.ScreenHeight = CBasePlaneDialog::kMapHeight;
        g_iDrawOriginX = static_cast<unsigned int>(std::max(x, 0));
        g_iDrawOriginY = static_cast<unsigned int>(std::max(y, 0));
    }
    ~CMapDrawScope() {
        g_iDrawOriginX = m_iOriginX;
        g_iDrawOriginY = m_iOriginY;
        g_Config.ScreenWidth = m_iWidth;
        g_Config.ScreenHeight = m_iHeight;
        m_Game.m_fZoom = m_fZoom;
        m_Game.m_bShowOverlay = m_bOverlay;
        g_pCurrentLocation = m_pScreen;
    }
    CMapDrawScope(const CMapDrawScope&) = delete;
    CMapDrawScope& operator=(const CMapDrawScope&) = delete;

private:
    CLocGame& m_Game;
    CLocation* m_pScreen;
    int32_t m_iWidth;
    int32_t m_iHeight;
    uint8_t m_bOverlay;
    float m_fZoom;
    unsigned int m_iOriginX;
    unsigned int m_iOriginY;
};
} // namespace

CBasePlaneDialog::CBasePlaneDialog(CLocBase* owner) : CBaseDialog(owner) {
    LoadPictures("data/baseplanedialog0.tga");
    // The pictures come from the picture manager, so the destructor gives them back with Release
    // instead of deleting them.
    m_pTargetSign = GetPicture("data/planetarget");
    m_pNav = GetPicture("data/Nav111/f111nav");
    for (int i = 0; i < 4; ++i) {
        m_apNavHover[i] = GetPicture(kHoverPictures[i]);
        m_apNavPressed[i] = GetPicture(kPressedPictures[i]);
        auto mask = std::make_unique<CUIAlphaMask>();
        // A mask that fails to load stays null and OnMouseMove passes over it: that arrow cannot
        // be picked with the mouse, but its key still works.
        if (hud::LoadMask(*mask, kArrowMasks[i]))
            m_apArrowMasks[i] = std::move(mask);
    }
}

CBasePlaneDialog::~CBasePlaneDialog() {
    ReleasePicture(m_pTargetSign);
    ReleasePicture(m_pNav);
    for (int i = 0; i < 4; ++i) {
        ReleasePicture(m_apNavHover[i]);
        ReleasePicture(m_apNavPressed[i]);
    }
}

// ---- opening and closing ----

void CBasePlaneDialog::Open(const SObjectHandle& vehicle) {
    // Comes first because FindRecord and ChargePrice further down find the type through the handle
    // stored here.
    Place(vehicle);
    if (m_pOwner)
        m_pOwner->SetModalWidget(this);
    // The screen as it is now, without the dialog: it stays behind the map window.
    m_pBackground.reset();
    auto background = std::make_unique<CBlock>(1);
    // A failed capture leaves the background null, and Draw then leaves it out.
    if (background->FrameFromScreen(0))
        m_pBackground = std::move(background);
    FindRecord();
    m_bOkPressed = m_bCancelPressed = false;
    m_iDirection = kNone;
    m_bMoving = false;
    if (m_pBase)
        m_pBase->SetHideWorld(true);
    m_bOpen = true;
    ChargePrice();
    // The middle of the game view in world coordinates. On a 1024 x 768 screen with the camera at
    // 300, 200 the target is 812, 584, which DrawMap shows in the middle of the map window.
    m_iTargetX = g_Config.ScreenWidth / 2;
    m_iTargetY = g_Config.ScreenHeight / 2;
    if (const CLocGame* game = Game()) {
        m_iTargetX += game->m_iCameraX;
        m_iTargetY += game->m_iCameraY;
    }
}

void CBasePlaneDialog::Close() {
    m_pBackground.reset();
    if (m_pBase)
        m_pBase->SetHideWorld(false);
    m_bOpen = false;
    m_bMoving = false;
    // Only its own modal state is lifted; if another widget has become modal meanwhile, that one
    // stays.
    if (m_pOwner && m_pOwner->GetModalWidget() == this)
        m_pOwner->SetModalWidget(nullptr);
}

void CBasePlaneDialog::Confirm() {
    // Closing first releases the modal state before the owner acts. Close leaves the vehicle
    // handle and the target alone, and the base screen's OnWidgetCommand reads both.
    Close();
    if (m_pOwner)
        m_pOwner->OnWidgetCommand(this);
}

// ---- input ----

bool CBasePlaneDialog::InsideMap(int rx, int ry) const {
    return Inside(rx, ry, kMapX, kMapY, kMapX + kMapWidth, kMapY + kMapHeight);
}

bool CBasePlaneDialog::OnLButtonDown(int x, int y) {
    if (!Live())
        return false;
    int rx = 0, ry = 0;
    // The mask decides first. Where the dialog picture is not opaque, OnDialog fails and the point
    // can still be a click into the map window below.
    if (OnDialog(x, y, rx, ry)) {
        if (InOk(rx, ry))
            m_bOkPressed = true;
        else if (InCancel(rx, ry))
            m_bCancelPressed = true;
        else if (m_iDirection != kNone && InPad(rx, ry))
            m_bMoving = true;
        return true;
    }
    if (InsideRect(x, y) && InsideMap(rx, ry)) {
        const CLocGame* game = Game();
        const int64_t width = g_Config.ScreenWidth;
        // The product is formed in 64 bits before the division. With a 1024 wide screen, rx 435
        // gives (435 - 275) * 1024 / 320 = 512, to which the camera is added. The row below uses
        // the width as well, because the map has one scale for both axes.
        m_iTargetX = static_cast<int32_t>((rx - kMapX) * width / kMapWidth) + (game ? game->m_iCameraX : 0);
        m_iTargetY = static_cast<int32_t>((ry - kMapY) * width / kMapWidth) + (game ? game->m_iCameraY : 0);
    }
    // Clicks beside the dialog are claimed too, so they do not count as unhandled while it is
    // open.
    return true;
}

bool CBasePlaneDialog::OnLButtonUp(int x, int y) {
    if (!Live())
        return false;
    // Cleared before the position is tested, so a release away from the dialog also ends the
    // pressed look and the scrolling.
    m_bOkPressed = m_bCancelPressed = false;
    m_bMoving = false;
    int rx = 0, ry = 0;
    if (!OnDialog(x, y, rx, ry))
        return true;
    // The point of release alone picks the action; the pressed flags only serve the drawing.
    if (InOk(rx, ry)) {
        Confirm();
    } else if (InCancel(rx, ry)) {
        Cancel();
    } else if (InPlanePicture(rx, ry)) {
        ShowDatabaseEntry();
    }
    return true;
}

bool CBasePlaneDialog::OnRButtonDown(int x, int y) {
    int rx = 0, ry = 0;
    return Live() && OnDialog(x, y, rx, ry);
}

bool CBasePlaneDialog::OnRButtonUp(int x, int y) {
    if (!Live())
        return false;
    // Scrolling stops even if the release misses the dialog and cancels nothing.
    m_bMoving = false;
    int rx = 0, ry = 0;
    if (!OnDialog(x, y, rx, ry))
        return false;
    Cancel();
    return true;
}

bool CBasePlaneDialog::OnMouseMove(int x, int y) {
    if (!Live())
        return false;
    // Found anew on every move. Sliding off the arrows with the button held pauses the scrolling,
    // as Update needs a direction, and sliding back resumes it because m_bMoving is still set.
    m_iDirection = kNone;
    int rx = 0, ry = 0;
    if (!OnDialog(x, y, rx, ry)) {
        if (InsideRect(x, y))
            SetCursor(InsideMap(rx, ry) ? kShootCursor : kDefaultCursor);
        return false;
    }
    SetCursor(InInfoArea(rx, ry) && DatabaseKnowsVehicle() ? kInfoCursor : kDefaultCursor);
    if (InPad(rx, ry))
        for (int i = 0; i < 4; ++i)
            if (m_apArrowMasks[i] && m_apArrowMasks[i]->Test(rx - kPadX, ry - kPadY)) {
                m_iDirection = i;
                break;
            }
    return true;
}

bool CBasePlaneDialog::OnKeyDown(uint32_t key) {
    if (!Live())
        return false;
    switch (key) {
    case kKeyLeft:
        m_iDirection = kLeft;
        break;
    case kKeyUp:
        m_iDirection = kUp;
        break;
    case kKeyRight:
        m_iDirection = kRight;
        break;
    case kKeyDown:
        m_iDirection = kDown;
        break;
    default:
        return false;
    }
    // A key sets direction and motion together, so Update scrolls until OnKeyUp clears both; the
    // mouse sets them in two steps, by hovering and pressing.
    m_bMoving = true;
    return true;
}

bool CBasePlaneDialog::OnKeyUp(uint32_t key) {
    if (!Live())
        return false;
    switch (key) {
    case Platform::VK_RETURN:
        Confirm();
        return true;
    case Platform::VK_ESCAPE:
        Cancel();
        return true;
    case kKeyLeft:
    case kKeyUp:
    case kKeyRight:
    case kKeyDown:
        m_iDirection = kNone;
        m_bMoving = false;
        return true;
    default:
        return false;
    }
}

bool CBasePlaneDialog::Update(bool firstTick) {
    CLocGame* game = Game();
    // One step at most per call, and only on a first tick, so extra ticks do not speed up the
    // scrolling.
    if (!firstTick || !Live() || !m_bMoving || m_iDirection == kNone || !game)
        return false;
    switch (m_iDirection) {
    case kUp:
        // Held at 16 or more: from 30 a step would lead to 10, and the result is 16.
        game->m_iScrollY = std::max(game->m_iScrollY - kScrollStep, 16);
        break;
    case kDown: {
        // The lowest scroll position is the level height times 16, less the visible height in
        // world units, less 32. With a height of 200, a 768 high screen and zoom 1 that is 3200 -
        // 768 - 32 = 2400, so a step from 2390 ends at 2400.
        const float bottom = static_cast<float>(game->m_iLevelHeight) * 16.0f -
                             static_cast<float>(g_Config.ScreenHeight) / game->m_fZoom - 32.0f;
        game->m_iScrollY = std::min(game->m_iScrollY + kScrollStep, static_cast<int32_t>(bottom));
        break;
    }
    case kLeft:
        game->m_iScrollX = std::max(game->m_iScrollX - kScrollStep, 32);
        break;
    case kRight:
        game->ScrollX(kScrollStep);
        break;
    default:
        break;
    }
    return false;
}

// ---- drawing ----

void CBasePlaneDialog::Draw() {
    if (!Live())
        return;
    if (m_pBackground)
        m_pBackground->Draw(0, 0, 0, 0.0f, 1.0f);
    DrawMap();
    m_pPictures->Draw(0, m_iX, m_iY, kDepth, 1.0f);
    if (m_bOkPressed)
        m_pPictures->Draw(1, m_iX + 56, m_iY + 275, kDepth, 1.0f);
    if (m_bCancelPressed)
        m_pPictures->Draw(2, m_iX + 168, m_iY + 275, kDepth, 1.0f);
    CMPGItem* pad = m_pNav;
    // kNone is 5 and lies outside the four-element arrays, so without a direction the plain pad is
    // drawn.
    if (m_iDirection >= 0 && m_iDirection < 4)
        pad = m_bMoving ? m_apNavPressed[m_iDirection] : m_apNavHover[m_iDirection];
    if (pad)
        pad->Draw(m_iX + kPadX, m_iY + kPadY, kDepth);
    const CCarType* type = GetVehicleType();
    if (type && type->m_sSymbol >= 0 && g_pCarMaskPics)
        g_pCarMaskPics->Draw(type->m_sSymbol, m_iX + 70, m_iY + 60, kDepth, 1.0f);
    DrawTexts();
}

void CBasePlaneDialog::DrawMap() {
    CLocGame* game = Game();
    if (!game)
        return;
    const int left = m_iX + kMapX, top = m_iY + kMapY;
    // Outlives the inner scope on purpose of the code below: the target sign is clipped to the map
    // window too.
    CMapViewportScope viewport(left, top);
    {
        // Must end before the target is placed. MapZoom below needs the real screen width; inside
        // this scope it would read 320 and return 1.
        CMapDrawScope scope(*game, left, top);
        game->Draw();
    }
    const float z = MapZoom(g_Config.ScreenWidth);
    // The reverse of the click: target 812 with the camera at 300 and zoom 0.3125 lands 160 to the
    // right of the window's left edge.
    const int sx = static_cast<int>(static_cast<float>(m_iTargetX - game->m_iCameraX) * z + static_cast<float>(left));
    const int sy = static_cast<int>(static_cast<float>(m_iTargetY - game->m_iCameraY) * z + static_cast<float>(top));
    // The target point itself must lie inside the window; the sign's corner is set 16 up and left
    // of it.
    if (m_pTargetSign && Inside(sx, sy, left, top, left + kMapWidth, top + kMapHeight))
        m_pTargetSign->Draw(sx - 16, sy - 16, kDepth);
}

void CBasePlaneDialog::DrawTexts() {
    CBitmapFont* font = g_pFontMisc1;
    const CUnitRecord* r = m_pRecord;
    if (!font || !r)
        return;
    font->SetColor(CColor(255, 255, 255, 255));
    // The font is shared, so its mark setting is remembered here and put back after printing.
    const uint8_t marks = font->m_bBreakChars;
    font->SetMarkFlag(true);
    char line[1024];
    // Text beyond 1023 characters is cut by snprintf instead of overrunning the buffer.
    std::snprintf(line, sizeof line, "%s: %s\n%s: %s\n%s: %d\n%s: %d\n%s: %s\n", "Einheit", UnitText(r->m_pName),
                  "Zugehörigkeit", UnitText(r->m_pUnit), "Besatzung", r->m_iSeats, "Kosten", r->m_iPrice,
                  "Geschwindigkeit", UnitText(r->m_pSpeed));
    std::string text = line;
    if (r->m_pThroughput)
        text += std::string("Wasserdurchsatz: ") + *r->m_pThroughput + "\n";
    // Passed as an argument, not as the format, so a percent sign in a record's text is printed as
    // it stands.
    font->Print(m_iX + 36, m_iY + 166, "%s", text.c_str());
    font->SetMarkFlag(marks != 0);
}
