// The started game on a crowded screen of the sample: the picture of the game screen by
// day and at night in the rain, the object under the pointer and the units that show
// through houses, as the player sees them.
#include "Base/Config.h"
#include "Base/Direct3d.h"
#include "Platform/Clock.h"
#include "Platform/FileSystem.h"
#include "Platform/Messages.h"
#include "Platform/Random.h"
#include "Screens/View/GameView.h"
#include "Shell/Init.h"
#include "Shell/Shell.h"
#include "World/BaseObject.h"
#include "World/Environment/Environment.h"
#include "World/MovedObject.h"
#include "support/GraphicsSupport.h"
#include "support/TestSupport.h"
#include "writers/Sample.h"
#include "writers/SampleLevel.h"
#include "writers/WriterFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr int kW = 1024, kH = 768, kBlock = 64;

// Mean brightness of each 64 x 64 block (0 to 765) of the busy screen as the game drew it
// before its frame was made cheaper, by day and at 22:00 in the rain, with see-through on
// (the bottom right blocks: the sample's status bar and help line as they are now).
const int kDayBlocks[] = {
    298, 313, 297, 335, 271, 358, 395, 309, 283, 292, 382, 364, 348, 311, 369, 284, 386, 307, 363, 321, 287, 301,
    503, 439, 364, 377, 482, 324, 429, 409, 377, 320, 281, 321, 354, 367, 448, 519, 450, 493, 437, 438, 485, 424,
    542, 415, 323, 314, 369, 406, 329, 340, 480, 281, 433, 330, 355, 355, 407, 467, 544, 393, 358, 330, 406, 430,
    350, 260, 261, 351, 543, 444, 422, 405, 330, 358, 510, 371, 395, 358, 344, 445, 448, 383, 337, 379, 283, 406,
    377, 307, 377, 457, 360, 329, 401, 354, 390, 388, 347, 324, 336, 411, 424, 441, 397, 399, 276, 358, 356, 497,
    411, 398, 374, 392, 436, 475, 331, 416, 382, 321, 442, 351, 304, 306, 330, 473, 623, 395, 299, 303, 272, 433,
    338, 333, 330, 370, 359, 338, 328, 325, 369, 418, 445, 358, 401, 359, 367, 485, 360, 401, 337, 544, 425, 394,
    389, 376, 373, 330, 445, 365, 248, 237, 267, 259, 361, 455, 439, 399, 415, 493, 473, 363, 335, 429, 305, 369,
    194, 185, 185, 195, 370, 435, 438, 406, 275, 139, 139, 139, 139, 149, 193, 265,
};
const int kNightBlocks[] = {
    179, 154, 47, 56, 43, 58, 63,  50,  43,  45,  60,  59,  58,  52, 59, 245, 65,  51,  61,  52,  47,  50,  84,  75,
    60,  62,  80, 53, 72, 69, 67,  53,  46,  51,  59,  64,  75,  87, 76, 84,  72,  74,  79,  71,  92,  68,  55,  54,
    62,  67,  57, 58, 80, 48, 73,  57,  60,  62,  67,  79,  92,  66, 61, 57,  66,  71,  59,  42,  43,  56,  90,  72,
    71,  71,  56, 59, 85, 62, 66,  59,  58,  73,  74,  66,  57,  64, 47, 68,  62,  52,  61,  75,  62,  55,  68,  58,
    66,  64,  58, 55, 57, 72, 73,  74,  86,  67,  45,  62,  61,  81, 67, 66,  62,  67,  72,  80,  55,  69,  67,  56,
    74,  60,  53, 53, 56, 77, 103, 69,  51,  51,  46,  73,  56,  56, 56, 64,  59,  57,  57,  56,  62,  70,  75,  61,
    70,  59,  60, 80, 59, 68, 55,  91,  71,  68,  63,  64,  61,  53, 75, 63,  161, 154, 157, 160, 116, 77,  75,  68,
    82,  101, 99, 82, 77, 95, 96,  110, 194, 185, 185, 193, 142, 72, 71, 69,  113, 139, 139, 139, 139, 149, 193, 265,
};
constexpr int kSeeThroughUnits = 203;
// The object under the pointer at points of a grid over the screen, by day. Where a house
// covers another in the same colour the one drawn on top is named: a read-back pixel
// could not tell them apart and named the one behind (250, 310; 140, 580; 910, 580).
struct SHover {
    int x, y;
    const char* name;
};
const SHover kHovers[] = {
    {30, 40, "Haus 0"},     {140, 40, "-"},           {250, 40, "Auto 93"},    {360, 40, "Haus 3"},
    {470, 40, "Baum 14"},   {580, 40, "Auto 88"},     {690, 40, "Haus 5"},     {800, 40, "Auto 13"},
    {910, 40, "Auto 10"},   {1020, 40, "-"},          {30, 130, "Haus 0"},     {140, 130, "Haus 0"},
    {250, 130, "Auto 17"},  {360, 130, "Haus 3"},     {470, 130, "Auto 82"},   {580, 130, "Auto 14"},
    {690, 130, "Auto 3"},   {800, 130, "Auto 62"},    {910, 130, "Person 29"}, {1020, 130, "Auto 91"},
    {30, 220, "-"},         {140, 220, "-"},          {250, 220, "Auto 6"},    {360, 220, "Baum 89"},
    {470, 220, "Auto 43"},  {580, 220, "Baum 75"},    {690, 220, "-"},         {800, 220, "Haus 14"},
    {910, 220, "Baum 76"},  {1020, 220, "Haus 15"},   {30, 310, "Haus 16"},    {140, 310, "Haus 9"},
    {250, 310, "Haus 18"},  {360, 310, "Haus 10"},    {470, 310, "Auto 90"},   {580, 310, "Auto 96"},
    {690, 310, "Baum 146"}, {800, 310, "Haus 14"},    {910, 310, "Haus 15"},   {1020, 310, "Haus 15"},
    {30, 400, "Baum 105"},  {140, 400, "Baum 27"},    {250, 400, "Auto 87"},   {360, 400, "Haus 18"},
    {470, 400, "Haus 19"},  {580, 400, "Auto 63"},    {690, 400, "-"},         {800, 400, "Auto 59"},
    {910, 400, "Auto 36"},  {1020, 400, "-"},         {30, 490, "Haus 24"},    {140, 490, "Auto 51"},
    {250, 490, "Auto 18"},  {360, 490, "Auto 60"},    {470, 490, "-"},         {580, 490, "-"},
    {690, 490, "-"},        {800, 490, "Baum 43"},    {910, 490, "Auto 42"},   {1020, 490, "Auto 25"},
    {30, 580, "Haus 24"},   {140, 580, "Haus 24"},    {250, 580, "Haus 33"},   {360, 580, "Haus 27"},
    {470, 580, "Haus 27"},  {580, 580, "Auto 1"},     {690, 580, "Haus 29"},   {800, 580, "Auto 32"},
    {910, 580, "Haus 30"},  {1020, 580, "Haus 39"},   {30, 670, "Auto 61"},    {140, 670, "Haus 33"},
    {250, 670, "Haus 33"},  {360, 670, "Auto 29"},    {470, 670, "Haus 36"},   {580, 670, "Auto 2"},
    {690, 670, "Haus 37"},  {800, 670, "Person 165"}, {910, 670, "Haus 39"},   {1020, 670, "Haus 39"},
    {30, 760, "Haus 32"},   {140, 760, "Haus 33"},    {250, 760, "Haus 33"},   {360, 760, "Haus 34"},
    {470, 760, "Haus 36"},  {580, 760, "Haus 36"},    {690, 760, "Haus 37"},   {800, 760, "Haus 38"},
    {910, 760, "Haus 39"},  {1020, 760, "Haus 39"},
};

class BusyFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The rain and the walkers draw from rand: start from the process's first seed,
        // so the picture is the same whichever tests ran before in this process.
        Platform::SRand(1);
        ASSERT_TRUE(kv2w::WriteSampleGameDir(dir.File("game")));
        std::filesystem::remove_all(dir.File("game/Videos"));
        saved = g_Config;
        g_Config = CConfig();
        if (!kv2test::UseDevice())
            GTEST_SKIP() << "no graphics device";
        std::snprintf(g_Config.GamePath, sizeof g_Config.GamePath, "%s", dir.File("game").c_str());
        Platform::SetCurrentDir(dir.File("game"));
        ASSERT_TRUE(kv2w::SaveBytes("level/busy.klf", kv2w::LevelBytes(kv2w::BusyLevel())));
        Platform::Clock::SetManual(true, 100000);
        ASSERT_TRUE(InitGame());
        view = dynamic_cast<CGameView*>(g_pLocGame);
        ASSERT_NE(view, nullptr);
        SwitchScreen(view);
        {
            CCurrentWorldScope scope(view->m_pWorld);
            ASSERT_TRUE(view->m_pWorld->LoadLevel("level/busy.klf", -1));
        }
        view->ScrollTo(kv2w::kBusyLeft, kv2w::kBusyTop, true);
        Platform::SRand(11);
        for (int tick = 0; tick < 40; ++tick)
            view->Update(false);
    }
    void TearDown() override {
        ShutdownGame();
        Platform::Clock::SetManual(false);
        g_Config = saved;
    }

    // One frame of the game screen as the main loop draws it, the pointer at (x, y).
    void Frame(int x = 520, int y = 400) {
        ASSERT_TRUE(g_Direct3d.BeginFrame());
        view->SetMousePosition(x, y);
        view->PreDraw();
        view->Draw();
        view->Render(true);
        g_Direct3d.m_pDevice->Flush();
    }
    static std::vector<uint32_t> Picture() {
        std::vector<uint32_t> p(static_cast<size_t>(kW) * kH);
        std::vector<uint8_t> bytes;
        int pitch = 0;
        Platform::PixelFormat format{};
        EXPECT_TRUE(g_Direct3d.m_pDevice->ReadBackBuffer(bytes, pitch, format));
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                std::memcpy(&p[static_cast<size_t>(y) * kW + x], bytes.data() + static_cast<size_t>(y) * pitch + x * 4,
                            4);
        return p;
    }
    // Mean brightness (0 to 255 times 3) of each 64 x 64 block, row by row.
    static std::vector<int> BlockMeans(const std::vector<uint32_t>& p) {
        std::vector<int> means;
        for (int by = 0; by < kH / kBlock; ++by)
            for (int bx = 0; bx < kW / kBlock; ++bx) {
                int64_t sum = 0;
                for (int y = by * kBlock; y < (by + 1) * kBlock; ++y)
                    for (int x = bx * kBlock; x < (bx + 1) * kBlock; ++x) {
                        const uint32_t c = p[static_cast<size_t>(y) * kW + x];
                        sum += ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF);
                    }
                means.push_back(static_cast<int>(sum / (kBlock * kBlock)));
            }
        return means;
    }
    std::string Hovered() const {
        if (!view->m_pHovered || !*view->m_pHovered)
            return "-";
        return (*view->m_pHovered)->GetName();
    }
    int SeeThroughCount() const {
        int n = 0;
        for (CObjectTable<CBaseObject>* table : {&view->m_pWorld->Persons(), &view->m_pWorld->Cars()})
            for (int32_t i = 0; i < table->GetHighWater(); ++i)
                if (auto* unit = dynamic_cast<CMovedObject*>(table->At(i)); unit && unit->m_bViewFlag)
                    ++n;
        return n;
    }

    kv2test::TempDir dir;
    kv2test::ScopedCurrentDir cd{dir.Path()};
    kv2test::MessageBoxCapture boxes;
    CConfig saved;
    CGameView* view = nullptr;
};

// Within 3 of 765 per block: what a person sees is unchanged, a rounding may differ.
void ExpectBlocks(const std::vector<int>& got, const int* want, const char* when) {
    ASSERT_EQ(got.size(), static_cast<size_t>((kW / kBlock) * (kH / kBlock)));
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 3) << when << " block " << i % (kW / kBlock) << ", " << i / (kW / kBlock);
}

TEST_F(BusyFrameTest, PictureHoverAndSeeThroughStayAsTheyWere) {
    g_Config.CTransparency = 2;
    view->SetDaytime(12, 0);
    view->m_pWorld->m_Clock.UpdateTimeOfDay(true, view->m_pWorld->m_Settings.iTimeScale);
    Frame();
    ExpectBlocks(BlockMeans(Picture()), kDayBlocks, "day");
    EXPECT_EQ(SeeThroughCount(), kSeeThroughUnits);
    for (const SHover& h : kHovers) {
        Frame(h.x, h.y);
        EXPECT_EQ(Hovered(), h.name) << "pointer at " << h.x << ", " << h.y;
    }
    // The hover test reads nothing back from the frame.
    const uint64_t readbacks = g_Direct3d.m_pDevice->GetCounters().readbacks;
    Frame();
    EXPECT_EQ(g_Direct3d.m_pDevice->GetCounters().readbacks, readbacks);

    view->SetDaytime(22, 0);
    view->m_pWorld->m_Clock.UpdateTimeOfDay(true, view->m_pWorld->m_Settings.iTimeScale);
    view->m_pWorld->m_iRainDrops = 1500;
    view->CreateRainDrops();
    Frame();
    ExpectBlocks(BlockMeans(Picture()), kNightBlocks, "night");
}

// Where a unit shows through a house the ground and what lies behind it are drawn: no
// pixel keeps what the back buffer held before the frame, by day and at night, at the
// usual zoom and zoomed in, with see-through always on.
TEST_F(BusyFrameTest, TheSeeThroughHolesShowTheGroundBehindTheHouses) {
    g_Config.CTransparency = 2;
    constexpr uint32_t kLeftOver = 0xFF13579Bu;
    struct SCase {
        int hour;
        int zoomSteps;
    };
    for (const SCase& c : {SCase{12, 0}, SCase{22, 0}, SCase{12, 5}, SCase{22, 5}}) {
        SCOPED_TRACE(testing::Message() << c.hour << ":00, zoom steps " << c.zoomSteps);
        view->Zoom(0);
        for (int i = 0; i < c.zoomSteps; ++i)
            view->Zoom(1);
        view->SetDaytime(c.hour, 0);
        view->m_pWorld->m_Clock.UpdateTimeOfDay(true, view->m_pWorld->m_Settings.iTimeScale);
        ASSERT_TRUE(g_Direct3d.BeginFrame());
        g_Direct3d.m_pDevice->Clear(true, false, kLeftOver, 0.0f);
        view->SetMousePosition(520, 400);
        view->PreDraw();
        view->Draw();
        g_Direct3d.m_pDevice->Flush();
        EXPECT_GT(SeeThroughCount(), 100);
        const std::vector<uint32_t> p = Picture();
        int left = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if ((p[static_cast<size_t>(y) * kW + x] & 0xFFFFFFu) == (kLeftOver & 0xFFFFFFu) && left++ == 0)
                    firstX = x, firstY = y;
        EXPECT_EQ(left, 0) << "pixels left from before the frame, the first at " << firstX << ", " << firstY;
    }
}

// The atlas serves every small picture of the busy screen, whatever its format, from
// one array texture: the frame looks as it does with every picture in a texture of
// its own, pixel for pixel within a rounding, by day and at night in the rain.
TEST_F(BusyFrameTest, TheAtlasDrawsTheScreenAsTexturesOfTheirOwnDo) {
    g_Config.CTransparency = 2;
    // Day, then night in the rain; both frames of a time start from the same rain.
    std::vector<SRainDrop> rain[2];
    auto frame = [&](int night) {
        view->SetDaytime(night ? 22 : 12, 0);
        view->m_pWorld->m_Clock.UpdateTimeOfDay(true, view->m_pWorld->m_Settings.iTimeScale);
        view->m_pWorld->m_iRainDrops = night ? 1500 : 0;
        if (rain[night].empty() && night) {
            view->CreateRainDrops();
            rain[night] = view->m_pRainDrops;
        }
        view->m_pRainDrops = rain[night];
        // Drops that fall out of the screen come back where rand puts them.
        Platform::SRand(5);
        Frame();
        return Picture();
    };
    const std::vector<uint32_t> shared[2] = {frame(0), frame(1)};
    // Turning the atlas off moves every picture into a texture of its own.
    Platform::DeviceSettings settings = g_Direct3d.m_pDevice->Settings();
    settings.textureAtlas = false;
    ASSERT_TRUE(g_Direct3d.m_pDevice->Reset(settings));
    g_Direct3d.SetDefaultStates();
    const std::vector<uint32_t> own[2] = {frame(0), frame(1)};
    for (int night = 0; night < 2; ++night) {
        int differ = 0;
        for (size_t i = 0; i < own[night].size(); ++i)
            for (int shift : {0, 8, 16})
                if (std::abs(int((shared[night][i] >> shift) & 0xFF) - int((own[night][i] >> shift) & 0xFF)) > 2) {
                    ++differ;
                    break;
                }
        EXPECT_EQ(differ, 0) << (night ? "night" : "day") << ": pixels that differ by more than 2 in a channel";
    }
}

// A fast move and a right-click arrive before the next frame: the click acts on the
// object under the pointer where it clicks, not on the one the last frame found.
TEST_F(BusyFrameTest, ARightClickAfterAFastMoveTakesTheObjectUnderThePointer) {
    view->SetDaytime(12, 0);
    view->m_pWorld->m_Clock.UpdateTimeOfDay(true, view->m_pWorld->m_Settings.iTimeScale);
    const auto lParam = [](int x, int y) { return Platform::MakeLParam(x, y); };
    int checked = 0;
    for (size_t i = 0; i < std::size(kHovers); ++i) {
        const SHover& h = kHovers[i];
        const SHover& before = kHovers[(i + 7) % std::size(kHovers)];
        // The HUD takes the clicks of the bottom rows and of the right edge.
        if (h.y > 600 || h.x > 1000 || std::strcmp(h.name, before.name) == 0)
            continue;
        Frame(before.x, before.y);
        ASSERT_EQ(Hovered(), before.name);
        WndProc(Platform::WM_MOUSEMOVE, 0, lParam(h.x, h.y));
        WndProc(Platform::WM_RBUTTONDOWN, 0, lParam(h.x, h.y));
        EXPECT_EQ(Hovered(), h.name) << "clicked at " << h.x << ", " << h.y;
        // Nothing was selected: the click selects the unit there, as a left click would.
        const bool unit = std::strncmp(h.name, "Auto", 4) == 0 || std::strncmp(h.name, "Person", 6) == 0;
        const CBaseObject* selected = view->m_iSelected > 0 && *view->m_pSelected[0] ? *view->m_pSelected[0] : nullptr;
        EXPECT_STREQ(selected ? selected->GetName() : "-", unit ? h.name : "-") << "clicked at " << h.x << ", " << h.y;
        WndProc(Platform::WM_RBUTTONUP, 0, lParam(h.x, h.y));
        view->ClearSelection(false);
        view->RebuildSelection(true);
        ++checked;
    }
    EXPECT_GT(checked, 40);
}

// A fast move and a left click before the next frame select the unit under the pointer
// where it clicks, not the one the last frame found.
TEST_F(BusyFrameTest, ALeftClickAfterAFastMoveSelectsTheUnitUnderThePointer) {
    view->SetDaytime(12, 0);
    view->m_pWorld->m_Clock.UpdateTimeOfDay(true, view->m_pWorld->m_Settings.iTimeScale);
    const auto lParam = [](int x, int y) { return Platform::MakeLParam(x, y); };
    const auto isUnit = [](const char* name) {
        return std::strncmp(name, "Auto", 4) == 0 || std::strncmp(name, "Person", 6) == 0;
    };
    int checked = 0;
    for (size_t i = 0; i < std::size(kHovers); ++i) {
        const SHover& h = kHovers[i];
        const SHover& before = kHovers[(i + 7) % std::size(kHovers)];
        if (h.y > 600 || h.x > 1000 || std::strcmp(h.name, before.name) == 0 || !isUnit(before.name))
            continue;
        Frame(before.x, before.y);
        ASSERT_EQ(Hovered(), before.name);
        WndProc(Platform::WM_MOUSEMOVE, 0, lParam(h.x, h.y));
        WndProc(Platform::WM_LBUTTONDOWN, 0, lParam(h.x, h.y));
        WndProc(Platform::WM_LBUTTONUP, 0, lParam(h.x, h.y));
        const CBaseObject* selected = view->m_iSelected > 0 && *view->m_pSelected[0] ? *view->m_pSelected[0] : nullptr;
        EXPECT_STREQ(selected ? selected->GetName() : "-", isUnit(h.name) ? h.name : "-")
            << "clicked at " << h.x << ", " << h.y;
        view->ClearSelection(false);
        view->RebuildSelection(true);
        ++checked;
    }
    EXPECT_GT(checked, 10);
}

} // namespace
