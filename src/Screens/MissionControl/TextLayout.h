#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CBitmapFont;

// The word layout of the tips and briefing pages: words cut at spaces, a line ends
// when the next word (measured with its trailing space) would pass the width, and
// every line feed inside a word ends the line there.
constexpr int kTextPageWidth = 375;

struct SLaidWord {
    int x = 0;
    int y = 0;
    std::string text; // drawn as "%s "
};

// The pieces and their offsets from the text origin; width measures a piece as "%s ".
std::vector<SLaidWord> LayOutWords(std::string_view text, int lineHeight,
                                   const std::function<int(const std::string&)>& width, int pageWidth = kTextPageWidth);

// Lays the text out in the font and draws it at the origin. With clipHeight above 0
// lines wholly outside 0 to clipHeight below the origin are skipped.
void DrawWrappedText(CBitmapFont* font, std::string_view text, int x, int y, int clipHeight = 0);

// A whole file as raw bytes (plain or gzip); false when it cannot be read. Files
// above the limit are cut there.
bool ReadWholeFile(std::string_view gamePath, std::string& out, size_t limit = 1u << 20);
