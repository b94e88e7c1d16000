/*
 * Builds and writes the sample data of mission 13: a level around a grid of rooms, its types, map
 * picture, tone, briefing and tips, plus a savegame block. Rooms are counted from 0 in the code,
 * while the names of houses and doors use the index plus one; RoomX, RoomY and Joined turn an
 * index into a place and a neighbour. Mission13Level places things from the header's constants,
 * and WriteMission13Sample writes the result along with the other files. Mission13BlockBytes
 * writes the mission's own fields by hand after the base block, so there the order of the calls is
 * the format.
 */
#include "writers/SampleMission13.h"

#include "writers/Canvas.h"
#include "writers/CarTypeWriter.h"
#include "writers/MissionTextWriter.h"
#include "writers/ObjectTypeWriter.h"
#include "writers/SampleMissionParts.h"
#include "writers/SampleTypes.h"
#include "writers/TiledLevel.h"
#include "writers/TypeWriterCommon.h"
#include "writers/WriterFile.h"

#include "Mission/Mission13.h"
#include "Platform/FileSystem.h"
#include "Platform/Stream.h"

#include <string>

namespace kv2w {

namespace {

constexpr int16_t kColumns = 60;
constexpr int16_t kRows = 200;
constexpr int32_t kGrass = 1, kAsphalt = 2;
constexpr int32_t kRoleHostile = 4, kRolePlayer = 5;
constexpr int kGrid = 6;

int32_t TileAt(int x, int y) {
    const bool inside =
        x > kMission13BorderX0 && x < kMission13BorderX1 && y > kMission13BorderY0 && y < kMission13BorderY1;
    // The ternary binds weaker than ||, so both the building's ground and the road band across the
    // whole map get asphalt. The comparisons are strict: the border lines themselves stay grass.
    return inside || (y > 1700 && y < 1900) ? kAsphalt : kGrass;
}

Ring Rect(int x0, int y0, int x1, int y1) {
    // The corners go round the rectangle in order. The casts are needed because braces do not
    // allow a runtime int to be narrowed implicitly.
    return {
        {int16_t(x0), int16_t(y0)}, {int16_t(x1), int16_t(y0)}, {int16_t(x1), int16_t(y1)}, {int16_t(x0), int16_t(y1)}};
}

VObjectRecord Border(const std::string& name, Ring outline) {
    VObjectRecord r;
    r.name = name;
    r.outline = std::move(outline);
    r.terrain = r.terrain2 = "Strasse";
    return r;
}

// The remainder gives the column and the quotient in RoomY the row: index 10, the house named
// "11", is column 4 of row 1 and stands at (1780, 680).
int RoomX(int i) { return kMission13RoomX0 + (i % kGrid) * kMission13RoomDX; }
int RoomY(int i) { return kMission13RoomY0 + (i / kGrid) * kMission13RoomDY; }

// Neighbours in a row are joined, except that rooms 11 and 17 open only to their left.
bool Joined(int a) { return a % kGrid != kGrid - 1 && a != 10 && a != 16; }

bool MapPicture() {
    Canvas map(150, 110, 0xFF2E6B2Eu);
    const double sx = 150.0 / (kColumns * 64), sy = 110.0 / (kRows * 16);
    map.Fill(int(kMission13BorderX0 * sx), int(kMission13BorderY0 * sy), int(kMission13BorderX1 * sx),
             int(kMission13BorderY1 * sy), 0xFFB0B0B0u);
    map.Fill(0, int(1700 * sy), 150, int(1900 * sy), 0xFF404040u);
    return map.Rim(0xFF000000u).Save("level/mission13_map.tga");
}

} // namespace

LevelFile Mission13Level() {
    LevelFile level = TiledLevel(kColumns, kRows, TileAt);
    for (int i = 0; i < CMission13::kRooms; ++i) {
        HouseRecord room;
        room.name = std::to_string(i + 1);
        room.typeName = "Raum";
        room.position = {int16_t(RoomX(i)), int16_t(RoomY(i))};
        level.houses.push_back(room);
    }
    // Doors on the shared walls: a person faces east (4) going right and west (12) going left.
    for (int a = 0; a < CMission13::kRooms; ++a) {
        // Index 23 is in the last column and is skipped here, so a + 1 never leaves the grid. Of
        // the 24 rooms, 18 have a joined right neighbour, which gives 36 wait points.
        if (!Joined(a))
            continue;
        const int y = RoomY(a) + 40;
        // Each point stands at the room its name begins with: "1_to_2" at (1160, 520) and "2_to_1"
        // at (1260, 520), one on either side of the wall.
        level.waitPoints.push_back(
            WaitAt(std::to_string(a + 1) + "_to_" + std::to_string(a + 2), RoomX(a) + 100, y, 4));
        level.waitPoints.push_back(
            WaitAt(std::to_string(a + 2) + "_to_" + std::to_string(a + 1), RoomX(a + 1) + 20, y, 12));
    }
    // The midpoint of the border rectangle. The shell's picture in WriteMission13Types is 1200 by
    // 900, the border's own size, so the two have to change together.
    level.objects.push_back(Placed("parliament", "Misc", "Parlament", 1600, 850));
    level.objects.push_back(Placed("sockel_a", "Misc", "Sockel", 1040, 1280));
    level.objects.push_back(Placed("sockel_b", "Misc", "Sockel", 2160, 1280));
    level.objects.push_back(Placed("thewall", "Misc", "Mauer", kMission13WallX, kMission13WallY));
    level.objects.push_back(Placed("ding", "Misc", "Sockel", 1300, 1200));
    level.objects.push_back(Placed("teppich", "Misc", "Carpet01", 1900, 1200));

    // The room constant is an index, so the president is in the house named "11", which is reached
    // only through room 10.
    PersonRecord president =
        LevelCivilian("pr\xe4si", RoomX(kMission13PresidentRoom) + 60, RoomY(kMission13PresidentRoom) + 40, false);
    level.persons.push_back({0, president});
    for (int i = 0; i < 2; ++i) {
        // Starts from a civilian record and turns it hostile through type and role; both men share
        // the name "gangster".
        PersonRecord g = LevelCivilian("gangster", 1200 + 700 * i, 1220, false);
        g.type = "Mafioso";
        g.role = kRoleHostile;
        level.persons.push_back({4, g});
    }
    // The mission has no budget: the task force stands on the road west of the tank, out of
    // its reach: marksmen to set off the truck at the wall, policemen to lead the president out.
    for (int i = 0; i < 4; ++i) {
        // The remainder picks the column and the quotient the row: marksmen at (500, 1760) and
        // (540, 1760), policemen 50 further down. Both rows lie within the road band.
        PersonRecord unit = LevelCivilian(i < 2 ? "SEK" : "Polizist", kMission13ForceX + 40 * (i % 2),
                                          kMission13ForceY + 50 * (i / 2), false);
        unit.type = i < 2 ? "Shooter" : "Policeman";
        unit.role = kRolePlayer;
        unit.direction = 4;
        level.persons.push_back({0, unit});
    }
    CarRecord tank;
    tank.name = "tank";
    tank.type = "Tank";
    tank.x = kMission13TankX;
    tank.y = kMission13TankY;
    tank.direction = 0;
    tank.mode = 1;
    level.cars.push_back(tank);
    // The copy takes over the tank's direction and mode, so a change to those above reaches the
    // truck as well.
    CarRecord truck = tank;
    truck.name = "thetruck";
    truck.type = "Civil - Car1";
    truck.x = kMission13TruckX;
    truck.y = kMission13TruckY;
    level.cars.push_back(truck);

    level.vobjects.push_back(
        Border("pborder", Rect(kMission13BorderX0, kMission13BorderY0, kMission13BorderX1, kMission13BorderY1)));
    // The same rectangle widened by 40 on each side, down to y 1340. The outer door point at y
    // 1360 is therefore beyond both borders, the inner one at 1240 within both.
    level.vobjects.push_back(Border("pborder_secu", Rect(kMission13BorderX0 - 40, kMission13BorderY0 - 40,
                                                         kMission13BorderX1 + 40, kMission13BorderY1 + 40)));
    level.waitPoints.push_back(WaitAt("pdoor_a", kMission13DoorOutsideX, kMission13DoorOutsideY, 0));
    level.waitPoints.push_back(WaitAt("pdoor_b", kMission13DoorInsideX, kMission13DoorInsideY, 0));
    level.waitPoints.push_back(WaitAt("tank_target", kMission13TankTargetX, kMission13TankTargetY, -1));

    SetMissionLevelSettings(level.settings, 1600, 1500, 2200, "Parlament", 13);
    level.types = TypeListsOf(level);
    return level;
}

bool WriteMission13Types(std::string_view gameDir) {
    // "Mauer" and "Mauer_destroyed" share one footprint and picture width; only the height drops,
    // from 30 to 10. The group and type names have to match those given to Placed.
    ObjectTypeFile types[] = {
        Thing("Misc", "Parlament", 600, 450, RimBox(1200, 900, Argb4(15, 11, 11, 10))),
        Thing("Misc", "Sockel", 20, 10, RimBox(40, 30, Argb4(15, 9, 9, 9)), true),
        Thing("Misc", "Carpet01", 40, 20, RimBox(80, 40, Argb4(15, 10, 1, 1))),
        Thing("Misc", "Mauer", 120, 10, RimBox(240, 30, Argb4(15, 8, 8, 8)), true),
        Thing("Misc", "Mauer_destroyed", 120, 10, RimBox(240, 10, Argb4(15, 5, 5, 5))),
    };
    bool ok = true;
    for (ObjectTypeFile& type : types)
        ok = WriteObjectType(gameDir, type) && ok;
    ok = WriteHouseType(gameDir, DoorstepHouse("Raum", 120, 70, Argb4(15, 12, 11, 9))) && ok;
    // The car type is written before ok is looked at, so an earlier failure does not prevent it.
    return WriteCarType(gameDir, SampleVehicle("Tank", Argb4(15, 4, 6, 3), Argb4(15, 3, 4, 2), 2, 2.0f, -1)) && ok;
}

bool WriteMission13Sample(std::string* error) {
    bool ok = WriteMission13Types(Platform::GetCurrentDirGame());
    ok = SaveBytes("level/mission13.klf", LevelBytes(Mission13Level())) && ok;
    ok = MapPicture() && ok;
    ok = WriteMissionTones({"audio/voice/messages/ParlamentwegFrei1.wav"}, 330.0, 90.0) && ok;
    ok = WriteGameFile("data/briefing/13.txt",
                       "Putschversuch der Fallschirmj\xe4ger-Eliteeinheit!\r\n\r\nPutschisten halten den "
                       "Pr\xe4sidenten im Parlament fest. Ein Panzer bewacht den Zugang. Sprengen Sie die Mauer, "
                       "dringen Sie von Raum zu Raum vor und f\xfchren Sie den Pr\xe4sidenten hinaus.\r\n") &&
         ok;
    // In the last tip the text breaks after \xfc because the b of "ber" is a hex digit and would
    // be read into the escape; \xdf before t needs no break.
    ok = WriteGameFile("data/tipps/13.ktf",
                       TipsFileBytes({{0, "Der Panzer schie\xdft auf alles, was sich n\xe4hert."},
                                      {1, "Explodiert der Lastwagen an der Mauer, ist der Weg frei."},
                                      {2, "Raum 11 erreicht man nur \xfc"
                                          "ber Raum 10."}})) &&
         ok;
    if (!ok && error)
        *error = "cannot write mission 13's level";
    return ok;
}

// Gives a block whose counts can exceed the handles that follow. Counts are written as passed,
// while the loops stop at 80 gangsters and 600 objects: 100 gangsters yield the number 100 and 80
// handles. A negative count is written too, with no handles after it.
std::vector<uint8_t> Mission13BlockBytes(int32_t gangsters, int32_t objects, int32_t presidentIndex) {
    CMission13 mission;
    mission.m_iTicks = 2400;
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    // The qualified call writes the base part alone; the mission's own fields follow by hand.
    mission.CBaseMission::Save(out);
    // A handle is two numbers, the index and a second one derived from it: 2 gives 2 and 32, while
    // a negative index gives -1 as its second number.
    const auto handle = [&](int32_t index) {
        out.I32(index);
        out.I32(index < 0 ? -1 : 30 + index);
    };
    // The comma operator runs these from left to right, so the handles land in the order shown.
    // From here to the gangster count there are 50 bytes: five handles of 8, two numbers of 4 and
    // two single bytes.
    handle(0), handle(1), handle(2);
    out.U8(0);
    handle(0);
    out.I32(kMission13TankX);
    out.I32(kMission13TankY);
    out.U8(1);
    handle(presidentIndex);
    out.I32(gangsters);
    for (int32_t i = 0; i < gangsters && i < 80; ++i)
        handle(i + 1);
    out.I32(objects);
    // The objects reuse indexes 0 to 3 in turn, so the same handle appears many times in a long
    // list.
    for (int32_t i = 0; i < objects && i < 600; ++i)
        handle(i % 4);
    handle(3);
    handle(1);
    return sink.Data();
}

} // namespace kv2w
