/*
 * Joins names, keys, values and tip texts unescaped and in the order given; with no input, the
 * database text is empty and the tips text is a lone line feed.
 */
#include "writers/MissionTextWriter.h"

namespace kv2w {

std::string KdbBytes(const std::vector<KdbSection>& sections) {
    std::string out;
    for (const KdbSection& s : sections) {
        out += "[" + s.name + "]\r\n";
        for (const auto& [key, value] : s.keys)
            out += key + "=" + value + "\r\n";
        out += "\r\n";
    }
    return out;
}

std::string TipsFileBytes(const std::vector<TipText>& tips) {
    std::string out;
    for (const TipText& t : tips)
        out += "<" + std::to_string(t.minutes) + ">" + t.text;
    return out + "\n";
}

} // namespace kv2w
