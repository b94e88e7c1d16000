/*
 * Builds the data of a volcano mission, level, types, picture, voices, two briefings and tips, and
 * writes it to the game's directory. Mission19Level places the things by category and type name,
 * and WriteMission19Types writes types under these same names, so a name changed in one place must
 * be changed in the other. WriteMission19Sample runs all the writers and reports one joint result.
 * Mission19BlockBytes is separate: it fills a mission object directly and saves it to memory,
 * optionally with a false stone count.
 */
#include "writers/SampleMission19.h"

#include "writers/Canvas.h"
#include "writers/MissionTextWriter.h"
#include "writers/ObjectTypeWriter.h"
#include "writers/SampleMissionParts.h"
#include "writers/SampleTypes.h"
#include "writers/TiledLevel.h"
#include "writers/TypeWriterCommon.h"
#include "writers/WriterFile.h"

#include "Mission/Mission19.h"
#include "Platform/FileSystem.h"
#include "Platform/Stream.h"

#include <algorithm>

namespace kv2w {

namespace {

constexpr int16_t kColumns = 60;
constexpr int16_t kRows = 160;
constexpr int kRoadY = 1000;
constexpr int32_t kGrass = 1, kAsphalt = 2, kGravel = 3;
// The type flag that lets the crane lift an object (its sixth byte).
constexpr int kLiftable = 5;
// Flat on the ground: units walk onto it.
constexpr uint8_t kWalkOn = 2;

// The road covers y 951 to 1049. South of it a gravel patch, x 1701 to 2299 from y 1401 on,
// surrounds the crevice at (2000, 1600).
int32_t TileAt(int x, int y) {
    if (std::abs(y - kRoadY) < 50)
        return kAsphalt;
    return x > 1700 && x < 2300 && y > 1400 ? kGravel : kGrass;
}

// The corners go round from the top left over the top right, and the first is not repeated at the
// end. Values are narrowed to 16 bits, so they must fit level coordinates.
Ring Box(int l, int t, int r, int b) {
    return {{int16_t(l), int16_t(t)}, {int16_t(r), int16_t(t)}, {int16_t(r), int16_t(b)}, {int16_t(l), int16_t(b)}};
}

bool MapPicture() {
    Canvas map(150, 110, 0xFF2E6B2Eu);
    const double sx = 150.0 / (kColumns * 64), sy = 110.0 / (kRows * 16);
    // The road is drawn by its middle line, not to scale: 1000 becomes row 42, and the fill runs
    // from 41 to 43.
    map.Fill(0, int(kRoadY * sy) - 1, 150, int(kRoadY * sy) + 1, 0xFF404040u);
    // The patch around the crevice comes out as (70, 64) to (85, 73).
    map.Fill(int(1800 * sx), int(1500 * sy), int(2200 * sx), int(1700 * sy), 0xFF802010u);
    return map.Rim(0xFF000000u).Save("level/mission19_map.tga");
}

} // namespace

LevelFile Mission19Level() {
    LevelFile level = TiledLevel(kColumns, kRows, TileAt);
    HouseRecord church;
    church.name = "eisen";
    church.typeName = "Kirche";
    church.position = {900, 700};
    level.houses.push_back(church);
    // The stones share one name and one y; only x differs, so a further entry in the array is
    // enough to place another stone.
    for (int16_t x : kMission19StoneX)
        level.objects.push_back(Placed("stein", "Vulcano", "Lavastein", x, kMission19StoneY));
    level.objects.push_back(Placed("spalte", "Vulcano", "Erdspalte", kMission19CreviceX, kMission19CreviceY));
    ObjectRecord gas = Placed("gas", "Particle FX", "GasMission19", kMission19CreviceX, kMission19CreviceY - 20);
    gas.emitter = 1;
    level.objects.push_back(gas);
    level.objects.push_back(Placed("fels", "Vulcano", "Felsbrocken", kMission19RockX, kMission19RockY));
    // This lies on exactly the same spot as the crevice, and its type has the same picture size,
    // so it covers the opening when it shows.
    level.objects.push_back(Placed("fels2", "Vulcano", "FelsInSpalte", kMission19CreviceX, kMission19CreviceY));
    level.objects.push_back(Placed("bridge", "Vulcano", "Bridge01", kMission19BridgeX, kMission19BridgeY));
    level.objects.push_back(
        Placed("bridgeremoval", "Vulcano", "Brueckengelaender", kMission19BridgeX, kMission19BridgeY - 60));
    level.objects.push_back(Placed("schuppen", "Misc", "Holzschuppen19", 2600, 1900));
    // The area bears the same name as the bridge object and is centred on it: x 2880 to 3120, y
    // 960 to 1040. If the bridge moves, the area follows through the constants.
    level.vobjects.push_back(
        {1, "bridge",
         Box(kMission19BridgeX - 120, kMission19BridgeY - 40, kMission19BridgeX + 120, kMission19BridgeY + 40), "Stein",
         "Wasser", "Wasser"});
    // This point and "radius" share the crevice as centre but reach 100 and 450. The loose rock,
    // about 427 away, lies within the larger one; the drop point, about 721 away, lies outside it.
    level.waitPoints.push_back(
        WaitAt("spaltecheck", kMission19CreviceX, kMission19CreviceY, -1, kMission19CreviceRadius));
    level.waitPoints.push_back(WaitAt("ablage", kMission19DropX, kMission19DropY, -1, 40));
    level.waitPoints.push_back(WaitAt("radius", kMission19CreviceX, kMission19CreviceY, -1, kMission19GasRadius));
    level.persons.push_back({0, LevelCivilian("egon", kMission19EgonX, kMission19EgonY, false)});
    // Both trucks carry the same name and stand at x 600 and 1000, 20 below the middle of the road
    // and so still on asphalt.
    for (int i = 0; i < 2; ++i) {
        CarRecord truck;
        truck.name = "lkw";
        truck.type = "Civil - Car1";
        truck.x = int16_t(600 + 400 * i);
        truck.y = int16_t(kRoadY + 20);
        truck.mode = 1;
        level.cars.push_back(truck);
    }
    SetMissionLevelSettings(level.settings, 1500, 1100, kRoadY, "Vulkan", 14);
    // The assignment replaces the whole lists, so the additions below must come after it or they
    // would be lost. They name types that no placed record uses and that could not be gathered
    // from the level.
    level.types = TypeListsOf(level);
    // What the script swaps in comes with the level's types.
    level.types.objects.push_back({"Vulcano", "Bridge01Damaged"});
    level.types.houses.push_back("Church02");
    level.types.houses.push_back("ChurchDestroyed01");
    return level;
}

bool WriteMission19Types(std::string_view gameDir) {
    const uint16_t lava = Argb4(15, 12, 3, 1), rock = Argb4(15, 6, 6, 6), wood = Argb4(15, 8, 5, 2);
    ObjectTypeFile crevice = Thing("Vulcano", "Erdspalte", 90, 30, RimBox(190, 64, Argb4(15, 3, 1, 1)));
    // The crevice and its filling both get this layer, so the ground stays passable before and
    // after the rock is in.
    crevice.drawLayer = kWalkOn;
    ObjectTypeFile loose = Thing("Vulcano", "Felsbrocken", 30, 20, RimBox(64, 44, rock), true);
    // Of the types written here only the loose rock gets this flag; the stones and the filling
    // stay where they are.
    loose.flags[kLiftable] = 1;
    ObjectTypeFile fill = Thing("Vulcano", "FelsInSpalte", 90, 30, RimBox(190, 64, rock));
    fill.drawLayer = kWalkOn;
    ObjectTypeFile bridge = Thing("Vulcano", "Bridge01", 110, 30, RimBox(230, 64, wood), false, "Holz");
    AddSampleFlames(bridge, -10);
    ObjectTypeFile shed = Thing("Misc", "Holzschuppen19", 50, 30, RimBox(110, 80, wood), true, "Holz");
    AddSampleFlames(shed, -10);
    ObjectTypeFile gas;
    gas.category = "Particle FX";
    gas.name = "GasMission19";
    gas.footprint = RectPolygon(-2, -1, 2, 1);
    gas.emitter.particles = 120;
    gas.emitter.lifetime = 3000;
    gas.emitter.rate = 30;
    gas.emitter.areaX = 80;
    gas.emitter.areaY = 25;
    gas.emitter.startColor = 0x90A0C040;
    gas.emitter.endColor = 0x00608020;
    gas.emitter.velY = -0.1f;
    gas.emitter.startSize = 10;
    gas.emitter.endSize = 40;
    gas.emitter.blend = 1;
    // The array holds copies, so flags, layers, flames and emitter values must be set on the named
    // records before this point.
    const ObjectTypeFile types[] = {
        Thing("Vulcano", "Lavastein", 16, 10, RimBox(36, 24, lava), true),
        crevice,
        loose,
        fill,
        bridge,
        Thing("Vulcano", "Bridge01Damaged", 110, 30, RimBox(230, 64, Argb4(15, 3, 2, 1))),
        Thing("Vulcano", "Brueckengelaender", 110, 6, RimBox(230, 14, wood), true),
        shed,
        gas,
    };
    bool ok = true;
    for (const ObjectTypeFile& type : types)
        ok = WriteObjectType(gameDir, type) && ok;
    // The church and the two houses that replace it are given the same measures, 160 and 100, and
    // differ in colour, so a swap does not change the space they take.
    ok = WriteHouseType(gameDir, DoorstepHouse("Kirche", 160, 100, Argb4(15, 12, 12, 11))) && ok;
    ok = WriteHouseType(gameDir, DoorstepHouse("Church02", 160, 100, Argb4(15, 13, 13, 12))) && ok;
    ok = WriteHouseType(gameDir, DoorstepHouse("ChurchDestroyed01", 160, 100, Argb4(15, 5, 4, 4))) && ok;
    return ok;
}

bool WriteMission19Sample(std::string* error) {
    bool ok = WriteMission19Types(Platform::GetCurrentDirGame());
    ok = SaveBytes("level/mission19.klf", LevelBytes(Mission19Level())) && ok;
    ok = MapPicture() && ok;
    // The file names hold single-byte umlauts. The last is split because the c after the escape is
    // a hex digit and would be read as part of it.
    ok = WriteMissionTones({"audio/voice/hints/M19_Vulkan1.wav", "audio/voice/hints/Verletzte1.wav",
                            "audio/voice/hints/Braende1.wav", "audio/voice/hints/M19_Gase1.wav",
                            "audio/voice/messages/GiftigeD\xe4mpfe1.wav",
                            "audio/voice/messages/Br\xfc"
                            "ckeZerst\xf6rt1.wav"},
                           300.0, 70.0) &&
         ok;
    ok = WriteGameFile("data/briefing/19.txt",
                       "Vulkanausbruch! Lavamassen bedrohen die Stadt!\r\n\r\nDer Vulkan wird in zehn Minuten "
                       "ausbrechen. Bis dahin darf nichts brennen und niemand verletzt werden.\r\n") &&
         ok;
    ok = WriteGameFile("data/briefing/19b.txt",
                       "Vulkanausbruch!\r\n\r\nDer Vulkan ist ausgebrochen. L\xF6schen Sie die Br\xE4nde, "
                       "versorgen Sie die Verletzten und schlie\xDF"
                       "en Sie die Erdspalte mit dem Felsbrocken, den der Kran hineinhebt.\r\n") &&
         ok;
    ok = WriteGameFile("data/tipps/19.ktf", TipsFileBytes({{0, "Der Kran hebt den Felsbrocken in die Erdspalte."},
                                                           {1, "Die Gase der Spalte vergiften jeden in der N\xE4he."},
                                                           {2, "Die LKW d\xFC"
                                                               "rfen nicht explodieren."}})) &&
         ok;
    if (!ok && error)
        *error = "cannot write mission 19's level";
    return ok;
}

std::vector<uint8_t> Mission19BlockBytes(int32_t stage, int32_t stones, int32_t fires, int32_t trucks, int32_t egons,
                                         int32_t writtenStones) {
    CMission19 mission;
    mission.m_iTicks = 12000;
    mission.m_iStage = stage;
    // The tables have fixed sizes, so the counts are held between 0 and the table's maximum: a
    // negative count gives 0. The stage is passed on unchecked.
    mission.m_iStoneCount = std::clamp(stones, 0, CMission19::kMaxStones);
    mission.m_iFireCount = std::clamp(fires, 0, CMission19::kMaxFires);
    mission.m_iTruckCount = std::clamp(trucks, 0, CMission19::kMaxTrucks);
    mission.m_iEgonCount = std::clamp(egons, 0, CMission19::kMaxEgons);
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    mission.Save(out);
    std::vector<uint8_t> bytes = sink.Data();
    // The stone count follows the stage and the timer.
    if (writtenStones != -2)
        PatchI32(bytes, BaseBlockSize(mission.m_iTicks) + 8, writtenStones);
    return bytes;
}

} // namespace kv2w
