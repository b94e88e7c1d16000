// A person whose way runs along an obstacle that his footprint just touches: the
// person types as the type file reader makes them (one standing footprint for every
// direction), the real movement actions, path search and world tick.
#include "Action/Actions/MoveQueue.h"
#include "Action/CrewFixture.h"

#include <cmath>

namespace kv2test {
namespace {

class WalkBesideObstacle : public CrewTest {
protected:
    // A blocking box of the given half sizes centred on (x, y).
    CObject* Wall(float x, float y, int halfX, int halfY) {
        auto t = std::make_unique<CObjectType>("Mauer", "Things");
        SetShape(*t, *MakeBox(halfX, halfY));
        t->m_pTerrain = wallTerrain.get();
        walls.push_back(std::move(t));
        return MakeObject(walls.back().get(), x, y);
    }

    std::unique_ptr<CTerrain> wallTerrain = MakeTerrain("Mauer", 0);
    std::vector<std::unique_ptr<CObjectType>> walls;
};

// The walker's standing footprint reaches 5 to each side and 3 up and down: each wall
// lies with one edge exactly on that outline along the middle of the way.
TEST_F(WalkBesideObstacle, APersonWalksAlongAWallHisFootprintTouchesToHisGoal) {
    if (IsSkipped())
        return;
    struct Case {
        const char* name;
        float goalX, goalY;       // from (1000, 1000)
        float wallX, wallY;       // the wall's centre
        int wallHalfX, wallHalfY; // and half sizes
    };
    const Case cases[] = {
        {"east, wall below", 1300, 1000, 1150, 1023, 100, 20},
        {"west, wall above", 700, 1000, 850, 977, 100, 20},
        {"south, wall to the right", 1000, 1300, 1025, 1150, 20, 100},
        {"north, wall to the left", 1000, 700, 975, 850, 20, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CObject* wall = Wall(c.wallX, c.wallY, c.wallHalfX, c.wallHalfY);
        CPerson* walker = Unit("Firefighter", 1000, 1000);
        ASSERT_TRUE(wall && walker);
        ASSERT_TRUE(QueueGoAction(walker, 4, c.goalX, c.goalY, -1, 0, 0, 0.0, 0.0, SMoveTarget{}));
        const int ticks = RunOut(walker, 1500);
        EXPECT_LT(ticks, 1500) << "still walking at " << walker->m_fPosX << "," << walker->m_fPosY;
        EXPECT_NEAR(walker->m_fPosX, c.goalX, 2.0f);
        EXPECT_NEAR(walker->m_fPosY, c.goalY, 2.0f);
        world->DeletePerson(walker->m_ppHandle, false);
        world->DeleteObject(wall->m_ppHandle);
    }
}

} // namespace
} // namespace kv2test
