// The base screen's unit database "data/database/kv2.kdb" and the pictures of its two
// dispatch dialogs.
#include "writers/Canvas.h"
#include "writers/Fonts.h"
#include "writers/MissionTextWriter.h"
#include "writers/Sample.h"
#include "writers/SampleParts.h"

#include <string>
#include <vector>

namespace kv2w {

namespace {

// The colours are 0xAARRGGBB. All six have alpha FF, so whatever is drawn with them is opaque; the
// open parts of the pictures come from a fill with 0 instead.
constexpr uint32_t kPanel = 0xFF28303Cu, kEdge = 0xFF8090A0u, kButton = 0xFF405060u, kPressed = 0xFF80A0C0u,
                   kWell = 0xFF101820u, kText = 0xFFFFFFFFu;

// The vehicle dialog: the vehicle picture and its texts on the left, the seats, four
// hiring rows on the right, OK and Cancel at the bottom; opaque everywhere.
bool CarDialogPictures() {
    // The whole picture starts in the opaque panel colour and the parts are painted over it,
    // larger areas before their frames and labels. A shape moved here must keep its place in that
    // order, or a later fill covers it.
    Canvas p(610, 360, kPanel);
    p.Rim(kEdge, 2);
    p.Fill(15, 30, 145, 110, kWell).Frame(15, 30, 145, 110, kEdge);
    p.Fill(30, 145, 280, 305, kWell);
    // Seat i has its top left corner at (seatX[i], seatY[i]): 0 to 3 form the upper row, 4 to 7
    // the lower one. A seat is 20 x 22, so the upper row runs from 54 to 76 and the lower starts
    // 12 pixels further down, at 88.
    const int seatX[8] = {184, 204, 222, 242, 184, 204, 222, 242}, seatY[8] = {54, 54, 54, 54, 88, 88, 88, 88};
    for (int i = 0; i < 8; ++i)
        p.Frame(seatX[i], seatY[i], seatX[i] + 20, seatY[i] + 22, kEdge);
    // Rows 60 high at a step of 70 leave a gap of 10 between them. The last one ends at 330,
    // inside the panel's height of 360.
    for (int top : {60, 130, 200, 270})
        p.Fill(300, top, 595, top + 60, kWell).Frame(300, top, 595, top + 60, kEdge);
    // The OK button is 110 x 30 and Cancel 90 x 30. Their labels below are placed at the middle of
    // these rectangles, for example (50 + 160) / 2 = 105 and (315 + 345) / 2 = 330, so a button
    // that moves needs its label moved too.
    p.Fill(50, 315, 160, 345, kButton).Frame(50, 315, 160, 345, kEdge);
    p.Fill(170, 315, 260, 345, kButton).Frame(170, 315, 260, 345, kEdge);
    bool ok = DrawLabel(p, 105, 330, "OK", 15, kText) && DrawLabel(p, 215, 330, "Abbrechen", 15, kText);
    // Save stands before "&& ok" here and below, so each picture is still written after an earlier
    // step has failed, while the failure stays in the result.
    ok = p.Save("data/basecardialog0.tga") && ok;
    // The pressed looks are pictures of their own, with coordinates that start at 0 again. They
    // are a little larger than the painted buttons: 113 x 34 against 110 x 30, and 100 x 36
    // against 90 x 30.
    Canvas okPressed(113, 34, kPressed), cancelPressed(100, 36, kPressed);
    // Rim hands back the canvas it drew on, so the label lands in the same picture that is saved
    // afterwards.
    ok = DrawLabel(okPressed.Rim(kEdge), 56, 17, "OK", 15, kText) && ok;
    ok = DrawLabel(cancelPressed.Rim(kEdge), 50, 18, "Abbrechen", 15, kText) && ok;
    ok = okPressed.Save("data/basecardialog1.tga") && ok;
    ok = cancelPressed.Save("data/basecardialog2.tga") && ok;
    // A round net held by four firefighters, for the safety-net row.
    Canvas net(60, 50, 0);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 60; ++x) {
            const int dx = x - 30, dy = y - 25;
            // An ellipse in whole numbers: divided by 25 * 36, the test reads dx² / 36 + dy² / 25
            // < 20. On the middle row dx = 26 gives 16900 < 18000 and is inside, while 27 gives
            // 18225 and is out; on the middle column dy reaches 22. The net therefore keeps clear
            // of the 60 x 50 picture's edges, and the pixels around it stay transparent.
            if (dx * dx * 25 + dy * dy * 36 < 25 * 36 * 20)
                net.px[static_cast<size_t>(y) * 60 + x] = (x + y) % 6 == 0 ? 0xFFFFFFFFu : 0xFFD04020u;
        }
    return net.Save("data/safetynet.tga") && ok;
}

// The plane dialog: the map window (275, 64, 320 x 240) and the top-right corner left
// open; the arrow pad at (185, 50).
bool PlaneDialogPictures() {
    Canvas p(610, 330, kPanel);
    p.Rim(kEdge, 2);
    p.Fill(15, 30, 145, 110, kWell).Frame(15, 30, 145, 110, kEdge);
    p.Fill(30, 160, 270, 280, kWell);
    // This fill is 4 pixels larger than the map window on each side. The clear fill after it takes
    // out the middle and leaves a border 4 wide; in the other order the window would be covered.
    p.Fill(271, 60, 599, 308, kEdge);
    p.Fill(275, 64, 595, 304, 0x00000000u);
    // Clearing the corner after the rim was drawn also removes the stretch of rim that crosses it.
    p.Fill(560, 0, 610, 40, 0x00000000u);
    p.Fill(60, 285, 160, 315, kButton).Frame(60, 285, 160, 315, kEdge);
    p.Fill(170, 285, 270, 315, kButton).Frame(170, 285, 270, 315, kEdge);
    bool ok = p.Save("data/baseplanedialog0.tga");
    Canvas sign(32, 32, 0);
    // A cross of two bars 4 thick through the middle of the 32 x 32 picture, with a square from 6
    // to 26 around it. The rest stays clear.
    sign.Fill(14, 0, 18, 32, 0xFFFF2020u).Fill(0, 14, 32, 18, 0xFFFF2020u).Frame(6, 6, 26, 26, 0xFFFF2020u, 2);
    ok = sign.Save("data/planetarget.tga") && ok;

    // The pad: four arrows in a cross, each a 26 x 26 square; the masks hold one each.
    const int arrow[4][2] = {{27, 0}, {27, 52}, {54, 27}, {0, 27}};
    // The letters go with the entries of arrow by index: 0 is at the top, 1 at the bottom, 2 on
    // the right and 3 on the left. Reorder both lists together, or an arrow is saved under another
    // one's name.
    const char* suffix[4] = {"u", "d", "r", "l"};
    // Draws the whole cross with arrow number lit in the given colour and the other arrows in the
    // button colour. The right arrow ends at 54 + 26 = 80 and the lower one at 52 + 26 = 78, which
    // the 80 x 79 canvas just holds. Its corners and centre stay clear.
    auto pad = [&](int lit, uint32_t colour) {
        Canvas c(80, 79, 0);
        for (int i = 0; i < 4; ++i)
            c.Fill(arrow[i][0], arrow[i][1], arrow[i][0] + 26, arrow[i][1] + 26, i == lit ? colour : kButton)
                .Frame(arrow[i][0], arrow[i][1], arrow[i][0] + 26, arrow[i][1] + 26, kEdge);
        return c;
    };
    // No arrow has the index -1, so this is the pad with none of them lit, and the colour passed
    // is not used.
    ok = pad(-1, kButton).Save("data/Nav111/f111nav.tga") && ok;
    // Three pictures for each direction, twelve in all. They have the pad's full size, so an arrow
    // sits at the same coordinates in each of them.
    for (int i = 0; i < 4; ++i) {
        const std::string base = std::string("data/Nav111/f111nav_");
        ok = pad(i, 0xFF6080A0u).Save(base + "h_" + suffix[i] + ".tga") && ok;
        ok = pad(i, kPressed).Save(base + "p_" + suffix[i] + ".tga") && ok;
        // The mask repeats the arrow's square from pad in opaque white on a clear ground. Both
        // must use the same 26 x 26 size to match.
        Canvas mask(80, 79, 0);
        mask.Fill(arrow[i][0], arrow[i][1], arrow[i][0] + 26, arrow[i][1] + 26, 0xFFFFFFFFu);
        ok = mask.Save(base + "m_" + suffix[i] + ".tga") && ok;
    }
    return ok;
}

// Texts of the sample's vehicles, their crews and equipment.
bool UnitDatabase() {
    // Each section is a name followed by its key and value pairs. An Alias entry names another
    // section of this list, and the comma-separated words under Equipment have sections of their
    // own near the end, so renaming a section means changing those references too. "%d" is stored
    // as it stands. Umlauts are single Latin-1 bytes. A hex escape swallows every hex digit after
    // it, which is why the literal with "\xDF" before "ensperre" is split: unsplit, the "e" would
    // become part of the escape.
    const std::vector<KdbSection> sections = {
        {"F101",
         {{"Name", "L\xF6schgruppenfahrzeug"},
          {"Shortname", "LF 16"},
          {"Unit", "Feuerwehr"},
          {"Type", "Einsatzfahrzeug"},
          {"Occupants", "%d Mann"},
          {"Speed", "90 km/h"},
          {"Price", "%d Euro"},
          {"Throughput", "1600 l/min"},
          {"Equipment", "Hydrant,Fass"}}},
        {"F102",
         {{"Name", "R\xFCstwagen"},
          {"Shortname", "RW 2"},
          {"Unit", "Feuerwehr"},
          {"Type", "Einsatzfahrzeug"},
          {"Occupants", "%d Mann"},
          {"Speed", "80 km/h"},
          {"Price", "%d Euro"},
          {"Equipment", "Schere"}}},
        {"F104",
         {{"Name", "Tankl\xF6schfahrzeug"},
          {"Shortname", "TLF 16/25"},
          {"Unit", "Feuerwehr"},
          {"Type", "Einsatzfahrzeug"},
          {"Occupants", "%d Mann"},
          {"Speed", "90 km/h"},
          {"Price", "%d Euro"},
          {"Throughput", "1600 l/min"}}},
        {"F110", {{"Name", "Bergefahrzeug"}, {"Unit", "Feuerwehr"}, {"Speed", "60 km/h"}}},
        // The loader's covered and loaded looks are the loader.
        {"F110Covered", {{"Alias", "F110"}}},
        {"F110WithObj", {{"Alias", "F110"}}},
        {"F112", {{"Name", "Kranwagen"}, {"Unit", "Feuerwehr"}, {"Occupants", "%d Mann"}, {"Speed", "50 km/h"}}},
        {"F111",
         {{"Name", "L\xF6schflugzeug"}, {"Unit", "Feuerwehr"}, {"Speed", "350 km/h"}, {"Throughput", "6000 l/Abwurf"}}},
        {"F106",
         {{"Name", "Drehleiter"},
          {"Shortname", "DLK 23"},
          {"Unit", "Feuerwehr"},
          {"Occupants", "%d Mann"},
          {"Speed", "80 km/h"}}},
        {"F115",
         {{"Name", "L\xF6schkreuzer"}, {"Unit", "Feuerwehr"}, {"Occupants", "%d Mann"}, {"Speed", "30 Knoten"}}},
        {"F116", {{"Name", "Rettungsboot"}, {"Unit", "Feuerwehr"}, {"Occupants", "%d Mann"}, {"Speed", "25 Knoten"}}},
        {"F117", {{"Name", "Boottransporter"}, {"Unit", "Feuerwehr"}, {"Occupants", "%d Mann"}, {"Speed", "70 km/h"}}},
        {"F119", {{"Name", "Tieflader"}, {"Unit", "Feuerwehr"}, {"Occupants", "%d Mann"}, {"Speed", "70 km/h"}}},
        {"F201", {{"Name", "Rettungswagen"}, {"Shortname", "RTW"}, {"Unit", "Rettungsdienst"}, {"Speed", "110 km/h"}}},
        {"F203",
         {{"Name", "Rettungshubschrauber"},
          {"Shortname", "RTH"},
          {"Unit", "Rettungsdienst"},
          {"Occupants", "%d Mann"},
          {"Speed", "230 km/h"}}},
        {"F203WithInjured", {{"Alias", "F203"}}},
        {"F204",
         {{"Name", "Gro\xDFraumrettungswagen"},
          {"Shortname", "GRTW"},
          {"Unit", "Rettungsdienst"},
          {"Occupants", "%d Mann"},
          {"Speed", "90 km/h"}}},
        {"F301", {{"Name", "Streifenwagen"}, {"Shortname", "FuStW"}, {"Unit", "Polizei"}, {"Speed", "160 km/h"}}},
        // The police van that carries the roadblock.
        {"F302",
         {{"Name", "Gruppenkraftwagen"},
          {"Shortname", "GruKw"},
          {"Unit", "Polizei"},
          {"Occupants", "%d Mann"},
          {"Speed", "100 km/h"}}},
        {"F307", {{"Name", "Zivilfahrzeug"}, {"Unit", "Polizei"}, {"Occupants", "%d Mann"}, {"Speed", "180 km/h"}}},
        {"F304",
         {{"Name", "Polizeihubschrauber"},
          {"Unit", "Polizei"},
          {"Occupants", "%d Mann"},
          {"Speed", "250 km/h"},
          {"Equipment", "Suchscheinwerfer"}}},
        {"Firefighter", {{"Name", "Feuerwehrmann"}, {"Unit", "Feuerwehr"}, {"Speed", "6 km/h"}}},
        {"Firefighter3", {{"Name", "Feuerwehrmann im Schutzanzug"}, {"Unit", "Feuerwehr"}, {"Speed", "5 km/h"}}},
        {"FirefighterShears", {{"Name", "Feuerwehrmann mit Rettungsschere"}, {"Unit", "Feuerwehr"}}},
        {"FirefighterCarryHose", {{"Name", "Feuerwehrmann mit Schlauch"}, {"Unit", "Feuerwehr"}}},
        {"FirefighterHose", {{"Name", "Feuerwehrmann am Strahlrohr"}, {"Unit", "Feuerwehr"}}},
        // Every look a player's firefighter takes on with his equipment has its record.
        {"FirefighterChainsaw", {{"Name", "Feuerwehrmann mit Kettens\xE4ge"}, {"Unit", "Feuerwehr"}}},
        {"FirefighterRope", {{"Name", "Feuerwehrmann mit Seil"}, {"Unit", "Feuerwehr"}}},
        {"FirefighterWithPerson", {{"Alias", "Firefighter"}}},
        {"Firefighter3Axe", {{"Name", "Feuerwehrmann im Schutzanzug mit Axt"}, {"Unit", "Feuerwehr"}}},
        {"Firefighter3WithPerson", {{"Alias", "Firefighter3"}}},
        {"Paramedic", {{"Name", "Sanit\xE4ter"}, {"Unit", "Rettungsdienst"}, {"Speed", "6 km/h"}}},
        {"ParamedicWithInjured", {{"Name", "Sanit\xE4ter mit Verletztem"}, {"Unit", "Rettungsdienst"}}},
        {"Doctor", {{"Name", "Notarzt"}, {"Unit", "Rettungsdienst"}, {"Speed", "5 km/h"}}},
        {"Policeman", {{"Name", "Polizist"}, {"Unit", "Polizei"}, {"Speed", "7 km/h"}}},
        {"PolicemanWithRoadblock",
         {{"Name", "Polizist mit Stra\xDF"
                   "ensperre"},
          {"Unit", "Polizei"}}},
        {"Psychologist", {{"Name", "Polizeipsychologe"}, {"Unit", "Polizei"}, {"Speed", "6 km/h"}}},
        {"Shooter", {{"Name", "SEK-Beamter"}, {"Unit", "Polizei"}, {"Speed", "7 km/h"}}},
        {"Sniper", {{"Name", "Scharfsch\xFCtze"}, {"Unit", "Polizei"}, {"Speed", "6 km/h"}}},
        {"RescueDog", {{"Name", "Rettungshund"}, {"Unit", "Polizei"}, {"Speed", "20 km/h"}}},
        {"RescueDogTrainer", {{"Name", "Hundef\xFChrer"}, {"Unit", "Polizei"}, {"Speed", "6 km/h"}}},
        {"RescueDogTrainerWithDog", {{"Alias", "RescueDogTrainer"}}},
        {"Hydrant", {{"Name", "Standrohr"}}},
        {"Fass", {{"Name", "\xD6lbindemittel"}}},
        {"Schere", {{"Name", "Rettungsschere"}}},
        {"Suchscheinwerfer", {{"Name", "Suchscheinwerfer"}}},
    };
    return WriteGameFile("data/database/kv2.kdb", KdbBytes(sections));
}

} // namespace

// The steps run in order and stop at the first that fails, so the database is not written when a
// picture could not be. Files already saved stay on disk. The message is the same for all three
// steps, and error may be null.
bool WriteBaseDialogs(std::string* error) {
    if (CarDialogPictures() && PlaneDialogPictures() && UnitDatabase())
        return true;
    if (error)
        *error = "cannot write the base dialogs' pictures or the unit database";
    return false;
}

} // namespace kv2w
