#pragma once
#include "Ui/Location.h"

#include <cstdint>

class CBitmapFont;
class CMPGItem;
class CUIProgressBar;

// The loading screen: a background picture, one line of text and a progress bar,
// drawn and presented frame by frame by the start-up and the mission start.
class CLocMainLoading : public CLocation {
public:
    CLocMainLoading();
    ~CLocMainLoading() override;

    void Draw() override;
    bool Activate() override {
        ReloadStuff();
        return true;
    }
    bool Deactivate() override {
        FreeStuff();
        return true;
    }
    bool OnLButtonDown(int, int) override { return true; }
    void Update(bool) override {}
    virtual void FreeStuff();
    virtual void ReloadStuff();

    void Init();
    void StartProgress(const char* text, CBitmapFont* font, int steps);
    // One step of the bar (never beyond its maximum), then a frame when the last one is
    // at least kStepFrameInterval old or this step filled the bar: the steps of the start
    // often follow each other within a millisecond, and every frame waits for the renderer.
    void StepProgress();
    static constexpr uint32_t kStepFrameInterval = 50;

    char m_szText[512] = {};
    CMPGItem* m_pBackground = nullptr;
    CBitmapFont* m_pFont = nullptr;
    CUIProgressBar* m_pProgress = nullptr;
    int32_t m_rcBar[4] = {0, 0, 0, 0};
    // Tick count of the last frame presented.
    uint32_t m_dwLastFrame = 0;
};
