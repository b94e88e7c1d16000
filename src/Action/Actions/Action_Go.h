#pragma once
#include <cstdint>

#include "Action/MoveAction.h"

class ActionArgReader;
struct SWaypoint;
class CPathFollower;

// Moves a person or a car to a point or to an object along a planned path: its
// Start asks the queue for a path search or a road route, its Update follows the
// waypoint ring one entry per tick and reacts to what stands in the way.
class CAction_Go : public CMoveAction {
public:
    explicit CAction_Go(CBaseObject** owner);
    CAction_Go(CBaseObject** owner, ActionArgReader& args);

    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    SMoveTarget* GetMoveTarget() override { return &m_Target; }

    // The target object while its slot still holds it with the remembered id.
    CBaseObject* GetTarget() const;

    int32_t m_iReverse = 0;
    // With CheckHeading the direction to face; with Cautious 1 after a block.
    int32_t m_iFaceHeading = 0;
    SMoveTarget m_Target;

private:
    int32_t Arrive(CPathFollower* owner, int32_t status);
    int32_t Finish(CPathFollower* owner, bool inRange, bool car);
    int32_t FinishSecondPoint(CPathFollower* owner);
    int32_t Wait(CPathFollower* owner);
    bool InRange(CPathFollower* owner, CBaseObject** outTarget) const;
    int32_t PersonFollowing(CPathFollower* owner);
    int32_t CarFollowing(CPathFollower* owner);
    int32_t GiveUpLeg(CPathFollower* owner);
    int32_t PushPedestrian(CPathFollower* owner, CBaseObject* person);
    bool ObservationTest(CPathFollower* owner);
    int32_t MovedTargetTest(CPathFollower* owner);
    bool StandsOnSecondPoint(const CPathFollower* owner) const;
    // What stands at a look-ahead waypoint; it becomes the blocker.
    CBaseObject** QueryAhead(CPathFollower* owner, const SWaypoint& entry, uint32_t flags, uint8_t* kind);
    bool TryOvertake(CPathFollower* owner, CPathFollower* blocker, uint32_t flags);
    void RecordTrail(CPathFollower* owner);

    bool m_bRangeMatched = false;
};

// The front action of an object when it is a go action, else null.
CAction_Go* FrontGoAction(const CBaseObject* object);

// The type names of vehicles that never ask for a road route.
bool IsRoadRouteExempt(const char* typeName);
