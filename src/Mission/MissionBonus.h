#pragma once
// Mission 26: the aliens (the bonus mission). The aliens "A1" to "A4" set off one after the
// other and cannot be hurt until a unit slays them; the mission is won once as many hostile
// persons lie injured as there were aliens and lost when an alien reaches an end of its path.
#include "Mission/BaseMission.h"

#include <cstdint>

class CMissionBonus : public CBaseMission {
public:
    CMissionBonus();

    bool Setup() override;
    bool Init() override;
    bool Update() override;
    void OnShoot(CBaseObject** unit, CBaseObject** person) override;
    void OnAction66(CBaseObject** unit, CBaseObject** target) override;
    void OnAction68(CBaseObject** alien, CBaseObject** unit) override;
    bool OnPathPointReached(CBaseObject** person) override;
    bool IsAccomplished() override;
    bool IsFailed() override;
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    const char* GetFailureText() override;

    // The tick on which the redirect flags of the paths are cleared, and the ship's hint.
    static constexpr int32_t kRedirectEndTick = 12000;
    static constexpr int32_t kShipHintTick = 24000;
    static constexpr float kPushRadius = 300.0f;

    // ---- reached by the mission's skills ----

    // ---- reached by the mission's actions ----

    // ---- the mission's own state, in block order ----

    uint8_t m_bAliensEscaped = 0;
    int32_t m_iAlienCount = 0;
    uint8_t m_bSeenHintDone = 0;
    uint8_t m_bDestroyHintDone = 0;
    uint8_t m_bFirearmsHintDone = 0;
};
