/*
 * Saves a byte vector to a path in one call, returning false alike when folder creation, opening
 * or closing fails.
 */
#include "writers/WriterFile.h"

#include "Platform/FileSystem.h"
#include "Platform/Stream.h"

#include <string>

namespace kv2w {

bool SaveBytes(std::string_view gamePath, const std::vector<uint8_t>& bytes, bool compressed) {
    std::string path(gamePath);
    size_t slash = path.find_last_of("/\\");
    // A bare file name, or one directly under the root, skips folder creation.
    if (slash != std::string::npos && slash > 0 && !Platform::MakeDirectories(path.substr(0, slash)))
        return false;
    auto out = Platform::BinaryWriter::CreateFile(path, compressed);
    if (!out)
        return false;
    out->Bytes(bytes.data(), bytes.size());
    return out->Close();
}

} // namespace kv2w
