#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Writers of the text files of mission control: the unit database (INI text) and
// the tips files.
namespace kv2w {

struct KdbSection {
    std::string name;
    std::vector<std::pair<std::string, std::string>> keys;
};
// "[name]" and "key=value" lines ending in CR LF.
std::string KdbBytes(const std::vector<KdbSection>& sections);

struct TipText {
    int32_t minutes = 0;
    std::string text;
};
// "<minutes>text" per tip and a final line feed, which the reader drops.
std::string TipsFileBytes(const std::vector<TipText>& tips);

} // namespace kv2w
