#pragma once
#include "Ui/UIWidget.h"
#include "World/Savegame.h"

#include <cstdint>
#include <functional>
#include <memory>

class CBlock;
class CMPGItem;
class CUIButton;

// What both panels share: the slot table, the background and the geometry that
// centres it on the screen, and how a finished panel tells the menu to close it.
class CSavegamePanel : public CUIContainer {
public:
    explicit CSavegamePanel(CLocation* owner);
    ~CSavegamePanel() override;

    // The menu hides the panel and clears its open flag; set by whoever made it.
    std::function<void()> m_OnClose;

    int32_t OriginX() const;
    int32_t OriginY() const;
    // Valid slot j of the chosen row is hit in [x0 + 86, x0 + 578) by [y0 + 127 + 65 j, y0 + 187 + 65 j).
    int32_t HitSlot(int x, int y) const;

protected:
    void Close();
    void ReadRowThumbnails(int32_t row);
    void SetStatus(const char* text);

public:
    CSaveSlotTable* m_pSlots = nullptr;
    CMPGItem* m_pBack = nullptr;
    char m_szStatus[256] = {};
};

// Lists the 25 campaign rows; loads a slot of the chosen row, restarts its mission or
// replays its intro video.
class CLoadGameDialog : public CSavegamePanel {
public:
    explicit CLoadGameDialog(CLocation* owner);

    void Draw() override;
    bool OnLButtonDown(int x, int y) override;
    bool OnMouseMove(int x, int y) override;
    bool OnLButtonDblClk(int x, int y) override;
    // The menu hands on the button that reported a press.
    bool OnButton(CUIWidget* widget);

    CUIButton* m_pLoadButton = nullptr;
    CUIButton* m_pRestartButton = nullptr;
    CUIButton* m_pVideoButton = nullptr;
    int32_t m_iRow = -1;
    int32_t m_iSlot = 0;
    int32_t m_iPrevSlot = -1;
    uint32_t m_dwSlotTime = 0;
};

// Names and saves a game in the current mission's row.
class CSaveGameDialog : public CSavegamePanel {
public:
    explicit CSaveGameDialog(CLocation* owner);
    ~CSaveGameDialog() override;

    void Draw() override;
    bool OnLButtonDown(int x, int y) override;
    bool OnKeyDown(uint32_t key) override;
    bool OnChar(uint32_t ch) override;

    int32_t m_iSlot = -1;
    int32_t m_iRow = -1;
    int32_t m_iMission = 0;
    bool m_bNaming = false;
    char m_szName[64] = {};
    bool m_bCaretOn = false;
    std::unique_ptr<CBlock> m_pThumb;
};
