// The mission start on a real level, the bare mission and the playthrough harness.
#include "Base/Config.h"
#include "Mission/BaseMission.h"
#include "Mission/MissionServices.h"
#include "Platform/Random.h"
#include "Sound/SoundManager.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "Units/UnitKinds.h"
#include "World/BaseObject.h"
#include "World/Environment.h"
#include "World/TypeHolder.h"
#include "support/MissionHarness.h"
#include "writers/SampleLevel.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// A mission on a level of the test's choice, with its Init's answer and a tutorial flag.
class LevelMission : public CBaseMission {
public:
    // The pointer is kept as it is, without a copy, so the name must outlive the mission; the
    // tests pass string literals. The number is assigned in the body because it belongs to the
    // base class.
    LevelMission(int32_t number, const char* level) : m_sLevel(level) { m_iMissionNumber = number; }
    // The tutorial flag is read here, so a test has to set it before it calls Start. The budget of
    // 5000 comes back as m_iMoney once the mission has started.
    bool Setup() override {
        SetTitle("Probe");
        SetLevelName(m_sLevel);
        m_iBudget = 5000;
        m_bTutorial = tutorial;
        return true;
    }
    // Counting the calls lets a test tell a start that failed before Init (0) from one that Init
    // itself refused (1).
    bool Init() override {
        ++inits;
        return initAnswer;
    }
    const char* m_sLevel;
    bool initAnswer = true;
    uint8_t tutorial = 0;
    int inits = 0;
};

// The global sound manager points at a member of this fixture, so it is valid only between SetUp
// and TearDown.
class MissionStart : public ::testing::Test {
protected:
    void SetUp() override {
        if (!harness.Ready())
            KV2_SKIP_WITHOUT_DEVICE("graphics device");
        ASSERT_TRUE(harness.WriteSampleLevel());
        g_pSoundManager = &sound;
        // 200 differs from the tutorial's 255, so a volume that was put back can be told from one
        // that was set by the start.
        sound.SetMasterVolume(200);
    }
    void TearDown() override { g_pSoundManager = nullptr; }

    // The calls after the first one named from.
    std::vector<std::string> CallsFrom(const std::string& from) const {
        // The result begins with the found call itself, so a caller that wants what follows skips
        // element 0. If the call is not in the log the result is empty, which is why callers check
        // the size before they take iterators.
        auto it = std::find(harness.calls.begin(), harness.calls.end(), from);
        return {it, harness.calls.end()};
    }

    kv2test::MissionHarness harness;
    CSoundManager sound;
};

TEST_F(MissionStart, AMissingLevelIsReportedAndTheMissionNeverTicks) {
    // The mission is read again after the failed Start, so the harness must not destroy it on
    // failure.
    auto* m = new LevelMission(1, "nolevel");
    EXPECT_FALSE(harness.Start(m));
    ASSERT_FALSE(harness.boxes.boxes.empty());
    EXPECT_NE(harness.boxes.boxes.back().text.find("Error loading level file \"level/nolevel.klf\""), std::string::npos)
        << harness.boxes.boxes.back().text;
    EXPECT_FALSE(m->m_bStarted);
    EXPECT_EQ(sound.m_iMasterVolume, 200) << "the volume comes back";
    // Zero calls show that the level is loaded before Init is asked.
    EXPECT_EQ(m->inits, 0);
    harness.Run(5);
    EXPECT_EQ(m->m_iTicks, 0);
}

TEST_F(MissionStart, InitAnsweringFalseAbortsTheStart) {
    auto* m = new LevelMission(1, "sample");
    m->initAnswer = false;
    EXPECT_FALSE(harness.Start(m));
    // One call shows that the level did load and that the refusal came from Init.
    EXPECT_EQ(m->inits, 1);
    EXPECT_FALSE(m->m_bStarted);
    EXPECT_EQ(sound.m_iMasterVolume, 200);
    harness.Run(5);
    EXPECT_EQ(m->m_iTicks, 0);
}

TEST_F(MissionStart, TheFirstScreenDependsOnTheMission) {
    struct Case {
        const char* what;
        int32_t number;
        uint8_t tutorial;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"tutorial", 42, 1, {"setPage 3", "hold 0", "entered 1"}},
        {"mission 13", 13, 0, {"clearInputSeen", "setPage 3", "hold 0", "entered 1"}},
        {"any other", 2, 0, {"setPage 4", "hold 1", "clearMissionFlags"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* m = new LevelMission(c.number, "sample");
        m->tutorial = c.tutorial;
        // Each round needs a fresh log. After the loop it holds just the last case, mission 2, and
        // the check of the opening steps below relies on that.
        harness.calls.clear();
        ASSERT_TRUE(harness.Start(m));
        EXPECT_TRUE(m->m_bStarted);
        EXPECT_EQ(m->m_iMoney, 5000);
        std::vector<std::string> after = CallsFrom("loadBase " + std::to_string(c.number));
        ASSERT_GE(after.size(), 1 + c.calls.size());
        // Element 0 is the loadBase call, so the expected calls start at index 1. For mission 2
        // that compares elements 1 to 3 of at least 4.
        EXPECT_EQ(std::vector<std::string>(after.begin() + 1, after.begin() + 1 + static_cast<long>(c.calls.size())),
                  c.calls);
        EXPECT_EQ(after.back(), "loadMissionTexts " + std::to_string(c.number));
        // A successful start replaces the 200 from SetUp: full volume for the tutorial, the
        // configured effects volume otherwise. A failed start leaves 200.
        EXPECT_EQ(sound.m_iMasterVolume, c.tutorial ? 255 : g_Config.FXVolume);
    }
    // The steps before the level: minimap out, the game screen prepared, the selection
    // cleared; after it the map picture of the level.
    const std::vector<std::string> begin = {"hideMiniMap", "prepareGameScreen", "clearSelection",
                                            "loadMapPicture level/sample_map", "clearOverviewEntries"};
    const std::vector<std::string> from = CallsFrom("hideMiniMap");
    ASSERT_GE(from.size(), begin.size());
    EXPECT_EQ(std::vector<std::string>(from.begin(), from.begin() + static_cast<long>(begin.size())), begin);
}

TEST_F(MissionStart, TheStartHintIsSuppressedFromTheFifthCampaignPlaceOn) {
    struct Case {
        int32_t number;
        bool suppressed;
    };
    // Numbers 4 and 5 pin the lower edge. 42 and 100 show that a high number alone does not
    // suppress the hint.
    for (const Case& c :
         {Case{1, false}, Case{4, false}, Case{5, true}, Case{26, true}, Case{42, false}, Case{100, false}}) {
        SCOPED_TRACE(c.number);
        auto* m = new LevelMission(c.number, "sample");
        ASSERT_TRUE(harness.Start(m));
        EXPECT_EQ(m->m_bStartHintDone, c.suppressed);
    }
}

TEST_F(MissionStart, ALevelNameWithAPathIsRefused) {
    // Parent path, slash, backslash, empty name and drive prefix: each must be refused with one
    // console line and leave no current mission. Clearing the console first makes the count of 1
    // belong to this attempt.
    for (const char* bad : {"../sample", "level/sample", "a\\b", "", "c:sample"}) {
        SCOPED_TRACE(bad);
        harness.console.lines.clear();
        EXPECT_EQ(StartBareMission(bad), nullptr);
        EXPECT_EQ(g_pCurrentMission, nullptr);
        ASSERT_EQ(harness.console.lines.size(), 1u);
        EXPECT_NE(harness.console.lines[0].find("Not a level name"), std::string::npos);
    }
}

// What the console's "mission sample" does: the bare mission starts, ticks, saves and
// loads, and plays on.
TEST_F(MissionStart, ABareMissionOnTheSampleLevelTicksSavesAndLoads) {
    CBaseMission* m = StartBareMission("sample");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(g_pCurrentMission, m);
    EXPECT_TRUE(m->m_bStarted);
    EXPECT_STREQ(m->GetTitle(), "dummy mission");
    EXPECT_EQ(m->m_iMissionNumber, 100);
    EXPECT_EQ(m->m_iMoney, 666666);
    EXPECT_GT(harness.World().Persons().GetLiveCount(), 0);

    EXPECT_EQ(harness.Run(400), 400);
    EXPECT_EQ(m->m_iTicks, 400);
    ASSERT_TRUE(harness.SaveAndLoad(5));
    // The mission is fetched anew from the global, since a load may put another object there; m is
    // not used after this point.
    CBaseMission* loaded = g_pCurrentMission;
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_iMissionNumber, 100);
    EXPECT_EQ(loaded->m_iTicks, 400);
    EXPECT_EQ(loaded->m_iMoney, 666666);
    EXPECT_TRUE(loaded->m_bStarted);
    EXPECT_STREQ(loaded->GetTitle(), "dummy mission");
    EXPECT_EQ(harness.Run(100), 100) << "a bare mission never ends by itself";
    // The tick counter goes on from the saved 400 instead of starting over.
    EXPECT_EQ(loaded->m_iTicks, 500);
    // Any message box shown during the test is turned into a failure that carries its text.
    for (const auto& b : harness.boxes.boxes)
        ADD_FAILURE() << b.text;
}

// A civilian felled by the heat of a fire, saved in the tick it falls: the world block
// comes back byte for byte (its cells follow its lying shape at once).
TEST_F(MissionStart, APersonFelledByHeatComesBackFromASaveUnchanged) {
    Platform::SRand(11);
    ASSERT_NE(StartBareMission("sample"), nullptr);
    CPersonType* type = g_pTypeHolder->LoadPersonType("Civil - Man1", kOnDemand);
    ASSERT_NE(type, nullptr);
    CBaseObject** civil = harness.World().CreatePerson(type, kRoleCivilian, 791.0f, 780.0f, 0);
    ASSERT_NE(civil, nullptr);
    int ticks = 0;
    // The limit of 20 ends the loop if the person does not fall, and the tick check below then
    // reports it.
    while (ticks < 20 && !AsPerson(*civil)->m_bInjured) {
        // What a burning house gives the persons around it each tick: heat in slot 3.
        (*civil)->AddPushVector(3, (*civil)->m_fPosX - 40.0f, (*civil)->m_fPosY, 301500);
        harness.Run(1);
        ++ticks;
    }
    // Each tick adds 300000 / 3 = 100000, so the person falls when 1000000 has gathered.
    ASSERT_EQ(ticks, 10) << "(301500 - 1500) / 3 a tick: ten ticks";
    // No tick may run between the fall and this image, or the state right after the fall would go
    // untested.
    const std::vector<uint8_t> before = harness.Image();
    ASSERT_TRUE(harness.SaveAndLoad(23));
    const std::vector<uint8_t> after = harness.Image();
    // Equal sizes are asserted first because the loop below indexes both images with one bound.
    ASSERT_EQ(after.size(), before.size());
    size_t first = 0;
    while (first < before.size() && before[first] == after[first])
        ++first;
    EXPECT_TRUE(after == before) << "the world came back changed from byte " << first;
}

TEST_F(MissionStart, ASaveInTheMiddleChangesNothing) {
    auto play = [&](bool save) {
        Platform::SRand(11);
        // The counter is global and would run on from the first play, so the second would start
        // from another value.
        g_iObjectCounter = 0;
        EXPECT_NE(StartBareMission("sample"), nullptr);
        harness.Run(150);
        if (save) {
            EXPECT_TRUE(harness.SaveAndLoad(23));
        } else {
            // The run without a save reseeds with the number the other run hands to SaveAndLoad,
            // so both play their last 250 ticks on the same random sequence.
            Platform::SRand(23);
        }
        harness.Run(250);
        return harness.Image();
    };
    const std::vector<uint8_t> straight = play(false);
    const std::vector<uint8_t> saved = play(true);
    EXPECT_EQ(saved.size(), straight.size());
    size_t first = 0;
    // The size check above does not stop the test, so the shorter image sets the bound.
    while (first < std::min(saved.size(), straight.size()) && saved[first] == straight[first])
        ++first;
    EXPECT_TRUE(saved == straight) << "the run with a save went another way from byte " << first;
}

} // namespace
