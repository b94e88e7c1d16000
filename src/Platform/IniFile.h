#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// An INI text file read the way the game's unit database expects: "[section]"
// headers, "key=value" lines, names compared without regard to case, the first
// section and the first key of a name winning, spaces around names and values
// dropped, one pair of enclosing quotes taken off a value, values cut at
// kMaxValue characters. Lines that are neither are ignored.
class IniFile {
public:
    static constexpr size_t kMaxValue = 255;

    // False (and nothing held) when the file is missing or unreadable.
    bool Load(std::string_view gamePath);
    void Parse(std::string_view text);
    void Clear() { m_Sections.clear(); }

    // The value, or the fallback when the section or the key is absent.
    std::string Get(std::string_view section, std::string_view key, std::string_view fallback) const;
    bool HasSection(std::string_view section) const { return FindSection(section) != nullptr; }

private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> keys;
    };
    const Section* FindSection(std::string_view name) const;

    std::vector<Section> m_Sections;
};

// One look-up in a file, read afresh: the value of key in section, or the fallback.
std::string ReadProfileString(std::string_view gamePath, std::string_view section, std::string_view key,
                              std::string_view fallback);

} // namespace Platform
