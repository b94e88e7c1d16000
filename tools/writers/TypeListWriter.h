#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Writers of the type lists: the preload list "data/preload.dat" and the type
// lists at the head of a level file.
namespace kv2w {

struct PreloadEntry {
    char letter = 'o';    // 'c' car, 'h' house, 'o' object, 'p' person
    std::string category; // objects only; one word
    std::string name;     // one word
};
std::string PreloadText(const std::vector<PreloadEntry>& entries);
// Writes "<gameDir>/data/preload.dat".
bool WritePreloadList(std::string_view gameDir, const std::vector<PreloadEntry>& entries);

struct ObjectTypeName {
    std::string category;
    std::string name;
};
struct LevelTypeLists {
    std::vector<ObjectTypeName> objects;
    std::vector<std::string> houses;
    std::vector<std::string> cars;
    std::vector<std::string> persons;
};
// The magic "KV2LEVEL V1.15", two int32 and the four lists; a level writer
// appends its sections after them.
std::vector<uint8_t> LevelTypeListBytes(const LevelTypeLists& lists);

} // namespace kv2w
