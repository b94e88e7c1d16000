#pragma once
#include <cstdint>

#include "Action/MoveAction.h"

class ActionArgReader;
class CPathFollower;

// 144: straight to a point without planning; mode bit 0 tests collisions on the way,
// bit 1 ends the move instead of waiting when blocked.
class CAction_GoStraight : public CMoveAction {
public:
    explicit CAction_GoStraight(CBaseObject** owner);
    CAction_GoStraight(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override { return StartWithUpdate(); }
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;

    int32_t m_iMode = 0;
};

// One point of a go-nearest move: 16 bytes in the savegame.
struct SGoNearestPoint {
    float fX = 0.0f;
    float fY = 0.0f;
    int32_t iHeading = 0;
    uint8_t cFlag = 0;
};
constexpr int32_t kMaxGoNearestPoints = 4;

// 145: to the best of up to four points; the path search chooses.
class CAction_GoNearest : public CMoveAction {
public:
    explicit CAction_GoNearest(CBaseObject** owner);
    CAction_GoNearest(CBaseObject** owner, ActionArgReader& args);
    ~CAction_GoNearest() override;
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;

    SGoNearestPoint* m_pPoints = nullptr;
    int32_t m_iCount = 0;
};

// 146: one straight segment of a planned path.
class CAction_GoSegment : public CMoveAction {
public:
    explicit CAction_GoSegment(CBaseObject** owner);
    CAction_GoSegment(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override { return StartWithUpdate(); }
    int32_t Update() override;
    bool CanSave() override { return true; }
};

// 147: turns in place, one direction step per tick; mode 0 makes the heading
// relative to the direction at the first run.
class CAction_Turn : public CMoveAction {
public:
    explicit CAction_Turn(CBaseObject** owner);
    CAction_Turn(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;

    int32_t m_iMode = 1;
};

// 148: one placing step of a planned approach to a target.
class CAction_SeekObject : public CMoveAction {
public:
    explicit CAction_SeekObject(CBaseObject** owner);
    CAction_SeekObject(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override { return StartWithUpdate(); }
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    SMoveTarget* GetMoveTarget() override { return &m_Target; }

    SMoveTarget m_Target;
};

// 149: moves the owner's look-ahead on over the queued moves.
class CAction_AdvancePath : public CMoveAction {
public:
    explicit CAction_AdvancePath(CBaseObject** owner);
    CAction_AdvancePath(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override { return StartWithUpdate(); }
    int32_t Update() override;
    bool CanSave() override { return true; }
};

// The front action of an object when it is a go-nearest move, else null.
CAction_GoNearest* FrontGoNearestAction(const CBaseObject* object);

// The turn step of the turn-to-point and turn-to-object actions: one step toward
// the wanted direction, undone when it makes the owner overlap something.
int32_t TurnStepToward(CBaseObject* owner, int32_t wanted);

// Switches to standing unless a movement action runs next.
void StandUnlessMovingOn(CPathFollower* owner);
// Puts the owner on the current waypoint (no collision test), turning it to the
// waypoint's facing first (and to its standing animation with stand set).
void PlaceOnCurrentWaypoint(CPathFollower* owner, bool stand);
// Whether the blocker's front action is a movement that is held up by something other
// than the owner (or by nothing).
bool FrontMoveBlockedByOther(CBaseObject* blocker, const CBaseObject* owner);
// Whether the blocker's front action is a movement that found the owner in its way.
bool FrontMoveBlockedByOwner(CBaseObject* blocker, const CBaseObject* owner);
