/*
 * Drives CEmitter through its settings record, its births and deaths over time, and its savegame
 * record. The plain tests read settings from memory and compare fields. Those on EmitterClock move
 * the global game time by hand and call Update, so births and ages follow from known intervals.
 * Emitters share an accumulator of owed particles, which has to be reset between tests or a
 * remainder would shift the counts. Mode 0 is a burst that ends by itself, mode 1 emits
 * continuously.
 */
#include "Units/Emitter.h"
#include "World/Savegame.h"

#include "Platform/Random.h"
#include "Platform/Stream.h"
#include "Shell/Shell.h"
#include "writers/ObjectTypeWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The sentinel follows the settings directly, so a reader that takes too few or too many bytes
// will not find it.
std::vector<uint8_t> SettingsBytes(const kv2w::EmitterSettings& e) {
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    kv2w::WriteEmitterSettings(out, e);
    out.I32(0x5E771E); // sentinel
    return sink.Data();
}

TEST(EmitterTest, SettingsLandInTheirFields) {
    kv2w::EmitterSettings e;
    e.unused = 77;
    e.emitMode = 0;
    e.shape = 1;
    e.particles = 20;
    e.lifetime = 1500;
    e.rate = 250;
    e.startColor = 0x80FF0000;
    e.endColor = 0x000000FF;
    e.areaX = 1.5f, e.areaY = 2.5f, e.velX = -1, e.velY = -2, e.spreadX = 0.25f, e.spreadY = 0.5f;
    e.accX = 0.001f, e.accY = -0.002f;
    e.blend = 2;
    e.startSize = 7;
    e.endSize = 3;
    auto bytes = SettingsBytes(e);
    ASSERT_EQ(bytes.size(), 76u + 4u);
    auto in = Platform::BinaryReader::FromMemory(bytes.data(), bytes.size());
    CEmitter em;
    ASSERT_TRUE(em.LoadSettings(in));
    EXPECT_EQ(em.m_iEmitMode, 0);
    EXPECT_EQ(em.m_iShape, 1);
    EXPECT_EQ(em.m_iCapacity, 20);
    EXPECT_EQ(em.m_pParticles.size(), 20u);
    EXPECT_EQ(em.m_iLifetime, 1500);
    EXPECT_EQ(em.m_iRate, 250);
    EXPECT_EQ(static_cast<uint32_t>(em.m_iStartColor), 0x80FF0000u);
    EXPECT_EQ(em.m_iEndColor, 0xFF);
    EXPECT_FLOAT_EQ(em.m_fAreaX, 1.5f);
    EXPECT_FLOAT_EQ(em.m_fAreaY, 2.5f);
    EXPECT_FLOAT_EQ(em.m_fVelX, -1);
    EXPECT_FLOAT_EQ(em.m_fVelY, -2);
    EXPECT_FLOAT_EQ(em.m_fSpreadX, 0.25f);
    EXPECT_FLOAT_EQ(em.m_fSpreadY, 0.5f);
    EXPECT_FLOAT_EQ(em.m_fAccX, 0.001f);
    EXPECT_FLOAT_EQ(em.m_fAccY, -0.002f);
    EXPECT_EQ(em.m_iBlend, 2);
    EXPECT_FLOAT_EQ(em.m_fStartSize, 7);
    EXPECT_FLOAT_EQ(em.m_fEndSize, 3);
    EXPECT_EQ(in.I32(), 0x5E771E);
    // Loaded settings do not start the emitter: it stays off after the load.
    EXPECT_TRUE(em.m_bOff);
}

TEST(EmitterTest, BadSettingsKeepDefaults) {
    // One value below and one above the allowed range. The rate of 1 in the file must not reach
    // the emitter, which keeps its default of 300, so a refused record leaves the checked fields
    // untouched.
    for (int32_t count : {-1, kMaxParticles + 1}) {
        kv2w::EmitterSettings e;
        e.particles = count;
        e.rate = 1;
        auto bytes = SettingsBytes(e);
        auto in = Platform::BinaryReader::FromMemory(bytes.data(), bytes.size());
        CEmitter em;
        EXPECT_FALSE(em.LoadSettings(in)) << count;
        EXPECT_EQ(em.m_iCapacity, 0);
        EXPECT_EQ(em.m_iRate, 300);
    }
    auto bytes = SettingsBytes({});
    // The settings take 76 bytes, so 75 leaves the last field one byte short.
    auto in = Platform::BinaryReader::FromMemory(bytes.data(), 75);
    CEmitter em;
    EXPECT_FALSE(em.LoadSettings(in));
    EXPECT_EQ(em.m_iCapacity, 0);
}

// An emitter on the game clock, which the test drives; the clock and the shared
// accumulator are restored.
class EmitterClock : public ::testing::Test {
protected:
    EmitterClock() : m_Old(g_dwGameTime) {
        g_dwGameTime = 0;
        CEmitter::ResetAccumulator();
        // A fixed seed gives the same random positions and velocities in each run.
        Platform::SRand(7);
    }
    ~EmitterClock() override {
        g_dwGameTime = m_Old;
        CEmitter::ResetAccumulator();
    }
    // One update after ms milliseconds.
    static void Step(CEmitter& e, uint32_t ms) {
        g_dwGameTime += ms;
        e.Update(1.0f);
    }
    // Restart comes last, so the emitter starts at the current game time with its settings already
    // in place.
    static void Configure(CEmitter& e, int32_t mode, int32_t capacity, int32_t rate, int32_t lifetime) {
        e.m_iEmitMode = mode;
        e.SetParticleCount(capacity);
        e.m_iRate = rate;
        e.m_iLifetime = lifetime;
        e.Restart(static_cast<int32_t>(g_dwGameTime));
    }

private:
    uint32_t m_Old;
};

TEST_F(EmitterClock, ABurstEmitsItsCapacityOnceAndThenSwitchesOff) {
    CEmitter e;
    Configure(e, 0, 20, 300, 1000);
    // 300 particles a second over 50 ms make 15. The next step owes another 15, but only 5 are
    // left of the capacity of 20.
    Step(e, 50); // 15 owed
    EXPECT_EQ(e.m_iLive, 15);
    Step(e, 50);
    EXPECT_EQ(e.m_iLive, 20);
    EXPECT_EQ(e.m_iEmitted, 20);
    Step(e, 50);
    EXPECT_EQ(e.m_iEmitted, 20);
    // Three steps have brought the clock to 150 ms and these take it to 1050. The first 15 were
    // born at 50 and have had their 1000 ms; the other 5 were born at 100 and last until 1100.
    for (int i = 0; i < 18; ++i)
        Step(e, 50);
    EXPECT_EQ(e.m_iLive, 5); // the first 15 have died
    EXPECT_FALSE(e.m_bOff);
    Step(e, 50); // the last die and the spent burst switches off
    EXPECT_EQ(e.m_iLive, 0);
    EXPECT_TRUE(e.m_bOff);
    // A spent burst gives up its capacity, which is why the restart below emits nothing.
    EXPECT_EQ(e.m_iCapacity, 0);
    // Switched on again it has nothing left to emit.
    e.Restart(static_cast<int32_t>(g_dwGameTime));
    Step(e, 50);
    EXPECT_EQ(e.m_iLive, 0);
}

TEST_F(EmitterClock, AContinuousEmitterKeepsAtMostItsCapacityAndHoldStopsBirths) {
    CEmitter e;
    // Each step owes 15 particles, more than the capacity of 10, so the limit is reached at once.
    // The 40 steps cover 2000 ms, a whole lifetime.
    Configure(e, 1, 10, 300, 2000);
    int most = 0;
    for (int i = 0; i < 40; ++i) {
        Step(e, 50);
        most = std::max(most, e.m_iLive);
    }
    EXPECT_EQ(most, 10);
    EXPECT_EQ(e.m_iLive, 10);
    e.m_bHold = true;
    Step(e, 2000); // all die, none are born
    EXPECT_EQ(e.m_iLive, 0);
    Step(e, 50);
    EXPECT_EQ(e.m_iLive, 0);
    e.m_bHold = false;
    Step(e, 50);
    EXPECT_GT(e.m_iLive, 0);
}

TEST_F(EmitterClock, ShapesPlaceTheFirstPosition) {
    for (int32_t shape : {0, 1, 2}) {
        SCOPED_TRACE(shape);
        CEmitter e;
        // A rate of 0 means that particles come only from the direct EmitParticle calls.
        Configure(e, 1, 200, 0, 1000);
        e.m_iShape = shape;
        e.m_fX = 100;
        e.m_fY = 50;
        e.m_fAreaX = 8;
        e.m_fAreaY = 4;
        for (int i = 0; i < 200; ++i)
            e.EmitParticle(1.0f);
        ASSERT_EQ(e.m_iLive, 200);
        for (int i = 0; i < e.m_iLive; ++i) {
            const SParticle& p = e.m_pParticles[static_cast<size_t>(i)];
            // Scaled by the area, the position no longer depends on its size: shape 0 fills the
            // rectangle from -1 to 1, shape 1 lies on the edge of the unit circle and shape 2
            // anywhere inside it.
            float nx = (p.x - 100) / 8, ny = (p.y - 50) / 4;
            float r = nx * nx + ny * ny;
            if (shape == 0) {
                EXPECT_LE(std::abs(nx), 1.0001f);
                EXPECT_LE(std::abs(ny), 1.0001f);
            } else if (shape == 1) {
                EXPECT_NEAR(r, 1.0f, 1e-3f);
            } else {
                EXPECT_LE(r, 1.0001f);
            }
            EXPECT_NEAR(p.vx, 0.0f, 0.1001f); // the spread of 0.1
        }
        // The bounds took every start position.
        EXPECT_LE(e.m_fMinX, 100.0f);
        EXPECT_GE(e.m_fMaxX, 100.0f);
        // Clearing the live count makes room again, so the refusal below comes from the hold and
        // not from a full emitter.
        e.m_iLive = 0;
        e.m_bHold = true;
        e.EmitParticle(1.0f);
        EXPECT_EQ(e.m_iLive, 0);
    }
}

TEST_F(EmitterClock, AtHalfLifeColourAndSizeLieHalfway) {
    CEmitter e;
    Configure(e, 1, 1, 0, 1000);
    e.m_iStartColor = static_cast<int32_t>(0xFFFF8040u);
    e.m_iEndColor = 0;
    e.m_fStartSize = 6;
    e.m_fEndSize = 2;
    e.EmitParticle(1.0f);
    Step(e, 500);
    Step(e, 1); // ages by the 500 ms before this step
    ASSERT_EQ(e.m_iLive, 1);
    // Each channel is halved on its own: FF becomes 80, 80 becomes 40 and 40 becomes 20. The size
    // lies midway between 6 and 2.
    EXPECT_EQ(static_cast<uint32_t>(e.m_pParticles[0].color), 0x80804020u);
    EXPECT_FLOAT_EQ(e.m_pParticles[0].size, 4.0f);
}

TEST_F(EmitterClock, ALifetimeOfZeroDoesNotDivideByZero) {
    CEmitter e;
    Configure(e, 1, 4, 0, 0);
    e.m_fStartSize = 6;
    e.m_fEndSize = 2;
    e.EmitParticle(1.0f);
    // A clock that went back gives a negative step: the particle is aged, not divided.
    e.m_iLastTime = 100;
    e.Update(1.0f);
    ASSERT_EQ(e.m_iLive, 1);
    EXPECT_FLOAT_EQ(e.m_pParticles[0].size, 2.0f);
    Step(e, 200);
    EXPECT_EQ(e.m_iLive, 0);
}

TEST_F(EmitterClock, TheSavedRecordRestartsWithoutParticles) {
    CEmitter e;
    Configure(e, 1, 12, 300, 800);
    e.m_fX = 33;
    e.m_fVelY = -2;
    e.m_iBlend = 2;
    Step(e, 50);
    ASSERT_GT(e.m_iLive, 0);
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    ASSERT_TRUE(e.SaveState(&out));
    EXPECT_FALSE(e.SaveState(nullptr));
    // 90 bytes in all. The mode is in the first four, and the capacity starts the last group of
    // 12, at 12 + 40 + 24 + 2 = 78.
    EXPECT_EQ(sink.Data().size(), 12u + 40u + 24u + 2u + 12u);
    g_iSavedTicks = 40;
    for (int32_t mode : {1, 0}) {
        SCOPED_TRACE(mode);
        std::vector<uint8_t> bytes = sink.Data();
        // The same record is read once as a continuous emitter and once as a burst, by overwriting
        // only the mode.
        std::memcpy(bytes.data(), &mode, 4);
        auto in = Platform::BinaryReader::FromMemory(bytes.data(), bytes.size());
        CEmitter loaded;
        ASSERT_TRUE(loaded.LoadState(in));
        EXPECT_EQ(loaded.m_iEmitMode, mode);
        EXPECT_FLOAT_EQ(loaded.m_fX, 33);
        EXPECT_FLOAT_EQ(loaded.m_fVelY, -2);
        EXPECT_EQ(loaded.m_iBlend, 2);
        EXPECT_EQ(loaded.m_iLifetime, 800);
        // A continuous emitter gets its capacity of 12 back, while a burst comes back with a
        // capacity of 1.
        EXPECT_EQ(loaded.m_iCapacity, mode == 1 ? 12 : 1);
        EXPECT_EQ(loaded.m_iLive, 0);
        EXPECT_EQ(loaded.m_iEmitted, 0);
        // The clock restarts from the saved tick counter: 40 ticks of 50 ms are 2000 ms.
        EXPECT_EQ(loaded.m_iLastTime, 2000);
    }
    g_iSavedTicks = 0;
    // A capacity out of range is refused.
    std::vector<uint8_t> bytes = sink.Data();
    int32_t huge = kMaxParticles + 1;
    // Overwrites the capacity at offset 78 with one more than the limit; the rest of the record
    // stays valid, so the refusal is due to this value.
    std::memcpy(bytes.data() + 78, &huge, 4);
    auto in = Platform::BinaryReader::FromMemory(bytes.data(), bytes.size());
    CEmitter bad;
    EXPECT_FALSE(bad.LoadState(in));
}

} // namespace
