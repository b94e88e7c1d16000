#pragma once
#include "writers/LevelWriter.h"

#include <string>
#include <string_view>
#include <vector>

// The sample's base: a yard with a row of garages, each with a roll-up gate and a
// route out through the two main gates at the bottom.
namespace kv2w {

// One garage of a base level: the vehicle type and the record name whose leading
// number is the first campaign stage that offers it.
struct BaseGarage {
    std::string vehicleName;
    std::string vehicleType;
};

// Geometry of the garages, so tests can find them: garage i's front place. The whole
// yard lies in the world's bottom right 800 x 600, which the camera shows on arrival at
// both screen sizes.
constexpr int16_t kBaseGarageX0 = 740;
constexpr int16_t kBaseGarageStep = 52;
// The garages of the sample's base levels, side by side.
constexpr int kBaseGarages = 15;
constexpr int16_t kBaseFrontY = 800;
constexpr int16_t kBaseBackY = 720;
constexpr int16_t kBaseExitX = 1104;
constexpr int16_t kBaseExitY = 1240;
// The route of garage i (points 0 to 8), in world coordinates. A helicopter rises above
// its front place and leaves straight up, clear of the one parked behind it.
Ring BaseRoute(int garage, bool helicopter = false);

// A base level with the garages side by side from the left.
LevelFile BaseLevel(const std::vector<BaseGarage>& garages);
// The gate panel ("Misc/Garagentor" with its roll-up "Misc/Garagentorblatt"), the
// main gate leaf ("Misc/Haupttor"), the fire-fighting plane "F111" and its shadow
// ("Misc/F111Shadow"), the equipment truck "F102", the loader "F110" (with
// "F110Covered" and "F110WithObj"), the crane "F112", the ladder "F106", the boats
// "F115" and "F116", the boat transporter "F117" and its empty form "F119", the police
// car "F307", the helicopters "F304", "F203" and "F203WithInjured", the ambulance bus
// "F204", the firefighter with shears, the paramedic carrying an injured person, the
// psychologist, the shooter and the sniper, below gameDir.
bool WriteBaseTypes(std::string_view gameDir);
// The base types and the base levels "level/base01.klf" to "level/base08.klf" and
// "level/basetuto.klf" (the fire engine, the equipment truck, the ambulance, the police
// car, the loader, the plane, the crane, the ladder, the fire boat, the boat
// transporter, the empty transporter and the plain police car from stage 1, the police
// helicopter from stage 2, the rescue helicopter from stage 3 and the ambulance bus from
// stage 7), below the current directory.
bool WriteSampleBase(std::string* error);

} // namespace kv2w
