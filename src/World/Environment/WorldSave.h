#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class CEnvironment;

// What the world block of a savegame asks of the subsystems beside it. Each entry
// is set by its owner and may be empty while that does not exist.
struct SWorldSaveHooks {
    // The base level ("level\\..." path) that the base screen loads for a mission
    // number; empty when there is none.
    std::function<std::string(int32_t missionNumber)> baseLevelName;
    // The game screen's minimap loads the picture "level/<name>_map".
    std::function<void(const std::string& picture)> loadMapPicture;
    // Joins the level's global edges into the road graph again (the world's own by default).
    std::function<void(CEnvironment& world)> buildRoadGraph;
};
extern SWorldSaveHooks g_WorldSaveHooks;

// Reads the static parts of a level file (tiles, edges, paths, spots, wait points,
// liquid areas, settings) into a world whose objects were cleared: the level reader's
// entry for savegames of another level than the one loaded. Takes the full level path
// ("<game path>/level/<name>.klf"); false when the level cannot be read. Tests put a
// world built by hand in its place.
extern std::function<bool(CEnvironment& world, const std::string& levelPath)> g_LoadLevelForSavegame;

// Longest level name a savegame may carry (without its zero byte).
constexpr int32_t kMaxSavedLevelName = 63;
// A level name inside a savegame is a plain file name: not empty, at most
// kMaxSavedLevelName characters, printable, no directory separator, drive colon or "..".
bool IsSafeLevelName(std::string_view name);
// The level name of a level path: the file name without directory and extension.
std::string LevelNameOfPath(std::string_view levelPath);
// "<game path>/level/<name>.klf".
std::string LevelPathOfName(std::string_view name);
