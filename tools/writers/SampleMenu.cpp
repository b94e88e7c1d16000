// The pictures of the main menu, the pause screen and the credits, in both screen
// sizes ("_86" and the "86" folder for 800 x 600).
#include "writers/Canvas.h"
#include "writers/Fonts.h"
#include "writers/Pictures.h"
#include "writers/SampleParts.h"
#include "writers/WriterFile.h"

#include <cstdio>
#include <string>
#include <vector>

namespace kv2w {

namespace {

using Plate = Canvas;

// Large and mostly uniform pictures are stored compressed, as the game may hold them.
bool SaveCompressed(const Canvas& p, const std::string& gamePath) {
    const std::string tga = p.Tga();
    return SaveBytes(gamePath, std::vector<uint8_t>(tga.begin(), tga.end()), true);
}

// A half-transparent dark tile with a faint pattern, laid over the paused game.
Plate BackTile() {
    Plate p(64, 64, 0xB0101828u);
    for (int i = 0; i < 64; i += 8)
        p.Fill(i, i, i + 4, i + 4, 0xB0202C40u);
    return p;
}

Plate Panel(int w, int h) {
    Plate p(w, h, 0xE0283850u);
    p.Rim(0xFFB0C0D8u, 3);
    return p;
}

// The highlight bar, drawn from the top row to the bar's height; the menu places the
// bar's picture a few pixels below the top of its entry's text, so the bar leaves rows
// of it clear to sit behind the letters.
Plate Bar(int w, int h, int top, int bar) {
    Plate p(w, h, 0x00000000u);
    p.Fill(0, top, w, top + bar, 0x90E0A020u);
    p.Frame(0, top, w, top + bar, 0xFFFFD040u, 2);
    return p;
}

// A yes or no button of the menu's questions (90 x 40), with its word.
Plate Answer(uint32_t fill, const char* word) {
    Plate p(90, 40, fill);
    p.Rim(0xFFFFFFFFu, 2);
    DrawLabel(p, 45, 20, word, 20, 0xFFFFFFFFu);
    return p;
}

// A red banner with a white cross, the emblem of the rescue services.
Plate Logo(int w, int h) {
    Plate p(w, h, 0x00000000u);
    p.Fill(0, h / 4, w, h * 3 / 4, 0xFFB01818u);
    p.Rim(0xFFFFFFFFu, 2);
    int cx = w / 2, cy = h / 2, arm = h / 3, thick = h / 10;
    p.Fill(cx - arm, cy - thick, cx + arm, cy + thick, 0xFFFFFFFFu);
    p.Fill(cx - thick, cy - arm, cx + thick, cy + arm, 0xFFFFFFFFu);
    return p;
}

// Credits picture i: on black, a framed card with i + 1 bars, so each page differs.
Plate Credits(int w, int h, int i) {
    Plate p(w, h, 0xFF000000u);
    uint32_t tint = 0xFF000000u | (80 + i * 19) % 256 << 16 | (200 - i * 13) % 256 << 8 | (120 + i * 31) % 256;
    int x0 = w / 4, y0 = h / 4, x1 = w * 3 / 4, y1 = h * 3 / 4;
    p.Fill(x0, y0, x1, y0 + 4, tint);
    p.Fill(x0, y1 - 4, x1, y1, tint);
    int bar = (y1 - y0 - 40) / 19;
    for (int k = 0; k <= i; ++k)
        p.Fill(x0 + 40, y0 + 20 + 2 * k * bar, x1 - 40, y0 + 20 + (2 * k + 1) * bar, tint);
    return p;
}

const char* const kCreditsNames[9] = {"Development", "Idea and Producer", "Senior Programming",
                                      "Programming", "ArtDirector",       "Graphics",
                                      "Missions",    "Music and Sound",   "Test"};

} // namespace

bool WriteMenuPictures(std::string* error) {
    bool ok = BackTile().Save("data/menuback0.tga");
    ok = Panel(400, 470).Save("data/menuback1.tga") && ok;
    ok = Panel(320, 360).Save("data/menuback1_86.tga") && ok;
    ok = Panel(260, 350).Save("data/menuback2.tga") && ok;
    ok = Bar(360, 44, 0, 32).Save("data/menusel0.tga") && ok;
    ok = Bar(290, 34, 0, 27).Save("data/menusel0_86.tga") && ok;
    ok = Bar(240, 44, 8, 32).Save("data/menusel1.tga") && ok;
    ok = Logo(480, 140).Save("data/logo0.tga") && ok;
    ok = Logo(380, 110).Save("data/logo0_86.tga") && ok;
    // The quit question: yes at (285, 210) and no at (393, 210) inside it.
    Plate quit = Panel(500, 270);
    ok = DrawLabel(quit, 250, 100, "Programm beenden?", 26, 0xFFFFFFFFu) && ok;
    ok = quit.Save("data/Options/quit.tga") && ok;
    ok = Answer(0xFF208020u, "Ja").Save("data/Options/restarty.tga") && ok;
    ok = Answer(0xFF902020u, "Nein").Save("data/Options/restartn.tga") && ok;
    for (int i = 0; i < 9; ++i) {
        ok = SaveCompressed(Credits(1024, 768, i), std::string("Data/Credits/") + kCreditsNames[i] + ".tga") && ok;
        ok = SaveCompressed(Credits(800, 600, i), std::string("Data/Credits/86/") + kCreditsNames[i] + ".tga") && ok;
    }
    if (!ok && error)
        *error = "cannot write the menu pictures";
    return ok;
}

} // namespace kv2w
