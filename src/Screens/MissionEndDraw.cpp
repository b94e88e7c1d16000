/*
 * Draws the text, bars and statistics of the mission-end screen and works out the values behind
 * them. DrawMissionEndResult draws the two bars first, restores the viewport they narrowed, and
 * then prints the labels, the time and the statistics rows on top. FillStatisticsRows prepares the
 * row values in the order of the kRows table, and ChooseMissionEndNext decides which screen
 * follows. Positions come in pairs, one for an 800 wide screen and one for other widths.
 */
#include "Screens/MissionEndDraw.h"

#include "Base/BitmapFont.h"
#include "Base/Config.h"
#include "Base/Direct3d.h"
#include "Mission/MissionCounters.h"
#include "Platform/GraphicsDevice.h"

#include <algorithm>

namespace {
constexpr const char* kContinueLine = "- Weiter mit Mausklick -";
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kShadow = 0xA0000000u;
constexpr uint32_t kRed = 0xFFFF0000u, kYellow = 0xFFFFFF00u, kGreen = 0xFF00FF00u;

// The text is a printf format that takes exactly one int. Narrow screens scale the position down
// when drawing.
struct SRow {
    const char* text;
    int x, y; // on the 1024 wide screen
};
// The index ties a row to FillStatisticsRows and to its bit in the mask, so the three must change
// together. Some literals are split because a hex escape takes in following hex digits: "\xE4"
// directly before "f" would be read as one longer escape.
constexpr SRow kRows[kStatisticsRows] = {
    {"Get\xF6tete Einsatzkr\xE4"
     "fte: %i",
     160, 524},
    {"Verletzte Einsatzkr\xE4"
     "fte: %i",
     160, 558},
    {"Get\xF6tete Zivilisten: %i", 160, 592},
    {"Verletzte Zivilisten: %i", 160, 626},
    {"Abgebrannte H\xE4user: %i", 540, 524},
    {"Zerst\xF6rte Fahrzeuge: %i", 540, 558},
};

// Any width but 800 counts as wide here, unlike on the tips page, where 1024 alone does.
bool Wide() { return g_Config.ScreenWidth != 800; }
int Pick(int narrow, int wide) { return Wide() ? wide : narrow; }

int TextWidth(CBitmapFont* font, const char* text) {
    STextSize size;
    font->GetTextSize(&size, "%s", text);
    return size.iWidth;
}

void PrintAt(CBitmapFont* font, int x, int y, uint32_t argb, const char* text) {
    font->SetColor(CColor::FromARGB(argb));
    font->Print(x, y, "%s", text);
}

// White text after its black shadow, offset by (dx, dy).
void PrintShadowed(CBitmapFont* font, int x, int y, int dx, int dy, const char* text) {
    PrintAt(font, x + dx, y + dy, kShadow, text);
    PrintAt(font, x, y, kWhite, text);
}

SScreenVertex V(float x, float y, uint32_t color) { return {x, y, 0.8f, 1.0f, color, 0.0f, 0.0f}; }

// The corners run clockwise from the top left, so the fan of two triangles covers the rectangle
// and the colours blend from left to right.
void Quad(float x1, float x2, float y1, float y2, uint32_t left, uint32_t right) {
    SScreenVertex v[4] = {V(x1, y1, left), V(x2, y1, right), V(x2, y2, right), V(x1, y2, left)};
    g_Direct3d.m_pDevice->DrawPrimitiveUP(Platform::Primitive::TriangleFan, 2, v, sizeof(SScreenVertex));
}

// The full bar through a viewport that shows only its first length pixels.
void DrawBar(int x0, int y, int width, int height, int length, bool reversed) {
    // Cutting with the viewport keeps the colours in place: a half-full bar ends at yellow instead
    // of squeezing the whole gradient into half the width. The viewport stays narrowed afterwards,
    // so the caller must run ResetViewport before drawing anything else.
    Platform::GraphicsDevice* device = g_Direct3d.m_pDevice;
    if (!device || length <= 0)
        return;
    Platform::Viewport v = device->GetViewport();
    v.x = x0, v.y = y, v.width = length, v.height = height;
    device->SetViewport(v);
    ClearCurrentTexture();
    const float mid = static_cast<float>(x0) + static_cast<float>(width) / 2.0f;
    const float left = static_cast<float>(x0), right = static_cast<float>(x0 + width);
    const float top = static_cast<float>(y), bottom = static_cast<float>(y + height);
    Quad(left, mid, top, bottom, reversed ? kGreen : kRed, kYellow);
    Quad(mid, right, top, bottom, kYellow, reversed ? kRed : kGreen);
}

void ResetViewport() {
    if (Platform::GraphicsDevice* device = g_Direct3d.m_pDevice) {
        Platform::Viewport v = device->GetViewport();
        v.x = 0, v.y = 0, v.width = g_Config.ScreenWidth, v.height = g_Config.ScreenHeight;
        device->SetViewport(v);
    }
}

// On an 800 wide screen, a text 200 wide with offset 25 starts at 400 - 100 + 25 = 325.
void PrintCentred(CBitmapFont* font, int y, int offset, const char* text) {
    if (font)
        PrintAt(font, g_Config.ScreenWidth / 2 - TextWidth(font, text) / 2 + offset, y, kWhite, text);
}

void DrawBarTexts(int x0, int width, int height, int scoreY, int moneyY, int32_t score, int32_t most, int32_t money) {
    char text[32];
    if (CBitmapFont* font = g_pFontMisc2) {
        // The label shows the money spent: 1000 at most with 400 left prints 600. The subtraction
        // runs in 64 bits because a negative balance adds to the amount.
        std::snprintf(text, sizeof text, "%i", static_cast<int32_t>(static_cast<int64_t>(most) - money));
        PrintShadowed(font, x0 + width / 2 - TextWidth(font, text) / 2, moneyY - 4, 2, 2, text);
        std::snprintf(text, sizeof text, "%i%%", score);
        PrintShadowed(font, x0 + width / 2 - TextWidth(font, text) / 2, scoreY - 4, 2, 2, text);
    }
    if (CBitmapFont* font = g_pFontMisc1) {
        PrintAt(font, x0, scoreY + height, kWhite, "0");
        PrintAt(font, x0 + width - TextWidth(font, "100"), scoreY + height + 8, kWhite, "100");
        PrintAt(font, x0, moneyY + height + 10, kWhite, "0");
        std::snprintf(text, sizeof text, "%i", most);
        PrintAt(font, x0 + width - TextWidth(font, text), moneyY + height + 10, kWhite, text);
    }
}
} // namespace

void FillStatisticsRows(const CMissionCounters& c, int32_t rows[kStatisticsRows]) {
    auto atLeast0 = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, INT32_MAX)); };
    rows[0] = atLeast0(c.DeadTaskforce);
    rows[1] = atLeast0(c.InjuredTaskforce);
    rows[2] = atLeast0(c.DeadCivils);
    rows[3] = atLeast0(static_cast<int64_t>(c.InjuredCivils) + c.InjuredRole3);
    rows[4] = atLeast0(c.BurnedHouses);
    // These two counters are raised to 0 separately, so -1 and 3 give 3. The injured civilians
    // above are summed first, where -1 and 3 would give 2.
    rows[5] =
        atLeast0(static_cast<int64_t>(std::max(0, c.DestroyedCivilCars)) + std::max(0, c.DestroyedApplicationVehicles));
}

// A score of 50 fills 230 of 460 pixels; 150 is cut to the full 460, and negative scores give 0.
int32_t ScoreBarLength(int32_t width, int32_t score) {
    double length = width * 0.01 * score;
    return length > 0 ? static_cast<int32_t>(std::min(length, static_cast<double>(width))) : 0;
}

// Measures what was spent against the larger of budget and money: with 460 pixels, a budget of
// 1000 and 400 left, it is 460 * 600 / 1000 = 276. Money above the budget gives an empty bar, and
// a negative balance a full one. The test for most guards the division.
int32_t MoneyBarLength(int32_t width, int32_t budget, int32_t money) {
    const int64_t most = std::max(budget, money);
    if (most <= 0)
        return 0;
    const int64_t spent = static_cast<int64_t>(width) * (most - money) / most;
    return static_cast<int32_t>(std::clamp<int64_t>(spent, 0, width));
}

void DrawMissionEndFailure(const std::string& text) { PrintCentred(g_pFontMisc2, Pick(343, 440), 25, text.c_str()); }

void DrawMissionEndResult(const SMissionEndFacts& f, bool lost) {
    const int H = g_Config.ScreenHeight;
    // A lost mission shows just its title and the continue line.
    if (lost) {
        PrintCentred(g_pFontMisc2, Pick(39, 50), 25, f.title.c_str());
        PrintCentred(g_pFontMisc1, H - 60, 0, kContinueLine);
        return;
    }
    PrintCentred(g_pFontMisc2, Pick(39, 50), 40, f.title.c_str());
    const int x0 = Pick(226, 290), width = Pick(460, 589), height = Pick(16, 21);
    const int scoreY = Pick(258, 331), moneyY = Pick(315, 402);
    DrawBar(x0, scoreY, width, height, ScoreBarLength(width, f.score), false);
    DrawBar(x0, moneyY, width, height, MoneyBarLength(width, f.budget, f.money), true);
    ResetViewport();
    // The upper limit is the same maximum that MoneyBarLength uses, so the printed scale fits the
    // bar.
    DrawBarTexts(x0, width, height, scoreY, moneyY, f.score, std::max(f.budget, f.money), f.money);
    if (g_pFontTime) {
        g_pFontTime->SetColor(CColor::FromARGB(kWhite));
        g_pFontTime->Print(Pick(453, 581), Pick(357, 458), "%02i:%02i:%02i", f.hours, f.minutes, f.seconds);
    }
    if (CBitmapFont* font = g_pFontMisc2)
        for (int k = 0; k < kStatisticsRows; ++k) {
            // A row whose bit is clear is left out, and its place stays empty because positions
            // are fixed.
            if (!(f.mask & (1 << k)))
                continue;
            char text[96];
            std::snprintf(text, sizeof text, kRows[k].text, std::max(0, f.rows[k]));
            // The factor is 800 / 1024, so a row at 160, 524 moves to 125, 409 after truncation.
            const int x = Wide() ? kRows[k].x : static_cast<int>(kRows[k].x * 0.78125);
            const int y = Wide() ? kRows[k].y : static_cast<int>(kRows[k].y * 0.78125);
            PrintShadowed(font, x, y, 2, 2, text);
        }
    PrintCentred(g_pFontMisc1, H - 60, 0, kContinueLine);
}

// The order of the tests is the priority: a lost mission goes to the main menu even with an award,
// and an award in mission 26 comes before the credits.
EMissionEndNext ChooseMissionEndNext(bool lost, bool award, int32_t mission) {
    if (lost)
        return EMissionEndNext::kMainMenu;
    if (award)
        return EMissionEndNext::kAward;
    if (mission == 26)
        return EMissionEndNext::kCredits;
    return EMissionEndNext::kNextMission;
}
