#pragma once
#include <cstdint>

class CBaseObject;
class CPath;
class CPerson;
class CWaitPoint;

// Small steps that many mission scripts share, each in one form.

// A mission voice: a file under "audio/voice/hints/" or "audio/voice/messages/" loaded
// for the game screen's sound zone with no owner and played at once (play flags 5, a
// few voices 1). A file that cannot be loaded is skipped; false then.
constexpr int32_t kVoicePlayFlags = 5;
bool PlayMissionVoice(const char* file, int32_t playFlags = kVoicePlayFlags);

// Lays an injured person down: a direction drawn from 2, 6, 10 and 14, its queue
// cleared, a lying place sought from (x, y) and that direction (steps of 20 units
// outward, side flags), then the person put there facing the direction found without
// the collision test, with its lying animation. Where no place is found it lies at
// (x, y) facing the drawn direction.
void LayPersonDownAt(CPerson& person, int32_t x, int32_t y, int32_t steps, int32_t sideFlags);
// The same from the person's own position.
void LayPersonDown(CPerson& person, int32_t steps, int32_t sideFlags);

// The index of the point of the path nearest to (x, y): the first of equally near
// points; -1 for a path without points.
int32_t NearestPathPoint(const CPath& path, float x, float y);
// Walks a unit (person or vehicle) along a level path from the point nearest to it to
// the last point: its queue is cleared and one move (action 143, no heading) is
// appended per point.
void WalkPathFromNearest(CBaseObject& unit, const CPath& path);
// Walks the whole path, from the first point to the last or, backwards, from the
// last to the first.
void WalkPath(CBaseObject& unit, const CPath& path, bool backwards);

// The walk to a wait point as the missions send units there: the path move to its
// centre and, when it has a direction, the turn to it there.
void QueueWalkToWaitPoint(CBaseObject& unit, const CWaitPoint& point);
// The unit's position (truncated) lies inside the outline of the scenery object in the
// slot; false for an empty slot or another kind of object.
bool IsInsideScenery(CBaseObject** scenery, const CBaseObject& unit);
