// The savegames' deflate encoder: whatever it is given, in whatever pieces, zlib inflates
// back to the same bytes, and no piece outgrows the bound the writer reserves.
#include "Platform/QuickDeflate.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <zlib.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    // The first byte picks the piece length, so blocks end anywhere.
    const size_t piece = 1 + static_cast<size_t>(data[0]) * 97;
    ++data;
    --size;
    Platform::QuickDeflate deflater;
    std::vector<uint8_t> packed;
    size_t at = 0;
    do {
        const size_t take = std::min(piece, size - at);
        const size_t before = packed.size();
        deflater.Compress(data + at, take, at + take == size, packed);
        if (packed.size() - before > Platform::QuickDeflate::Bound(take))
            std::abort();
        at += take;
    } while (at < size);

    std::vector<uint8_t> back(size + 1);
    z_stream s{};
    if (inflateInit2(&s, -15) != Z_OK)
        std::abort();
    s.next_in = packed.data();
    s.avail_in = static_cast<uInt>(packed.size());
    s.next_out = back.data();
    s.avail_out = static_cast<uInt>(back.size());
    const int rc = inflate(&s, Z_FINISH);
    const size_t got = s.total_out;
    const size_t used = s.total_in;
    inflateEnd(&s);
    if (rc != Z_STREAM_END || got != size || used != packed.size() ||
        (size > 0 && std::memcmp(back.data(), data, size) != 0))
        std::abort();
    return 0;
}
