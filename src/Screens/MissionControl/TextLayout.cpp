/*
 * Breaks a text into positioned pieces, prints them in a bitmap font, and reads whole files into a
 * string. DrawWrappedText hands LayOutWords a width function built on the font, so the layout
 * itself needs no font. Measuring and printing share the format "%s ", which keeps the computed
 * offsets in step with what is drawn.
 */
#include "Screens/MissionControl/TextLayout.h"

#include "Base/BitmapFont.h"
#include "Platform/Stream.h"

std::vector<SLaidWord> LayOutWords(std::string_view text, int lineHeight,
                                   const std::function<int(const std::string&)>& width, int pageWidth) {
    std::vector<SLaidWord> out;
    int x = 0, y = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find(' ', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string word(text.substr(pos, end - pos));
        pos = end + 1;
        // With 10 pixels per character and a page of 50, "ab " takes 30; "cd " would reach 60, so
        // it starts the next line at x 0.
        if (x + width(word) > pageWidth) {
            x = 0;
            y += lineHeight;
        }
        size_t start = 0;
        for (;;) {
            size_t feed = word.find('\n', start);
            std::string piece = word.substr(start, feed == std::string::npos ? std::string::npos : feed - start);
            if (!piece.empty()) {
                out.push_back({x, y, piece});
                x += width(piece);
            }
            if (feed == std::string::npos)
                break;
            x = 0;
            y += lineHeight;
            start = feed + 1;
        }
    }
    return out;
}

void DrawWrappedText(CBitmapFont* font, std::string_view text, int x, int y, int clipHeight) {
    if (!font || text.empty())
        return;
    const int lineHeight = font->GetHeight();
    auto width = [font](const std::string& s) {
        STextSize size;
        font->GetTextSize(&size, "%s ", s.c_str());
        return size.iWidth;
    };
    for (const SLaidWord& w : LayOutWords(text, lineHeight, width)) {
        // Lines partly inside the clip range are still drawn in full.
        if (clipHeight > 0 && (w.y + lineHeight <= 0 || w.y >= clipHeight))
            continue;
        font->Print(x + w.x, y + w.y, "%s ", w.text.c_str());
    }
}

bool ReadWholeFile(std::string_view gamePath, std::string& out, size_t limit) {
    out.clear();
    Platform::GzInput in;
    if (!in.Open(gamePath))
        return false;
    char buffer[4096];
    while (out.size() < limit) {
        int64_t n = in.Read(buffer, std::min(sizeof buffer, limit - out.size()));
        // On a read error, the bytes read so far stay in out.
        if (n < 0)
            return false;
        if (n == 0)
            break;
        out.append(buffer, static_cast<size_t>(n));
    }
    return true;
}
