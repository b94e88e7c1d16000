#pragma once
#include <cstdint>
#include <vector>

namespace Platform {
class BinaryReader;
}

// One particle: 28 bytes.
struct SParticle {
    float x;
    float y;
    float vx;
    float vy;
    float size;
    int32_t life; // milliseconds left
    int32_t color;
};

// Most particles one emitter may hold; type files asking for more are refused.
constexpr int32_t kMaxParticles = 10000;

// Small particle effects. A particle type carries one emitter as the template of
// its settings; the simulation and drawing come with the world's effects.
class CEmitter {
public:
    CEmitter();
    ~CEmitter() = default;
    CEmitter(const CEmitter&) = delete;
    CEmitter& operator=(const CEmitter&) = delete;

    void SetDefaults();
    // A new zeroed array when n differs from the capacity; n must lie in 0..kMaxParticles.
    void SetParticleCount(int32_t n);
    // The 76 bytes of a particle type file; false when they are cut short or the
    // particle count is out of range (the settings are then left as defaults).
    bool LoadSettings(Platform::BinaryReader& in);

    int32_t m_iEmitMode;
    int32_t m_iShape;
    int32_t m_iBlend;
    float m_fX = 0;
    float m_fY = 0;
    float m_fAreaX;
    float m_fAreaY;
    float m_fVelX;
    float m_fVelY;
    float m_fSpreadX;
    float m_fSpreadY;
    float m_fAccX;
    float m_fAccY;
    float m_fStartSize;
    float m_fEndSize;
    int32_t m_iStartColor;
    int32_t m_iEndColor;
    int32_t m_iLifetime;
    int32_t m_iRate;
    int32_t m_iLastTime = 0;
    bool m_bOff = true;
    bool m_bHold = false;
    std::vector<SParticle> m_pParticles;
    int32_t m_iCapacity = 0;
    int32_t m_iLive = 0;
    int32_t m_iEmitted = 0;
    float m_fMinX = 1e30f;
    float m_fMinY = 1e30f;
    float m_fMaxX = -1e30f;
    float m_fMaxY = -1e30f;
};
