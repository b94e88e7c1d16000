/*
 * Puts mission 22's level and its companion files on disk, and separately makes savegame blocks
 * for it. WriteMission22Sample runs the sequence: type files, then the level built in memory and
 * serialised, the map picture, the voices, the briefing and the tips. Placed records refer to
 * types by name, so a type name in the level has to match one written by WriteMission22Types or
 * supplied elsewhere. Failures are gathered in one flag and do not stop the later steps.
 * Mission22BlockBytes stands apart from this and runs CMission22's own Save into memory.
 */
#include "writers/SampleMission22.h"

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

#include "Mission/Mission22.h"
#include "Platform/FileSystem.h"
#include "Platform/Stream.h"

#include <algorithm>

namespace kv2w {

namespace {

// A tile column counts 64 and a row 16 level units, so the level spans 3840 by 2560.
constexpr int16_t kColumns = 60;
constexpr int16_t kRows = 160;
// The harbour water above this line, the quay below it; the submarine lies along the quay.
constexpr int kQuayY = 560;
constexpr int32_t kGrass = 1, kAsphalt = 2, kGravel = 3;
// The object record's look that starts the object burning.
constexpr uint8_t kBurningLook = 2;

// The first matching test wins. The gravel lies under the harbour water, asphalt covers the quay
// from y = 560 to 859 and a yard around the consulate. The yard's bounds are exclusive: (2800,
// 1400) is asphalt, (2500, 1400) is grass.
int32_t TileAt(int x, int y) {
    if (y < kQuayY)
        return kGravel;
    if (y < kQuayY + 300 || (x > 2500 && x < 3300 && y > 1200 && y < 1700))
        return kAsphalt;
    return kGrass;
}

// Scales level units to a 150 by 110 picture, cutting fractions off: the submarine's left end at
// 1520 becomes 1520 * 150 / 3840 = 59.4, column 59. The last two boxes are the submarine and the
// consulate as literals, so moving or resizing either one in the level needs the same change here.
bool MapPicture() {
    Canvas map(150, 110, 0xFF2E6B2Eu);
    const double sx = 150.0 / (kColumns * 64), sy = 110.0 / (kRows * 16);
    map.Fill(0, 0, 150, int(kQuayY * sy), 0xFF204A90u);
    map.Fill(0, int(kQuayY * sy), 150, int((kQuayY + 300) * sy), 0xFF909090u);
    map.Fill(int(1520 * sx), int(600 * sy), int(2080 * sx), int(680 * sy), 0xFF303030u);
    map.Fill(int(2740 * sx), int(1360 * sy), int(2860 * sx), int(1440 * sy), 0xFFC0A070u);
    return map.Rim(0xFF000000u).Save("level/mission22_map.tga");
}

} // namespace

LevelFile Mission22Level() {
    LevelFile level = TiledLevel(kColumns, kRows, TileAt);
    const int16_t w = kColumns * 64, q = kQuayY;
    // The basin is entered twice with the same rectangle, as a ground area and as a liquid. Both
    // end at kQuayY, where TileAt starts the quay, and have to be changed together.
    level.vobjects.push_back({1, "Hafenbecken", {{0, 0}, {w, 0}, {w, q}, {0, q}}, "Stein", "Wasser", "Wasser"});
    level.liquids.push_back({2, "Hafenbecken", 2, 0, 0, {{0, 0}, {w, 0}, {w, q}, {0, q}}});
    // The reactor's area covers 1740 to 1860 by 610 to 670. The submarine is placed on the same
    // centre, so the area lies amidships.
    const int16_t rx = kMission22ReactorX, ry = kMission22ReactorY;
    level.vobjects.push_back({1,
                              "Reaktor",
                              {{int16_t(rx - 60), int16_t(ry - 30)},
                               {int16_t(rx + 60), int16_t(ry - 30)},
                               {int16_t(rx + 60), int16_t(ry + 30)},
                               {int16_t(rx - 60), int16_t(ry + 30)}},
                              "Stein",
                              "Strasse",
                              "Strasse"});

    ObjectRecord submarine = Placed("uboot", "Misc", "Submarine3", kMission22ReactorX, kMission22ReactorY);
    submarine.graphicState = kBurningLook;
    level.objects.push_back(submarine);
    // Three missiles stand at x = 1700, 1800 and 1900, centred on the reactor. The 1700 is fixed,
    // so another count shifts the row off centre. The record is hidden before push_back because
    // the level stores a copy.
    for (int i = 0; i < kMission22Missiles; ++i) {
        ObjectRecord missile = Placed("Rakete", "Misc", "Rakete", 1700 + 100 * i, kMission22ReactorY);
        missile.visible = 0;
        level.objects.push_back(missile);
    }
    ObjectRecord silos = Placed("Silos", "Misc", "Silos", kMission22ReactorX, kMission22ReactorY - 20);
    silos.visible = 0;
    level.objects.push_back(silos);
    // The two consoles end up at (1600, 760) and (2000, 760), on the asphalt strip of the quay.
    level.objects.push_back(Placed("ReaktorSwitch", "Misc", "Schaltpult", kMission22ReactorX - 200, kQuayY + 200));
    level.objects.push_back(Placed("TorpedoSwitch", "Misc", "Schaltpult", kMission22ReactorX + 200, kQuayY + 200));

    HouseRecord consulate;
    consulate.name = "Konsulat";
    consulate.typeName = "Konsulat";
    consulate.position = {2800, 1400};
    level.houses.push_back(consulate);

    // Sailors who got off the boat, two of them hurt, out of the reactor's reach.
    for (int i = 0; i < 4; ++i)
        level.persons.push_back({0, LevelCivilian("Matrose", 3100 + 60 * i, 1000, i < 2)});

    SetMissionLevelSettings(level.settings, 1600, 700, 1400, "Hafen", 10);
    // The type lists are worked out from the records already in the level, so this has to follow
    // the last push_back.
    level.types = TypeListsOf(level);
    return level;
}

bool WriteMission22Types(std::string_view gameDir) {
    const uint16_t steel = Argb4(15, 4, 5, 6), red = Argb4(15, 13, 3, 2);
    // Walked on: the missiles stand on its deck. Its fire shows along the hull.
    ObjectTypeFile submarine = Thing("Misc", "Submarine3", 280, 40, RimBox(580, 90, Argb4(15, 3, 3, 4)), false, "Holz");
    // The flames sit at -180, 0 and 180 along the hull, the middle one larger. Small and big fires
    // get the same records, so both stages look alike.
    for (int i = 0; i < 3; ++i) {
        FlameRecord flame;
        flame.name = i == 1 ? "Flamme02" : "Flamme01";
        flame.offset = {int16_t(-180 + 180 * i), -30};
        flame.width = i == 1 ? 36 : 20;
        flame.height = i == 1 ? 56 : 28;
        flame.lightColor = 0xFFFF8020;
        flame.lightQuad = {{{-60, -30}, {60, -30}, {60, 30}, {-60, 30}}};
        flame.flicker = 10;
        flame.lightFlag = true;
        submarine.smallFires.push_back(flame);
        submarine.bigFires.push_back(flame);
    }
    ObjectTypeFile types[] = {
        submarine,
        Thing("Misc", "Rakete", 8, 4, RimBox(18, 50, red)),
        Thing("Misc", "Silos", 110, 14, RimBox(230, 30, steel)),
        Thing("Misc", "Schaltpult", 10, 6, RimBox(22, 26, Argb4(15, 3, 8, 3))),
    };
    bool ok = true;
    // The write stands left of && so that it still runs after an earlier failure; swapped round,
    // the first failure would skip the remaining files.
    for (const ObjectTypeFile& type : types)
        ok = WriteObjectType(gameDir, type) && ok;
    // The consulate is entered through its door: its floor lies behind the door, and the
    // entering person is placed from the doorstep inwards.
    ok = WriteHouseType(gameDir, DoorstepHouse("Konsulat", 120, 80, Argb4(15, 12, 11, 13))) && ok;
    return ok;
}

bool WriteMission22Sample(std::string* error) {
    bool ok = WriteMission22Types(Platform::GetCurrentDirGame());
    ok = SaveBytes("level/mission22.klf", LevelBytes(Mission22Level())) && ok;
    ok = MapPicture() && ok;
    const char* const voices[] = {
        "audio/voice/hints/Brandbekaempfung1.wav",     "audio/voice/hints/MediHilfe1.wav",
        "audio/voice/hints/M12_Verstrahlt1.wav",       "audio/voice/hints/M22_Seeleute1.wav",
        "audio/voice/hints/M22_Konsulat1.wav",         "audio/voice/messages/ReaktorAbgeschaltet1.wav",
        "audio/voice/messages/RaketensilosOffen1.wav", "audio/voice/messages/RaketenEntsch\xE4rft1.wav"};
    ok = WriteMissionTones(voices, 240.0, 70.0) && ok;
    ok = WriteGameFile("data/briefing/22.txt",
                       "Brand an Bord eines 'Goliath'-Atom-U-Boots!\r\n\r\nIm Hafen brennt ein Atom-U-Boot. "
                       "Schalten Sie den Reaktor ab, bevor er durchschmilzt, und entsch\xE4rfen Sie die Raketen, "
                       "bevor das Feuer sie erreicht. Den Code f\xFCr die Raketensch\xE4"
                       "chte kennt das Konsulat.\r\n") &&
         ok;
    // A hex escape swallows following hex digits, so a literal is split where an umlaut comes
    // before a letter from a to f, as in "kr\xE4" "fte". Joined up, the escape would take in the
    // f.
    ok = WriteGameFile("data/tipps/22.ktf", TipsFileBytes({{0, "Nur gesch\xFCtzte Einsatzkr\xE4"
                                                               "fte gehen gefahrlos in die N\xE4he des Reaktors."},
                                                           {1, "Versuchen Sie zuerst, die Raketensch\xE4"
                                                               "chte ohne Code zu \xF6"
                                                               "ffnen."}})) &&
         ok;
    // The message does not tell which step failed, and error may be null when the caller needs
    // just the result.
    if (!ok && error)
        *error = "cannot write mission 22's level";
    return ok;
}

// Saves a mission with the clamped number of missiles, then edits the bytes. With missiles = 3 and
// writtenCount = 1000 the block claims 1000 but carries entries for three.
std::vector<uint8_t> Mission22BlockBytes(int32_t missiles, int32_t writtenCount, bool withTrailer) {
    CMission22 mission;
    mission.m_iTicks = 3000;
    // The clamp bounds the entries really allocated, so -1 gives 0 and 100 gives 64. writtenCount
    // is not clamped and may be out of range.
    mission.m_iMissileCount = std::clamp(missiles, 0, 64);
    // The three per-missile arrays run in parallel and must have as many entries as the count
    // says.
    mission.m_Missiles.assign(size_t(mission.m_iMissileCount), {});
    mission.m_MissileIds.assign(size_t(mission.m_iMissileCount), 7);
    mission.m_MissileArmed.assign(size_t(mission.m_iMissileCount), 1);
    mission.m_bTriedWithoutCode = 1;
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    mission.Save(out);
    // Both edits work on this copy. Cutting the trailer off the end leaves the count's offset
    // unchanged, and that offset depends on the ticks, so BaseBlockSize gets the value that was
    // saved.
    std::vector<uint8_t> bytes = sink.Data();
    // The trailer: marker, version and the four flags at the end.
    if (!withTrailer)
        bytes.resize(bytes.size() - 12);
    // The missile count is the first of the mission's own fields.
    if (writtenCount != mission.m_iMissileCount)
        PatchI32(bytes, BaseBlockSize(mission.m_iTicks), writtenCount);
    return bytes;
}

} // namespace kv2w
