#pragma once
#include "Base/Color.h"
#include "Base/Direct3d.h"

#include <cstdint>

// Size of a metrics file: 256 records of x, y, width and height (int32).
constexpr int kFontMetricsBytes = 4096;

// A font of glyph rectangles from a metrics file (".ifd") in one texture (the ".tga"
// picture of the same name). Used by the console.
class CFont {
public:
    CFont();
    ~CFont();
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    bool Load(const char* path);
    void SetColor(uint32_t argb);
    // The height the text took; 0 for an empty text.
    int Print(int x, int y, const char* format, ...) __attribute__((format(printf, 4, 5)));

    char m_szText[1024] = {};
    SScreenVertex m_aVertices[4];
    CColor m_Color;
    float m_fScale = 1.0f;
    int32_t m_aMetrics[256][4] = {};
    CTexture* m_pTexture = nullptr;
};

// The console's font ("Misc/font2.ifd"), loaded by the game initialisation.
extern CFont* g_pConsoleFont;
