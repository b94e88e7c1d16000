#pragma once
#include <cstdint>

#include "Action/MoveAction.h"

class CAction;
class CBaseObject;

// The moves the path search, the look-ahead and the movement actions queue, each
// with the parameters of its row of the factory table.
bool QueueGoAction(CBaseObject* owner, int32_t mode, double x, double y, int32_t heading, int32_t reverse,
                   int32_t flags, double x2, double y2, const SMoveTarget& follow, int32_t faceHeading = 0);
bool QueueSeekAction(CBaseObject* owner, int32_t mode, double x, double y, int32_t heading, int32_t flags,
                     const SMoveTarget& follow);
bool QueueTurnAction(CBaseObject* owner, int32_t mode, double x, double y, int32_t heading, int32_t turnMode,
                     int32_t flags);
bool QueueSegmentAction(CBaseObject* owner, int32_t mode, double x, double y, int32_t heading, int32_t flags);
bool QueueAdvanceAction(CBaseObject* owner, int32_t mode, double x, double y, int32_t heading, int32_t flags);
// A seek move right after a queued action; null when that one is not queued.
CAction* InsertSeekAfter(CBaseObject* owner, CAction* after, double x, double y, int32_t heading, int32_t flags,
                         const SMoveTarget& follow);
