/*
 * Loads pictures into frames made of textured tiles and draws those frames at a position, mirrored
 * or stretched. A frame is filled from a block file, a TGA or PCX picture, a pixel buffer or the
 * screen. The block file brings its own tile list, while the other sources compute a layout, lay
 * empty tiles and fill them through one shared routine. Each loader empties the frame first and
 * empties it again on failure, so no half-built frame is left. Drawing sends one quad per tile
 * through a shared vertex buffer, which has to exist beforehand.
 */
#include "Base/Block.h"

#include "Base/Config.h"
#include "Base/Helper.h"
#include "Base/Log.h"
#include "Base/Picture.h"
#include "Platform/Stream.h"
#include "Platform/Text.h"

#include <cstdio>
#include <cstring>
#include <string>

// Added to each drawn position in screen pixels, after scaling.
unsigned int g_iDrawOriginX = 0;
unsigned int g_iDrawOriginY = 0;
// While set, FreeFrame forgets the tile textures without releasing them.
bool g_bWorldTeardown = false;
// Redraws the scene for FrameFromScreen, which calls it between BeginFrame and EndScene. It may be
// empty.
std::function<void()> g_DrawScreenForCapture;

namespace {

constexpr const char* kSource = "src/Base/Block";
// Limits of what a block file may ask for; beyond them it is not a valid file.
constexpr int32_t kMaxFrames = 65535;
// Counts and sizes from a file are checked against these before anything is allocated from them.
constexpr int32_t kMaxTiles = 65535;
constexpr int32_t kMaxTileSize = 4096;

// lastW and lastH equal the full tile size when there is no remainder. The pads are the unused
// pixels at the right and bottom.
struct Layout {
    int cols = 0, rows = 0;
    int tw = 0, th = 0;       // full tiles
    int lastW = 0, lastH = 0; // the extra column and row
    int padX = 0, padY = 0;
};

// Power-of-two tiles: halves rounded up to the next power, an extra column and row for
// the remainder.
Layout TilingRule(int w, int h) {
    Layout l;
    // Example: 300 x 200 gives tiles of 256 x 128 with remainders 44 and 72. That makes 2 columns
    // and 2 rows, a last column 64 wide, a last row 128 high, and pads of 20 and 56.
    l.tw = NextPowerOfTwo(w / 2);
    l.th = NextPowerOfTwo(h / 2);
    int remX = w % l.tw, remY = h % l.th;
    l.cols = w / l.tw + (remX > 0 ? 1 : 0);
    l.rows = h / l.th + (remY > 0 ? 1 : 0);
    l.lastW = remX > 0 ? NextPowerOfTwo(remX) : l.tw;
    l.lastH = remY > 0 ? NextPowerOfTwo(remY) : l.th;
    l.padX = NextPowerOfTwo(remX) - remX;
    l.padY = NextPowerOfTwo(remY) - remY;
    return l;
}

void LayTiles(CBlockFrame& f, const Layout& l) {
    f.Tiles.clear();
    // Tiles are stored row by row, left to right. FillTiles and DrawZoomed turn an index into a
    // column and row on that basis.
    for (int r = 0; r < l.rows; ++r)
        for (int c = 0; c < l.cols; ++c) {
            CBlockTile t;
            t.x = c * l.tw;
            t.y = r * l.th;
            // A last column that needs the full width anyway is not treated as an extra one.
            bool extraCol = c == l.cols - 1 && l.lastW != l.tw;
            bool extraRow = r == l.rows - 1 && l.lastH != l.th;
            t.w = extraCol ? l.lastW : l.tw;
            t.h = extraRow ? l.lastH : l.th;
            f.Tiles.push_back(t);
        }
}

void TileMessage(const std::string& prefix, const char* what, int line, int col, int row) {
    std::string text = prefix + "Error " + what + " Texture for tile %dx%d\n";
    char buf[kReportTextMax + 1];
    std::snprintf(buf, sizeof buf, text.c_str(), col, row);
    ReportError(kSource, line, 0, "%s", buf);
}

// Makes and fills the texture of every laid tile; texels at (x, y) of the frame come
// from get() inside w x h and are pad beyond. Reports and answers false on a failure.
template <typename Texel, typename Get>
bool FillTiles(CBlockFrame& f, int cols, Platform::PixelFormat format, int w, int h, Texel pad, Get get,
               const std::string& prefix, int lineCreate, int lineLock) {
    // Expects tiles without textures, as LayTiles leaves them, since the pointers are overwritten.
    // On failure the textures made so far stay in the frame, and the caller must call FreeFrame.
    for (size_t n = 0; n < f.Tiles.size(); ++n) {
        CBlockTile& t = f.Tiles[n];
        // With 3 columns, tile 5 is column 2 of row 1. Both are needed just for the messages.
        int col = static_cast<int>(n) % cols, row = static_cast<int>(n) / cols;
        t.pTexture = g_Direct3d.CreateTexture(t.w, t.h, format);
        if (!t.pTexture) {
            TileMessage(prefix, "creating", lineCreate, col, row);
            return false;
        }
        Platform::LockedRect lr;
        if (!t.pTexture->Lock(lr)) {
            TileMessage(prefix, "locking", lineLock, col, row);
            return false;
        }
        for (int j = 0; j < t.h; ++j) {
            // Texel must be as wide as a pixel of the format: 32 bits for A8R8G8B8, 16 for
            // A4R4G4B4. Rows are found by the pitch, which may exceed the tile's width.
            Texel* dst = reinterpret_cast<Texel*>(static_cast<uint8_t*>(lr.bits) + static_cast<size_t>(j) * lr.pitch);
            int py = t.y + j;
            for (int i = 0; i < t.w; ++i) {
                int px = t.x + i;
                // get is called just for pixels inside the picture, so it needs no range check of
                // its own.
                dst[i] = (px < w && py < h) ? get(px, py) : pad;
            }
        }
        t.pTexture->Unlock();
    }
    return true;
}

// Keeps the top four bits of each channel: 0xFF8040C0 becomes 0xF84C.
uint16_t To4444(uint32_t argb) {
    return static_cast<uint16_t>((argb >> 16 & 0xF000) | (argb >> 12 & 0x0F00) | (argb >> 8 & 0x00F0) |
                                 (argb >> 4 & 0x000F));
}

// Pure blue is transparent, pure yellow the shadow, every other colour opaque.
uint32_t ColorKeyed(uint8_t r, uint8_t g, uint8_t b) {
    // The match is exact: blue 254 instead of 255 is already an ordinary opaque colour.
    if (r == 0 && g == 0 && b == 255)
        return 0x00000000u;
    // The shadow is a dark grey at about half alpha; To4444 turns it into 0x8333.
    if (r == 255 && g == 255 && b == 0)
        return 0x803C3C3Cu;
    return 0xFF000000u | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
}

std::string WithExtension(const char* name, const char* ext) {
    char path[1024];
    // A null name counts as an empty one, and long names are cut to fit the buffer.
    std::snprintf(path, sizeof path, "%s", name ? name : "");
    ReplaceExtension(path, sizeof path, ext);
    return path;
}

// Lays out the tiles of an emptied frame for a picture of w x h.
Layout StartPictureFrame(CBlockFrame& f, int w, int h, int32_t type) {
    // The frame must have been through FreeFrame, because LayTiles clears the tile list without
    // releasing textures. The layout is returned for its column count, which FillTiles needs.
    Layout l = TilingRule(w, h);
    LayTiles(f, l);
    f.iType = type;
    f.iValue = 100;
    f.iWidth = w;
    f.iHeight = h;
    f.iPadX = l.padX;
    f.iPadY = l.padY;
    return l;
}

} // namespace

CBlock::CBlock(int frameCount) { AllocFrames(frameCount); }

// A block file of that name is preferred. If it is missing or fails to load, the block becomes a
// single frame from the PCX picture, and AllocFrames drops whatever the failed file left behind.
CBlock::CBlock(const char* name) {
    std::string kbl = WithExtension(name, ".kbl");
    if (LoadBlockFile(kbl.c_str()))
        return;
    std::string pcx = WithExtension(name, ".pcx");
    AllocFrames(1);
    if (!LoadFrameFromFile(0, pcx.c_str(), nullptr, nullptr))
        ReportError(kSource, 56, 0, "%s (kbl/pcx) not found.", pcx.c_str());
}

CBlock::~CBlock() {
    for (int i = 0; i < m_iFrameCount; ++i)
        FreeFrame(i);
}

// Frees the old frames, sets up empty ones and resets the block's colour to white. A negative
// count is taken as 0.
void CBlock::AllocFrames(int count) {
    // Must run before the assign below, which would otherwise overwrite the tiles while their
    // textures are still held.
    for (int i = 0; i < m_iFrameCount; ++i)
        FreeFrame(i);
    if (count < 0)
        count = 0;
    m_pFrames.assign(static_cast<size_t>(count), CBlockFrame());
    // The frames' starting type follows the block's type, so m_iType has to be set before this
    // call, as LoadBlockFile does.
    for (CBlockFrame& f : m_pFrames)
        f.iType = m_iType > 1 ? 3 : 1;
    m_iFrameCount = count;
    m_Color = CColor(255, 255, 255, 255);
}

// Empties the frame but keeps its type, so a loader that sets none goes on with the type it had.
// An index out of range is ignored.
void CBlock::FreeFrame(int i) {
    if (!Valid(i))
        return;
    CBlockFrame& f = m_pFrames[i];
    if (!g_bWorldTeardown)
        for (CBlockTile& t : f.Tiles)
            if (t.pTexture)
                g_Direct3d.ReleaseTexture(t.pTexture);
    int32_t type = f.iType;
    f = CBlockFrame();
    f.iType = type;
    f.iValue = 0;
}

// Reads the four magic bytes, a version, the block type in version 3, the frame count and then the
// frames. The header is checked before AllocFrames, so a file refused there leaves the old frames
// in place.
bool CBlock::LoadBlockFile(const char* path) {
    std::unique_ptr<Platform::BinaryReader> in = Platform::BinaryReader::OpenFile(path ? path : "");
    if (!in)
        return false;
    char magic[4] = {};
    in->Bytes(magic, 4);
    int32_t version = in->I32();
    if (in->Failed() || std::memcmp(magic, "KBL ", 4) != 0) {
        ReportError(kSource, 1317, 0, "%s is no valid kbl file.", path);
        return false;
    }
    if (version >= 4) {
        ReportError(kSource, 1324, 0, "%s is version %d expected %d.", path, version, 3);
        return false;
    }
    // Files below version 3 carry no type field and count as type 1. Reading one anyway would
    // shift each later value by four bytes.
    m_iType = version == 3 ? in->I32() : 1;
    int32_t n = in->I32();
    if (in->Failed() || n < 0 || n > kMaxFrames) {
        ReportError(kSource, 1317, 0, "%s is no valid kbl file.", path);
        return false;
    }
    AllocFrames(n);
    for (int i = 0; i < n; ++i) {
        // A frame that fails fails the file.
        if (!ReadFrame(i, *in)) {
            // ReadFrame reports texture errors itself; this message is for bad or short data,
            // which shows as a failed stream.
            if (in->Failed())
                ReportError(kSource, 1317, 0, "%s is no valid kbl file.", path);
            return false;
        }
    }
    return true;
}

// Reads the frame's header, then for each tile its rectangle followed by its pixels. The tile list
// comes from the file and need not follow TilingRule.
bool CBlock::ReadFrame(int i, Platform::BinaryReader& in) {
    if (!Valid(i))
        return false;
    FreeFrame(i);
    CBlockFrame& f = m_pFrames[i];
    // Blocks below type 2 store no type per frame. The fields must be read in just this order, as
    // the file has no markers between them.
    f.iType = m_iType >= 2 ? in.I32() : 1;
    f.iXOffset = in.I32();
    f.iYOffset = in.I32();
    f.iWidth = in.I32();
    f.iHeight = in.I32();
    f.iPadX = in.I32();
    f.iPadY = in.I32();
    f.iValue = in.I32();
    int32_t count = in.I32();
    if (in.Failed() || count < 0 || count > kMaxTiles) {
        // Marks the stream as failed, so that LoadBlockFile can tell bad values from a texture
        // error.
        in.Fail();
        FreeFrame(i);
        return false;
    }
    // The type decides the pixels. Below 3 the file holds 32-bit pixels that are reduced to 16
    // bits, from 3 to 99 it holds 16-bit pixels, and from 100 up 32-bit pixels kept as they are.
    bool wide = f.iType >= 100;
    bool from32 = f.iType < 3;
    int errCreate = wide ? 1385 : from32 ? 1405 : 1438;
    int errLock = wide ? 1391 : from32 ? 1411 : 1444;
    std::vector<uint8_t> row;
    for (int32_t n = 0; n < count; ++n) {
        CBlockTile t;
        t.x = in.I32();
        t.y = in.I32();
        t.w = in.I32();
        t.h = in.I32();
        // The size is checked before the texture and the row buffer are made from it.
        if (in.Failed() || t.w < 1 || t.h < 1 || t.w > kMaxTileSize || t.h > kMaxTileSize) {
            in.Fail();
            FreeFrame(i);
            return false;
        }
        t.pTexture = g_Direct3d.CreateTexture(t.w, t.h,
                                              wide ? Platform::PixelFormat::A8R8G8B8 : Platform::PixelFormat::A4R4G4B4);
        if (!t.pTexture) {
            ReportError(kSource, errCreate, 0, "Error creating texture for frame %d", i);
            FreeFrame(i);
            return false;
        }
        // Added to the frame before locking, so FreeFrame releases this texture too if a later
        // step fails.
        f.Tiles.push_back(t);
        Platform::LockedRect lr;
        if (!t.pTexture->Lock(lr)) {
            ReportError(kSource, errLock, 0, "Error locking texture for frame %d", i);
            FreeFrame(i);
            return false;
        }
        // One row as stored in the file: a tile 64 wide takes 256 bytes with 32-bit pixels and 128
        // with 16-bit ones.
        row.resize(static_cast<size_t>(t.w) * (from32 || wide ? 4 : 2));
        for (int y = 0; y < t.h; ++y) {
            in.Bytes(row.data(), row.size());
            uint8_t* dst = static_cast<uint8_t*>(lr.bits) + static_cast<size_t>(y) * lr.pitch;
            // These pixels already have the texture's layout, in 16 as in 32 bits, so the row is
            // copied whole.
            if (!from32) {
                std::memcpy(dst, row.data(), row.size());
                continue;
            }
            uint16_t* d16 = reinterpret_cast<uint16_t*>(dst);
            for (int x = 0; x < t.w; ++x) {
                uint32_t v;
                // Copied out because the byte buffer is not an array of 32-bit values.
                std::memcpy(&v, row.data() + x * 4, 4);
                // The last column and row are opaque white.
                d16[x] = (x == t.w - 1 || y == t.h - 1) ? 0xFFFF : To4444(v);
            }
        }
        // Unlocked before the stream is checked, so a texture is not released while locked. One
        // check per tile is enough, since a failed stream stays noticeable.
        t.pTexture->Unlock();
        if (in.Failed()) {
            FreeFrame(i);
            return false;
        }
    }
    return true;
}

bool CBlock::LoadFrameFromFile(int i, const char* path, int* x, int* y) {
    if (!path)
        return false;
    // The extension picks the reader, in upper or lower case. The length check keeps the pointer
    // from going before the start of a short path. Other extensions fail without a report.
    size_t len = std::strlen(path);
    if (len >= 4 && Platform::EqualsNoCase(path + len - 4, ".tga"))
        return FrameFromTGA(i, path, x, y, true);
    if (len >= 4 && Platform::EqualsNoCase(path + len - 4, ".pcx"))
        return FrameFromPCX(i, path, x, y);
    return false;
}

// The old frame is given up once the picture has been read, so a missing or invalid file leaves it
// untouched.
bool CBlock::FrameFromTGA(int i, const char* path, int* trimX, int* trimY, bool trim) {
    if (!Valid(i) || !path)
        return false;
    {
        // Opened just to tell a missing file from an invalid one in the report; it is closed at
        // the end of this block, before LoadTGA opens the file.
        Platform::GzInput probe;
        if (!probe.Open(path)) {
            ReportError(kSource, 691, 0, "CBlock::FrameFromTGA(\"%s\"): can't open file.", path);
            return false;
        }
    }
    int w = 0, h = 0, bits = 0;
    std::unique_ptr<uint32_t[]> px = LoadTGA(path, &w, &h, &bits);
    if (!px || w < 1 || h < 1) {
        ReportError(kSource, 700, 0, "CBlock::FrameFromTGA(\"%s\"): is no valid tga file.", path);
        return false;
    }
    int left = 0, top = 0, right = w - 1, bottom = h - 1;
    if (trim) {
        // The top left pixel sets the background, compared with its alpha. The kept area is the
        // smallest rectangle around the pixels that differ: differing columns 2 to 5 give left 2
        // and a width of 4.
        uint32_t bg = px[0];
        int minX = w, minY = h, maxX = -1, maxY = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (px[static_cast<size_t>(y) * w + x] != bg) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
        // A picture of one single colour has no differing pixel and is kept at full size.
        if (maxX >= 0) {
            left = minX;
            top = minY;
            right = maxX;
            bottom = maxY;
        }
    }
    // Tells the caller where the kept area began in the source picture, so it can be placed as
    // before the trim. Null means not wanted.
    if (trimX)
        *trimX = left;
    if (trimY)
        *trimY = top;
    int aw = right - left + 1, ah = bottom - top + 1;
    FreeFrame(i);
    CBlockFrame& f = m_pFrames[i];
    Layout l = StartPictureFrame(f, aw, ah, 100);
    std::string prefix = std::string("CBlock::FrameFromTGA(\"") + path + "\"): ";
    // The getter adds the trim offset but steps by the full width w, since the source rows are
    // untrimmed. The pad colour has alpha 0.
    const uint32_t* src = px.get();
    if (!FillTiles<uint32_t>(
            f, l.cols, Platform::PixelFormat::A8R8G8B8, aw, ah, 0x00FF00FFu,
            [&](int x, int y) { return src[static_cast<size_t>(y + top) * w + x + left]; }, prefix, 786, 847)) {
        FreeFrame(i);
        return false;
    }
    return true;
}

bool CBlock::FrameFromPCX(int i, const char* path, int* trimX, int* trimY) {
    if (!Valid(i) || !path)
        return false;
    // 256 palette entries of three bytes each: red, green, blue.
    uint8_t pal[768];
    int w = 0, h = 0, bits = 0;
    std::unique_ptr<uint8_t[]> px = LoadPCX(path, pal, &w, &h, &bits);
    if (!px) {
        ReportError(kSource, 516, 0, "Error loading file %s.", path);
        return false;
    }
    if (bits != 8) {
        ReportError(kSource, 521, 0, "'%s' is no 8bpp pcx!", path);
        return false;
    }
    // Two pixels of index 255 mark the corners above-left and below-right of the picture.
    int first = -1, last = -1;
    size_t count = static_cast<size_t>(w) * h;
    // First and last are taken in reading order, so further pixels of index 255 between them have
    // no effect.
    for (size_t n = 0; n < count; ++n)
        if (px[n] == 255) {
            if (first < 0)
                first = static_cast<int>(n);
            last = static_cast<int>(n);
        }
    int left = 0, top = 0, right = w - 1, bottom = h - 1;
    if (first >= 0) {
        // Example for width 100: first 203 is at (3, 2) and last 5060 at (60, 50), so the picture
        // runs from (4, 3) to (59, 49).
        int l = first % w + 1, t = first / w + 1, r = last % w - 1, b = last / w - 1;
        // A single marker is both first and last, which puts the right edge before the left. It is
        // refused here, and the whole picture is used.
        if (l < r && t < b) {
            left = l;
            top = t;
            right = r;
            bottom = b;
        }
    }
    if (trimX)
        *trimX = left;
    if (trimY)
        *trimY = top;
    int aw = right - left + 1, ah = bottom - top + 1;
    FreeFrame(i);
    CBlockFrame& f = m_pFrames[i];
    Layout l = StartPictureFrame(f, aw, ah, 3);
    const uint8_t* src = px.get();
    auto get = [&](int x, int y) {
        // Three bytes per colour, hence the index times 3. The colour key is applied at full
        // precision, before the reduction to 4 bits.
        const uint8_t* c = pal + 3 * src[static_cast<size_t>(y + top) * w + x + left];
        return To4444(ColorKeyed(c[0], c[1], c[2]));
    };
    if (!FillTiles<uint16_t>(f, l.cols, Platform::PixelFormat::A4R4G4B4, aw, ah, 0, get, "", 594, 663)) {
        FreeFrame(i);
        return false;
    }
    return true;
}

// The buffer holds w pixels per row without gaps. It is copied into the textures, so the caller
// may drop it afterwards. The frame's type is left as it was.
bool CBlock::CreateFrameFromBuffer(int i, int w, int h, bool colorKey, const uint32_t* pixels) {
    if (!Valid(i) || !pixels || w < 1 || h < 1)
        return false;
    Layout l = TilingRule(w, h);
    Log(1, "CreateFrameFromBuffer(): %d %d", w, h);
    Log(1, "CreateFrameFromBuffer(): -> tiles %d %d", l.cols, l.rows);
    FreeFrame(i);
    CBlockFrame& f = m_pFrames[i];
    LayTiles(f, l);
    f.iValue = 100;
    f.iWidth = w;
    f.iHeight = h;
    f.iPadX = l.padX;
    f.iPadY = l.padY;
    auto get = [&](int x, int y) {
        uint32_t v = pixels[static_cast<size_t>(y) * w + x];
        // With the colour key the buffer's alpha is ignored and comes from the colour alone;
        // without it the pixels go in unchanged.
        return colorKey ? ColorKeyed(v >> 16 & 0xFF, v >> 8 & 0xFF, v & 0xFF) : v;
    };
    if (!FillTiles<uint32_t>(f, l.cols, Platform::PixelFormat::A8R8G8B8, w, h, 0x00FF00FFu, get, "", 399, 468)) {
        FreeFrame(i);
        return false;
    }
    return true;
}

bool CBlock::FrameFromScreen(int i) {
    Platform::GraphicsDevice* dev = g_Direct3d.m_pDevice;
    if (!Valid(i) || !dev)
        return false;
    // Draws the scene first, so the back buffer holds a current picture. Without a callback, or
    // when BeginFrame fails, the buffer is read as it stands.
    if (g_DrawScreenForCapture && g_Direct3d.BeginFrame()) {
        g_DrawScreenForCapture();
        dev->EndScene();
    }
    std::vector<uint8_t> screen;
    int pitch = 0;
    Platform::PixelFormat format;
    if (!dev->ReadBackBuffer(screen, pitch, format))
        return false;
    int w = dev->Settings().width, h = dev->Settings().height;
    FreeFrame(i);
    CBlockFrame& f = m_pFrames[i];
    // 256 x 256 tiles; a remainder (800 x 600) gets a tile of its own, so the whole
    // screen is captured.
    Layout l;
    // The last column and row get the full size too, so LayTiles makes each tile 256 x 256.
    l.tw = l.th = l.lastW = l.lastH = 256;
    // For 800 x 600 this gives 4 columns and 3 rows, with pads of 224 and 168.
    l.cols = (w + 255) / 256;
    l.rows = (h + 255) / 256;
    LayTiles(f, l);
    f.iValue = 100;
    f.iWidth = w;
    f.iHeight = h;
    f.iPadX = l.cols * 256 - w;
    f.iPadY = l.rows * 256 - h;
    const uint8_t* src = screen.data();
    bool ok;
    if (Platform::BytesPerPixel(format) == 4) {
        f.iType = 100;
        auto get = [&](int x, int y) {
            uint32_t v;
            std::memcpy(&v, src + static_cast<size_t>(y) * pitch + x * 4, 4);
            // A captured screen is to be opaque, whatever the back buffer holds in its top byte.
            return v | 0xFF000000u;
        };
        ok = FillTiles<uint32_t>(f, l.cols, Platform::PixelFormat::A8R8G8B8, w, h, 0x00FF00FFu, get, "", 276, 342);
    } else {
        f.iType = 3;
        bool r565 = format == Platform::PixelFormat::R5G6B5;
        auto get = [&](int x, int y) {
            uint16_t v;
            std::memcpy(&v, src + static_cast<size_t>(y) * pitch + x * 2, 2);
            if (!r565)
                return v;
            // Keeps the top four bits of each of the 5, 6 and 5 bit channels and sets alpha to
            // full: pure red 0xF800 becomes 0xFF00.
            return static_cast<uint16_t>(0xF000 | (v >> 4 & 0x0F00) | (v >> 3 & 0x00F0) | (v >> 1 & 0x000F));
        };
        ok = FillTiles<uint16_t>(f, l.cols, Platform::PixelFormat::A4R4G4B4, w, h, 0, get, "", 276, 342);
    }
    // The frame's old picture is already gone here, so a failure leaves it empty.
    if (!ok)
        FreeFrame(i);
    return ok;
}

int CBlock::GetFrameWidth(int i) const { return Valid(i) ? m_pFrames[i].iWidth : 0; }

int CBlock::GetFrameHeight(int i) const { return Valid(i) ? m_pFrames[i].iHeight : 0; }

// The caller must have set g_pTileVertexBuffer as the stream source. Its first four vertices are
// rewritten for each tile, so a tile has to be drawn before the next one is written.
void CBlock::DrawTile(const CBlockTile& t, float left, float top, float right, float bottom, float z, bool mirrored) {
    Platform::GraphicsDevice* dev = g_Direct3d.m_pDevice;
    void* mem = nullptr;
    if (!g_pTileVertexBuffer->Lock(0, 4 * sizeof(SScreenVertex), &mem, true))
        return;
    // Swapping the left and right texture coordinates mirrors the tile within its place.
    float u0 = mirrored ? 1.0f : 0.0f, u1 = mirrored ? 0.0f : 1.0f;
    SScreenVertex* v = static_cast<SScreenVertex*>(mem);
    // The corners run around the quad, as a triangle fan needs: top left, top right, bottom right,
    // bottom left. The tile's colours are stored in this order.
    v[0] = {left, top, z, 1.0f, t.aColors[0], u0, 0.0f};
    v[1] = {right, top, z, 1.0f, t.aColors[1], u1, 0.0f};
    v[2] = {right, bottom, z, 1.0f, t.aColors[2], u1, 1.0f};
    v[3] = {left, bottom, z, 1.0f, t.aColors[3], u0, 1.0f};
    g_pTileVertexBuffer->Unlock();
    g_Direct3d.SetTextureCached(0, t.pTexture);
    dev->DrawPrimitive(Platform::Primitive::TriangleFan, 0, 2);
}

void CBlock::Draw(int i, int x, int y, float z, float scale) {
    if (!Valid(i) || !g_Direct3d.m_pDevice || !g_pTileVertexBuffer)
        return;
    const CBlockFrame& f = m_pFrames[i];
    g_Direct3d.m_pDevice->SetStreamSource(g_pTileVertexBuffer, sizeof(SScreenVertex));
    // The scale applies to the position as well as the size: x 100, offset -4, tile x 256 and
    // scale 0.5 put the left edge at 176, plus the origin.
    for (const CBlockTile& t : f.Tiles) {
        if (!t.pTexture)
            continue;
        // Offsets and tile positions are file values: summed in 64 bits.
        float left = g_iDrawOriginX + scale * static_cast<float>(int64_t{x} + f.iXOffset + t.x);
        float top = g_iDrawOriginY + scale * static_cast<float>(int64_t{y} + f.iYOffset + t.y);
        DrawTile(t, left, top, left + scale * t.w, top + scale * t.h, z, false);
    }
    // Unbinds the shared buffer again, so later drawing does not depend on it.
    g_Direct3d.m_pDevice->SetStreamSource(nullptr, 0);
}

// Draws the frame mirrored left to right. Each tile is mirrored in itself, and the columns are
// also placed in reverse order.
void CBlock::DrawZoomed(int i, int x, int y, float z, float scale) {
    if (!Valid(i) || !g_Direct3d.m_pDevice || !g_pTileVertexBuffer)
        return;
    const CBlockFrame& f = m_pFrames[i];
    const std::vector<CBlockTile>& tiles = f.Tiles;
    if (tiles.empty())
        return;
    // Columns and rows counted from the tiles.
    int cols = 1, rows = 1;
    // Counts on tiles stored row by row: a larger y starts a row, and columns are counted in the
    // first row alone. Tiles with y 0, 0, 256, 256 and x 0, 256, 0, 256 give 2 rows and 2 columns.
    for (size_t n = 1; n < tiles.size(); ++n) {
        if (tiles[n].y > tiles[n - 1].y)
            ++rows;
        else if (rows == 1 && tiles[n].x > tiles[n - 1].x)
            ++cols;
    }
    g_Direct3d.m_pDevice->SetStreamSource(g_pTileVertexBuffer, sizeof(SScreenVertex));
    for (int r = 0; r < rows; ++r) {
        // Width already placed in this row. With columns 256 and 64 wide, the last goes at 0 and
        // the first at 64.
        int run = 0;
        for (int c = cols - 1; c >= 0; --c) {
            size_t n = static_cast<size_t>(r) * cols + c;
            // The last row may have fewer tiles than the first.
            if (n >= tiles.size())
                continue;
            const CBlockTile& t = tiles[n];
            if (t.pTexture) {
                float left = g_iDrawOriginX + scale * static_cast<float>(int64_t{x} + f.iXOffset + run);
                float top = g_iDrawOriginY + scale * static_cast<float>(int64_t{y} + f.iYOffset + t.y);
                DrawTile(t, left, top, left + scale * t.w, top + scale * t.h, z, true);
            }
            // Counted even for a tile without a texture, so the gap keeps its place.
            run += t.w;
        }
    }
    g_Direct3d.m_pDevice->SetStreamSource(nullptr, 0);
}

void CBlock::DrawStretched(int i, int x, int y, int width, int height, float z, float scale) {
    if (!Valid(i) || !g_Direct3d.m_pDevice || !g_pTileVertexBuffer)
        return;
    const CBlockFrame& f = m_pFrames[i];
    // Guards the divisions below; an emptied frame or a file may have such a size.
    if (f.iWidth <= 0 || f.iHeight <= 0)
        return;
    // The factors come from the picture's size without its pad, so the pad reaches beyond the
    // asked width. A frame of 300 with tiles up to 320, drawn at 150, covers 160, of which 10 are
    // pad.
    float fx = static_cast<float>(width) / f.iWidth, fy = static_cast<float>(height) / f.iHeight;
    // Unlike in Draw, x and y are not scaled here, and the frame's own offsets play no part.
    float ox = static_cast<float>(g_iDrawOriginX) + x, oy = static_cast<float>(g_iDrawOriginY) + y;
    g_Direct3d.m_pDevice->SetStreamSource(g_pTileVertexBuffer, sizeof(SScreenVertex));
    for (const CBlockTile& t : f.Tiles) {
        if (!t.pTexture)
            continue;
        float tx = static_cast<float>(t.x), ty = static_cast<float>(t.y);
        DrawTile(t, ox + fx * scale * tx, oy + fy * scale * ty, ox + fx * scale * (tx + t.w),
                 oy + fy * scale * (ty + t.h), z, false);
    }
    g_Direct3d.m_pDevice->SetStreamSource(nullptr, 0);
}

// An index of -1 means each frame. The colour is written into the tiles that exist now, so it has
// to be set again after a frame is loaded.
void CBlock::SetColor(CColor color, int i) {
    m_Color = color;
    for (int n = 0; n < m_iFrameCount; ++n) {
        if (i != -1 && n != i)
            continue;
        for (CBlockTile& t : m_pFrames[n].Tiles)
            for (uint32_t& c : t.aColors)
                c = color.argb;
    }
}
