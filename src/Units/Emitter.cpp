#include "Units/Emitter.h"

#include "Platform/Stream.h"

CEmitter::CEmitter() { SetDefaults(); }

void CEmitter::SetDefaults() {
    m_iEmitMode = 1;
    m_iShape = 2;
    m_iBlend = 0;
    m_fAreaX = 5;
    m_fAreaY = 5;
    m_fVelX = 0;
    m_fVelY = 0;
    m_fSpreadX = 0.1f;
    m_fSpreadY = 0.1f;
    m_fAccX = 0;
    m_fAccY = 0;
    m_fStartSize = 5;
    m_fEndSize = 0;
    m_iStartColor = static_cast<int32_t>(0xFFFF8040u);
    m_iEndColor = 0;
    m_iLifetime = 1000;
    m_iRate = 300;
}

void CEmitter::SetParticleCount(int32_t n) {
    if (n < 0 || n > kMaxParticles)
        n = 0;
    if (n != m_iCapacity) {
        m_iLive = 0;
        m_pParticles.assign(static_cast<size_t>(n), SParticle{});
        m_iCapacity = n;
    }
}

bool CEmitter::LoadSettings(Platform::BinaryReader& in) {
    in.I32();
    int32_t mode = in.I32();
    int32_t shape = in.I32();
    int32_t count = in.I32();
    int32_t lifetime = in.I32();
    int32_t rate = in.I32();
    int32_t startColor = in.I32();
    int32_t endColor = in.I32();
    float values[8];
    for (float& v : values)
        v = in.F32();
    int32_t blend = in.I32();
    float startSize = in.F32();
    float endSize = in.F32();
    if (in.Failed() || count < 0 || count > kMaxParticles)
        return false;
    m_iEmitMode = mode;
    m_iShape = shape;
    SetParticleCount(count);
    m_iLifetime = lifetime;
    m_iRate = rate;
    m_iStartColor = startColor;
    m_iEndColor = endColor;
    m_fAreaX = values[0];
    m_fAreaY = values[1];
    m_fVelX = values[2];
    m_fVelY = values[3];
    m_fSpreadX = values[4];
    m_fSpreadY = values[5];
    m_fAccX = values[6];
    m_fAccY = values[7];
    m_iBlend = blend;
    m_fStartSize = startSize;
    m_fEndSize = endSize;
    return true;
}
