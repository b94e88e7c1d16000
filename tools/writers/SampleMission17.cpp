/*
 * Generates mission 17's prison level and the types, map picture, sounds and texts that go with
 * it. Mission17Level is mostly a web of named paths, regions and wait points whose coordinates
 * repeat one another, so moving one place means moving each entry that shares it. Some links go by
 * position instead: inmates refer to their escape paths by index. WriteMission17Sample writes the
 * files and reports failure only at the end. Mission17BlockBytes saves a mission to memory and can
 * then patch in an inmate count or thief that does not fit the rest.
 */
#include "writers/SampleMission17.h"

#include "writers/Canvas.h"
#include "writers/MissionTextWriter.h"
#include "writers/SampleMissionParts.h"
#include "writers/SampleTypes.h"
#include "writers/TiledLevel.h"
#include "writers/WriterFile.h"

#include "Mission/Mission17.h"
#include "Platform/FileSystem.h"
#include "Platform/Stream.h"

#include <algorithm>

namespace kv2w {

namespace {

constexpr int16_t kColumns = 60;
constexpr int16_t kRows = 160;
constexpr int32_t kGrass = 1, kAsphalt = 2, kGravel = 3;
// The prison yard within its wall.
constexpr int kYardX0 = 1000, kYardX1 = 3000, kYardY0 = 800, kYardY1 = 1700;
// Level path indices of the inmates' escape paths.
constexpr int32_t kInmatePath1 = 0, kInmatePath2 = 1;

// The yard is tested first and includes its edges. The road begins just right of x = 3000 and runs
// to the level's right side.
int32_t TileAt(int x, int y) {
    if (x >= kYardX0 && x <= kYardX1 && y >= kYardY0 && y <= kYardY1)
        return kGravel;
    if (std::abs(y - kMission17CarRipY) < 50 && x > kYardX1)
        return kAsphalt;
    return kGrass;
}

bool MapPicture() {
    Canvas map(150, 110, 0xFF2E6B2Eu);
    const double sx = 150.0 / (kColumns * 64), sy = 110.0 / (kRows * 16);
    map.Fill(int(kYardX0 * sx), int(kYardY0 * sy), int(kYardX1 * sx), int(kYardY1 * sy), 0xFF8A8A80u);
    map.Fill(int(kYardX1 * sx), int((kMission17CarRipY - 50) * sy), 150, int((kMission17CarRipY + 50) * sy),
             0xFF707070u);
    return map.Rim(0xFF000000u).Save("level/mission17_map.tga");
}

Ring Box(int x0, int y0, int x1, int y1) {
    return {
        {int16_t(x0), int16_t(y0)}, {int16_t(x1), int16_t(y0)}, {int16_t(x1), int16_t(y1)}, {int16_t(x0), int16_t(y1)}};
}

// Takes the outline by value so that a temporary Box can be moved into the record. Both terrains
// are the same, and the remaining fields keep their defaults.
VObjectRecord Region(const std::string& name, Ring outline) {
    VObjectRecord r;
    r.name = name;
    r.outline = std::move(outline);
    r.terrain = r.terrain2 = "Wiese";
    return r;
}

// An escapePath of -1 means the prisoner has no escape path of his own; otherwise it is an index
// into the level's paths.
PersonRecord Prisoner(const std::string& name, int x, int y, int escapePath = -1) {
    return LevelGangster(name, x, y, 0, -1, escapePath);
}

// Frame 3 exists because WriteMission17Types gives the two open leaf types four frames, numbered 0
// to 3. A type with fewer frames would not fit here.
ObjectRecord Leaf(const std::string& name, const std::string& type, int x, int y) {
    ObjectRecord r = Placed(name, "Jail", type, x, y);
    // Standing open: the last frame, not playing.
    r.frame = 3;
    r.playMode = 0;
    return r;
}

} // namespace

LevelFile Mission17Level() {
    LevelFile level = TiledLevel(kColumns, kRows, TileAt);
    const int16_t right = kColumns * 64, bottom = kRows * 16;

    // Houses: 0 the bushmen's hiding place, 1 the house with the hole, 2 the hunt's house.
    HouseRecord bush;
    bush.name = "buschhaus";
    bush.typeName = "Gartenhaus";
    bush.position = {2300, 420};
    level.houses.push_back(bush);
    HouseRecord hole;
    hole.name = "holehouse";
    hole.typeName = "Zellenhaus";
    hole.position = {kMission17HoleX, 1500};
    level.houses.push_back(hole);
    HouseRecord hunt;
    hunt.name = "hunt";
    hunt.typeName = "Scheune";
    hunt.position = {2800, 1950};
    level.houses.push_back(hunt);

    // Both doors carry the same name on purpose of the level's layout: they form a pair, 100 apart
    // on one line.
    level.objects.push_back(Placed("celldoor", "Jail", "CellPartRightClosed", 2000, 1000));
    level.objects.push_back(Placed("celldoor", "Jail", "CellPartRightClosed", 2100, 1000));
    level.objects.push_back(Placed("smallgate", "Jail", "SmallGate", kMission17SmallGateX, kMission17SmallGateY));
    level.objects.push_back(Leaf("maingate_left", "JailGate_Left_Open", kMission17MainGateX, kMission17MainGateY - 30));
    level.objects.push_back(
        Leaf("maingate_right", "JailGate_Right_Open", kMission17MainGateX, kMission17MainGateY + 30));
    level.objects.push_back(Placed("klopapier", "Jail", "Klopapier", kMission17TowerX + 20, kMission17TowerY - 10));

    // The first inmate stands where inmatepath_1 begins and gets that path. The others share one
    // spot, the start of inmatepath_2, and all of them have the same name.
    for (int i = 0; i < kMission17Inmates; ++i) {
        const int x = i == 0 ? 2700 : kMission17HuntX, y = i == 0 ? kMission17CarRipY : kMission17HuntY;
        level.persons.push_back({4, Prisoner("steckdose", x, y, i == 0 ? kInmatePath1 : kInmatePath2)});
    }
    level.persons.push_back({4, Prisoner("buschmann_1", kMission17BushX, kMission17BushY)});
    level.persons.push_back({4, Prisoner("buschmann_2", kMission17BushX + 60, kMission17BushY + 20)});
    level.persons.push_back({4, Prisoner("heinz", 1700, 1500)});
    level.persons.push_back({4, Prisoner("adolf", 1760, 1500)});
    level.persons.push_back({4, Prisoner("herbert", 1820, 1500)});
    level.persons.push_back({4, Prisoner("blau", 1900, 1100)});

    // 0, 1: the inmates' escape paths; 2: the stolen vehicle's road, which brings it.
    level.paths.push_back(Route("inmatepath_1", {{2700, kMission17CarRipY}, {kMission17CarRipX, kMission17CarRipY}}));
    level.paths.push_back(Route("inmatepath_2", {{kMission17HuntX, kMission17HuntY}, {1200, 2400}, {20, 2400}}));
    // The car enters near the bottom edge, at y = 2540, turns at the car rip point and leaves at
    // the right, at x = 3830. That turning point is also the end of inmatepath_1 and the place of
    // carrip_wp, so inmate and car meet there.
    PathRecord rip = Route("ripcarpath", {{kMission17CarRipX, int16_t(bottom - 20)},
                                          {kMission17CarRipX, kMission17CarRipY},
                                          {int16_t(right - 10), kMission17CarRipY}});
    rip.traffic = 1;
    rip.types = {{"Civil - Car1", 1}};
    rip.interval = 3600;
    level.paths.push_back(rip);
    // The second bush path starts where the first one ends, at 2300/480, just below the bush
    // house. The wait point buschwp_2 marks the same spot.
    level.paths.push_back(Route("buschpath_1", {{kMission17BushX, kMission17BushY}, {2600, 500}, {2300, 480}}));
    level.paths.push_back(Route("buschpath_2", {{2300, 480}, {1500, 300}, {20, 300}}));
    level.paths.push_back(Route("totower", {{900, 1700}, {kMission17TowerX + 20, 1760}}));
    // Runs from towerwp_2 to towerwp_3. The next four paths all start at that third tower point,
    // where the group splits up.
    level.paths.push_back(Route("tower_flight", {{760, 1900}, {kMission17Tower3X, kMission17Tower3Y}}));
    level.paths.push_back(
        Route("heinzpath_a", {{kMission17Tower3X, kMission17Tower3Y}, {kMission17MeetX, kMission17MeetY}}));
    level.paths.push_back(
        Route("adolfpath_a", {{kMission17Tower3X, kMission17Tower3Y}, {kMission17MeetX + 30, kMission17MeetY + 10}}));
    level.paths.push_back(Route("herbpath_a", {{kMission17Tower3X, kMission17Tower3Y}, {300, 2300}}));
    level.paths.push_back(Route("herbpath_b", {{kMission17Tower3X, kMission17Tower3Y}, {200, 2000}}));
    // Heinz and Adolf go on from the meeting point to heinzescape and adolfescape. Herbert's two
    // paths skip the meeting and end at herbescape_a and herbescape_b.
    level.paths.push_back(Route("heinzpath_b", {{kMission17MeetX, kMission17MeetY}, {1800, 2450}}));
    level.paths.push_back(Route("adolfpath_b", {{kMission17MeetX, kMission17MeetY}, {2200, 2450}}));
    level.paths.push_back(Route("hunt_path", {{kMission17HuntX, kMission17HuntY}, {3000, 2300}, {3300, 2400}}));
    // Starts at 1900/1100, exactly where the prisoner blau is placed.
    level.paths.push_back(Route("blaupfad", {{1900, 1100}, {2200, 1100}, {2200, 1200}}));

    level.vobjects.push_back(Region("smallgate_re", Box(1450, kMission17SmallGateY + 10, 1750, 1000)));
    level.vobjects.push_back(Region("maingate_reg", Box(kMission17MainGateX + 40, 1100, 1300, 1300)));
    // Covers the gate itself, from 60 left of it to 40 right of it. Its right edge is the left
    // edge of maingate_reg, so the two regions meet without a gap.
    level.vobjects.push_back(
        Region("maingatehelp", Box(kMission17MainGateX - 60, 1100, kMission17MainGateX + 40, 1300)));
    level.vobjects.push_back(Region("tfcheck_1", Box(600, 1700, 800, 1900)));

    // Many of these repeat a coordinate from above and must follow it: holeclick lies on the hole
    // house, holewp_2 at the start of totower, hunt_wp2 at the end of hunt_path. The small gate
    // has two points 100 above it and two 100 below, the main gate one on either side.
    for (const WaitPointRecord& w : {
             WaitAt("buschwp_1", kMission17BushX, kMission17BushY + 60, -1, 150),
             WaitAt("buschwp_2", 2300, 480, -1, 60),
             WaitAt("buschwp_3", 2000, 300, -1, 60),
             WaitAt("holeclick", kMission17HoleX, 1500, -1, 40),
             WaitAt("holewp_1", kMission17HoleX, kMission17HoleY, 8, 30),
             WaitAt("holewp_2", 900, 1700, 12, 30),
             WaitAt("towerwp_1", kMission17TowerX, kMission17TowerY, 8, 30),
             WaitAt("towerwp_2", 760, 1900, 8, 30),
             WaitAt("towerwp_3", kMission17Tower3X, kMission17Tower3Y, -1, 60),
             WaitAt("meetwp_1", kMission17MeetX, kMission17MeetY, -1, 80),
             WaitAt("heinzescape", 1800, 2450, -1, 60),
             WaitAt("adolfescape", 2200, 2450, -1, 60),
             WaitAt("herbescape_a", 300, 2300, -1, 60),
             WaitAt("herbescape_b", 200, 2000, -1, 60),
             WaitAt("carrip_wp", kMission17CarRipX, kMission17CarRipY, -1, 80),
             WaitAt("smallgate_wp1", kMission17SmallGateX, kMission17SmallGateY - 100, 8, 30),
             WaitAt("smallgate_wp2", kMission17SmallGateX + 40, kMission17SmallGateY - 100, 8, 30),
             WaitAt("smallgate_wp3", kMission17SmallGateX + 40, kMission17SmallGateY + 100, 0, 30),
             WaitAt("smallgate_wp4", kMission17SmallGateX, kMission17SmallGateY + 100, 0, 30),
             WaitAt("maingate_wp1", kMission17MainGateX - 100, kMission17MainGateY, 4, 30),
             WaitAt("maingate_wp2", kMission17MainGateX + 120, kMission17MainGateY, 12, 30),
             WaitAt("hunt_wp1", kMission17HuntX, kMission17HuntY, -1, 100),
             WaitAt("hunt_wp2", 3300, 2400, -1, 80),
         })
        level.waitPoints.push_back(w);

    SetMissionLevelSettings(level.settings, 1500, 1200, 1200, "Gefaengnis", 12);
    // Has to come after the houses, objects and persons are in, because the lists are made from
    // the level as it stands at this call.
    level.types = TypeListsOf(level);
    return level;
}

// Besides the types the level places, this writes the open cell door and the two shut main gate
// leaves, which Mission17Level does not place.
bool WriteMission17Types(std::string_view gameDir) {
    const uint16_t steel = Argb4(15, 5, 5, 6), bars = Argb4(15, 7, 7, 8);
    ObjectTypeFile types[] = {
        Thing("Jail", "CellPartRightClosed", 20, 4, RimBox(44, 40, bars), true),
        Thing("Jail", "CellPartRightOpen", 4, 4, RimBox(10, 40, bars)),
        Thing("Jail", "SmallGate", 40, 4, RimBox(84, 30, steel), true),
        // The leaves swing through four frames: 0 shut, 3 open.
        Thing("Jail", "JailGate_Left_Open", 4, 4, RimBox(14, 60, steel, 4)),
        Thing("Jail", "JailGate_Right_Open", 4, 4, RimBox(14, 60, steel, 4)),
        Thing("Jail", "JailGate_Left_Closed", 4, 20, RimBox(14, 60, steel), true),
        Thing("Jail", "JailGate_Right_Closed", 4, 20, RimBox(14, 60, steel), true),
        Thing("Jail", "Klopapier", 3, 2, RimBox(8, 6, Argb4(15, 15, 15, 15))),
    };
    bool ok = true;
    for (const ObjectTypeFile& type : types)
        ok = WriteObjectType(gameDir, type) && ok;
    // The three house types match the typeName of the level's three houses; a name changed here
    // must change there too.
    ok = WriteHouseType(gameDir, DoorstepHouse("Gartenhaus", 120, 70, Argb4(15, 9, 7, 4))) && ok;
    ok = WriteHouseType(gameDir, DoorstepHouse("Zellenhaus", 160, 80, Argb4(15, 10, 10, 10))) && ok;
    ok = WriteHouseType(gameDir, SampleHouse("Scheune", 200, 100, Argb4(15, 10, 5, 2), "Holz", 1)) && ok;
    // As in the lines before, the write comes ahead of && ok, so it is attempted even after an
    // earlier failure.
    return WriteCarType(gameDir, EscapeCar()) && ok;
}

bool WriteMission17Sample(std::string* error) {
    bool ok = WriteMission17Types(Platform::GetCurrentDirGame());
    ok = SaveBytes("level/mission17.klf", LevelBytes(Mission17Level())) && ok;
    ok = MapPicture() && ok;
    ok = WriteMissionTones({"audio/voice/hints/Brandbekaempfung1.wav", "audio/voice/hints/MediHilfe1.wav",
                            "audio/voice/hints/BewaffneteEinheiten1.wav"},
                           280.0, 70.0) &&
         ok;
    ok = WriteGameFile("data/briefing/17.txt",
                       "Meuterei im Hochsicherheitsgef\xE4ngnis!\r\n\r\nIm Hochsicherheitsgef\xE4ngnis haben die "
                       "Gefangenen gemeutert. Nehmen Sie alle Gefangenen fest, bevor einer entkommt, und "
                       "l\xF6schen Sie jeden Brand.\r\n") &&
         ok;
    // The literal is split after \xDF because the e that follows is a hex digit and would be read
    // as part of the escape.
    ok = WriteGameFile("data/tipps/17.ktf",
                       TipsFileBytes({{0, "Schlie\xDF"
                                          "en Sie die Tore, bevor die Gefangenen sie erreichen."},
                                      {1, "Durch das Loch im Zellenhaus kommt man hinter die Mauer."}})) &&
         ok;
    if (!ok && error)
        *error = "cannot write mission 17's level";
    return ok;
}

// The thief is given as a number from 1, with 0 for none. Inmates are clamped to the mission's
// maximum, while writtenCount and thief may be out of range and are then patched into the saved
// bytes.
std::vector<uint8_t> Mission17BlockBytes(int32_t inmates, int32_t writtenCount, int32_t thief, int32_t bushState,
                                         int32_t gateState, float gateTime) {
    CMission17 mission;
    mission.m_iTicks = 3600;
    mission.m_iInmateCount = std::clamp(inmates, 0, CMission17::kMaxInmates);
    // With three inmates, thief = 2 points at m_Inmates[1], while thief = 9 gives null here and is
    // left to the patch below. The pointer refers into mission itself, so both live until Save is
    // done.
    mission.m_pThief = thief > 0 && thief <= mission.m_iInmateCount ? &mission.m_Inmates[thief - 1] : nullptr;
    mission.m_iBushman1State = bushState;
    mission.m_iBushman2State = 0;
    mission.m_iBushman1Timer = 100;
    mission.m_iHuntTimer = 25000;
    mission.m_iSmallGateState = gateState;
    mission.m_fSmallGateTime = gateTime;
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    mission.Save(out);
    std::vector<uint8_t> bytes = sink.Data();
    // After the escaped flag: the inmates' count.
    const size_t countAt = BaseBlockSize(mission.m_iTicks) + 1;
    // Changes just the stored number; the block still holds m_iInmateCount inmate entries, which
    // is why the offset below uses that count and not writtenCount.
    if (writtenCount != mission.m_iInmateCount)
        PatchI32(bytes, countAt, writtenCount);
    // The thief stands after the inmates (3 bytes and a handle of 8 each), both bushmen
    // with their state and timer, the bush house and the three hole prisoners, and m_bMet.
    const size_t thiefAt = countAt + 4 + size_t(mission.m_iInmateCount) * 11 + 2 * (11 + 8) + 8 + 3 * (11 + 7) + 1;
    // The left side compares against what the save is taken to hold: the thief's number if the
    // pointer was set, otherwise 0. So 2 of three inmates needs no patch, but 9 or -1 does. The
    // size test keeps the four bytes inside the block.
    if (thief != (mission.m_pThief ? thief : 0) && thiefAt + 4 <= bytes.size())
        PatchI32(bytes, thiefAt, thief);
    return bytes;
}

} // namespace kv2w
