/*
 * Holds INI text as a list of sections with their keys and looks values up in it. Load reads a
 * whole file and gives it to Parse, which replaces m_Sections line by line; Get then finds the
 * section and scans its keys in file order.
 */
#include "Platform/IniFile.h"

#include "Platform/FileSystem.h"
#include "Platform/Text.h"

#include <fstream>
#include <iterator>

namespace Platform {

namespace {
// Dropping '\r' matters because the file is read as binary and split at '\n' only.
std::string_view Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r'))
        --e;
    return s.substr(b, e - b);
}
} // namespace

bool IniFile::Load(std::string_view gamePath) {
    // Cleared before the file is tried, so a failed load leaves no old values.
    m_Sections.clear();
    std::string path = ResolvePath(gamePath);
    if (path.empty())
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Parse(text);
    return true;
}

void IniFile::Parse(std::string_view text) {
    m_Sections.clear();
    Section* current = nullptr;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty())
            continue;
        if (line.front() == '[') {
            size_t close = line.find(']');
            if (close == std::string_view::npos)
                continue;
            std::string_view name = Trim(line.substr(1, close - 1));
            // A repeated header adds nothing: look-ups find the first section only.
            if (FindSection(name)) {
                // Keys under the repeated header are skipped until the next new one.
                current = nullptr;
                continue;
            }
            m_Sections.push_back({std::string(name), {}});
            // Taken afresh after each push_back, which may move the sections.
            current = &m_Sections.back();
            continue;
        }
        // Only the first '=' splits: "a=b=c" gives key a and value b=c.
        size_t eq = line.find('=');
        if (!current || eq == std::string_view::npos)
            continue;
        std::string_view key = Trim(line.substr(0, eq));
        // Trimmed before the quotes come off, so spaces inside quotes stay.
        std::string_view value = Trim(line.substr(eq + 1));
        if (value.size() >= 2 &&
            ((value.front() == '"' && value.back() == '"') || (value.front() == '\'' && value.back() == '\'')))
            value = value.substr(1, value.size() - 2);
        if (key.empty())
            continue;
        current->keys.emplace_back(std::string(key), std::string(value.substr(0, kMaxValue)));
    }
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const {
    for (const Section& s : m_Sections)
        if (EqualsNoCase(s.name, name))
            return &s;
    return nullptr;
}

// The fallback is cut at kMaxValue like stored values.
std::string IniFile::Get(std::string_view section, std::string_view key, std::string_view fallback) const {
    if (const Section* s = FindSection(section))
        for (const auto& [k, v] : s->keys)
            if (EqualsNoCase(k, key))
                return v;
    return std::string(fallback.substr(0, kMaxValue));
}

std::string ReadProfileString(std::string_view gamePath, std::string_view section, std::string_view key,
                              std::string_view fallback) {
    IniFile file;
    // The result can be ignored: a failed load holds no sections, so Get returns the fallback.
    file.Load(gamePath);
    return file.Get(section, key, fallback);
}

} // namespace Platform
