#pragma once
#include "Ui/UIWidget.h"

#include <cstdint>

class CMPGItem;
class CSample;
class CUICheckBox;

// The settings panel of the main menu: three pages of sliders and check boxes that
// read and write the configuration directly, so every change takes effect at once.
// The check boxes report to the owner (the menu), which hands their toggles to
// OnCheckBox.
class COptionsPanel : public CUIContainer {
public:
    explicit COptionsPanel(CLocation* owner);
    ~COptionsPanel() override;

    void Draw() override;
    bool OnLButtonDown(int x, int y) override;
    bool OnLButtonUp(int x, int y) override;
    bool OnMouseMove(int x, int y) override;

    bool OnCheckBox(CUIWidget* box);
    void SetPage(int32_t page);

    // The sliders' mapping between a setting of n values and a knob position 0..419.
    static int32_t ValueToPosition(int32_t value, int32_t n);
    static int32_t PositionToValue(int32_t position, int32_t n);

    int32_t m_iDetails = 0;
    CMPGItem* m_pPageBack[3] = {};
    CMPGItem* m_pRestartPic = nullptr;
    CMPGItem* m_pRestartYes = nullptr;
    CMPGItem* m_pRestartNo = nullptr;
    bool m_bRestartAsked = false;
    CUICheckBox* m_pDifficultyBox[2] = {};
    CUICheckBox* m_pSeeThroughBox[3] = {};
    CUICheckBox* m_pResolutionBox[2] = {};
    int32_t m_iPage = 0;
    CMPGItem* m_pSliderThumb = nullptr;
    int32_t m_iDrag = 0;
    int32_t m_iDragX = 0;
    int32_t m_iGrab = 0;
    int32_t m_iSpeedPos = 0;
    int32_t m_iScrollPos = 0;
    int32_t m_iDetailsPos = 0;
    int32_t m_iGammaPos = 0;
    int32_t m_iCDPos = 0;
    int32_t m_iFXPos = 0;
    CSample* m_pTestSound = nullptr;
    int32_t m_iDetailsDragPos = 0;
    // When the gamma ramp was set last (tick count in ms): at most once in 50 ms.
    uint32_t m_dwGammaTime = 0;

private:
    // Slider numbers as m_iDrag counts them.
    enum { kNone, kSpeed, kScroll, kDetail, kGamma, kCD, kFX };
    int32_t* SliderPosition(int32_t slider);
    void PlaceKnobsFromConfig();
    bool AnswerRestart(int x, int y);
    void ApplySlider(int32_t slider, int32_t position);
};
