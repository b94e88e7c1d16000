/*
 * Encodes pictures into byte strings in memory; WriteFileBytes puts such a string on disk. The TGA
 * and PCX writers take a whole picture, while a block file is made in two steps:
 * KblFrameFromPicture cuts a picture into tiles, and KblBytes serialises the collected frames.
 * Both steps must agree on the frame type, as it decides which of a tile's two texel vectors is
 * filled and read.
 */
#include "writers/Pictures.h"

#include "Base/Picture.h"

#include <filesystem>
#include <fstream>

namespace kv2w {

namespace {
// Multi-byte values are built from this, low byte first, whatever the byte order of the host.
void Put8(std::string& s, uint8_t v) { s.push_back(static_cast<char>(v)); }
void Put16(std::string& s, uint16_t v) {
    Put8(s, v & 0xFF);
    Put8(s, v >> 8);
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}
} // namespace

std::string TgaBytes(int width, int height, const uint32_t* pixels) {
    // Header bytes left at zero mean no image id and no colour map. Sizes are stored low byte
    // first: a width of 300 becomes 44, 1.
    std::string s(18, '\0');
    s[2] = 2;
    s[12] = static_cast<char>(width & 0xFF);
    s[13] = static_cast<char>(width >> 8);
    s[14] = static_cast<char>(height & 0xFF);
    s[15] = static_cast<char>(height >> 8);
    s[16] = 32;
    s[17] = 8; // eight alpha bits, origin bottom left
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x)
            Put32(s, pixels[static_cast<size_t>(y) * width + x]);
    return s;
}

std::string PcxBytes(int width, int height, const uint8_t* indices, const uint8_t* palette) {
    std::string s(128, '\0');
    s[0] = 10;
    s[1] = 5;
    s[2] = 1;
    s[3] = 8;
    auto at16 = [&](int at, int v) {
        s[at] = static_cast<char>(v & 0xFF);
        s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
    };
    at16(4, 0);
    at16(6, 0);
    at16(8, width - 1);
    at16(10, height - 1);
    s[65] = 1;
    at16(66, width + (width & 1));
    // The reader decodes width (raised to even) x height bytes as one run of data.
    int stride = width + (width & 1);
    // For an odd width the extra column stays zero, matching the even line length in the header.
    std::vector<uint8_t> all(static_cast<size_t>(stride) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            all[static_cast<size_t>(y) * stride + x] = indices[static_cast<size_t>(y) * width + x];
    // A run is a byte of 192 plus its length, then the value; six bits hold the length, hence the
    // limit of 63. A hundred bytes of 5 become 255, 5, 229, 5. A single value from 192 up also
    // needs the prefix, or it would be read as a length: 200 becomes 193, 200.
    for (size_t i = 0; i < all.size();) {
        uint8_t v = all[i];
        size_t n = 1;
        while (i + n < all.size() && all[i + n] == v && n < 63)
            ++n;
        if (n > 1 || v >= 192) {
            Put8(s, static_cast<uint8_t>(192 + n));
            Put8(s, v);
        } else {
            Put8(s, v);
        }
        i += n;
    }
    // The marker 12 must stand directly before the 768 palette bytes that end the file. A null
    // palette gives all black.
    Put8(s, 12);
    for (int i = 0; i < 768; ++i)
        Put8(s, palette ? palette[i] : 0);
    return s;
}

std::string KblBytes(int32_t version, int32_t blockType, const std::vector<KblFrame>& frames) {
    std::string s = "KBL ";
    Put32(s, static_cast<uint32_t>(version));
    if (version == 3)
        Put32(s, static_cast<uint32_t>(blockType));
    else
        blockType = 1;
    Put32(s, static_cast<uint32_t>(frames.size()));
    for (const KblFrame& f : frames) {
        // Below block type 2 the frame's own type is neither stored nor used: texels are then
        // taken from argb, so the tiles must have been filled for a 32-bit type.
        if (blockType >= 2)
            Put32(s, static_cast<uint32_t>(f.type));
        int32_t type = blockType >= 2 ? f.type : 1;
        for (int32_t v : {f.xOffset, f.yOffset, f.width, f.height, f.padX, f.padY, f.value})
            Put32(s, static_cast<uint32_t>(v));
        Put32(s, static_cast<uint32_t>(f.tiles.size()));
        for (const KblTile& t : f.tiles) {
            for (int32_t v : {t.x, t.y, t.w, t.h})
                Put32(s, static_cast<uint32_t>(v));
            size_t n = static_cast<size_t>(t.w) * t.h;
            bool sixteen = type >= 3 && type < 100;
            // Missing texels are written as zero, so a short vector cannot shift the tiles that
            // follow.
            for (size_t i = 0; i < n; ++i) {
                if (sixteen)
                    Put16(s, i < t.argb4444.size() ? t.argb4444[i] : 0);
                else
                    Put32(s, i < t.argb.size() ? t.argb[i] : 0);
            }
        }
    }
    return s;
}

KblFrame KblFrameFromPicture(int32_t type, int width, int height, const uint32_t* pixels) {
    KblFrame f;
    f.type = type;
    f.width = width;
    f.height = height;
    // Tile sizes come from half the picture, and a remainder gets a smaller or equal power of two
    // of its own. A width of 100 gives tiles of 64 and a remainder of 36, so two columns of 64 and
    // a padX of 28.
    int tw = NextPowerOfTwo(width / 2), th = NextPowerOfTwo(height / 2);
    int remX = width % tw, remY = height % th;
    int cols = width / tw + (remX ? 1 : 0), rows = height / th + (remY ? 1 : 0);
    f.padX = NextPowerOfTwo(remX) - remX;
    f.padY = NextPowerOfTwo(remY) - remY;
    bool sixteen = type >= 3 && type < 100;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            KblTile t;
            t.x = c * tw;
            t.y = r * th;
            t.w = (c == cols - 1 && remX) ? NextPowerOfTwo(remX) : tw;
            t.h = (r == rows - 1 && remY) ? NextPowerOfTwo(remY) : th;
            for (int y = 0; y < t.h; ++y)
                for (int x = 0; x < t.w; ++x) {
                    int px = t.x + x, py = t.y + y;
                    uint32_t v = (px < width && py < height) ? pixels[static_cast<size_t>(py) * width + px] : 0;
                    // Keeps the top four bits of each channel: 0xFF8040C0 becomes 0xF84C.
                    if (sixteen)
                        t.argb4444.push_back(static_cast<uint16_t>((v >> 16 & 0xF000) | (v >> 12 & 0x0F00) |
                                                                   (v >> 8 & 0x00F0) | (v >> 4 & 0x000F)));
                    else
                        t.argb.push_back(v);
                }
            f.tiles.push_back(std::move(t));
        }
    return f;
}

bool WriteFileBytes(const std::string& nativePath, const std::string& bytes) {
    std::error_code ec;
    std::filesystem::path p(nativePath);
    // The error code keeps folder creation from throwing; if the folder is still missing, the open
    // fails and the result is false.
    if (p.has_parent_path())
        std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream out(nativePath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace kv2w
