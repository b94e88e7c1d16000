#include "writers/SampleBase.h"

#include "Platform/FileSystem.h"
#include "writers/BankSprite.h"
#include "writers/CarTypeWriter.h"
#include "writers/ObjectTypeWriter.h"
#include "writers/PersonTypeWriter.h"
#include "writers/SampleMissionParts.h"
#include "writers/SampleTypes.h"
#include "writers/TiledLevel.h"
#include "writers/WriterFile.h"

#include <cstdlib>
#include <functional>

namespace kv2w {

namespace {

constexpr int16_t kColumns = 24;
constexpr int16_t kRows = 80;
// Tile numbers of the sample's sheet.
constexpr int32_t kGrass = 1, kAsphalt = 2, kPavement = 3;
// Frames of the roll-up gate (0 closed, the last open) and of a main gate leaf (0
// open, the last closed).
constexpr int kGateFrames = 6;
constexpr int kMainGateFrames = 6;
constexpr int16_t kMainGateY = 1110;
constexpr int16_t kParkingDirection = 8; // facing down the screen

GraphicWriter Paint(int w, int h, int frames, int xOffset, int yOffset,
                    const std::function<uint16_t(int, int, int)>& paint) {
    std::vector<BankFrame> list;
    for (int f = 0; f < frames; ++f) {
        std::vector<uint16_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = paint(f, x, y);
        BankFrame frame = BankFrameFromPixels(w, h, pixels.data());
        frame.xOffset = xOffset;
        frame.yOffset = yOffset;
        list.push_back(std::move(frame));
    }
    return SpriteGraphic(std::move(list));
}

ObjectTypeFile Thing(const std::string& name, GraphicWriter picture, Polygon footprint) {
    ObjectTypeFile f;
    f.category = "Misc";
    f.name = name;
    f.footprint = std::move(footprint);
    f.pictures[kPicNormal] = std::move(picture);
    f.material = "unbrennbar";
    f.terrain = "kein Hindernis";
    f.sight = 0;
    f.burntSight = 0;
    return f;
}

// The garage's front: two posts and a lintel around an opening 42 wide, low enough
// that the front vehicle stays in sight; fifteen fit side by side in 800 pixels.
ObjectTypeFile GatePanel() {
    const uint16_t wall = Argb4(15, 9, 8, 7), dark = Argb4(15, 4, 4, 4);
    ObjectTypeFile f = Thing("Garagentor",
                             Paint(kBaseGarageStep, 50, 1, -kBaseGarageStep / 2, -48,
                                   [=](int, int x, int y) -> uint16_t {
                                       if (x < 5 || x >= kBaseGarageStep - 5)
                                           return wall;
                                       if (y < 10)
                                           return y < 2 ? dark : wall;
                                       return 0;
                                   }),
                             RectPolygon(-22, -6, 22, 6));
    ObjectChild door;
    door.id = 1;
    door.category = "Misc";
    door.name = "Garagentorblatt";
    f.children = {door};
    f.idCounter = 1;
    return f;
}

// The roll-up door: full in frame 0, rolled up a sixth more in each frame after it.
ObjectTypeFile GateDoor() {
    return Thing("Garagentorblatt",
                 Paint(kBaseGarageStep - 10, 28, kGateFrames, -(kBaseGarageStep - 10) / 2, -26,
                       [](int f, int, int y) -> uint16_t {
                           const int bottom = 28 - f * 28 / (kGateFrames - 1);
                           if (y >= bottom)
                               return 0;
                           return y % 6 == 0 ? Argb4(15, 6, 6, 7) : Argb4(15, 12, 12, 13);
                       }),
                 RectPolygon(-2, -1, 2, 1));
}

// A main gate leaf, a bar that swings shut: empty in frame 0, closed in the last frame.
ObjectTypeFile MainGate() {
    return Thing("Haupttor",
                 Paint(80, 30, kMainGateFrames, -40, -26,
                       [](int f, int x, int y) -> uint16_t {
                           const int length = f * 80 / (kMainGateFrames - 1);
                           if (x >= length)
                               return 0;
                           return y < 4 || y >= 26 || x % 10 == 0 ? Argb4(15, 13, 1, 1) : Argb4(15, 15, 15, 15);
                       }),
                 RectPolygon(-2, -1, 2, 1));
}

// The fire-fighting plane: no crew, fast, and a landed pose of its own.
CarTypeFile Plane() {
    CarTypeFile f = SampleVehicle("F111", Argb4(15, 14, 12, 0), Argb4(15, 13, 1, 1), 0, 8.0f, -1);
    Animation landed = f.animations.front();
    landed.name = "LANDED";
    f.animations.push_back(landed);
    return f;
}

// The plane's shadow on the ground: darker and smaller the higher it flies, frame 0
// on the ground.
ObjectTypeFile PlaneShadow() {
    constexpr int kFrames = 13;
    return Thing("F111Shadow",
                 Paint(60, 30, kFrames, -30, -15,
                       [](int f, int x, int y) -> uint16_t {
                           const double rx = 30.0 - f * 1.5, ry = 15.0 - f * 0.75;
                           const double dx = (x + 0.5 - 30.0) / rx, dy = (y + 0.5 - 15.0) / ry;
                           return dx * dx + dy * dy <= 1.0 ? Argb4(8, 0, 0, 0) : 0;
                       }),
                 RectPolygon(-2, -1, 2, 1));
}

// A helicopter's shadow on the ground: frame 0 on the ground, smaller with each of the
// 16 frames as it climbs.
ObjectTypeFile HeliShadow(const char* name, int width, int height) {
    constexpr int kFrames = 16;
    return Thing(name,
                 Paint(width, height, kFrames, -width / 2, -height / 2,
                       [width, height](int f, int x, int y) -> uint16_t {
                           const double rx = width / 2.0 * (1.0 - f / 32.0), ry = height / 2.0 * (1.0 - f / 32.0);
                           const double dx = (x + 0.5 - width / 2.0) / rx, dy = (y + 0.5 - height / 2.0) / ry;
                           return dx * dx + dy * dy <= 1.0 ? Argb4(8, 0, 0, 0) : 0;
                       }),
                 RectPolygon(-2, -1, 2, 1));
}

int32_t TileAt(int x, int y) {
    const int left = kBaseGarageX0 - 60, right = kBaseGarageX0 + kBaseGarageStep * (kBaseGarages - 1) + 60;
    if (x >= left && x < right && y >= kBaseBackY - 60 && y < kMainGateY + 20)
        return kAsphalt;
    if (std::abs(x - kBaseExitX) < 80 && y >= kMainGateY + 20)
        return kAsphalt;
    if (x >= left - 30 && x < right + 30 && y >= kBaseBackY - 80 && y < kMainGateY + 40)
        return kPavement;
    return kGrass;
}

// The equipment truck: the fire engine's look with its tools behind a door on each side,
// so a firefighter who stands at one door with what he fetched leaves the other free.
CarTypeFile EquipmentTruck() {
    return WithDoorOnEachSide(SampleVehicle("F102", Argb4(15, 13, 1, 1), Argb4(15, 15, 13, 0), 3, 4.0f, -1));
}

// The ambulance bus: casualties are loaded through its back door.
CarTypeFile AmbulanceBus() {
    CarTypeFile f = SampleVehicle("F204", Argb4(15, 15, 15, 15), Argb4(15, 13, 1, 1), 2, 4.0f, -1);
    f.exits[3] = f.exits[1];
    return f;
}

// The fire boat: it sails the water only.
CarTypeFile FireBoat() {
    CarTypeFile f = SampleVehicle("F115", Argb4(15, 13, 1, 1), Argb4(15, 2, 3, 8), 4, 3.0f, -1);
    f.passClass = kBoatClass;
    return f;
}

} // namespace

Ring BaseRoute(int garage, bool helicopter) {
    const auto x = static_cast<int16_t>(kBaseGarageX0 + kBaseGarageStep * garage);
    if (helicopter)
        return {
            {static_cast<int16_t>(x - 24), kBaseFrontY + 15}, // 0 where the crew gathers
            {static_cast<int16_t>(x - 26), kBaseFrontY + 70}, // 1 the crew's line starts here
            {x, kBaseFrontY + 60},                            // 2 inside the gate
            {x, kBaseBackY},                                  // 3 back place
            {x, kBaseFrontY},                                 // 4 front place
            {x, kBaseBackY - 160},                            // 5 above the one behind
            {x, 400},                                         // 6
            {x, 240},                                         // 7
            {x, 80},                                          // 8 out of the base
        };
    return {
        {static_cast<int16_t>(x - 24), kBaseFrontY + 15}, // 0 where the crew gathers beside the vehicle
        {static_cast<int16_t>(x - 26), kBaseFrontY + 70}, // 1 the crew's line starts here
        {x, kBaseFrontY + 60},                            // 2 inside the gate
        {x, kBaseBackY},                                  // 3 back place
        {x, kBaseFrontY},                                 // 4 front place
        {x, kBaseFrontY + 140},                           // 5 out of the garage
        {x, kBaseFrontY + 190},                           // 6
        {kBaseExitX, kMainGateY - 60},                    // 7 before the main gates
        {kBaseExitX, kBaseExitY},                         // 8 out of the base
    };
}

LevelFile BaseLevel(const std::vector<BaseGarage>& garages) {
    LevelFile level = TiledLevel(kColumns, kRows, TileAt);
    for (size_t i = 0; i < garages.size(); ++i) {
        const int g = static_cast<int>(i);
        const std::string& type = garages[i].vehicleType;
        const Ring route = BaseRoute(g, type == "F203" || type == "F304");
        PathRecord path;
        path.name = "Garage " + std::to_string(g + 1);
        path.points = route;
        path.values.assign(route.size(), 0);
        level.paths.push_back(path);

        CarRecord car;
        car.name = garages[i].vehicleName;
        car.type = garages[i].vehicleType;
        car.x = route[4].x;
        car.y = route[4].y;
        car.direction = kParkingDirection;
        car.mode = 2;
        level.cars.push_back(car);

        ObjectRecord gate;
        gate.name = "Garagentor " + std::to_string(g + 1);
        gate.category = "Misc";
        gate.typeName = "Garagentor";
        gate.position = route[2];
        gate.children = {ObjectRecordChild{1, 1, 0, 0}};
        level.objects.push_back(gate);
    }
    for (int leaf = 0; leaf < 2; ++leaf) {
        ObjectRecord gate;
        gate.name = leaf == 0 ? "maingate_1" : "maingate_2";
        gate.category = "Misc";
        gate.typeName = "Haupttor";
        gate.position = {static_cast<int16_t>(kBaseExitX - 40 + 80 * leaf), kMainGateY};
        gate.frame = kMainGateFrames - 1;
        gate.playMode = 0;
        level.objects.push_back(gate);
    }
    level.gazerTargets.push_back({3, "gatetrigger", kBaseExitX, kMainGateY - 60, 150});
    // The view's top left corner at 800 x 600 with the yard in sight.
    level.settings.cameraX = kColumns * 64 - 832;
    level.settings.cameraY = kRows * 16 - 632;
    level.settings.camera2X = level.settings.cameraX;
    level.settings.camera2Y = level.settings.cameraY;
    level.settings.text = "Wache";
    level.types = TypeListsOf(level);
    // The roll-up door is a child of the gate panel: its type comes with the level.
    level.types.objects.push_back({"Misc", "Garagentorblatt"});
    return level;
}

bool WriteBaseTypes(std::string_view gameDir) {
    bool ok = true;
    for (const ObjectTypeFile& f : {GatePanel(), GateDoor(), MainGate(), PlaneShadow(),
                                    HeliShadow("F203Shadow", 70, 36), HeliShadow("F304Shadow", 64, 40)})
        ok = WriteObjectType(gameDir, f) && ok;
    // The equipment truck that carries the rescue shears, and the loader with its
    // covered and loaded looks, which the loading swaps in.
    const uint16_t red = Argb4(15, 13, 1, 1), white = Argb4(15, 15, 15, 15), orange = Argb4(15, 15, 8, 0);
    for (const CarTypeFile& f : {Plane(), EquipmentTruck(), SampleVehicle("F110", orange, white, 1, 3.0f, -1),
                                 SampleVehicle("F110Covered", orange, red, 1, 3.0f, -1),
                                 SampleVehicle("F110WithObj", orange, Argb4(15, 3, 3, 3), 1, 3.0f, -1), CraneVehicle()})
        ok = WriteCarType(gameDir, f) && ok;
    // The ladder, the boats, the boat transporter with its boat on top and empty, and
    // the plain police car the kidnappers and the hijackers ask for.
    const uint16_t grey = Argb4(15, 8, 8, 8);
    for (const CarTypeFile& f :
         {LadderVehicle(), FireBoat(), RescueBoat(), SampleVehicle("F117", red, Argb4(15, 14, 6, 1), 2, 3.0f, -1),
          SampleVehicle("F119", red, grey, 2, 3.0f, -1), EscapeCar()})
        ok = WriteCarType(gameDir, f) && ok;
    for (const CarTypeFile& f :
         {PoliceHelicopter(), RescueHelicopter(), RescueHelicopter("F203WithInjured"), AmbulanceBus()})
        ok = WriteCarType(gameDir, f) && ok;

    // A firefighter who took the shears from the truck rides back in it; a paramedic
    // carrying an injured person takes him into the ambulance.
    ok = WritePersonType(gameDir, SamplePerson("FirefighterShears", Argb4(15, 2, 3, 8), {"F101", "F102"}, 10)) && ok;
    // The hose from the equipment truck: carried to a hydrant, then plugged in and spraying.
    ok = WritePersonType(gameDir, SamplePerson("FirefighterCarryHose", Argb4(15, 2, 3, 8), {"F101", "F102"}, 10)) && ok;
    ok = WritePersonType(gameDir, SamplePerson("FirefighterHose", Argb4(15, 2, 3, 8), {"F101", "F102"}, 10)) && ok;
    return WritePersonType(gameDir, SamplePerson("ParamedicWithInjured", Argb4(15, 15, 8, 0), {"F201"}, 11)) && ok;
}

bool WriteSampleBase(std::string* error) {
    bool ok = WriteBaseTypes(Platform::GetCurrentDirGame());
    const std::vector<BaseGarage> garages = {{"1 Loeschfahrzeug", "F101"},      {"1 Ruestwagen", "F102"},
                                             {"1 Rettungswagen", "F201"},       {"1 Streifenwagen", "F301"},
                                             {"1 Bergefahrzeug", "F110"},       {"1 Loeschflugzeug", "F111"},
                                             {"1 Kranwagen", "F112"},           {"1 Drehleiter", "F106"},
                                             {"1 Loeschboot", "F115"},          {"1 Boottransporter", "F117"},
                                             {"1 Tieflader", "F119"},           {"1 Zivilfahrzeug", "F307"},
                                             {"2 Polizeihubschrauber", "F304"}, {"3 Rettungshubschrauber", "F203"},
                                             {"7 Rettungsbus", "F204"}};
    const std::vector<uint8_t> bytes = LevelBytes(BaseLevel(garages));
    for (const char* name :
         {"base01", "base02", "base03", "base04", "base05", "base06", "base07", "base08", "basetuto"})
        ok = SaveBytes(std::string("level/") + name + ".klf", bytes) && ok;
    if (!ok && error)
        *error = "cannot write the sample base";
    return ok;
}

} // namespace kv2w
