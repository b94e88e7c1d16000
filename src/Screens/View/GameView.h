#pragma once
#include "Base/Direct3d.h"
#include "Ui/Location.h"

#include <cstdint>
#include <vector>

namespace Platform {
class BinaryReader;
class BinaryWriter;
} // namespace Platform
class CBaseObject;
class CBlock;
class CEnvironment;
class CHouse;
class CMovedObject;
class CSample;
class CSkill;
class CSkillMenu;
class CGameView;

// Scroll direction bits of the key, edge and running-scroll members.
constexpr int32_t kScrollRight = 1;
constexpr int32_t kScrollLeft = 2;
constexpr int32_t kScrollUp = 4;
constexpr int32_t kScrollDown = 8;

constexpr int32_t kMaxSelected = 64;
constexpr int32_t kMaxCommonSkills = 64;
constexpr int32_t kAtmoBits = 32;
// The view's savegame block after the world's part.
constexpr int32_t kViewBlockSize = 87;
// Interval of one scrolling step in milliseconds, and the top speed.
constexpr uint32_t kScrollInterval = 35;
constexpr int32_t kMaxScrollSpeed = 24;

// Virtual-key codes of the view's key table.
constexpr uint32_t kKeyShift = 0x10;
constexpr uint32_t kKeyControl = 0x11;
constexpr uint32_t kKeyLeft = 0x25;
constexpr uint32_t kKeyUp = 0x26;
constexpr uint32_t kKeyRight = 0x27;
constexpr uint32_t kKeyDown = 0x28;
constexpr uint32_t kKeyAdd = 0x6B;
constexpr uint32_t kKeySubtract = 0x6D;

// One streak of rain, in screen coordinates.
struct SRainDrop {
    int32_t x = 0;
    int32_t y = 0;
    int32_t length = 0;
    int32_t speed = 0;
};

// The skill menu of a view, made by Init and added to the view's widgets (null until
// the menu class exists).
CSkillMenu* CreateSkillMenu(CGameView* owner);
// Whether the view's skill menu is open (false without one).
bool IsSkillMenuOpen(const CGameView* view);

// The screen that shows a world: camera and zoom, scrolling, the world frame, the
// object under the mouse, see-through holes, rain and ambient loops, and the view's
// savegame block. Selection, orders, keys and the cursor live in GameViewOrders.cpp.
// Only the game and base screens own a world; the others derive for the interface.
class CGameView : public CLocation {
public:
    CGameView();
    ~CGameView() override;

    // Slots 1 to 20, those of the screen base.
    void Draw() override;
    bool Activate() override;
    bool Deactivate() override { return true; }
    bool OnLButtonDown(int x, int y) override;
    bool OnLButtonUp(int x, int y) override;
    bool OnLButtonDblClk(int x, int y) override;
    bool OnRButtonDown(int x, int y) override;
    bool OnRButtonUp(int, int) override { return true; }
    bool OnMButtonDown(int x, int y) override;
    bool OnMButtonUp(int, int) override { return true; }
    bool OnMouseMove(int x, int y) override;
    bool OnKeyDown(uint32_t key) override;
    bool OnKeyUp(uint32_t key) override;
    bool OnChar(uint32_t) override { return true; }
    bool OnMouseWheel(uint32_t direction) override;
    bool OnSpare(int32_t, int32_t) override { return true; }
    bool OnWidgetCommand(CUIWidget* widget) override;
    void Update(bool firstTick) override;
    void PreDraw() override;
    void BeginMessage() override;
    void EndMessage() override;

    // Slots 21 to 33.
    virtual bool Init();
    virtual void DrawTerrain();
    virtual void DrawOverlay();
    virtual bool OnMessageShown() { return true; }
    virtual bool OnMessageHidden() { return true; }
    virtual bool OnHintShown() { return true; }
    virtual bool OnHintHidden() { return true; }
    // Stops the ambient loops; unless keepWorld, clears the world with this view current.
    virtual bool Reset(bool keepWorld);
    virtual void ChooseCursor();
    // The world's block, then the view's 87 bytes; false when the world's part fails.
    virtual bool SaveGame(Platform::BinaryWriter* out);
    virtual bool LoadGame(Platform::BinaryReader* in);
    virtual void FreeStuff() {}
    virtual void ReloadStuff() {}

    // Camera. Zoom: -1 out by 0.1 (not below 0.5), 0 back to 1.0, +1 in (not above 2.0).
    void Zoom(int step);
    // Right by dx (left when negative); up by dy (down when negative); both clamped.
    void ScrollX(int32_t dx);
    void ScrollY(int32_t dy);
    void ScrollTo(int32_t x, int32_t y, bool jump);
    // Horizontal and vertical camera limits at the current zoom (truncated).
    int32_t GetMaxScrollX() const;
    int32_t GetMaxScrollY() const;
    // The level reader's camera placement: zoom 1.0, the target to the point, the camera
    // jumps there.
    void PlaceCamera(int32_t x, int32_t y);

    void SetDaytime(int32_t hours, int32_t minutes);
    void CreateRainDrops();
    void StopSounds();
    // The back-buffer pixel at a screen point; -1 when it cannot be read.
    int64_t ReadFramePixel(int x, int y);

    // Selection and orders (GameViewOrders.cpp).
    // Closes the skill menu and forgets the band, the hovered object and the order target:
    // all of them point into the world that a reset clears.
    void DropWorldInput();
    void ClearSelection(bool keepMarks);
    void AddToSelection(CBaseObject** slot);
    void RemoveFromSelection(CBaseObject** slot);
    void UpdateSelectionRect(int x, int y);
    void RebuildSelection(bool closeMenu);
    void CollectCommonSkills();
    void ExecuteSkill(int row);
    // The band part of a mouse move.
    void OnMouseMoveSelection(int x, int y);

    // Members in order.
    CEnvironment* m_pWorld = nullptr;
    // The world that was current before the outermost message, put back at its end.
    CEnvironment* m_pWorldBeforeMessage = nullptr;
    int32_t m_iMessageDepth = 0;
    bool m_bMessageWorldSet = false;
    float m_fZoom = 1.0f;
    int32_t m_iCameraX = 32;
    int32_t m_iCameraY = 16;
    int32_t m_iScrollX = 32;
    int32_t m_iScrollY = 16;
    int32_t m_iLevelWidth = 0;
    int32_t m_iLevelHeight = 0;
    int32_t m_iOrderX = 0;
    int32_t m_iOrderY = 0;
    uint8_t m_bShowOverlay = 1;
    uint8_t m_bFlash = 0;
    int32_t m_iCarsDrawn = 0;
    int32_t m_iHousesDrawn = 0;
    int32_t m_iPersonsDrawn = 0;
    int32_t m_iObjectsDrawn = 0;
    uint8_t m_bInputEnabled = 1;
    uint8_t m_bDragging = 0;
    int32_t m_iDragCameraX = 0;
    int32_t m_iDragCameraY = 0;
    int32_t m_iDragStartX = 0;
    int32_t m_iDragStartY = 0;
    int32_t m_iDragX = 0;
    int32_t m_iDragY = 0;
    CBaseObject** m_pHovered = nullptr;
    CBaseObject** m_pOrderTarget = nullptr;
    int32_t m_iSelected = 0;
    CBaseObject** m_pSelected[kMaxSelected] = {};
    int32_t m_iKeyScroll = 0;
    int32_t m_iScrollDir = 0;
    int32_t m_iEdgeScroll = 0;
    int32_t m_iMouseWorldX = 0;
    int32_t m_iMouseWorldY = 0;
    uint32_t m_dwLastScroll = 0;
    int32_t m_iScrollSpeed = 0;
    uint8_t m_bShift = 0;
    uint8_t m_bCtrl = 0;
    int32_t m_iCommonSkills = 0;
    CSkill* m_pCommonSkills[kMaxCommonSkills] = {};
    // One of the view's widgets; the widget list owns it.
    CSkillMenu* m_pSkillMenu = nullptr;
    std::vector<SRainDrop> m_pRainDrops;
    int32_t m_iAtmoShare[kAtmoBits] = {};
    CSample* m_pAtmoSound[kAtmoBits] = {};

    // The mission tick of the last rain frame, -1 before the first.
    int32_t m_iLastRainTick = -1;
    // Terrain tiles the last frame drew (covered ones are skipped).
    int32_t m_iTilesDrawn = 0;
    // The pointer position for which m_pHovered was found.
    int32_t m_iHoverX = -1;
    int32_t m_iHoverY = -1;

    // The object under a screen point by the frame's own rule (the last object drawn that
    // changes the pixel there), found by the frame's passes up to the units alone;
    // m_pHovered and the hover point take the answer. A click uses it when the pointer
    // moved since the last frame.
    void FindHoveredAt(int x, int y);

    // Steps of Draw, also run alone by the tests: the 35-ms scrolling step, the rain
    // and the ambient loops from the shares of the last terrain.
    void ScrollStep();
    void DrawRain();
    void UpdateAmbientSounds();

private:
    void MarkSeeThrough();
    void DrawFlatPass(uint32_t light, int64_t& pixel);
    void DrawLiquidPass(uint32_t light);
    void DrawLightPass();
    void DrawShadowPass(uint32_t light);
    void DrawMainPass(uint32_t light, int64_t& pixel);
    void DrawScreenTint();
    void DrawHouseInside(CHouse& house, uint32_t light, int64_t& pixel);
    // Draws the masks of the units marked see-through, in drawing order, ahead of the
    // main pass; answers how many.
    int32_t DrawSeeThroughMasks();
    void DrawSeeThroughMask(const CMovedObject& unit, float z);
    void HoverTest(CBaseObject** slot, int64_t& pixel);

    // Set while FindHoveredAt runs the passes: no scrolling, particles, tint, rain, sounds
    // or overlay.
    bool m_bHoverOnly = false;
    // Counts as a world-owning view and as a user of the rain texture.
    bool m_bOwnsMasks = false;
    bool m_bRainUser = false;
};

// The see-through masks shared by the world-owning views: sizes 64, 128, 192, 256.
constexpr int kMaskCount = 4;
constexpr int32_t kMaskSizes[kMaskCount] = {64, 128, 192, 256};
CBlock* GetSeeThroughMask(int index);
// The shared rain texture, null while none could be made.
CTexture* GetRainTexture();

// Points the world's, the skills' and the render preparation's empty seams at the
// current screen's view; every view's constructor calls it.
void InstallGameViewHooks();
// The current screen as a world view, or null.
CGameView* GetCurrentView();
