#pragma once
#include "Mission/BaseMission.h"

#include <cstdint>
#include <initializer_list>
#include <string>

class CBaseObject;
class CMovedObject;
class CPath;
class CPerson;
class CWaitPoint;

// Small steps that many mission scripts share, each in one form.

// A mission voice: a file under "audio/voice/hints/" or "audio/voice/messages/" loaded
// for the game screen's sound zone with no owner and played at once (play flags 5, a
// few voices 1). A file that cannot be loaded is skipped; false then.
constexpr int32_t kVoicePlayFlags = 5;
// A score's money points: 50, less one for every step of money spent beyond the allowance,
// within 0 to 50. Counted wide: a mission that earned up to the limit still scores.
int32_t MoneyPoints(const CBaseMission& mission, int32_t allowance, int32_t step);

bool PlayMissionVoice(const char* file, int32_t playFlags = kVoicePlayFlags);

// A player unit of an armed type ("Shooter", "ShooterWithFlashGrenade", "ShooterWithGun",
// "Sniper") is in the current world.
bool AnyArmedUnit();

// A mission message: shown for 3000 ms with priority 1.
void ShowMissionMessage(const char* text);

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
// A source of contamination: every person on the ground within range of (x, y) that is
// neither contaminated nor protected gains perTick × ((range − d) / range)², truncated;
// at 10000 it has the kind of contamination and the exposure stays at 10000.
void ExposeAround(float x, float y, float range, int32_t perTick, int32_t kind);
// The mission's start values: title, level, video, disc-audio track, the budget as
// Difficulty times the amount, no countdown.
void SetUpMission(CBaseMission& mission, const char* title, const char* level, const char* video, int32_t track,
                  int32_t budgetPerDifficulty);

// A second phase that holds the mission: mission control becomes the current screen
// (unless the level is loading there), turns to its briefing page 4, holds the mission
// and reloads its texts, which brings up the second briefing.
void HoldOnSecondBriefing(int32_t number);
// A second phase that exchanges the level: mission control drawn once on page 4 with the
// mission's texts as the still picture, then the level read over the game world keeping
// cars and persons, and the minimap's picture of the new level. False when the level
// could not be read.
bool ExchangeLevelKeepingUnits(int32_t number, const char* level, const char* mapPicture);

// Out of play on the mission's hidden layer 3 and invisible; back on the ground, visible.
void HideInLevel(CBaseObject* object);
void ShowInLevel(CBaseObject* object);
// The target's slot holds an object with the id the handle keeps while the handle is valid.
bool IsHandleTarget(CBaseObject** target, const SObjectHandle& handle);
// The unit as a moved object when its type is one of the names (ignoring case), else null:
// the test of the missions that give their skills to units of some types.
CMovedObject* UnitOfType(CBaseObject** unit, std::initializer_list<const char*> typeNames);
// A level name formed by the pattern with one or two numbers ("wagon%d", "window_%02d_%d").
std::string FormatName(const char* pattern, int32_t a, int32_t b = 0);

// The injured driver shut in a wreck ("Autofahrer"): a "Civil - Man1" made off the map at
// (-60, -60), injured with health 300000 and a loss of 5 a tick, lying, out of reach in no
// vehicle (place 1); null when he cannot be made. Counted once in the injured civilians.
CPerson* MakeTrappedDriver();
// The wreck opened: the driver is put on a lying place beside it on side 6 (the point beside
// it facing 6 when none is found), back outside, with a blood puddle.
void FreeTrappedDriver(CPerson& driver, CBaseObject** wreck);

// An arrest in the missions that script one: each of the two persons that walks a level
// path (role 2) becomes a plain civilian (role 0) and leaves its path.
void FreeWalkersOnArrest(CBaseObject** unit, CBaseObject** target);

// The look-ups of an Init that stops at the first missing piece: each missing one is
// reported with severity 0 as "Can't find <what> \"<name>\"" from the source; false then.
bool ReportMissing(const char* source, const char* what, const char* name);
bool FindLevelObject(const char* source, const char* name, SObjectHandle& out);
bool FindLevelPerson(const char* source, const char* name, SObjectHandle& out);
// The wait point of that name in the current world, or null (reported when source is set).
CWaitPoint* FindLevelWaitPoint(const char* source, const char* name);
// The level path of that name (case counts) in the current world, or null (reported when
// source is set).
CPath* FindLevelPath(const char* source, const char* name);
// The slot of the scenery object of that name, or null (reported as a "vobject" when
// source is set).
CBaseObject** FindLevelScenery(const char* source, const char* name);
