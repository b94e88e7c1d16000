#include "Units/Emitter.h"

#include "Platform/Stream.h"
#include "writers/ObjectTypeWriter.h"

#include <gtest/gtest.h>

namespace {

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
    EXPECT_TRUE(em.m_bOff);
}

TEST(EmitterTest, BadSettingsKeepDefaults) {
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
    auto in = Platform::BinaryReader::FromMemory(bytes.data(), 75);
    CEmitter em;
    EXPECT_FALSE(em.LoadSettings(in));
    EXPECT_EQ(em.m_iCapacity, 0);
}

} // namespace
