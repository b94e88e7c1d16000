/*
 * Drives the mission control screen with clicks, keys and update ticks, and checks the page, the
 * load state and the screen that follow. A test usually puts the screen into a known load state
 * and page, sends one input, then compares the page, the current location and the recorded events.
 * The countdown tests start a mission and step it tick by tick instead, watching the requested
 * videos. Every case runs once for the 800 and once for the 1024 layout, so coordinates and file
 * names are chosen by the layout. The current location and current mission are globals shared with
 * the screens, so a test that points them at its own objects has to put them back.
 */
#include "Screens/ScreenFixture.h"
#include "Screens/ScreenKeys.h"

#include "Base/Block.h"
#include "Base/Direct3d.h"
#include "Mission/Mission02.h"
#include "Mission/Mission03.h"
#include "Mission/Mission09.h"
#include "Mission/Mission15.h"
#include "Mission/Mission18.h"
#include "Mission/Mission19.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionScreens.h"

using namespace kv2test;

namespace {

// The parameter is the screen width. It goes to SetUpScreens and later picks the coordinates and
// picture names.
class MissionControlTest : public ScreensTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        SetUpScreens(GetParam());
    }
    bool Small() const { return GetParam() == 800; }
    // Mission control current again, idle, on the given page.
    void Prepare(int state, int page) {
        // The order matters: the switch comes first, so nothing it does to the screen can
        // overwrite the state and page set below. The events are cleared last, so a switch made
        // here does not count as a result of the input under test.
        if (g_pCurrentLocation != control)
            SwitchScreen(control);
        control->m_iLoadState = state;
        control->SetMode(page);
        events.clear();
    }
};

// The name generator makes the width the suffix of each test name, so a failure shows which layout
// broke.
INSTANTIATE_TEST_SUITE_P(Layouts, MissionControlTest, ::testing::Values(800, 1024),
                         [](const auto& info) { return std::to_string(info.param); });

struct ButtonCase {
    const char* name;
    // With open bounds a point counts when left < x < right and top < y < bottom. For 379 to 506
    // the acting columns are therefore 380 to 505.
    int small[4]; // left, right, top, bottom (open bounds)
    int large[4];
    int page;           // page afterwards (-1: not looked at)
    const char* screen; // screen made current (none: mission control stays)
    const char* camera; // base camera move
};

// The order of the rows is part of the contract: the tutorial test picks them by index, such as 1
// for database and 9 for overview. Inserting or moving a row means renumbering its cases.
const ButtonCase kButtons[] = {
    {"mission", {379, 506, 497, 532}, {470, 597, 635, 670}, 3, nullptr, nullptr},
    {"database", {379, 506, 462, 498}, {469, 596, 599, 635}, 2, nullptr, nullptr},
    {"tips", {549, 680, 461, 497}, {640, 771, 599, 635}, 5, nullptr, nullptr},
    {"briefing", {549, 680, 430, 463}, {639, 770, 567, 600}, 4, nullptr, nullptr},
    {"video", {379, 506, 429, 462}, {470, 597, 567, 600}, 1, nullptr, nullptr},
    {"awards", {549, 680, 497, 532}, {640, 771, 635, 670}, 6, nullptr, nullptr},
    {"base area 2", {7, 98, 429, 492}, {28, 119, 568, 631}, 3, "base", "camera 2 at once"},
    {"base area 0", {122, 214, 430, 494}, {141, 233, 568, 632}, 3, "base", "camera 0 at once"},
    {"base area 3", {234, 328, 431, 495}, {254, 348, 568, 632}, 3, "base", "camera 3 at once"},
    {"overview", {4, 178, 90, 221}, {88, 262, 177, 308}, 3, "overview", nullptr},
};

} // namespace

TEST_P(MissionControlTest, EachButtonActsInsideItsOpenBoundsOnly) {
    for (const ButtonCase& c : kButtons) {
        SCOPED_TRACE(c.name);
        const int* r = Small() ? c.small : c.large;
        // The middle keeps the click well inside: the small mission button gives (379 + 506) / 2 =
        // 442 and (497 + 532) / 2 = 514.
        const int midX = (r[0] + r[1]) / 2, midY = (r[2] + r[3]) / 2;
        std::vector<std::string> expected;
        // The camera move is expected before the screen change, so base area 2 must record "camera
        // 2 at once" and then "base". Rows without either expect an empty list.
        if (c.camera)
            expected.push_back(c.camera);
        if (c.screen)
            expected.push_back(c.screen);
        // From page 0 (none), so the mission button sets page 3 instead of going to the game.
        Prepare(CLocMissionControl::kIdle, CLocMissionControl::kModeNone);
        Click(midX, midY);
        EXPECT_EQ(control->m_iMode, c.page);
        EXPECT_EQ(events, expected);
        // The bounds themselves do not count, on any side (a neighbour may take the point).
        for (auto [x, y] : {std::pair{r[0], midY}, {r[1], midY}, {midX, r[2]}, {midX, r[3]}}) {
            // Prepared anew for every edge, since the click before may have changed the page or
            // the screen.
            Prepare(CLocMissionControl::kIdle, CLocMissionControl::kModeNone);
            Click(x, y);
            // Page and events are judged together because several rows share page 3 and differ in
            // their events alone. A neighbour can react here: in the small layout the top edge of
            // tips, y 461, lies inside briefing (430 to 463), which brings page 4 instead of 5.
            EXPECT_FALSE(control->m_iMode == c.page && events == expected) << x << "," << y;
        }
    }
}

// The counterpart of the first table row: the same button, but with page 3 already shown. Both
// points lie inside its bounds, 400,510 in the small layout and 500,650 in the large one.
TEST_P(MissionControlTest, TheMissionButtonOnPageThreeGoesToTheGame) {
    Prepare(CLocMissionControl::kRunning, CLocMissionControl::kModeMission);
    Click(Small() ? 400 : 500, Small() ? 510 : 650);
    EXPECT_EQ(g_pCurrentLocation, game);
}

// A refused case sets every listed bit except one, so the refusal can come from that bit alone; 15
// & ~4 is 11, for example, with all pages and areas still allowed. An accepted case sets just the
// bits its button needs. Database and tips share control bit 4 and differ in the page bit, the
// base areas pair control bit 8 with an area bit, and overview needs control bit 2 and nothing
// else.
TEST_P(MissionControlTest, TheTutorialNeedsBothPermissionBits) {
    CBaseMission tutorial;
    tutorial.m_bTutorial = 1;
    g_pCurrentMission = &tutorial;
    struct Case {
        const char* name;
        int button; // index into kButtons
        int32_t control, page, base;
        bool acts;
    };
    const int32_t all = 63;
    const Case cases[] = {
        {"database with both bits", 1, 4, 2, 0, true},
        {"database without the page bit", 1, 4, all & ~2, 7, false},
        {"database without the control bit", 1, 15 & ~4, all, 7, false},
        {"tips with both bits", 2, 4, 16, 0, true},
        {"awards without its page bit", 5, 15, all & ~32, 7, false},
        {"base area 0 with both bits", 7, 8, 0, 2, true},
        {"base area 0 without its area bit", 7, 15, all, 7 & ~2, false},
        {"base area 3 without the control bit", 8, 15 & ~8, all, 7, false},
        {"overview with its control bit", 9, 2, 0, 0, true},
        {"overview without it", 9, 15 & ~2, all, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare(CLocMissionControl::kIdle, CLocMissionControl::kModeNone);
        // The masks are written after Prepare, so switching the screen or setting the page cannot
        // alter them before the click.
        control->m_iControlMask = c.control;
        control->m_iPageMask = c.page;
        control->m_iBaseAreaMask = c.base;
        const ButtonCase& b = kButtons[c.button];
        const int* r = Small() ? b.small : b.large;
        // One pixel in from the left and top edges is the first point that counts under the open
        // bounds.
        Click(r[0] + 1, r[2] + 1);
        // Either sign is enough: the page buttons change the mode, while the others also record
        // events.
        const bool acted = control->m_iMode != CLocMissionControl::kModeNone || !events.empty();
        EXPECT_EQ(acted, c.acts);
    }
    // The mission is a local object, so the global must let go of it before the test returns.
    g_pCurrentMission = nullptr;
}

TEST_P(MissionControlTest, TheExitWorksInEveryStateButTheCountdowns) {
    const int x = Small() ? 760 : 960, y = Small() ? 300 : 400;
    for (int state = 0; state <= 6; ++state) {
        SCOPED_TRACE(state);
        Prepare(state, CLocMissionControl::kModeNone);
        // Any start value well away from 49 would do; it makes the jump of the counter visible.
        control->m_iStateTicks = 3;
        Click(x, y);
        const bool countdown = state == 1 || state == 6;
        EXPECT_EQ(g_pCurrentLocation == &menu, !countdown);
        if (countdown) {
            // At 49 the counter is one short of the fifty updates a countdown takes, so the next
            // update ends it.
            EXPECT_EQ(control->m_iStateTicks, 49) << "the click only skips the countdown";
        }
    }
    // The rectangle is open too.
    Prepare(CLocMissionControl::kIdle, CLocMissionControl::kModeNone);
    // The left edge of the exit, tried at the same y as the clicks that worked, so that x alone
    // decides.
    Click(Small() ? 754 : 952, y);
    EXPECT_EQ(g_pCurrentLocation, control);
}

// A built mission class taken out of the factory for the time of a test, put back at its end:
// this folder lacks the mission's level.
template <class TMission> struct ClassTakenOut {
    // The number and TMission have to belong together: the destructor registers TMission under
    // this number without looking at what was there before. A wrong pair would leave a wrong class
    // in the factory for later tests.
    explicit ClassTakenOut(int32_t number) : iNumber(number) { RegisterMissionClass(number, nullptr); }
    ~ClassTakenOut() {
        // The cast makes the lambda return a CBaseMission pointer instead of a pointer to the
        // derived class.
        RegisterMissionClass(iNumber, [] { return static_cast<CBaseMission*>(new TMission); });
    }
    int32_t iNumber;
};

TEST_P(MissionControlTest, ACountdownRunsFiftyUpdatesAndRequestsTheIntroVideo) {
    // Mission 2's class is taken out: the factory gives none, the countdown runs all the same.
    const ClassTakenOut<CMission02> out(2);
    control->StartMission(2);
    EXPECT_EQ(control->m_iLoadState, CLocMissionControl::kCountdown);
    EXPECT_TRUE(control->m_bHoldMission);
    // 49 updates must change nothing yet; the fiftieth, below, requests the video and ends the
    // load in the same update.
    Tick(49);
    EXPECT_EQ(control->m_iLoadState, CLocMissionControl::kCountdown);
    EXPECT_TRUE(videos.empty());
    Tick();
    EXPECT_EQ(videos, std::vector<std::string>{"mi02"});
    EXPECT_EQ(control->m_iLoadState, CLocMissionControl::kLoaded) << "no mission: nothing to load";
    EXPECT_EQ(control->m_iMode, CLocMissionControl::kModeBriefing);
    // A countdown that runs out by itself leaves this flag off, whereas a skipped one turns it on.
    EXPECT_FALSE(g_bLoadingInGame);
}

TEST_P(MissionControlTest, TheFirstKeyOrClickSkipsTheCountdown) {
    // With mission 18's class taken out there is nothing to load.
    const ClassTakenOut<CMission18> out(18);
    // Three updates leave the countdown far from its end, so reaching the loaded state one tick
    // after the input proves the skip. The click at 10,10 lies outside every rectangle in
    // kButtons, so no button can be the cause.
    for (bool key : {true, false}) {
        SCOPED_TRACE(key ? "key" : "click");
        videos.clear();
        control->StartMission(18);
        Tick(3);
        if (key)
            Key('A');
        else
            Click(10, 10);
        EXPECT_TRUE(g_bLoadingInGame);
        Tick();
        EXPECT_EQ(videos, std::vector<std::string>{"mi18"}) << "the intro video still plays";
        EXPECT_EQ(control->m_iLoadState, CLocMissionControl::kLoaded);
    }
}

TEST_P(MissionControlTest, SecondPhaseMissionsSkipTheCountdown) {
    // The rule goes by the number: the built missions' classes are taken out.
    const ClassTakenOut<CMission03> out3(3);
    const ClassTakenOut<CMission09> landing(9);
    const ClassTakenOut<CMission15> out(15);
    const ClassTakenOut<CMission19> out19(19);
    for (int number : {3, 9, 15, 19}) {
        SCOPED_TRACE(number);
        videos.clear();
        // StartMission goes straight to loading, and a single update then finishes it without any
        // video being requested.
        control->StartMission(number);
        EXPECT_EQ(control->m_iLoadState, CLocMissionControl::kLoading);
        EXPECT_TRUE(g_bLoadingInGame);
        Tick();
        EXPECT_TRUE(videos.empty());
        EXPECT_EQ(control->m_iLoadState, CLocMissionControl::kLoaded);
    }
}

TEST_P(MissionControlTest, ASecondPhaseShowsMissionControlAsAStillPicture) {
    // Starts from another screen and another page, so that both changes made by the call can be
    // seen.
    SwitchScreen(game);
    control->SetMode(CLocMissionControl::kModeMission);
    // Read after the switch to the game, so that frames presented earlier are not counted.
    const int32_t presented = g_Direct3d.m_iPresentCount;
    // ASSERT, because the next line calls the hook and an empty one must stop the test here.
    ASSERT_TRUE(g_MissionScreens.showMissionControlStill) << "mission control fills it";
    g_MissionScreens.showMissionControlStill(CLocMissionControl::kModeBriefing, 15);
    EXPECT_EQ(g_pCurrentLocation, control);
    EXPECT_EQ(control->m_iMode, CLocMissionControl::kModeBriefing);
    EXPECT_EQ(g_Direct3d.m_iPresentCount, presented + 1) << "one frame of its own";
}

TEST_P(MissionControlTest, PageThreeReleasesTheHeldMission) {
    control->StartMission(2);
    // Fifty updates use up the countdown and one more is allowed for the loading. Mission 2 keeps
    // its class in this test.
    Tick(51);
    ASSERT_EQ(control->m_iLoadState, CLocMissionControl::kLoaded);
    ASSERT_TRUE(control->m_bHoldMission);
    control->SetMode(CLocMissionControl::kModeMission);
    EXPECT_FALSE(control->m_bHoldMission);
    EXPECT_TRUE(control->m_bMissionEntered);
    EXPECT_EQ(control->m_iLoadState, CLocMissionControl::kRunning);
}

// The keys move the base camera with a glide, while the buttons on the screen set it at once. F1
// to F3 follow the base areas from left to right: 2, 0, 3. A null screen in the table stands for
// the game, which records no event when it becomes current.
TEST_P(MissionControlTest, FunctionKeysReleaseAndSwitch) {
    using namespace ScreenKeys;
    struct Case {
        uint32_t key;
        std::vector<std::string> events;
        CLocation* screen;
    };
    const Case cases[] = {{VK_F1, {"camera 2 glide", "base"}, &base},
                          {VK_F2, {"camera 0 glide", "base"}, &base},
                          {VK_F3, {"camera 3 glide", "base"}, &base},
                          {VK_F4, {"overview"}, &overview},
                          {VK_F5, {}, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Prepare(CLocMissionControl::kLoaded, CLocMissionControl::kModeBriefing);
        // Set by hand, since Prepare starts no mission; each key has to clear it, also when it
        // leads to the overview or the base.
        control->m_bHoldMission = true;
        Key(c.key);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(g_pCurrentLocation, c.screen ? c.screen : static_cast<CLocation*>(game));
        EXPECT_FALSE(control->m_bHoldMission);
        EXPECT_EQ(control->m_iMode, CLocMissionControl::kModeMission);
    }
}

// By number, the two states that let the space bar through are 0 and 4; in the other five the game
// must not become current.
TEST_P(MissionControlTest, SpaceGoesToTheGameOnlyWhenIdleOrRunning) {
    for (int state = 0; state <= 6; ++state) {
        SCOPED_TRACE(state);
        Prepare(state, CLocMissionControl::kModeNone);
        Key(ScreenKeys::VK_SPACE);
        EXPECT_EQ(g_pCurrentLocation == game, state == 0 || state == 4);
    }
}

TEST_P(MissionControlTest, TheTvAnimationsAdvanceByTheirPeriods) {
    control->Activate();
    // a moves when its last change lies more than 3000 ms back, b 4000, c 500, d 6000: after
    // 6.05 s a and b have moved once, c eleven times (every 550 ms), d once.
    for (int i = 0; i < 121; ++i) {
        g_dwGameTime += 50;
        control->Update(true);
        control->Update(false); // only the first repetition of a tick counts
    }
    EXPECT_EQ(control->m_aiTvFrame[0], 1);
    EXPECT_EQ(control->m_aiTvFrame[1], 1);
    // Eleven moves end on frame 2, so the frames wrap round instead of counting on.
    EXPECT_EQ(control->m_aiTvFrame[2], 2);
    EXPECT_EQ(control->m_aiTvFrame[3], 1);
}

TEST_P(MissionControlTest, ThePicturesOfTheLayoutAreLoaded) {
    // ASSERT, as the next line reads through the pointer.
    ASSERT_NE(control->m_pBackground, nullptr);
    EXPECT_EQ(control->m_pBackground->GetFrameWidth(0), GetParam());
    for (CMPGItem* button : control->m_apButtons)
        EXPECT_NE(button, nullptr);
    for (CMPGItem* label : control->m_apLabels)
        EXPECT_NE(label, nullptr);
    // An empty list of message boxes means that no picture failed to load.
    EXPECT_TRUE(boxes.boxes.empty()) << LastBox();
    control->ReloadButtons(true);
    EXPECT_TRUE(control->m_bNight);
    EXPECT_NE(control->m_apStatus[0], nullptr);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_P(MissionControlTest, AMissingBackgroundIsWarnedAboutAndLoadingGoesOn) {
    // The fixture has loaded the pictures already, so the missing file shows only at the reload
    // below. Each layout has a background file of its own.
    std::remove(dir.File(Small() ? "data/MC/back0_86.tga" : "data/MC/back0.tga").c_str());
    control->ReloadButtons(false);
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ(LastBox(), Small() ? "Error loading ./data/MC/back0_86.tga" : "Error loading ./data/MC/back0.tga");
    // The buttons must still be there after the failed background.
    EXPECT_NE(control->m_apButtons[0], nullptr);
}
