// Two player vehicles side by side, sent off together on the sample town's streets as
// the player sends them (the Go order at a clicked point): both must get there, neither
// waiting for the other for good.
#include "Action/Action.h"
#include "Base/Helper.h"
#include "Mission/BaseMission.h"
#include "Skill/MoveSkills.h"
#include "Skill/Skill.h"
#include "Skill/SkillRegistry.h"
#include "Units/Car/Car.h"
#include "World/Environment.h"
#include "support/MissionPlay.h"
#include "writers/SampleBase.h"
#include "writers/SampleLevel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// A mission that only plays the level.
class TownMission : public CBaseMission {
public:
    TownMission() { m_iMissionNumber = 0; }
    bool Setup() override {
        SetTitle("Stadt");
        SetLevelName("sample");
        m_iBudget = 5000;
        return true;
    }
    bool Init() override { return true; }
};

class CarsAbreast : public kv2test::MissionPlayTest {
protected:
    void SetUp() override {
        SetUpMission(kv2w::WriteBaseTypes, "sample", kv2w::SampleLevel(), false);
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(harness.WriteSampleLevel());
        oldOrder = g_SkillServices.orderPoint;
        g_SkillServices.orderPoint = [this] { return order; };
    }
    void TearDown() override {
        g_SkillServices.orderPoint = oldOrder;
        MissionPlayTest::TearDown();
    }
    // The Go order at a clicked point, as the world view gives it.
    bool Send(CCar* car, int32_t x, int32_t y) {
        const CSkill* go = GetSkillOf<CSkill_Go>();
        order = {x, y};
        return go && go->Apply(nullptr, car->m_ppHandle);
    }

    std::function<SSkillPoint()> oldOrder;
    SSkillPoint order{};
};

TEST_F(CarsAbreast, BothCarsSentAlongTheStreetGetThere) {
    // The main street runs east-west at y 960, the cross street north-south at x 1280.
    struct Case {
        const char* what;
        float ax, ay, bx, by;
        int8_t dir;
        int32_t atx, aty, btx, bty;
    } cases[] = {
        {"east along the main street, targets abreast", 200, 984, 200, 1014, 4, 2300, 984, 2300, 1014},
        {"east along the main street, targets close abreast", 200, 975, 200, 1000, 4, 2300, 975, 2300, 1000},
        {"east along the main street, one behind the other", 200, 984, 200, 1014, 4, 2300, 990, 2360, 990},
        {"east, then down the cross street", 200, 984, 200, 1014, 4, 1250, 1750, 1310, 1750},
        {"west along the main street, targets abreast", 2400, 936, 2400, 906, 12, 300, 936, 300, 906},
        {"south down the cross street, targets abreast", 1256, 100, 1226, 100, 8, 1256, 1800, 1226, 1800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(harness.Start(new TownMission));
        CCar* a = MakeCar("F117", c.ax, c.ay, c.dir);
        CCar* b = MakeCar("F117", c.bx, c.by, c.dir);
        ASSERT_TRUE(a && b);
        ASSERT_TRUE(Send(a, c.atx, c.aty));
        ASSERT_TRUE(Send(b, c.btx, c.bty));
        const int ticks = Run(6000, [&] { return a->GetActionCount() == 0 && b->GetActionCount() == 0; });
        EXPECT_LT(ticks, 6000) << "a at " << a->m_fPosX << "," << a->m_fPosY << " b at " << b->m_fPosX << ","
                               << b->m_fPosY;
        EXPECT_LT(DistanceXY(a->m_fPosX, a->m_fPosY, float(c.atx), float(c.aty)), 150.0f)
            << "a at " << a->m_fPosX << "," << a->m_fPosY;
        EXPECT_LT(DistanceXY(b->m_fPosX, b->m_fPosY, float(c.btx), float(c.bty)), 150.0f)
            << "b at " << b->m_fPosX << "," << b->m_fPosY;
    }
}

} // namespace
