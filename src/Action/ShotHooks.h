#pragma once
#include <functional>

class CBaseObject;

// What a hit of action 17 tells the mission above it.
struct SShotHooks {
    // While the tutorial runs: the object the shot hit (its slot); set with the mission
    // services at start-up.
    std::function<void(CBaseObject** target)> tutorialTargetShot;
};
extern SShotHooks g_ShotHooks;
