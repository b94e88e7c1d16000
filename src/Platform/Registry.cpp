/*
 * Keeps the values of one key in memory and stores them as lines of a text file. Open and Create
 * pick the path and fill m_values; queries and setters then work on that map alone, and the
 * setters mark it dirty. Flush writes the whole map out again, and Close does so when changes are
 * pending. Names and strings are in the game's code page in memory and in UTF-8 in the file. The
 * override path is shared by all keys and read when a key is opened.
 */
#include "Platform/Registry.h"

#include "Platform/Text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

std::string& Override() {
    static std::string file;
    return file;
}

// Creates each folder above the file, outermost first: "/a/b/c.cfg" makes "/a" and "/a/b". The
// search starts at 1 to pass over the root, and a folder that already exists is no failure.
bool MakeParents(const std::string& file) {
    for (size_t pos = file.find('/', 1); pos != std::string::npos; pos = file.find('/', pos + 1)) {
        std::string dir = file.substr(0, pos);
        if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// Control bytes become \xNN (a tab is \x09), so a line break in a value cannot split its line.
// Bytes from 0x80 up pass unchanged, which keeps UTF-8 sequences whole.
std::string Escape(std::string_view utf8) {
    std::string out;
    for (unsigned char c : utf8) {
        if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Undoes Escape; a backslash at the end or a \x with fewer than two characters after it returns
// false.
bool Unescape(std::string_view text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= text.size())
            return false;
        if (text[i] == 'x') {
            if (i + 2 >= text.size())
                return false;
            std::string hex(text.substr(i + 1, 2));
            out += static_cast<char>(std::strtol(hex.c_str(), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return true;
}

} // namespace

// Key separators become folders and empty parts are dropped: "Software\Game" with only HOME set
// gives ~/.config/korvandel2/Software/Game.cfg. An empty environment variable counts as unset.
std::string RegistryKey::FileForKey(std::string_view keyPath) {
    if (!Override().empty())
        return Override();
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.config";
    else
        base = "/tmp";
    std::string path = base + "/korvandel2";
    std::string part;
    for (char c : Cp1252ToUtf8(keyPath)) {
        if (c == '\\' || c == '/') {
            if (!part.empty())
                path += "/" + part;
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        path += "/" + part;
    return path + ".cfg";
}

// A key that is already open keeps the path it was opened with.
void RegistryKey::SetOverrideFile(std::string_view nativePath) { Override() = std::string(nativePath); }

const std::string& RegistryKey::OverrideFile() { return Override(); }

// Fails only when the file cannot be opened; a line that does not parse is skipped. Flush writes
// from m_values, so skipped lines and comments are gone after the next save.
bool RegistryKey::Load() {
    m_values.clear();
    std::ifstream in(m_file);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        // dword Name = 123   |   string Name = "text"
        std::istringstream ls(line);
        std::string kind;
        ls >> kind;
        size_t eq = line.find(" = ");
        if (eq == std::string::npos)
            continue;
        // The name is cut by position, so it may contain spaces: in "dword Name = 123" it starts
        // at 6 and " = " is at 10. In "dword = 5" the start, 6, lies past the 5 found, and the
        // test keeps the subtraction below from wrapping.
        size_t nameStart = kind.size() + 1;
        if (nameStart > eq)
            continue;
        std::string name = Utf8ToCp1252(line.substr(nameStart, eq - nameStart));
        std::string rest = line.substr(eq + 3);
        Value v;
        if (kind == "dword") {
            char* end = nullptr;
            // Base 0 also takes hexadecimal: "0x10" is 16.
            unsigned long long n = std::strtoull(rest.c_str(), &end, 0);
            uint32_t d = static_cast<uint32_t>(n);
            v.type = Type::Dword;
            v.data.assign(reinterpret_cast<uint8_t*>(&d), reinterpret_cast<uint8_t*>(&d) + 4);
        } else if (kind == "string") {
            // The size test rejects a lone quote, which would be both front and back.
            if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"')
                continue;
            std::string utf8;
            if (!Unescape(std::string_view(rest).substr(1, rest.size() - 2), utf8))
                continue;
            std::string game = Utf8ToCp1252(utf8);
            v.type = Type::String;
            v.data.assign(game.begin(), game.end());
            v.data.push_back(0);
        } else {
            continue;
        }
        // When a name occurs twice, the later line wins.
        m_values[name] = std::move(v);
    }
    return true;
}

bool RegistryKey::Open(std::string_view keyPath) {
    // Must come before m_file changes, or pending changes of the previous key would be written to
    // the new key's file.
    Close();
    m_file = FileForKey(keyPath);
    struct stat st;
    if (stat(m_file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (!Load())
        return false;
    m_open = true;
    return true;
}

bool RegistryKey::Create(std::string_view keyPath) {
    if (Open(keyPath))
        return true;
    m_file = FileForKey(keyPath);
    if (!MakeParents(m_file))
        return false;
    struct stat st;
    if (stat(m_file.c_str(), &st) == 0)
        return false; // exists but unreadable or not a file
    m_values.clear();
    // Flush refuses a key that is not open, so this is set first and taken back on failure.
    m_open = true;
    m_dirty = true;
    if (!Flush()) {
        m_open = false;
        return false;
    }
    return true;
}

void RegistryKey::Close() {
    if (m_open && m_dirty)
        Flush();
    m_open = false;
    m_dirty = false;
    m_values.clear();
}

// Type and size are filled in before the room check, so a call with too small a buffer still
// learns the size needed. A string's size includes its zero byte: "abc" reports 4.
bool RegistryKey::QueryValue(std::string_view name, void* buffer, uint32_t bufferSize, Type* type,
                             uint32_t* size) const {
    auto it = m_values.find(std::string(name));
    if (!m_open || it == m_values.end())
        return false;
    const Value& v = it->second;
    if (type)
        *type = v.type;
    if (size)
        *size = static_cast<uint32_t>(v.data.size());
    if (v.data.size() > bufferSize)
        return false;
    if (buffer && !v.data.empty())
        std::memcpy(buffer, v.data.data(), v.data.size());
    return true;
}

bool RegistryKey::HasValue(std::string_view name) const { return m_values.count(std::string(name)) != 0; }

void RegistryKey::SetDword(std::string_view name, uint32_t value) {
    Value v;
    v.type = Type::Dword;
    v.data.assign(reinterpret_cast<uint8_t*>(&value), reinterpret_cast<uint8_t*>(&value) + 4);
    m_values[std::string(name)] = std::move(v);
    m_dirty = true;
}

void RegistryKey::SetString(std::string_view name, std::string_view value) {
    Value v;
    v.type = Type::String;
    v.data.assign(value.begin(), value.end());
    v.data.push_back(0);
    m_values[std::string(name)] = std::move(v);
    m_dirty = true;
}

bool RegistryKey::Flush() {
    if (!m_open)
        return false;
    // The new text goes to a second file that then replaces the old one by rename, so a failed
    // write leaves the old settings intact.
    std::string temp = m_file + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        if (!out)
            return false;
        out << "# Korvandel 2 configuration\n";
        for (const auto& [name, v] : m_values) {
            if (v.type == Type::Dword) {
                uint32_t d = 0;
                std::memcpy(&d, v.data.data(), v.data.size() < 4 ? v.data.size() : 4);
                out << "dword " << Cp1252ToUtf8(name) << " = " << d << "\n";
            } else {
                std::string s(v.data.begin(), v.data.end());
                // The zero byte stays out of the file; Load adds it back.
                if (!s.empty() && s.back() == '\0')
                    s.pop_back();
                out << "string " << Cp1252ToUtf8(name) << " = \"" << Escape(Cp1252ToUtf8(s)) << "\"\n";
            }
        }
        out.flush();
        if (!out) {
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), m_file.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    m_dirty = false;
    return true;
}

} // namespace Platform
