/*
 * Lets the player load, restart or save campaign games from a table of saved slots. The base panel
 * scans the slots once when built, finds which slot a point hits and reads thumbnails for one row
 * at a time. The load panel keeps a chosen row and slot that clicks change, and acts on them when
 * the menu passes a button to OnButton. The save panel works in the current mission's row: a click
 * picks a slot, OnChar collects the name, and Return writes the game. A load, restart or save that
 * goes ahead calls Close before the screen changes.
 */
#include "Screens/Menu/LoadSavePanels.h"

#include "Base/BitmapFont.h"
#include "Base/Block.h"
#include "Base/Config.h"
#include "Base/Direct3d.h"
#include "Base/Draw2D.h"
#include "Base/MPGManager.h"
#include "Mission/BaseMission.h"
#include "Platform/Clock.h"
#include "Screens/Menu/MenuLinks.h"
#include "Shell/Shell.h"
#include "Sound/VideoPlayer.h"
#include "Ui/Location.h"
#include "Ui/UIButton.h"
#include "Ui/UIDraw.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// One less than the size of m_szName, which leaves room for the closing zero.
constexpr int32_t kMaxName = 63;
constexpr int32_t kMaxNameWidth = 393;

// The text goes through "%s", so a percent sign in a name the player typed is printed and not
// taken as a format.
void PrintIn(CBitmapFont* font, uint32_t argb, int x, int y, const char* text) {
    if (!font || !text)
        return;
    font->SetColor(CColor::FromARGB(argb));
    font->Print(x, y, "%s", text);
}

// Gives -1 without a mission. Users of the row therefore check it against 0 and kSaveRows before
// they index the table.
int32_t CurrentCampaignRow() { return g_pCurrentMission ? GetCampaignIndex(g_pCurrentMission->m_iMissionNumber) : -1; }

// Mission 13 is played from the game screen; every other mission returns to mission control.
void ReturnToMission() {
    CLocation* next =
        g_pCurrentMission && g_pCurrentMission->m_iMissionNumber == 13 ? g_pLocGame : g_pLocMissionControl;
    if (next)
        SwitchScreen(next);
}

const char* LoadFailureText(ESavegameFailure failure) {
    switch (failure) {
    case ESavegameFailure::Obsolete:
        return "Spielstand einer anderen Version, nicht geladen";
    case ESavegameFailure::Damaged:
        return "Spielstand beschädigt, nicht geladen";
    case ESavegameFailure::UnknownMission:
        return "Einsatz des Spielstands unbekannt, nicht geladen";
    default:
        return "Spielstand konnte nicht gelesen werden";
    }
}

} // namespace

// ---- shared ----

CSavegamePanel::CSavegamePanel(CLocation* owner) : CUIContainer(owner, 0, 0) {
    // Filled once for the life of the panel and deleted with it; a successful save updates its
    // slot by hand instead of scanning again.
    m_pSlots = new CSaveSlotTable();
    m_pSlots->Scan();
    if (g_pMPGManager)
        m_pBack = g_pMPGManager->Get("data/load0", false);
}

CSavegamePanel::~CSavegamePanel() {
    delete m_pSlots;
    if (m_pBack && g_pMPGManager)
        g_pMPGManager->Release(m_pBack);
}

// Centres the background and then shifts right by 104. A picture 600 wide on a 1024 wide screen
// gives 512 - 300 + 104 = 316. Without a picture its width counts as 0.
int32_t CSavegamePanel::OriginX() const {
    return g_Config.ScreenWidth / 2 - (m_pBack ? m_pBack->m_iWidth : 0) / 2 + 104;
}

int32_t CSavegamePanel::OriginY() const { return g_Config.ScreenHeight / 2 - (m_pBack ? m_pBack->m_iHeight : 0) / 2; }

// Tells which slot's box holds the point, whether or not that slot has a saved game; callers that
// need one test m_bValid themselves. Each box is 60 high with 5 free below it: y0 + 200 falls in
// slot 1 (192 to 251), while y0 + 190 hits none.
int32_t CSavegamePanel::HitSlot(int x, int y) const {
    const int x0 = OriginX(), y0 = OriginY();
    if (x < x0 + 86 || x >= x0 + 578)
        return -1;
    for (int32_t j = 0; j < kSaveSlotsPerRow; ++j)
        if (y >= y0 + 127 + 65 * j && y < y0 + 187 + 65 * j)
            return j;
    return -1;
}

// The callback may hide the panel but must not delete it: a restart still reads m_iRow after
// closing.
void CSavegamePanel::Close() {
    if (m_OnClose)
        m_OnClose();
}

void CSavegamePanel::ReadRowThumbnails(int32_t row) {
    // Both constructors pass the current mission's row, which is -1 without a mission.
    if (row < 0 || row >= kSaveRows)
        return;
    for (int32_t j = 0; j < kSaveSlotsPerRow; ++j) {
        CSaveSlot& slot = m_pSlots->At(row, j);
        // A slot that already has its thumbnail is skipped, so choosing a row again does not read
        // those files a second time.
        if (slot.m_bValid && !slot.m_pThumbnail)
            slot.m_pThumbnail = ReadSaveThumbnail(slot.m_pPath);
    }
}

// Text longer than 255 characters is cut to fit, and the result stays zero terminated.
void CSavegamePanel::SetStatus(const char* text) { std::snprintf(m_szStatus, sizeof m_szStatus, "%s", text); }

// ---- load panel ----

CLoadGameDialog::CLoadGameDialog(CLocation* owner) : CSavegamePanel(owner) {
    // Opens on the current mission's row even if nothing is saved there, so its video and restart
    // can be reached. Slot 0 starts as the chosen one and may be empty.
    m_iRow = CurrentCampaignRow();
    m_dwSlotTime = Platform::Clock::GetTickCount();
    const int x0 = OriginX(), y0 = OriginY();
    m_pLoadButton = new CUIButton(owner, x0 + 120, y0 + 65, "data/loadsave/load", false);
    m_pVideoButton = new CUIButton(owner, x0 + 235, y0 + 65, "data/loadsave/video", false);
    m_pRestartButton = new CUIButton(owner, x0 + 410, y0 + 65, "data/loadsave/restart", false);
    AddChild(m_pLoadButton);
    AddChild(m_pVideoButton);
    AddChild(m_pRestartButton);
    ReadRowThumbnails(m_iRow);
}

void CLoadGameDialog::Draw() {
    SetDepthTest(false);
    const int x0 = OriginX(), y0 = OriginY();
    if (m_pBack)
        m_pBack->Draw(x0, y0, 0.9f);
    for (int32_t i = 0; i < kSaveRows; ++i) {
        const int y = y0 + 2 + 22 * i;
        if (i == m_iRow) {
            // With no texture set, the fill shows as plain colour.
            g_Direct3d.SetTextureCached(0, nullptr);
            FillRect2D(0x8000FFFFu, x0 + 4, y, x0 + 80, y + 22, 0.9f);
        }
        if (g_pFontMisc3) {
            // Rows with saved games are printed in opaque white, empty ones in half transparent
            // black.
            g_pFontMisc3->SetColor(CColor::FromARGB(m_pSlots->m_aiRowCounts[i] > 0 ? 0xFFFFFFFFu : 0x80000000u));
            g_pFontMisc3->Print(x0 + 25, y, "- %02i -", i + 1);
        }
    }
    PrintIn(g_pFontBrief, 0xFFFFFFFFu, x0 + 86, y0 + 564, m_szStatus);
    if (m_iRow < 0 || m_iRow >= kSaveRows) {
        // The depth test was switched off at the top and has to come back on at this early exit
        // too.
        SetDepthTest(true);
        return;
    }
    PrintIn(g_pFontMisc3, 0xFFFFFFFFu, x0 + 90, y0 + 27, MissionTitleOf(kCampaignOrder[m_iRow]));
    // Unsigned subtraction keeps the elapsed time right even when the tick counter wraps past
    // zero.
    const uint32_t elapsed = Platform::Clock::GetTickCount() - m_dwSlotTime;
    for (int32_t j = 0; j < kSaveSlotsPerRow; ++j) {
        CSaveSlot& slot = m_pSlots->At(m_iRow, j);
        if (!slot.m_bValid)
            continue;
        const int y = y0 + 127 + 69 * j;
        auto glow = [&](uint32_t topLeftAlpha, uint32_t otherAlpha) {
            const uint32_t rgb = 0x0040A0FFu;
            const uint32_t corners[4] = {topLeftAlpha << 24 | rgb, otherAlpha << 24 | rgb, otherAlpha << 24 | rgb,
                                         otherAlpha << 24 | rgb};
            g_Direct3d.SetTextureCached(0, nullptr);
            FillQuad2D(corners, x0 + 86, y, x0 + 578, y + 60, 0.9f);
        };
        // The slot just left fades at its first corner from 128 to 0 over 512 ms; after 200 ms it
        // is 128 - 50 = 78. The other three corners stay at 16.
        if (j == m_iPrevSlot)
            glow(128 - std::min<uint32_t>(elapsed / 4, 128), 16);
        if (j == m_iSlot) {
            // The newly chosen slot brightens evenly and reaches its full 128 after 128 ms.
            const uint32_t a = std::min<uint32_t>(elapsed, 128);
            glow(a, a);
        }
        PrintIn(g_pFontMisc2, 0xFFFFFFFFu, x0 + 171, y + 4, slot.m_pDescription ? slot.m_pDescription->c_str() : "");
        if (slot.m_pThumbnail)
            slot.m_pThumbnail->Draw(0, x0 + 88, y + 2, 0.0f, 1.0f);
    }
    DrawChildren();
    SetDepthTest(true);
}

bool CLoadGameDialog::OnMouseMove(int x, int y) {
    // Each move clears the line first, so the reason for a failed load stays readable until the
    // mouse moves.
    SetStatus(" ");
    const int x0 = OriginX(), y0 = OriginY();
    if (x < x0 + 6 || x >= x0 + 76)
        return false;
    // Rows are 22 high: a point at y0 + 50 gives 46 / 22 = 2, the row printed as 03.
    const int row = (y - y0 - 4) / 22;
    if (row < 0 || row >= kSaveRows)
        return false;
    if (m_pSlots->m_aiRowCounts[row] > 0)
        SetStatus(MissionTitleOf(kCampaignOrder[row]));
    return true;
}

bool CLoadGameDialog::OnLButtonDown(int x, int y) {
    const int x0 = OriginX(), y0 = OriginY();
    // Slots are tried before the row list; a click on an empty slot falls through to the list test
    // below.
    if (m_iRow >= 0 && m_iRow < kSaveRows) {
        const int32_t j = HitSlot(x, y);
        if (j >= 0 && m_pSlots->At(m_iRow, j).m_bValid) {
            // Clicking the chosen slot again keeps the running fade instead of starting it over.
            if (j != m_iSlot) {
                m_iPrevSlot = m_iSlot;
                m_iSlot = j;
                m_dwSlotTime = Platform::Clock::GetTickCount();
            }
            return true;
        }
    }
    if (x < x0 || x >= x0 + 76)
        return false;
    for (int32_t i = 0; i < kSaveRows; ++i) {
        // A row without saved games cannot be picked here. A row that is picked starts at slot 0
        // and has its thumbnails read now, not when the panel opens.
        if (y >= y0 + 2 + 22 * i && y < y0 + 24 + 22 * i && m_pSlots->m_aiRowCounts[i] > 0) {
            m_iRow = i;
            m_iSlot = 0;
            ReadRowThumbnails(i);
            return true;
        }
    }
    return false;
}

bool CLoadGameDialog::OnLButtonDblClk(int x, int y) {
    if (m_iRow < 0 || m_iRow >= kSaveRows)
        return false;
    // The slot is checked but not selected here: what gets loaded is m_iSlot, as set by an earlier
    // OnLButtonDown.
    const int32_t j = HitSlot(x, y);
    if (j < 0 || !m_pSlots->At(m_iRow, j).m_bValid)
        return false;
    // Pressed where the button is, so it reports to the menu as a click would; a button
    // whose corner is transparent reports directly.
    const int bx = m_pLoadButton->GetX(), by = m_pLoadButton->GetY();
    const bool pressed = m_pLoadButton->OnLButtonDown(bx, by) && m_pLoadButton->OnLButtonUp(bx, by);
    if (!pressed && m_pOwner)
        m_pOwner->OnWidgetCommand(m_pLoadButton);
    return true;
}

bool CLoadGameDialog::OnButton(CUIWidget* widget) {
    // Guards the table lookup below, and with it the video and restart buttons, which need a valid
    // row but no saved game.
    if (m_iRow < 0 || m_iRow >= kSaveRows || m_iSlot < 0 || m_iSlot >= kSaveSlotsPerRow)
        return false;
    CSaveSlot& slot = m_pSlots->At(m_iRow, m_iSlot);
    // On an empty slot the load button matches none of the cases, and the method returns false.
    if (widget == m_pLoadButton && slot.m_bValid) {
        // Screens change only after a load that worked; else the menu stays and says why.
        if (!LoadGame(slot.m_pPath.c_str(), true)) {
            SetStatus(LoadFailureText(GetLastSavegameFailure()));
            return true;
        }
        Close();
        ReturnToMission();
        return true;
    }
    if (widget == m_pVideoButton) {
        // The panel stays open, so the player comes back to the same row after the video.
        PlayVideo(CampaignIdOf(m_iRow));
        return true;
    }
    if (widget == m_pRestartButton) {
        Close();
        RestartMission(kCampaignOrder[m_iRow]);
        return true;
    }
    return false;
}

// ---- save panel ----

CSaveGameDialog::CSaveGameDialog(CLocation* owner) : CSavegamePanel(owner) {
    // Kept for the title alone; where the game is saved follows from m_iRow.
    m_iMission = g_pCurrentMission ? g_pCurrentMission->m_iMissionNumber : 0;
    m_iRow = CurrentCampaignRow();
    SetStatus("Spielstand zum Speichern auswählen");
    // Captured once while the panel is being built, then shown beside the name being typed.
    std::vector<uint32_t> pixels = CaptureSaveThumbnail();
    m_pThumb = std::make_unique<CBlock>(1);
    m_pThumb->CreateFrameFromBuffer(0, kThumbnailWidth, kThumbnailHeight, false, pixels.data());
    ReadRowThumbnails(m_iRow);
}

// Defined here because CBlock is only declared in the header, and unique_ptr needs the full type
// to delete it.
CSaveGameDialog::~CSaveGameDialog() = default;

void CSaveGameDialog::Draw() {
    SetDepthTest(false);
    const int x0 = OriginX(), y0 = OriginY();
    if (m_pBack)
        m_pBack->Draw(x0, y0, 0.9f);
    if (m_iRow < 0 || m_iRow >= kSaveRows) {
        SetDepthTest(true);
        return;
    }
    // The caret blinks in a 300 ms cycle: tick 1000 leaves 100 and hides it, tick 1100 leaves 200
    // and shows it.
    m_bCaretOn = Platform::Clock::GetTickCount() % 300 > 150;
    PrintIn(g_pFontMisc3, 0xFFFFFFFFu, x0 + 90, y0 + 27, MissionTitleOf(m_iMission));
    for (int32_t j = 0; j < kSaveSlotsPerRow; ++j) {
        const int y = y0 + 131 + 69 * j;
        CSaveSlot& slot = m_pSlots->At(m_iRow, j);
        // While a slot is being named, the typed text and the new thumbnail take the place of its
        // old entry.
        if (m_bNaming && j == m_iSlot) {
            PrintIn(g_pFontMisc2, 0xFFFF0000u, x0 + 171, y, m_szName);
            if (m_pThumb)
                m_pThumb->Draw(0, x0 + 88, y - 2, 0.0f, 1.0f);
            if (m_bCaretOn && g_pFontMisc2) {
                STextSize size;
                g_pFontMisc2->GetTextSize(&size, "%s", m_szName);
                // The caret stands right behind the measured text and is two lines, so two pixels,
                // wide.
                const int cx = x0 + 171 + size.iWidth;
                const int bottom = y + g_pFontMisc2->GetHeight() - 1;
                g_Direct3d.SetTextureCached(0, nullptr);
                DrawLine2D(0xFFFFFFFFu, cx, y + 1, cx, bottom, 0.9f);
                DrawLine2D(0xFFFFFFFFu, cx + 1, y + 1, cx + 1, bottom, 0.9f);
            }
        } else if (slot.m_bValid) {
            PrintIn(g_pFontMisc2, 0xFFFFFFFFu, x0 + 171, y, slot.m_pDescription ? slot.m_pDescription->c_str() : "");
            if (slot.m_pThumbnail)
                slot.m_pThumbnail->Draw(0, x0 + 88, y - 2, 0.0f, 1.0f);
        } else {
            PrintIn(g_pFontMisc2, 0xFFFFFFFFu, x0 + 171, y, "---");
        }
    }
    PrintIn(g_pFontBrief, 0xFFFFFFFFu, x0 + 86, y0 + 564, m_szStatus);
    DrawChildren();
    SetDepthTest(true);
}

bool CSaveGameDialog::OnLButtonDown(int x, int y) {
    if (m_iRow < 0 || m_iRow >= kSaveRows)
        return false;
    const int32_t j = HitSlot(x, y);
    if (j < 0)
        return false;
    // A second click on the same slot keeps the name typed so far; another slot starts with an
    // empty one.
    if (j != m_iSlot) {
        m_iSlot = j;
        m_bNaming = true;
        m_szName[0] = 0;
        SetStatus("Spielstand benennen, Speichern mit Return, Abbruch mit Esc");
    }
    return true;
}

bool CSaveGameDialog::OnKeyDown(uint32_t key) {
    if (key == 27 && m_bNaming) {
        m_bNaming = false;
        // Forgetting the slot lets a click on the same one start the naming again.
        m_iSlot = -1;
        return true;
    }
    return false;
}

bool CSaveGameDialog::OnChar(uint32_t ch) {
    if (m_iRow < 0 || m_iRow >= kSaveRows || !m_bNaming)
        return false;
    const size_t length = std::strlen(m_szName);
    switch (ch) {
    case 8:
        if (length > 0)
            m_szName[length - 1] = 0;
        return false;
    case 13: {
        SetStatus(" ");
        // Cleared ahead of the save and set again if it fails, so the typed name is still there
        // for another try.
        m_bNaming = false;
        // The slot keeps its old description unless the game was really written.
        if (!SaveGame(GetSlotPath(m_iRow, m_iSlot).c_str(), true, m_szName)) {
            SetStatus("Spielstand wurde nicht gespeichert");
            m_bNaming = true;
            return false;
        }
        CSaveSlot& slot = m_pSlots->At(m_iRow, m_iSlot);
        // Brings the table in line with the file just written, as the slots are not scanned again.
        slot.SetDescription(m_szName);
        slot.m_bValid = 1;
        Close();
        ReturnToMission();
        return false;
    }
    case 27:
        m_bNaming = false;
        SetStatus(" ");
        return false;
    default:
        break;
    }
    // Drops the remaining control characters; backspace, Return and Esc were handled above.
    if (ch < 32)
        return false;
    if (length >= static_cast<size_t>(kMaxName))
        return false;
    STextSize size;
    if (g_pFontMisc2)
        g_pFontMisc2->GetTextSize(&size, "%s", m_szName);
    // The width measured is that of the name before the new character, so typing stops once the
    // name has reached 393 pixels.
    if (size.iWidth < kMaxNameWidth) {
        m_szName[length] = static_cast<char>(ch);
        m_szName[length + 1] = 0;
    }
    return true;
}
