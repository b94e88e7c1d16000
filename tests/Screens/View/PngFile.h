#pragma once
#include <string>

namespace kv2test {

// The device's back buffer as an RGB PNG (stored, not compressed), for looking at a
// frame by eye; false when the file cannot be written.
bool SaveFrameAsPng(const std::string& nativePath);

} // namespace kv2test
