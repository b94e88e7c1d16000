#pragma once
// Mission 7: the blackmailer and his manhole covers. A motorway runs under four bridges;
// "badboy" takes up a "ductcover", climbs a bridge and waits for a car below to throw it.
// He may only be caught once he carries a cover. Meanwhile the wreck "dings" with "kuchen"
// inside blocks the motorway, "bumm1" sets "bumm2" on fire when it explodes, and the
// onlookers on the bridges walk off after four minutes. The bridge decks are layer 3.
#include "Mission/BaseMission.h"

#include <cstdint>
#include <optional>

class CPath;
class CPerson;
class CWaitPoint;

// One bridge: its three parts the player points at, the deck outlines, its area, its
// feet on the left and right side of the level, its watch area, its middle and the road
// below.
struct CMission07Bridge {
    SObjectHandle m_hPartA;
    SObjectHandle m_hPartB;
    SObjectHandle m_hPartC;
    CBaseObject** m_pDeckA = nullptr;
    CBaseObject** m_pDeckB = nullptr;
    CBaseObject** m_pArea = nullptr;
    CWaitPoint* m_pFootLeft = nullptr;
    CWaitPoint* m_pFootRight = nullptr;
    CBaseObject** m_pClearArea = nullptr;
    CWaitPoint* m_pMiddle = nullptr;
    CWaitPoint* m_pTrigger = nullptr;
};

// An onlooker on a bridge and the level path named like him.
struct CMission07Gazer {
    SObjectHandle m_hGazer;
    CPath* m_pPath = nullptr;
};

class CMission07 : public CBaseMission {
public:
    CMission07();

    bool Setup() override;
    bool Init() override;
    bool Update() override;
    void OnAction18(CBaseObject** unit, CBaseObject** none) override;
    void OnBreakOpen(CBaseObject** unit, CBaseObject** target) override;
    void OnArrest(CBaseObject** unit, CBaseObject** target) override;
    void OnPersonTypeChanged(CBaseObject** person) override;
    bool IsAccomplished() override;
    bool IsFailed() override;
    void AddMissionSkills(CBaseObject** unit) override;
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    const char* GetFailureText() override;
    int32_t GetScore() override;

    static constexpr int32_t kMaxBridges = 16;
    static constexpr int32_t kMaxGazers = 16;
    static constexpr int32_t kBridgeLayer = 3;

    struct SPoint {
        int32_t x = 0;
        int32_t y = 0;
    };

    // ---- reached by the mission's skills ----

    // The bridge one of whose parts is the target, with the point under the mouse inside
    // its area; -1 for none.
    int32_t FindBridge(CBaseObject** target) const;
    // Sends the unit up onto the target's bridge and on to the right-clicked point;
    // always true.
    bool GoOnBridge(CBaseObject** target, CBaseObject** unit);
    // A unit on a bridge walks to the foot on the side of the point (its own position
    // when none), turns away from the bridge and goes down; in front of its queue or
    // appended.
    void LeaveBridge(CBaseObject** unit, bool inFront, std::optional<SPoint> toward = std::nullopt);
    // Before a skill's own walk: a unit on a bridge comes down, a unit below climbs the
    // bridge its target stands on.
    void RouteToTarget(CBaseObject** target, CBaseObject** unit);

    // ---- reached by the mission's actions ----

    // The blackmailer's throw has reached its end: unhurt and free, he has thrown.
    void OnAction130();

    // ---- the bridges ----

    const CMission07Bridge* GetBridge(int32_t index) const;
    bool IsInLevelRight(CBaseObject** unit) const;
    // The bridge whose area holds the object standing on layer 3; -1 otherwise.
    int32_t FindBridgeAt(CBaseObject** object) const;
    // No unhurt player person and no player vehicle inside the bridge's watch area.
    bool IsBridgeAreaClear(int32_t index) const;
    // Of the clear bridges, the one whose right foot is nearest to the point; -1 none.
    int32_t FindNearestFreeBridge(int32_t x, int32_t y) const;
    // Queues the walk to the foot on the unit's side and the way up; nothing for a unit
    // already on a bridge.
    void ClimbBridge(int32_t index, CBaseObject** unit);

    // ---- the blackmailer ----

    void SetBlackmailerState(int32_t state);
    void UpdateBlackmailer();
    // The unburnt cover nearest to the point; empty when none is left.
    SObjectHandle FindNearestCover(int32_t x, int32_t y) const;
    // He puts the cover down beside him and turns back into a plain civilian.
    void DropCover();
    void UpdateGazers();
    void ReleaseGazer(CMission07Gazer& gazer);
    void UpdateHouseFire();
    void UpdateTrafficJam();

    uint8_t m_bFireHintDone = 0;
    int32_t m_iBridgeCount = 0;
    CMission07Bridge m_Bridges[kMaxBridges];
    CBaseObject** m_pLevelRight = nullptr;
    CBaseObject** m_pLevelLeft = nullptr;
    SObjectHandle m_hBlackmailer;
    int32_t m_iWaitTimer = 0;
    int32_t m_iPathBTimer = 0;
    int32_t m_iLingerTimer = 0;
    int32_t m_iWatchTimer = 0;
    CPath* m_pPathA = nullptr;
    CPath* m_pPathB = nullptr;
    CPath* m_pPathC = nullptr;
    CPath* m_pLingerPath = nullptr;
    // 0 on his first bridge ... 11 and above: caught in the act; 15 the throw succeeded.
    int32_t m_iBlackmailerState = 0;
    SObjectHandle m_hCover;
    int32_t m_iChosenBridge = -1;
    int32_t m_iCarTimer = 0;
    uint8_t m_bEscaped = 0;
    int32_t m_iGazerCount = 0;
    CMission07Gazer m_Gazers[kMaxGazers];
    int32_t m_iGazerTimer = 0;
    SObjectHandle m_hWreck;
    int32_t m_iTrappedX = 0;
    int32_t m_iTrappedY = 0;
    SObjectHandle m_hTrapped;
    SObjectHandle m_hBlastCar;
    SObjectHandle m_hBlastHouse;
    CWaitPoint* m_pJamCheck = nullptr;
    SObjectHandle m_hJamCar;
    SObjectHandle m_hAccidentCar;
    SObjectHandle m_hAccidentPerson;
    CPath* m_pHighway = nullptr;
    uint8_t m_bJamCarExploded = 0;
    uint8_t m_bJamCleared = 0;

private:
    CPerson* FreeBlackmailer() const;
    // The foot of the bridge on the side of the point.
    const CWaitPoint* FootOnSide(const CMission07Bridge& bridge, int32_t x, int32_t y) const;
    // The appended walk to the foot, the turn to its direction and the way up.
    void QueueClimb(CBaseObject& unit, const CWaitPoint& foot);
    // The scenery and wait points of bridge N found by name; false (reported when source
    // is set) at the first missing one.
    bool FindBridgePieces(int32_t index, const char* source);
    bool FindLevelSides(const char* source);
    bool FindBlackmailerPaths(const char* source);
    // Walks to the middle of the bridge and turns to its direction.
    void WalkToMiddle(CPerson& man, const CMission07Bridge& bridge);
    bool StandsAtMiddle(const CPerson& man, const CMission07Bridge& bridge) const;
    void BecomeType(CPerson& man, const char* typeName);
};
