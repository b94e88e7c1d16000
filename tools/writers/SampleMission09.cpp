/*
 * Builds everything mission 9 needs on disk and, separately, a savegame block in memory.
 * WriteMission09Sample drives the disk side: types first, then the serialised level, map picture,
 * tones, briefings and tips, folding each result into one bool. The level refers to its types by
 * category and name, so the strings in Mission09Level and in WriteMission09Types have to agree.
 * Positions come from the header's constants, which the level and the map picture share.
 * Mission09BlockBytes touches no file and lays its bytes down by hand.
 */
#include "writers/SampleMission09.h"

#include "writers/Canvas.h"
#include "writers/MissionTextWriter.h"
#include "writers/ObjectTypeWriter.h"
#include "writers/SampleMissionParts.h"
#include "writers/SampleTypes.h"
#include "writers/TiledLevel.h"
#include "writers/TypeWriterCommon.h"
#include "writers/WaveWriter.h"
#include "writers/WriterFile.h"

#include "Mission/Mission09.h"
#include "Platform/FileSystem.h"
#include "Platform/Stream.h"

#include <cstdlib>

namespace kv2w {

namespace {

// MapPicture counts 64 units per column and 16 per row, so the field is 60 * 64 = 3840 wide and
// 160 * 16 = 2560 high. Everything placed below stays inside that.
constexpr int16_t kColumns = 60;
constexpr int16_t kRows = 160;
// The same y as kMission09ZepY, so the hull halves lie on the middle of the asphalt. The half
// width 260 is written out both in TileAt and in MapPicture; change them together.
constexpr int kRunwayY = 1200;
constexpr int32_t kGrass = 1, kAsphalt = 2;
constexpr int32_t kLoaderFlag = 2;
// The hulls burn for a long time: the landing's fire must be fought, it does not burn out
// by itself within seconds. It grows slowly enough that the hoses of the field's hydrants
// put it out: a hose gives a hull this big only a little water per tick.
constexpr const char* kHullMaterial = "Ballonhuelle";

int32_t TileAt(int x, int y) {
    (void)x;
    // The band runs over the whole width, which is why x is ignored. The comparison is strict: y
    // 941 to 1459 is asphalt, 940 and 1460 are already grass.
    return std::abs(y - kRunwayY) < 260 ? kAsphalt : kGrass;
}

// Corners go left top, right top, right bottom, left bottom. The order matters, since the header
// gives the fourth corner of the landing area a meaning of its own. Coordinates are narrowed to
// int16_t.
Ring Box(int l, int t, int r, int b) {
    return {{int16_t(l), int16_t(t)}, {int16_t(r), int16_t(t)}, {int16_t(r), int16_t(b)}, {int16_t(l), int16_t(b)}};
}

// A half of the hull: a long silver body with ribs.
GraphicWriter Hull(uint16_t tint) {
    constexpr int w = 2 * kMission09ZepHalfX, h = 150;
    return Frames(w, h, 1, [=](int, int x, int y) -> uint16_t {
        // Maps the 600 by 150 picture to -1..1 on both axes, so the test below cuts out an
        // ellipse. The middle pixel (300, 75) gives 0 and is drawn; the corner (0, 0) gives 2 and
        // stays 0, which has no alpha.
        const double ex = (x - w / 2.0) / (w / 2.0), ey = (y - h / 2.0) / (h / 2.0);
        if (ex * ex + ey * ey > 1.0)
            return 0;
        // A dark rib two pixels wide starts at each multiple of 60, ten of them over the 600
        // pixels.
        return x % 60 < 2 ? Argb4(15, 6, 6, 7) : tint;
    });
}

bool MapPicture() {
    Canvas map(150, 110, 0xFF2E6B2Eu);
    // Level units to picture pixels: 150 / 3840 across and 110 / 2560 down. The runway's edges at
    // y 940 and 1460 land on rows 40 and 62.
    const double sx = 150.0 / (kColumns * 64), sy = 110.0 / (kRows * 16);
    map.Fill(0, int((kRunwayY - 260) * sy), 150, int((kRunwayY + 260) * sy), 0xFF505050u);
    // Hangar and small zeppelin are marks of fixed pixel size around their scaled centre, not
    // scaled footprints. The hangar at (500, 600) falls on pixel (19, 25).
    map.Fill(int(kMission09HangarX * sx) - 4, int(kMission09HangarY * sy) - 3, int(kMission09HangarX * sx) + 4,
             int(kMission09HangarY * sy) + 3, 0xFFA0A0A0u);
    map.Fill(int(kMission09SmallX * sx) - 3, int(kMission09SmallY * sy) - 2, int(kMission09SmallX * sx) + 3,
             int(kMission09SmallY * sy) + 2, 0xFFE0E0E0u);
    return map.Rim(0xFF000000u).Save("level/mission09_map.tga");
}

} // namespace

// Fills one LevelFile list by list. The helpers return finished records, and a record that needs a
// change is altered before it is pushed, because the list keeps its own copy.
LevelFile Mission09Level() {
    LevelFile level = TiledLevel(kColumns, kRows, TileAt);
    auto& o = level.objects;
    o.push_back(Placed("hangar", "AirportStuff", "Hangar01", kMission09HangarX, kMission09HangarY));
    o.push_back(Placed("zep_left", "AirportStuff", "ZeppelinLinks", kMission09ZepLeftX, kMission09ZepY));
    o.push_back(Placed("zep_right", "AirportStuff", "ZeppelinRechts", kMission09ZepRightX, kMission09ZepY));
    o.push_back(Placed("gondela", "AirportStuff", "Gondel", kMission09GondolaX, kMission09GondolaY));
    o.push_back(Placed("kleiner", "AirportStuff", "KleinZeppelin", kMission09SmallX, kMission09SmallY));
    o.push_back(Placed("smallshadow", "AirportStuff", "ZeppelinSchatten", kMission09SmallX, kMission09SmallY + 140));
    o.push_back(Placed("small_a", "AirportStuff", "Ankerpfahl", kMission09SmallAX, kMission09MooringY));
    o.push_back(Placed("small_b", "AirportStuff", "Ankerpfahl", kMission09SmallBX, kMission09MooringY));
    // The ropes hang 40 units inward from their posts and 50 above them: the posts at x 2900 and
    // 3100 give ropes at 2940 and 3060, both at y 770.
    o.push_back(Placed("smallrope_a", "AirportStuff", "Halteseil", kMission09SmallAX + 40, kMission09MooringY - 50));
    o.push_back(Placed("smallrope_b", "AirportStuff", "Halteseil", kMission09SmallBX - 40, kMission09MooringY - 50));
    // Each hole brings a rope and a bollard. The first gives the hole at (1000, 1600), its rope at
    // (1060, 1520) and its bollard 300 below the hole at (1000, 1900). All holes share one name,
    // as do ropes and bollards, so a name alone does not pick out one of them.
    for (int i = 0; i < kMission09Holes; ++i) {
        const int x = kMission09HoleX[i];
        o.push_back(Placed("loch", "AirportStuff", "Pollerloch", x, kMission09HoleY));
        o.push_back(Placed("seil", "AirportStuff", "Landeseil", x + 60, kMission09HoleY - 80));
        ObjectRecord bollard = Placed("poller", "AirportStuff", "Poller", x, kMission09PollerY);
        bollard.flags[kLoaderFlag] = 1;
        o.push_back(bollard);
    }
    // Two hydrants south of the field, beyond the landing's reach; from them a hose reaches
    // the burning half without standing in its heat.
    for (int16_t x : kMission09HydrantX)
        o.push_back(Placed("hydrant", "Misc", "Hydrant", x, kMission09HydrantY));
    // The crew waits out of sight until the gondola opens; its records stand off the field.
    for (int i = 0; i < kMission09Crew; ++i)
        level.persons.push_back({0, LevelCivilian("crew", 300 + 30 * i, 2300, false)});
    // Stands just outside both landing areas: the wider one begins at x 650 and y 900.
    level.persons.push_back({0, LevelCivilian("heinz", 600, 800, false)});
    // This area lies wholly inside "deathzone2". The holes at y 1600 are below this one's bottom
    // edge of 1500 but inside the wider one, which ends at 1700; the waiting bollards at 1900 are
    // outside both.
    level.vobjects.push_back({1, "deathzone",
                              Box(kMission09ZoneLeft, kMission09ZoneTop, kMission09ZoneRight, kMission09ZoneBottom), "",
                              "Strasse", "Strasse"});
    level.vobjects.push_back({1, "deathzone2",
                              Box(kMission09Zone2Left, kMission09Zone2Top, kMission09Zone2Right, kMission09Zone2Bottom),
                              "", "Strasse", "Strasse"});
    // The wait point and the first point of "crewpath" use the same constants, so the crew's way
    // begins exactly where this point stands.
    level.waitPoints.push_back(WaitAt("gondela_wp", kMission09GondolaPointX, kMission09GondolaPointY, 0));
    // The crew's way keeps clear of the burning half's heat.
    level.paths.push_back(Route("crewpath", {{kMission09GondolaPointX, kMission09GondolaPointY},
                                             {kMission09GondolaPointX, 1650},
                                             {2750, 1650},
                                             {2850, 1000},
                                             {kMission09SmallX, kMission09MooringY + 60}}));

    SetMissionLevelSettings(level.settings, 1500, 1500, 1800, "Landung", 18);
    // The type lists are worked out from the level as it is at this call, so it has to come after
    // the last placement.
    level.types = TypeListsOf(level);
    return level;
}

bool WriteMission09Types(std::string_view gameDir) {
    // The order of this table counts: the code below picks entries by index, 3 and 4 for the hull
    // halves, 6 for the small zeppelin and 10 for the hole. A new type belongs at the end, or
    // those indices must move with it.
    ObjectTypeFile types[] = {
        Thing("AirportStuff", "Hangar01", 180, 120, RimBox(380, 200, Argb4(15, 9, 9, 10)), true),
        Thing("AirportStuff", "Hangar02", 180, 120, RimBox(380, 200, Argb4(15, 10, 10, 12)), true),
        Thing("AirportStuff", "Hangar03", 180, 120, RimBox(380, 200, Argb4(15, 6, 5, 5)), true),
        Thing("AirportStuff", "ZeppelinLinks", kMission09ZepHalfX, kMission09ZepHalfY, Hull(Argb4(15, 12, 12, 13)),
              false, kHullMaterial),
        Thing("AirportStuff", "ZeppelinRechts", kMission09ZepHalfX, kMission09ZepHalfY, Hull(Argb4(15, 11, 11, 12)),
              false, kHullMaterial),
        Thing("AirportStuff", "Gondel", 40, 20, RimBox(90, 50, Argb4(15, 8, 6, 3), 2), true),
        Thing("AirportStuff", "KleinZeppelin", 120, 40, RimBox(250, 80, Argb4(15, 13, 13, 14)), false, kHullMaterial),
        Thing("AirportStuff", "ZeppelinSchatten", 120, 30, RimBox(250, 40, Argb4(8, 0, 0, 0))),
        Thing("AirportStuff", "Ankerpfahl", 10, 6, RimBox(22, 30, Argb4(15, 5, 4, 2))),
        Thing("AirportStuff", "Halteseil", 4, 4, RimBox(8, 90, Argb4(15, 12, 11, 8))),
        Thing("AirportStuff", "Pollerloch", 16, 8, RimBox(36, 18, Argb4(15, 2, 2, 2))),
        Thing("AirportStuff", "Landeseil", 4, 4, RimBox(10, 120, Argb4(15, 13, 12, 9), 2)),
        Thing("AirportStuff", "Poller", 10, 6, RimBox(22, 26, Argb4(15, 14, 10, 0))),
    };
    // The holes lie flat: a unit may stand on them and the landing leaves them.
    types[10].drawLayer = 2;
    // These are the same three entries that were given kHullMaterial above; a further burning hull
    // needs both.
    for (int i : {3, 4, 6})
        AddSampleFlames(types[i], -20);
    bool ok = true;
    // The write stands before "&& ok", so a failed type does not keep the following ones from
    // being written. The function still returns false.
    for (ObjectTypeFile& type : types)
        ok = WriteObjectType(gameDir, type) && ok;
    return ok;
}

// Every step runs even after an earlier one failed, because each call is evaluated before the old
// value of ok. A partly written set of files is therefore possible when this returns false.
bool WriteMission09Sample(std::string* error) {
    bool ok = WriteMission09Types(Platform::GetCurrentDirGame());
    ok = SaveBytes("level/mission09.klf", LevelBytes(Mission09Level())) && ok;
    ok = MapPicture() && ok;
    ok = WriteMissionTones({"audio/voice/hints/Verstaerkung1.wav", "audio/voice/hints/M09_Landeflaeche1.wav",
                            "audio/voice/hints/Verletzte1.wav", "audio/voice/hints/Braende1.wav",
                            "audio/voice/hints/M09_Mannschaft1.wav", "audio/voice/messages/Landepoller1.wav",
                            "audio/voice/messages/LandungBereit1.wav", "audio/thunder.wav"},
                           240.0, 70.0) &&
         ok;
    // The literals are broken after some escapes on purpose. A hex escape swallows all hex digits
    // that follow, so "\xDF" joined to the "e" of the next piece would be read as one longer
    // number. Keep the breaks when editing before a letter from a to f.
    ok = WriteGameFile("data/briefing/9.txt",
                       "Landung der Hindenburg 2!\r\n\r\nIn zehn Minuten landet der gro\xDF"
                       "e Zeppelin neben dem Hangar. Setzen Sie mit dem Kranwagen die Landepoller in die "
                       "L\xF6"
                       "cher des Landefelds und lassen Sie die Halteseile an den Pollern festmachen. Halten "
                       "Sie die Landefl\xE4"
                       "che frei.\r\n") &&
         ok;
    // No break is needed in this text, as the letter after each \xF6 is an "s", which is no hex
    // digit.
    ok = WriteGameFile("data/briefing/9b.txt",
                       "Der Zeppelin brennt!\r\n\r\nL\xF6schen Sie den Brand und versorgen Sie die Verletzten. "
                       "Brechen Sie die Gondel mit der Rettungsschere auf, damit die Mannschaft zum kleinen "
                       "Zeppelin gehen kann, und l\xF6sen Sie dann seine beiden Halteseile.\r\n") &&
         ok;
    ok = WriteGameFile("data/tipps/9.ktf",
                       TipsFileBytes({{0, "Der Kranwagen nimmt einen Poller auf und setzt ihn in ein Loch."},
                                      {1, "Ein Feuerwehrmann oder Polizist macht das Seil am Poller fest."},
                                      {2, "Die Gondel \xF6"
                                          "ffnet der Feuerwehrmann mit der Rettungsschere."}})) &&
         ok;
    // The caller may pass null when only the result matters. On success the string is left as it
    // was.
    if (!ok && error)
        *error = "cannot write mission 9's level";
    return ok;
}

// Only the base block comes from the class; the fields after it are written one by one, so the
// order and width of these calls are the format. A change to the mission's own block has to be
// repeated here by hand.
std::vector<uint8_t> Mission09BlockBytes(int32_t phase, int32_t ropes, int32_t holes, int32_t crew, int32_t heinz,
                                         int32_t smallState) {
    CMission09 mission;
    mission.m_iTicks = 6000;
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    // The qualified call bypasses any override in CMission09, so just the base part is written and
    // the mission's own fields can follow with the given values.
    mission.CBaseMission::Save(out);
    // One counter runs through single handles and lists alike, so no index occurs twice. With four
    // ropes and four holes the singles take 0 to 5, the ropes 6 to 9 and the holes 10 to 13.
    int32_t next = 0;
    auto handle = [&] {
        out.I32(next);
        out.I32(100 + next);
        ++next;
    };
    // The count goes out as given, but at most 64 handles follow it. A count of 1000 thus yields
    // the number 1000 and 64 handles, and a negative count yields no handles, which keeps the
    // block small for absurd values.
    auto handles = [&](int32_t count) {
        out.I32(count);
        for (int32_t i = 0; i < count && i < 64; ++i)
            handle();
    };
    out.I32(phase);
    // This value and the byte after it depend on the phase alone: phase 0 gives 6000 and 0, any
    // other phase gives 0 and 1.
    out.I32(phase == 0 ? 6000 : 0);
    out.U8(phase == 0 ? 0 : 1);
    for (int i = 0; i < 5; ++i)
        handle();
    out.U8(smallState > 0 ? 1 : 0);
    handle();
    handles(ropes);
    handles(holes);
    out.I32(smallState);
    out.U8(0);
    handles(crew);
    handles(heinz);
    for (int i = 0; i < 4; ++i)
        handle();
    // Seven flag bytes, of which the first two become 1 from smallState 2 on. With smallState 1
    // all seven are 0, while the single flag written earlier is already 1.
    for (int i = 0; i < 7; ++i)
        out.U8(i < 2 && smallState >= 2 ? 1 : 0);
    return sink.Data();
}

} // namespace kv2w
