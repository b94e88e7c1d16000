#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "writers/CarTypeWriter.h"
#include "writers/HouseTypeWriter.h"
#include "writers/ObjectTypeWriter.h"
#include "writers/PersonTypeWriter.h"

// The first set of types of the sample game directory: the material and terrain
// tables, the preload list, four vehicles (fire engine, ambulance, police car, civilian car) with their crews, two
// houses and the objects they refer to (halo, blood, flames, explosion, soot, smoke, wreck), a civilian car for traffic
// and the water jets' picture.
namespace kv2w {

// The folder of the equipment items ("Objects/Equipment"), apart from the placed things.
inline constexpr const char* kEquipmentCategory = "Equipment";

struct SampleTypeNames {
    std::vector<std::string> cars;
    std::vector<std::string> persons;
    std::vector<std::string> houses;
    // "category/name"
    std::vector<std::string> objects;
};

// Writes everything below gameDir ("Data/material.dat", "Data/terrain.dat",
// "data/preload.dat", "Cars", "Persons", "Houses", "Objects"); false when a file
// could not be written.
bool WriteSampleTypes(std::string_view gameDir);
// What WriteSampleTypes writes, for levels that place these types.
SampleTypeNames GetSampleTypeNames();
// A vehicle as the sample draws it: a box body for every direction, two blue lights,
// the crew's exit at the right side (colours A4R4G4B4).
CarTypeFile SampleVehicle(const std::string& name, uint16_t color, uint16_t roof, int crew, float speed,
                          int16_t symbol);
// The vehicle with its second exit's door also on the opposite side, approached facing the
// vehicle, so one who stands at a door with what he fetched leaves the other free.
CarTypeFile WithDoorOnEachSide(CarTypeFile f);
// The ground a sample vehicle's body picture covers for direction d, from its position.
Polygon SampleBodyBox(int d);
// The sample's small and big flames ("Flamme01", "Flamme02") on a burnable object type,
// standing y above its position.
void AddSampleFlames(ObjectTypeFile& f, int16_t y);
// A person as the sample draws it: a figure (or a dog) in the clothes' colour for every
// direction, with the vehicles it may ride in.
PersonTypeFile SamplePerson(const std::string& name, uint16_t clothes, std::vector<std::string> cars, int16_t symbol,
                            bool dog = false);

// A house as the sample draws it: w x h with a roof, windows and doors along its front,
// a window light, a chimney's smoke and its flames.
HouseTypeFile SampleHouse(const std::string& name, int w, int h, uint16_t wall, const std::string& material, int doors);

} // namespace kv2w
