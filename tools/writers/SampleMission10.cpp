/*
 * Writes mission 10's lorry, gas, tarpaulin and house types, its level, map picture, tones and
 * texts, and builds a savegame block for it in memory. WriteMission10Sample runs the disk steps in
 * turn and joins their results. Records in the level name their types by string, and persons name
 * their escape way by its position in the path list, so both kinds of reference must be kept in
 * step by hand. Mission10BlockBytes is independent of the files and lets the mission class save
 * itself.
 */
#include "writers/SampleMission10.h"

#include "writers/Canvas.h"
#include "writers/CarTypeWriter.h"
#include "writers/HouseTypeWriter.h"
#include "writers/MissionTextWriter.h"
#include "writers/ObjectTypeWriter.h"
#include "writers/SampleMissionParts.h"
#include "writers/SampleTypes.h"
#include "writers/TiledLevel.h"
#include "writers/TypeWriterCommon.h"
#include "writers/WaveWriter.h"
#include "writers/WriterFile.h"

#include "Mission/Mission10.h"
#include "Platform/FileSystem.h"
#include "Platform/Stream.h"

#include <cstdlib>

namespace kv2w {

namespace {

// With the 64 by 16 units per tile that MapPicture uses, the level measures 3840 by 2560.
constexpr int16_t kColumns = 60;
constexpr int16_t kRows = 160;
constexpr int kRoadY = 1300;
constexpr int32_t kGrass = 1, kAsphalt = 2, kGravel = 3;
constexpr int16_t kParliamentX = 3150, kParliamentY = 850;
// Used for the length of the opening and, less one, for the picture of the opened lorry, so the
// two stay matched when the number changes.
constexpr int kLorryFrames = 4;
// Level path indices.
constexpr int32_t kLorryWay = 0, kFootWay = 1;

// The first match wins. The road and the gravel overlap for y 1241 to 1299, and a point such as
// (3000, 1250) becomes asphalt. From x 3400 on, where the road has ended, the gravel reaches down
// to y 1299.
int32_t TileAt(int x, int y) {
    if (std::abs(y - kRoadY) < 60 && x < 3400)
        return kAsphalt;
    if (x > 2800 && x < 3500 && y > 950 && y < 1300)
        return kGravel;
    return kGrass;
}

bool MapPicture() {
    Canvas map(150, 110, 0xFF2E6B2Eu);
    // Turns level units into pixels. The road's end at x 3400 falls on column 132, and the first
    // lorry, drawn 120 by 60 units around (1500, 1150), covers about columns 56 to 60.
    const double sx = 150.0 / (kColumns * 64), sy = 110.0 / (kRows * 16);
    map.Fill(0, int((kRoadY - 60) * sy), int(3400 * sx), int((kRoadY + 60) * sy), 0xFF707070u);
    map.Fill(int((kParliamentX - 150) * sx), int((kParliamentY - 80) * sy), int((kParliamentX + 150) * sx),
             int((kParliamentY + 80) * sy), 0xFFD0C8B0u);
    for (auto [x, y] :
         {std::pair{kMission10Lorry1X, kMission10Lorry1Y}, std::pair{kMission10Lorry2X, kMission10Lorry2Y}})
        map.Fill(int((x - 60) * sx), int((y - 30) * sy), int((x + 60) * sx), int((y + 30) * sy), 0xFFB0B020u);
    return map.Rim(0xFF000000u).Save("level/mission10_map.tga");
}

Ring Box(int x0, int y0, int x1, int y1) {
    return {
        {int16_t(x0), int16_t(y0)}, {int16_t(x1), int16_t(y0)}, {int16_t(x1), int16_t(y1)}, {int16_t(x0), int16_t(y1)}};
}

// Both lorries differ only in name and place. The type string has to equal the one
// WriteMission10Types gives its vehicle.
CarRecord Lorry(const std::string& name, int x, int y) {
    CarRecord car;
    car.name = name;
    car.type = "Terroristen-LKW";
    car.x = int16_t(x);
    car.y = int16_t(y);
    car.direction = 4;
    car.mode = 1;
    return car;
}

// The lorry's box; its back doors swing open over the frames of the opening.
GraphicWriter LorryPicture(int frames, int shownFrame) {
    return Frames(120, 60, frames, [=](int f, int x, int y) -> uint16_t {
        // With several frames the picture follows the frame being drawn. With a single one f can
        // only be 0, so shownFrame chooses the stage to hold: LorryPicture(1, 3) looks like the
        // last frame of a four-frame opening.
        const int frame = frames == 1 ? shownFrame : f;
        // A dark outline two pixels wide on all four sides; it is tested first, so the door gap
        // never paints over it.
        if (x < 2 || y < 2 || x > 117 || y > 57)
            return Argb4(15, 1, 1, 1);
        // The dark gap grows to the left by six pixels a frame. In frame 0 it covers x 113 to 117,
        // in frame 3 it covers 95 to 117, each time between y 11 and 49.
        if (x > 112 - frame * 6 && y > 10 && y < 50)
            return Argb4(15, 2, 2, 2);
        // The first 30 columns are the light cab at the end opposite the doors; the rest is the
        // yellowish box.
        return x < 30 ? Argb4(15, 12, 12, 12) : Argb4(15, 11, 11, 3);
    });
}

} // namespace

// Assembles house, areas, vehicles, objects, persons and paths. The persons are pushed before the
// paths they refer to, which works because they hold plain indices rather than pointers.
LevelFile Mission10Level() {
    LevelFile level = TiledLevel(kColumns, kRows, TileAt);
    HouseRecord parliament;
    parliament.name = "Parlament";
    parliament.typeName = "Parlament";
    parliament.position = {kParliamentX, kParliamentY};
    level.houses.push_back(parliament);
    // The steps before the door, and the area before the steps where the president is handed over.
    level.vobjects.push_back({1, "Stairs", Box(3000, 950, 3150, 1010), "Stein", "Strasse", "Strasse"});
    // Joins the steps along y 1010, so there is no strip between the two areas. The header's
    // target point (3150, 1150) lies inside it.
    level.vobjects.push_back({1, "Pr\xe4siZiel", Box(2950, 1010, 3350, 1250), "Stein", "Strasse", "Strasse"});

    level.cars.push_back(Lorry("Terroristen1", kMission10Lorry1X, kMission10Lorry1Y));
    level.cars.push_back(Lorry("Terroristen2", kMission10Lorry2X, kMission10Lorry2Y));
    for (auto [name, x, y] : {std::tuple{"Gas1", kMission10Lorry1X, kMission10Lorry1Y},
                              std::tuple{"Gas2", kMission10Lorry2X, kMission10Lorry2Y}}) {
        // One string serves as the object's name and as its type, so "Gas1" and "Gas2" must each
        // exist as a type in "Particle FX". The source sits 40 units above the lorry's point:
        // (1500, 1110) for the first.
        ObjectRecord gas = Placed(name, "Particle FX", name, x, y - 40);
        gas.emitter = 1;
        level.objects.push_back(gas);
    }
    ObjectRecord tarp = Placed("Plane", "Misc", "LKW-Plane", kMission10Lorry2X + 80, kMission10Lorry2Y + 10);
    // Hidden from the start, yet its type still has to be written because the record refers to it.
    tarp.visible = 0;
    level.objects.push_back(tarp);

    PersonRecord president = LevelCivilian("Minister", kMission10PresidentX, kMission10PresidentY, false);
    // Replaces the type LevelCivilian has filled in; the other values of the record are kept.
    president.type = "Civil - OldMan";
    level.persons.push_back({0, president});
    // The last two arguments are separate slots for a path index, with -1 for none. The two at the
    // lorry use the last slot and Terrorist3 the one before it. They stand 20 units to either side
    // of the lorry's point.
    level.persons.push_back(
        {4, LevelGangster("Terrorist1", kMission10Lorry2X - 20, kMission10Lorry2Y, 0, -1, kLorryWay)});
    level.persons.push_back(
        {4, LevelGangster("Terrorist2", kMission10Lorry2X + 20, kMission10Lorry2Y, 0, -1, kLorryWay)});
    // Starts at (2000, 700), which is also the first point of his path; move both together.
    level.persons.push_back({4, LevelGangster("Terrorist3", 2000, 700, 0, kFootWay, -1)});
    // 0: from lorry 2 down to the bottom edge; 1: Terrorist3's long way round to the top left.
    level.paths.push_back({1,
                           "fluchtweg_lkw",
                           0,
                           0,
                           {},
                           {{kMission10Lorry2X, int16_t(kMission10Lorry2Y + 80)}, {2900, 2100}, {3300, 2450}},
                           {},
                           10,
                           6});
    // Pushed second and therefore index 1, the value of kFootWay. Another path put in front of
    // these two would send the terrorists along the wrong ways.
    level.paths.push_back(
        {1, "fluchtweg_fuss", 0, 0, {}, {{2000, 700}, {1200, 500}, {600, 300}, {150, 150}}, {}, 10, 6});

    SetMissionLevelSettings(level.settings, 700, 1300, kRoadY, "Regierungsviertel", 11);
    // Comes last because the lists are derived from what the level holds at this moment.
    level.types = TypeListsOf(level);
    return level;
}

// Takes stock types from the sample helpers, changes what the mission needs and writes each one,
// going on after a failure.
bool WriteMission10Types(std::string_view gameDir) {
    CarTypeFile lorry = SampleVehicle("Terroristen-LKW", Argb4(15, 11, 11, 3), Argb4(15, 12, 12, 12), 2, 2.0f, -1);
    Animation opening{"OPENING", {}}, open{"OPEN", {}};
    // All 16 directions get the same picture, so the lorry looks alike whichever way it faces. The
    // two animations that SampleVehicle supplies show the closed box, "OPENING" runs through the
    // four frames and "OPEN" holds the last one.
    for (int d = 0; d < 16; ++d) {
        lorry.animations[0].directions[d] = LorryPicture(1, 0);
        lorry.animations[1].directions[d] = LorryPicture(1, 0);
        opening.directions[d] = LorryPicture(kLorryFrames, 0);
        open.directions[d] = LorryPicture(1, kLorryFrames - 1);
    }
    // Appended only after their directions are filled, since push_back stores a copy.
    lorry.animations.push_back(opening);
    lorry.animations.push_back(open);
    bool ok = WriteCarType(gameDir, lorry);

    // The gas: a slow greenish cloud.
    ObjectTypeFile gas;
    gas.category = "Particle FX";
    gas.name = "Gas1";
    gas.footprint = RectPolygon(-2, -1, 2, 1);
    gas.emitter.particles = 150;
    gas.emitter.lifetime = 3000;
    gas.emitter.rate = 40;
    gas.emitter.areaX = gas.emitter.areaY = 30;
    // The top byte is the alpha. It falls from 0x90 to 0 while the size grows from 10 to 40, so a
    // particle thins out as it spreads instead of vanishing at once.
    gas.emitter.startColor = 0x9060C040;
    gas.emitter.endColor = 0x00408020;
    gas.emitter.velY = -0.1f;
    gas.emitter.spreadX = gas.emitter.spreadY = 0.3f;
    gas.emitter.startSize = 10;
    gas.emitter.endSize = 40;
    gas.emitter.blend = 1;
    ok = WriteObjectType(gameDir, gas) && ok;
    // The same record is written a second time under the other name, so a change to the settings
    // above reaches both gases.
    gas.name = "Gas2";
    ok = WriteObjectType(gameDir, gas) && ok;
    ok = WriteObjectType(gameDir, Thing("Misc", "LKW-Plane", 30, 10, RimBox(64, 30, Argb4(15, 6, 8, 4)))) && ok;
    // Entered through its door from the steps, facing the house.
    HouseTypeFile parliament = SampleHouse("Parlament", 300, 160, Argb4(15, 13, 12, 10), "Stein", 1);
    // Swaps the door's polygon for one of 296 by 160 units, nearly the whole 300 by 160 that
    // MapPicture draws for the house, set two units lower than centred.
    parliament.doors[0].polygon = RectPolygon(-148, -78, 148, 82);
    parliament.entranceDir = 0;
    return WriteHouseType(gameDir, parliament) && ok;
}

bool WriteMission10Sample(std::string* error) {
    bool ok = WriteMission10Types(Platform::GetCurrentDirGame());
    ok = SaveBytes("level/mission10.klf", LevelBytes(Mission10Level())) && ok;
    ok = MapPicture() && ok;
    // Each file gets its own pitch, from 280 to 680 in steps of 80, so the messages can be told
    // apart by ear. The pitch rises even when a write fails, which keeps the later tones the same.
    double pitch = 280.0;
    for (const char* file :
         {"audio/voice/hints/M10_Gas1.wav", "audio/voice/hints/M10_Staatsgast1.wav",
          "audio/voice/hints/M10_Attentaeter1.wav", "audio/voice/hints/medihilfe1.wav",
          "audio/voice/messages/GasAbgeschaltet1.wav", "audio/voice/messages/FolgenZumParlament1.wav"}) {
        ok = WriteGameFile(file, ToneWaveBytes(pitch, 400, 0.4)) && ok;
        pitch += 80.0;
    }
    ok = WriteGameFile("data/briefing/10.txt",
                       "Giftgasanschlag bei Staatsbesuch des Pr\xE4sidenten!\r\n\r\nTerroristen haben am Weg des "
                       "Pr\xE4sidenten zwei Lastwagen voller Giftgas abgestellt. Bringen Sie den Pr\xE4sidenten "
                       "unversehrt ins Parlament, schalten Sie das Gas ab und nehmen Sie die drei Terroristen "
                       "fest.\r\n") &&
         ok;
    // The break after \xF6 keeps the following "ff" from being taken as further hex digits of the
    // escape.
    ok = WriteGameFile("data/tipps/10.ktf",
                       TipsFileBytes({{0, "Das Gas schaltet ein Feuerwehrmann am Lastwagen ab."},
                                      {1, "Der zweite Lastwagen \xF6"
                                          "ffnet sich, sobald jemand vor das Parlament kommt."}})) &&
         ok;
    if (!ok && error)
        *error = "cannot write mission 10's level";
    return ok;
}

// Save writes the whole block, so its layout follows CMission10 without a second description here.
// Members that are not set keep what the constructor gave them.
std::vector<uint8_t> Mission10BlockBytes(bool attackStarted, bool lorryOpening, bool withTrailer) {
    CMission10 mission;
    mission.m_iTicks = 3600;
    mission.m_bAttackStarted = attackStarted ? 1 : 0;
    // The second gas is tied to the attack: both flags are 1 or both are 0.
    mission.m_bGasOn[1] = attackStarted ? 1 : 0;
    mission.m_bLorryOpening = lorryOpening ? 1 : 0;
    // Set whatever the arguments are, so the trailer holds a flag that is not 0 even when the
    // lorry is not opening.
    mission.m_bAttackerHintDone = 1;
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    mission.Save(out);
    // A copy that can be shortened. The trailer is the last thing in the block, so cutting its 10
    // bytes leaves everything before it unchanged. The number has to follow if Save ever writes
    // more at the end.
    std::vector<uint8_t> bytes = sink.Data();
    // The trailer: marker, version and the two flags at the end.
    if (!withTrailer)
        bytes.resize(bytes.size() - 10);
    return bytes;
}

} // namespace kv2w
