/*
 * Builds playable levels in memory as LevelFile values and saves one of them with the pictures it
 * needs. SampleLevel lays the ground by handing TileAt to TiledLevel, then adds streets, pond,
 * buildings, paths, people, cars and settings at fixed coordinates. BusyLevel starts from that
 * result and swaps houses, objects, persons and cars for crowds, while SmallSampleLevel is filled
 * from nothing. Each builder makes the type lists last, from the finished records.
 * WriteSampleLevel saves only SampleLevel's result; TileSheet paints the cells whose numbers
 * TileAt returns, so the two must change together.
 */
#include "writers/SampleLevel.h"

#include "writers/Pictures.h"
#include "writers/Sample.h"
#include "writers/SampleOverview.h"
#include "writers/TiledLevel.h"
#include "writers/WriterFile.h"

#include <cmath>
#include <cstdlib>

namespace kv2w {

namespace {

// A column is 64 map units wide and a row 16 high, so the map measures 40 * 64 = 2560 by 120 * 16
// = 1920. The fixed coordinates below are chosen for that size, and the streets cross at its
// centre.
constexpr int16_t kColumns = 40;
constexpr int16_t kRows = 120;
// The two streets: one across at y = 960, one down at x = 1280.
constexpr int kStreetY = 960;
constexpr int kStreetX = 1280;
constexpr int kStreetHalf = 48;
// Tile numbers of the sheet.
constexpr int32_t kGrass = 1, kAsphalt = 2, kPavement = 3, kWater = 4;

// The tiles, the scenery outline and the liquid area all take this one ring, so they keep the same
// shape when a corner moves.
const Ring kPond = {{150, 1450}, {650, 1420}, {780, 1620}, {700, 1820}, {200, 1840}, {110, 1650}};

// Even-odd test: counts the edges crossed by a ray from the point towards larger x, and an odd
// count means inside. For (400, 1600) in the pond the crossings lie at x = 120 and x = 767; only
// the second is to the right, so the point is inside.
bool InRing(const Ring& ring, int x, int y) {
    bool inside = false;
    // j trails i by one and starts at the last corner, which closes the ring without repeating a
    // corner. An empty ring never enters the loop and gives false.
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const SPoint16 a = ring[i], b = ring[j];
        // An edge counts only if its ends lie on different sides of y, so horizontal edges drop
        // out and the division never meets a zero. A corner exactly at y belongs to one side only
        // and is not counted twice.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / double(b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

int32_t TileAt(int x, int y) {
    const int dx = std::abs(x - kStreetX), dy = std::abs(y - kStreetY);
    // Asphalt is tested before pavement so that neither street's pavement runs across the other
    // street: (1340, 700) is 60 from the centre line and becomes pavement, but (1340, 960) stays
    // asphalt.
    if (dx < kStreetHalf || dy < kStreetHalf)
        return kAsphalt;
    if (dx < kStreetHalf + 32 || dy < kStreetHalf + 24)
        return kPavement;
    if (InRing(kPond, x, y))
        return kWater;
    return kGrass;
}

// The sheet: 140 cells of 62 x 32 pixels in a one-pixel frame, 63 across and 33 down.
std::string TileSheet() {
    std::vector<uint8_t> palette(768, 0);
    auto colour = [&](int i, int r, int g, int b) {
        palette[3 * i] = uint8_t(r), palette[3 * i + 1] = uint8_t(g), palette[3 * i + 2] = uint8_t(b);
    };
    colour(1, 70, 130, 50);   // grass
    colour(2, 80, 160, 60);   // lighter grass
    colour(3, 90, 90, 95);    // asphalt
    colour(4, 110, 110, 115); // asphalt grain
    colour(5, 170, 165, 150); // pavement
    colour(6, 140, 135, 125); // pavement joints
    colour(7, 40, 80, 150);   // water
    colour(8, 60, 110, 180);  // water ripple
    colour(9, 20, 20, 20);    // frame
    std::vector<uint8_t> pixels(640 * 480, 9);
    // Paints one cell; shade gets coordinates inside the cell and returns a palette index. Tile 4
    // is row 0, column 4, so its pixels start at x = 63 * 4 + 1 = 253, y = 1. Cells never painted
    // keep the frame colour.
    auto cell = [&](int tile, auto shade) {
        const int row = tile / 10, column = tile % 10;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 62; ++x)
                pixels[size_t(33 * row + 1 + y) * 640 + size_t(63 * column + 1 + x)] = uint8_t(shade(x, y));
    };
    cell(kGrass, [](int x, int y) { return (x * 7 + y * 13) % 11 == 0 ? 2 : 1; });
    cell(kAsphalt, [](int x, int y) { return (x * 5 + y * 3) % 17 == 0 ? 4 : 3; });
    cell(kPavement, [](int x, int y) { return x % 16 == 0 || y % 8 == 0 ? 6 : 5; });
    cell(kWater, [](int x, int y) { return (x + 2 * y) % 9 == 0 ? 8 : 7; });
    return PcxBytes(640, 480, pixels.data(), palette.data());
}

// A liquid layer picture: soft waves in two blues.
std::string LiquidPicture(int layer) {
    std::vector<uint32_t> pixels(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // w stays between 0 and 1, so blue runs from 150 to 230 and green from 90 to 150, and
            // neither spills into its neighbour's bits. The layer shifts the phase, which makes
            // the two layers differ.
            const double w = 0.5 + 0.5 * std::sin((x + layer * 7) * 0.2) * std::cos((y + layer * 3) * 0.3);
            const uint32_t b = uint32_t(150 + 80 * w), g = uint32_t(90 + 60 * w);
            pixels[size_t(y) * 64 + size_t(x)] = 0xFF000000u | (40u << 16) | (g << 8) | b;
        }
    return TgaBytes(64, 64, pixels.data());
}

// path is an index into the level's paths, or -1 for a person who follows none. Callers override
// role or direction afterwards where they need another value.
PersonRecord Walker(const std::string& name, const std::string& type, int path, int16_t x, int16_t y) {
    PersonRecord p;
    p.name = name;
    p.type = type;
    p.path = path;
    p.drawX = x;
    p.drawY = y;
    p.role = 2;
    p.direction = 4;
    return p;
}

} // namespace

LevelFile SampleLevel() {
    LevelFile level = TiledLevel(kColumns, kRows, TileAt);

    // Streets: the road graph (joined where they cross) and the scenery that marks them.
    level.edges.push_back({1, "Hauptstrasse", {{40, kStreetY}, {2520, kStreetY}}, {1, 1}});
    level.edges.push_back({1, "Querstrasse", {{kStreetX, 40}, {kStreetX, 1880}}, {1, 1}});
    const int16_t sy = kStreetY, sx = kStreetX, h = kStreetHalf;
    // The outline spans y 912 to 1008 (960 less and plus 48), the band that TileAt paints as
    // asphalt.
    level.vobjects.push_back(
        {1,
         "Strasse quer",
         {{0, int16_t(sy - h)}, {2560, int16_t(sy - h)}, {2560, int16_t(sy + h)}, {0, int16_t(sy + h)}},
         "Stein",
         "Strasse",
         "Strasse"});
    level.vobjects.push_back(
        {1,
         "Strasse laengs",
         {{int16_t(sx - h), 0}, {int16_t(sx + h), 0}, {int16_t(sx + h), 1920}, {int16_t(sx - h), 1920}},
         "Stein",
         "Strasse",
         "Strasse"});
    level.vobjects.push_back({1, "Teich", kPond, "Stein", "Wasser", "Wasser"});
    level.vobjects.push_back(
        {1, "Wiese", {{1500, 1300}, {2300, 1300}, {2300, 1800}, {1500, 1800}}, "Holz", "Wiese", ""});
    level.liquids.push_back({2, "Teich", 2, 0, 0, kPond});
    // A rectangle round the whole pond, 10 to 40 units beyond its outermost corners; it does not
    // follow kPond by itself.
    level.atmos.push_back({0, "Wasserrauschen", 1, {{100, 1400}, {820, 1400}, {820, 1880}, {100, 1880}}});

    // Houses beside the streets, trees and a barrel.
    auto house = [](const std::string& name, const std::string& type, int16_t x, int16_t y) {
        HouseRecord r;
        r.name = name;
        r.typeName = type;
        r.position = {x, y};
        return r;
    };
    level.houses = {house("Wohnhaus Nord", "Wohnhaus", 700, 780), house("Lager Nord", "Lagerhalle", 1900, 760),
                    house("Wohnhaus Sued", "Wohnhaus", 1900, 1160), house("Lager Sued", "Lagerhalle", 700, 1180)};
    auto thing = [](const std::string& name, const std::string& category, const std::string& type, int16_t x,
                    int16_t y) {
        ObjectRecord r;
        r.name = name;
        r.category = category;
        r.typeName = type;
        r.position = {x, y};
        return r;
    };
    level.objects = {thing("Baum 1", "Nature", "Baum", 400, 600), thing("Baum 2", "Nature", "Baum", 1000, 560),
                     thing("Baum 3", "Nature", "Baum", 2200, 1500), thing("Baum 4", "Nature", "Baum", 1650, 1650),
                     thing("Fass", "Misc", "Fass", 1500, 860)};

    // Paths: the pavements that civilians walk, and traffic both ways along the main
    // street and down the cross street (lanes on the right-hand side).
    PathRecord pavement;
    pavement.name = "Gehweg Nord";
    pavement.closed = 1;
    pavement.points = {{900, 860}, {1180, 860}, {1180, 600}, {900, 600}};
    pavement.values = {1, 1, 1, 1};
    // Copied for its remaining fields; name, closing flag, points and values are replaced, with
    // one value for each point again.
    PathRecord pavement2 = pavement;
    pavement2.name = "Gehweg Sued";
    pavement2.closed = 0;
    pavement2.points = {{1380, 1060}, {1700, 1060}, {2300, 1060}};
    pavement2.values = {1, 1, 1};
    auto traffic = [](const std::string& name, Ring points, int32_t interval) {
        PathRecord p;
        p.name = name;
        p.traffic = 1;
        p.types = {{"Civil - Car1", 1}};
        // The values must be sized before points is moved from, since the ring can no longer be
        // relied on for its size afterwards.
        p.values.assign(points.size(), 24);
        p.points = std::move(points);
        p.interval = interval;
        p.speed = 5;
        return p;
    };
    // The order fixes the indices that persons refer to: 0 and 1 are the pavements, 2 to 4 the
    // traffic. The main street needs two paths with the same ends in opposite order, one for each
    // direction.
    level.paths = {pavement, pavement2, traffic("Verkehr Ost", {{40, kStreetY}, {2520, kStreetY}}, 6),
                   traffic("Verkehr West", {{2520, kStreetY}, {40, kStreetY}}, 8),
                   traffic("Verkehr Sued", {{kStreetX, 40}, {kStreetX, 1880}}, 10)};

    // The walkers are placed on points of their own path: the first and third corners of path 0
    // and the start of path 1.
    level.persons.push_back({0, Walker("Spaziergaenger", "Civil - Man1", 0, 900, 860)});
    level.persons.push_back({0, Walker("Spaziergaengerin", "Civil - Woman1", 0, 1180, 600)});
    level.persons.push_back({0, Walker("Rentner", "Civil - OldMan", 1, 1380, 1060)});
    PersonRecord gazer = Walker("Schaulustige", "Civil - Mother", -1, 1000, 1150);
    gazer.role = 1;
    level.persons.push_back({0, gazer});

    CarRecord parked;
    parked.name = "Parkendes Auto";
    parked.type = "Civil - Car1";
    parked.x = 1500;
    parked.y = 1010;
    parked.mode = 1;
    parked.direction = 4;
    level.cars.push_back(parked);

    // Repeats the name and position of the standing person above, so move both together.
    level.gazerTargets.push_back({3, "Schaulustige", 1000, 1150, 80});
    // The first two lie on path points, the second corner of path 0 and the middle point of path
    // 1; the third lies inside the pond.
    level.waitPoints.push_back({4, "Ampel", 1180, 860, 30, 4, 0, -1, ""});
    level.waitPoints.push_back({4, "Bank", 1700, 1060, 30, 6, 4, 8, ""});
    level.waitPoints.push_back({4, "Hinweis Teich", 450, 1630, 200, 0, 3, -1, "Am Teich ist es ruhig."});
    SpotRecord hydrant;
    hydrant.name = "Hydrant";
    hydrant.kind = 0;
    hydrant.x = 1340;
    hydrant.y = 1030;
    hydrant.radius = 20;
    SpotRecord lot = hydrant;
    lot.name = "Stellplatz";
    lot.kind = 1;
    lot.x = 1600;
    lot.y = 880;
    lot.radius = 60;
    level.spots = {hydrant, lot};

    // The arrivals enter at y = 960 + 24 = 984, in the lower half of the street across, and drive
    // in 200 units, which clears the 120 mentioned below.
    LevelSettings& s = level.settings;
    s.cameraX = 1280;
    s.cameraY = 960;
    s.camera2X = 700;
    s.camera2Y = 1600;
    // Vehicles drive in further than the 120 units round the entry point that keep the
    // next one waiting.
    for (auto& arrival : s.arrivals)
        arrival = {20, kStreetY + 24, 200, 4};
    SetSampleOverview(s);
    s.text = "Beispielstadt";
    s.startHour = 14;
    s.clockRuns = 1;
    // Stays behind the last record added, because the lists are made from the level as it is now.
    level.types = TypeListsOf(level);
    return level;
}

// Keeps the sample's ground, streets, pond, paths, spots and wait points and replaces what stands
// on them. Only the camera changes among the settings.
LevelFile BusyLevel() {
    LevelFile level = SampleLevel();
    level.houses.clear();
    level.objects.clear();
    level.persons.clear();
    level.cars.clear();
    level.gazerTargets.clear();
    // Positions spread over the screen by a fixed scramble, so the picture is the same every run.
    auto spread = [](int i, int salt, int range) { return (i * 7919 + salt * 104729 + i * i * 31) % range; };
    // Turns a point on the crowded screen into a map position, so the whole crowd moves with
    // kBusyLeft and kBusyTop.
    auto at = [](int x, int y) { return SPoint16{int16_t(kBusyLeft + x), int16_t(kBusyTop + y)}; };
    for (int i = 0; i < 40; ++i) {
        HouseRecord h;
        h.name = "Haus " + std::to_string(i);
        h.typeName = i % 3 ? "Wohnhaus" : "Lagerhalle";
        // Eight houses to a row, five rows: house 39 is column 7, row 4, at (935, 720) on the
        // screen and (1335, 1020) on the map.
        h.position = at(60 + (i % 8) * 125, 120 + (i / 8) * 150);
        level.houses.push_back(h);
    }
    for (int i = 0; i < 150; ++i) {
        ObjectRecord o;
        o.name = "Baum " + std::to_string(i);
        o.category = "Nature";
        o.typeName = "Baum";
        // The salt gives x and y separate sequences. Tree 0 gets 104729 % 1024 = 281 and 209458 %
        // 740 = 38, so it stands at (281, 78) on the screen. With these counts the sums stay
        // positive and within an int, so the remainder is never negative.
        o.position = at(spread(i, 1, 1024), 40 + spread(i, 2, 740));
        level.objects.push_back(o);
    }
    // Ten rounds of pavement for the walkers.
    const size_t firstPath = level.paths.size();
    // Closed rectangles of 160 x 280, five across and two down. Steps of 190 and 360 keep them
    // apart. They follow the sample's own paths, hence firstPath in the walkers' indices.
    for (int k = 0; k < 10; ++k) {
        PathRecord round;
        round.name = "Runde " + std::to_string(k);
        round.closed = 1;
        const SPoint16 a = at(40 + (k % 5) * 190, 80 + (k / 5) * 360);
        round.points = {
            a, {int16_t(a.x + 160), a.y}, {int16_t(a.x + 160), int16_t(a.y + 280)}, {a.x, int16_t(a.y + 280)}};
        round.values = {1, 1, 1, 1};
        level.paths.push_back(round);
    }
    const char* const types[] = {"Firefighter",  "Paramedic",      "Doctor",         "Policeman",
                                 "Civil - Man1", "Civil - Woman1", "Civil - OldMan", "Civil - Mother",
                                 "Mafioso",      "MafiosoWithGun", "RescueDog"};
    // Even numbers walk. i / 2 deals walkers over the ten rounds and i / 20 moves on one corner
    // after each deal: person 46 gets round 3 and corner 2. As 11 is odd, walkers and standing
    // persons both go through all the types.
    for (int i = 0; i < 200; ++i) {
        const bool walks = i % 2 == 0;
        const int k = (i / 2) % 10;
        const SPoint16 p = walks ? level.paths[firstPath + size_t(k)].points[size_t(i / 20 % 4)]
                                 : at(spread(i, 3, 1000), 30 + spread(i, 4, 730));
        PersonRecord r =
            Walker("Person " + std::to_string(i), types[i % 11], walks ? int(firstPath) + k : -1, p.x, p.y);
        // The same corner index as the start position, so a walker's path point and place agree.
        r.pathPoint = i / 20 % 4;
        r.direction = uint8_t(i % 16);
        level.persons.push_back({0, r});
    }
    for (int i = 0; i < 100; ++i) {
        CarRecord c;
        c.name = "Auto " + std::to_string(i);
        c.type = i % 4 == 0 ? "F101" : i % 4 == 1 ? "Civil - Car1" : i % 4 == 2 ? "F201" : "F301";
        const SPoint16 p = at(spread(i, 5, 1000), 40 + spread(i, 6, 720));
        c.x = p.x;
        c.y = p.y;
        c.mode = 1;
        c.direction = uint8_t(i % 16);
        level.cars.push_back(c);
    }
    // The middle of the 1024 x 768 screen, (912, 684) on the map.
    level.settings.cameraX = kBusyLeft + 512;
    level.settings.cameraY = kBusyTop + 384;
    // The copy still holds the lists made for the sample's own records, so they are made anew for
    // the crowd.
    level.types = TypeListsOf(level);
    return level;
}

// The version is only stored here; the records are the same whatever its value.
LevelFile SmallSampleLevel(int32_t version) {
    LevelFile level;
    level.version = version;
    level.columns = 20;
    level.rows = 41;
    // The count must equal columns times rows, 820 tiles.
    level.tiles.assign(20 * 41, 7);
    level.tiles[3] = 0;
    HouseRecord house;
    house.name = "Haus";
    house.typeName = "Wohnhaus";
    house.position = {300, 300};
    level.houses = {house};
    ObjectRecord tree;
    tree.name = "Baum";
    tree.category = "Nature";
    tree.typeName = "Baum";
    tree.position = {600, 200};
    level.objects = {tree};
    PersonRecord walker;
    walker.name = "Geher";
    walker.type = "Civil - Man1";
    walker.drawX = 500;
    walker.drawY = 500;
    walker.role = 2;
    // Copies the walker, so both persons share the position (500, 500).
    PersonRecord gangster = walker;
    gangster.name = "Gauner";
    gangster.type = "Mafioso";
    gangster.role = 4;
    level.persons = {{0, walker}, {4, gangster}};
    CarRecord car;
    car.name = "Auto";
    car.type = "Civil - Car1";
    car.x = 700;
    car.y = 500;
    level.cars = {car};
    // These records are filled by position, so their values must follow the order in which the
    // fields are declared.
    level.edges = {{1, "Strasse", {{0, 400}, {1000, 400}}, {1, 1}}};
    level.paths = {{1, "Weg", 1, 0, {}, {{100, 100}, {200, 100}}, {}, 10, 6}};
    level.gazerTargets = {{3, "Gaffer", 400, 400, 50}};
    level.vobjects = {{1, "Wasser", {{800, 100}, {900, 100}, {900, 200}, {800, 200}}, "Stein", "Wasser", ""}};
    level.liquids = {{2, "Teich", 3, 0, 0, {{800, 100}, {840, 100}, {840, 140}, {800, 140}}}};
    level.atmos = {{0, "Rauschen", 2, {{0, 0}, {200, 0}, {200, 200}, {0, 200}}}};
    level.spots = {{2, "Hydrant", 0, 50, 60, 10, {}}};
    level.waitPoints = {{4, "Halt", 150, 100, 20, 5, 0, -1, ""}};
    level.settings.cameraX = 1000;
    level.settings.cameraY = 900;
    level.settings.startHour = 9;
    level.settings.startMinute = 30;
    level.settings.timeScale = 120;
    level.settings.tintColor = 0x123456;
    level.settings.rainDrops = 30;
    level.types = TypeListsOf(level);
    return level;
}

// Each save stands before "&& ok", so a failure does not stop the later files from being tried,
// and one failure is enough to return false. error may be null and is set only on failure.
bool WriteSampleLevel(std::string* error) {
    bool ok = SaveBytes("level/sample.klf", LevelBytes(SampleLevel()));
    const std::string sheet = TileSheet();
    ok = SaveBytes("Background/Back0001.pcx", std::vector<uint8_t>(sheet.begin(), sheet.end())) && ok;
    for (int kind = 1; kind <= 5; ++kind)
        for (int layer = 0; layer < 2; ++layer) {
            // The picture depends on the layer alone, so all five kinds get the same pair; kind 2,
            // layer 1 becomes "misc/liquid2b.tga".
            const std::string tga = LiquidPicture(layer);
            const std::string name = "misc/liquid" + std::to_string(kind) + (layer ? "b" : "a") + ".tga";
            ok = SaveBytes(name, std::vector<uint8_t>(tga.begin(), tga.end())) && ok;
        }
    if (!ok && error)
        *error = "cannot write the sample level";
    return ok;
}

} // namespace kv2w
