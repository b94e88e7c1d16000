// The mission factory, the tutorial's start and the campaign tables.
#include "Mission/MissionFactory.h"
#include "Base/ConsoleOut.h"
#include "Mission/BaseMission.h"
#include "Mission/Mission07.h"
#include "Mission/MissionBonus.h"
#include "Mission/MissionScreens.h"
#include "Mission/MissionServices.h"
#include "World/BaseObject.h"
#include "support/TestSupport.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Points to a vector local to the running test and is null otherwise, in which case Note does
// nothing. The test must clear it before the vector goes out of scope.
std::vector<std::string>* g_pEvents = nullptr;

void Note(const std::string& e) {
    if (g_pEvents)
        g_pEvents->push_back(e);
}

class StandInBonus : public CBaseMission {
public:
    StandInBonus() { m_iMissionNumber = 26; }
};

// Notes the object counter while it is being constructed, which shows whether the counter was
// reset before the tutorial was made and not after.
class StandInTutorial : public CBaseMission {
public:
    StandInTutorial() {
        m_iMissionNumber = 42;
        Note("tutorial made, ids from " + std::to_string(g_iObjectCounter));
    }
    bool Setup() override {
        Note("tutorial setup");
        m_bTutorial = 1;
        SetLevelName("nolevel");
        return true;
    }
};

// Its destructor leaves a note, so the deletion of the running mission gets a place in the order
// of events.
class OldMission : public CBaseMission {
public:
    ~OldMission() override { Note("old deleted"); }
};

TEST(MissionFactory, NumbersWithoutABuiltClassGiveNone) {
    kv2test::ConsoleCapture console;
    // Mission 7's class is taken out for the time of the test: a campaign number without one.
    ASSERT_TRUE(RegisterMissionClass(7, nullptr));
    // Of these numbers only 7 stands in the campaign order. The others give null silently, which
    // is why a single console line is expected afterwards.
    for (int32_t n : {6, 27, 42, 100, -1, 0, 7}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(CreateMission(n), nullptr);
    }
    // The registration outlives the test, so the real class has to be put back for later tests.
    RegisterMissionClass(7, [] { return static_cast<CBaseMission*>(new CMission07); });
    // Only a campaign number whose class is missing is worth a line.
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_NE(console.lines[0].find("mission 7 is not built yet"), std::string::npos) << console.lines[0];
}

TEST(MissionFactory, ARegisteredClassIsMadeForItsNumber) {
    // Numbers outside the campaign order, such as 6 and 42, are refused. 26 belongs to it, and its
    // class can be replaced.
    EXPECT_FALSE(RegisterMissionClass(6, [] { return static_cast<CBaseMission*>(new StandInBonus); }));
    EXPECT_FALSE(RegisterMissionClass(42, [] { return static_cast<CBaseMission*>(new StandInBonus); }));
    ASSERT_TRUE(RegisterMissionClass(26, [] { return static_cast<CBaseMission*>(new StandInBonus); }));
    CBaseMission* bonus = CreateMission(26);
    ASSERT_NE(bonus, nullptr);
    EXPECT_EQ(bonus->m_iMissionNumber, 26);
    EXPECT_FALSE(bonus->m_bStarted) << "neither reset nor started";
    delete bonus;
    // Registering null takes the class out again, and CreateMission then gives null for the
    // number.
    RegisterMissionClass(26, nullptr);
    EXPECT_EQ(CreateMission(26), nullptr);
    // The real class again for the tests after this one.
    RegisterMissionClass(26, [] { return static_cast<CBaseMission*>(new CMissionBonus); });
}

TEST(MissionFactory, TheCampaignOrder) {
    // Twenty-five mission numbers in playing order, closed by a 0 that marks the end.
    const int32_t order[] = {1,  2,  18, 4,  5, 16, 21, 10, 14, 7, 13, 17, 24,
                             22, 20, 12, 23, 9, 8,  11, 19, 15, 3, 25, 26, 0};
    for (size_t i = 0; i < 26; ++i)
        EXPECT_EQ(kCampaignOrder[i], order[i]) << i;
    struct Next {
        int32_t number, next;
    };
    // The next mission is the entry after the number's own: 18 stands at index 2, so 4 at index 3
    // follows. The last mission gives the closing 0, and a number not in the order gives -1.
    for (const Next& c : {Next{1, 2}, Next{3, 25}, Next{25, 26}, Next{26, 0}, Next{6, -1}, Next{42, -1}, Next{18, 4}})
        EXPECT_EQ(GetNextMission(c.number), c.next) << c.number;
    struct Place {
        int32_t number, place;
    };
    for (const Place& c : {Place{1, 0}, Place{4, 3}, Place{5, 4}, Place{26, 24}, Place{42, -1}, Place{100, -1}})
        EXPECT_EQ(GetCampaignIndex(c.number), c.place) << c.number;
    // The ids are indexed by campaign place, so index 2 holds mission 18. The titles below are
    // looked up by mission number instead, and numbers outside their range give null.
    EXPECT_STREQ(MissionIds[0], "mi01");
    EXPECT_STREQ(MissionIds[2], "mi18");
    EXPECT_STREQ(MissionIds[24], "bonus");
    EXPECT_STREQ(GetMissionTitle(1), "Unfall an unbeschranktem Bahnübergang!");
    EXPECT_STREQ(GetMissionTitle(27), "Tutorial");
    EXPECT_STREQ(GetMissionTitle(18), "Banküberfall mit Geiselnahme!");
    EXPECT_EQ(GetMissionTitle(0), nullptr);
    EXPECT_EQ(GetMissionTitle(28), nullptr);
}

TEST(MissionFactory, StartTutorialEndsTheRunningMissionFirst) {
    std::vector<std::string> events;
    g_pEvents = &events;
    // The hooks are global. They are saved, emptied except for the one that takes notes, and put
    // back at the end.
    const SMissionScreenHooks old = g_MissionScreens;
    g_MissionScreens = SMissionScreenHooks();
    g_MissionScreens.resetGameScreen = [](int32_t flag) { Note("game screen reset " + std::to_string(flag)); };
    kv2test::MessageBoxCapture boxes;

    g_pCurrentMission = new OldMission;
    // Any value but 0 would do: the note "ids from 0" can then only come from a reset during
    // StartTutorial.
    g_iObjectCounter = 500;
    RegisterTutorialClass([] { return static_cast<CBaseMission*>(new StandInTutorial); });
    StartTutorial();
    const std::vector<std::string> expected = {"game screen reset 0", "old deleted", "tutorial made, ids from 0",
                                               "tutorial setup"};
    // Compares just the first four events, and the minimum keeps the range valid when fewer were
    // noted.
    EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + std::min<size_t>(4, events.size())), expected);
    ASSERT_NE(g_pCurrentMission, nullptr);
    EXPECT_EQ(g_pCurrentMission->m_iMissionNumber, 42);
    EXPECT_TRUE(g_pCurrentMission->m_bTutorial);
    EXPECT_FALSE(g_pCurrentMission->m_bStarted) << "no world: its start failed";

    EndCurrentMission();
    RegisterTutorialClass(nullptr);
    g_MissionScreens = old;
    g_pEvents = nullptr;
}

// The missions here live on the stack, so the global pointer must be null again before the test
// returns. Both the number and the class have to match: the plain mission has the number 26 and is
// still refused.
TEST(MissionAccess, TheCurrentMissionAsItsClassOnlyWhenNumberAndClassMatch) {
    StandInBonus bonus;
    CBaseMission plain;
    plain.m_iMissionNumber = 26;
    g_pCurrentMission = &bonus;
    EXPECT_EQ(GetCurrentMissionAs<StandInBonus>(26), &bonus);
    EXPECT_EQ(GetCurrentMissionAs<StandInBonus>(25), nullptr);
    g_pCurrentMission = &plain;
    EXPECT_EQ(GetCurrentMissionAs<StandInBonus>(26), nullptr) << "number right, class wrong";
    g_pCurrentMission = nullptr;
    EXPECT_EQ(GetCurrentMissionAs<StandInBonus>(26), nullptr);
}

} // namespace
