/*
 * Draws the fold-out map and handles its mouse input. Show, Hide and the tab only change the
 * state; Update grows or shrinks the open size, and FrameCorner turns that into the position which
 * both drawing and hit tests use. RenderMap scales world positions down to the picture and uses up
 * the dot list, while JumpTo goes the other way and scrolls the view. Markers keep world
 * positions, are set with the right button and visited with the left, and are what SaveState and
 * LoadState store.
 */
#include "Screens/Hud/MiniMap.h"

#include "Base/Direct3d.h"
#include "Base/Draw2D.h"
#include "Base/MPGManager.h"
#include "Platform/Clock.h"
#include "Platform/GraphicsDevice.h"
#include "Platform/Stream.h"
#include "Screens/Hud/HudCommon.h"
#include "Screens/View/GameView.h"
#include "World/BaseObject.h"
#include "World/Environment/Environment.h"
#include "World/HelpSys.h"

#include <algorithm>

namespace {
// The world's margin left of and above the part the map picture covers.
constexpr int32_t kMarginX = 64;
constexpr int32_t kMarginY = 32;
// Largest button coordinate or size that LoadState accepts.
constexpr int32_t kMaxButtonPlace = 4096;
constexpr uint32_t kMarkerBlinkColor = 0xFFFF00FFu;

// How a dot type looks and which toggle can hide it.
struct SDotStyle {
    bool big;
    uint32_t color;
    // 0 always shown, 1 with the unit toggle, 2 with the person toggle.
    int toggle;
};
// By dot type 1 to 6.
constexpr SDotStyle kDotStyles[] = {
    {false, 0xFF00FF00u, 1}, {false, 0xFFFF0000u, 1}, {false, 0xFFFFFF00u, 1},
    {false, 0xFFFFFFFFu, 2}, {true, 0xFF0080FFu, 0},  {true, 0xFFFF8000u, 0},
};

// Starting flag and button offset of a marker, relative to the corner of the open frame.
struct SMarkerPlace {
    int32_t flagFrame, x, y;
};
// The flags start at 1 because frame 0, the grey one, is drawn for a marker that is set.
constexpr SMarkerPlace kMarkerPlaces[CMiniMap::kMarkerCount] = {
    {1, 15, 100}, {2, 22, 144}, {3, 41, 182}, {4, 69, 216}, {5, 107, 240}};

// Offsets of the toggle buttons from the open frame's corner.
constexpr int kUnitToggleX = 176, kUnitToggleY = 258;
constexpr int kPersonToggleX = 158, kPersonToggleY = 254;

void SetDepthTest(bool on) {
    if (g_Direct3d.m_pDevice)
        g_Direct3d.m_pDevice->SetRenderState(Platform::RenderState::ZEnable, on ? 1u : 0u);
}

// The position is the picture's centre, so small and big dots sit on the same spot.
void DrawCentred(CMPGItem* picture, uint32_t color, int cx, int cy) {
    if (!picture)
        return;
    picture->SetColor(color);
    picture->Draw(cx - picture->m_iWidth / 2, cy - picture->m_iHeight / 2, hud::kDepth);
}

bool InButton(const CMiniMap::SMarker& m, int cornerX, int cornerY, int x, int y) {
    // The button's place may come from a savegame: summed in 64 bits.
    const int64_t left = int64_t{cornerX} + m.iButtonX, top = int64_t{cornerY} + m.iButtonY;
    // Left and top edges belong to the button, right and bottom do not: left 100 and width 20
    // cover 100 to 119.
    return x >= left && x < left + m.iButtonWidth && y >= top && y < top + m.iButtonHeight;
}
} // namespace

// Null when the owner is not a game view; the helpers below check for that, so the map then has no
// world and scrolls nothing.
CGameView* CMiniMap::View() const { return dynamic_cast<CGameView*>(m_pOwner); }

CEnvironment* CMiniMap::World() const {
    const CGameView* view = View();
    return view ? view->m_pWorld : nullptr;
}

SWorldView CMiniMap::ViewState() const {
    SWorldView state;
    state.iScreenWidth = hud::ScreenWidth();
    state.iScreenHeight = hud::ScreenHeight();
    if (const CGameView* view = View()) {
        state.fCameraX = static_cast<float>(view->m_iCameraX);
        state.fCameraY = static_cast<float>(view->m_iCameraY);
        // Callers divide by the zoom, so a zoom of 0 or less is replaced by 1.
        state.fZoom = view->m_fZoom > 0.0f ? view->m_fZoom : 1.0f;
    }
    return state;
}

bool CMiniMap::HasF101() const {
    const CEnvironment* world = World();
    return world && world->m_iF101Count > 0;
}

void CMiniMap::ScrollView(int32_t x, int32_t y, bool jump) {
    if (CGameView* view = View())
        view->ScrollTo(x, y, jump);
}

CMiniMap::CMiniMap(CLocation* owner) : CUIWidget(owner, 0, 0) {
    hud::LoadFrames(m_Frames, {"data/map0.tga", "data/map1.tga"});
    hud::LoadFrames(m_Toggles, {"data/maptoggle_p0.tga", "data/maptoggle_p1.tga", "data/maptoggle_c0.tga",
                                "data/maptoggle_c1.tga"});
    hud::LoadFrames(m_Flags, {"data/flag_grey.tga", "data/flag_red.tga", "data/flag_green.tga", "data/flag_yellow.tga",
                              "data/flag_purple.tga", "data/flag_turquoise.tga"});
    hud::LoadMask(m_FrameMask, "data/map0_mask.tga");
    hud::LoadMask(m_TabMask, "data/map1_mask.tga");
    if (g_pMPGManager) {
        m_pDot = g_pMPGManager->Get("data/mapdot", false);
        m_pBigDot = g_pMPGManager->Get("data/mapbigdot", false);
    }
    // RenderMap empties the list on every draw; reserving up front spares it from growing again up
    // to that count.
    m_Dots.reserve(kMaxMiniMapDots);
    for (int i = 0; i < kMarkerCount; ++i) {
        m_aMarkers[i].iFlagFrame = kMarkerPlaces[i].flagFrame;
        m_aMarkers[i].iButtonX = kMarkerPlaces[i].x;
        m_aMarkers[i].iButtonY = kMarkerPlaces[i].y;
    }
    // Needs the size of frame 1, so it comes after the frames are loaded.
    TakeClosedSize();
}

CMiniMap::~CMiniMap() {
    if (g_pMPGManager) {
        g_pMPGManager->Release(m_pMap);
        g_pMPGManager->Release(m_pDot);
        g_pMPGManager->Release(m_pBigDot);
    }
}

// Shrinks the widget's rectangle to the tab, frame 1, in the top right corner.
void CMiniMap::TakeClosedSize() {
    m_iWidth = m_Frames.GetFrameWidth(1);
    m_iHeight = m_Frames.GetFrameHeight(1);
    m_iX = hud::ScreenWidth() - m_iWidth;
    m_iY = 0;
}

void CMiniMap::LoadMapPicture(const char* name) {
    if (g_pMPGManager) {
        // The old picture is given back before its pointer is overwritten, as this widget holds it
        // until then.
        g_pMPGManager->Release(m_pMap);
        m_pMap = g_pMPGManager->Get(name, false);
    }
    const int pw = m_pMap ? m_pMap->m_iWidth : 0, ph = m_pMap ? m_pMap->m_iHeight : 0;
    // Centres the picture 40 pixels right of and 40 above the middle of the frame. A frame of 400
    // by 300 with a picture of 200 by 100 gives 240 - 100 = 140 and 110 - 50 = 60.
    m_iMapOffsetX = (m_Frames.GetFrameWidth(0) + 80) / 2 - pw / 2;
    m_iMapOffsetY = (m_Frames.GetFrameHeight(0) - 80) / 2 - ph / 2;
    m_Dots.clear();
}

// A closing map opens again from its present size; only a closed one begins at the start size.
void CMiniMap::Show() {
    if (m_iState == kClosed) {
        m_iOpenWidth = kStartWidth;
        m_iOpenHeight = kStartHeight;
        m_iState = kOpening;
    } else if (m_iState == kClosing) {
        m_iState = kOpening;
    }
}

void CMiniMap::Hide() {
    if (m_iState == kOpen) {
        // The open size is what the closing animation shrinks, so it is set to the full frame
        // first.
        m_iOpenWidth = m_Frames.GetFrameWidth(0);
        m_iOpenHeight = m_Frames.GetFrameHeight(0);
        m_iState = kClosing;
    } else if (m_iState == kOpening) {
        m_iState = kClosing;
    }
}

// Buttons, flags and stored world positions remain; only the set and blink marks and the waiting
// dots go.
void CMiniMap::ClearMarkers() {
    for (SMarker& m : m_aMarkers) {
        m.bSet = 0;
        m.bBlink = 0;
    }
    m_Dots.clear();
}

// Must hold before RenderMap or JumpTo divide by the picture size or read the world.
bool CMiniMap::MapWorks() const {
    const CEnvironment* world = World();
    // A picture of size 0 or a world no wider than its margin has no scale.
    return m_pMap && m_pMap->m_iWidth > 0 && m_pMap->m_iHeight > 0 && world && world->m_iF101Count > 0 &&
           world->m_iPixelWidth > kMarginX && world->m_iPixelHeight > kMarginY;
}

void CMiniMap::RenderMap(int x, int y) {
    if (!MapWorks()) {
        // Dots are dropped even when no map is drawn, or they would pile up from draw to draw.
        m_Dots.clear();
        return;
    }
    const CEnvironment* world = World();
    const SWorldView view = ViewState();
    // World pixels per map pixel. A world 2112 wide and a picture 256 wide give (2112 - 64) / 256
    // = 8, so a camera at 864 lies at (864 - 64) / 8 = 100 on the map.
    const float sx = static_cast<float>(world->m_iPixelWidth - kMarginX) / static_cast<float>(m_pMap->m_iWidth);
    const float sy = static_cast<float>(world->m_iPixelHeight - kMarginY) / static_cast<float>(m_pMap->m_iHeight);
    SetDepthTest(false);
    m_pMap->Draw(x, y, hud::kDepth);
    ClearCurrentTexture();

    const int left = x + static_cast<int>((view.fCameraX - kMarginX) / sx);
    const int top = y + static_cast<int>((view.fCameraY - kMarginY) / sy);
    // Size of the visible part: a screen 800 wide at zoom 1 and scale 8 spans 100 map pixels, so
    // right is left + 99. A larger zoom shows less world and makes the rectangle smaller.
    const int right = left + static_cast<int>((static_cast<float>(view.iScreenWidth) / view.fZoom) / sx) - 1;
    const int bottom = top + static_cast<int>((static_cast<float>(view.iScreenHeight) / view.fZoom) / sy) - 1;
    DrawRect2D(0xFFFFFFFFu, left, top, right, bottom, hud::kDepth);

    // On for the first half of every 200 ticks. This is the platform's clock and not the game
    // time.
    if (Platform::Clock::GetTickCount() % 200 < 100)
        for (const SMarker& m : m_aMarkers)
            if (m.bBlink)
                DrawCentred(m_pDot, kMarkerBlinkColor,
                            x + static_cast<int>((static_cast<float>(m.iWorldX) - kMarginX) / sx),
                            y + static_cast<int>((static_cast<float>(m.iWorldY) - kMarginY) / sy));

    for (const SMiniMapDot& dot : m_Dots) {
        // The type indexes kDotStyles, which has entries for 1 to 6 only.
        if (dot.iColor < 1 || dot.iColor > 6)
            continue;
        const SDotStyle& style = kDotStyles[dot.iColor - 1];
        if ((style.toggle == 1 && !m_bUnitToggle) || (style.toggle == 2 && !m_bPersonToggle))
            continue;
        int32_t wx = dot.iX, wy = dot.iY;
        // A dot tied to an object takes the object's present position instead of its own. The slot
        // it points to may have become null, and then the dot is skipped.
        if (dot.pObject) {
            const CBaseObject* object = *dot.pObject;
            if (!object)
                continue;
            wx = static_cast<int32_t>(object->m_fPosX);
            wy = static_cast<int32_t>(object->m_fPosY);
        }
        const float px = (static_cast<float>(wx) - kMarginX) / sx, py = (static_cast<float>(wy) - kMarginY) / sy;
        // Tested before the cast to int, which would turn -0.5 into 0 and put a dot from outside
        // on the edge.
        if (px < 0 || py < 0 || px > m_pMap->m_iWidth || py > m_pMap->m_iHeight)
            continue;
        DrawCentred(style.big ? m_pBigDot : m_pDot, style.color, x + static_cast<int>(px), y + static_cast<int>(py));
    }
    SetDepthTest(true);
    // The list lasts for one draw: dots must be added again before the next one.
    m_Dots.clear();
}

// While the map moves, its corner follows from the open size. On a screen 1024 wide, a frame of
// 400 by 300 opened to 100 by 100 has its corner at 924, -200, so it slides in from the top right.
void CMiniMap::FrameCorner(int* x, int* y) const {
    if (m_iState == kOpen) {
        *x = m_iX;
        *y = m_iY;
    } else {
        *x = hud::ScreenWidth() - m_iOpenWidth;
        *y = m_iOpenHeight - m_Frames.GetFrameHeight(0);
    }
}

void CMiniMap::Draw() {
    if (m_iState != kClosed) {
        int bx = 0, by = 0;
        FrameCorner(&bx, &by);
        hud::Draw(m_Frames, 0, bx, by);
        hud::Draw(m_Toggles, m_bUnitToggle ? 2 : 3, bx + kUnitToggleX, by + kUnitToggleY);
        hud::Draw(m_Toggles, m_bPersonToggle ? 0 : 1, bx + kPersonToggleX, by + kPersonToggleY);
        for (const SMarker& m : m_aMarkers)
            hud::Draw(m_Flags, m.bSet ? 0 : m.iFlagFrame, bx + m.iButtonX, by + m.iButtonY);
        RenderMap(bx + m_iMapOffsetX, by + m_iMapOffsetY);
    }
    // The tab is drawn in every state and last, over the frame.
    hud::Draw(m_Frames, 1, hud::ScreenWidth() - m_Frames.GetFrameWidth(1), 0);
}

bool CMiniMap::Update(bool firstTick) {
    if (!firstTick)
        return false;
    const int fw = m_Frames.GetFrameWidth(0), fh = m_Frames.GetFrameHeight(0);
    if (m_iState == kOpening) {
        // The state becomes open one tick after the full size is reached, and only then does the
        // widget's rectangle take that size.
        if (m_iOpenWidth == fw && m_iOpenHeight == fh) {
            m_iState = kOpen;
            m_iWidth = fw;
            m_iHeight = fh;
            m_iX = hud::ScreenWidth() - fw;
            m_iY = 0;
        } else {
            m_iOpenWidth = std::min(m_iOpenWidth + kSizeStep, fw);
            m_iOpenHeight = std::min(m_iOpenHeight + kSizeStep, fh);
        }
    } else if (m_iState == kClosing) {
        // Goes on until both sides are 49 or less; the side that is smaller already is held at 0
        // meanwhile.
        if (m_iOpenWidth > 49 || m_iOpenHeight > 49) {
            m_iOpenWidth = std::max(m_iOpenWidth - kSizeStep, 0);
            m_iOpenHeight = std::max(m_iOpenHeight - kSizeStep, 0);
        } else {
            m_iState = kClosed;
            TakeClosedSize();
        }
    }
    return false;
}

bool CMiniMap::OnTab(int x, int y) const {
    const int left = hud::ScreenWidth() - m_Frames.GetFrameWidth(1);
    // The mask is asked in the tab's own coordinates, so only its marked shape counts and not the
    // whole rectangle.
    return x > left && y < m_Frames.GetFrameHeight(1) && m_TabMask.Test(x - left, y);
}

// Works during the slide too, since the point is taken relative to the moving corner.
bool CMiniMap::OnFrame(int x, int y) const {
    if (m_iState == kClosed)
        return false;
    int bx = 0, by = 0;
    FrameCorner(&bx, &by);
    return m_FrameMask.Test(x - bx, y - by);
}

bool CMiniMap::OnMapArea(int x, int y) const {
    if (!m_pMap)
        return false;
    int bx = 0, by = 0;
    FrameCorner(&bx, &by);
    const int left = bx + m_iMapOffsetX, top = by + m_iMapOffsetY;
    return x >= left && y >= top && x < left + m_pMap->m_iWidth && y < top + m_pMap->m_iHeight;
}

// Scrolls so that the clicked spot comes to the middle of the view. With a world 2112 wide and a
// picture 256 wide the whole-number scale is 8; map pixel 100 becomes 800, less half of an 800
// screen at zoom 1, so the view goes to 400.
void CMiniMap::JumpTo(int x, int y) {
    const CEnvironment* world = World();
    if (!MapWorks())
        return;
    int bx = 0, by = 0;
    FrameCorner(&bx, &by);
    const int px = x - bx - m_iMapOffsetX, py = y - by - m_iMapOffsetY;
    const SWorldView view = ViewState();
    const int32_t rx = world->m_iPixelWidth / m_pMap->m_iWidth, ry = world->m_iPixelHeight / m_pMap->m_iHeight;
    const auto tx = static_cast<int32_t>(static_cast<float>(rx * px) - view.iScreenWidth / (2.0f * view.fZoom));
    const auto ty = static_cast<int32_t>(static_cast<float>(ry * py) - view.iScreenHeight / (2.0f * view.fZoom));
    ScrollView(tx, ty, true);
}

bool CMiniMap::OnMouseMove(int x, int y) {
    if (!OnTab(x, y)) {
        if (!OnFrame(x, y)) {
            // Off the frame no button is under the mouse, so no marker may go on blinking.
            for (SMarker& m : m_aMarkers)
                m.bBlink = 0;
            return false;
        }
        int bx = 0, by = 0;
        FrameCorner(&bx, &by);
        bool tooltip = false;
        for (SMarker& m : m_aMarkers) {
            if (!InButton(m, bx, by, x, y)) {
                m.bBlink = 0;
                continue;
            }
            // Only a marker that has been set has a place to blink at.
            m.bBlink = m.bSet;
            // The first button hit decides the tooltip, should buttons overlap.
            if (!tooltip && m_pMap && g_pHelpSys) {
                g_pHelpSys->SetTooltip(m.bSet ? "Linksklick um zur markierten Stelle zu gelangen"
                                              : "Rechtsklick um diese Stelle zu markieren");
                tooltip = true;
            }
        }
        // Dragging ends as soon as the pointer leaves the map picture; coming back needs a new
        // press.
        if (m_bDragging && MapWorks() && OnMapArea(x, y))
            JumpTo(x, y);
        else
            m_bDragging = 0;
        // Removes the tooltip of a button the pointer has just left.
        if (!tooltip && g_pHelpSys)
            g_pHelpSys->SetTooltip(nullptr);
    }
    // Not taken at the top and right edges, so that edge scrolling still gets the move.
    if (y < hud::kEdge || x > hud::ScreenWidth() - hud::kEdge)
        return false;
    hud::SetDefaultCursor();
    return true;
}

bool CMiniMap::OnLButtonDown(int x, int y) {
    // The press is only taken here; the tab acts when the button is released.
    if (OnTab(x, y))
        return true;
    if (!OnFrame(x, y)) {
        m_bDragging = 0;
        return false;
    }
    if (MapWorks() && OnMapArea(x, y)) {
        JumpTo(x, y);
        m_bDragging = 1;
    }
    return true;
}

void CMiniMap::OpenFromTab() {
    switch (m_iState) {
    case kOpen:
        m_iOpenWidth = m_Frames.GetFrameWidth(0);
        m_iOpenHeight = m_Frames.GetFrameHeight(0);
        m_iState = kClosing;
        break;
    case kOpening:
        m_iState = kClosing;
        break;
    case kClosed:
        m_iOpenWidth = kStartWidth;
        m_iOpenHeight = kStartHeight;
        m_iState = kOpening;
        break;
    // The state left over is closing, which turns back to opening at the present size.
    default:
        m_iState = kOpening;
        break;
    }
}

bool CMiniMap::OnLButtonUp(int x, int y) {
    // Ends a drag wherever the button is released, before any early return.
    m_bDragging = 0;
    if (OnTab(x, y)) {
        OpenFromTab();
        return true;
    }
    if (!OnFrame(x, y))
        return false;
    int bx = 0, by = 0;
    FrameCorner(&bx, &by);
    if (HasF101()) {
        for (const SMarker& m : m_aMarkers) {
            if (m.bSet && InButton(m, bx, by, x, y)) {
                const SWorldView view = ViewState();
                // Half the visible world is taken off so that the marker lands in the middle. The
                // last argument is false here, while JumpTo passes true.
                ScrollView(static_cast<int32_t>(m.iWorldX - view.iScreenWidth / (2.0f * view.fZoom)),
                           static_cast<int32_t>(m.iWorldY - view.iScreenHeight / (2.0f * view.fZoom)), false);
                return true;
            }
        }
    }
    // Both bounds are exclusive: the unit toggle covers 177 to 195 across and 259 to 274 down from
    // the corner, the person toggle below 159 to 166 and 255 to 274.
    if (x > bx + kUnitToggleX && x < bx + kUnitToggleX + 20 && y > by + kUnitToggleY && y < by + 275)
        m_bUnitToggle = !m_bUnitToggle;
    if (x > bx + kPersonToggleX && x < bx + kPersonToggleX + 9 && y > by + kPersonToggleY && y < by + 275)
        m_bPersonToggle = !m_bPersonToggle;
    return true;
}

bool CMiniMap::OnRButtonDown(int x, int y) {
    // Only the left button drags: the right one just takes the click.
    m_bDragging = 0;
    return OnTab(x, y) || OnFrame(x, y);
}

bool CMiniMap::OnRButtonUp(int x, int y) {
    m_bDragging = 0;
    if (!OnTab(x, y) && !OnFrame(x, y))
        return false;
    // A release on the tab alone is not taken, and without HasF101 no marker can be set.
    if (!OnFrame(x, y) || !HasF101())
        return false;
    int bx = 0, by = 0;
    FrameCorner(&bx, &by);
    for (SMarker& m : m_aMarkers) {
        if (!InButton(m, bx, by, x, y))
            continue;
        const SWorldView view = ViewState();
        // Stores the world point in the middle of the view, not the one under the mouse: camera
        // 400 and screen 800 at zoom 1 give 800. A later left click takes the same half off again
        // and returns to 400. Setting a marker again overwrites its old place.
        m.iWorldX = static_cast<int32_t>(view.fCameraX + view.iScreenWidth / (2.0f * view.fZoom));
        m.iWorldY = static_cast<int32_t>(view.fCameraY + view.iScreenHeight / (2.0f * view.fZoom));
        m.bSet = 1;
        // The pointer is on the button at this moment, so the marker blinks at once as it would
        // after a mouse move.
        m.bBlink = 1;
        return true;
    }
    return false;
}

void CMiniMap::OnDeviceReset() {
    // The map opens at its full size at the new screen's right edge.
    m_iState = kOpen;
    // The open size and the widget's rectangle are set together, because FrameCorner reads the
    // rectangle when open and Hide starts from the open size.
    m_iOpenWidth = m_iWidth = m_Frames.GetFrameWidth(0);
    m_iOpenHeight = m_iHeight = m_Frames.GetFrameHeight(0);
    m_iX = hud::ScreenWidth() - m_iWidth;
    m_iY = 0;
}

// The field order, with height before width, is the save format and must match LoadState. The
// toggles and the open state are not stored.
bool CMiniMap::SaveState(Platform::BinaryWriter& out) const {
    for (const SMarker& m : m_aMarkers) {
        out.U8(m.bSet);
        out.U8(m.bBlink);
        out.I32(m.iFlagFrame);
        out.I32(m.iButtonHeight);
        out.I32(m.iButtonWidth);
        out.I32(m.iButtonX);
        out.I32(m.iButtonY);
        out.I32(m.iWorldX);
        out.I32(m.iWorldY);
    }
    return !out.Failed();
}

bool CMiniMap::LoadState(Platform::BinaryReader& in) {
    for (SMarker& m : m_aMarkers) {
        // Read into a local first, so a bad record leaves its marker as it was; markers read
        // before it keep their new values.
        SMarker read;
        read.bSet = in.U8();
        read.bBlink = in.U8();
        read.iFlagFrame = in.I32();
        read.iButtonHeight = in.I32();
        read.iButtonWidth = in.I32();
        read.iButtonX = in.I32();
        read.iButtonY = in.I32();
        read.iWorldX = in.I32();
        read.iWorldY = in.I32();
        // A button outside the frame or an unknown flag is not a marker of this map.
        const auto inFrame = [](int32_t v) { return v >= 0 && v <= kMaxButtonPlace; };
        // The flag must be one of the six frames loaded in the constructor. Failing the reader as
        // well lets the caller see the error on the stream.
        if (in.Failed() || read.iFlagFrame < 0 || read.iFlagFrame > 5 || !inFrame(read.iButtonX) ||
            !inFrame(read.iButtonY) || !inFrame(read.iButtonWidth) || !inFrame(read.iButtonHeight)) {
            in.Fail();
            return false;
        }
        m = read;
    }
    return true;
}
