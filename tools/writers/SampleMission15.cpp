/*
 * Generates mission 15's sample files: a dry level, two flooded ones, and the types, map pictures,
 * sounds and texts that go with them. Common lays down what the three levels share; Mission15Level
 * then adds breaches, gates and barrels, while Mission15FloodedLevel adds water and a landing
 * place. A column is 64 units wide and a row 16 high, and the pictures scale the same constants
 * down. WriteMission15Sample runs all of this and carries on after a failed write.
 * Mission15BlockBytes stands apart and builds a savegame block in memory.
 */
#include "writers/SampleMission15.h"

#include "writers/Canvas.h"
#include "writers/CarTypeWriter.h"
#include "writers/MissionTextWriter.h"
#include "writers/ObjectTypeWriter.h"
#include "writers/PersonTypeWriter.h"
#include "writers/SampleMissionParts.h"
#include "writers/SampleTypes.h"
#include "writers/TiledLevel.h"
#include "writers/TypeWriterCommon.h"
#include "writers/WaveWriter.h"
#include "writers/WriterFile.h"

#include "Mission/Mission15.h"
#include "Platform/FileSystem.h"
#include "Platform/Stream.h"

#include <algorithm>
#include <cstdio>

namespace kv2w {

namespace {

constexpr int16_t kColumns = 60;
constexpr int16_t kRows = 160;
constexpr int16_t kWidth = kColumns * 64;
// The sea above the dike, the low land below it, the town beyond the low land.
constexpr int kDikeY = 560;
constexpr int kGateY = 640;
constexpr int kTownY = 1700;
constexpr int32_t kGrass = 1, kAsphalt = 2, kGravel = 3;
// The order here is the order along the dike, left to right. With 23 names spaced 160 apart from x
// = 120, the last stands at 120 + 22 * 160 = 3640, inside the level's width of 3840.
constexpr const char* const kBreaches[] = {"11", "12", "26", "27", "28", "29", "18", "19", "20", "21", "7", "8",
                                           "9",  "10", "63", "64", "65", "66", "67", "70", "71", "72", "73"};
constexpr int kGateFrames = 4;

// Only y decides, so the ground lies in bands: gravel where y < 520, asphalt where y > 1700, grass
// between.
int32_t TileAt(int x, int y) {
    (void)x;
    if (y < kDikeY - 40)
        return kGravel;
    if (y > kTownY)
        return kAsphalt;
    return kGrass;
}

// Corners run top left, top right, bottom right, bottom left. Braces reject narrowing from int,
// hence the casts; coordinates must fit int16_t.
Ring Box(int l, int t, int r, int b) {
    return {{int16_t(l), int16_t(t)}, {int16_t(r), int16_t(t)}, {int16_t(r), int16_t(b)}, {int16_t(l), int16_t(b)}};
}

// The parts both versions of the level share: the sea, the dike, the town.
LevelFile Common() {
    LevelFile level = TiledLevel(kColumns, kRows, TileAt);
    // The sea's outline and its liquid use the same box and have to move together. Its lower edge,
    // y = 520, is also where TileAt changes from gravel to grass.
    level.vobjects.push_back({1, "Nordsee", Box(0, 0, kWidth, kDikeY - 40), "Stein", "Wasser", "Wasser"});
    level.liquids.push_back({2, "Nordsee", 2, 0, 0, Box(0, 0, kWidth, kDikeY - 40)});
    for (int i = 0; i < 4; ++i) {
        HouseRecord house;
        house.name = "Stadt";
        house.typeName = "Wohnhaus";
        house.position = {int16_t(800 + 500 * i), int16_t(kTownY + 200)};
        level.houses.push_back(house);
    }
    HouseRecord plant;
    plant.name = "Atomkraftwerk";
    plant.typeName = "Lagerhalle";
    plant.position = {3500, 1400};
    level.houses.push_back(plant);
    level.objects.push_back(Placed("Sand", "Misc", "Sandhaufen", 1900, kTownY - 100));
    return level;
}

// Later fills paint over earlier ones. A waterRight of 0 means no flood; 1800 puts the water's
// right edge at int(1800 * 150 / 3840) = 70, and 3000 puts it at 117.
bool MapPicture(const char* file, int waterRight) {
    Canvas map(150, 110, 0xFF2E6B2Eu);
    const double sx = 150.0 / kWidth, sy = 110.0 / (kRows * 16);
    map.Fill(0, 0, 150, int((kDikeY - 40) * sy), 0xFF204A90u);
    map.Fill(0, int((kDikeY - 40) * sy), 150, int(kDikeY * sy) + 1, 0xFF7A6A40u);
    if (waterRight > 0)
        map.Fill(int(kMission15LowLeft * sx), int(kMission15LowTop * sy), int(waterRight * sx),
                 int(kMission15LowBottom * sy), 0xFF3060B0u);
    map.Fill(0, int(kTownY * sy), 150, 110, 0xFF808080u);
    return map.Rim(0xFF000000u).Save(file);
}

} // namespace

LevelFile Mission15Level() {
    LevelFile level = Common();
    // Returns an index instead of a reference, because a later push_back can move the vector's
    // elements.
    auto put = [&](const std::string& name, const std::string& type, int x, int y, bool visible = true) {
        ObjectRecord r = Placed(name, "Misc", type, x, y);
        r.visible = visible ? 1 : 0;
        level.objects.push_back(r);
        return level.objects.size() - 1;
    };
    // The breaches along the dike, each with its sandbags (shown once dropped).
    int x = 120;
    for (const char* name : kBreaches) {
        // x / 160 counts 0, 1, 2 and so on, so the two looks alternate, beginning with defekt_a.
        // The sandbags take the breach's name with an s in front, such as s11 for 11.
        put(name, (x / 160) % 2 ? "defekt_b" : "defekt_a", x, kDikeY);
        put(std::string("s") + name, "Sandsaecke", x, kDikeY + 2, false);
        x += 160;
    }
    // The gates behind the dike: leaves out of the way until closed, and their switches.
    for (int i = 0; i < CMission15::kGates; ++i) {
        // Gate i stands at 240 + 460 * i, which puts the last of the eight at 3460. The leaves go
        // 22 to either side, the switch 70 to the right.
        const int gx = 240 + 460 * i;
        for (const char* side : {"Left", "Right"}) {
            const size_t at =
                put(side + std::to_string(i), "Deichtor", gx + (side[0] == 'L' ? -22 : 22), kGateY, false);
            level.objects[at].playMode = 0;
        }
        put("Switch" + std::to_string(i), "Torschalter", gx + 70, kGateY + 40);
    }
    for (int16_t bx : kMission15BarrelsX) {
        ObjectRecord barrel = Placed("Fass", "MissionSpecials", "WasteBarrel01", bx, kMission15BarrelY);
        level.objects.push_back(barrel);
    }
    level.vobjects.push_back({1, "WasserA",
                              Box(kMission15LowLeft, kMission15LowTop, kMission15LowRight, kMission15LowBottom),
                              "Stein", "Strasse", "Strasse"});
    // Shares its left edge with WasserA, so it contains the smaller area as well.
    // Mission15FloodedLevel uses the same constants, which keeps these outlines and the later
    // water in step.
    level.vobjects.push_back({1, "WasserB",
                              Box(kMission15LowLeft, kMission15LowTop, kMission15WideRight, kMission15LowBottom),
                              "Stein", "Strasse", "Strasse"});
    // People and a car in the low land.
    for (int i = 0; i < 3; ++i)
        level.persons.push_back({0, LevelCivilian("Bauer", 500 + 300 * i, 900, false)});
    CarRecord car;
    car.name = "Traktor";
    car.type = "Civil - Car1";
    car.x = 900;
    car.y = 1100;
    car.mode = 1;
    level.cars.push_back(car);

    SetMissionLevelSettings(level.settings, 1200, 900, 1500, "Deich", 9);
    // Boats come in at the low land's left end, where the flood stands.
    level.settings.arrivals[4] = {kMission15LowLeft + 40, 950, 200, 4};
    level.types = TypeListsOf(level);
    return level;
}

// Starts again from Common, so the dry level's breaches, gates, barrels, people and car are not
// carried over. The two versions differ just in the right edge, 1800 or 3000.
LevelFile Mission15FloodedLevel(bool wide) {
    LevelFile level = Common();
    const int right = wide ? kMission15WideRight : kMission15LowRight;
    const Ring flood = Box(kMission15LowLeft, kMission15LowTop, right, kMission15LowBottom);
    level.vobjects.push_back({1, "Flut", flood, "Stein", "Wasser", "Wasser"});
    level.liquids.push_back({2, "Flut", 2, 0, 0, flood});
    // Where the boats land what they fished out.
    SpotRecord landing;
    landing.name = "Anleger";
    landing.kind = 1;
    landing.x = kMission15LandingX;
    landing.y = kMission15LandingY;
    landing.radius = 120;
    level.spots.push_back(landing);
    SetMissionLevelSettings(level.settings, 1200, 900, 1500, "Deich", 9);
    // Boats come in at the low land's left end, where the flood stands.
    level.settings.arrivals[4] = {kMission15LowLeft + 40, 950, 200, 4};
    level.types = TypeListsOf(level);
    // The barrels the flood sets afloat come with the mission's own objects.
    for (int i = 0; i < 16; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "WasteBarrelSwim%02d", i);
        level.types.objects.push_back({"MissionSpecials", name});
    }
    level.types.objects.push_back({"MissionSpecials", "WasteBarrel01"});
    return level;
}

bool WriteMission15Types(std::string_view gameDir) {
    const uint16_t earth = Argb4(15, 7, 5, 3), sand = Argb4(15, 13, 11, 6), wood = Argb4(15, 6, 4, 2);
    std::vector<ObjectTypeFile> types = {
        Thing("Misc", "defekt_a", 30, 8, RimBox(64, 24, Argb4(15, 4, 3, 2))),
        Thing("Misc", "defekt_b", 30, 8, RimBox(64, 24, Argb4(15, 5, 3, 2))),
        Thing("Misc", "Sandsaecke", 30, 8, RimBox(64, 26, sand)),
        Thing("Misc", "Deichtor", 20, 6, RimBox(42, 40, wood, kGateFrames), true),
        Thing("Misc", "Torschalter", 8, 4, RimBox(16, 24, Argb4(15, 3, 8, 3))),
        Thing("Misc", "Sandhaufen", 40, 20, RimBox(86, 44, earth), true),
        Thing("MissionSpecials", "WasteBarrel01", 8, 5, RimBox(18, 24, Argb4(15, 12, 12, 0)), false, "Holz"),
    };
    for (int i = 0; i < 16; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "WasteBarrelSwim%02d", i);
        // Integer division gives the sixteen types four shades: 12 - i / 4 is 12 for i = 0 to 3,
        // 11 for 4 to 7, and 9 for 12 to 15.
        types.push_back(
            Thing("MissionSpecials", name, 8, 5, RimBox(20, 16, Argb4(15, 12, 12 - i / 4, 0)), false, "Holz"));
    }
    bool ok = true;
    for (const ObjectTypeFile& type : types)
        ok = WriteObjectType(gameDir, type) && ok;
    ok = WritePersonType(gameDir, SamplePerson("Civil - Drowning01", Argb4(15, 8, 5, 2), {}, -1)) && ok;
    ok = WriteCarType(gameDir, RescueBoat()) && ok;
    return ok;
}

bool WriteMission15Sample(std::string* error) {
    bool ok = WriteMission15Types(Platform::GetCurrentDirGame());
    ok = SaveBytes("level/mission15.klf", LevelBytes(Mission15Level())) && ok;
    ok = SaveBytes("level/mission15a.klf", LevelBytes(Mission15FloodedLevel(false))) && ok;
    ok = SaveBytes("level/mission15b.klf", LevelBytes(Mission15FloodedLevel(true))) && ok;
    ok = MapPicture("level/mission15_map.tga", 0) && ok;
    ok = MapPicture("level/mission15a_map.tga", kMission15LowRight) && ok;
    ok = MapPicture("level/mission15b_map.tga", kMission15WideRight) && ok;
    const char* const voices[] = {"audio/voice/hints/M15_Deiche1.wav",    "audio/voice/hints/M15_SturmFlut1.wav",
                                  "audio/voice/hints/M15_Deichtore1.wav", "audio/voice/hints/M15_Giftfaesser1.wav",
                                  "audio/voice/messages/DeichtorZu1.wav", "audio/voice/messages/DeichAbgedichtet1.wav"};
    ok = WriteMissionTones(voices, 250.0, 80.0) && ok;
    // A \x escape swallows all hex digits that follow it, so the literal is closed after each
    // escape that has a c or an e behind it. Joining the pieces would change the text.
    ok = WriteGameFile("data/briefing/15.txt",
                       "Bruch des Hauptdeichs!\r\n\r\nEine Sturmflut kommt, und der Hauptdeich ist schwach. "
                       "Dichten Sie die Deichbr\xFC"
                       "che mit Sands\xE4"
                       "cken ab und schlie\xDF"
                       "en Sie die acht Deichtore, bevor die Flutwelle in 30 Minuten eintrifft.\r\n") &&
         ok;
    ok = WriteGameFile("data/briefing/15b.txt",
                       "Bruch des Hauptdeichs!\r\n\r\nDie Flut hat das Hinterland \xFC"
                       "berschwemmt. Retten Sie die Ertrinkenden und fischen Sie die treibenden Giftf\xE4sser "
                       "aus dem Wasser.\r\n") &&
         ok;
    ok = WriteGameFile("data/tipps/15.ktf", TipsFileBytes({{0, "Das Bergefahrzeug nimmt am Sandhaufen Sands\xE4"
                                                               "cke auf."},
                                                           {1, "Ein Deichtor schlie\xDF"
                                                               "t ein Einsatzkraft am Torschalter."}})) &&
         ok;
    if (!ok && error)
        *error = "cannot write mission 15's levels";
    return ok;
}

// Saves a mission whose fields agree with each other, then overwrites the barrel count if another
// is asked for. With barrels = 4 and writtenBarrels = 1000, the block holds four entries but
// claims a thousand.
std::vector<uint8_t> Mission15BlockBytes(bool flooded, int32_t barrels, int32_t waters, int32_t writtenBarrels) {
    CMission15 mission;
    mission.m_iTicks = 6000;
    mission.m_bFlooded = flooded ? 1 : 0;
    mission.m_iBarrelCount = std::clamp(barrels, 0, 64);
    mission.m_Barrels.assign(size_t(mission.m_iBarrelCount), {});
    mission.m_pWaterA.assign(size_t(std::clamp(waters, 0, 64)), nullptr);
    mission.m_pWaterB.assign(size_t(std::clamp(waters, 0, 64)), nullptr);
    mission.m_bGateClosed[3] = 1;
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    mission.Save(out);
    std::vector<uint8_t> bytes = sink.Data();
    // The barrel count follows the flood flag, the gates (before the flood) and the two counters.
    const size_t at = BaseBlockSize(mission.m_iTicks) + 1 + (flooded ? 0 : CMission15::kGates * 13) + 8;
    if (writtenBarrels != mission.m_iBarrelCount)
        PatchI32(bytes, at, writtenBarrels);
    return bytes;
}

} // namespace kv2w
