#pragma once
#include <string>
#include <string_view>
#include <vector>

// The first set of types of the sample game directory: the material and terrain
// tables, the preload list, three vehicles, a few persons, two houses and the
// objects they refer to (halo, blood, flames, explosion, soot, smoke, wreck).
namespace kv2w {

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

} // namespace kv2w
