#pragma once
#include "Base/Config.h"
#include "Base/ShellGlobals.h"
#include "Platform/Audio.h"
#include "Platform/Text.h"
#include "Sound/SoundManager.h"
#include "support/AudioSupport.h"
#include "support/TestSupport.h"
#include "writers/WaveWriter.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

// A game folder in a temporary place and a sound manager on the loopback device,
// so the tests decide when sound is mixed and can measure it.
class SoundFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::snprintf(g_Config.GamePath, sizeof g_Config.GamePath, "%s", Platform::Utf8ToCp1252(dir.Path()).c_str());
        g_iCurrentLocationId = 3;
        ASSERT_TRUE(Platform::AudioOpenLoopback(kv2test::kLoopbackRate));
        g_pSoundManager = new CSoundManager();
        ASSERT_TRUE(g_pSoundManager->Init(16, 1, 22050));
    }
    void TearDown() override {
        delete g_pSoundManager;
        g_pSoundManager = nullptr;
        Platform::AudioClose();
        g_iCurrentLocationId = 0;
    }
    // A tone wave under the game folder (the name in the game's 8-bit text).
    void WriteTone(const std::string& name, double frequency = 440.0, int milliseconds = 100) {
        ASSERT_TRUE(kv2w::WriteGameFile(std::string(g_Config.GamePath) + "/" + name,
                                        kv2w::ToneWaveBytes(frequency, milliseconds)));
    }
    void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(kv2w::WriteGameFile(std::string(g_Config.GamePath) + "/" + name, bytes));
    }
    // Mixes the time given and lets the manager see what ended.
    void Run(int milliseconds) {
        kv2test::RenderAudioMs(milliseconds);
        g_pSoundManager->Update();
    }
    // The output level over the time given, after changes have faded in (the mixer
    // moves to new settings over a piece of mixing, so it settles in small pieces).
    static kv2test::Levels Measure(int milliseconds) {
        for (int i = 0; i < 5; ++i)
            kv2test::RenderAudioMs(10);
        return kv2test::RmsLevels(kv2test::RenderAudioMs(milliseconds));
    }
    CSoundManager& Mgr() { return *g_pSoundManager; }

    kv2test::TempDir dir;
};

// Follows a point on the map.
struct TestOwner : CSoundOwner {
    float x = 0.0f, y = 0.0f;
    void GetSoundPosition(float& outX, float& outY) const override {
        outX = x;
        outY = y;
    }
};
