// The overview screen's map with the operation area and its report, the base and the
// vehicles on their way, and mission control's small copy of it.
#include "Screens/Overview/LocOverview.h"

#include "Base/BitmapFont.h"
#include "Base/Block.h"
#include "Base/Color.h"
#include "Base/Config.h"
#include "Base/Direct3d.h"
#include "Base/Draw2D.h"
#include "Base/MPGManager.h"
#include "Mission/BaseMission.h"
#include "Shell/Shell.h"
#include "Units/Car/CarType.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr float kMapDepth = 0.8f;
constexpr float kVehicleDepth = 0.9f;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// The small map is the big one at this scale.
constexpr float kSmallMapScale = 0.1708984375f;

// The icon's frame centred on the point.
void DrawCentred(CBlock* icon, SOverviewPoint p) {
    // The icons exist only after Init, so drawing before that skips them.
    if (!icon)
        return;
    icon->Draw(0, p.x - icon->GetFrameWidth(0) / 2, p.y - icon->GetFrameHeight(0) / 2, kMapDepth, 1.0f);
}

// Expects p in coordinates of the 1024-wide picture. The icon's corner is found at full size and
// then scaled: 512 times the scale is 87.5, cut to 87, and x and y move the result to the small
// map's corner.
void DrawSmallIcon(CBlock* icon, int x, int y, SOverviewPoint p) {
    if (!icon)
        return;
    const int w = icon->GetFrameWidth(0), h = icon->GetFrameHeight(0);
    const int left = x + static_cast<int>(kSmallMapScale * static_cast<float>(p.x - w / 2));
    const int top = y + static_cast<int>(kSmallMapScale * static_cast<float>(p.y - h / 2));
    icon->DrawStretched(0, left, top, static_cast<int>(kSmallMapScale * static_cast<float>(w)),
                        static_cast<int>(kSmallMapScale * static_cast<float>(h)), kMapDepth, 1.0f);
}

// Upper case of the plain letters, as the reference is built.
char Capital(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
} // namespace

// The title "Abcd" gives 66, 67 and 68, so the text ends in "EUS-066-67-68". A two-letter title
// "Kl" gives "EUS-076-0-0".
std::string CLocOverview::MakeReference(const char* title) {
    // The title's second to fourth characters; missing ones count as 0.
    const size_t length = title ? std::strlen(title) : 0;
    int code[3] = {0, 0, 0};
    // The test i + 1 < length keeps the read inside the title. Through signed char, bytes above
    // 127 count as negative on every platform, whatever the sign of plain char.
    for (size_t i = 0; i < 3; ++i)
        if (i + 1 < length)
            code[i] = static_cast<signed char>(Capital(title[i + 1]));
    char text[64];
    std::snprintf(text, sizeof text, "%s %s-%03d-%01d-%01d", "Einsatzreferenz", "EUS", code[0], code[1], code[2]);
    return text;
}

void CLocOverview::DrawReport(SOverviewPoint area) {
    CBitmapFont* title = g_pFontMisc3;
    CBitmapFont* body = g_pFontMisc1;
    if (!title || !body || !g_pCurrentMission)
        return;
    const char* name = g_pCurrentMission->GetTitle();
    if (!name)
        name = "";
    const char* state = m_bArrived ? "EK vor Ort" : "ZEL Benachrichtigt";
    const std::string reference = MakeReference(name);
    char text[1024];
    // A very long title is cut off at the buffer's size, and then the state and reference after it
    // are lost.
    std::snprintf(text, sizeof text, "%s: %s\n%s\n%s", "UEB", name, state, reference.c_str());
    STextSize bodySize, titleSize;
    body->GetTextSize(&bodySize, "%s", text);
    title->GetTextSize(&titleSize, "%s", "Einsatzgebiet");
    const int W = g_Config.ScreenWidth, H = g_Config.ScreenHeight;
    const int w = bodySize.iWidth, h = bodySize.iHeight, g = titleSize.iHeight;
    // The text starts 15 pixels right of the area and is pushed back at the screen's edge. At 1024
    // wide, an area at 900 with text 200 wide gives 915, which would end at 1115, so x becomes
    // 824. Only the body's width counts here.
    int x = area.x + 15;
    if (x + w > W)
        x = W - w;
    else if (x < 0)
        x = 0;
    // The height includes the heading above the body. At 768 high, y = 700 with 60 for the body
    // and 20 for the heading would end at 780, so y becomes 688.
    int y = area.y;
    if (y < 0)
        y = 0;
    else if (y + h + g > H)
        y = H - h - g;
    // Both fonts are shared globals, so the colour is set before each use instead of relying on
    // the last one.
    title->SetColor(CColor(255, 255, 255, 255));
    body->SetColor(CColor(255, 255, 255, 255));
    title->Print(x, y, "%s", "Einsatzgebiet");
    body->Print(x, y + g, "%s", text);
}

void CLocOverview::Draw() {
    if (m_pMap)
        m_pMap->Draw(0, 0, kMapDepth);
    // Without a mission only the bare map is shown.
    if (!g_pCurrentMission)
        return;
    const SOverviewPoint area = GetAreaPoint();
    DrawCentred(m_pAreaIcon.get(), area);
    DrawReport(area);
    const SOverviewPoint base = GetBasePoint();
    DrawCentred(m_pBaseIcon.get(), base);
    if (CBitmapFont* font = g_pFontMisc3) {
        STextSize size;
        font->GetTextSize(&size, "%s", "Basis");
        font->SetColor(CColor(255, 255, 255, 255));
        font->Print(base.x - size.iWidth / 2, base.y + 10, "%s", "Basis");
    }
    for (const auto& entry : m_pEntries) {
        if (!entry)
            continue;
        // Printing a name comes between two circles, so the texture is cleared for each entry and
        // not once before the loop.
        ClearCurrentTexture();
        DrawCircle2D(6, kWhite, entry->m_iX, entry->m_iY, kVehicleDepth);
        // An entry without a type still gets its circle, only no name.
        if (CBitmapFont* font = g_pFontMisc1; font && entry->m_pCarType) {
            font->SetColor(CColor(255, 255, 255, 255));
            font->Print(entry->m_iX + 10, entry->m_iY - 6, "%s", entry->m_pCarType->m_pName.c_str());
        }
    }
}

void CLocOverview::DrawMap(int x, int y, float scale, bool showIcons) {
    if (m_pSmallMap)
        m_pSmallMap->Draw(x, y, kMapDepth);
    // The scale only decides whether icons appear; the picture itself is drawn the same way at any
    // value.
    if (!showIcons || !g_pCurrentMission || scale != 1.0f)
        return;
    // Raw points are needed because the small map's factor refers to the 1024-wide picture; points
    // already reduced for an 800-wide screen would be shrunk twice.
    DrawSmallIcon(m_pAreaIcon.get(), x, y, GetAreaPoint(true));
    DrawSmallIcon(m_pBaseIcon.get(), x, y, GetBasePoint(true));
    for (const auto& entry : m_pEntries) {
        if (!entry)
            continue;
        ClearCurrentTexture();
        DrawCircle2D(2, kWhite, x + static_cast<int>(kSmallMapScale * static_cast<float>(entry->m_iX)),
                     y + static_cast<int>(kSmallMapScale * static_cast<float>(entry->m_iY)), kVehicleDepth);
    }
}
