#pragma once
#include "Screens/Base/BaseDialog.h"
#include "Ui/UIAlphaMask.h"

#include <cstdint>
#include <memory>

class CBlock;
class CCar;
class CCarType;
class CLocBase;
class CMPGItem;
struct CUnitRecord;

// The modal dialog of the base screen in which the player buys a flight of the
// fire-fighting plane and picks its target on the mission map. While it is open the
// base screen hides its own world and the dialog draws the game screen's world into a
// 320 x 240 window over a snapshot of the screen; the arrow pad and the arrow keys
// scroll the game view, a click in the window sets the target. OK reports to the base
// screen's OnWidgetCommand, which dispatches the plane with the target.
class CBasePlaneDialog : public CBaseDialog {
public:
    // Map window, relative to the dialog.
    static constexpr int kMapX = 275, kMapY = 64, kMapWidth = 320, kMapHeight = 240;
    // Navigation pad, relative to the dialog.
    static constexpr int kPadX = 185, kPadY = 50;
    // One scrolling step of the game view per tick.
    static constexpr int32_t kScrollStep = 20;

    enum EDirection : int32_t { kUp = 0, kDown = 1, kRight = 2, kLeft = 3, kNone = 5 };

    explicit CBasePlaneDialog(CLocBase* owner);
    ~CBasePlaneDialog() override;

    void Draw() override;
    bool OnLButtonDown(int x, int y) override;
    bool OnLButtonUp(int x, int y) override;
    bool OnRButtonDown(int x, int y) override;
    bool OnRButtonUp(int x, int y) override;
    bool OnMButtonDown(int, int) override { return false; }
    bool OnMButtonUp(int, int) override { return false; }
    bool OnMouseMove(int x, int y) override;
    bool OnKeyDown(uint32_t key) override;
    bool OnKeyUp(uint32_t key) override;
    bool OnChar(uint32_t) override { return false; }
    bool Update(bool firstTick) override;
    bool OnLButtonDblClk(int, int) override { return false; }
    bool OnMouseWheel(uint32_t) override { return false; }
    void OnDeviceReset() override {}

    // Opens the dialog for the plane: centred, snapshot taken, base world hidden, price
    // charged, the target at the centre of the game screen's view.
    void Open(const SObjectHandle& vehicle);
    // Closes without refund: snapshot freed, base world shown again.
    void Close() override;
    // OK or Enter: closed, then the base screen's OnWidgetCommand.
    void Confirm();

    // The screen as it was at Open; none while closed.
    std::unique_ptr<CBlock> m_pBackground;
    CMPGItem* m_pTargetSign = nullptr;
    CMPGItem* m_pNav = nullptr;
    // By direction: up, down, right, left.
    CMPGItem* m_apNavHover[4] = {};
    CMPGItem* m_apNavPressed[4] = {};
    // A mask whose picture could not be read is none and never hits.
    std::unique_ptr<CUIAlphaMask> m_apArrowMasks[4];
    // World point of the target.
    int32_t m_iTargetX = 0;
    int32_t m_iTargetY = 0;
    int32_t m_iDirection = kNone;
    // The view scrolls in the chosen direction.
    bool m_bMoving = false;

private:
    bool InsideMap(int rx, int ry) const;
    void DrawMap();
    void DrawTexts();
};
