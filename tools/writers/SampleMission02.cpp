/*
 * Builds a level in memory and writes it to disk with the object, house, person and vehicle types
 * it names, its map picture, voice tones and briefing. WriteMission02Sample drives this: types
 * first, then the level, picture, tones and text, and a failed step does not stop the later ones.
 * Records point to their types by category and name, so a name changed in Mission02Level must
 * change in WriteMission02Types too. Mission02BlockBytes stands apart from the files: it fills a
 * CMission02 and lets that class save itself into memory.
 */
#include "writers/SampleMission02.h"

#include "writers/Canvas.h"
#include "writers/HouseTypeWriter.h"
#include "writers/ObjectTypeWriter.h"
#include "writers/PersonTypeWriter.h"
#include "writers/SampleMissionParts.h"
#include "writers/SampleTypes.h"
#include "writers/TiledLevel.h"
#include "writers/TypeWriterCommon.h"
#include "writers/WaveWriter.h"
#include "writers/WriterFile.h"

#include "Mission/Mission02.h"
#include "Platform/FileSystem.h"
#include "Platform/Stream.h"

#include <cmath>

namespace kv2w {

namespace {

// With tiles counted as 64 by 16, the scale MapPicture uses, the level measures 3840 by 2560.
constexpr int16_t kColumns = 60;
constexpr int16_t kRows = 160;
// The bay above this line, the town below it.
constexpr int kShoreY = 1570;
constexpr int32_t kGrass = 1, kAsphalt = 2, kGravel = 3;
// The yachts reach the pier here (they sail down-right, direction 6).
constexpr int kPierX = 2920;

// The tests run from the shore downwards and the first match wins, so their order is part of the
// result.
int32_t TileAt(int x, int y) {
    // This is only the ground of the bay; the water itself comes from the liquid polygon in
    // Mission02Level, which ends at the same line.
    if (y < kShoreY)
        return kGravel;
    // The quay: a strip 120 deep that starts 200 left of the pier, so (2721, 1600) is asphalt and
    // (2720, 1600) falls through to grass.
    if (y < kShoreY + 120 && x > kPierX - 200)
        return kAsphalt;
    // The town road covers y 1861 to 1939; both limits are exclusive.
    if (std::abs(y - 1900) < 40)
        return kAsphalt;
    return kGrass;
}

// A white hull with a cabin.
GraphicWriter Hull() {
    return Frames(120, 44, 1, [](int, int x, int y) -> uint16_t {
        // 119 and 43 are the last column and row of the 120 by 44 picture and must follow its
        // size.
        if (x == 0 || y == 0 || x == 119 || y == 43)
            return Argb4(15, 2, 2, 3);
        // The cabin fills columns 41 to 79 and rows 1 to 19, since row 0 has already gone to the
        // rim.
        if (x > 40 && x < 80 && y < 20)
            return Argb4(15, 6, 8, 12);
        return Argb4(15, 15, 15, 15);
    });
}

// A red burst that grows over twelve frames.
GraphicWriter Burst() {
    return Frames(140, 140, 12, [](int f, int x, int y) -> uint16_t {
        // The radius runs from 8 in frame 0 to 68.5 in frame 11, just inside the half width of 70;
        // more frames or faster growth would cut the burst off at the edge. Doubling dy makes it
        // half as high as it is wide.
        const double r = 8.0 + 5.5 * f, dx = x - 70.0, dy = (y - 70.0) * 2.0;
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d > r)
            return 0;
        return d > r * 0.5 ? Argb4(13, 14, 3, 0) : Argb4(15, 15, 12, 3);
    });
}

// The child ids 5 and 6 are those WriteMission02Types gives the children of the "Yacht01" type;
// keep both places in step.
ObjectRecord Yacht(const std::string& name, int x, int y) {
    ObjectRecord r = Placed(name, "Misc", "Yacht01", x, y);
    // The sail and the flag; the mission hides them while the yacht lies out at sea.
    r.children = {{5, 1, 0, 1}, {6, 1, 0, 1}};
    return r;
}

// Takes the defaults of LevelCivilian and replaces type and height, so the soldier can be made
// here as well.
PersonRecord Person(const std::string& name, const std::string& type, int x, int y, int height) {
    PersonRecord p = LevelCivilian(name, x, y, false);
    p.type = type;
    p.height = height;
    return p;
}

bool MapPicture() {
    Canvas map(150, 110, 0xFF2E6B2Eu);
    // World to picture scale: the shore at 1570 * 110 / 2560 = 67.46 becomes row 67, as the casts
    // to int cut the fraction off.
    const double sx = 150.0 / (kColumns * 64), sy = 110.0 / (kRows * 16);
    map.Fill(0, 0, 150, int(kShoreY * sy), 0xFF204A90u);
    map.Fill(int((kPierX - 40) * sx), int((kShoreY - 40) * sy), int((kPierX + 40) * sx), int((kShoreY + 20) * sy),
             0xFF8A6A40u);
    const int hx = int(kMission02HouseX * sx), hy = int(kMission02HouseY * sy);
    map.Fill(hx - 3, hy - 2, hx + 3, hy + 2, 0xFFC0A070u);
    return map.Rim(0xFF000000u).Save("level/mission02_map.tga");
}

} // namespace

LevelFile Mission02Level() {
    LevelFile level = TiledLevel(kColumns, kRows, TileAt);
    const int16_t w = kColumns * 64, s = kShoreY;
    // The same rectangle goes in twice, as a named zone with its surface names and as the liquid.
    // Change both together, along with kShoreY, or zone, water and ground tiles no longer meet.
    level.vobjects.push_back({1, "Bucht", {{0, 0}, {w, 0}, {w, s}, {0, s}}, "Stein", "Wasser", "Wasser"});
    level.liquids.push_back({2, "Bucht", 2, 0, 0, {{0, 0}, {w, 0}, {w, s}, {0, s}}});

    // "yacht_a" lies at (400, 300) and "yacht_b" at (250, 360). Both passengers stand on the
    // first, 20 to either side of its position and raised by 8, while the people on land have
    // height 0.
    const int yx = kMission02YachtX, yy = kMission02YachtY;
    level.objects.push_back(Yacht("yacht_a", yx, yy));
    level.objects.push_back(Yacht("yacht_b", yx - 150, yy + 60));
    level.persons.push_back({0, Person("the_bitch", "Civil - Woman1", yx + 20, yy, 8)});
    level.persons.push_back({0, Person("the_rich_guy", "Civil - Man1", yx - 20, yy, 8)});

    HouseRecord house;
    house.name = "the_house";
    house.typeName = "Soldatenhaus";
    house.position = {kMission02HouseX, kMission02HouseY};
    level.houses.push_back(house);
    // In the back part of the house, out of sight.
    for (const auto& [name, type] : {std::pair{"the_man", "Soldat"}, std::pair{"the_child", "Civil - Child"}}) {
        PersonRecord p = Person(name, type, kMission02HouseX, kMission02HouseY, 0);
        // The level has one house, the first in level.houses; a house pushed before it would take
        // over this number.
        p.house = 0;
        p.houseDoor = kMission02SoldierDoor;
        p.door = kMission02SoldierDoor;
        level.persons.push_back({0, p});
    }
    // The names are made from "0" and one digit, which keeps two digits for up to nine women.
    const int women[3][2] = {{2000, 1980}, {2300, 2100}, {900, 2000}};
    for (int i = 0; i < 3; ++i)
        level.persons.push_back(
            {0, Person("check_bitch_0" + std::to_string(i + 1), "Civil - Woman1", women[i][0], women[i][1], 0)});

    PathRecord path;
    path.name = "the_path_0";
    // The path starts 10 below the shore line, at (2920, 1580), crosses the quay to y 1680 and
    // ends on the grass at (2780, 1770).
    path.points = {{int16_t(kPierX), int16_t(kShoreY + 10)},
                   {int16_t(kPierX), int16_t(kShoreY + 110)},
                   {int16_t(kPierX - 140), int16_t(kShoreY + 200)}};
    // One value for each of the three points; add one with every new point.
    path.values = {0, 0, 0};
    level.paths.push_back(path);

    SetMissionLevelSettings(level.settings, 1600, 1900, 1900, "Bucht", 15);
    // Collected last, because the lists are made from the records present at this moment; a record
    // added later would be left out.
    level.types = TypeListsOf(level);
    return level;
}

bool WriteMission02Types(std::string_view gameDir) {
    ObjectTypeFile yacht = Thing("Misc", "Yacht01", 56, 20, Hull());
    for (int id : {5, 6}) {
        ObjectChild child;
        child.id = id;
        child.category = "Misc";
        child.name = id == 5 ? "Yacht01Child05" : "Yacht01Child06";
        // The children sit 20 left and 20 right of the yacht's position and 30 above it, as y
        // grows downwards.
        child.offset = {int16_t(id == 5 ? -20 : 20), -30};
        yacht.children.push_back(child);
    }
    // Equals the highest child id used above.
    yacht.idCounter = 6;
    ObjectTypeFile types[] = {
        yacht,
        Thing("Misc", "Yacht01Child05", 2, 1, RimBox(26, 40, Argb4(15, 15, 15, 13))),
        Thing("Misc", "Yacht01Child06", 2, 1, RimBox(14, 10, Argb4(15, 13, 1, 1))),
        Thing("Explosions", "MI02Special", 6, 3, Burst()),
    };
    // Each call stands left of "&& ok", so the remaining types are still written after a failure
    // and the result stays false.
    bool ok = true;
    for (const ObjectTypeFile& type : types)
        ok = WriteObjectType(gameDir, type) && ok;
    // Door 0 the front room, door 1 the back room where the soldier holds out; the entering
    // person is placed from the doorstep inwards.
    HouseTypeFile house = SampleHouse("Soldatenhaus", 200, 100, Argb4(15, 11, 10, 8), "Stein", 2);
    // The two rooms meet at y 0: the front one reaches from 0 to 52, the back one from -48 to 0.
    house.doors[0].polygon = RectPolygon(-98, 0, 98, 52);
    house.doors[1].polygon = RectPolygon(-98, -48, 98, 0);
    // The back room's door is its side of the inner wall: a person in there walks to it
    // to leave, and one sent in is put there.
    house.doors[1].point.y = -8;
    house.entranceDir = 0;
    ok = WriteHouseType(gameDir, house) && ok;
    ok = WritePersonType(gameDir, SamplePerson("Soldat", Argb4(15, 4, 6, 2), {}, -1)) && ok;
    ok = WritePersonType(gameDir, SamplePerson("Civil - Child", Argb4(15, 15, 12, 4), {}, -1)) && ok;
    ok = WriteCarType(gameDir, PoliceHelicopter()) && ok;
    return ok;
}

bool WriteMission02Sample(std::string* error) {
    bool ok = WriteMission02Types(Platform::GetCurrentDirGame());
    ok = SaveBytes("level/mission02.klf", LevelBytes(Mission02Level())) && ok;
    ok = MapPicture() && ok;
    const char* const voices[] = {"audio/voice/messages/WillFrauSprechen1.wav",
                                  "audio/voice/messages/FrauHolen1.wav",
                                  "audio/voice/messages/FrauYacht1.wav",
                                  "audio/voice/messages/BestimmtYacht1.wav",
                                  "audio/voice/messages/KommeMit1.wav",
                                  "audio/voice/messages/LegenSieAn1.wav",
                                  "audio/voice/hints/Psychologe1.wav",
                                  "audio/voice/hints/Hubschrauber1.wav",
                                  "audio/voice/hints/M02_Frau.wav"};
    ok = WriteMissionTones(voices, 260.0, 60.0) && ok;
    // The literal is broken after \xE4 because the next letter, "f", is a hex digit and would be
    // read as part of the escape.
    ok = WriteGameFile("data/briefing/2.txt",
                       "Elitesoldat bedroht seine Familie!\r\n\r\nEin Elitesoldat hat sich in seinem Haus "
                       "verschanzt und droht, seiner Familie etwas anzutun. Schicken Sie einen Psychologen, "
                       "finden Sie heraus, was er will, und halten Sie Ihre Einsatzkr\xE4"
                       "fte aus dem Haus fern.\r\n") &&
         ok;
    // The caller may pass null for error; the message is the same whichever step failed.
    if (!ok && error)
        *error = "cannot write mission 2's level";
    return ok;
}

std::vector<uint8_t> Mission02BlockBytes(int32_t childA, int32_t childB, bool threat, bool withTrailer) {
    CMission02 mission;
    mission.m_iTicks = 2000;
    mission.m_iYachtAChild = childA;
    mission.m_iYachtBChild = childB;
    mission.m_iYachtState = 2;
    mission.m_iThreatCountdown = 4000;
    mission.m_bThreatCarriedOut = threat ? 1 : 0;
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    mission.Save(out);
    std::vector<uint8_t> bytes = sink.Data();
    // Cutting from the end relies on the trailer being the last thing Save writes and on its
    // length of 10 bytes; a field added to it changes this number.
    if (!withTrailer)
        bytes.resize(bytes.size() - 10); // marker, version and the two flags
    return bytes;
}

} // namespace kv2w
