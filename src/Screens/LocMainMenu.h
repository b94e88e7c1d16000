#pragma once
#include "Screens/View/GameView.h"

#include <cstdint>
#include <string>

class CMPGItem;
class CUIWidget;

// Screen 1: the nine entries of the main menu, drawn over the screen it was opened
// from. Choosing the load, save or options entry moves the entries to a panel at the
// left, where that entry's panel opens beside them.
class CLocMainMenu : public CGameView {
public:
    static constexpr int kEntryCount = 9;
    enum Entry : int32_t {
        kNewGame = 0,
        kRestart = 1,
        kTutorial = 2,
        kLoad = 3,
        kSave = 4,
        kOptions = 5,
        kCredits = 6,
        kBackToGame = 7,
        kQuit = 8,
    };

    CLocMainMenu();
    ~CLocMainMenu() override;

    bool Init() override;
    bool Activate() override;
    bool Deactivate() override {
        FreeStuff();
        return true;
    }
    void Draw() override;
    void Update(bool firstTick) override;
    bool OnMouseMove(int x, int y) override;
    // The menu acts on the release; a press starts no selection band, so it never
    // blocks the panels' widgets.
    bool OnLButtonDown(int, int) override { return true; }
    bool OnLButtonUp(int x, int y) override;
    bool OnKeyDown(uint32_t key) override;
    bool OnChar(uint32_t ch) override;
    bool OnWidgetCommand(CUIWidget* widget) override;
    void OnDeviceReset() override;
    void ChooseCursor() override;
    void FreeStuff() override;
    void ReloadStuff() override;

    void UpdateEntryStates();
    void SelectEntry(int entry);
    void CloseOptionsPanel();

    // The entry under the point, or -1; a release in the left layout has a narrower area.
    int EntryAt(int x, int y, bool release);
    bool IsLeftLayout() const { return m_iChosen == kLoad || m_iChosen == kSave || m_iChosen == kOptions; }
    static const char* EntryText(int entry);

    CMPGItem* m_pLogo = nullptr;
    CMPGItem* m_pBackTile = nullptr;
    CMPGItem* m_pBackCentre = nullptr;
    CMPGItem* m_pBackSide = nullptr;
    CMPGItem* m_pSelCentre = nullptr;
    CMPGItem* m_pSelSide = nullptr;
    int32_t m_iChosen = -1;
    int32_t m_iHighlight = 0;
    bool m_bEnabled[kEntryCount] = {};
    // The panels are made on demand and deleted by the next update once closed; while
    // no panel of an entry exists, choosing it only moves the entries to the left.
    CUIWidget* m_pLoadPanel = nullptr;
    CUIWidget* m_pSavePanel = nullptr;
    CUIWidget* m_pOptionsPanel = nullptr;
    bool m_bQuitAsked = false;
    CMPGItem* m_pQuitPic = nullptr;
    CMPGItem* m_pYesPic = nullptr;
    CMPGItem* m_pNoPic = nullptr;
    // A line under the entries saying why the chosen entry did nothing; empty for none.
    std::string m_sNotice;
    bool m_bLoadOpen = false;
    bool m_bSaveOpen = false;
    bool m_bOptionsOpen = false;

private:
    void DrawCentred();
    void DrawLeft();
    void DrawQuitQuestion();
    void OpenPanel(int entry);
    void HidePanel(CUIWidget* panel, bool& open);
    void DeleteClosedPanel(CUIWidget*& panel, bool open);
    void ReleaseQuitPictures();
    void ReleaseMenuPictures();
    bool QuitPictureHit(CMPGItem* picture, int dx, int x, int y) const;
    // The top of the highlight bar (centred layout) of an entry.
    int CentredBarTop(int entry) const;
    void MoveHighlight(int step);
};
