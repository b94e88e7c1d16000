#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The lists that name types: the preload list and the type lists at the head of
// a level file, with the name hash and the campaign filter the type holder uses.

// h = h * 31 + c over the name's signed bytes, wrapping in 32 bits.
int32_t HashTypeName(std::string_view name);

// True when a base level at this campaign position must not flag the person type.
bool IsPersonTypeFiltered(std::string_view name, int campaignPosition);

struct SPreloadEntry {
    char cLetter;
    std::string category; // 'o' only
    std::string name;
};
// Lines of "letter name" ("o category name" for objects); lines with another
// letter, and words longer than the limit, are skipped.
std::vector<SPreloadEntry> ParsePreloadList(std::string_view text);

constexpr int32_t kLevelTypeStringMax = 260;
struct SLevelTypeLists {
    struct Object {
        std::string category;
        std::string name;
    };
    std::vector<Object> objects;
    std::vector<std::string> houses;
    std::vector<std::string> cars;
    std::vector<std::string> persons;
};
enum class ELevelListResult { kOk, kCannotOpen, kWrongVersion, kCorrupt };
// Reads the type lists of a level file (magic "KV2LEVEL V1.15"). A damaged list
// keeps the names read before the damage.
ELevelListResult ReadLevelTypeLists(std::string_view gamePath, SLevelTypeLists& out);
