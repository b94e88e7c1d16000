/*
 * Writes the info report twice into a temporary directory and reads the text back, first with no
 * graphics device and then with made-up adapter data supplied through the adapter source. Values
 * the test sets itself are compared as exact text, while values that depend on the machine are
 * only matched by their form.
 */
#include "Shell/Report.h"
#include "Base/Config.h"
#include "support/GraphicsSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <regex>

TEST(Report, ConfigurationPartAndAdapterSection) {
    // The section below is the one a report written before the device exists has.
    kv2test::ReleaseDevice();
    kv2test::TempDir dir;
    kv2test::ScopedCurrentDir cd(dir.Path());
    g_Config = CConfig();
    // The golden text expects UNKNOWN for the value 5, so this covers the fallback name and not a
    // regular setting.
    g_Config.CTransparency = 5;
    std::snprintf(g_Config.GamePath, sizeof g_Config.GamePath, "%s", dir.Path().c_str());
    dir.Write("report.txt", "an old report that is longer than anything the new one starts with");
    WriteInfoReport("");
    std::string text = kv2test::ReadFile(dir.File("report.txt"));
    // With a start position of 0, rfind can only match at the very beginning, so a report appended
    // to the old text would fail here.
    ASSERT_EQ(text.rfind("Korvandel 2 Info Report:\n-------------------------\n+++ System Information\n", 0), 0u);
    // Without a device the adapter section has its header only.
    std::string golden = "+++ Graphics Adapter\n+++ KV2 Configuration\n\tGamepath: " + dir.Path() +
                         "\n\tCDPath: c:\\\n\tScreenWidth: 1024\n\tScreenHeight: 768\n\tColorDepth: 16\n"
                         "\tFullscreen: 1\n\tVSync: 0\n\tGameSpeed: 1\n\tCDVolume: 170\n\tSFXVolume: 255\n"
                         "\tScrollSpeed: 1\n\tDetailLevel: 3\n\tDifficulty: 1\n\tGamma: 128\n"
                         "\tTransparency: UNKNOWN\n\tPatchLevel: 0\n";
    // Guards the subtraction below: a shorter text would wrap the unsigned difference and make
    // substr throw.
    ASSERT_GE(text.size(), golden.size());
    EXPECT_EQ(text.substr(text.size() - golden.size()), golden);
    EXPECT_NE(text.find("\tProcessor count: "), std::string::npos);
    // The memory lines by their form: at least six digits, zero-padded, whatever the machine holds.
    for (const char* line : {"Total virtual", "Total physical", "Available virtual", "Available physical"}) {
        SCOPED_TRACE(line);
        std::regex form(std::string("\n\t") + line + " Memory: [0-9]{6,}\n");
        EXPECT_TRUE(std::regex_search(text, form));
    }

    SetAdapterInfoSource([] {
        SAdapterInfo a;
        a.present = true;
        a.driver = "Mesa";
        a.description = "llvmpipe";
        a.version[0] = 4;
        a.version[1] = 5;
        a.deviceType = 1;
        return a;
    });
    WriteInfoReport("");
    // Taken back before the checks, so the made-up adapter is gone whatever they find.
    SetAdapterInfoSource(nullptr);
    text = kv2test::ReadFile(dir.File("report.txt"));
    EXPECT_NE(text.find("+++ Graphics Adapter\n\tDriver: Mesa\n\tDescription: llvmpipe\n\tVersion: 4.5.0 Build(0)\n"
                        "\tDeviceType: HAL \n+++ KV2"),
              std::string::npos);
    g_Config = CConfig();
}
