#pragma once
#include "Base/Block.h"
#include "Ui/UIAlphaMask.h"
#include "Ui/UIWidget.h"
#include "World/Environment/RenderPrep.h"

#include <cstdint>
#include <vector>

class CEnvironment;
class CGameView;
class CMPGItem;
namespace Platform {
class BinaryReader;
class BinaryWriter;
} // namespace Platform

// The level's map in a frame at the top right of the game screen: dots for the units and
// the landing spots, the rectangle the view shows, five marker flags that remember a view
// position and two toggles for groups of dots. Clicking or dragging on the map moves the
// view there, while the world holds a fire engine (F101). The owner is the game screen,
// whose view and world the map shows.
class CMiniMap : public CUIWidget {
public:
    enum EState : int32_t { kOpen = 0, kOpening = 1, kClosed = 2, kClosing = 3 };
    static constexpr int32_t kMarkerCount = 5;
    static constexpr int32_t kMarkerBlockBytes = 150;
    static constexpr int32_t kStartWidth = 50;
    static constexpr int32_t kStartHeight = 65;
    static constexpr int32_t kSizeStep = 15;

    struct SMarker {
        uint8_t bSet = 0;
        uint8_t bBlink = 0;
        int32_t iFlagFrame = 0;
        int32_t iButtonHeight = 23;
        int32_t iButtonWidth = 18;
        int32_t iButtonX = 0;
        int32_t iButtonY = 0;
        int32_t iWorldX = 0;
        int32_t iWorldY = 0;
    };

    explicit CMiniMap(CLocation* owner);
    ~CMiniMap() override;

    void Draw() override;
    bool Update(bool firstTick) override;
    bool OnMouseMove(int x, int y) override;
    bool OnLButtonDown(int x, int y) override;
    bool OnLButtonUp(int x, int y) override;
    bool OnRButtonDown(int x, int y) override;
    bool OnRButtonUp(int x, int y) override;
    void OnDeviceReset() override;

    // The map with its dots, blinking markers and the view rectangle at a screen point;
    // nothing without a map picture or an F101 in the game world.
    void RenderMap(int x, int y);
    // Releases the old picture, takes the named one from the picture cache and centres it.
    void LoadMapPicture(const char* name);
    void Show();
    void Hide();
    void ClearMarkers();
    // The 150-byte marker block of the savegame.
    bool SaveState(Platform::BinaryWriter& out) const;
    // False on a short block; the markers then keep what was read before.
    bool LoadState(Platform::BinaryReader& in);

    int32_t GetState() const { return m_iState; }
    int32_t GetOpenWidth() const { return m_iOpenWidth; }
    int32_t GetOpenHeight() const { return m_iOpenHeight; }
    bool IsDragging() const { return m_bDragging != 0; }
    const SMarker& GetMarker(int i) const { return m_aMarkers[i]; }
    int32_t GetMapOffsetX() const { return m_iMapOffsetX; }
    int32_t GetMapOffsetY() const { return m_iMapOffsetY; }
    bool GetUnitToggle() const { return m_bUnitToggle != 0; }
    bool GetPersonToggle() const { return m_bPersonToggle != 0; }
    // The world fills it while it prepares the game screen's drawing.
    std::vector<SMiniMapDot>& Dots() { return m_Dots; }

private:
    CGameView* View() const;
    CEnvironment* World() const;
    SWorldView ViewState() const;
    bool HasF101() const;
    // The game view's scroll target moves there; jump puts the camera there at once.
    void ScrollView(int32_t x, int32_t y, bool jump);
    bool OnTab(int x, int y) const;
    bool OnFrame(int x, int y) const;
    // The corner of the open frame: the widget while open, else where it grows from.
    void FrameCorner(int* x, int* y) const;
    bool OnMapArea(int x, int y) const;
    // A usable map: a picture of some size over a world wider than the map margin, with an F101.
    bool MapWorks() const;
    void JumpTo(int x, int y);
    void TakeClosedSize();
    void OpenFromTab();

    CBlock m_Frames{2};
    CBlock m_Toggles{4};
    CBlock m_Flags{6};
    uint8_t m_bUnitToggle = 1;
    uint8_t m_bPersonToggle = 1;
    int32_t m_iOpenWidth = 0;
    int32_t m_iOpenHeight = 0;
    CUIAlphaMask m_FrameMask;
    CUIAlphaMask m_TabMask;
    CMPGItem* m_pMap = nullptr;
    CMPGItem* m_pDot = nullptr;
    CMPGItem* m_pBigDot = nullptr;
    SMarker m_aMarkers[kMarkerCount];
    int32_t m_iState = kClosed;
    std::vector<SMiniMapDot> m_Dots;
    int32_t m_iMapOffsetX = 0;
    int32_t m_iMapOffsetY = 0;
    uint8_t m_bDragging = 0;
};
