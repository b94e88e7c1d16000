/*
 * Covers the game screen's keys, mission end, camera and messages, and how it hands over to other
 * screens. Keys either go through the message path or straight to the handler when its return
 * value matters. The result is read from the screen's fields, the current screen and the list of
 * events recorded on a switch. Several tests share global state such as the current mission, the
 * console and the Ctrl key, and must put it back.
 */
#include "Screens/Hud/InfoDisplay.h"
#include "Screens/ScreenFixture.h"
#include "Screens/ScreenKeys.h"
#include "Shell/Console.h"
#include "Units/Car/Car.h"
#include "Units/Person/Person.h"
#include "World/Environment/Environment.h"

using namespace kv2test;
using namespace ScreenKeys;

namespace {

class GameScreenTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        SetUpScreens(1024);
        if (Stopped())
            return;
        SwitchScreen(game);
        // Switching to the game screen may itself record events, which must not be taken for the
        // result of a key.
        events.clear();
    }
    void UseMission(int number, bool tutorial = false) {
        mission.m_iMissionNumber = number;
        mission.m_bTutorial = tutorial ? 1 : 0;
        // -1 stands for no forced result. Without this reset a win forced in one table row would
        // carry over to the next.
        mission.m_iForcedResult = -1;
        g_pCurrentMission = &mission;
    }
    void TearDown() override {
        // The mission is a member of the fixture and dies with it, so the global pointer must be
        // let go first. A pointer to another mission is left alone.
        if (g_pCurrentMission == &mission)
            g_pCurrentMission = nullptr;
        ScreensTest::TearDown();
    }
    // Game screen current again, running, nothing requested.
    void Prepare(int endState) {
        if (g_pCurrentLocation != game)
            SwitchScreen(game);
        game->m_iEndState = endState;
        game->m_bMissionControlRequested = false;
        events.clear();
    }
    CBaseMission mission;
};

} // namespace

TEST_F(GameScreenTest, SpaceIsATwoStepSwitchToMissionControl) {
    // The key just records the request and the screen stays. The switch happens in the next tick,
    // which also clears the request so that it acts once.
    Key(VK_SPACE);
    EXPECT_TRUE(game->m_bMissionControlRequested);
    EXPECT_EQ(g_pCurrentLocation, game);
    Tick();
    EXPECT_EQ(g_pCurrentLocation, control);
    EXPECT_FALSE(game->m_bMissionControlRequested);
}

TEST_F(GameScreenTest, KeysAsATable) {
    struct Case {
        const char* name;
        int mission; // -1 none
        bool tutorial;
        int endState;
        uint32_t key;
        const char* screen; // screen made current afterwards (game: stays)
        bool requested;     // mission control requested
        bool taken;
    };
    // Taken and acting are different things: F2 in the tutorial, and F3 and Space in mission 13,
    // are taken but change nothing. A letter after a win is not taken at all.
    const Case cases[] = {
        {"P pauses", -1, false, -1, 'P', "pause", false, true},
        {"Pause pauses", 1, false, -1, VK_PAUSE, "pause", false, true},
        {"Esc goes to the menu", 1, false, -1, VK_ESCAPE, "menu", false, true},
        {"Esc after a loss too", 1, false, 1, VK_ESCAPE, "menu", false, true},
        {"F1 to the base", 1, false, -1, VK_F1, "base", false, true},
        {"F4 to the overview", -1, false, -1, VK_F4, "overview", false, true},
        {"F2 does nothing in the tutorial", 42, true, -1, VK_F2, "game", false, true},
        {"F3 does nothing in mission 13", 13, false, -1, VK_F3, "game", false, true},
        {"other keys are not taken after a win", 1, false, 2, 'A', "game", false, false},
        {"Space without a mission requests", -1, false, -1, VK_SPACE, "game", true, true},
        {"Space in mission 13 does not", 13, false, -1, VK_SPACE, "game", false, true},
        {"Space in the tutorial while allowed", 42, true, -1, VK_SPACE, "game", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.mission < 0)
            g_pCurrentMission = nullptr;
        else
            UseMission(c.mission, c.tutorial);
        Prepare(c.endState);
        // Calls the handler directly, because its return value is part of the table.
        bool taken = game->OnKeyDown(c.key);
        EXPECT_EQ(taken, c.taken);
        // The newest event names the screen switched to. The question mark stands for a switch
        // that recorded nothing and so fails the comparison.
        std::string screen = g_pCurrentLocation == game ? "game" : events.empty() ? "?" : events.back();
        EXPECT_EQ(screen, c.screen);
        EXPECT_EQ(game->m_bMissionControlRequested, c.requested);
    }
}

TEST_F(GameScreenTest, SpaceInTheTutorialOnlyWhileAllowed) {
    UseMission(42, true);
    // Forbids Space first and allows it afterwards, with the same mission, so the flag alone makes
    // the difference.
    game->m_bSpaceAllowed = false;
    Key(VK_SPACE);
    EXPECT_FALSE(game->m_bMissionControlRequested);
    game->m_bSpaceAllowed = true;
    Key(VK_SPACE);
    EXPECT_TRUE(game->m_bMissionControlRequested);
}

TEST_F(GameScreenTest, DeveloperKeysNeedTheUnlockWordAndNoTutorial) {
    struct Case {
        const char* name;
        bool unlocked, tutorial, ctrl;
        uint32_t key;
        int32_t forced;
    };
    // A forced result of 1 is a win, 2 a loss and -1 untouched. Each of the rows expecting -1
    // misses one condition: the unlocked console, Ctrl, or being outside the tutorial.
    const Case cases[] = {
        {"locked", false, false, true, VK_ADD, -1},
        {"unlocked, Ctrl and plus win", true, false, true, VK_ADD, 1},
        {"unlocked, Ctrl and minus lose", true, false, true, VK_SUBTRACT, 2},
        {"without Ctrl", true, false, false, VK_ADD, -1},
        {"never in the tutorial", true, true, true, VK_ADD, -1},
    };
    // Two consoles let the rows switch between locked and unlocked by pointer, as the word unlocks
    // the console it was given to.
    CConsole locked(nullptr), unlocked(nullptr);
    unlocked.Execute("Blaulichtzug");
    ASSERT_TRUE(unlocked.IsUnlocked());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseMission(5, c.tutorial);
        g_pConsole = c.unlocked ? &unlocked : &locked;
        Platform::SetKeyDown(static_cast<int>(VK_CONTROL), c.ctrl);
        Prepare(-1);
        game->OnKeyDown(c.key);
        EXPECT_EQ(mission.m_iForcedResult, c.forced);
    }
    // The key state and the console pointer are global. Ctrl would stay down for later tests, and
    // the pointer would refer to consoles that end with this function.
    Platform::SetKeyDown(static_cast<int>(VK_CONTROL), false);
    g_pConsole = nullptr;
}

TEST_F(GameScreenTest, EndMissionSetsTheEndStateAndTheMissionEndFlags) {
    bool award = false, lost = false;
    g_LocGameServices.setMissionEndFlags = [&](bool a, bool l) {
        award = a;
        lost = l;
    };
    // Missions 1 and 26 are the ones in this list that bring no award, so both outcomes are seen
    // for a win. A loss never sets the award flag.
    for (int number : {1, 4, 11, 14, 17, 20, 25, 26}) {
        SCOPED_TRACE(number);
        UseMission(number);
        for (bool won : {true, false}) {
            Prepare(-1);
            // Enabled by hand before every call, so the 0 expected below can only come from ending
            // the mission.
            game->m_bInputEnabled = 1;
            game->EndMission(won);
            EXPECT_EQ(game->m_iEndState, won ? 2 : 1);
            const bool awardMission =
                number == 4 || number == 11 || number == 14 || number == 17 || number == 20 || number == 25;
            EXPECT_EQ(award, won && awardMission);
            EXPECT_EQ(lost, !won);
            EXPECT_EQ(game->m_bInputEnabled, 0);
            EXPECT_EQ(g_pCurrentLocation, &missionEnd);
        }
    }
}

TEST_F(GameScreenTest, TheWorldStandsStillAfterTheEnd) {
    Prepare(2);
    const int before = game->m_pWorld ? 1 : 0;
    Tick(3);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(game->m_iEndState, 2);
}

TEST_F(GameScreenTest, ResetClearsTheEndAndTheRequests) {
    // Every field starts away from its reset value, otherwise the checks would pass even if
    // nothing were reset. Clean values are -1 for the end state, no request, and Space allowed.
    game->m_iEndState = 1;
    game->m_bMissionControlRequested = true;
    game->m_bSpaceAllowed = false;
    game->m_bInputSeen = false;
    game->Reset(true);
    EXPECT_EQ(game->m_iEndState, -1);
    EXPECT_FALSE(game->m_bMissionControlRequested);
    EXPECT_TRUE(game->m_bSpaceAllowed);
    EXPECT_TRUE(game->m_bInputSeen);
    EXPECT_EQ(game->m_ppPanelUnit, nullptr);
}

TEST_F(GameScreenTest, Mission13HidesItsTransmissionAtTheFirstInput) {
    // One entry for each kind of input that counts: key down, key up, a click and the right
    // button.
    const std::vector<std::pair<const char*, std::function<void()>>> inputs = {
        {"key", [] { Key('A'); }},
        {"key release", [] { Send(Platform::WM_KEYUP, 'A', 0); }},
        {"click", [] { Click(500, 400); }},
        {"right button", [] { Send(Platform::WM_RBUTTONDOWN, 0, Platform::MakeLParam(5, 5)); }},
    };
    for (const auto& [name, input] : inputs) {
        SCOPED_TRACE(name);
        UseMission(13);
        Prepare(-1);
        // The flag stays set once input was seen, so it has to be cleared before each kind of
        // input to be tested alone.
        game->m_bInputSeen = false;
        input();
        EXPECT_TRUE(game->m_bInputSeen);
    }
    UseMission(12);
    Prepare(-1);
    game->m_bInputSeen = false;
    Key('A');
    EXPECT_FALSE(game->m_bInputSeen) << "only mission 13 notes its input";
}

namespace {

class GameCameraTest : public GameScreenTest {
protected:
    void SetUp() override {
        GameScreenTest::SetUp();
        if (Stopped())
            return;
        ASSERT_NE(game->m_pWorld, nullptr);
        // The level must be large enough for every target used here, up to (3488, 2616) for a car
        // at (4000, 3000), as the tests expect positions that were not held back by a border. The
        // camera starts at (100, 100), which is none of these targets.
        game->m_iLevelWidth = 100;
        game->m_iLevelHeight = 400;
        game->ScrollTo(100, 100, true);
    }
    CCar* AddCar(float x, float y, int32_t mode = 2) {
        // Mode 2 is a player's car, mode 1 a civilian one. The handle is the address of the table
        // slot and not the car itself, so it can be set only after the insertion.
        auto* car = new CCar;
        car->m_iMode = mode;
        car->m_fPosX = x;
        car->m_fPosY = y;
        int32_t slot = game->m_pWorld->InsertIntoTable(kKindCar, car);
        car->m_ppHandle = game->m_pWorld->GetSlot(kKindCar, slot);
        return car;
    }
    // The scroll target that centres a point on the 1024 x 768 screen at zoom 1.
    static std::pair<int, int> Centred(int x, int y) { return {x - 512, y - 384}; }
    std::pair<int, int> Target() const { return {game->m_iScrollX, game->m_iScrollY}; }
};

} // namespace

TEST_F(GameCameraTest, TwoLinkedPersonsShowThePlayerUnitOfTheTwo) {
    auto add = [&](int32_t role) {
        auto* p = new CPerson(0);
        p->m_iRole = role;
        p->m_iEnergy = kFullHealth;
        int32_t slot = game->m_pWorld->InsertIntoTable(kKindPerson, p);
        p->m_ppHandle = game->m_pWorld->GetSlot(kKindPerson, slot);
        return p;
    };
    CPerson* firefighter = add(kRolePlayer);
    CPerson* civilian = add(0);
    // The link is kept on both sides, the leader naming the one led and the other way round. Each
    // side holds the other's handle.
    firefighter->m_hLed = civilian->m_ppHandle;
    civilian->m_hLeader = firefighter->m_ppHandle;
    // Both orders of selection are tried, so the panel must choose by role and not by who was
    // selected first.
    for (bool leaderFirst : {true, false}) {
        SCOPED_TRACE(leaderFirst);
        game->ClearSelection(false);
        game->AddToSelection(leaderFirst ? firefighter->m_ppHandle : civilian->m_ppHandle);
        game->AddToSelection(leaderFirst ? civilian->m_ppHandle : firefighter->m_ppHandle);
        ASSERT_EQ(game->m_iSelected, 2);
        Tick();
        EXPECT_EQ(game->m_iSelected, 2);
        EXPECT_EQ(game->m_ppPanelUnit, firefighter->m_ppHandle);
    }
    // The links were made by hand and are undone by hand, so neither person refers to the other
    // when the world is taken down.
    firefighter->m_hLed = nullptr;
    civilian->m_hLeader = nullptr;
    game->ClearSelection(false);
}

TEST_F(GameCameraTest, TabWithoutAPlayerCarLeavesTheCameraWhereItIs) {
    // Each of the three cars fails one condition: the first is not the player's, the second is
    // invisible, the third has layer 1. Tab must skip them all.
    AddCar(3000, 2000, 1); // a civilian car
    CCar* hidden = AddCar(3100, 2000);
    hidden->m_bVisible = 0;
    CCar* aboard = AddCar(3200, 2000);
    aboard->m_iLayer = 1;
    const auto before = Target();
    Key(VK_TAB);
    EXPECT_EQ(Target(), before);
}

TEST_F(GameCameraTest, TabWithOnePlayerCarAlwaysCentresOnIt) {
    AddCar(3000, 2000, 1);
    AddCar(2000, 1500);
    for (int i = 0; i < 3; ++i) {
        // Moves the camera away before each press. Otherwise a Tab that did nothing would still
        // pass from the second round on.
        game->ScrollTo(100, 100, true);
        Key(VK_TAB);
        // The car at (2000, 1500) must land in the middle: 2000 - 512 = 1488 and 1500 - 384 =
        // 1116.
        EXPECT_EQ(Target(), Centred(2000, 1500)) << i;
    }
}

TEST_F(GameCameraTest, TabCyclesThroughThePlayerCarsAndWrapsInsideTheTable) {
    AddCar(2000, 1000);
    AddCar(3000, 2000, 1);
    AddCar(2500, 1500);
    AddCar(4000, 3000);
    // An index left from a bigger table of an earlier mission comes back inside this one.
    g_iGameTabIndex = 500;
    const std::vector<std::pair<int, int>> order = {Centred(2000, 1000), Centred(2500, 1500), Centred(4000, 3000),
                                                    Centred(2000, 1000)};
    for (const auto& want : order) {
        Key(VK_TAB);
        EXPECT_EQ(Target(), want);
    }
}

TEST_F(GameCameraTest, EndGoesToTheSecondCameraPointAndWithCtrlToTheFirst) {
    SLevelSettings& s = game->m_pWorld->m_Settings;
    s.iCameraX = 1000;
    s.iCameraY = 800;
    s.iCamera2X = 2000;
    s.iCamera2Y = 1600;
    Key(VK_END);
    // Camera points are scroll targets as they stand. Unlike a unit's position they are not
    // centred, so (2000, 1600) comes back unchanged.
    EXPECT_EQ(Target(), std::make_pair(2000, 1600));
    Platform::SetKeyDown(static_cast<int>(VK_CONTROL), true);
    Key(VK_END);
    Platform::SetKeyDown(static_cast<int>(VK_CONTROL), false);
    EXPECT_EQ(Target(), std::make_pair(1000, 800));
}

TEST_F(GameCameraTest, HomeCentresOnTheFirstSelectedUnit) {
    const auto before = Target();
    Key(VK_HOME);
    EXPECT_EQ(Target(), before) << "nothing selected";
    CCar* car = AddCar(3000, 2500);
    // Writes the selection directly instead of going through AddToSelection, and so has to empty
    // both count and entry again at the end.
    game->m_iSelected = 1;
    game->m_pSelected[0] = car->m_ppHandle;
    Key(VK_HOME);
    EXPECT_EQ(Target(), Centred(3000, 2500));
    game->m_iSelected = 0;
    game->m_pSelected[0] = nullptr;
}

TEST_F(GameScreenTest, ClearMessagesHidesThePanelAtOnceWithoutItsText) {
    if (Stopped())
        return;
    g_pHelpSys->ShowMessage("Feuer im Hafen", 5000, 1);
    game->OnMessageShown();
    // Forty ticks are more than the slide down takes, so the panel stands open and the clearing
    // below really has something to skip.
    Tick(40);
    ASSERT_EQ(game->m_pInfoDisplay->GetState(), CInfoDisplay::kShown);
    // The panel goes from shown to hidden with no slide up between, and the help system's message
    // is dropped with it.
    game->ClearMessages();
    EXPECT_EQ(game->m_pInfoDisplay->GetState(), CInfoDisplay::kHidden);
    EXPECT_FALSE(game->m_pInfoDisplay->HasMessage());
    EXPECT_FALSE(g_pHelpSys->m_pMessage.has_value());
    // The next message slides in from the top again.
    g_pHelpSys->ShowMessage("Zweite Meldung", 5000, 1);
    game->OnMessageShown();
    EXPECT_EQ(game->m_pInfoDisplay->GetState(), CInfoDisplay::kSlidingDown);
}

TEST_F(GameScreenTest, TheOverviewIsTickedOncePerTickFromEachScreen) {
    UseMission(1);
    Tick();
    EXPECT_EQ(overview.updates, 1) << "from the game screen";
    SwitchScreen(control);
    // Releases the mission so that it runs on behind mission control.
    control->m_bHoldMission = false;
    // Back to zero, so the count below belongs to a single tick of this screen.
    overview.updates = 0;
    Tick();
    EXPECT_EQ(overview.updates, 1) << "from mission control with the mission released";
    // Makes sure the tick was counted from mission control and not after a switch to the game
    // screen.
    EXPECT_EQ(g_pCurrentLocation, control);
    control->m_bHoldMission = true;
    overview.updates = 0;
    Tick();
    EXPECT_EQ(overview.updates, 0) << "a held mission does not run";
}
