#pragma once
#include <cstdint>

// The circumvention record of a blocked move probe: the small state machine that
// tries to get past an obstacle by going on, backing, sliding and sweeping.
struct CStepProbe {
    float fStartX = 0.0f; // last free point before the obstacle
    float fStartY = 0.0f;
    uint8_t cSweepDir = 16;
    float fX = 0.0f;
    float fY = 0.0f;
    uint8_t cDir = 0;
    float fTargetX = 0.0f;
    float fTargetY = 0.0f;
    uint8_t cWantDir = 0;
    uint8_t cFlags = 0; // bit 0 finished, bit 1 search mode
    int32_t iPhase = 1;
    int32_t iState = 0;
    int32_t iCounter = 0;
    float fSavedX = 0.0f;
    float fSavedY = 0.0f;
    // Direction the record started a sweep from, and the steps made in all.
    uint8_t cBaseDir = 0;
    int32_t iSteps = 0;
};

constexpr uint8_t kProbeFinished = 0x01;
constexpr uint8_t kProbeSearchMode = 0x02;

// States of a circumvention step.
enum : int32_t {
    kStepRunning = 0,
    kStepFoundAhead = 1,
    kStepFoundBacking = 2,
    kStepUnderWay = 4,
    kStepFoundSliding = 8,
    kStepFoundSlidBack = 16,
    kStepGaveUp = 32,
};
