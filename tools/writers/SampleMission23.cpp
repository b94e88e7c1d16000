/*
 * Puts mission 23's freight yard and its companion files on disk, and separately makes savegame
 * blocks for it. The yard is laid out from one track line: train, wagon spots, containers and
 * crane get their places from kTrackX, kTrackY and two step vectors, so they move together. People
 * refer to houses and paths by index, which ties the constants above to the order of the push_back
 * calls in Mission23Level. WriteMission23Sample writes types, level, picture, voices and texts in
 * turn, and goes on after a failure to report it at the end. Mission23BlockBytes uses none of this
 * and saves a CMission23 into memory.
 */
#include "writers/SampleMission23.h"

#include "writers/Canvas.h"
#include "writers/MissionTextWriter.h"
#include "writers/PersonTypeWriter.h"
#include "writers/SampleMissionParts.h"
#include "writers/SampleTypes.h"
#include "writers/TiledLevel.h"
#include "writers/TypeWriterCommon.h"
#include "writers/WriterFile.h"

#include "Mission/Mission23.h"
#include "Platform/FileSystem.h"
#include "Platform/Stream.h"

#include <cstdlib>
#include <string>

namespace kv2w {

namespace {

constexpr int16_t kColumns = 60;
constexpr int16_t kRows = 160;
constexpr int32_t kGrass = 1, kAsphalt = 2, kGravel = 3;
// The role given to all the guards and gangsters of this level, including those hidden in the
// guard house.
constexpr int kRoleHostile = 4;
// The track runs up to the left edge in the train's direction (two right, one down):
// through (kTrackX, kTrackY).
constexpr int kTrackX = 1500, kTrackY = 1450;
// The train's parts one behind the other down the track; the containers across from it,
// where the crane's trolley runs.
constexpr int kPartDX = 130, kPartDY = 65;
// The step from the track to the container row. Its y alone would be 80 above the track, but the
// step right by 160 adds another 80, so a container lies 160 above the track line and clear of the
// gravel.
constexpr int kAcrossDX = 160, kAcrossDY = -80;
// Level path indices.
constexpr int32_t kGuardEscapePath = 1;
// The guard house's index among the houses.
constexpr int32_t kGuardHouse = 0;

// The vertical distance of a point from the track, negative above it and positive below. At x =
// 1700 the track is at y = 1450 + 200 / 2 = 1550, so (1700, 1580) gives 30.
int TrackOffset(int x, int y) { return y - (kTrackY + (x - kTrackX) / 2); }

// The track is tested first so that its gravel band cuts through the asphalt of the yard. The band
// reaches 39 units above and below the line; at 40 the yard or the grass begins.
int32_t TileAt(int x, int y) {
    if (std::abs(TrackOffset(x, y)) < 40)
        return kGravel;
    if (x > 900 && y > 900 && y < 2200)
        return kAsphalt;
    return kGrass;
}

bool MapPicture() {
    Canvas map(150, 110, 0xFF2E6B2Eu);
    const double sx = 150.0 / (kColumns * 64), sy = 110.0 / (kRows * 16);
    map.Fill(int(900 * sx), int(900 * sy), 150, int(2200 * sy), 0xFF707070u);
    // A step of 16 units is 0.625 of a picture column, so the drawn track has no gaps.
    for (int x = 0; x < kColumns * 64; x += 16) {
        const int y = kTrackY + (x - kTrackX) / 2;
        // The track enters at y = 700 on the left and passes the bottom edge, y = 2560, at x =
        // 3720, before the right edge. The remaining columns are skipped here.
        if (y > 0 && y < kRows * 16)
            map.Fill(int(x * sx), int(y * sy), int(x * sx) + 1, int(y * sy) + 1, 0xFF3A2A1Au);
    }
    return map.Rim(0xFF000000u).Save("level/mission23_map.tga");
}

// The signal light: frame 0 red (stop), frame 1 green (go).
GraphicWriter SignalLight() {
    // Rows 0 to 14 are the lamp over the full width, the rows below it a post three pixels wide.
    return Frames(12, 34, 2, [](int f, int x, int y) -> uint16_t {
        if (y > 14)
            return x > 4 && x < 8 ? Argb4(15, 3, 3, 3) : 0;
        return f == 0 ? Argb4(15, 15, 1, 1) : Argb4(15, 1, 14, 2);
    });
}

// The hook on its rope: frame 0 shows it down, the last frame up.
GraphicWriter CraneClaw() {
    constexpr int kFrames = 12;
    return Frames(20, 100, kFrames, [](int f, int x, int y) -> uint16_t {
        // The hook's top row moves up 7 pixels a frame, from 8 + 11 * 7 = 85 in frame 0 to 8 in
        // frame 11. With its 8 rows the lowest hook ends at row 92 of 100, so more than 13 frames
        // would need a taller picture.
        const int hook = 8 + (kFrames - 1 - f) * 7;
        if (y < hook && x >= 9 && x <= 10)
            return Argb4(15, 2, 2, 2);
        if (y >= hook && y < hook + 8)
            return Argb4(15, 14, 12, 0);
        return 0;
    });
}

// A gangster of this level with his house index and escape path index; -1 stands for no house or
// no path.
PersonRecord Guard(const std::string& name, int x, int y, int house, int escapePath) {
    PersonRecord p = LevelGangster(name, x, y, 0, -1, escapePath);
    p.house = house;
    return p;
}

} // namespace

LevelFile Mission23Level() {
    LevelFile level = TiledLevel(kColumns, kRows, TileAt);

    HouseRecord guardHouse;
    guardHouse.name = "wachhaus";
    guardHouse.typeName = "Wachhaus";
    guardHouse.position = {2950, 1050};
    // Must stay the first house pushed, because the guards inside refer to it as index
    // kGuardHouse, 0. The containers take the indices after it.
    level.houses.push_back(guardHouse);
    // Two containers and the satellite container across from the train's wagons, the
    // satellite farthest from the crane, so that it comes last.
    for (int i = 0; i < kMission23Containers; ++i) {
        HouseRecord c;
        const bool satellite = i == kMission23Containers - 1;
        // Counts down, so the first container lies at wagon 4, next to the crane, and the
        // satellite at wagon 2.
        const int wagon = 4 - i;
        c.name = satellite ? "container_x" : "container";
        c.typeName = satellite ? "ContainerX" : "Container";
        // Gives (2180, 1630), (2050, 1565) and, for the satellite, (1920, 1500). The sum is an int
        // and the braces reject narrowing, hence the casts.
        c.position = {int16_t(kTrackX + wagon * kPartDX + kAcrossDX), int16_t(kTrackY + wagon * kPartDY + kAcrossDY)};
        level.houses.push_back(c);
    }

    const char* parts[] = {"train_a", "train_b", "train_c", "train_d", "train_e", "train_f"};
    // Part 0 is the engine at (1500, 1450); the wagons follow at 130 right and 65 down, which
    // keeps them on the track line up to train_f at (2150, 1775).
    for (int i = 0; i < 6; ++i)
        level.objects.push_back(
            Placed(parts[i], "Yard", i == 0 ? "Lok" : "Waggon", kTrackX + i * kPartDX, kTrackY + i * kPartDY));
    // The spots lie on wagons 2 to 4, the same numbers the containers use, so each container has a
    // spot straight across from it. The order is reversed: the first spot faces the last
    // container.
    for (int i = 0; i < kMission23WagonSpots; ++i)
        level.objects.push_back(
            Placed("dummycont", "Yard", "Ladeplatz", kTrackX + (i + 2) * kPartDX, kTrackY + (i + 2) * kPartDY));
    // The crane stands down the track from the containers, its sides on both sides of it.
    const int craneX = kTrackX + 6 * kPartDX + kAcrossDX / 2, craneY = kTrackY + 6 * kPartDY + kAcrossDY / 2;
    // The crane's centre is (2360, 1800), halfway between the track and the container row at step
    // 6. The legs stand 20 outside the two rows in x, while trolley and hook start at x = 2440,
    // over the container row.
    level.objects.push_back(Placed("crane_left", "Yard", "Kranseite", craneX - kAcrossDX / 2 - 20, craneY + 40));
    level.objects.push_back(Placed("crane_right", "Yard", "Kranseite", craneX + kAcrossDX / 2 + 20, craneY - 40));
    level.objects.push_back(Placed("crane_runningcat", "Yard", "Laufkatze", craneX + kAcrossDX / 2, craneY - 36));
    level.objects.push_back(Placed("crane_claw", "Yard", "Kranhaken", craneX + kAcrossDX / 2, craneY - 30));
    level.objects.push_back(
        Placed("craneswitch", "Yard", "Schaltkasten", kMission23CraneSwitchX, kMission23CraneSwitchY));
    level.objects.push_back(Placed("signal_01", "Yard", "Signallicht", kTrackX - 150, kTrackY - 110));
    level.objects.push_back(Placed("switch_01", "Yard", "Schaltkasten", kMission23SwitchX, kMission23SwitchY));

    PersonRecord signalGuard = Guard("signal_guard", kMission23SwitchX - 50, kMission23SwitchY + 30, -1, -1);
    // Replaces the type set by LevelGangster. WriteMission23Types writes the person type of this
    // name.
    signalGuard.type = "Mercenary";
    level.persons.push_back({kRoleHostile, signalGuard});
    for (int i = 0; i < kMission23EntranceGuards; ++i)
        level.persons.push_back(
            {kRoleHostile, Guard("entranceguard", kMission23GateX - 40 + 80 * i, kMission23GateY + 60, -1, -1)});
    // He stands at (3420, 1970), the first point of "fluchtweg". That path has literal
    // coordinates, so moving the gate means moving the path as well.
    level.persons.push_back(
        {kRoleHostile, Guard("guard_wt", kMission23GateX + 120, kMission23GateY + 20, -1, kGuardEscapePath)});
    // House guards and hidden gangsters share the house index and the x positions 2930 and 2970;
    // they differ in name and in y.
    for (int i = 0; i < kMission23HouseGuards; ++i)
        level.persons.push_back({kRoleHostile, Guard("houseguard", 2930 + 40 * i, 1060, kGuardHouse, -1)});
    for (int i = 0; i < kMission23HideGangsters; ++i)
        level.persons.push_back({kRoleHostile, Guard("hidegangster", 2930 + 40 * i, 1030, kGuardHouse, -1)});

    // 0: the cable along which the radio order sends the house guards off the site; 1: the
    // radio guard's escape.
    level.paths.push_back(Route("kabel", {{2950, 1200}, {3400, 800}, {3700, 400}}));
    level.paths.push_back(Route("fluchtweg", {{3420, 1970}, {3700, 2300}, {3780, 2500}}));
    level.waitPoints.push_back(WaitAt("signalspawn", kMission23SpawnX, kMission23SpawnY, 4, 40));
    level.waitPoints.push_back(WaitAt("deadpoint", kMission23DeadX, kMission23DeadY, -1, 40));
    // The same spot as the first point of "kabel", so the two belong together when the route is
    // moved.
    level.waitPoints.push_back(WaitAt("houseguard_wp", 2950, 1200, -1, 40));
    level.waitPoints.push_back(WaitAt("entrance_wp", kMission23GateX, kMission23GateY, -1, 60));
    level.waitPoints.push_back(WaitAt("watch", kMission23WatchX, kMission23WatchY, -1, 150));
    // The second point named "watch". kMission23WatchPoints states how many there are and has to
    // follow when one is added or removed.
    level.waitPoints.push_back(WaitAt("watch", 2500, 2050, -1, 150));
    // Covers the train, the containers and the crane, but ends at x = 3100, short of the gate at
    // 3300.
    level.vobjects.push_back({1, "helicheck", {{1000, 900}, {3100, 900}, {3100, 2100}, {1000, 2100}}, "", "", ""});

    SetMissionLevelSettings(level.settings, 2200, 1500, 1700, "G\xFCterbahnhof", 14);
    // Comes after all houses, objects and persons, since the lists are derived from what the level
    // holds by then.
    level.types = TypeListsOf(level);
    return level;
}

bool WriteMission23Types(std::string_view gameDir) {
    bool ok = WriteHouseType(gameDir, SampleHouse("Wachhaus", 160, 100, Argb4(15, 9, 9, 8), "Stein", 1));
    // The two container types have the same size and differ in name and colour, so the satellite's
    // container can be told apart by eye.
    ok = WriteHouseType(gameDir, DoorstepHouse("Container", 96, 48, Argb4(15, 2, 6, 12))) && ok;
    ok = WriteHouseType(gameDir, DoorstepHouse("ContainerX", 96, 48, Argb4(15, 12, 6, 2))) && ok;
    ObjectTypeFile things[] = {
        Thing("Yard", "Lok", 56, 24, RimBox(120, 60, Argb4(15, 10, 1, 1))),
        Thing("Yard", "Waggon", 56, 24, RimBox(120, 40, Argb4(15, 5, 4, 3))),
        Thing("Yard", "Ladeplatz", 8, 4, RimBox(16, 8, Argb4(15, 8, 8, 8))),
        Thing("Yard", "Kranseite", 10, 10, RimBox(20, 140, Argb4(15, 14, 10, 0))),
        Thing("Yard", "Laufkatze", 12, 8, RimBox(30, 20, Argb4(15, 14, 12, 0), 2)),
        Thing("Yard", "Kranhaken", 4, 4, CraneClaw()),
        Thing("Yard", "Schaltkasten", 8, 4, RimBox(18, 26, Argb4(15, 3, 8, 3))),
        Thing("Yard", "Signallicht", 4, 4, SignalLight()),
    };
    // A failed type clears the flag but does not keep the rest from being written.
    for (ObjectTypeFile& type : things)
        ok = WriteObjectType(gameDir, type) && ok;
    // The shooter comes with the base types.
    return WritePersonType(gameDir, SamplePerson("Mercenary", Argb4(15, 5, 6, 3), {}, -1)) && ok;
}

bool WriteMission23Sample(std::string* error) {
    bool ok = WriteMission23Types(Platform::GetCurrentDirGame());
    ok = SaveBytes("level/mission23.klf", LevelBytes(Mission23Level())) && ok;
    ok = MapPicture() && ok;
    ok =
        WriteMissionTones({"audio/voice/hints/BewaffneteEinheiten1.wav", "audio/voice/messages/GebaeudeVerlassen1.wav"},
                          300.0, 90.0) &&
        ok;
    ok = WriteGameFile("data/briefing/23.txt",
                       "Aufkl\xE4rungssatellit abgest\xFCrzt!\r\n\r\nEin abgest\xFCrzter Aufkl\xE4rungssatellit liegt "
                       "in einem Container auf dem G\xFCterbahnhof. Fremde Agenten lassen die Container auf einen "
                       "Zug verladen. Finden Sie den Satelliten, bevor der Zug abf\xE4hrt, und gehen Sie mit "
                       "bewaffneten Einheiten vor: das Gel\xE4nde ist bewacht.\r\n") &&
         ok;
    ok = WriteGameFile("data/tipps/23.ktf",
                       TipsFileBytes({{0, "Wer den Wachposten zu nahe kommt, l\xF6st Alarm aus."},
                                      {1, "Das Funkger\xE4t des Wachmanns schickt die Wachen fort."},
                                      {2, "Am Signalschalter l\xE4sst sich der Zug aufhalten."}})) &&
         ok;
    if (!ok && error)
        *error = "cannot write mission 23's level";
    return ok;
}

// The caller sets the two states and the container count; the other fields set here are fixed, and
// the rest keep what the constructor gave them. The block is saved with two signal lights, then
// the stored count is overwritten when writtenSignals differs, without adding or removing entries.
std::vector<uint8_t> Mission23BlockBytes(int32_t craneState, int32_t trainState, int32_t containers,
                                         int32_t writtenSignals) {
    CMission23 mission;
    mission.m_iTicks = 3600;
    mission.m_iSignalCount = 2;
    mission.m_iCraneState = craneState;
    // The motion goes with the crane state: 1 for state 1, otherwise 0.
    mission.m_iCraneMotion = craneState == 1 ? 1 : 0;
    mission.m_iTrainState = trainState;
    mission.m_iContainerCount = containers;
    // With containers the target is index 0, without them -1, so the target does not point at an
    // entry beyond the count.
    mission.m_iTargetContainer = containers > 0 ? 0 : -1;
    // Here the satellite is the first container, the target itself, while in the level it is the
    // last one placed. It is marked even when the count is 0.
    mission.m_aContainers[0].bSatellite = 1;
    mission.m_iWagonSpotCount = 3;
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    mission.Save(out);
    // The count lies 8 bytes into the mission's own fields, behind the guard's handle. A field
    // saved before it would shift this offset, and BaseBlockSize needs the ticks that were saved.
    std::vector<uint8_t> bytes = sink.Data();
    // The signal lights' count follows the signal guard's handle.
    if (writtenSignals != mission.m_iSignalCount)
        PatchI32(bytes, BaseBlockSize(mission.m_iTicks) + 8, writtenSignals);
    return bytes;
}

} // namespace kv2w
