/*
 * Drives a mini map through its public mouse handlers, its tick and its drawing, then checks the
 * result in its state, the camera of the view and single pixels of the frame. Each test builds a
 * map over the fixture's view, which owns the world settings the map scales by. Presses and
 * releases go in as screen points that helpers compute from the map's own offsets, so the map must
 * be opened before its picture or markers can be hit. The view keeps a camera and a scroll target
 * apart, which is how the tests tell a jump from a glide.
 */
#include "Screens/Hud/MiniMap.h"
#include "Platform/Stream.h"
#include "Screens/View/GameView.h"
#include "World/BaseObject.h"
#include "World/Environment/Environment.h"

#include "HudFixture.h"

namespace {

using hudtest::HudFixture;
using kv2w::kHudLevelMap;
using kv2w::kHudMapFrame;
using kv2w::kHudMapTab;

// The game screen's view over a world of 1264 x 1032 pixels, so the map of 120 x 100
// has the scale 10 x 10 and the jump ratios 10 x 10; the level is large enough that the
// scroll limits stay out of the way.
class MiniMapTest : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        if (Stopped())
            return;
        view = std::make_unique<CGameView>();
        view->m_pWorld = new CEnvironment();
        // The picture starts behind a margin of 64 x 32 world pixels, so (1264 - 64) / 120 = 10
        // and (1032 - 32) / 100 = 10.
        view->m_pWorld->m_iPixelWidth = 1264;
        view->m_pWorld->m_iPixelHeight = 1032;
        // With a count of 0 the map opens but does nothing, so the other tests need at least 1
        // here.
        view->m_pWorld->m_iF101Count = 1;
        view->m_iLevelWidth = 100;
        view->m_iLevelHeight = 200;
        SetCamera(300, 200);
    }
    void TearDown() override {
        view.reset();
        HudFixture::TearDown();
    }
    // Sets the camera and its scroll target together, so no glide is pending and a later
    // difference between the two comes from the map.
    void SetCamera(int32_t x, int32_t y) {
        view->m_iCameraX = view->m_iScrollX = x;
        view->m_iCameraY = view->m_iScrollY = y;
    }
    CEnvironment& World() { return *view->m_pWorld; }
    // Opens the map fully.
    void Open(CMiniMap& map) {
        // The picture is loaded before the map is shown. A full opening takes 16 ticks, so the
        // limit of 40 leaves room and still ends the loop if the map gets stuck.
        map.LoadMapPicture("level/sample_map");
        map.Show();
        for (int i = 0; i < 40 && map.GetState() != CMiniMap::kOpen; ++i)
            map.Update(true);
        ASSERT_EQ(map.GetState(), CMiniMap::kOpen);
    }
    // Screen point of a point of the map picture, and of a marker button's middle.
    static int MapX(const CMiniMap& map, int px) { return 1024 - kHudMapFrame.w + map.GetMapOffsetX() + px; }
    static int MapY(const CMiniMap& map, int py) { return map.GetMapOffsetY() + py; }
    // Button positions are relative to the frame, which sits at the right edge of the 1024 wide
    // screen once it is open.
    static int ButtonX(const CMiniMap& map, int i) { return 1024 - kHudMapFrame.w + map.GetMarker(i).iButtonX + 9; }
    static int ButtonY(const CMiniMap& map, int i) { return map.GetMarker(i).iButtonY + 11; }
    // The tab's middle.
    static int TabX() { return 1024 - kHudMapTab.w / 2; }
    static int TabY() { return kHudMapTab.h / 2; }
    void ExpectCamera(int32_t x, int32_t y) {
        EXPECT_EQ(view->m_iCameraX, x);
        EXPECT_EQ(view->m_iCameraY, y);
    }
    void ExpectTarget(int32_t x, int32_t y) {
        EXPECT_EQ(view->m_iScrollX, x);
        EXPECT_EQ(view->m_iScrollY, y);
    }

    std::unique_ptr<CGameView> view;
};

// Walks through closed, opening, open and closing by clicking the tab, and checks the size at each
// turn. It is the release that toggles: later clicks leave out the press and still work.
TEST_F(MiniMapTest, OpensFromFiftyBySixtyFiveByFifteenATickAndTheTabReversesIt) {
    CMiniMap map(view.get());
    EXPECT_EQ(map.GetState(), CMiniMap::kClosed);
    EXPECT_EQ(map.GetX(), 1024 - kHudMapTab.w);
    EXPECT_EQ(map.GetWidth(), kHudMapTab.w);
    EXPECT_TRUE(map.OnLButtonDown(TabX(), TabY()));
    EXPECT_TRUE(map.OnLButtonUp(TabX(), TabY()));
    EXPECT_EQ(map.GetState(), CMiniMap::kOpening);
    EXPECT_EQ(map.GetOpenWidth(), 50);
    EXPECT_EQ(map.GetOpenHeight(), 65);
    // Update(false) stands for a further repetition within the same tick and must not grow the
    // frame.
    map.Update(false);
    EXPECT_EQ(map.GetOpenWidth(), 50) << "only the first repetition of a tick acts";
    map.Update(true);
    EXPECT_EQ(map.GetOpenWidth(), 65);
    EXPECT_EQ(map.GetOpenHeight(), 80);
    // Starts at 1 because the Update(true) above already was the first growing tick.
    int ticks = 1;
    while (map.GetState() == CMiniMap::kOpening && ticks < 100) {
        map.Update(true);
        ++ticks;
    }
    // The height 65 reaches 280 in 15 steps, the last one limited; one more tick opens it.
    EXPECT_EQ(ticks, 16);
    EXPECT_EQ(map.GetState(), CMiniMap::kOpen);
    EXPECT_EQ(map.GetX(), 1024 - kHudMapFrame.w);
    EXPECT_EQ(map.GetWidth(), kHudMapFrame.w);

    map.OnLButtonUp(TabX(), TabY());
    EXPECT_EQ(map.GetState(), CMiniMap::kClosing);
    map.Update(true);
    // Closing starts from the full width and takes off the same 15 a tick that opening adds.
    EXPECT_EQ(map.GetOpenWidth(), kHudMapFrame.w - 15);
    map.OnLButtonUp(TabX(), TabY());
    EXPECT_EQ(map.GetState(), CMiniMap::kOpening) << "a second click reverses the closing";
    // This third click turns the opening back into a closing, so the loop below runs down to the
    // closed state.
    map.OnLButtonUp(TabX(), TabY());
    while (map.GetState() == CMiniMap::kClosing)
        map.Update(true);
    EXPECT_EQ(map.GetState(), CMiniMap::kClosed);
    EXPECT_EQ(map.GetWidth(), kHudMapTab.w);
}

TEST_F(MiniMapTest, ShowAndHideFollowTheStates) {
    CMiniMap map(view.get());
    map.Hide();
    EXPECT_EQ(map.GetState(), CMiniMap::kClosed);
    map.Show();
    EXPECT_EQ(map.GetState(), CMiniMap::kOpening);
    map.Hide();
    EXPECT_EQ(map.GetState(), CMiniMap::kClosing);
    map.Show();
    EXPECT_EQ(map.GetState(), CMiniMap::kOpening);
    // The map is already opening here, so the Show() inside Open must leave a running opening
    // alone.
    Open(map);
    map.Hide();
    EXPECT_EQ(map.GetState(), CMiniMap::kClosing);
    // Hide only changes the state; the width stays full until the next acting tick.
    EXPECT_EQ(map.GetOpenWidth(), kHudMapFrame.w);
}

TEST_F(MiniMapTest, ARightClickMarksTheViewCentreWhichBlinksOnHoverAndALeftClickGoesThere) {
    CMiniMap map(view.get());
    Open(map);
    SetCamera(1000, 800);
    // At zoom 2 the screen covers 512 x 384 world pixels, so the centre lies 1024 / 4 = 256 and
    // 768 / 4 = 192 from the camera and the marker lands on (1256, 992).
    view->m_fZoom = 2.0f;
    EXPECT_TRUE(map.OnRButtonDown(ButtonX(map, 1), ButtonY(map, 1)));
    EXPECT_TRUE(map.OnRButtonUp(ButtonX(map, 1), ButtonY(map, 1)));
    const CMiniMap::SMarker& m = map.GetMarker(1);
    EXPECT_TRUE(m.bSet);
    EXPECT_EQ(m.iWorldX, 1000 + 1024 / 4);
    EXPECT_EQ(m.iWorldY, 800 + 768 / 4);
    // Setting a marker must leave the view where it is.
    ExpectTarget(1000, 800);

    // Button 2 has no marker yet, so it offers the right click, and marker 1 stays still because
    // the pointer is not on its button.
    EXPECT_TRUE(map.OnMouseMove(ButtonX(map, 2), ButtonY(map, 2)));
    EXPECT_EQ(help.m_pTooltip.value_or(""), "Rechtsklick um diese Stelle zu markieren");
    EXPECT_FALSE(map.GetMarker(1).bBlink);
    EXPECT_TRUE(map.OnMouseMove(ButtonX(map, 1), ButtonY(map, 1)));
    EXPECT_TRUE(map.GetMarker(1).bBlink);
    EXPECT_EQ(help.m_pTooltip.value_or(""), "Linksklick um zur markierten Stelle zu gelangen");
    // A point of the picture away from the buttons: leaving a button must clear the tooltip and
    // stop the blinking.
    EXPECT_TRUE(map.OnMouseMove(MapX(map, 5), MapY(map, 5)));
    EXPECT_FALSE(help.m_pTooltip.has_value());
    EXPECT_FALSE(map.GetMarker(1).bBlink);

    // Back to zoom 1, where half a screen is 512 x 384. Centring marker (1256, 992) then gives the
    // target (744, 608).
    view->m_fZoom = 1.0f;
    EXPECT_TRUE(map.OnLButtonUp(ButtonX(map, 1), ButtonY(map, 1)));
    ExpectTarget(1256 - 512, 992 - 384);
    ExpectCamera(1000, 800); // it glides there

    map.ClearMarkers();
    EXPECT_FALSE(map.GetMarker(1).bSet);
}

TEST_F(MiniMapTest, AClickJumpsTheViewAndADragKeepsTheCameraOnThePointer) {
    CMiniMap map(view.get());
    Open(map);
    EXPECT_TRUE(map.OnLButtonDown(MapX(map, 80), MapY(map, 60)));
    // The clicked point becomes the centre: 800 - 512 = 288 and 600 - 384 = 216. Unlike the dots,
    // a jump multiplies by 10 without adding the margin.
    ExpectCamera(10 * 80 - 512, 10 * 60 - 384);
    // The target moves along with the camera; if it stayed behind, the view would glide back after
    // the jump.
    ExpectTarget(10 * 80 - 512, 10 * 60 - 384);
    EXPECT_TRUE(map.IsDragging());
    map.OnMouseMove(MapX(map, 100), MapY(map, 80));
    ExpectCamera(10 * 100 - 512, 10 * 80 - 384);
    // Off the map, but still on the frame: the drag ends.
    map.OnMouseMove(MapX(map, -20), MapY(map, 50));
    EXPECT_FALSE(map.IsDragging());
    // Coming back onto the map without a new press must not resume the drag, so the camera stays
    // at (488, 416).
    map.OnMouseMove(MapX(map, 80), MapY(map, 60));
    ExpectCamera(10 * 100 - 512, 10 * 80 - 384);
    // Releasing ends it too.
    map.OnLButtonDown(MapX(map, 40), MapY(map, 30));
    map.OnLButtonUp(MapX(map, 40), MapY(map, 30));
    EXPECT_FALSE(map.IsDragging());
}

TEST_F(MiniMapTest, TheRightButtonNeverDrags) {
    CMiniMap map(view.get());
    Open(map);
    // The press is taken because it lies on the map, but it starts no drag, so the later move
    // leaves the camera at (300, 200).
    EXPECT_TRUE(map.OnRButtonDown(MapX(map, 40), MapY(map, 30)));
    EXPECT_FALSE(map.IsDragging());
    EXPECT_FALSE(map.OnRButtonUp(MapX(map, 40), MapY(map, 30))) << "no marker there";
    map.OnMouseMove(MapX(map, 80), MapY(map, 60));
    ExpectCamera(300, 200);
}

TEST_F(MiniMapTest, WithoutAFireEngineOrWithoutAScaleTheMapIsInert) {
    struct Case {
        const char* name;
        int32_t f101, width;
    };
    // Either condition alone is enough. A width of 64 leaves 64 - 64 = 0 pixels behind the margin,
    // and with them no scale to work with.
    for (const Case& c : {Case{"no F101", 0, 1264}, Case{"a world no wider than the margin", 1, 64}}) {
        SCOPED_TRACE(c.name);
        World().m_iF101Count = c.f101;
        World().m_iPixelWidth = c.width;
        CMiniMap map(view.get());
        Open(map);
        map.Dots().push_back({2, nullptr, 500, 500});
        ASSERT_TRUE(kv2test::BeginTestFrame());
        map.Draw();
        // Five pixels left of the picture is plain frame, so equal colours mean that neither
        // picture nor dot was drawn.
        EXPECT_EQ(kv2test::PixelAt(MapX(map, 40), MapY(map, 30)), kv2test::PixelAt(MapX(map, -5), MapY(map, 30)))
            << "the frame shows where the map would be";
        // The list is emptied even when nothing is drawn, otherwise dots would pile up from frame
        // to frame.
        EXPECT_TRUE(map.Dots().empty());
        EXPECT_TRUE(map.OnLButtonDown(MapX(map, 40), MapY(map, 30)));
        EXPECT_FALSE(map.IsDragging());
        ExpectCamera(300, 200);
        // Without an F101 the marker buttons are dead too; the case with the narrow world makes no
        // claim about them.
        if (c.f101 == 0) {
            EXPECT_FALSE(map.OnRButtonUp(ButtonX(map, 0), ButtonY(map, 0)));
            EXPECT_FALSE(map.GetMarker(0).bSet);
        }
    }
}

TEST_F(MiniMapTest, DrawsTheViewRectangleAndTheDotsThatAreOnTheMapAndToggledOn) {
    CMiniMap map(view.get());
    Open(map);
    const int x0 = MapX(map, 0), y0 = MapY(map, 0);
    // Draw empties the list, so it has to be filled again before each drawing. A dot at world 64 +
    // 10 * 20 = 264 appears at picture column (264 - 64) / 10 = 20.
    auto fill = [&] {
        map.Dots().clear();
        map.Dots().push_back({2, nullptr, 64 + 10 * 20, 32 + 10 * 70});  // red, unit toggle
        map.Dots().push_back({4, nullptr, 64 + 10 * 90, 32 + 10 * 70});  // white, person toggle
        map.Dots().push_back({5, nullptr, 64 + 10 * 100, 32 + 10 * 80}); // big dot, always
        map.Dots().push_back({3, nullptr, 64 + 10 * 130, 32 + 10 * 70}); // beyond the picture
    };
    fill();
    ASSERT_TRUE(kv2test::BeginTestFrame());
    map.Draw();
    EXPECT_TRUE(map.Dots().empty()) << "the world fills the list again";
    EXPECT_EQ(kv2test::PixelAt(x0 + 20, y0 + 70), 0xFF0000u);
    EXPECT_EQ(kv2test::PixelAt(x0 + 90, y0 + 70), 0xFFFFFFu);
    EXPECT_EQ(kv2test::PixelAt(x0 + 100, y0 + 80), 0x0080FFu);
    EXPECT_NE(kv2test::PixelAt(x0 + 130, y0 + 70), 0xFFFF00u) << "beyond the picture";
    // The view: camera (300, 200) gives the corner (300 - 64) / 10, (200 - 32) / 10.
    EXPECT_EQ(kv2test::PixelAt(x0 + 23, y0 + 16 + 10), 0xFFFFFFu);
    // The rectangle is 1024 / 10 = 102 wide, so its right side is at 23 + 102 - 1 = 124, which is
    // still drawn although the picture ends at 120.
    EXPECT_EQ(kv2test::PixelAt(x0 + 23 + 102 - 1, y0 + 16 + 10), 0xFFFFFFu);

    // The two toggles hide their groups.
    map.OnLButtonUp(1024 - kHudMapFrame.w + 186, 265);
    map.OnLButtonUp(1024 - kHudMapFrame.w + 162, 265);
    EXPECT_FALSE(map.GetUnitToggle());
    EXPECT_FALSE(map.GetPersonToggle());
    fill();
    ASSERT_TRUE(kv2test::BeginTestFrame());
    map.Draw();
    // The same dots are in the list again, so only the toggles can have removed them.
    EXPECT_NE(kv2test::PixelAt(x0 + 20, y0 + 70), 0xFF0000u);
    EXPECT_NE(kv2test::PixelAt(x0 + 90, y0 + 70), 0xFFFFFFu);
    EXPECT_EQ(kv2test::PixelAt(x0 + 100, y0 + 80), 0x0080FFu);
}

TEST_F(MiniMapTest, HandlersSpareTheScreenEdgesAndTheClosedFrame) {
    CMiniMap map(view.get());
    // The outermost pixels are left to others: row 2 and column 1022 of 1024 are refused even
    // where they lie on the tab.
    EXPECT_FALSE(map.OnMouseMove(TabX(), 2));
    EXPECT_FALSE(map.OnMouseMove(1022, TabY()));
    EXPECT_TRUE(map.OnMouseMove(TabX(), TabY()));
    EXPECT_FALSE(map.OnLButtonDown(900, 150)) << "closed: only the tab";
    Open(map);
    EXPECT_TRUE(map.OnLButtonDown(900, 150));
    // Inside the frame's rectangle but clear in its mask, so the press falls through to whatever
    // is behind.
    EXPECT_FALSE(map.OnLButtonDown(1024 - kHudMapFrame.w + 5, kHudMapFrame.h - 5)) << "a clear corner of the mask";
}

TEST_F(MiniMapTest, TheMarkerBlockIsHundredFiftyBytesAndReadsBack) {
    CMiniMap map(view.get());
    Open(map);
    // Releasing over the button sets marker 3 and also leaves it blinking, as the second saved
    // byte shows.
    map.OnRButtonUp(ButtonX(map, 3), ButtonY(map, 3));
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    ASSERT_TRUE(map.SaveState(out));
    ASSERT_EQ(sink.Data().size(), 150u);
    // Marker 4 of 5: set, blinking, flag 4, 23 x 18 at (69, 216), the view's centre.
    Platform::BinaryReader peek = Platform::BinaryReader::FromMemory(sink.Data().data() + 90, 30);
    EXPECT_EQ(peek.U8(), 1);
    EXPECT_EQ(peek.U8(), 1);
    EXPECT_EQ(peek.I32(), 4);
    EXPECT_EQ(peek.I32(), 23);
    EXPECT_EQ(peek.I32(), 18);
    EXPECT_EQ(peek.I32(), 69);
    EXPECT_EQ(peek.I32(), 216);
    EXPECT_EQ(peek.I32(), 300 + 512);
    EXPECT_EQ(peek.I32(), 200 + 384);

    // This map was never opened; loading works on the closed one as well.
    CMiniMap loaded(view.get());
    Platform::BinaryReader in = Platform::BinaryReader::FromMemory(sink.Data().data(), sink.Data().size());
    ASSERT_TRUE(loaded.LoadState(in));
    EXPECT_TRUE(loaded.GetMarker(3).bSet);
    EXPECT_EQ(loaded.GetMarker(3).iWorldX, 812);

    CMiniMap shortRead(view.get());
    // 100 bytes hold three whole markers and 10 bytes of the fourth, so loading must report
    // failure.
    Platform::BinaryReader cut = Platform::BinaryReader::FromMemory(sink.Data().data(), 100);
    EXPECT_FALSE(shortRead.LoadState(cut));
    std::vector<uint8_t> bad = sink.Data();
    // Offset 2 lies in the flag number of the first marker, right behind its two one-byte
    // switches.
    bad[2] = 99; // an unknown flag frame
    Platform::BinaryReader badIn = Platform::BinaryReader::FromMemory(bad.data(), bad.size());
    EXPECT_FALSE(shortRead.LoadState(badIn));
}

} // namespace
