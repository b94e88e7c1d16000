/*
 * Builds the three levels of a mission, one before a meteorite strikes and one for each side it
 * can hit, and writes them with their types, map pictures, tones and texts. All three start from
 * Common, and the zone boxes of the header place the zones, the craters and the marks on the map
 * pictures, so these move together. A side number selects the variant throughout: 1 is the lower,
 * south-western box, 0 the upper, north-eastern one. Mission03BlockBytes builds a savegame block,
 * mostly field by field, and uses none of the levels.
 */
#include "writers/SampleMission03.h"

#include "writers/Canvas.h"
#include "writers/MissionTextWriter.h"
#include "writers/ObjectTypeWriter.h"
#include "writers/PersonTypeWriter.h"
#include "writers/SampleMissionParts.h"
#include "writers/SampleTypes.h"
#include "writers/TiledLevel.h"
#include "writers/TypeWriterCommon.h"
#include "writers/WriterFile.h"

#include "Mission/Mission03.h"
#include "Mission/MissionSaveHelpers.h"
#include "Platform/FileSystem.h"
#include "Platform/Stream.h"

namespace kv2w {

namespace {

constexpr int16_t kColumns = 60;
constexpr int16_t kRows = 160;
constexpr int kRoadY = 1250;
constexpr int32_t kGrass = 1, kAsphalt = 2, kGravel = 3;
constexpr int32_t kRolePlayer = 5;
constexpr uint8_t kFlat = 2;

int32_t TileAt(int x, int y) {
    (void)x;
    // The road covers y 1201 to 1299 at every x; the unused x is there because TileAt takes a
    // column and a row position like those of the other levels.
    return std::abs(y - kRoadY) < 50 ? kAsphalt : kGrass;
}

// Turns left, top, right, bottom into four corners, clockwise on the screen from the top left.
Ring Box(const int16_t (&b)[4]) { return {{b[0], b[1]}, {b[2], b[1]}, {b[2], b[3]}, {b[0], b[3]}}; }
// r is half the side: Around(3000, 600, 20) gives the square from (2980, 580) to (3020, 620).
Ring Around(int x, int y, int r) {
    const int16_t b[4] = {int16_t(x - r), int16_t(y - r), int16_t(x + r), int16_t(y + r)};
    return Box(b);
}

VObjectRecord Zone(const char* name, Ring outline) {
    return {1, name, std::move(outline), "Stein", "Strasse", "Strasse"};
}

// Leaves the type lists empty of the caller's additions, so each level calls TypeListsOf itself
// once its records are in.
LevelFile Common() {
    LevelFile level = TiledLevel(kColumns, kRows, TileAt);
    SetMissionLevelSettings(level.settings, 1900, 1250, kRoadY, "Meteorit", 20);
    return level;
}

// craterSide has three cases: negative draws no crater, 1 the lower box, and any other value the
// upper one.
bool MapPicture(const char* file, int craterSide) {
    Canvas map(150, 110, 0xFF2E6B2Eu);
    const double sx = 150.0 / (kColumns * 64), sy = 110.0 / (kRows * 16);
    map.Fill(0, int(kRoadY * sy) - 1, 150, int(kRoadY * sy) + 1, 0xFF404040u);
    if (craterSide >= 0) {
        const int16_t* b = craterSide == 1 ? kMission03Lower : kMission03Upper;
        // The lower box {300, 1900, 1100, 2400} becomes columns 11 to 42 and rows 81 to 103.
        map.Fill(int(b[0] * sx), int(b[1] * sy), int(b[2] * sx), int(b[3] * sy), 0xFF302020u);
    }
    return map.Rim(0xFF000000u).Save(file);
}

} // namespace

LevelFile Mission03Level() {
    LevelFile level = Common();
    // Each hospital and its pick-up place lie inside one strike box: "Hospital1" at (3200, 450)
    // and "Brunhild" at (3000, 600) in Upper, "Hospital2" at (900, 2150) and "Gundolf" at (700,
    // 2000) in Lower. Mission03CraterLevel depends on this when it leaves out the hospital of the
    // side that was hit.
    level.objects.push_back(
        Placed("Hospital1", "Misc", "Krankenhaus", kMission03BrunhildX + 200, kMission03BrunhildY - 150));
    level.objects.push_back(
        Placed("Hospital2", "Misc", "Krankenhaus", kMission03GundolfX + 200, kMission03GundolfY + 150));
    level.vobjects.push_back(Zone("Brunhild", Around(kMission03BrunhildX, kMission03BrunhildY, 20)));
    level.vobjects.push_back(Zone("Gundolf", Around(kMission03GundolfX, kMission03GundolfY, 20)));
    // The outer zones are full boxes, not rings with a hole, so a point in "Mid" lies in
    // "MidOuter" as well; the same holds for the other two pairs.
    level.vobjects.push_back(Zone("Mid", Box(kMission03Mid)));
    level.vobjects.push_back(Zone("MidOuter", Box(kMission03MidOuter)));
    level.vobjects.push_back(Zone("Upper", Box(kMission03Upper)));
    level.vobjects.push_back(Zone("UpperOuter", Box(kMission03UpperOuter)));
    level.vobjects.push_back(Zone("Lower", Box(kMission03Lower)));
    level.vobjects.push_back(Zone("LowerOuter", Box(kMission03LowerOuter)));
    for (auto [name, x, y] : {std::tuple{"Gunni", kMission03GundolfX + 60, kMission03GundolfY - 350},
                              {"Brunni", kMission03BrunhildX - 60, kMission03BrunhildY + 350}}) {
        // "Gunni" starts at (760, 1650) and "Brunni" at (2940, 950), each 50 outside the outer
        // zone around their hospital.
        PersonRecord paramedic = LevelCivilian(name, x, y, false);
        paramedic.type = "Paramedic";
        paramedic.role = kRolePlayer;
        level.persons.push_back({0, paramedic});
    }
    for (int i = 0; i < 3; ++i)
        level.persons.push_back({0, LevelCivilian("Passant", 1700 + 150 * i, 1850, false)});
    // The assignment replaces the lists as a whole, so the extra type has to be added after it. It
    // needs adding by hand because no person record of the level names it.
    level.types = TypeListsOf(level);
    // The paramedics carry patients, who come with the level's types.
    level.types.persons.push_back("ParamedicWithInjured");
    return level;
}

LevelFile Mission03CraterLevel(int32_t side) {
    LevelFile level = Common();
    // Any side other than 1 counts as north-east, as in MapPicture.
    const int16_t* core = side == 1 ? kMission03Lower : kMission03Upper;
    // The crater sits in the middle of the box: (700, 2150) for side 1, (3150, 450) for side 0.
    const int cx = (core[0] + core[2]) / 2, cy = (core[1] + core[3]) / 2;
    level.objects.push_back(Placed("Krater", "Misc", "CraterSmall01", cx, cy));
    ObjectRecord smoke = Placed("Staub", "Particle FX", "CraterSmoke", cx, cy - 20);
    smoke.emitter = 1;
    level.objects.push_back(smoke);
    // The embers lie in the Mid box on both sides, so they are there whichever hospital is lost.
    level.objects.push_back(Placed("Glut", "Misc", "Gluthaufen", 1900, 1350));
    // The hospital left standing keeps its pick-up place.
    if (side == 1) {
        // Offsets and zone size repeat those of Mission03Level; keep them equal, or the hospital
        // shifts between the two levels.
        level.objects.push_back(
            Placed("Hospital1", "Misc", "Krankenhaus", kMission03BrunhildX + 200, kMission03BrunhildY - 150));
        level.vobjects.push_back(Zone("Brunhild", Around(kMission03BrunhildX, kMission03BrunhildY, 20)));
    } else {
        level.objects.push_back(
            Placed("Hospital2", "Misc", "Krankenhaus", kMission03GundolfX + 200, kMission03GundolfY + 150));
        level.vobjects.push_back(Zone("Gundolf", Around(kMission03GundolfX, kMission03GundolfY, 20)));
    }
    level.types = TypeListsOf(level);
    return level;
}

bool WriteMission03Types(std::string_view gameDir) {
    ObjectTypeFile crater = Thing("Misc", "CraterSmall01", 150, 80, RimBox(310, 170, Argb4(15, 3, 2, 2)));
    crater.drawLayer = kFlat;
    ObjectTypeFile embers = Thing("Misc", "Gluthaufen", 40, 20, RimBox(86, 44, Argb4(15, 6, 2, 1)), true, "Holz");
    AddSampleFlames(embers, -10);
    // The dust is a particle emitter and gets no picture here, only a tiny footprint and the
    // emitter values.
    ObjectTypeFile dust;
    dust.category = "Particle FX";
    dust.name = "CraterSmoke";
    dust.footprint = RectPolygon(-2, -1, 2, 1);
    dust.emitter.particles = 150;
    dust.emitter.lifetime = 2500;
    dust.emitter.rate = 50;
    dust.emitter.areaX = 60;
    dust.emitter.areaY = 30;
    // The top byte is the alpha: it falls from A0 to 00, so a particle fades out fully while it
    // grows from size 12 to 40.
    dust.emitter.startColor = 0xA0806040;
    dust.emitter.endColor = 0x00504030;
    // Negative is upwards, so the dust rises.
    dust.emitter.velY = -0.1f;
    dust.emitter.startSize = 12;
    dust.emitter.endSize = 40;
    dust.emitter.blend = 1;
    // The list in the loop below copies crater, embers and dust, so they must be complete by then.
    bool ok = true;
    for (const ObjectTypeFile& type :
         {Thing("Misc", "Krankenhaus", 120, 60, RimBox(250, 130, Argb4(15, 14, 14, 14)), true), crater, embers, dust})
        ok = WriteObjectType(gameDir, type) && ok;
    ok = WritePersonType(gameDir, SamplePerson("FirefighterRope", Argb4(15, 2, 3, 9), {"F101"}, 10)) && ok;
    return ok;
}

bool WriteMission03Sample(std::string* error) {
    bool ok = WriteMission03Types(Platform::GetCurrentDirGame());
    ok = SaveBytes("level/mission03.klf", LevelBytes(Mission03Level())) && ok;
    // The side numbers must match the file names here and in the map pictures below: 0 goes with
    // NE, 1 with SW.
    ok = SaveBytes("level/mission03NE.klf", LevelBytes(Mission03CraterLevel(0))) && ok;
    ok = SaveBytes("level/mission03SW.klf", LevelBytes(Mission03CraterLevel(1))) && ok;
    ok = MapPicture("level/mission03_map.tga", -1) && ok;
    ok = MapPicture("level/mission03NE_map.tga", 0) && ok;
    ok = MapPicture("level/mission03SW_map.tga", 1) && ok;
    ok = WriteMissionTones({"audio/voice/hints/zeit1.wav", "audio/voice/hints/zeitlich1.wav",
                            "audio/voice/hints/M03_Krankenhaeuser1.wav", "audio/voice/hints/M03_HimmelNO.wav",
                            "audio/voice/hints/M03_HimmelSW.wav", "audio/voice/hints/M03_Meteorit.wav",
                            "audio/voice/hints/MediHilfe1.wav", "audio/voice/hints/Brandbekaempfung1.wav",
                            "audio/voice/messages/StaubHubschrauber1.wav"},
                           260.0, 60.0) &&
         ok;
    ok = WriteGameFile("data/briefing/3.txt",
                       "Meteorit bedroht die Erde!\r\n\r\nIn 30 Minuten schl\xE4gt ein Meteorit in der Stadt ein. "
                       "Evakuieren Sie mit den Sanit\xE4tern die Patienten der beiden Krankenh\xE4user.\r\n") &&
         ok;
    ok = WriteGameFile("data/briefing/3b.txt",
                       "Meteorit bedroht die Erde!\r\n\r\nDer Meteorit ist eingeschlagen. L\xF6schen Sie die "
                       "Br\xE4nde, versorgen Sie die Verletzten und halten Sie Hubschrauber vom Krater fern.\r\n") &&
         ok;
    ok =
        WriteGameFile("data/tipps/3.ktf", TipsFileBytes({{0, "Sanit\xE4ter holen die Patienten am Krankenhaus ab."},
                                                         {1, "Kurz vor dem Einschlag zeigt der Himmel die Seite."}})) &&
        ok;
    if (!ok && error)
        *error = "cannot write mission 3's levels";
    return ok;
}

// Writes the mission's own fields by hand in the order they are read back, so the order and width
// of each call are the format. This allows combinations that a mission outside a world would not
// hold.
std::vector<uint8_t> Mission03BlockBytes(bool impacted, int32_t firstIndex, bool trailer, int32_t hospital2Patients) {
    CMission03 mission;
    mission.m_iTicks = impacted ? 36500 : 20000;
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    // The qualified name calls the base class's Save, so only the base block with the tick count
    // is written and not the fields of CMission03.
    mission.CBaseMission::Save(out);
    out.U8(impacted ? 1 : 0);
    // The side of the impact, here south-west; it is written even when nothing has struck yet.
    out.I32(1);
    // The flag written above decides the layout: two pairs of id and index take 16 bytes, the
    // eight indexes 32. With firstIndex 4 the pairs are (70, 4) and (71, -1).
    if (impacted) {
        for (int32_t id : {70, 71}) {
            out.I32(id);
            out.I32(id == 70 ? firstIndex : -1);
        }
    } else {
        for (int i = 0; i < 8; ++i)
            out.I32(i == 0 ? firstIndex : -1);
    }
    out.I32(0);
    out.I32(0);
    out.I32(hospital2Patients);
    out.I32(9);
    out.U8(0);
    // Without the trailer the block ends after the hint byte; with it, the shared trailer head
    // comes first and the dust voice flag last.
    if (trailer) {
        WriteMissionTrailer(out, 1);
        out.U8(1);
    }
    return sink.Data();
}

} // namespace kv2w
