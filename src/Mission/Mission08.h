#pragma once
// Mission 8: the burning supertanker in the refinery harbour. From the tenth minute its
// sailors "Seemann" jump overboard one a minute and drift along the drowning routes
// where the sharks swim; containers that fall into the water "Plums" release fish that
// draw the sharks away; when "Bumm" catches fire the tanker explodes ("Shibby"),
// "ReactionTank" is heated to ignition and every sailor still on board jumps.
#include "Mission/BaseMission.h"

#include <cstdint>
#include <vector>

class CMission08 : public CBaseMission {
public:
    CMission08();

    bool Setup() override;
    bool Init() override;
    bool Update() override;
    void OnWaitDone(CBaseObject** unit) override;
    bool IsAccomplished() override;
    bool IsFailed() override;
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    const char* GetFailureText() override;
    int32_t GetScore() override;

    // ---- reached by the mission's skills ----

    // ---- reached by the mission's actions ----

    // ---- the mission's state ----

    // A listed person or object: its table slot, the id it had and the mission's flag
    // (overboard, fallen). It counts only while the slot holds an object with that id.
    struct SEntry {
        CBaseObject** slot = nullptr;
        int32_t id = -1;
        uint8_t flag = 0;
    };

    static constexpr int32_t kFirstJumpTick = 12000;
    static constexpr int32_t kJumpInterval = 1200;
    static constexpr int32_t kFishMs = 120000;

    std::vector<SEntry> m_Sailors;
    std::vector<SEntry> m_Containers;
    // The single objects are kept by their slot: the object now in it is the one.
    CBaseObject** m_hBumm = nullptr;
    CBaseObject** m_hTankerExplosion = nullptr;
    CBaseObject** m_hReactionTank = nullptr;
    uint8_t m_bTankerExploded = 0;
    // The scenery object whose outline is the water the containers fall into.
    CBaseObject** m_pSplashArea = nullptr;
    std::vector<SEntry> m_Sharks;
    CBaseObject** m_hBlocked1 = nullptr;
    CBaseObject** m_hBlocked3 = nullptr;
    // Indexes in the world's path list; -1 for a path the level lacks.
    int32_t m_iDrownPath1 = -1;
    int32_t m_iDrownPath2 = -1;
    int32_t m_iDrownPath3 = -1;
    int32_t m_iFishCount = 0;
    uint8_t m_bManyInjuredHintPlayed = 0;
    int32_t m_iStartInjured = 0;

private:
    void JumpOverboard(const SEntry& sailor, int32_t dx, int32_t dy);
    void UpdateContainers();
    void ExplodeTanker();
};
