#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// Stands in for the registry: one small typed key-value file per key, under
// $XDG_CONFIG_HOME/korvandel2/ (default ~/.config), or the file named by --config.
class RegistryKey {
public:
    enum class Type { Dword, String };
    struct Value {
        Type type = Type::Dword;
        std::vector<uint8_t> data; // a DWORD's 4 bytes, or a string with its zero byte
    };

    // Opens an existing key; false when it does not exist or cannot be read.
    bool Open(std::string_view keyPath);
    // Creates the key (and its file) when missing, then opens it.
    bool Create(std::string_view keyPath);
    bool IsOpen() const { return m_open; }
    void Close();

    // Copies a value into buffer; false when missing or larger than bufferSize.
    bool QueryValue(std::string_view name, void* buffer, uint32_t bufferSize, Type* type = nullptr,
                    uint32_t* size = nullptr) const;
    bool HasValue(std::string_view name) const;
    void SetDword(std::string_view name, uint32_t value);
    // Stored with its closing zero byte (game encoding; UTF-8 in the file).
    void SetString(std::string_view name, std::string_view value);
    // Writes the key's file; false when it cannot be written.
    bool Flush();

    const std::string& FilePath() const { return m_file; }

    // The file that holds a key.
    static std::string FileForKey(std::string_view keyPath);
    // --config FILE: the file of every key from now on (empty to undo).
    static void SetOverrideFile(std::string_view nativePath);
    static const std::string& OverrideFile();

private:
    bool Load();

    bool m_open = false;
    bool m_dirty = false;
    std::string m_file;
    std::map<std::string, Value> m_values;
};

} // namespace Platform
