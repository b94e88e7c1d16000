/*
 * Runs the main menu: it works out which entries are available, turns mouse and key input into a
 * choice for SelectEntry, and draws the entries centred or, once load, save or options was chosen,
 * at the left. m_iChosen picks the layout for drawing and hit testing alike, while m_iHighlight
 * only says where the bar stands. Panels are made by OpenPanel, hidden on closing and removed by
 * the next Update, so a panel can close itself from its own callback. While the quit question is
 * up, it takes mouse and key input before anything else.
 */
#include "Screens/LocMainMenu.h"

#include "Base/BitmapFont.h"
#include "Base/Config.h"
#include "Base/Log.h"
#include "Base/MPGManager.h"
#include "Cursors/Cursors.h"
#include "Mission/BaseMission.h"
#include "Mission/MissionServices.h"
#include "Platform/Messages.h"
#include "Screens/Menu/LoadSavePanels.h"
#include "Screens/Menu/OptionsPanel.h"
#include "Screens/MenuMissionSteps.h"
#include "Screens/ScreenOverlay.h"
#include "Shell/Shell.h"
#include "Sound/CDAudio.h"
#include "Sound/SoundManager.h"
#include "Ui/UIWidget.h"

namespace {
// The order must follow the Entry enum, whose values index this table and m_bEnabled and give each
// entry its row.
const char kEntryTexts[CLocMainMenu::kEntryCount][32] = {
    "Neues Spiel starten", "Einsatz neu starten", "Tutorial",         "Spielstand laden", "Spielstand speichern",
    "Einstellungen",       "Die Macher",          "Zurück zum Spiel", "Programm beenden"};

constexpr uint32_t kKeyReturn = 13;
constexpr uint32_t kKeyEsc = 27;
constexpr float kDepth = 0.9f;
constexpr float kQuitDepth = 0.95f;
// At this disc-audio volume or below, leaving the options silences the track.
constexpr int kSilentCdVolume = 5;

bool Small() { return g_Config.ScreenWidth == 800; }
int Top() { return Small() ? 118 : 150; }
// A picture that is not loaded counts as 0 wide, so the layout sums work without it.
int Width(const CMPGItem* p) { return p ? p->m_iWidth : 0; }

int TextWidth(CBitmapFont* font, const char* text) {
    if (!font)
        return 0;
    STextSize size;
    font->GetTextSize(&size, "%s", text);
    return size.iWidth;
}

void PostQuit() { Platform::PostQuitMessage(0); }
} // namespace

CLocMainMenu::CLocMainMenu() = default;

CLocMainMenu::~CLocMainMenu() {
    FreeStuff();
    // The panels are widgets of the screen; the base deletes them.
}

const char* CLocMainMenu::EntryText(int entry) { return entry >= 0 && entry < kEntryCount ? kEntryTexts[entry] : ""; }

bool CLocMainMenu::Init() {
    CGameView::Init();
    ChooseCursor();
    m_iChosen = -1;
    m_iHighlight = 0;
    UpdateEntryStates();
    return true;
}

bool CLocMainMenu::Activate() {
    HidePanel(m_pLoadPanel, m_bLoadOpen);
    HidePanel(m_pSavePanel, m_bSaveOpen);
    CloseOptionsPanel();
    // No choice means the centred layout, so each visit starts there with the bar on the first
    // entry.
    m_iChosen = -1;
    m_iHighlight = 0;
    // A mission that ended without a result says why here.
    m_sNotice = TakeMissionEndNote();
    UpdateEntryStates();
    ReloadStuff();
    return true;
}

void CLocMainMenu::ChooseCursor() { SetCursor(&g_aCursors[0]); }

void CLocMainMenu::OnDeviceReset() {
    CGameView::OnDeviceReset();
    // This also withdraws an open quit question. ReloadStuff does not fetch its pictures;
    // SelectEntry gets them when Quit is chosen again.
    FreeStuff();
    ReloadStuff();
}

void CLocMainMenu::ReleaseMenuPictures() {
    ReleaseScreenPicture(m_pLogo);
    ReleaseScreenPicture(m_pBackTile);
    ReleaseScreenPicture(m_pBackCentre);
    ReleaseScreenPicture(m_pBackSide);
    ReleaseScreenPicture(m_pSelCentre);
    ReleaseScreenPicture(m_pSelSide);
}

void CLocMainMenu::ReloadStuff() {
    Log(1, "LocMainMenu ReloadStuff");
    // Releasing first keeps a repeated call from holding a second reference to each picture.
    ReleaseMenuPictures();
    m_pLogo = GetScreenPicture("data/logo0", "data/logo0_86");
    m_pBackTile = GetScreenPicture("data/menuback0");
    m_pBackCentre = GetScreenPicture("data/menuback1", "data/menuback1_86");
    m_pBackSide = GetScreenPicture("data/menuback2");
    m_pSelCentre = GetScreenPicture("data/menusel0", "data/menusel0_86");
    m_pSelSide = GetScreenPicture("data/menusel1");
}

void CLocMainMenu::FreeStuff() {
    Log(1, "LocMainMenu FreeStuff");
    ReleaseMenuPictures();
    ReleaseQuitPictures();
}

void CLocMainMenu::ReleaseQuitPictures() {
    // The question goes with its pictures, so it never shows without its buttons.
    m_bQuitAsked = false;
    ReleaseScreenPicture(m_pQuitPic);
    ReleaseScreenPicture(m_pYesPic);
    ReleaseScreenPicture(m_pNoPic);
}

void CLocMainMenu::UpdateEntryStates() {
    const CBaseMission* mission = g_pCurrentMission;
    const bool playing = mission && !mission->m_bTutorial;
    m_bEnabled[kNewGame] = true;
    // The test on playing comes first, so a null mission is never read.
    m_bEnabled[kRestart] = playing && mission->m_iMissionNumber != 100;
    m_bEnabled[kTutorial] = g_pSoundManager && g_pSoundManager->HasDevice();
    m_bEnabled[kLoad] = true;
    // No saving when the menu was opened from the mission end screen. The null test matters:
    // without it, a missing end screen would equal a null previous location.
    m_bEnabled[kSave] = playing && !(g_pLocMissionEnd && g_pPreviousLocation == g_pLocMissionEnd);
    m_bEnabled[kOptions] = true;
    m_bEnabled[kCredits] = true;
    // A tutorial counts here: it can be returned to, though it can be neither restarted nor saved.
    m_bEnabled[kBackToGame] = mission != nullptr;
    m_bEnabled[kQuit] = true;
}

// Only hides the panel and clears its flag; the object stays until DeleteClosedPanel runs in the
// next Update. A null panel is normal, since panels exist only after their entry was chosen.
void CLocMainMenu::HidePanel(CUIWidget* panel, bool& open) {
    if (panel)
        panel->SetVisible(false);
    open = false;
}

void CLocMainMenu::CloseOptionsPanel() {
    HidePanel(m_pOptionsPanel, m_bOptionsOpen);
    // At volume 5 a current track is stopped, at 6 it plays on. The -1 records that no track is
    // current, so closing again does not stop twice.
    if (g_pCDAudio && g_pCDAudio->m_iVolume <= kSilentCdVolume && g_pCDAudio->m_iCurrentTrack != -1) {
        g_pCDAudio->Stop();
        g_pCDAudio->m_iCurrentTrack = -1;
    }
}

void CLocMainMenu::OpenPanel(int entry) {
    // These must be references to the members, not copies: the closing callback below captures
    // them and runs after this function has returned.
    CUIWidget*& panel = entry == kLoad ? m_pLoadPanel : entry == kSave ? m_pSavePanel : m_pOptionsPanel;
    bool& open = entry == kLoad ? m_bLoadOpen : entry == kSave ? m_bSaveOpen : m_bOptionsOpen;
    // A panel that was closed but not yet removed by Update is simply shown again.
    if (!panel) {
        if (entry == kOptions) {
            panel = new COptionsPanel(this);
        } else {
            CSavegamePanel* dialog = entry == kLoad ? static_cast<CSavegamePanel*>(new CLoadGameDialog(this))
                                                    : static_cast<CSavegamePanel*>(new CSaveGameDialog(this));
            // A finished panel closes through the menu, which deletes it at its next update.
            dialog->m_OnClose = [this, &panel, &open] { HidePanel(panel, open); };
            panel = dialog;
        }
        AddWidget(panel);
    }
    panel->SetVisible(true);
    open = true;
}

void CLocMainMenu::SelectEntry(int entry) {
    if (entry < 0 || entry >= kEntryCount)
        return;
    // Set before the entry's action, because this value also selects the layout: load, save and
    // options move the entries to the left, any other choice centres them.
    m_iChosen = entry;
    m_sNotice.clear();
    // Choosing the options again while they are open leaves the panel as it is. The flag test also
    // keeps the quiet-track check from running when no options panel was open.
    if (entry != kOptions && m_bOptionsOpen)
        CloseOptionsPanel();
    // The panels of the other entries close before a new one opens, so one panel at most is open
    // after a choice.
    if (entry != kLoad)
        HidePanel(m_pLoadPanel, m_bLoadOpen);
    if (entry != kSave)
        HidePanel(m_pSavePanel, m_bSaveOpen);
    CLocation* previous = g_pPreviousLocation;
    switch (entry) {
    case kNewGame:
        SwitchScreen(previous ? previous : g_pLocMissionControl);
        StartMissionFromMenu(1);
        break;
    case kRestart:
        if (g_pCurrentMission)
            StartMissionFromMenu(g_pCurrentMission->m_iMissionNumber);
        break;
    case kTutorial:
        // Without its class the running game stays and the menu says why.
        if (!StartTutorialFromMenu(previous ? previous : g_pLocMissionControl))
            m_sNotice = "Das Tutorial ist in dieser Fassung nicht enthalten.";
        break;
    case kLoad:
    case kSave:
    case kOptions:
        OpenPanel(entry);
        break;
    case kCredits:
        SwitchScreen(g_pLocCredits);
        break;
    case kBackToGame:
        // The way back is the screen the menu was opened from. If none is recorded, a running
        // tutorial goes to the game screen and everything else to mission control.
        if (previous)
            SwitchScreen(previous);
        else
            SwitchScreen(IsTutorialRunning() ? g_pLocGame : g_pLocMissionControl);
        break;
    case kQuit:
        // Fetched on the first question and reused until ReleaseQuitPictures drops them; a picture
        // that could not be had is tried again at the next choice.
        if (!m_pQuitPic)
            m_pQuitPic = GetScreenPicture("data/Options/quit");
        if (!m_pYesPic)
            m_pYesPic = GetScreenPicture("data/Options/restarty");
        if (!m_pNoPic)
            m_pNoPic = GetScreenPicture("data/Options/restartn");
        m_bQuitAsked = true;
        break;
    default:
        break;
    }
}

// Takes the pointer by reference and clears it, so that OpenPanel makes a new panel next time
// instead of using the removed one.
void CLocMainMenu::DeleteClosedPanel(CUIWidget*& panel, bool open) {
    if (panel && !open) {
        RemoveWidget(panel);
        panel = nullptr;
    }
}

void CLocMainMenu::Update(bool firstTick) {
    CGameView::Update(firstTick);
    // Removal happens here, after the base update has returned, and never inside a panel's own
    // closing callback.
    DeleteClosedPanel(m_pLoadPanel, m_bLoadOpen);
    DeleteClosedPanel(m_pSavePanel, m_bSaveOpen);
    DeleteClosedPanel(m_pOptionsPanel, m_bOptionsOpen);
    UpdateEntryStates();
}

// Entry 2 has its bar at 118 + 3 + 78 = 199 at width 800, and at 150 + 15 + 100 = 265 otherwise.
int CLocMainMenu::CentredBarTop(int entry) const { return Small() ? Top() + 3 + 39 * entry : Top() + 15 + 50 * entry; }

int CLocMainMenu::EntryAt(int x, int y, bool release) {
    const int t = Top();
    for (int i = 0; i < kEntryCount; ++i) {
        if (!m_bEnabled[i])
            continue;
        int left, right, top, bottom;
        if (IsLeftLayout()) {
            // The left edge is the x at which DrawLeft prints the text, so it differs from entry
            // to entry. With a side picture 300 wide and a text 200 wide it is 150 - 100 - 10 =
            // 40; a bar picture 260 wide then ends the area at 300, or at 260 for a release.
            left = Width(m_pBackSide) / 2 - TextWidth(g_pFontMisc2, EntryText(i)) / 2 - 10;
            right = left + Width(m_pSelSide) - (release ? 40 : 0);
            // Rows are 36 apart. With t = 150, entry 3 covers 273 to 309; both edges are excluded
            // below, so y = 309 belongs to no entry.
            top = t + 15 + 36 * i;
            bottom = t + 51 + 36 * i;
        } else {
            left = g_Config.ScreenWidth / 2 - Width(m_pSelCentre) / 2;
            right = left + Width(m_pSelCentre);
            // At width 800 the bars start 39 apart but are tested 50 high, so neighbours overlap
            // by 11 pixels and the lower index wins. Entry 0 spans 121 to 171 and entry 1 starts
            // at 160: y = 165 gives entry 0, or entry 1 if entry 0 is disabled.
            top = CentredBarTop(i);
            bottom = top + 50;
        }
        if (x > left && x < right && y > top && y < bottom)
            return i;
    }
    return -1;
}

void CLocMainMenu::Draw() {
    if (g_pPreviousLocation)
        DrawScreenUnderneath(this, g_pPreviousLocation, false);
    // Declared after the screen underneath has been drawn, so that only the menu's own drawing
    // falls within its lifetime.
    COverlayDepth overlay;
    TileScreen(m_pBackTile, kDepth);
    if (IsLeftLayout())
        DrawLeft();
    else
        DrawCentred();
    if (!m_sNotice.empty() && g_pFontMisc1) {
        g_pFontMisc1->SetColor(CColor(255, 255, 255, 255));
        g_pFontMisc1->Print(g_Config.ScreenWidth / 2 - TextWidth(g_pFontMisc1, m_sNotice.c_str()) / 2,
                            g_Config.ScreenHeight - 40, "%s", m_sNotice.c_str());
    }
    // Drawn last, so that the question lies over the entries and the notice.
    if (m_bQuitAsked)
        DrawQuitQuestion();
}

void CLocMainMenu::DrawCentred() {
    const int w = g_Config.ScreenWidth, t = Top();
    if (m_pLogo)
        m_pLogo->Draw(w / 2 - m_pLogo->m_iWidth / 2, 0, kDepth);
    const int x0 = w / 2 - Width(m_pBackCentre) / 2;
    const int centre = x0 + Width(m_pBackCentre) / 2;
    if (m_pBackCentre)
        m_pBackCentre->Draw(x0, t, kDepth);
    // The bar goes before the texts, which are printed over it.
    if (m_pSelCentre)
        m_pSelCentre->Draw(centre - m_pSelCentre->m_iWidth / 2, CentredBarTop(m_iHighlight), kDepth);
    for (int i = 0; i < kEntryCount; ++i) {
        // In this layout the font shows whether an entry is enabled; DrawLeft uses one font and
        // changes its colour instead.
        CBitmapFont* font = m_bEnabled[i] ? g_pFontMenu3 : g_pFontMenu2;
        if (!font)
            continue;
        font->SetColor(CColor(255, 255, 255, 255));
        // The text starts slightly above the bar of its row: 3 pixels at width 800 (t against t +
        // 3), 5 otherwise (t + 10 against t + 15).
        int y = Small() ? t + 39 * i : t + 10 + 50 * i;
        font->Print(centre - TextWidth(font, EntryText(i)) / 2, y, "%s", EntryText(i));
    }
}

void CLocMainMenu::DrawLeft() {
    const int t = Top();
    const int p = Width(m_pBackSide);
    if (m_pBackSide)
        m_pBackSide->Draw(10, t, kDepth);
    // The bar starts 10 pixels above the text of its row, t + 5 against t + 15, and both step by
    // 36. Changing the spacing means changing EntryAt too.
    if (m_pSelSide)
        m_pSelSide->Draw(p / 2 - m_pSelSide->m_iWidth / 2 - 10, t + 5 + 36 * m_iHighlight, kDepth);
    CBitmapFont* font = g_pFontMisc2;
    if (!font)
        return;
    for (int i = 0; i < kEntryCount; ++i) {
        if (i == m_iChosen)
            font->SetColor(CColor(0, 255, 255, 255));
        else if (m_bEnabled[i])
            font->SetColor(CColor(255, 255, 255, 255));
        else
            font->SetColor(CColor(0, 0, 0, 128));
        font->Print(p / 2 - TextWidth(font, EntryText(i)) / 2 - 10, t + 15 + 36 * i, "%s", EntryText(i));
    }
    // The font is shared, so the colour of the last row must not stay behind for the next text
    // printed with it.
    font->SetColor(CColor(255, 255, 255, 255));
}

void CLocMainMenu::DrawQuitQuestion() {
    TileScreen(m_pBackTile, kQuitDepth);
    // Without this picture there is nothing to place the buttons by, and QuitPictureHit refuses
    // every click as well; the question can still be answered by key.
    if (!m_pQuitPic)
        return;
    const int qx = g_Config.ScreenWidth / 2 - m_pQuitPic->m_iWidth / 2;
    const int qy = g_Config.ScreenHeight / 2 - m_pQuitPic->m_iHeight / 2;
    m_pQuitPic->Draw(qx, qy, kQuitDepth);
    if (m_pYesPic)
        m_pYesPic->Draw(qx + 285, qy + 210, kQuitDepth);
    if (m_pNoPic)
        m_pNoPic->Draw(qx + 393, qy + 210, kQuitDepth);
}

// Repeats the placing done in DrawQuitQuestion, so dx (285 for yes, 393 for no) and the 210 must
// match there. With a question picture 430 wide on a screen 1024 wide, yes starts at 512 - 215 +
// 285 = 582. Left and top edges count as hits, right and bottom edges do not.
bool CLocMainMenu::QuitPictureHit(CMPGItem* picture, int dx, int x, int y) const {
    if (!picture || !m_pQuitPic)
        return false;
    const int px = g_Config.ScreenWidth / 2 - m_pQuitPic->m_iWidth / 2 + dx;
    const int py = g_Config.ScreenHeight / 2 - m_pQuitPic->m_iHeight / 2 + 210;
    return x >= px && x < px + picture->m_iWidth && y >= py && y < py + picture->m_iHeight;
}

bool CLocMainMenu::OnMouseMove(int x, int y) {
    if (m_bQuitAsked)
        return true;
    int entry = EntryAt(x, y, false);
    // Off the entries the highlight stays where it was, so the keys go on from there.
    if (entry >= 0)
        m_iHighlight = entry;
    return true;
}

bool CLocMainMenu::OnLButtonUp(int x, int y) {
    if (m_bQuitAsked) {
        if (QuitPictureHit(m_pYesPic, 285, x, y))
            PostQuit();
        else if (QuitPictureHit(m_pNoPic, 393, x, y))
            m_bQuitAsked = false;
        // Clicks beside both buttons are swallowed, so the entries under the question cannot be
        // chosen.
        return true;
    }
    int entry = EntryAt(x, y, true);
    if (entry >= 0)
        SelectEntry(entry);
    return true;
}

// Steps over disabled entries and wraps at both ends. The loop tries each entry at most once, the
// starting one last, so it ends even if nothing is enabled and then leaves the highlight alone.
void CLocMainMenu::MoveHighlight(int step) {
    int entry = m_iHighlight;
    for (int n = 0; n < kEntryCount; ++n) {
        // Adding the count keeps the remainder from going negative: from entry 0 with step -1 this
        // gives (0 - 1 + 9) % 9 = 8.
        entry = (entry + step + kEntryCount) % kEntryCount;
        if (m_bEnabled[entry]) {
            m_iHighlight = entry;
            return;
        }
    }
}

bool CLocMainMenu::OnKeyDown(uint32_t key) {
    if (m_bQuitAsked) {
        if (key == kKeyEsc)
            m_bQuitAsked = false;
        else if (key == kKeyReturn)
            PostQuit();
        return true;
    }
    // Handled before the panels, so Esc leaves the menu even with a panel open and is swallowed
    // when there is no game to go back to.
    if (key == kKeyEsc) {
        if (m_bEnabled[kBackToGame])
            SelectEntry(kBackToGame);
        return true;
    }
    // An open panel gets all remaining keys; the arrows and Return move and choose entries only
    // when no panel is open.
    if (m_bLoadOpen && m_pLoadPanel)
        return m_pLoadPanel->OnKeyDown(key);
    if (m_bSaveOpen && m_pSavePanel)
        return m_pSavePanel->OnKeyDown(key);
    if (m_bOptionsOpen && m_pOptionsPanel)
        return m_pOptionsPanel->OnKeyDown(key);
    if (key == kKeyReturn)
        SelectEntry(m_iHighlight);
    else if (key == kKeyUp)
        MoveHighlight(-1);
    else if (key == kKeyDown)
        MoveHighlight(1);
    return true;
}

bool CLocMainMenu::OnChar(uint32_t ch) {
    if (!m_bQuitAsked)
        return false;
    if (ch == 'j') {
        PostQuit();
        return true;
    }
    if (ch == 'n') {
        m_bQuitAsked = false;
        return true;
    }
    return false;
}

// The unchecked casts depend on OpenPanel, which puts a CLoadGameDialog into m_pLoadPanel and a
// COptionsPanel into m_pOptionsPanel.
bool CLocMainMenu::OnWidgetCommand(CUIWidget* widget) {
    if (m_bLoadOpen && m_pLoadPanel)
        return static_cast<CLoadGameDialog*>(m_pLoadPanel)->OnButton(widget);
    if (m_bSaveOpen && m_pSavePanel)
        return false;
    if (m_bOptionsOpen && m_pOptionsPanel)
        return static_cast<COptionsPanel*>(m_pOptionsPanel)->OnCheckBox(widget);
    return false;
}
