#pragma once
#include <cstdint>

class CAction;

// One point of a path leg: where the approach move goes and its heading.
struct SPathLegPoint {
    float x;
    float y;
    int32_t heading;
};

// What an owner that follows paths (cars and persons) offers its action queue: the
// movement state the queue resets and the path and road-route searches that the
// movement statuses drive.
class IPathQueueOwner {
public:
    virtual ~IPathQueueOwner() = default;
    // A move pushed in front: no current or next look-ahead move, no look-ahead direction.
    virtual void ResetLookAhead() = 0;
    // A queued action is about to be deleted: a look-ahead that points at it goes.
    virtual void ForgetAction(const CAction* action) = 0;
    // The front action finished: empty waypoint ring, the current pose as the start of
    // movement, and no look-ahead.
    virtual void ResetMovementState() = 0;
    // Clears the moving bit of the movement flags.
    virtual void ClearMovingBit() = 0;
    // True when a path was queued or the search goes on.
    virtual bool FindPath() = 0;
    // False when there is no road route.
    virtual bool PlanRoadRoute() = 0;
    // Goes on to the next leg of the road route; false when none was queued.
    virtual bool ReleaseSearchBuffers() = 0;
    virtual void RequeueSavedMove(int32_t flag) = 0;
    // The next leg of the found path as 0, 1 or 2 points.
    virtual int32_t GetNextPathLeg(float x, float y, int32_t direction, SPathLegPoint out[2]) = 0;
    // Frees the road-route state.
    virtual void FreePathSearch() = 0;
};
