// A busy world ticks exactly as it did: fire engines driving to new targets, walkers
// on their rounds, fires and emitters, from a fixed seed, end in the recorded state.
#include "World/BusyWorld.h"
#include "World/TypeFixture.h"

#include <gtest/gtest.h>

namespace {

class BusyWorldTest : public TypeGraphicsFixture {
protected:
    void TearDown() override {
        busy.reset();
        TypeGraphicsFixture::TearDown();
    }
    std::unique_ptr<kv2test::BusyWorld> busy;
};

TEST_F(BusyWorldTest, TicksToTheRecordedState) {
    busy = std::make_unique<kv2test::BusyWorld>(Game(), kv2test::SmallBusyMix(), 1234);
    CEnvironment& world = busy->world;
    ASSERT_EQ(world.Cars().GetLiveCount(), 80);
    ASSERT_EQ(world.Persons().GetLiveCount(), 80);
    std::vector<float> start;
    for (int32_t i = 0; i < world.Cars().GetHighWater(); ++i)
        start.push_back(world.Cars().At(i)->m_fPosX);
    for (int t = 0; t < 300; ++t)
        busy->Tick();
    // The run was busy: most engines got somewhere.
    int moved = 0;
    for (int32_t i = 0; i < world.Cars().GetHighWater(); ++i)
        moved += world.Cars().At(i)->m_fPosX != start[static_cast<size_t>(i)];
    EXPECT_GE(moved, 10);
    EXPECT_EQ(busy->Digest(), 17449401840576934810u);
}

// The issue-sized world on the full grid, its saved state compared every 100 ticks,
// so that a change shows when it first parts from the record.
TEST_F(BusyWorldTest, TheFullMixSavesTheRecordedStates) {
    busy = std::make_unique<kv2test::BusyWorld>(Game(), kv2test::FullBusyMix(), 4711);
    ASSERT_EQ(busy->world.Cars().GetLiveCount(), 1000);
    ASSERT_EQ(busy->world.Persons().GetLiveCount(), 1000);
    std::vector<uint64_t> digests;
    for (int t = 1; t <= 300; ++t) {
        busy->Tick();
        if (t % 100 == 0)
            digests.push_back(busy->SavedDigest() ^ busy->Digest());
    }
    EXPECT_EQ(digests, (std::vector<uint64_t>{12930795794980913314u, 6464945633481074662u, 11871591926935624275u}));
}

} // namespace
