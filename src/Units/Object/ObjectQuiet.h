#pragma once
// The quiet tick of a plain object, inline: the world's table walk asks it of most of
// its slots every tick.
#include "Shell/Shell.h"
#include "Units/Fire.h"
#include "Units/Frames.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"

#include <cstdint>
#include <cstring>

[[gnu::always_inline]] inline bool CObject::QuietTick() {
    // Each test below stands for a branch of Update, the queue or Animate that would
    // change something.
    if (!QueueHoldsStill() || m_pEmitter)
        return false;
    if (m_iEnergy > 0) {
        const CObjectType* type = static_cast<const CObjectType*>(m_pType);
        if (m_bFireSource) {
            if (m_pFireSourceMaterial)
                return false;
        } else if (type && type->m_pMaterial) {
            // Update takes in heat and clears the pushes: one test for a cold object
            // that nothing pushed.
            static_assert(kFireNone == 0 && sizeof m_aEscape % 8 == 0);
            const char* bytes = reinterpret_cast<const char*>(m_aEscape);
            uint64_t set = static_cast<uint32_t>(m_iFireState);
#pragma GCC unroll 9
            for (size_t k = 0; k < sizeof m_aEscape; k += 8) {
                uint64_t w;
                std::memcpy(&w, bytes + k, 8);
                set |= w;
            }
            if (set != 0 || m_iHeat > 0)
                return false;
        }
    }
    for (const SObjectChildEntry& e : m_Children) {
        const CObjectChild* record = e.pRecord;
        if (record && record->m_iGroup == 0 && record->m_pType && e.bVisible)
            return false;
    }
    if ((m_cGraphicState == kObjSmallFire || m_cGraphicState == kObjFire) && !m_FireTimers.empty() && ShownFlames())
        return false;
    const uint32_t now = g_dwGameTime;
    if (m_pPicture && FrameDue(m_pPicture, m_iFrame, static_cast<int32_t>(m_dwFrameTime), now)) {
        int32_t frame = m_iFrame;
        uint8_t mode = static_cast<uint8_t>(m_iPlayMode);
        uint8_t forward = m_bForward;
        // The last frame of a one-way run removes the object: Animate does that.
        if (StepFrame(frame, m_pPicture->GetFrameCount(), mode, forward))
            return false;
        m_dwFrameTime = now;
        m_iFrame = frame;
        m_iPlayMode = mode;
        m_bForward = forward;
    }
    return true;
}
