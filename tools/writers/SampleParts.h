#pragma once
#include <string>

// The parts of the sample game directory, each written below the current directory.
namespace kv2w {
bool WriteShellPictures(std::string* error);
bool WriteSounds(std::string* error);
} // namespace kv2w
