/*
 * Plays a picture trace phase by phase and ties its sounds to the trace. Load reads the phase
 * table and pictures and leaves the monitor hidden, so SetVisible must follow before Animate or
 * Draw do anything. FollowPatient only queues a phase; Animate takes it over when the running
 * cycle ends, which keeps the trace from jumping mid-beat. Phase, frame and time of the last step
 * are shared by all of these, and an empty phase list turns Animate and Draw off.
 */
#include "Screens/Hud/ECG.h"

#include "Base/Config.h"
#include "Base/Direct3d.h"
#include "Base/Log.h"
#include "Base/MPGManager.h"
#include "Platform/GraphicsDevice.h"
#include "Platform/Stream.h"
#include "Shell/Shell.h"
#include "Sound/Sample.h"
#include "Sound/SoundManager.h"
#include "Units/Person/Person.h"
#include "World/Environment/Environment.h"

#include <cstdio>
#include <string>

CECG* g_pECG = nullptr;

namespace {
constexpr int32_t kBeepSound = 71;
constexpr int32_t kToneSound = 72;
constexpr const char* kSource = "src/Game/ECG";

// The file's text; false when it cannot be opened.
bool ReadText(const char* path, std::string& text) {
    // A read that ends or fails after opening still gives true with the text so far. The size is
    // tested before each append, so the text can pass 65536 by less than one buffer.
    Platform::GzInput in;
    if (!in.Open(path))
        return false;
    char buffer[512];
    for (int64_t n; (n = in.Read(buffer, sizeof buffer)) > 0 && text.size() < 65536;)
        text.append(buffer, static_cast<size_t>(n));
    return true;
}

// The next integer of the text from pos; false at the end or on anything else.
bool NextInt(const std::string& text, size_t& pos, int32_t& value) {
    // %n stores how many characters were used, leading blanks included, and is not counted in the
    // result of sscanf, hence the test against 1. On failure pos stays where it was.
    int consumed = 0;
    if (pos >= text.size() || std::sscanf(text.c_str() + pos, "%d%n", &value, &consumed) != 1)
        return false;
    pos += static_cast<size_t>(consumed);
    return true;
}

void DrawPicture(CMPGItem* picture, int x, int y, float z) {
    if (picture)
        picture->Draw(x, y, z);
}

void SetDepthFunc(Platform::CompareFunc func) {
    if (g_Direct3d.m_pDevice)
        g_Direct3d.m_pDevice->SetRenderState(Platform::RenderState::ZFunc, static_cast<uint32_t>(func));
}
} // namespace

CECG::~CECG() {
    StopTone();
    Free();
}

void CECG::Free() {
    for (SPhase& phase : m_Phases)
        for (SFrame& frame : phase.Frames)
            if (g_pMPGManager)
                g_pMPGManager->Release(frame.pPicture);
    m_Phases.clear();
    if (g_pMPGManager)
        g_pMPGManager->Release(m_pOverlay);
    m_pOverlay = nullptr;
}

// Old phases go first, so after a failed load the list is empty and the monitor stays dark. A
// missing picture is only reported: its pointer stays null, DrawPicture skips it and the load
// still succeeds.
bool CECG::Load() {
    Free();
    StopTone();
    char path[1100];
    std::snprintf(path, sizeof path, "%s/data/ecg/ecg.cfg", g_Config.GamePath);
    std::string text;
    if (!ReadText(path, text)) {
        ReportError(kSource, 36, 0, "Error opening ECG Config \"%s\"", path);
        return false;
    }
    // The monitor starts in phase 2 and steps through frames: a file that cannot give it
    // those is refused like a missing one.
    size_t pos = 0;
    int32_t count = 0;
    bool usable = NextInt(text, pos, count) && count >= kStartPhase + 1 && count <= kMaxPhases;
    // Filled aside and moved into m_Phases only when the whole table was read, so a half-read file
    // never reaches the members.
    std::vector<SPhase> phases;
    for (int32_t i = 0; usable && i < count; ++i) {
        int32_t frames = 0, pulse = 0;
        usable = NextInt(text, pos, frames) && NextInt(text, pos, pulse) && frames > 0 && frames <= kMaxFrames;
        if (usable) {
            SPhase phase;
            // A pulse of 0 or less marks a flat phase, which gets the tone instead of beeps.
            phase.bFlat = pulse < 1 ? 1 : 0;
            phase.Frames.resize(static_cast<size_t>(frames));
            phases.push_back(std::move(phase));
        }
    }
    if (!usable) {
        ReportError(kSource, 36, 0, "Error opening ECG Config \"%s\"", path);
        return false;
    }
    m_Phases = std::move(phases);
    for (size_t i = 0; i < m_Phases.size(); ++i) {
        for (size_t f = 0; f < m_Phases[i].Frames.size(); ++f) {
            char name[64];
            // Phases count from 1 in the file names and frames from 0: index 2, frame 5 is
            // "data/ecg/ph3_05".
            std::snprintf(name, sizeof name, "data/ecg/ph%01d_%02d", static_cast<int>(i + 1), static_cast<int>(f));
            CMPGItem* picture = g_pMPGManager ? g_pMPGManager->Get(name, true) : nullptr;
            if (!picture)
                ReportError(kSource, 62, 0, "Error loading ECG Graphic \"%s\"", name);
            m_Phases[i].Frames[f].pPicture = picture;
        }
    }
    m_pOverlay = g_pMPGManager ? g_pMPGManager->Get("data/ecg/overlay0", true) : nullptr;
    if (!m_pOverlay)
        ReportError(kSource, 71, 0, "Failed loading ECG Graphic \"%s\"", "data/ecg/overlay0");
    m_iFrame = 0;
    m_iPhase = kStartPhase;
    m_iQueuedPhase = -1;
    m_dwLastStep = g_dwGameTime;
    m_bVisible = 0;
    return true;
}

void CECG::Animate(bool firstTick) {
    if (!m_bVisible || !firstTick || m_iPhase < 0 || m_iPhase >= GetPhaseCount())
        return;
    const SPhase* phase = &m_Phases[static_cast<size_t>(m_iPhase)];
    // A step needs more than the frame's duration: with 70, a frame begun at 1000 is left at 1071
    // at the earliest. The step time is then set to now, so a long pause moves the trace by one
    // frame and is not caught up.
    if (m_dwLastStep + static_cast<uint32_t>(phase->Frames[static_cast<size_t>(m_iFrame)].iDuration) >= g_dwGameTime)
        return;
    m_dwLastStep = g_dwGameTime;
    if (++m_iFrame < static_cast<int32_t>(phase->Frames.size()))
        return;
    m_iFrame = 0;
    const bool onGameScreen = g_iCurrentLocationId == kGameScreenId;
    // Reached only after the last frame. The frame index is already 0 here, which is valid in the
    // new phase however few frames it has.
    if (m_iQueuedPhase >= 0 && m_iQueuedPhase < GetPhaseCount()) {
        m_iPhase = m_iQueuedPhase;
        m_iQueuedPhase = -1;
        phase = &m_Phases[static_cast<size_t>(m_iPhase)];
        if (phase->bFlat) {
            if (onGameScreen && g_pSoundManager && !m_pTone)
                m_pTone = g_pSoundManager->PlaySound(kToneSound, kGameScreenId, 0, nullptr);
        } else {
            StopTone();
        }
    }
    // Tests the phase after a possible switch: going from flat to beating beeps at once, going to
    // flat does not.
    if (!phase->bFlat && onGameScreen && g_pSoundManager)
        g_pSoundManager->PlaySound(kBeepSound, kGameScreenId, 0, nullptr);
}

void CECG::Draw(int x, int y) {
    if (!m_bVisible || m_iPhase < 0 || m_iPhase >= GetPhaseCount())
        return;
    // With the depth test always passing, the drawing order alone puts the overlay over the trace.
    // GreaterEqual is set again afterwards for whatever is drawn next.
    SetDepthFunc(Platform::CompareFunc::Always);
    DrawPicture(m_Phases[static_cast<size_t>(m_iPhase)].Frames[static_cast<size_t>(m_iFrame)].pPicture, x, y, 0.0f);
    DrawPicture(m_pOverlay, x, y, 0.9f);
    SetDepthFunc(Platform::CompareFunc::GreaterEqual);
}

// The kind is checked before the cast. Repeated calls change nothing once the dead phase runs or
// is queued; otherwise it replaces any other queued phase.
void CECG::FollowPatient(CBaseObject** person) {
    CBaseObject* object = person ? *person : nullptr;
    if (!object || object->m_iKind != kKindPerson)
        return;
    if (static_cast<CPerson*>(object)->m_iMedicalState == 5 && GetPhaseCount() > kDeadPhase && m_iPhase != kDeadPhase &&
        m_iQueuedPhase != kDeadPhase)
        m_iQueuedPhase = kDeadPhase;
}

void CECG::SetVisible(bool visible) {
    m_bVisible = visible ? 1 : 0;
    if (!visible)
        StopTone();
}

void CECG::Restart() {
    StopTone();
    m_iPhase = kStartPhase;
    m_iQueuedPhase = -1;
    m_iFrame = 0;
    m_dwLastStep = g_dwGameTime;
}

void CECG::StopTone() {
    // The sound manager may have freed a finished sample; only one it still holds is touched.
    if (m_pTone && g_pSoundManager && g_pSoundManager->IsInSampleList(m_pTone))
        m_pTone->Stop();
    // Cleared in every case, since Animate starts a tone only while this is null.
    m_pTone = nullptr;
}
