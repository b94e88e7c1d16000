#pragma once
#include "Base/BitmapFont.h"
#include "Base/Config.h"
#include "Base/MPGManager.h"
#include "Base/ShellGlobals.h"
#include "Mission/BaseMission.h"
#include "Platform/Text.h"
#include "Screens/Hud/HudCommon.h"
#include "Shell/Shell.h"
#include "Ui/Location.h"
#include "World/HelpSys.h"
#include "support/GraphicsSupport.h"
#include "support/TestSupport.h"
#include "writers/Fonts.h"
#include "writers/Pictures.h"
#include "writers/SampleHud.h"

#include <cstdarg>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace hudtest {

// Every glyph of the test fonts is this wide, so a text of n characters is 7 n pixels.
constexpr int kGlyphWidth = 7;

// A bitmap font that records what it is asked to print, with the colour it had.
class RecordingFont : public CBitmapFont {
public:
    struct Line {
        int x, y;
        std::string text;
        uint32_t color;
    };
    void Print(int x, int y, const char* format, ...) override {
        char buffer[1024];
        va_list args;
        va_start(args, format);
        std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        lines.push_back({x, y, buffer, m_Color.argb});
        CBitmapFont::Print(x, y, "%s", buffer);
    }
    void SetColor(CColor color) override {
        m_Color = color;
        CBitmapFont::SetColor(color);
    }
    std::vector<Line> lines;
    CColor m_Color;
};

// The screen the widgets belong to; it records the keys it is sent.
struct KeyScreen : CLocation {
    bool OnKeyDown(uint32_t key) override {
        keys.push_back(key);
        return true;
    }
    std::vector<uint32_t> keys;
};

// A mission with a running countdown and a tutorial hint the HUD services answer.
struct TestMission : CBaseMission {
    TestMission() { m_bCountdownOn = 1; }
    const char* hint = nullptr;
};

// The HUD's game folder written by the sample's writers, the picture cache, the help
// system, the fonts and a current screen; everything is put back afterwards.
class HudFixture : public kv2test::RenderTest {
protected:
    void SetUp() override {
        savedConfig = g_Config;
        RenderTest::SetUp();
        if (Stopped())
            return;
        std::snprintf(g_Config.GamePath, sizeof g_Config.GamePath, "%s", Platform::Utf8ToCp1252(dir.Path()).c_str());
        g_Config.ScreenWidth = 1024;
        g_Config.ScreenHeight = 768;
        std::string error;
        ASSERT_TRUE(kv2w::WriteHudPictures(&error)) << error;
        std::vector<int> widths(102, kGlyphWidth);
        kv2w::Picture strip = kv2w::GlyphStripFromWidths(widths, 12, {0xFFFFFFFFu});
        dir.Write("data/fonts/test.tga", kv2w::TgaBytes(strip.width, strip.height, strip.pixels.data()));
        cache = std::make_unique<CMPGManager>();
        cache->Init();
        g_pMPGManager = cache.get();
        g_pHelpSys = &help;
        for (auto* font : {&misc1, &time, &money2}) {
            ASSERT_TRUE(font->Load(dir.File("data/fonts/test.tga").c_str()));
        }
        g_pFontMisc1 = &misc1;
        g_pFontTime = &time;
        g_pFontMoney2 = &money2;
        g_pCurrentLocation = &screen;
        g_iCurrentLocationId = 3;
        g_HudServices.tutorialStepHint = [](CBaseMission* m) { return static_cast<TestMission*>(m)->hint; };
    }
    void TearDown() override {
        g_HudServices = HudServices();
        g_pCurrentMission = nullptr;
        g_pCurrentLocation = nullptr;
        g_iCurrentLocationId = 0;
        g_pFontMisc1 = nullptr;
        g_pFontTime = nullptr;
        g_pFontMoney2 = nullptr;
        g_pHelpSys = nullptr;
        g_pMPGManager = nullptr;
        g_Config = savedConfig;
    }
    // The widgets' pictures go back to the cache before it goes.
    void ReleaseCache() { cache.reset(); }

    CConfig savedConfig = CConfig();
    std::unique_ptr<CMPGManager> cache;
    CHelpSys help;
    RecordingFont misc1, time, money2;
    KeyScreen screen;
    TestMission mission;
};

} // namespace hudtest
