#include "writers/SampleMissionTuto.h"

#include "writers/Canvas.h"
#include "writers/CarTypeWriter.h"
#include "writers/ObjectTypeWriter.h"
#include "writers/SampleBase.h"
#include "writers/SampleMissionParts.h"
#include "writers/SampleTypes.h"
#include "writers/TiledLevel.h"
#include "writers/TypeWriterCommon.h"
#include "writers/WaveWriter.h"
#include "writers/WriterFile.h"

#include "Platform/FileSystem.h"

namespace kv2w {

namespace {

constexpr int16_t kColumns = 40;
constexpr int16_t kRows = 120;
constexpr int kRoadY = 600;
constexpr int32_t kGrass = 1, kAsphalt = 2;

int32_t TileAt(int x, int y) {
    (void)x;
    return y > kRoadY - 40 && y < kRoadY + 40 ? kAsphalt : kGrass;
}

bool MapPicture() {
    Canvas map(150, 110, 0xFF2E6B2Eu);
    const double sy = 110.0 / (kRows * 16);
    map.Fill(0, int(kRoadY * sy) - 1, 149, int(kRoadY * sy) + 1, 0xFF404040u);
    return map.Rim(0xFF000000u).Save("level/missiontuto_map.tga");
}

const char* const kVoiceFiles[32] = {
    "vorspann.wav", "1.1.wav",   "1.2.wav", "1.3.wav", "1.4.wav", "1.5.wav", "2.1.wav",   "2.2.wav",
    "2.3.wav",      "2.4.wav",   "2.5.wav", "2.6.wav", "2.7.wav", "3.1.wav", "3.2.wav",   "3.3.wav",
    "3.4.wav",      "3.5.wav",   "3.6.wav", "3.7.wav", "3.8.wav", "3.9.wav", "3.9.1.wav", "3.9.2.wav",
    "3.9.3.wav",    "3.9.4.wav", "4.1.wav", "4.2.wav", "4.3.wav", "5.1.wav", "5.2.wav",   "abspann.wav",
};

PersonRecord Unit(const std::string& name, const std::string& type, int x, int y, int role) {
    PersonRecord p;
    p.name = name;
    p.type = type;
    p.drawX = int16_t(x);
    p.drawY = int16_t(y);
    p.direction = 6;
    p.role = role;
    return p;
}

CarRecord Vehicle(const std::string& name, const std::string& type, int x, int y, int mode) {
    CarRecord c;
    c.name = name;
    c.type = type;
    c.x = int16_t(x);
    c.y = int16_t(y);
    c.mode = uint8_t(mode);
    c.direction = 4;
    return c;
}

} // namespace

LevelFile MissionTutoLevel() {
    LevelFile level = TiledLevel(kColumns, kRows, TileAt);
    auto put = [&](const std::string& name, const std::string& type, int x, int y) {
        level.objects.push_back(Placed(name, "Misc", type, x, y));
    };
    auto wait = [&](const std::string& name, int x, int y, int radius) {
        level.waitPoints.push_back(WaitAt(name, x, y, -1, radius));
    };
    auto person = [&](const PersonRecord& p) { level.persons.push_back({0, p}); };

    // Lesson 1: the policeman leads the gazer out to the marked place.
    person(Unit("1_policeman", "Policeman", kTutoPolicemanX, kTutoPolicemanY, 5));
    person(Unit("1_gazer", "Civil - Man1", kTutoGazerX, kTutoGazerY, 0));
    wait("wp_step1_out", kTutoOutX, kTutoOutY, 60);
    wait("1_dot", kTutoOutX, kTutoOutY, 20);
    // Lesson 2: shears from the truck, the wreck cut open, the truck sent home.
    person(Unit("2_ff_1", "Firefighter", 1000, 1000, 5));
    put("2_wreck", "TutoWrack", kTutoWreckX, kTutoWreckY);
    level.cars.push_back(Vehicle("2_F102", "F102", 900, 1080, 2));
    PersonRecord dummy = LevelCivilian("dummy", kTutoWreckX, kTutoWreckY, true);
    dummy.healthLoss = 0;
    person(dummy);
    // Lesson 3: the ambulance stops here, its crew getting out clear of the minimap. The
    // camera stands still and shows 800 x 600 on the small screen: every lesson stays
    // inside that, above the status bar and right of the unit panel.
    wait("3_wp_F201", kTutoF201StopX, kTutoF201StopY, 80);
    // Lesson 4: the burning wreck with its props.
    put("4_flame", "TutoFlamme", kTutoWreckX, kTutoWreckY + 5);
    put("4_stuff", "TutoAbsperrung", kTutoWreckX - 120, kTutoWreckY + 60);
    put("4_stuff", "TutoAbsperrung", kTutoWreckX + 120, kTutoWreckY + 60);
    // Lesson 5: the shooting stand, right of the first lessons in the camera's view and
    // of the gazer, who stays where lesson 1 left him.
    put("5_shootingstand", "TutoSchiessstand", kTutoSniperX, kTutoSniperY - 120);
    for (int i = 1; i <= 3; ++i) {
        put("5_target" + std::to_string(i) + "_a", "ShootingStandTarget", kTutoSniperX - 80 + 80 * (i - 1),
            kTutoSniperY - 180);
        level.objects.back().flags[3] = 1; // a bullet hits it
    }
    put("5_mark", "TutoMarke", kTutoSniperX, kTutoSniperY - 30);
    person(Unit("5_sniper", "Sniper", kTutoSniperX, kTutoSniperY, 5));
    put("5_stuff", "TutoAbsperrung", kTutoSniperX - 110, kTutoSniperY - 10);
    // The convoy along the road, its crew waiting at the road's end.
    PathRecord path;
    path.name = "mib_path";
    for (int i = 0; i < 7; ++i)
        path.points.push_back({int16_t(200 + 250 * i), int16_t(kRoadY)});
    path.values.assign(path.points.size(), 0);
    level.paths.push_back(path);
    for (const char* car : {"mibcar_1", "ministercar", "mibcar_2"})
        level.cars.push_back(Vehicle(car, "Civil - Car1", 200, kRoadY, 1));
    int x = 1300;
    for (const char* who : {"mib_1", "mib_2", "mib_3", "mib_4", "minister"}) {
        person(Unit(who, "Civil - Man1", x, kRoadY + 70, 0));
        x += 40;
    }

    SetMissionLevelSettings(level.settings, 1150, 1000, 1250, "Tutorial", 11);
    level.types = TypeListsOf(level);
    return level;
}

bool WriteMissionTutoTypes(std::string_view gameDir) {
    const uint16_t grey = Argb4(15, 8, 8, 9), red = Argb4(15, 15, 2, 2), white = Argb4(15, 14, 14, 15);
    // Nobody walks onto a target, so the sniper's one order on it is the shot.
    ObjectTypeFile target = Thing("Misc", "ShootingStandTarget", 10, 4, RimBox(20, 30, white, 2), true);
    target.flags[3] = 1;
    // The flame stands 5 in front of the wreck and covers all of it: the hint asks for a
    // right-click on the wreck, and the order must be given on the flame.
    ObjectTypeFile flame = Thing("Misc", "TutoFlamme", 20, 10, RimBox(64, 43, Argb4(10, 15, 9, 0)), false, "Holz");
    AddSampleFlames(flame, -10);
    ObjectTypeFile types[] = {
        Thing("Misc", "TutoWrack", 30, 15, RimBox(64, 36, grey, 3), true),
        flame,
        Thing("Misc", "TutoAbsperrung", 20, 4, RimBox(44, 14, red)),
        Thing("Misc", "TutoSchiessstand", 80, 10, RimBox(170, 24, Argb4(15, 6, 4, 2)), true),
        target,
        Thing("Misc", "TutoMarke", 10, 10, RimBox(22, 22, Argb4(15, 15, 15, 0))),
        Thing("Tutorial", "FunkyDot_Big", 10, 10, RimBox(22, 22, Argb4(15, 15, 15, 0))),
        Thing("Tutorial", "FunkyDot_Small", 6, 6, RimBox(14, 14, Argb4(15, 15, 15, 0))),
    };
    bool ok = true;
    for (const ObjectTypeFile& type : types)
        ok = WriteObjectType(gameDir, type) && ok;
    ok = WritePersonType(gameDir, SamplePerson("Sniper", Argb4(15, 3, 5, 2), {"F301"}, 14)) && ok;
    ok = WriteCarType(gameDir, SampleVehicle("F104", Argb4(15, 13, 1, 1), Argb4(15, 15, 15, 15), 2, 4.0f, -1)) && ok;
    return ok;
}

bool WriteMissionTutoSample(std::string* error) {
    bool ok = WriteMissionTutoTypes(Platform::GetCurrentDirGame());
    ok = SaveBytes("level/missiontuto.klf", LevelBytes(MissionTutoLevel())) && ok;
    ok = MapPicture() && ok;
    // The tutorial's base: the ambulance and the fire engine.
    const std::vector<BaseGarage> garages = {{"1 Rettungswagen", "F201"}, {"1 Loeschfahrzeug", "F104"}};
    ok = SaveBytes("level/basetuto.klf", LevelBytes(BaseLevel(garages))) && ok;
    ok = Canvas(24, 24, 0xC0FFFF00u).Rim(0xFF000000u).Save("data/tutorial/funkycursor.tga") && ok;
    double pitch = 260.0;
    for (const char* voice : kVoiceFiles) {
        ok = WriteGameFile(std::string("Data/Tutorial/") + voice, ToneWaveBytes(pitch, 300, 0.3)) && ok;
        pitch += 15.0;
    }
    if (!ok && error)
        *error = "cannot write the tutorial's level";
    return ok;
}

} // namespace kv2w
