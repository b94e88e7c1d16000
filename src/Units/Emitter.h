#pragma once
#include <cstdint>
#include <vector>

namespace Platform {
class BinaryReader;
class BinaryWriter;
class Texture;
} // namespace Platform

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
// its settings; objects and houses own emitters copied from it, place them and
// switch them on. All emitters share one texture and one emission accumulator.
class CEmitter {
public:
    CEmitter();
    ~CEmitter();
    CEmitter(const CEmitter&) = delete;
    CEmitter& operator=(const CEmitter&) = delete;

    void SetDefaults();
    // A new zeroed array when n differs from the capacity; n must lie in 0..kMaxParticles.
    void SetParticleCount(int32_t n);
    // The 76 bytes of a particle type file; false when they are cut short or the
    // particle count is out of range (the settings are then left as defaults).
    bool LoadSettings(Platform::BinaryReader& in);
    void CopySettings(const CEmitter& source);
    // Switched on, not held, counting time from start (milliseconds).
    void Restart(int32_t start);
    // One particle at the emitter's place; nothing when off, held or full.
    void EmitParticle(float scale);
    // Ages, moves and removes the particles and emits new ones by the rate.
    void Update(float scale);
    void Draw(float cameraX, float cameraY, float zoom);
    bool SaveState(Platform::BinaryWriter* out) const;
    // False when the record is short or its capacity out of range.
    bool LoadState(Platform::BinaryReader& in);

    // "misc/particle.tga" as the shared texture; nothing when it cannot be read.
    static void LoadTexture();
    static Platform::Texture* SharedTexture();
    static int32_t Count();
    // The shared accumulator back to 0 (a new game, a test).
    static void ResetAccumulator();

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

private:
    void ResetBounds();
    void Widen(float x, float y);
    std::vector<uint8_t> m_Vertices; // three screen vertices per particle
};
