#include "Base/Picture.h"

#include "Base/Log.h"
#include "Platform/Stream.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
constexpr const char* kSource = "src/Base/Helper";
} // namespace

int NextPowerOfTwo(int v) {
    for (int p = 2; p <= 65536; p <<= 1)
        if (v < p)
            return p;
    return -1;
}

std::unique_ptr<uint32_t[]> LoadTGA(const char* path, int* width, int* height, int* bits) {
    if (!path)
        return nullptr;
    std::unique_ptr<Platform::BinaryReader> in = Platform::BinaryReader::OpenFile(path);
    if (!in) {
        ReportError(kSource, 589, 0, "Can't find tgafile \"%s\"", path);
        return nullptr;
    }
    uint8_t header[18];
    in->Bytes(header, sizeof header);
    int w = header[12] | header[13] << 8;
    int h = header[14] | header[15] << 8;
    uint64_t bytes = static_cast<uint64_t>(w) * h * 4;
    // A picture without pixels makes no texture and would copy from nowhere; a sane
    // limit comes before any allocation.
    if (in->Failed() || header[2] != 2 || bytes == 0 || bytes > kMaxPictureBytes) {
        ReportError(kSource, 600, 0, "TGA file \"%s\" isn't valid.", path);
        return nullptr;
    }
    // The pixels must be in the file: they are read in slices, so a small (or small
    // compressed) file whose header claims gigabytes allocates no more than it holds.
    constexpr size_t kSlice = 1u << 20;
    std::vector<uint8_t> data;
    while (data.size() < bytes) {
        const size_t at = data.size();
        data.resize(at + static_cast<size_t>(std::min<uint64_t>(kSlice, bytes - at)));
        if (!in->Bytes(data.data() + at, data.size() - at) || in->Failed()) {
            ReportError(kSource, 600, 0, "TGA file \"%s\" isn't valid.", path);
            return nullptr;
        }
    }
    std::unique_ptr<uint32_t[]> pixels(new uint32_t[static_cast<size_t>(w) * h]);
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    // File rows run bottom-up.
    for (int i = 0; i < h; ++i)
        std::memcpy(pixels.get() + static_cast<size_t>(h - 1 - i) * w, data.data() + static_cast<size_t>(i) * rowBytes,
                    rowBytes);
    if (width)
        *width = w;
    if (height)
        *height = h;
    if (bits)
        *bits = header[16];
    return pixels;
}

std::unique_ptr<uint8_t[]> LoadPCX(const char* path, uint8_t* palette, int* width, int* height, int* bits) {
    if (!path)
        return nullptr;
    std::unique_ptr<Platform::BinaryReader> in = Platform::BinaryReader::OpenFile(path);
    if (!in)
        return nullptr;
    uint8_t header[128];
    if (!in->Bytes(header, sizeof header))
        return nullptr;
    auto i16 = [&](int at) { return static_cast<int16_t>(header[at] | header[at + 1] << 8); };
    int w = i16(8) - i16(4) + 1;
    int h = i16(10) - i16(6) + 1;
    if (w & 1)
        ++w;
    int b = header[65] * header[3];
    uint64_t size = static_cast<uint64_t>(b) * (w > 0 ? w : 0) * (h > 0 ? h : 0) / 8;
    // Maxima below minima, no bits or a size no allocation should take: no picture.
    if (w <= 0 || h <= 0 || b <= 0 || size == 0 || size > kMaxPictureBytes)
        return nullptr;
    // The pixels grow as the runs are read, so a header that claims more than the file
    // holds allocates no more than the file gives.
    std::vector<uint8_t> pixels;
    while (pixels.size() < size) {
        uint8_t c = in->U8();
        if (in->Failed())
            return nullptr; // the data ends before the picture is complete
        if (c >= 192) {
            uint8_t v = in->U8();
            if (in->Failed())
                return nullptr;
            // A run past the end of the picture is cut there.
            uint64_t n = std::min<uint64_t>(c - 192, size - pixels.size());
            pixels.insert(pixels.end(), static_cast<size_t>(n), v);
        } else {
            pixels.push_back(c);
        }
    }
    std::unique_ptr<uint8_t[]> out(new uint8_t[size]);
    std::memcpy(out.get(), pixels.data(), static_cast<size_t>(size));
    if (palette && b == 8) {
        in->U8();
        if (!in->Bytes(palette, 768))
            return nullptr;
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
    if (bits)
        *bits = b;
    return out;
}
