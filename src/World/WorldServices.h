#pragma once
#include <cstdint>
#include <functional>
#include <string>

class CBaseObject;
class CBaseType;
class CLocation;
class CSkill;

// What world objects and actions call in subsystems that are built beside them (the
// object types' categories, the world views, the skills); the current mission's hooks are its own
// operations. Each entry
// is set by the subsystem that owns the service and may be empty while it does not
// exist; the callers then do nothing and take the neutral value.
struct WorldServices {
    // The category of an object type (kind 1).
    std::function<std::string(const CBaseType* type)> objectTypeCategory;

    // The screen operations of the world views: message and hint shown, message hidden.
    std::function<void(CLocation* screen)> onMessageShown;
    std::function<void(CLocation* screen)> onMessageHidden;
    std::function<void(CLocation* screen)> onHintShown;

    // Skill registry: the one skill object of an internal name ("Skill_Go"); null
    // while that skill class does not exist.
    std::function<CSkill*(const char* name)> findSkill;
};
extern WorldServices g_WorldServices;
