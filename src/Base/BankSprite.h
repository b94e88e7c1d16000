#pragma once
#include "Base/BankMgr.h"

#include <cstdint>

namespace Platform {
class BinaryReader;
}

struct CBankFrame {
    int32_t iXOffset = 0;
    int32_t iYOffset = 0;
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    int32_t iValue = 100;
    CBankCell* pFirst = nullptr; // row by row
};

// A multi-frame image of a type, kept in the pages of g_pBankMgr.
class CBankSprite {
public:
    CBankSprite() = default;
    explicit CBankSprite(int frameCount);
    ~CBankSprite();
    CBankSprite(const CBankSprite&) = delete;
    CBankSprite& operator=(const CBankSprite&) = delete;

    void Create(int frameCount);
    // The stream form of the type files; the version is read unless noVersion is set.
    bool Load(bool noVersion, Platform::BinaryReader& in);
    bool LoadFrame(Platform::BinaryReader& in, int i);
    // pixels: width x height A4R4G4B4 values; false when no page has room.
    bool MakeCells(int i, int width, int height, const uint16_t* pixels);
    void MergeCells(int i);
    void Free();
    void FreeFrame(int i);

    void Draw(int i, int x, int y, float z, float scale, int depth);
    void DrawStretched(int i, int x, int y, int width, int height, float z, float scale);
    // i = -1 for every frame.
    void SetColor(int i, uint32_t argb);
    void SetAlpha(int i, uint8_t alpha);
    uint32_t DrawLit(int i, int x, int y, int lightX, int lightY, int radius, uint32_t argb);

    int GetFrameCount() const { return m_iFrameCount; }
    CBankFrame* GetFrame(int i) { return Valid(i) ? &m_pFrames[i] : nullptr; }

    int32_t m_iFrameCount = 0;
    CBankFrame* m_pFrames = nullptr;
    // The stream version of the last Load (frame versions from 2 on).
    int32_t m_iVersion = 1;

private:
    bool Valid(int i) const { return m_pFrames && i >= 0 && i < m_iFrameCount; }
};
