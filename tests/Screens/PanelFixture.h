#pragma once
// Mission-control panels on the offscreen device: a game folder with the stuff tables,
// a type holder, the picture cache and a brief font of solid 8 x 12 glyphs installed as
// the globals, and a bare screen as the owner of the panels' buttons.
#include "Base/BitmapFont.h"
#include "Base/MPGManager.h"
#include "Ui/Location.h"
#include "World/TypeFixture.h"
#include "writers/CarTypeWriter.h"
#include "writers/Fonts.h"
#include "writers/Pictures.h"

#include <memory>

namespace kv2test {

class PanelFixture : public TypeFixture {
protected:
    void SetUp() override {
        if (!UseDevice())
            KV2_SKIP_WITHOUT_DEVICE("graphics device");
        ASSERT_TRUE(BeginTestFrame(0xFF000000u));
        m_iOldWidth = g_Config.ScreenWidth;
        g_Config.ScreenWidth = 1024;
        g_pBankMgr = new CBankMgr();
        pictures.Init();
        g_pMPGManager = &pictures;
        // Codes 32 to 133, each 8 pixels wide and 12 high.
        kv2w::Picture strip = kv2w::GlyphStripFromWidths(std::vector<int>(102, 8), 12, {0xFFFFFFFFu});
        dir.Write("brief.tga", kv2w::TgaBytes(strip.width, strip.height, strip.pixels.data()));
        font = std::make_unique<CBitmapFont>();
        ASSERT_TRUE(font->Load("brief.tga"));
        m_pOldBrief = g_pFontBrief;
        g_pFontBrief = font.get();
    }
    void TearDown() override {
        g_pFontBrief = m_pOldBrief;
        font.reset();
        types.Init();
        g_pMPGManager = nullptr;
        delete g_pBankMgr;
        g_pBankMgr = nullptr;
        g_Config.ScreenWidth = m_iOldWidth;
    }

    // A picture of one colour under the game folder ("<name>.tga").
    void Picture(const std::string& name, int w, int h, uint32_t argb = 0xFFFF0000u) {
        std::vector<uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(h), argb);
        dir.Write(name + ".tga", kv2w::TgaBytes(w, h, px.data()));
    }
    void Car(const std::string& name, int32_t price = 100, int32_t crew = 0) {
        kv2w::CarTypeFile f;
        f.name = name;
        f.typeParamA = price;
        f.crew = crew;
        ASSERT_TRUE(kv2w::WriteCarType(Game(), f));
        ASSERT_NE(types.LoadCarType(name, kOnDemand), nullptr) << name;
    }
    static bool Flush() { return g_Direct3d.m_pDevice != nullptr; }

    CMPGManager pictures;
    CLocation screen;
    std::unique_ptr<CBitmapFont> font;

private:
    CBitmapFont* m_pOldBrief = nullptr;
    int32_t m_iOldWidth = 1024;
};

} // namespace kv2test
