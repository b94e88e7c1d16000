// The sample's mission-control pages and mission-end screen: tips, briefings, the
// awards pictures, the unit database with its pictures, and the result backgrounds.
#include "writers/MissionTextWriter.h"

#include "Mission/MissionFactory.h"
#include "writers/Canvas.h"
#include "writers/Pictures.h"
#include "writers/Sample.h"
#include "writers/SampleParts.h"

#include <cstdio>
#include <string>
#include <vector>

namespace kv2w {

namespace {

using Plate = Canvas;

// Saves the normal, highlighted and pressed look of one button. The highlight sets two bits in
// each colour channel and the pressed look clears the top one, so 0xFFA03030 gives 0xFFB03030 and
// 0xFF203030; a channel that already has those bits set, or the top one clear, stays as it is. The
// chain stops at the first picture that fails.
bool Button(const std::string& name, int w, int h, uint32_t color) {
    return Plate(w, h, color).Rim(0xFFFFFFFFu).Save(name + ".tga") &&
           Plate(w, h, color | 0x00303030u).Rim(0xFFFFFFFFu).Save(name + "_high.tga") &&
           Plate(w, h, color & 0xFF7F7F7Fu).Rim(0xFFFFFFFFu).Save(name + "_pressed.tga");
}

// Each step is written as "write && ok", with the write first, so that a failure is remembered but
// the remaining files are still attempted. The other groups below follow the same pattern.
bool TipsAndBriefings() {
    bool ok = Plate(414, 307, 0xFFD8D0B0u).Rim(0xFF806040u).Save("data/tipps/bg.tga");
    ok = Button("data/tipps/prev", 24, 20, 0xFF806040u) && ok;
    ok = Button("data/tipps/next", 24, 20, 0xFF806040u) && ok;
    ok = Plate(414, 307, 0xFFE0E0D0u).Rim(0xFF404040u).Save("data/briefing/bg.tga") && ok;
    for (int place = 0; place < kCampaignLength; ++place) {
        // Files are named after the mission number found in the campaign order, not after the
        // place in it, so reordering the campaign leaves the names matched to their missions.
        const int32_t n = kCampaignOrder[place];
        const std::string id = std::to_string(n);
        ok = WriteGameFile("data/tipps/" + id + ".ktf",
                           TipsFileBytes({{0, "Schicken Sie zuerst ein L\xF6schfahrzeug zum Brand."},
                                          {2, "Verletzte versorgt der Notarzt, der Rettungswagen bringt sie weg."},
                                          {5, "Halten Sie Schaulustige mit der Polizei vom Einsatzort fern."}})) &&
             ok;
        // Umlauts are single bytes given as hex escapes. The literal is split after \xFC because a
        // hex escape takes in every hex digit that follows, and the "be" of the next word would be
        // read as part of it.
        std::string text = "Einsatz " + id +
                           "\r\n\r\nIn der Innenstadt brennt ein Wohnhaus. Mehrere Bewohner "
                           "sind noch im Geb\xE4ude. Bringen Sie die Verletzten in Sicherheit und l\xF6schen Sie "
                           "das Feuer, bevor es auf die Nachbarh\xE4user \xFC"
                           "bergreift.\r\n";
        ok = WriteGameFile("data/briefing/" + id + ".txt", text) && ok;
    }
    // The bare mission that the console starts on the sample level.
    ok = WriteGameFile("data/briefing/100.txt",
                       "Probeeinsatz\r\n\r\nAuf dem Beispielgel\xE4nde warten Ihre Einsatzkr\xE4"
                       "fte. Dr\xFC"
                       "cken Sie die Leertaste, um zum Einsatzort zu wechseln, und holen Sie in der Basis "
                       "Fahrzeuge und Mannschaften.\r\n") &&
         ok;
    // These four missions get a second briefing beside their first, told apart by the "b" after
    // the number. The list is fixed here and does not follow kCampaignOrder.
    for (int32_t n : {3, 9, 15, 19})
        ok = WriteGameFile("data/briefing/" + std::to_string(n) + "b.txt",
                           "Die Lage hat sich ge\xE4ndert.\r\n\r\nNeue Kr\xE4"
                           "fte stehen bereit. Sichern Sie "
                           "den Einsatzort erneut.\r\n") &&
             ok;
    return ok;
}

bool Awards() {
    bool ok = Plate(414, 307, 0xFF303850u).Rim(0xFFC0A040u).Save("data/awards/bg.tga");
    ok = Button("data/awards/back", 60, 22, 0xFF605030u) && ok;
    for (int k = 0; k < 6; ++k) {
        // Each step takes 0x10 off red and green and leaves blue alone, so k = 5 ends at
        // 0xFF705040. Neither channel drops below zero for six steps, so nothing is borrowed from
        // the neighbouring channel.
        const uint32_t metal = 0xFFC0A040u - static_cast<uint32_t>(k) * 0x00101000u;
        ok = Button("data/awards/m" + std::to_string(k), 36, 36, metal) && ok;
        Plate citation(414, 307, 0xFFF0E8D0u);
        // The square stands for the medal in the same metal as its button, centred on x 207, half
        // the plate's width.
        citation.Rim(metal).Fill(187, 40, 227, 80, metal);
        ok = citation.Save("data/awards/sa" + std::to_string(k) + ".tga") && ok;
    }
    return ok;
}

// One entry of the unit database. Its type serves both as the section's name and as the start of
// its picture names, and is what other units' links refer to.
struct DbUnit {
    const char* type;
    uint32_t color;
    // Key and value pairs, put into the section in this order. A "%d" in a value is handed on
    // unfilled.
    std::vector<std::pair<std::string, std::string>> keys;
    // The link areas of its function page: target type and rectangle.
    std::vector<std::pair<std::string, std::string>> links;
};

bool Database() {
    bool ok = Plate(414, 307, 0xFF203040u).Rim(0xFF8090A0u).Save("data/database/bg1.tga");
    ok = Plate(414, 307, 0xFF283848u)
             .Rim(0xFF8090A0u)
             .Fill(10, 97, 393, 268, 0xFF101820u)
             .Save("data/database/bg2.tga") &&
         ok;
    ok = Button("data/database/vehicles", 70, 24, 0xFFA03030u) && ok;
    ok = Button("data/database/equip", 66, 24, 0xFF30A030u) && ok;
    ok = Button("data/database/forces", 66, 24, 0xFF3030A0u) && ok;
    ok = Button("data/database/usage", 80, 22, 0xFF606060u) && ok;
    ok = Button("data/database/function", 80, 22, 0xFF606060u) && ok;
    ok = Button("data/database/back", 60, 22, 0xFF606060u) && ok;
    ok = Plate(13, 13, 0xFF8090A0u).Fill(4, 4, 9, 9, 0xFFFFFFFFu).Save("data/database/scrl_up.tga") && ok;
    ok = Plate(13, 13, 0xFF8090A0u).Fill(4, 4, 9, 9, 0xFFFFFFFFu).Save("data/database/scrl_down.tga") && ok;

    // The links name types from this same list, so a renamed or removed unit must also be changed
    // in the links of the others.
    const std::vector<DbUnit> units = {
        {"F101",
         0xFFC02020u,
         {{"Name", "L\xF6schgruppenfahrzeug"},
          {"Unit", "Feuerwehr"},
          {"Type", "L\xF6schfahrzeug"},
          {"Occupants", "%d Mann"},
          {"Speed", "80 km/h"},
          {"Price", "%d Euro"},
          {"Special", "Schlauch, Axt"},
          {"Throughput", "1600 l/min"}},
         {{"Firefighter", "20, 200, 160, 40"}}},
        {"F201",
         0xFFF0F0F0u,
         {{"Name", "Rettungswagen"},
          {"Unit", "Rettungsdienst"},
          {"Type", "Krankentransport"},
          {"Occupants", "%d Mann"},
          {"Speed", "100 km/h"},
          {"Price", "%d Euro"},
          {"Special", "Transportiert Verletzte"}},
         {{"Paramedic", "20, 200, 160, 40"}, {"Doctor", "200, 200, 160, 40"}}},
        {"F301",
         0xFF20A040u,
         {{"Name", "Streifenwagen"},
          {"Unit", "Polizei"},
          {"Type", "Einsatzfahrzeug"},
          {"Occupants", "%d Mann"},
          {"Speed", "120 km/h"},
          {"Price", "%d Euro"}},
         {{"Policeman", "20, 200, 160, 40"}}},
        {"Firefighter",
         0xFFD04040u,
         {{"Name", "Feuerwehrmann"},
          {"Unit", "Feuerwehr"},
          {"Type", "Einsatzkraft"},
          {"Price", "%d Euro"},
          {"Special", "L\xF6scht Br\xE4nde"}},
         {{"F101", "20, 200, 160, 40"}}},
        {"Paramedic",
         0xFFF0C040u,
         {{"Name", "Sanit\xE4ter"}, {"Unit", "Rettungsdienst"}, {"Type", "Einsatzkraft"}, {"Price", "%d Euro"}},
         {{"F201", "20, 200, 160, 40"}}},
        {"Doctor",
         0xFFFFFFFFu,
         {{"Name", "Notarzt"},
          {"Unit", "Rettungsdienst"},
          {"Type", "Einsatzkraft"},
          {"Price", "%d Euro"},
          {"Special", "Versorgt Verletzte"}},
         {{"F201", "20, 200, 160, 40"}}},
        {"Policeman",
         0xFF40C060u,
         {{"Name", "Polizist"}, {"Unit", "Polizei"}, {"Type", "Einsatzkraft"}, {"Price", "%d Euro"}},
         {{"F301", "20, 200, 160, 40"}}},
    };
    std::vector<KdbSection> sections;
    for (const DbUnit& u : units) {
        // The section takes copies of the keys, and the links follow them as further pairs: the
        // target type as key, its rectangle as value.
        KdbSection s{u.type, u.keys};
        for (const auto& link : u.links)
            s.keys.push_back(link);
        sections.push_back(std::move(s));
        // No separator follows the type, so F101 yields "F101icon.tga", "F101logo.tga",
        // "F101function.tga" and "F101usage.tga".
        const std::string base = std::string("data/database/") + u.type;
        ok = Plate(200, 46, u.color).Rim(0xFFFFFFFFu).Fill(8, 8, 38, 38, 0xFF000000u).Save(base + "icon.tga") && ok;
        ok = Plate(100, 56, u.color).Rim(0xFF000000u).Save(base + "logo.tga") && ok;
        // Both pages get the same drawing: a title bar, five text bars, the link row and seven
        // more text bars. The bars end at y 166 and resume at 260, which leaves 200 to 240 free
        // for the links.
        for (const char* page : {"function", "usage"}) {
            Plate p(383, 420, 0xFF182028u);
            p.Fill(20, 20, 363, 60, u.color & 0xFF7F7F7Fu);
            for (int y = 80; y < 180; y += 20)
                p.Fill(20, y, 300, y + 6, 0xFF606870u);
            // Link areas: a yellow frame around each cross reference's rectangle.
            for (size_t i = 0; i < u.links.size(); ++i)
                p.Frame(20 + 180 * static_cast<int>(i), 200, 180 + 180 * static_cast<int>(i), 240, 0xFFFFD020u);
            for (int y = 260; y < 400; y += 20)
                p.Fill(20, y, 340, y + 6, 0xFF606870u);
            ok = p.Save(base + page + ".tga") && ok;
        }
    }
    // Written even when a picture failed, with the earlier result kept in the return value.
    return WriteGameFile("data/database/kv2M.kdb", KdbBytes(sections)) && ok;
}

// Saves four backgrounds, won and lost at 1024 x 768 and at 800 x 600; the smaller ones carry "86"
// in the name, as in "back_won86.tga".
bool MissionEndBackgrounds() {
    bool ok = true;
    for (int won = 0; won < 2; ++won)
        for (int small = 0; small < 2; ++small) {
            const int w = small ? 800 : 1024, h = small ? 600 : 768;
            // 800 / 1024, which is also 600 / 768.
            const double s = small ? 0.78125 : 1.0;
            Plate p(w, h, won ? 0xB0102030u : 0xB0301010u);
            p.Rim(0xFFA0A0A0u);
            if (won) {
                // The two bars have their own numbers for each size because scaling would not hit
                // them all: 402 * 0.78125 is cut to 314, while the small screen uses 315. The
                // white frame is set one pixel outside each bar.
                const int x0 = small ? 226 : 290, bw = small ? 460 : 589, bh = small ? 16 : 21;
                for (int y : {small ? 258 : 331, small ? 315 : 402})
                    p.Fill(x0, y, x0 + bw, y + bh, 0xFF000000u)
                        .Frame(x0 - 1, y - 1, x0 + bw + 1, y + bh + 1, 0xFFFFFFFFu);
                // The panel is simply scaled and cut to whole pixels: on the small screen it runs
                // from (109, 398) to (687, 515).
                p.Fill(static_cast<int>(140 * s), static_cast<int>(510 * s), static_cast<int>(880 * s),
                       static_cast<int>(660 * s), 0xC0000000u);
            }
            std::string name = std::string("data/back_") + (won ? "won" : "lost") + (small ? "86" : "");
            ok = p.Save(name + ".tga") && ok;
        }
    return ok;
}

} // namespace

// Runs all four groups even after a failure, so as much as possible gets written. The message does
// not tell which file failed; error may be null and is left untouched on success.
bool WriteMissionTexts(std::string* error) {
    bool ok = TipsAndBriefings();
    ok = Awards() && ok;
    ok = Database() && ok;
    ok = MissionEndBackgrounds() && ok;
    if (!ok && error)
        *error = "cannot write the mission texts and pictures";
    return ok;
}

} // namespace kv2w
