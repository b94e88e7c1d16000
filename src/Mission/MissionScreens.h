#pragma once
#include <cstdint>
#include <functional>
#include <string>

// What the base mission asks of the screens around it (game screen, mission control,
// overview, base screen). Each entry is set by the screen that owns it and may be
// empty while that screen does not exist; the mission then skips the step.
struct SMissionScreenHooks {
    // ---- game screen ----
    // Slides the minimap out.
    std::function<void()> hideMiniMap;
    // A fresh start: end state running, input allowed, the skill menu without a
    // required skill and closing on a miss.
    std::function<void()> prepareGameScreen;
    // Clears every selected unit's selected flag and link and empties the selection.
    std::function<void()> clearSelection;
    // The minimap's level picture ("level/<name>_map").
    std::function<void(const char* name)> loadMapPicture;
    std::function<void()> clearMessages;
    // Hands the end over to the mission-end screen.
    std::function<void(bool won)> endMission;
    // The game screen's Reset with the flag (sound loops stopped, world cleared unless set).
    std::function<void(int32_t flag)> resetGameScreen;
    // Mission 13's transmission picture shows until the player's first input.
    std::function<void()> clearInputSeen;

    // ---- mission control ----
    // Clears m_bVehicleDispatched and m_bMissionEntered.
    std::function<void()> clearMissionFlags;
    std::function<void(int32_t page)> setPage;
    std::function<void(bool hold)> setHoldMission;
    std::function<void(bool entered)> setMissionEntered;
    std::function<void(int32_t number)> loadMissionTexts;
    // The tips, briefing and awards of the mission again (a second phase's briefing).
    std::function<void(int32_t number)> reloadMissionTexts;
    // A second phase that exchanges the level: mission control becomes the current screen
    // on the page, reloads the mission's texts and is drawn once as the still picture the
    // exchange shows.
    std::function<void(int32_t page, int32_t number)> showMissionControlStill;

    // ---- overview screen ----
    std::function<void()> clearOverviewEntries;
    // Vehicles on their way (m_iEntries).
    std::function<int32_t()> overviewEntries;

    // ---- base screen ----
    // The path of a mission's base level below the game path, such as
    // "level/base01.klf" ("" when none): its types are loaded with the level's.
    std::function<std::string(int32_t number)> baseLevelName;
    std::function<void(int32_t number)> loadBase;
    std::function<void()> unloadBase;
    // The base world's two fog strengths, which follow the mission's.
    std::function<void(int32_t first, int32_t second)> setBaseFog;
    // The tutorial's: route point 4 of the first garage of a type ((-1, -1) when none),
    // the one type it lets the player dispatch (null: any), and whether Space at the
    // base opens mission control.
    std::function<void(const char* type, int32_t& x, int32_t& y)> baseVehiclePosition;
    std::function<void(const char* type)> setAllowedBaseVehicle;
    std::function<void(bool allowed)> setBaseSpaceAllowed;
};
extern SMissionScreenHooks g_MissionScreens;

// Mission control becomes the screen (unless a start is being loaded on it already), on
// the page, holding the mission until the player goes over to it.
void HoldMissionInControl(int32_t page);
