// The steps that mission scripts share: walking a level path, the mission voice.
#include "Mission/MissionHelpers.h"
#include "Action/MoveAction.h"
#include "Mission/MissionFactory.h"
#include "Sound/SoundManager.h"
#include "World/Path.h"
#include "World/WorldFixture.h"

#include <climits>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using Points = std::vector<std::pair<int, int>>;

void SetPoints(CPath& path, const Points& points) {
    for (auto [x, y] : points)
        path.m_Points.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y)});
}

// The points of the unit's queued moves, front first.
Points QueuedMoves(const CBaseObject& unit) {
    Points out;
    for (int32_t i = 0; i < unit.GetActionCount(); ++i) {
        auto* move = dynamic_cast<CMoveAction*>(unit.GetAction(i));
        EXPECT_NE(move, nullptr);
        EXPECT_EQ(unit.GetAction(i)->m_iNumber, 143);
        if (move)
            out.emplace_back(static_cast<int>(move->m_dX), static_cast<int>(move->m_dY));
    }
    return out;
}

TEST(MissionPathWalk, FromTheNearestPointToTheLast) {
    kv2test::WorldScope w;
    kv2test::TestUnit* unit = w.Add(kKindPerson, 210, 100);
    CPath path;
    SetPoints(path, {{0, 100}, {200, 100}, {220, 100}, {400, 100}});
    unit->AddAction(4, 0);
    WalkPathFromNearest(*unit, path);
    // 200 and 220 are equally near: the first of them.
    EXPECT_EQ(QueuedMoves(*unit), (Points{{200, 100}, {220, 100}, {400, 100}}));

    WalkPath(*unit, path, true);
    EXPECT_EQ(QueuedMoves(*unit), (Points{{400, 100}, {220, 100}, {200, 100}, {0, 100}}));
    WalkPath(*unit, path, false);
    EXPECT_EQ(QueuedMoves(*unit), (Points{{0, 100}, {200, 100}, {220, 100}, {400, 100}}));

    const CPath empty;
    EXPECT_EQ(NearestPathPoint(empty, 0, 0), -1);
    WalkPathFromNearest(*unit, empty);
    EXPECT_EQ(unit->GetActionCount(), 0) << "the queue is cleared all the same";
}

TEST(MissionVoice, AMissingFileIsSkipped) {
    EXPECT_FALSE(PlayMissionVoice("audio/voice/hints/none.wav")) << "no sound manager";
    CSoundManager sound;
    g_pSoundManager = &sound;
    EXPECT_FALSE(PlayMissionVoice("audio/voice/hints/none.wav"));
    EXPECT_FALSE(PlayMissionVoice(nullptr));
    g_pSoundManager = nullptr;
}

} // namespace

TEST(MissionScore, MoneyEarnedToTheLimitOrAllSpentGivesItsPoints) {
    // At the first tick every mission gives its 50 time points; the money points are 50
    // with nothing spent and 0 with the budget spent far beyond the allowance.
    const struct {
        int32_t budget;
        int32_t money;
        int32_t score;
    } cases[] = {{0, INT32_MAX, 100}, {30000, INT32_MAX, 100}, {100000, 0, 50}};
    for (int32_t number : {1, 2, 5, 8, 10, 14, 15, 22, 24, 25}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "mission " << number << ", budget " << c.budget << ", money " << c.money);
            std::unique_ptr<CBaseMission> mission(CreateMission(number));
            ASSERT_NE(mission, nullptr);
            mission->m_iTicks = 0;
            mission->m_iBudget = c.budget;
            mission->m_iMoney = c.money;
            EXPECT_EQ(mission->GetScore(), c.score);
        }
    }
    // Mission 18 counts from 100 down: the money spent far beyond its allowance takes it all.
    for (const auto& [budget, money, score] : {std::tuple{0, INT32_MAX, 100}, {100000, 0, 0}}) {
        std::unique_ptr<CBaseMission> mission(CreateMission(18));
        ASSERT_NE(mission, nullptr);
        mission->m_iTicks = 0;
        mission->m_iBudget = budget;
        mission->m_iMoney = money;
        EXPECT_EQ(mission->GetScore(), score) << "budget " << budget << ", money " << money;
    }
}
