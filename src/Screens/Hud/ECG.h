#pragma once
#include <cstdint>
#include <vector>

class CBaseObject;
class CMPGItem;
class CSample;

// The heart monitor of the selection panel: a trace of picture frames grouped in
// phases ("data/ecg/ecg.cfg"), an overlay on top, a beep at the end of every cycle of a
// beating phase and a tone while a flat phase runs; heard only on the game screen.
class CECG {
public:
    static constexpr int32_t kFrameDurationMs = 70;
    // At most this many phases and frames a phase are read from the file.
    static constexpr int32_t kMaxPhases = 16;
    static constexpr int32_t kMaxFrames = 100;
    // The phase after loading and the flat trace of a dead patient.
    static constexpr int32_t kStartPhase = 2;
    static constexpr int32_t kDeadPhase = 4;

    struct SFrame {
        int32_t iDuration = kFrameDurationMs;
        CMPGItem* pPicture = nullptr;
    };
    struct SPhase {
        uint8_t bFlat = 0;
        std::vector<SFrame> Frames;
    };

    CECG() = default;
    virtual ~CECG();
    CECG(const CECG&) = delete;
    CECG& operator=(const CECG&) = delete;

    // False (with its message) when the file cannot be opened or cannot drive the
    // monitor: fewer than three phases, a phase without frames, a negative count.
    bool Load();
    void Animate(bool firstTick);
    void Draw(int x, int y);
    void FollowPatient(CBaseObject** person);
    void SetVisible(bool visible);
    // Back to the first frame of phase 2 with nothing queued, for another patient.
    void Restart();

    bool IsVisible() const { return m_bVisible != 0; }
    int32_t GetPhase() const { return m_iPhase; }
    int32_t GetQueuedPhase() const { return m_iQueuedPhase; }
    int32_t GetFrame() const { return m_iFrame; }
    int32_t GetPhaseCount() const { return static_cast<int32_t>(m_Phases.size()); }
    CSample* GetTone() const { return m_pTone; }

private:
    void Free();
    void StopTone();

    CSample* m_pTone = nullptr;
    std::vector<SPhase> m_Phases;
    uint32_t m_dwLastStep = 0;
    int32_t m_iPhase = kStartPhase;
    int32_t m_iQueuedPhase = -1;
    int32_t m_iFrame = 0;
    CMPGItem* m_pOverlay = nullptr;
    uint8_t m_bVisible = 0;
};

// Made and loaded at "Init ECG", deleted at shutdown.
extern CECG* g_pECG;
