#pragma once
#include "Base/Color.h"
#include "Base/Direct3d.h"

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

struct STextSize {
    int32_t iWidth = 0;
    int32_t iHeight = 0;
};

// One glyph: texture size, advance and height, texture (none: the code draws nothing),
// and whether every texel of it has alpha 0 (a space).
struct SGlyph {
    int32_t iTexWidth = 0;
    int32_t iTexHeight = 0;
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    CTexture* pTexture = nullptr;
    bool bClear = false;
    // The texture's pixels (iTexWidth x iTexHeight ARGB), which the line pictures copy.
    std::vector<uint32_t> Pixels;
};

// A font whose glyphs form a strip in a TGA picture: codes 32 to 126, then 127 to
// 133 for the German letters, separated by yellow pixels in the top row. Text is the
// game's 8-bit encoding.
class CBitmapFont {
public:
    CBitmapFont();
    // Releases the glyph textures.
    virtual ~CBitmapFont();
    CBitmapFont(const CBitmapFont&) = delete;
    CBitmapFont& operator=(const CBitmapFont&) = delete;

    virtual bool Load(const char* path);
    virtual void Print(int x, int y, const char* format, ...) __attribute__((format(printf, 4, 5)));
    virtual void PrintInBox(int x, int y, int width, int lineStep, const char* format, ...)
        __attribute__((format(printf, 6, 7)));
    virtual void PrintLine(int x, int y, const char* format, ...) __attribute__((format(printf, 4, 5)));
    // The glyph's advance at scale 1; 0 for a code without a glyph.
    virtual int DrawChar(int x, int y, unsigned char c);
    virtual void GetTextSize(STextSize* size, const char* format, ...) __attribute__((format(printf, 3, 4)));
    virtual void GetLineSize(STextSize* size, const char* format, ...) __attribute__((format(printf, 3, 4)));
    virtual float GetScale() { return m_fScale; }
    virtual void SetScale(float scale) { m_fScale = scale; }
    virtual void SetColor(CColor color);
    // '#' and '~' print and break the line.
    virtual void SetMarkFlag(bool on) { m_bBreakChars = on ? 1 : 0; }
    virtual int GetHeight() { return m_iLineHeight; }

    // The German letters' bytes to their glyph codes; every other byte unchanged.
    static unsigned char MapChar(unsigned char c);

    SGlyph m_aGlyphs[256];
    char m_szText[1024] = {};
    SScreenVertex m_aVertices[4];
    int32_t m_iLineHeight = 0;
    uint8_t m_bBreakChars = 0;
    float m_fScale = 1.0f;

private:
    void ReleaseGlyphs();
    // The text into the buffer; false without a format.
    bool Format(const char* format, va_list args);
    // Widths of glyphs summed per line (line feeds start lines when lineFeeds is set).
    void Measure(STextSize* size, bool lineFeeds, const char* format, va_list args);
    // Draws one glyph at the pen, scaled; moves the pen by its scaled advance. A clear
    // glyph is not sent when skipClear says it would change no pixel.
    void Glyph(int& penX, int y, unsigned char code, bool skipClear);
    enum class Mode { Print, Line, Box };
    void Draw(int x, int y, Mode mode, int boxWidth, int lineStep);

    // A line of many glyphs drawn again (the HUD's messages each frame) is sent as the
    // pieces of one picture of the whole line: a quad for up to 256 pixels of it in place
    // of a quad a glyph. The picture is the glyphs' texels where the pen puts them, so
    // the pixels drawn are the same wherever clear texels draw nothing.
    struct SLinePicture {
        std::string text;
        std::vector<CTexture*> pieces; // none while the text was printed once
        int32_t iHeight = 0;
        uint32_t uLastUse = 0;
    };
    std::vector<SLinePicture> m_Lines;
    uint32_t m_uLineClock = 0;
    void ReleaseLines();
    // The picture of the text in the buffer, made when it is printed the second time;
    // none when the text does not suit one.
    const SLinePicture* LinePicture(Mode mode);
    SLinePicture* MakeLinePicture(SLinePicture& line);
};

// The interface's fonts, loaded by the game initialisation ("Load Fonts").
extern CBitmapFont* g_pFontTime;
extern CBitmapFont* g_pFontBrief;
extern CBitmapFont* g_pFontMisc1;
extern CBitmapFont* g_pFontMoney;
extern CBitmapFont* g_pFontMoney2;
extern CBitmapFont* g_pFontMisc2;
extern CBitmapFont* g_pFontMisc3;
extern CBitmapFont* g_pFontMenu1;
extern CBitmapFont* g_pFontMenu2;
extern CBitmapFont* g_pFontMenu3;
