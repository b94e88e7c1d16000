/*
 * Shows three pages of options and writes most changes into g_Config as soon as a slider moves or
 * a box is clicked. A press on a knob starts a drag, each move turns the knob's position into a
 * value through ApplySlider, and the release sets the knobs back onto the stored values. The
 * detail level is held apart in m_iDetails, since some changes to it need a restart. While that
 * question is open, mouse presses go to AnswerRestart and the sliders stand still.
 */
#include "Screens/Menu/OptionsPanel.h"

#include "Base/Config.h"
#include "Base/ConsoleOut.h"
#include "Base/Direct3d.h"
#include "Base/MPGManager.h"
#include "Platform/Clock.h"
#include "Platform/Messages.h"
#include "Platform/Process.h"
#include "Sound/CDAudio.h"
#include "Sound/Sample.h"
#include "Sound/SoundManager.h"
#include "Ui/UICheckBox.h"
#include "Ui/UIDraw.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTrackLeft = 311;
constexpr int kTrackRight = 748;
// Farthest the knob's left edge moves from kTrackLeft: 311 + 419 + 17 = 747 keeps its right edge
// just inside kTrackRight.
constexpr int kLastPosition = 419;
constexpr int kKnobSize = 17;

struct SliderRow {
    int32_t page;
    int32_t knobY;
    // How many steps the slider has, counted from 1. It must be at least 2, because the conversion
    // divides by one less.
    int32_t values;
};
// Indexed by slider number (1..6).
constexpr SliderRow kSliders[7] = {{0, 0, 0},     {1, 247, 3},   {1, 354, 3},  {2, 308, 4},
                                   {2, 416, 254}, {3, 262, 255}, {3, 371, 255}};

// GameSpeed 1, 2, 4 are the slider's values 1, 2, 3.
int32_t SpeedToValue(int32_t speed) { return speed >= 4 ? 3 : std::clamp(speed, 1, 2); }

CMPGItem* GetPicture(const char* name) { return g_pMPGManager ? g_pMPGManager->Get(name, false) : nullptr; }

// Clears the caller's pointer as well, so a second call does nothing.
void ReleasePicture(CMPGItem*& item) {
    if (item && g_pMPGManager)
        g_pMPGManager->Release(item);
    item = nullptr;
}

// A missing picture is never hit. The right and lower edges lie outside.
bool InsidePicture(const CMPGItem* item, int left, int top, int x, int y) {
    return item && x >= left && x < left + item->m_iWidth && y >= top && y < top + item->m_iHeight;
}

} // namespace

// Spreads the values 1 to n over 0 to 419, rounding down: value 2 of 3 lands on 1 * 419 / 2 = 209.
int32_t COptionsPanel::ValueToPosition(int32_t value, int32_t n) { return (value - 1) * kLastPosition / (n - 1); }

// The factor is 1 / 419, and 1.5 is the first value plus a half for rounding. Position 209 of 3
// values gives 418 / 419 + 1.5 = 2.49, so 2; without the half it would come back as 1. The lowest
// result is 1, so a volume slider does not reach 0.
int32_t COptionsPanel::PositionToValue(int32_t position, int32_t n) {
    return static_cast<int32_t>(std::floor(static_cast<float>(position * (n - 1)) * 0.0023866349f + 1.5f));
}

COptionsPanel::COptionsPanel(CLocation* owner) : CUIContainer(owner, 0, 0) {
    m_pPageBack[0] = GetPicture("data/options/back0");
    m_pPageBack[1] = GetPicture("data/options/back1");
    m_pPageBack[2] = GetPicture("data/options/back2");
    m_pRestartPic = GetPicture("data/options/restart");
    m_pRestartYes = GetPicture("data/options/restarty");
    m_pRestartNo = GetPicture("data/options/restartn");
    m_pSliderThumb = GetPicture("data/options/thumb");

    constexpr const char* kBox = "data/options/btn0";
    m_pSeeThroughBox[0] = new CUICheckBox(owner, 300, 510, kBox);
    m_pSeeThroughBox[1] = new CUICheckBox(owner, 371, 510, kBox);
    m_pSeeThroughBox[2] = new CUICheckBox(owner, 493, 510, kBox);
    m_pResolutionBox[0] = new CUICheckBox(owner, 505, 219, kBox);
    m_pResolutionBox[1] = new CUICheckBox(owner, 625, 219, kBox);
    m_pDifficultyBox[0] = new CUICheckBox(owner, 300, 443, kBox);
    m_pDifficultyBox[1] = new CUICheckBox(owner, 393, 443, kBox);
    for (CUICheckBox* box : m_pSeeThroughBox)
        AddChild(box);
    for (CUICheckBox* box : m_pResolutionBox)
        AddChild(box);
    for (CUICheckBox* box : m_pDifficultyBox)
        AddChild(box);

    // The setting is used as an index, so one out of range leaves all three boxes unticked.
    if (g_Config.CTransparency >= 0 && g_Config.CTransparency <= 2)
        m_pSeeThroughBox[g_Config.CTransparency]->m_bTicked = true;
    // Any width other than 800 ticks the second box, and likewise any difficulty other than 2
    // below.
    m_pResolutionBox[g_Config.ScreenWidth == 800 ? 0 : 1]->m_bTicked = true;
    m_pDifficultyBox[g_Config.Difficulty == 2 ? 0 : 1]->m_bTicked = true;

    // Has to follow the creation of the boxes, whose visibility it sets.
    SetPage(1);
    PlaceKnobsFromConfig();
    m_iDetails = g_Config.Details;
    // The detail knob is placed here because PlaceKnobsFromConfig leaves it out.
    m_iDetailsPos = ValueToPosition(g_Config.Details, 4);
    m_iDetailsDragPos = m_iDetailsPos;

    // Played by ApplySlider so the player hears the effect volume while dragging.
    if (g_pSoundManager)
        m_pTestSound = g_pSoundManager->LoadSample("audio/polizei1.wav", 0, nullptr, 9);
}

COptionsPanel::~COptionsPanel() {
    for (CMPGItem*& back : m_pPageBack)
        ReleasePicture(back);
    ReleasePicture(m_pRestartPic);
    ReleasePicture(m_pRestartYes);
    ReleasePicture(m_pRestartNo);
    ReleasePicture(m_pSliderThumb);
    if (m_pTestSound && g_pSoundManager)
        g_pSoundManager->DeleteSample(m_pTestSound);
}

// Shows the check boxes that belong to the page and hides the others; page 3 has sliders but no
// boxes.
void COptionsPanel::SetPage(int32_t page) {
    if (page == m_iPage)
        return;
    m_iPage = page;
    for (CUICheckBox* box : m_pSeeThroughBox)
        box->SetVisible(page == 1);
    for (CUICheckBox* box : m_pDifficultyBox)
        box->SetVisible(page == 1);
    for (CUICheckBox* box : m_pResolutionBox)
        box->SetVisible(page == 2);
}

// Moves the knobs onto the exact place of their value. A speed knob let go at 250 means value 2
// and so jumps back to 209.
void COptionsPanel::PlaceKnobsFromConfig() {
    m_iSpeedPos = ValueToPosition(SpeedToValue(g_Config.GameSpeed), 3);
    m_iScrollPos = ValueToPosition(g_Config.ScrollSpeed, 3);
    m_iGammaPos = ValueToPosition(g_Config.Gamma, 254);
    m_iCDPos = ValueToPosition(g_Config.CDVolume, 255);
    m_iFXPos = ValueToPosition(g_Config.FXVolume, 255);
}

// Hands out the stored position itself, so OnMouseMove can change it in place. The null for other
// numbers is how OnMouseMove sees that nothing is being dragged.
int32_t* COptionsPanel::SliderPosition(int32_t slider) {
    switch (slider) {
    case kSpeed:
        return &m_iSpeedPos;
    case kScroll:
        return &m_iScrollPos;
    case kDetail:
        return &m_iDetailsPos;
    case kGamma:
        return &m_iGammaPos;
    case kCD:
        return &m_iCDPos;
    case kFX:
        return &m_iFXPos;
    default:
        return nullptr;
    }
}

void COptionsPanel::Draw() {
    SetDepthTest(false);
    if (m_iPage >= 1 && m_iPage <= 3 && m_pPageBack[m_iPage - 1])
        m_pPageBack[m_iPage - 1]->Draw(280, 120, 0.9f);
    auto knob = [this](int32_t position, int32_t slider) {
        if (m_pSliderThumb)
            m_pSliderThumb->Draw(kTrackLeft + position, kSliders[slider].knobY, 0.9f);
    };
    // Sliders with few steps are drawn from their value and so jump from step to step during a
    // drag; gamma and the volumes follow the mouse.
    if (m_iPage == 1) {
        knob(ValueToPosition(SpeedToValue(g_Config.GameSpeed), 3), kSpeed);
        knob(ValueToPosition(g_Config.ScrollSpeed, 3), kScroll);
    } else if (m_iPage == 2) {
        knob(ValueToPosition(m_iDetails, 4), kDetail);
        knob(m_iGammaPos, kGamma);
    } else if (m_iPage == 3) {
        knob(m_iCDPos, kCD);
        knob(m_iFXPos, kFX);
    }
    DrawChildren();
    if (m_bRestartAsked && m_pRestartPic) {
        int left = g_Config.ScreenWidth / 2 - m_pRestartPic->m_iWidth / 2;
        int top = g_Config.ScreenHeight / 2 - m_pRestartPic->m_iHeight / 2;
        m_pRestartPic->Draw(left, top, 0.95f);
        // AnswerRestart tests clicks against these same offsets, so both places have to change
        // together.
        if (m_pRestartYes)
            m_pRestartYes->Draw(left + 285, top + 210, 0.95f);
        if (m_pRestartNo)
            m_pRestartNo->Draw(left + 393, top + 210, 0.95f);
    }
    SetDepthTest(true);
}

// Handles a click while the question is open. A click beside both answers changes nothing but
// still counts as handled, so it does not reach the page below.
bool COptionsPanel::AnswerRestart(int x, int y) {
    int left = g_Config.ScreenWidth / 2 - (m_pRestartPic ? m_pRestartPic->m_iWidth / 2 : 0);
    int top = g_Config.ScreenHeight / 2 - (m_pRestartPic ? m_pRestartPic->m_iHeight / 2 : 0);
    if (InsidePicture(m_pRestartYes, left + 285, top + 210, x, y)) {
        // Stored and saved before the new copy starts, so that copy can read the new level.
        g_Config.Details = m_iDetails;
        SaveConfig(g_Config);
        // Without a new copy running the question stays.
        if (Platform::StartProgramAgain())
            Platform::PostQuitMessage(0);
    } else if (InsidePicture(m_pRestartNo, left + 393, top + 210, x, y)) {
        m_bRestartAsked = false;
        // No takes the level and both knob positions back to the setting still in force.
        m_iDetails = g_Config.Details;
        m_iDetailsPos = ValueToPosition(g_Config.Details, 4);
        m_iDetailsDragPos = m_iDetailsPos;
    }
    return true;
}

bool COptionsPanel::OnLButtonDown(int x, int y) {
    if (m_bRestartAsked)
        return AnswerRestart(x, y);
    // The first two tabs share x = 390; page 1 is tested first and gets it.
    if (x >= 305 && x <= 390 && y >= 139 && y <= 224) {
        SetPage(1);
        return true;
    }
    if (x >= 390 && x <= 475 && y >= 139 && y <= 183) {
        SetPage(2);
        return true;
    }
    if (x >= 476 && x <= 561 && y >= 139 && y <= 183) {
        SetPage(3);
        return true;
    }
    m_iDragX = x;
    for (int32_t slider = kSpeed; slider <= kFX; ++slider) {
        // Knobs of other pages may lie at the same height, so they are left out of the hit test.
        if (kSliders[slider].page != m_iPage)
            continue;
        int32_t position = *SliderPosition(slider);
        int knobY = kSliders[slider].knobY;
        if (x >= kTrackLeft + position && x <= kTrackLeft + position + kKnobSize && y >= knobY &&
            y <= knobY + kKnobSize) {
            m_iDrag = slider;
            // How far into the knob the press was: with the knob at 311 + 209 = 520, a press at
            // 528 gives 8.
            m_iGrab = x - (kTrackLeft + position);
            return true;
        }
    }
    return false;
}

void COptionsPanel::ApplySlider(int32_t slider, int32_t position) {
    int32_t value = PositionToValue(position, kSliders[slider].values);
    switch (slider) {
    case kSpeed:
        // Turns the values 1, 2, 3 back into the speeds 1, 2, 4, the reverse of SpeedToValue.
        g_Config.GameSpeed = 1 << (std::clamp(value, 1, 3) - 1);
        break;
    case kScroll:
        g_Config.ScrollSpeed = value;
        break;
    case kDetail:
        // Does not touch g_Config yet; OnLButtonUp decides from the kept position whether the
        // level applies at once or needs the question.
        m_iDetails = value;
        m_iDetailsDragPos = position;
        break;
    case kGamma: {
        uint32_t now = Platform::Clock::GetTickCount();
        // Sets the gamma at most about every 50 ms during a drag. Moves in between shift the knob
        // alone, and the release puts it at the last value applied.
        if (now - m_dwGammaTime > 50) {
            m_dwGammaTime = now;
            g_Config.Gamma = value;
            g_Direct3d.SetGamma(value);
        }
        break;
    }
    case kCD:
        g_Config.CDVolume = value;
        if (g_pCDAudio)
            g_pCDAudio->SetVolume(value);
        break;
    case kFX:
        g_Config.FXVolume = value;
        if (g_pSoundManager)
            g_pSoundManager->SetMasterVolume(value);
        // Starts the sound again only when it has ended, so a long drag does not restart it at
        // each move.
        if (m_pTestSound && !m_pTestSound->m_bPlaying)
            m_pTestSound->Play(1);
        break;
    default:
        break;
    }
}

bool COptionsPanel::OnMouseMove(int x, int y) {
    (void)y;
    if (m_bRestartAsked)
        return true;
    int32_t* position = SliderPosition(m_iDrag);
    if (!position)
        return false;
    *position = std::clamp(*position + x - m_iDragX, 0, kLastPosition);
    // Holding the remembered x inside the track makes the knob wait for a pointer that ran past
    // the end. With a grab of 8, a pointer at 300 is kept as 319, so a move to 310 leaves the knob
    // at 0 and one to 329 shifts it by 10.
    m_iDragX = std::clamp(x, kTrackLeft + m_iGrab, kTrackRight - m_iGrab);
    ApplySlider(m_iDrag, *position);
    return true;
}

bool COptionsPanel::OnLButtonUp(int x, int y) {
    (void)x, (void)y;
    if (m_bRestartAsked)
        return true;
    if (m_iDrag == kNone)
        return false;
    m_iDrag = kNone;
    PlaceKnobsFromConfig();
    // Runs after a drag of any slider; if the detail knob was not moved, its kept position gives
    // back the old level.
    m_iDetails = PositionToValue(m_iDetailsDragPos, 4);
    // Levels 3 and 4 can be swapped at once. Any other change, such as 2 to 3, has to be confirmed
    // with a restart.
    if (m_iDetails == g_Config.Details || (m_iDetails >= 3 && g_Config.Details >= 3)) {
        g_Config.Details = m_iDetails;
    } else if (m_pRestartPic && m_pRestartYes && m_pRestartNo) {
        ConsolePrint("%i %i", m_iDetails, g_Config.Details);
        m_bRestartAsked = true;
    } else {
        // Without its pictures the question cannot be answered: the change counts as No.
        m_iDetails = g_Config.Details;
        m_iDetailsDragPos = ValueToPosition(g_Config.Details, 4);
    }
    m_iDetailsPos = ValueToPosition(g_Config.Details, 4);
    return true;
}

bool COptionsPanel::OnCheckBox(CUIWidget* box) {
    // Makes a set of boxes act as one choice. It returns true if the box belongs to the set, which
    // ends the search through the sets.
    auto group = [this, box](CUICheckBox* const* boxes, int count, auto&& apply) {
        for (int i = 0; i < count; ++i) {
            if (boxes[i] != box)
                continue;
            // The box has already flipped when it reports, so an unticked one here means the
            // player clicked the current choice; nothing is applied then.
            if (!boxes[i]->m_bTicked) {
                boxes[i]->m_bTicked = true; // the checked box stays checked
                return true;
            }
            for (int j = 0; j < count; ++j)
                if (j != i)
                    boxes[j]->m_bTicked = false;
            apply(i);
            return true;
        }
        return false;
    };
    if (group(m_pSeeThroughBox, 3, [](int i) { g_Config.CTransparency = i; }))
        return true;
    if (group(m_pDifficultyBox, 2, [](int i) { g_Config.Difficulty = i == 0 ? 2 : 1; }))
        return true;
    group(m_pResolutionBox, 2, [](int i) {
        // Both sizes are set before the hook runs, so it finds the new resolution in g_Config.
        g_Config.ScreenWidth = i == 0 ? 800 : 1024;
        g_Config.ScreenHeight = i == 0 ? 600 : 768;
        if (g_ConfigHooks.reinitDisplay)
            g_ConfigHooks.reinitDisplay();
    });
    return true;
}
