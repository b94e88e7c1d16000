#pragma once
#include "writers/WaveWriter.h"

#include <string>
#include <vector>

namespace kv2w {

// Writes the sample game directory into root (created when missing). Folders are
// created as a Windows file system holds them: the first spelling of a folder fixes
// its name, later spellings in another case land in the same folder. The output is
// the same bytes on every run. False with the reason in error on failure.
bool WriteSampleGameDir(const std::string& nativeRoot, std::string* error = nullptr);

// The configuration the sample plays with: GamePath and CDPath in it, windowed.
bool WriteSampleConfig(const std::string& nativeRoot, const std::string& nativeConfigFile);

// Writes bytes to a game path below the current directory, creating its folders.
inline bool WriteGameFile(const std::string& gamePath, const std::string& bytes) {
    return WriteGameFile(gamePath, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

} // namespace kv2w
