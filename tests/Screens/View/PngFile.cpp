/*
 * Saves the current back buffer as a PNG file without a compression library. SaveFrameAsPng reads
 * the frame, turns it into RGB rows and builds the whole image in memory, so a failed read leaves
 * no file behind. Stored wraps the rows in a zlib stream, and Chunk frames each part with its
 * length and checksum.
 */
#include "Screens/View/PngFile.h"

#include "Base/Direct3d.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace kv2test {

namespace {

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(static_cast<uint8_t>(v >> s));
}

void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    // The length counts the data alone, while the checksum covers type and data.
    PutBig32(png, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    PutBig32(png, Crc32(body.data(), body.size()));
}

// A zlib stream of stored deflate blocks.
std::vector<uint8_t> Stored(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> z = {0x78, 0x01};
    size_t pos = 0;
    // A stored block holds at most 65535 bytes: 70000 bytes give one of 65535 with flag 0 and a
    // last one of 4465 with flag 1. Empty input still gets its final block.
    do {
        const size_t n = std::min<size_t>(65535, raw.size() - pos);
        z.push_back(pos + n == raw.size() ? 1 : 0);
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<ptrdiff_t>(pos), raw.begin() + static_cast<ptrdiff_t>(pos + n));
        pos += n;
    } while (pos < raw.size());
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw) {
        // Adler-32: reducing at each step keeps both sums below 65521, so they fit 16 bits each.
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    PutBig32(z, (b << 16) | a);
    return z;
}

} // namespace

bool SaveFrameAsPng(const std::string& nativePath) {
    Platform::GraphicsDevice* device = g_Direct3d.m_pDevice;
    if (!device)
        return false;
    const int w = device->Settings().width, h = device->Settings().height;
    std::vector<uint8_t> pixels;
    int pitch = 0;
    Platform::PixelFormat format = Platform::PixelFormat::Unknown;
    if (!device->ReadBackBuffer(pixels, pitch, format) || pitch < w * 4)
        return false;
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(w * 3 + 1) * h);
    for (int y = 0; y < h; ++y) {
        // Each row starts with filter type 0, hence the extra byte in w * 3 + 1.
        raw.push_back(0);
        for (int x = 0; x < w; ++x) {
            uint32_t p = 0;
            std::memcpy(&p, pixels.data() + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * 4, 4);
            raw.push_back(static_cast<uint8_t>(p >> 16));
            raw.push_back(static_cast<uint8_t>(p >> 8));
            raw.push_back(static_cast<uint8_t>(p));
        }
    }
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBig32(header, static_cast<uint32_t>(w));
    PutBig32(header, static_cast<uint32_t>(h));
    // 8 bits per channel, colour type 2 (RGB), default compression and filter, no interlacing.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", Stored(raw));
    Chunk(png, "IEND", {});
    FILE* f = std::fopen(nativePath.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // fclose runs first, so the file is closed even after a short write, and a failed flush counts
    // as failure.
    return std::fclose(f) == 0 && ok;
}

} // namespace kv2test
