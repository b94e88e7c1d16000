/*
 * Builds Mission 25's data in memory, writes it out as files and can also make a savegame block
 * for it. Mission25Level fills the level record, WriteMission25Types writes types that go with it,
 * and WriteMission25Sample calls both and adds the map picture, voices, briefing and tips. People
 * refer to their house and paths by index into the level's lists, so the order of the push_back
 * calls is part of the data. The result of each write is combined with the earlier ones, so one
 * failure does not keep the later files from being tried.
 */
#include "writers/SampleMission25.h"

#include "writers/Canvas.h"
#include "writers/MissionTextWriter.h"
#include "writers/ObjectTypeWriter.h"
#include "writers/SampleMissionParts.h"
#include "writers/SampleTypes.h"
#include "writers/TiledLevel.h"
#include "writers/TypeWriterCommon.h"
#include "writers/WaveWriter.h"
#include "writers/WriterFile.h"

#include "Mission/Mission25.h"
#include "Platform/FileSystem.h"
#include "Platform/Stream.h"

#include <algorithm>
#include <cstdlib>

namespace kv2w {

namespace {

// A tile covers 64 by 16 level units, the factors MapPicture uses for its scale, so the level
// measures 3840 by 2560 and the coordinates below have to stay inside that.
constexpr int16_t kColumns = 60;
constexpr int16_t kRows = 160;
constexpr int32_t kGrass = 1, kAsphalt = 2, kGravel = 3;
// Positions in level.houses: Mission25Level has to push the plane first and the embassy second, or
// the people assigned to them end up in the wrong house.
constexpr int32_t kPlaneHouse = 0, kEmbassyHouse = 1;

int32_t TileAt(int x, int y) {
    if (y > 800 && y < 1450 && x > 900)
        return kAsphalt; // the apron
    if (std::abs(x - 700) < 60 || std::abs(y - 2100) < 60)
        return kGravel; // the road from the embassy
    return kGrass;
}

bool MapPicture() {
    Canvas map(150, 110, 0xFF2E6B2Eu);
    // Scales level units to picture pixels. The apron's left edge at 900 becomes column 35, and
    // its limits 800 and 1450 become rows 34 and 62. The apron's numbers repeat those in TileAt,
    // so moving it means changing both places.
    const double sx = 150.0 / (kColumns * 64), sy = 110.0 / (kRows * 16);
    map.Fill(int(900 * sx), int(800 * sy), 150, int(1450 * sy), 0xFF707070u);
    map.Fill(int((kMission25PlaneX - 200) * sx), int((kMission25PlaneY - 60) * sy), int((kMission25PlaneX + 200) * sx),
             int((kMission25PlaneY + 60) * sy), 0xFFF0F0F0u);
    map.Fill(int(540 * sx), int(1740 * sy), int(660 * sx), int(1820 * sy), 0xFFC0A070u);
    return map.Rim(0xFF000000u).Save("level/mission25_map.tga");
}

// Lists the corners in order round the edge, beginning with the smallest x and y; hw and hh are
// half sizes. Box(1400, 1250, 90, 60) spans x 1310 to 1490 and y 1190 to 1310. The casts are
// needed because braces do not accept a narrowing from a variable int.
Ring Box(int x, int y, int hw, int hh) {
    return {{int16_t(x - hw), int16_t(y - hh)},
            {int16_t(x + hw), int16_t(y - hh)},
            {int16_t(x + hw), int16_t(y + hh)},
            {int16_t(x - hw), int16_t(y + hh)}};
}

// Places a person in slot i of a row along the plane's middle, 40 units apart. Slot 0 is x 1650
// and slot 8 is x 1970, offsets of -150 and 170 from the plane, which fit the -198 to 198 of the
// polygon that WriteMission25Types gives the Airbus.
PersonRecord Aboard(const std::string& name, const std::string& type, int32_t role, int i) {
    PersonRecord p = LevelCivilian(name, kMission25PlaneX - 150 + 40 * i, kMission25PlaneY, false);
    p.type = type;
    p.role = role;
    p.house = kPlaneHouse;
    return p;
}

} // namespace

LevelFile Mission25Level() {
    LevelFile level = TiledLevel(kColumns, kRows, TileAt);
    HouseRecord plane;
    plane.name = "Flugzeug";
    // The ladder is set up only at an airliner of this type: it has a single door.
    plane.typeName = "Airbus";
    plane.position = {kMission25PlaneX, kMission25PlaneY};
    level.houses.push_back(plane);
    HouseRecord embassy;
    embassy.name = "Botschaft";
    embassy.typeName = "Botschaft";
    embassy.position = {600, 1780};
    level.houses.push_back(embassy);
    HouseRecord office;
    office.name = "Tower";
    office.typeName = "Wohnhaus";
    office.position = {2700, 600};
    level.houses.push_back(office);

    level.vobjects.push_back({1, "LimoZiel", Box(kMission25LimoTargetX, kMission25LimoTargetY, 90, 60), "", "", ""});
    level.vobjects.push_back({1, "Fluchtwagen", Box(kMission25EscapeAreaX, kMission25EscapeAreaY, 90, 60), "", "", ""});
    level.vobjects.push_back({1, "LimoPark", Box(kMission25LimoParkX, kMission25LimoParkY, 90, 60), "", "", ""});
    level.vobjects.push_back(
        {1, "FluchtZiel", Box(kMission25EscapeTargetX, kMission25EscapeTargetY, 150, 100), "", "", ""});

    // The first two terrorists' ways to their hiding places and on to the level's edge.
    level.paths.push_back(Route("T1Versteck", {{1500, 1150}, {1100, 1400}, {900, 1500}}));
    // Each escape path starts at the very point where the hiding path before it ends, here (900,
    // 1500), so the two join without a gap.
    level.paths.push_back(Route("T1Flucht", {{900, 1500}, {400, 1300}, {40, 1200}}));
    level.paths.push_back(Route("T2Versteck", {{1650, 1150}, {2400, 1500}, {2900, 1700}}));
    level.paths.push_back(Route("T2Flucht", {{2900, 1700}, {3400, 2100}, {3800, 2300}}));

    for (int i = 0; i < 4; ++i) {
        PersonRecord t = Aboard("Terrorist" + std::to_string(i + 1), "MafiosoWithGun", 4, i);
        t.mode = 7;
        if (i < 2) {
            // The paths were pushed in pairs, hiding path before escape path, so Terrorist1 gets 0
            // and 1 and Terrorist2 gets 2 and 3. A path inserted ahead of them would shift this
            // pairing. The other two terrorists keep the values their record came with.
            t.path = 2 * i;
            t.path2 = 2 * i + 1;
        }
        level.persons.push_back({4, t});
    }
    // No unit can bring a hostage out of a house that does not burn: the hostages the
    // terrorists keep as their pledge stand under the wing, out of the plane.
    for (int i = 0; i < kMission25Hostages; ++i) {
        // The row runs from x 1950 to 2030 at y 1110, past the lower edge of the plane's polygon,
        // which lies 57 units below its centre at y 1000.
        PersonRecord p = LevelCivilian("Geisel", kMission25PlaneX + 150 + 40 * i, kMission25PlaneY + 110, false);
        p.type = "Civil - Woman1";
        p.role = 3;
        level.persons.push_back({0, p});
    }
    // Slots 7 and 8 are x 1930 and 1970, well apart from the terrorists, whose slots 0 to 3 end at
    // x 1770.
    for (int i = 0; i < 2; ++i)
        level.persons.push_back({0, Aboard("FluchtGeisel", "Civil - Man1", 3, 7 + i)});
    PersonRecord ambassador = LevelCivilian("Botschafter", 600, 1780, false);
    ambassador.house = kEmbassyHouse;
    level.persons.push_back({0, ambassador});
    level.persons.push_back({0, LevelCivilian("Chef", 2700, 1900, false)});
    for (int i = 0; i < 3; ++i)
        level.persons.push_back({0, LevelCivilian("Schaulustiger", 2000 + 80 * i, 1700, false)});

    CarRecord limo;
    limo.name = "Limo";
    limo.type = "Limousine";
    limo.x = kMission25LimoParkX;
    limo.y = kMission25LimoParkY;
    limo.direction = 4;
    limo.mode = 1;
    level.cars.push_back(limo);

    ObjectRecord wreck = Placed("Wrack", "Wrecks", "Autowrack", 2300, 1250);
    level.objects.push_back(wreck);
    ObjectRecord part = Placed("Else", "Misc", "Truemmerteil", 2300, 1215);
    part.flags[6] = 1; // the crane may lift it
    level.objects.push_back(part);

    // The police van with the roadblock stands at the apron's east end, ready for the escape vehicle.
    level.cars.push_back(LevelCar("Sperrwagen", "F302", kMission25VanX, kMission25VanY, 2, 4));

    SetMissionLevelSettings(level.settings, 1800, 1200, 1300, "Flughafen", 15);
    // Has to come after the last house, person, car and object, since the lists are gathered from
    // what the level holds at this moment. The assignment replaces the lists as a whole, so the
    // roadblock segments, which are not placed in the level, can only be appended afterwards.
    level.types = TypeListsOf(level);
    // The segments a rolled-out roadblock is made of.
    level.types.objects.push_back({"misc", "roadblock"});
    level.types.objects.push_back({"misc", "roadblock_1"});
    return level;
}

bool WriteMission25Types(std::string_view gameDir) {
    HouseTypeFile plane = SampleHouse("Airbus", 400, 110, Argb4(15, 14, 14, 15), "Stein", 1);
    // The new polygon covers nearly the whole 400 by 110 body, so the people aboard stand inside
    // it. Here and for the embassy, doors[0] relies on SampleHouse returning at least one door.
    plane.doors[0].polygon = RectPolygon(-198, -53, 198, 57);
    plane.entranceDir = 0;
    bool ok = WriteHouseType(gameDir, plane);
    // The embassy is left through its door: its floor lies behind the door.
    HouseTypeFile embassy = SampleHouse("Botschaft", 140, 90, Argb4(15, 12, 12, 9), "Stein", 1);
    embassy.doors[0].polygon = RectPolygon(-68, -43, 68, 47);
    embassy.entranceDir = 0;
    ok = WriteHouseType(gameDir, embassy) && ok;
    for (const CarTypeFile& f : {SampleVehicle("Limousine", Argb4(15, 1, 1, 1), Argb4(15, 3, 3, 3), 2, 4.0f, -1),
                                 LadderVehicle(), EscapeCar()})
        ok = WriteCarType(gameDir, f) && ok;
    // The crane drags the part off the wreck: its type is liftable (the sixth flag byte).
    ObjectTypeFile part = Thing("Misc", "Truemmerteil", 20, 8, RimBox(44, 20, Argb4(15, 8, 8, 8)));
    // This index belongs to the type's flags; the placed part in Mission25Level sets index 6 in
    // its own record. The two arrays are numbered differently.
    part.flags[5] = 1;
    ok = WriteObjectType(gameDir, part) && ok;
    // The police van carries the roadblock behind a door on each side.
    ok = WriteCarType(gameDir, WithDoorOnEachSide(
                                   SampleVehicle("F302", Argb4(15, 1, 9, 3), Argb4(15, 14, 14, 14), 2, 4.0f, -1))) &&
         ok;
    ok = WritePersonType(gameDir, SamplePerson("PolicemanWithRoadblock", Argb4(15, 1, 8, 2), {"F301", "F302"}, 13)) &&
         ok;
    const uint16_t stripes = Argb4(15, 15, 15, 15), red = Argb4(15, 14, 1, 1);
    // Makes a striped segment from its half sizes. The picture is two pixels larger on each side,
    // so 16 and 4 give 36 by 12 pixels. The colour changes every six columns: 0 to 5 are red, 6 to
    // 11 white.
    auto segment = [&](const char* name, int16_t hx, int16_t hy) {
        return Thing("misc", name, hx, hy,
                     Frames(2 * hx + 4, 2 * hy + 4, 1, [=](int, int x, int) { return (x / 6) % 2 ? stripes : red; }),
                     true);
    };
    ok = WriteObjectType(gameDir, segment("roadblock", 16, 4)) && ok;
    ok = WriteObjectType(gameDir, segment("roadblock_1", 4, 16)) && ok;
    return ok;
}

bool WriteMission25Sample(std::string* error) {
    bool ok = WriteMission25Types(Platform::GetCurrentDirGame());
    ok = SaveBytes("level/mission25.klf", LevelBytes(Mission25Level())) && ok;
    ok = MapPicture() && ok;
    double pitch = 260.0;
    for (const char* file :
         {"audio/voice/hints/medihilfe1.wav", "audio/voice/hints/BewaffneteEinheiten1.wav",
          "audio/voice/hints/M25_Terroristen1.wav", "audio/voice/messages/Immunitaet1.wav",
          "audio/voice/messages/MitkommenGrosseGefahr1.wav", "audio/voice/messages/Botschafter1.wav"}) {
        ok = WriteGameFile(file, ToneWaveBytes(pitch, 400, 0.4)) && ok;
        pitch += 80.0;
    }
    // The escape stands for one byte, 0xFC, and ends before the h only because h is no hexadecimal
    // digit; a letter from a to f there would be read as part of it.
    ok = WriteGameFile("data/briefing/25.txt",
                       "Verkehrsflugzeug nach Entf\xFChrung in Berlin notgelandet!\r\n\r\nVier Terroristen halten "
                       "die Passagiere eines Verkehrsflugzeugs fest. Zwei von ihnen versuchen unterzutauchen. "
                       "Verhandeln Sie, bringen Sie die Geiseln in Sicherheit und nehmen Sie die Terroristen "
                       "fest. Neben dem Flugzeug ist ein Fahrer in seinem Wagen eingeklemmt.\r\n") &&
         ok;
    ok = WriteGameFile("data/tipps/25.ktf",
                       TipsFileBytes({{0, "Der Botschafter kommt nur mit der Polizei aus der Botschaft."},
                                      {1, "Er muss mit der Drehleiter zur Flugzeugt\xFCr gebracht werden."},
                                      {2, "Ziehen Sie zuerst das Tr\xFCmmerteil vom Wrack."}})) &&
         ok;
    if (!ok && error)
        *error = "cannot write mission 25's level";
    return ok;
}

// Fills a mission object and lets its own Save lay out the bytes, so the block follows the game's
// format. Counts outside the range are clamped first: -1 hostages gives an empty list.
std::vector<uint8_t> Mission25BlockBytes(int32_t hostages, int32_t writtenCount, int32_t slides) {
    CMission25 mission;
    mission.m_iTicks = 1800;
    mission.m_iHostageCount = std::clamp(hostages, 0, CMission25::kMaxHostages);
    mission.m_pHostages.assign(size_t(mission.m_iHostageCount), {});
    mission.m_bDemandMade = 1;
    mission.m_bEscapeCarReady = slides > 0 ? 1 : 0;
    // The flags stand in the order of the escape, start before end for each person, and the first
    // ones are set up to the given number. With slides at 3, T3 has slid and the first hostage has
    // only started. The limit of 8 below has to match the length of this array.
    uint8_t* flags[] = {&mission.m_bT3SlideStarted,       &mission.m_bT3Slid,
                        &mission.m_bHostage1SlideStarted, &mission.m_bHostage1Slid,
                        &mission.m_bHostage2SlideStarted, &mission.m_bHostage2Slid,
                        &mission.m_bT4SlideStarted,       &mission.m_bT4Slid};
    for (int i = 0; i < std::clamp(slides, 0, 8); ++i)
        *flags[i] = 1;
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    mission.Save(out);
    std::vector<uint8_t> bytes = sink.Data();
    // The hostage count follows the six indices of the head of government, the plane and the terrorists.
    if (writtenCount != mission.m_iHostageCount)
        PatchI32(bytes, BaseBlockSize(mission.m_iTicks) + 6 * 4, writtenCount);
    return bytes;
}

} // namespace kv2w
