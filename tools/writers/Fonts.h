#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writers of the two font forms: glyph strips (bitmap fonts) and metrics fonts
// (".ifd" with their texture). Glyphs are rendered from a real font with FreeType.
namespace kv2w {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // ARGB, top row first
};

// DejaVu Sans from Debian's fonts-dejavu-core.
std::string DefaultFontFile();

// A strip of solid glyphs of the given widths, codes from 32 on, each glyph i in
// colors[i % colors.size()]; single yellow pixels in the top row separate them.
Picture GlyphStripFromWidths(const std::vector<int>& widths, int height, const std::vector<uint32_t>& colors);
// The glyph strip of codes 32 to 126 and then Ä ä Ö ö Ü ü ß, white with the glyph's
// coverage as alpha; the picture is the font's line height plus two rows.
bool RenderGlyphStrip(const std::string& fontFile, int pixelSize, Picture& out, std::string* error = nullptr);

// The metrics file: 256 records of x, y, width, height.
std::string IfdBytes(const int32_t metrics[256][4]);
// A 256 x 256 texture with the glyphs of codes 32 to 126 and 160 to 255 and their
// rectangles; every glyph of a row is as high as the font's line.
bool RenderMetricsFont(const std::string& fontFile, int pixelSize, Picture& texture, int32_t metrics[256][4],
                       std::string* error = nullptr);

// Draws a one-line label onto ARGB pixels (width x height, top row first), centred on
// (x, cy), or starting at x when fromLeft is set, blended by the glyphs' coverage. The
// text is Windows-1252, as the game's own texts are (Latin-1 from 160 on). False when the
// font cannot be opened.
bool DrawLabel(uint32_t* pixels, int width, int height, int x, int cy, const std::string& text, int pixelSize,
               uint32_t color, bool fromLeft = false, const std::string& fontFile = DefaultFontFile());
struct Canvas;
bool DrawLabel(Canvas& canvas, int x, int cy, const std::string& text, int pixelSize, uint32_t color,
               bool fromLeft = false);

} // namespace kv2w
