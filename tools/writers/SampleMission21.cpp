/*
 * Builds the data of a hunt for three escaped apes and writes it to the game's directory.
 * Mission21Level lays out river, laboratory, cages, rocks and persons, with numbered names that
 * tie related things together, and WriteMission21Types supplies the types that are particular to
 * it. Paths are referred to by index, so their order in the level matters. WriteMission21Sample
 * writes it all and gives one joint result. Mission21BlockBytes works without the level and saves
 * a mission object, with or without the trailer at its end.
 */
#include "writers/SampleMission21.h"

#include "writers/Canvas.h"
#include "writers/MissionTextWriter.h"
#include "writers/ObjectTypeWriter.h"
#include "writers/PersonTypeWriter.h"
#include "writers/SampleMissionParts.h"
#include "writers/SampleTypes.h"
#include "writers/TiledLevel.h"
#include "writers/TypeWriterCommon.h"
#include "writers/WaveWriter.h"
#include "writers/WriterFile.h"

#include "Mission/Mission21.h"
#include "Platform/FileSystem.h"
#include "Platform/Stream.h"

namespace kv2w {

namespace {

constexpr int16_t kColumns = 60;
// 180 rows of 16 make a height of 2880, which leaves land south of the river's lower edge at 2500.
constexpr int16_t kRows = 180;
// The river runs across the south of the map.
constexpr int kRiverTop = 2100, kRiverBottom = 2500;
constexpr int32_t kGrass = 1, kAsphalt = 2, kGravel = 3;

// The river's band includes its upper edge and excludes the lower, y 2100 to 2499; the road covers
// y 961 to 1059. x is unused but belongs to the signature TiledLevel is given.
int32_t TileAt(int x, int y) {
    (void)x;
    if (y >= kRiverTop && y < kRiverBottom)
        return kGravel;
    if (y > 960 && y < 1060)
        return kAsphalt;
    return kGrass;
}

// The corners go round from the top left over the top right, without repeating the first.
Ring Box(int x0, int y0, int x1, int y1) {
    return {
        {int16_t(x0), int16_t(y0)}, {int16_t(x1), int16_t(y0)}, {int16_t(x1), int16_t(y1)}, {int16_t(x0), int16_t(y1)}};
}

bool MapPicture() {
    Canvas map(150, 110, 0xFF2E6B2Eu);
    // The height comes from kRows, so the scale follows the map: the river's edges 2100 and 2500
    // fall on rows 80 and 95.
    const double sx = 150.0 / (kColumns * 64), sy = 110.0 / (kRows * 16);
    map.Fill(0, int(kRiverTop * sy), 150, int(kRiverBottom * sy), 0xFF204A90u);
    map.Fill(0, int(960 * sy), 150, int(1060 * sy), 0xFF909090u);
    map.Fill(int(2200 * sx), int(850 * sy), int(2600 * sx), int(1150 * sy), 0xFFE0E0E0u);
    map.Fill(int(600 * sx), int(1500 * sy), int(1400 * sx), int(1800 * sy), 0xFF1A4A1Au);
    return map.Rim(0xFF000000u).Save("level/mission21_map.tga");
}

// Contamination 2 is the same value the infected citizens get further down; role 6 is given to the
// apes alone.
PersonRecord Ape(const char* name, int x, int y) {
    PersonRecord p = LevelCivilian(name, x, y, false);
    p.type = "Animal - Chimpanzee";
    p.role = 6;
    p.contamination = 2;
    return p;
}

} // namespace

LevelFile Mission21Level() {
    LevelFile level = TiledLevel(kColumns, kRows, TileAt);
    const int16_t w = kColumns * 64;
    // The river is entered twice with one outline, as an area and as a liquid. Both use the same
    // constants and have to stay alike, or the water and its area would no longer match.
    level.vobjects.push_back({1, "Fluss", Box(0, kRiverTop, w, kRiverBottom), "Stein", "Wasser", "Wasser"});
    level.liquids.push_back({2, "Fluss", 2, 0, 0, Box(0, kRiverTop, w, kRiverBottom)});
    level.vobjects.push_back({1, "Labor", Box(2200, 850, 2600, 1150), "Stein", "Strasse", "Strasse"});
    level.vobjects.push_back({1, "B\xe4ume", Box(600, 1500, 1400, 1800), "Holz", "Wiese", "Wiese"});
    // This rock is an area, not an object, and continues the numbering of "Fels2" to "Fels4". Its
    // lower edge, 2100, touches the river's upper edge.
    level.vobjects.push_back({1, "Fels5", Box(1880, 2080, 1920, 2100), "Stein", "Wiese", "Wiese"});
    level.vobjects.push_back({1, "Affe2Ziel", Box(2300, 1900, 2340, 1940), "Stein", "Wiese", "Wiese"});

    // The cages stand 200 apart. A front and a back share the number and differ in the last
    // letter, as in "Cage1F" and "Cage1B", and the back's offset is the same for all three.
    for (int c = 0; c < 3; ++c) {
        const int x = kMission21Cage1X + 200 * c;
        ObjectRecord front =
            Placed("Cage" + std::to_string(c + 1) + "F", "MissionSpecials", "CageFront", x, kMission21CageY);
        level.objects.push_back(front);
        level.objects.push_back(Placed("Cage" + std::to_string(c + 1) + "B", "MissionSpecials", "CageBack",
                                       x + kMission21CageBackDX, kMission21CageY + kMission21CageBackDY));
    }
    // The trees stand at x 700 to 1330 and y 1650, all inside the area named for them, which spans
    // x 600 to 1400 and y 1500 to 1800.
    for (int i = 0; i < 8; ++i)
        level.objects.push_back(Placed("Baum" + std::to_string(i + 1), "Misc", "Baum", 700 + 90 * i, 1650));
    // The names start at 2, and the rocks lead away from "Affe2" in equal steps: "Fels2" is (60,
    // 40) from its start, "Fels4" (180, 120).
    for (int i = 0; i < 3; ++i)
        level.objects.push_back(Placed("Fels" + std::to_string(i + 2), "Misc", "Fels", kMission21Affe2X + 60 * (i + 1),
                                       kMission21Affe2Y + 40 * (i + 1)));
    level.objects.push_back(Placed("Baumst\xe4mme", "Misc", "Baumstaemme", 200, 2300));

    PathRecord logs;
    logs.name = "Baumpfad";
    // The first point is where the trunks lie, (200, 2300), halfway between the river's banks.
    // Points follow 150 apart.
    for (int i = 0; i < kMission21LogPoints; ++i)
        logs.points.push_back({int16_t(200 + 150 * i), int16_t(2300)});
    // There must be one value for each point, so the size is taken from the finished list.
    logs.values.assign(logs.points.size(), 0);
    level.paths.push_back(logs);
    PathRecord out;
    out.name = "Fluchtweg";
    out.points = {{2800, 1300}, {3000, 1300}, {3200, 1300}};
    out.values.assign(out.points.size(), 0);
    // Added second, this path has index 1, which "FluchtHannes" refers to below. A path put in
    // before it would send him along the wrong one.
    level.paths.push_back(out);

    level.persons.push_back({0, Ape("Affe1", 1000, 1400)});
    level.persons.push_back({0, Ape("Affe2", kMission21Affe2X, kMission21Affe2Y)});
    level.persons.push_back({0, Ape("Affe3", 1800, 600)});
    PersonRecord doctor = LevelCivilian("Arzt", kMission21LabX, kMission21LabY, false);
    doctor.type = "Doctor";
    level.persons.push_back({0, doctor});
    // The infected stand in a row from x 1900, 60 apart, and all carry the same name.
    for (int i = 0; i < kMission21Infected; ++i) {
        PersonRecord p = LevelCivilian("Buerger", 1900 + 60 * i, 700, false);
        p.contamination = 2;
        level.persons.push_back({0, p});
    }
    // He starts on the first point of his path, (2800, 1300).
    PersonRecord hannes = LevelCivilian("FluchtHannes", 2800, 1300, false);
    hannes.role = 2;
    hannes.path = 1;
    level.persons.push_back({0, hannes});

    SetMissionLevelSettings(level.settings, 1400, 900, 1000, "Stadt", 9);
    level.types = TypeListsOf(level);
    return level;
}

bool WriteMission21Types(std::string_view gameDir) {
    const uint16_t bars = Argb4(15, 6, 6, 7), wood = Argb4(15, 6, 4, 2);
    ObjectTypeFile types[] = {
        // Frame 1 of the front shows the door shut.
        Thing("MissionSpecials", "CageFront", 20, 4, RimBox(44, 40, bars, 2)),
        Thing("MissionSpecials", "CageBack", 20, 4, RimBox(44, 20, bars)),
        Thing("MissionSpecials", "Banana", 3, 2, RimBox(8, 4, Argb4(15, 15, 14, 2))),
        Thing("Misc", "Baum", 8, 6, RimBox(40, 70, Argb4(15, 2, 8, 2)), true, "Holz"),
        Thing("Misc", "Fels", 14, 8, RimBox(30, 18, Argb4(15, 8, 8, 8)), true),
        Thing("Misc", "Baumstaemme", 40, 8, RimBox(84, 16, wood), false, "Holz"),
    };
    // A failed write does not stop the loop; ok only remembers that one failed.
    bool ok = true;
    for (const ObjectTypeFile& type : types)
        ok = WriteObjectType(gameDir, type) && ok;
    ok = WritePersonType(gameDir, SamplePerson("Animal - Chimpanzee", Argb4(15, 5, 3, 1), {}, -1)) && ok;
    // The loud vehicles that drive "Affe2" from rock to rock.
    ok = WriteCarType(gameDir, RescueHelicopter()) && ok;
    ok = WriteCarType(gameDir, PoliceHelicopter()) && ok;
    return ok;
}

bool WriteMission21Sample(std::string* error) {
    bool ok = WriteMission21Types(Platform::GetCurrentDirGame());
    ok = SaveBytes("level/mission21.klf", LevelBytes(Mission21Level())) && ok;
    ok = MapPicture() && ok;
    const char* const voices[] = {
        "audio/voice/hints/M21_Epidemie1.wav",       "audio/voice/hints/M21_AffenVirus1.wav",
        "audio/voice/hints/M21_Anlocken1.wav",       "audio/voice/messages/AffenUntersuchung2.wav",
        "audio/voice/messages/UntersuchtungOB1.wav", "audio/voice/messages/SerumFertig1.wav"};
    // The tones start at 260 and rise by 60, so the six files end at 560 and can be told apart by
    // ear.
    double pitch = 260.0;
    for (const char* file : voices) {
        ok = WriteGameFile(file, ToneWaveBytes(pitch, 400, 0.4)) && ok;
        pitch += 60.0;
    }
    // The literals are split where a hex digit follows an umlaut: in "K\xE4fige" the f would
    // otherwise be taken into the escape.
    ok = WriteGameFile("data/briefing/21.txt",
                       "Versuchsaffen mit t\xF6"
                       "dlichem Virus entkommen aus Milit\xE4rlabor!\r\n\r\nDrei Versuchsaffen sind aus dem Labor "
                       "entkommen. Locken Sie die Affen mit Bananen in die K\xE4"
                       "fige, schlie\xDF"
                       "en Sie die K\xE4"
                       "fige und bringen Sie sie mit dem Bergefahrzeug ins Labor.\r\n") &&
         ok;
    ok = WriteGameFile("data/tipps/21.ktf",
                       TipsFileBytes({{0, "Ein Affe geht nur in einen offenen K\xE4"
                                          "fig, in dem eine Banane liegt."},
                                      {1, "Der Affe am Fluss springt vor lauten Fahrzeugen von Fels zu Fels."}})) &&
         ok;
    // The message is set only on failure, and a caller that does not want it may pass null.
    if (!ok && error)
        *error = "cannot write mission 21's level";
    return ok;
}

std::vector<uint8_t> Mission21BlockBytes(int32_t logSegment, int32_t examinedCage, bool withTrailer) {
    CMission21 mission;
    mission.m_iTicks = 3000;
    mission.m_bLogsMoving = 1;
    mission.m_iLogSegment = logSegment;
    mission.m_iExaminedCage = examinedCage;
    // The first ape is put in the cage under examination, so that the two fields agree in the
    // saved block.
    mission.m_iMonkeyCage[0] = examinedCage;
    mission.m_bMonkeyCaught = 1;
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    mission.Save(out);
    std::vector<uint8_t> bytes = sink.Data();
    // The trailer: marker, version and the two flags at the end.
    if (!withTrailer)
        bytes.resize(bytes.size() - 10);
    return bytes;
}

} // namespace kv2w
