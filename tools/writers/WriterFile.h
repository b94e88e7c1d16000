#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace kv2w {

// Writes bytes to a game path (plain or gzip-compressed), creating the folders
// on the way; false when anything failed.
bool SaveBytes(std::string_view gamePath, const std::vector<uint8_t>& bytes, bool compressed = false);

} // namespace kv2w
