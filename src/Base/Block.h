#pragma once
#include "Base/Color.h"
#include "Base/Direct3d.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Platform {
class BinaryReader;
}

// One texture of a frame: position in the frame, texture size, corner colours
// (top-left, top-right, bottom-right, bottom-left).
struct CBlockTile {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
    CTexture* pTexture = nullptr;
    uint32_t aColors[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
};

// Frame types: 1 read from 32-bit data into 16-bit A4R4G4B4, 3 16-bit A4R4G4B4,
// 100 32-bit A8R8G8B8.
struct CBlockFrame {
    int32_t iType = 1;
    int32_t iXOffset = 0;
    int32_t iYOffset = 0;
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    int32_t iPadX = 0;
    int32_t iPadY = 0;
    int32_t iValue = 100;
    // Row by row from the top, left to right.
    std::vector<CBlockTile> Tiles;
};

// Added to every vertex of block and bank-sprite drawing (normally 0).
extern unsigned int g_iDrawOriginX;
extern unsigned int g_iDrawOriginY;
// Set by the world container's teardown: from then on frames keep their textures.
extern bool g_bWorldTeardown;
// Draws the current screen and its widgets without the cursor, for a capture; set by
// the application, empty while there is no screen.
extern std::function<void()> g_DrawScreenForCapture;

// A picture of one or more frames, each cut into power-of-two texture tiles.
class CBlock {
public:
    explicit CBlock(int frameCount);
    // From "<name>.kbl", else "<name>.pcx"; the block exists even when nothing was read.
    explicit CBlock(const char* name);
    ~CBlock();
    CBlock(const CBlock&) = delete;
    CBlock& operator=(const CBlock&) = delete;

    void AllocFrames(int count);
    void FreeFrame(int i);
    bool LoadBlockFile(const char* path);
    bool ReadFrame(int i, Platform::BinaryReader& in);
    bool LoadFrameFromFile(int i, const char* path, int* x, int* y);
    bool FrameFromTGA(int i, const char* path, int* trimX, int* trimY, bool trim);
    bool FrameFromPCX(int i, const char* path, int* trimX, int* trimY);
    // pixels: w x h ARGB values, top row first.
    bool CreateFrameFromBuffer(int i, int w, int h, bool colorKey, const uint32_t* pixels);
    bool FrameFromScreen(int i);

    int GetFrameWidth(int i) const;
    int GetFrameHeight(int i) const;
    int GetFrameCount() const { return m_iFrameCount; }
    const CBlockFrame* GetFrame(int i) const { return Valid(i) ? &m_pFrames[i] : nullptr; }

    void Draw(int i, int x, int y, float z, float scale);
    // Mirrored left to right.
    void DrawZoomed(int i, int x, int y, float z, float scale);
    void DrawStretched(int i, int x, int y, int width, int height, float z, float scale);
    // i = -1 for all frames.
    void SetColor(CColor color, int i);

    int32_t m_iType = 2;
    int32_t m_iFrameCount = 0;
    std::vector<CBlockFrame> m_pFrames;
    CColor m_Color;

private:
    bool Valid(int i) const { return i >= 0 && i < m_iFrameCount && i < static_cast<int>(m_pFrames.size()); }
    void DrawTile(const CBlockTile& tile, float left, float top, float right, float bottom, float z, bool mirrored);
};
