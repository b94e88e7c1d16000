/*
 * Builds a small set of object, vehicle, person and house types in memory, paints their pictures
 * by code and writes them as game files. The painters hand a per-pixel function to Painted, which
 * turns it into a GraphicWriter, and the builders join those graphics with footprints, boxes and
 * settings. Types refer to each other by name, so a rename has to be made at every place that uses
 * the name. Directions run from 0 to 15 in steps of 22.5 degrees, with 0 pointing up the screen
 * and 4 to the right. WriteSampleTypes and GetSampleTypeNames both run the same builders.
 */
#include "writers/SampleTypes.h"

#include "writers/CarTypeWriter.h"
#include "writers/HouseTypeWriter.h"
#include "writers/ObjectTypeWriter.h"
#include "writers/PersonTypeWriter.h"
#include "writers/Pictures.h"
#include "writers/StuffWriter.h"
#include "writers/TypeListWriter.h"
#include "writers/WriterFile.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace kv2w {

// Gives an object one small and one big flame, both at height y from its position. The big one
// starts as a copy, so offset, light and flicker are shared and only name and size differ. Both
// lists are replaced, not extended, so flames set earlier are lost.
void AddSampleFlames(ObjectTypeFile& f, int16_t y) {
    ObjectFire small;
    small.name = "Flamme01";
    small.offset = {0, y};
    small.width = 20;
    small.height = 28;
    small.lightColor = 0xFFFF8020;
    small.lightQuad = {{{-40, -20}, {40, -20}, {40, 20}, {-40, 20}}};
    small.flicker = 10;
    small.lightFlag = true;
    ObjectFire big = small;
    big.name = "Flamme02";
    big.width = 36;
    big.height = 56;
    f.smallFires = {small};
    f.bigFires = {big};
}

namespace {

constexpr double kPi = 3.14159265358979323846;

// A4R4G4B4 from 4-bit channels.
uint16_t Argb4(int a, int r, int g, int b) { return static_cast<uint16_t>(a << 12 | r << 8 | g << 4 | b); }

// A picture of frames drawn by a function of (frame, x, y) giving A4R4G4B4.
GraphicWriter Painted(int w, int h, int frames, int xOffset, int yOffset,
                      const std::function<uint16_t(int, int, int)>& paint) {
    // Each frame is painted row by row into its own buffer and gets the same offset. The offset
    // leads from the object's position to the picture's top left corner, which is why the painters
    // pass negative values: -w / 2 and -h put the position at the middle of the bottom edge.
    std::vector<BankFrame> list;
    for (int f = 0; f < frames; ++f) {
        std::vector<uint16_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels[static_cast<size_t>(y) * w + x] = paint(f, x, y);
        BankFrame frame = BankFrameFromPixels(w, h, pixels.data());
        frame.xOffset = xOffset;
        frame.yOffset = yOffset;
        list.push_back(std::move(frame));
    }
    return SpriteGraphic(std::move(list));
}

// A flat ellipse centred on the hotspot.
GraphicWriter Ellipse(int w, int h, uint16_t color, int frames = 1) {
    // Adding 0.5 samples the middle of each pixel and keeps the shape symmetric: with w = 16 the
    // first column gives dx = -0.9375 and the last 0.9375. Pixels outside return 0, whose alpha is
    // 0 too. The frame number is not used, so several frames would look alike.
    return Painted(w, h, frames, -w / 2, -h / 2, [=](int, int x, int y) -> uint16_t {
        double dx = (x + 0.5 - w / 2.0) / (w / 2.0), dy = (y + 0.5 - h / 2.0) / (h / 2.0);
        return dx * dx + dy * dy <= 1.0 ? color : 0;
    });
}

// Flickering flames: a tongue that sways from frame to frame.
GraphicWriter Flame(int w, int h, int frames) {
    return Painted(w, h, frames, -w / 2, -h, [=](int f, int x, int y) -> uint16_t {
        double t = static_cast<double>(y) / h;                                  // 0 top, 1 bottom
        double sway = std::sin((f + 1) * 1.7 + t * 4.0) * (1.0 - t) * w * 0.12; // the tip moves most
        // The tongue is a fifth of its full width at the top and full at the bottom. For w = 20
        // the half width grows from 2 to 10 pixels. The sway above shrinks to nothing at the
        // bottom, so the foot stays in place.
        double half = (w / 2.0) * (0.2 + 0.8 * t);
        if (std::fabs(x + 0.5 - w / 2.0 - sway) > half)
            return 0;
        // Green falls from 15 at the top to 0 at the foot while red stays at 15, so the colour
        // runs from yellow down to red. The top 15 percent get about half the alpha.
        int g = static_cast<int>(15 * (1.0 - t));
        return Argb4(t < 0.15 ? 8 : 15, 15, g, t > 0.8 ? 2 : 0);
    });
}

// A vehicle body seen from direction d: longer along the direction of travel.
// A vehicle body's picture size for direction d.
void BodySize(int d, int* w, int* h) {
    // Driving up or down shows the narrow end, driving sideways the long side: d = 0 gives 40 x 48
    // and d = 4 gives 80 x 34. The absolute values make opposite directions the same size. Body,
    // BodyCorner and SampleBodyBox all take the size from here, so they stay in step.
    double th = d * kPi / 8.0;
    *w = static_cast<int>(40 + 40 * std::fabs(std::sin(th)));
    *h = static_cast<int>(34 + 14 * std::fabs(std::cos(th)));
}

// Where the body's picture is drawn from the vehicle's position: the offset of its top left.
void BodyCorner(int d, int* x, int* y) {
    // The picture is centred on the position and reaches 8 pixels below it: d = 0 gives the corner
    // (-20, -40), d = 4 gives (-40, -26). The exits in SampleVehicle count from this corner, so a
    // change here moves them as well.
    int w = 0, h = 0;
    BodySize(d, &w, &h);
    *x = -w / 2;
    *y = -h + 8;
}

GraphicWriter Body(int d, uint16_t color, uint16_t roof) {
    int w = 0, h = 0, x = 0, y = 0;
    BodySize(d, &w, &h);
    BodyCorner(d, &x, &y);
    // The lambda's own x and y are pixel positions inside the picture and hide the corner offsets
    // of the same names, which are used only as arguments of Painted.
    return Painted(w, h, 1, x, y, [=](int, int x, int y) -> uint16_t {
        if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
            return Argb4(15, 1, 1, 1);
        // The roof colour fills the upper half of the picture between the outer quarters. With the
        // 40 x 48 picture of d = 0 that is rows 1 to 23 and columns 11 to 29, as the dark border
        // is tested first.
        bool top = y < h / 2 && x > w / 4 && x < w - w / 4;
        return top ? roof : color;
    });
}

// A standing person seen from direction d: legs, body and head; the face and the
// arms show which way it looks; frame f moves the legs.
GraphicWriter Figure(uint16_t clothes, int frames, int d) {
    const int w = 12, h = 30;
    const double th = d * kPi / 8.0;
    const double side = std::sin(th);     // + right, - left
    // The limit of 0.3 takes in directions 13 to 15 and 0 to 3, since the cosine at 3 is 0.38 and
    // at 4 about 0. From direction 4 to 12 the face is drawn.
    const bool away = std::cos(th) > 0.3; // seen from behind
    return Painted(w, h, frames, -w / 2, -h, [=](int f, int x, int y) -> uint16_t {
        if (y < 7) {
            double dx = x + 0.5 - w / 2.0, dy = y + 0.5 - 3.5;
            if (dx * dx + dy * dy > 10.0)
                return 0;
            // The face lies on the side the person looks to; from behind only hair shows.
            bool face = !away && y >= 2 && y < 6 && std::fabs(dx - side * 2.0) < 1.6;
            return face ? Argb4(15, 15, 12, 9) : Argb4(15, 5, 3, 1);
        }
        if (y < 20) {
            if (x < 1 || x >= w - 1)
                return 0;
            // The arm on the leading side swings with the step.
            int arm = side >= 0 ? w - 2 : 1;
            if (x == arm && frames > 1 && (f % 2) == 1)
                return Argb4(15, 15, 12, 9);
            return clothes;
        }
        // Even frames give -1 and odd frames 1. With -1 the legs stand apart at columns 1 to 3 and
        // 8 to 10, with 1 they meet at 3 to 5 and 6 to 8. A single frame uses 0, the standing
        // pose.
        int step = frames > 1 ? (f % 2) * 2 - 1 : 0;
        bool leftLeg = x >= 2 + step && x < 5 + step, rightLeg = x >= 7 - step && x < 10 - step;
        return leftLeg || rightLeg ? Argb4(15, 2, 2, 4) : 0;
    });
}

// A person lying on the ground, the head towards direction d.
GraphicWriter Lying(uint16_t clothes, int d = 4) {
    // Only left or right is told apart: directions 9 to 15 put the head left, the others right.
    // Straight up and straight down count as right.
    const bool headLeft = std::sin(d * kPi / 8.0) < 0;
    return Painted(30, 12, 1, -15, -10, [=](int, int x, int y) -> uint16_t {
        // The distance from the head's end, so one drawing serves both sides. The 29 is the last
        // column of the 30 wide picture and has to change together with that width.
        int hx = headLeft ? x : 29 - x;
        if (hx < 7)
            return (hx - 3) * (hx - 3) + (y - 6) * (y - 6) <= 10 ? Argb4(15, 15, 12, 9) : 0;
        return y >= 2 && y < 10 ? clothes : 0;
    });
}

// Falling over in four frames: the body tilts from standing to lying.
GraphicWriter Falling(uint16_t clothes, int d) {
    const int w = 32, h = 32;
    // Uses the same left or right choice as Lying, so the fall goes to the side on which the lying
    // picture has its head.
    const double toward = std::sin(d * kPi / 8.0) < 0 ? -1.0 : 1.0;
    return Painted(w, h, 4, -w / 2, -h + 2, [=](int f, int x, int y) -> uint16_t {
        double a = toward * (f + 1) * kPi / 8.0; // 22.5 degrees more each frame
        // Rotate the point back into the upright body around the feet (16, 30).
        double px = x + 0.5 - 16.0, py = y + 0.5 - 30.0;
        // Works backwards from each picture pixel to the point of the upright body that lands
        // there, so turning leaves no holes. In body coordinates the feet are at uy = 0, the top
        // is at -28 and the part above -22 is the head. At 22.5 degrees in frame 0 the body leans
        // a little, in frame 3 it has turned by 90.
        double ux = px * std::cos(a) + py * std::sin(a), uy = -px * std::sin(a) + py * std::cos(a);
        if (std::fabs(ux) > 5.0 || uy > 0 || uy < -28)
            return 0;
        return uy < -22 ? Argb4(15, 15, 12, 9) : clothes;
    });
}

// A dog seen from direction d: a long body, four legs, the head to the front.
GraphicWriter Dog(uint16_t fur, int frames, int d) {
    const int w = 22, h = 14;
    const bool headLeft = std::sin(d * kPi / 8.0) < 0;
    return Painted(w, h, frames, -w / 2, -h, [=](int f, int x, int y) -> uint16_t {
        // Counts columns from the dog's nose, so the tests below are written once and mirrored for
        // the other side. The head corner is tested first and returns either way, which leaves it
        // free of body pixels.
        int hx = headLeft ? x : w - 1 - x;
        if (hx < 6 && y < 6)
            return (hx - 3) * (hx - 3) + (y - 3) * (y - 3) <= 6 ? fur : 0;
        if (y >= 4 && y < 9 && hx >= 3 && hx < w - 1)
            return fur;
        // Odd frames move the legs of each pair towards each other: the columns 5, 8, 15 and 18
        // become 6, 7, 16 and 17. With one frame the legs stay still.
        int step = frames > 1 ? f % 2 : 0;
        bool leg = y >= 9 && (hx == 5 + step || hx == 8 - step || hx == 15 + step || hx == 18 - step);
        return leg ? Argb4(15, 3, 2, 1) : 0;
    });
}

// The footprint of a body L long and W wide turned to direction d on the 2:1 ground.
Polygon DirectionalBox(int d, double length, double width) {
    double th = d * kPi / 8.0;
    // The halved vertical parts shorten depth to match the 2:1 ground. Corners come out as front
    // left, front right, back right, back left. For d = 0, length 60 and width 26 they are (-13,
    // -15), (13, -15), (13, 15) and (-13, 15).
    double fx = std::sin(th), fy = -std::cos(th) * 0.5; // forward on screen
    double rx = std::cos(th), ry = std::sin(th) * 0.5;  // right on screen
    Polygon p;
    for (auto [a, b] : {std::pair{1, -1}, {1, 1}, {-1, 1}, {-1, -1}}) {
        double x = a * length / 2 * fx + b * width / 2 * rx;
        double y = a * length / 2 * fy + b * width / 2 * ry;
        p.push_back({static_cast<int16_t>(std::lround(x)), static_cast<int16_t>(std::lround(y))});
    }
    return p;
}

// Takes the first four corners in their order without a check, so the polygon must have at least
// four.
Box16 ToBox(const Polygon& p) { return {p[0], p[1], p[2], p[3]}; }

ObjectTypeFile PlainObject(const std::string& category, const std::string& name, GraphicWriter normal,
                           int16_t half = 6) {
    // The base for most objects: it doesn't burn, is no obstacle and has sight 0. Callers that
    // need more overwrite these fields afterwards. The footprint is half as deep as it is wide, by
    // integer division, so half = 3 gives x from -3 to 3 and y from -1 to 1.
    ObjectTypeFile f;
    f.category = category;
    f.name = name;
    f.footprint = RectPolygon(-half, int16_t(-half / 2), half, int16_t(half / 2));
    f.pictures[kPicNormal] = std::move(normal);
    f.material = "unbrennbar";
    f.terrain = "kein Hindernis";
    f.sight = 0;
    f.burntSight = 0;
    return f;
}

std::vector<ObjectTypeFile> Objects() {
    std::vector<ObjectTypeFile> list;
    list.push_back(PlainObject("Halos", "smallhalo", Ellipse(16, 16, Argb4(15, 15, 15, 15))));
    // The blood name is used by Person for all directions, and the flame, explosion, soot and
    // smoke names below by the flame helpers, vehicles, houses and burning objects.
    list.push_back(PlainObject("Blood", "Blut01", Ellipse(24, 12, Argb4(13, 10, 0, 0))));
    list.back().drawLayer = 2;
    list.push_back(PlainObject("Flames", "Flamme01", Flame(20, 28, 4)));
    list.push_back(PlainObject("Flames", "Flamme02", Flame(36, 56, 4)));
    list.push_back(PlainObject("Explosions", "Explosion01", Painted(64, 64, 6, -32, -48, [](int f, int x, int y) {
                                   // The radius grows from 6 in frame 0 to 31 in frame 5, which
                                   // just fits the 64 pixel picture around its middle at 31.5.
                                   double r = 6 + f * 5, dx = x - 31.5, dy = y - 31.5, d = std::sqrt(dx * dx + dy * dy);
                                   // Alpha drops from 15 to 5 over the six frames. Dividing by r +
                                   // 1 keeps the green reduction at 11 or less, so green stays
                                   // between 4 and 15. That matters because Argb4 doesn't clip: a
                                   // value outside 0 to 15 would spill into the neighbouring
                                   // channels.
                                   return d <= r ? Argb4(15 - f * 2, 15, 15 - static_cast<int>(d * 12 / (r + 1)), 2)
                                                 : uint16_t(0);
                               })));
    list.push_back(PlainObject("Smut", "Russ01", Ellipse(48, 24, Argb4(10, 1, 1, 1))));
    list.back().drawLayer = 2;
    ObjectTypeFile wreck = PlainObject("Wrecks", "Autowrack", Body(2, Argb4(15, 3, 3, 3), Argb4(15, 2, 2, 2)), 20);
    list.push_back(wreck);

    // Built without PlainObject because the emitter settings replace a picture; none is set here.
    ObjectTypeFile smoke;
    smoke.category = "Particle FX";
    smoke.name = "Rauch01";
    smoke.footprint = RectPolygon(-2, -1, 2, 1);
    smoke.emitter.particles = 120;
    smoke.emitter.lifetime = 2500;
    smoke.emitter.rate = 40;
    smoke.emitter.startColor = 0x80606060;
    smoke.emitter.endColor = 0x00303030;
    smoke.emitter.velY = -0.3f;
    smoke.emitter.startSize = 6;
    smoke.emitter.endSize = 20;
    smoke.emitter.blend = 1;
    list.push_back(smoke);
    // Starts as a copy of the smoke, so category, footprint and upward velocity carry over. A
    // change to the smoke's emitter also reaches the sparks unless the field is set again below.
    ObjectTypeFile sparks = smoke;
    sparks.name = "Funken01";
    sparks.emitter.emitMode = 0;
    sparks.emitter.particles = 40;
    sparks.emitter.lifetime = 600;
    sparks.emitter.rate = 400;
    sparks.emitter.startColor = 0xFFFFC040;
    sparks.emitter.endColor = 0x00FF4000;
    sparks.emitter.spreadX = sparks.emitter.spreadY = 1.0f;
    sparks.emitter.startSize = 3;
    sparks.emitter.endSize = 1;
    sparks.emitter.blend = 0;
    list.push_back(sparks);

    ObjectTypeFile window = PlainObject(
        "Lights", "Fenster", Painted(10, 12, 1, -5, -12, [](int, int, int) { return Argb4(12, 15, 15, 8); }), 2);
    list.push_back(window);

    ObjectTypeFile barrel =
        PlainObject("Misc", "Fass",
                    Painted(14, 18, 1, -7, -16,
                            [](int, int x, int y) {
                                return x == 0 || x == 13 || y % 6 == 0 ? Argb4(15, 4, 4, 8) : Argb4(15, 2, 3, 12);
                            }),
                    6);
    barrel.pictures[kPicFullburned] = Ellipse(16, 8, Argb4(15, 2, 2, 2));
    barrel.material = "Holz";
    barrel.terrain = "Gebaeude";
    barrel.sight = 1;
    barrel.explosion = {"Explosion01", {0, -8}};
    barrel.explosionValue1 = 3;
    barrel.explosionValue2 = 200;
    barrel.smut = {"Russ01", {0, 0}};
    barrel.smoke = {"Rauch01", {0, -12}};
    // Has to come before the soot values are set, because it creates the bigFires entry that they
    // are written to.
    AddSampleFlames(barrel, -10);
    // Put out, the barrel keeps its picture with a stain.
    barrel.bigFires[0].sootIndex = 1;
    barrel.bigFires[0].sootQuad = {{{-10, -20}, {10, -20}, {10, -4}, {-10, -4}}};
    list.push_back(barrel);

    ObjectTypeFile tree =
        PlainObject("Nature", "Baum",
                    Painted(48, 72, 1, -24, -68,
                            [](int, int x, int y) {
                                if (y >= 48)
                                    return x >= 20 && x < 28 ? Argb4(15, 6, 3, 1) : uint16_t(0);
                                // The crown's circle covers rows 1 to 47 and so ends right above
                                // the trunk, which starts at row 48. The remainder adds 0 to 4 to
                                // a green of 8, which gives speckled leaves and stays within four
                                // bits.
                                double dx = x - 23.5, dy = y - 24;
                                return dx * dx + dy * dy <= 23 * 23 ? Argb4(15, 1, 8 + (x * y) % 5, 2) : uint16_t(0);
                            }),
                    8);
    // With the crown burnt away the bare trunk is drawn from row 30, higher than the living tree
    // shows it.
    tree.pictures[kPicHalfburned] = Painted(48, 72, 1, -24, -68, [](int, int x, int y) {
        return y >= 30 && x >= 20 && x < 28 ? Argb4(15, 2, 1, 1) : uint16_t(0);
    });
    tree.material = "Holz";
    tree.terrain = "Gebaeude";
    tree.sight = 2;
    AddSampleFlames(tree, -40);
    list.push_back(tree);

    // A woodpile with pictures of its own for every fire state.
    auto pile = [](int burnt, int glow) {
        return Painted(40, 24, 1, -20, -20, [=](int, int x, int y) -> uint16_t {
            if ((x + y * 2) % 10 < 2)
                return glow ? Argb4(15, 15, 10, 2) : Argb4(15, 3, 2, 1);
            // Each step of burnt darkens the wood: s is 12, 8 and 4 for 0, 1 and 2. A value above
            // 3 would make s negative and break the packed colour.
            int s = 12 - burnt * 4;
            return Argb4(15, s, s * 2 / 3, s / 3);
        });
    };
    ObjectTypeFile woodpile = PlainObject("Misc", "Holzstapel", pile(0, 0), 18);
    woodpile.pictures[kPicSmallFire] = pile(0, 1);
    woodpile.pictures[kPicFire] = pile(1, 1);
    woodpile.pictures[kPicHalfburned] = pile(1, 0);
    woodpile.pictures[kPicFullburned] = pile(2, 0);
    woodpile.material = "Papier";
    woodpile.terrain = "Gebaeude";
    // Once burnt down, the pile no longer has the terrain it started with and counts like the
    // plain objects above.
    woodpile.terrainAfterFire = "kein Hindernis";
    woodpile.sight = 1;
    woodpile.smut = {"Russ01", {0, 0}};
    woodpile.smoke = {"Rauch01", {0, -16}};
    list.push_back(woodpile);

    ObjectTypeFile hydrant = PlainObject(
        "Misc", "Hydrant",
        Painted(8, 16, 1, -4, -15, [](int, int x, int) { return x > 0 && x < 7 ? Argb4(15, 13, 1, 1) : uint16_t(0); }),
        3);
    hydrant.terrain = "Gebaeude";
    list.push_back(hydrant);

    // The items the vehicles' equipment lists name: the dispatch dialog lists an item only
    // when a type of that name is registered. They are never placed, so they have a folder
    // of their own and leave the placed hydrant and barrel as they are.
    auto item = [](const std::string& name, uint16_t colour) {
        return PlainObject(kEquipmentCategory, name, Painted(16, 16, 1, -8, -8, [colour](int, int x, int y) {
                               return x == 0 || y == 0 || x == 15 || y == 15 ? Argb4(15, 2, 2, 2) : colour;
                           }));
    };
    list.push_back(item("Hydrant", Argb4(15, 13, 1, 1)));
    list.push_back(item("Fass", Argb4(15, 2, 6, 13)));
    list.push_back(item("Schere", Argb4(15, 15, 12, 0)));
    list.push_back(item("Suchscheinwerfer", Argb4(15, 15, 15, 11)));
    return list;
}

} // namespace

// Builds a whole vehicle from a few parameters; everything else, such as size, doors, lights and
// effects, is the same for each call. Callers that want something different change the returned
// struct, as Cars does for the civilian car and the wreck.
CarTypeFile SampleVehicle(const std::string& name, uint16_t color, uint16_t roof, int crew, float speed,
                          int16_t symbol) {
    CarTypeFile f;
    f.name = name;
    for (int d = 0; d < 16; ++d) {
        // The selection frame is 10 longer and 8 wider than the footprint, so it surrounds the
        // body in all directions.
        f.footprints[d] = DirectionalBox(d, 60, 26);
        f.selFrames[d] = ToBox(DirectionalBox(d, 70, 34));
        f.wreckOffset[d] = {0, 0};
        // Crew leaves at the right side, passengers board at the back. The points count
        // from the corner where the body's picture is drawn, not from the vehicle's middle,
        // so the crew steps out clear of the body and faces away from it.
        // The door lies this far out from the middle, so a person at it stands clear of the body.
        constexpr double kCrewDoor = 16.0;
        double th = d * kPi / 8.0;
        int cornerX = 0, cornerY = 0;
        BodyCorner(d, &cornerX, &cornerY);
        // Subtracting the corner turns a point relative to the vehicle into one relative to the
        // picture. For d = 0 the corner is (-20, -40), so the crew point is (36, 40), which is 16
        // to the right of the position.
        f.exits[0].points[d] = {static_cast<int16_t>(std::lround(-cornerX + std::cos(th) * kCrewDoor)),
                                static_cast<int16_t>(std::lround(-cornerY + std::sin(th) * kCrewDoor))};
        // The distance behind the vehicle is 36 across and 18 down the screen, in line with the
        // 2:1 ground. For d = 0 the point is (20, 58), which is 18 below the position.
        f.exits[1].points[d] = {static_cast<int16_t>(std::lround(-cornerX - std::sin(th) * 36)),
                                static_cast<int16_t>(std::lround(-cornerY + std::cos(th) * 18))};
    }
    f.exits[0].present = f.exits[1].present = true;
    f.exits[0].mode = 1;
    f.speed = speed;
    // Pixels a tick on the overview map: a route of the sample map takes some twenty seconds.
    f.overviewSpeed = 2.0f;
    f.crew = crew;
    f.symbol = symbol;
    f.explosion = "Explosion01";
    f.explosionPos = {0, -10};
    f.explosionDelay = 4;
    // Has to match the name of the wreck type that Cars builds.
    f.wreck = "Wrack";
    f.smut = "Russ01";
    f.smoke = "Rauch01";
    f.smokePos = {0, -20};
    f.passClass = 0;
    f.priority = 3;
    CarLight left, right;
    for (int d = 0; d < 16; ++d) {
        double th = d * kPi / 8.0;
        left.front[d] = right.front[d] = d < 4 || d > 12;
        // The lamps sit 8 pixels to either side along the vehicle's right axis, 30 above its
        // position. At d = 0 they are at -8 and 8; at d = 4 both are at 0, one behind the other.
        left.pos[d] = {static_cast<int32_t>(std::lround(-std::cos(th) * 8)), -30};
        right.pos[d] = {static_cast<int32_t>(std::lround(std::cos(th) * 8)), -30};
        left.quad[d] = right.quad[d] = {{{-40, -20}, {40, -20}, {40, 20}, {-40, 20}}};
    }
    left.blinkRate = 5;
    right.blinkRate = 5;
    // Apart from the positions, the phase is the one setting in which the two lamps differ.
    right.phase = 5;
    left.color = right.color = 0xFF2040FF;
    left.groundColor = right.groundColor = 0x802040FF;
    f.lights = {left, right};
    // Standing and driving use the same single picture per direction. STAY is stored first, and
    // the wreck in Cars relies on that order.
    Animation stay{"STAY", {}}, go{"GO", {}};
    for (int d = 0; d < 16; ++d) {
        stay.directions[d] = Body(d, color, roof);
        go.directions[d] = Body(d, color, roof);
    }
    f.animations = {stay, go};
    return f;
}

// Works on its own copy, so the caller's vehicle stays as it was. Exits 0 and 1 are left alone,
// and the new ones start as copies of exit 1 with its present flag.
CarTypeFile WithDoorOnEachSide(CarTypeFile f) {
    f.exits[2] = f.exits[1];
    f.exits[3] = f.exits[1];
    for (SPoint16& p : f.exits[3].points)
        p = {static_cast<int16_t>(-p.x), static_cast<int16_t>(-p.y)};
    f.exits[3].mode = 1;
    return f;
}

namespace {

// The water jets' texture: a soft round drop, 16 x 16.
std::string WaterStreamPicture() {
    std::vector<uint32_t> pixels(16 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            double dx = x - 7.5, dy = y - 7.5;
            // The drop is white everywhere and only its alpha has a shape. It falls from 232 at
            // the four middle pixels to 0 at a distance of 8. The lower limit of 0 matters in the
            // corners, where a negative value could not be converted to an unsigned number.
            double t = std::max(0.0, 1.0 - std::sqrt(dx * dx + dy * dy) / 8.0);
            pixels[static_cast<size_t>(y) * 16 + x] = static_cast<uint32_t>(t * 255.0) << 24 | 0xFFFFFFu;
        }
    return TgaBytes(16, 16, pixels.data());
}

// The texture along a person's fire hose: a grey tube with a light middle.
std::string HosePicture() {
    std::vector<uint32_t> pixels(8 * 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            uint32_t v = y == 3 || y == 4 ? 0xC0u : 0x70u;
            pixels[static_cast<size_t>(y) * 8 + x] = 0xFF000000u | v << 16 | v << 8 | v;
        }
    return TgaBytes(8, 8, pixels.data());
}

CarTypeFile Vehicle(const std::string& name, uint16_t color, uint16_t roof, int crew, float speed, int16_t symbol) {
    return SampleVehicle(name, color, roof, crew, speed, symbol);
}

std::vector<CarTypeFile> Cars() {
    std::vector<CarTypeFile> list = {
        Vehicle("F101", Argb4(15, 13, 1, 1), Argb4(15, 15, 15, 15), 6, 4.0f, 1),
        Vehicle("F201", Argb4(15, 15, 15, 15), Argb4(15, 15, 4, 0), 2, 5.0f, 2),
        Vehicle("F301", Argb4(15, 1, 9, 3), Argb4(15, 15, 15, 15), 2, 6.0f, 3),
    };
    // Traffic: a civilian car with plain headlights that burn at night.
    CarTypeFile civil = Vehicle("Civil - Car1", Argb4(15, 3, 6, 12), Argb4(15, 10, 10, 11), 2, 5.0f, -1);
    // Goes by reference, since changes to a copy would be lost. Both lamps lose the blink rate and
    // the phase that SampleVehicle gave them.
    for (CarLight& light : civil.lights) {
        light.blinkRate = 0;
        light.phase = 0;
        light.nightOnly = true;
        light.color = 0xFFFFF0C0;
        light.groundColor = 0x80FFF0C0;
        light.groundLight = true;
    }
    list.push_back(civil);
    // This is the type the other vehicles name as their wreck. SampleVehicle fills in the same
    // effects for it, so they are cleared here; otherwise the wreck would name itself as its own
    // wreck.
    CarTypeFile wreck = Vehicle("Wrack", Argb4(15, 3, 3, 3), Argb4(15, 2, 2, 2), 0, 0.0f, -1);
    wreck.explosion.clear();
    wreck.wreck.clear();
    wreck.smut.clear();
    wreck.smoke.clear();
    wreck.lights.clear();
    wreck.exits = {};
    // Keeps STAY, the first animation, and drops GO.
    wreck.animations.resize(1);
    list.push_back(wreck);
    return list;
}

// Builds a person or a dog with five animations in all 16 directions. The cars list holds names of
// vehicle types, and an empty list names none. A dog differs in speed and in the standing, walking
// and using pictures; lying and falling use the human shapes in its colour.
PersonTypeFile Person(const std::string& name, uint16_t clothes, std::vector<std::string> cars, int16_t symbol,
                      bool dog = false) {
    PersonTypeFile f;
    f.name = name;
    f.speed = dog ? 2.5f : 1.5f;
    f.symbol = symbol;
    f.canGoInCar = std::move(cars);
    f.footprint = RectPolygon(-5, -3, 5, 3);
    for (int d = 0; d < 16; ++d) {
        f.blood[d] = "Blut01";
        f.lyingFootprints[d] = DirectionalBox(d, 28, 10);
        // The standing box is the same upright rectangle for each direction, while the lying
        // footprint and box turn with the body.
        f.standBoxes[d] = ToBox(RectPolygon(-8, -34, 8, 4));
        f.lyingBoxes[d] = ToBox(DirectionalBox(d, 34, 16));
    }
    Animation stay{"STAY", {}}, go{"GO", {}}, lay{"LAY", {}}, use{"USE", {}}, fall{"FALLDOWN", {}};
    for (int d = 0; d < 16; ++d) {
        stay.directions[d] = dog ? Dog(clothes, 1, d) : Figure(clothes, 1, d);
        // Four frames alternate between two leg positions, as Figure and Dog look only at whether
        // the frame is odd.
        go.directions[d] = dog ? Dog(clothes, 4, d) : Figure(clothes, 4, d);
        lay.directions[d] = Lying(clothes, d);
        use.directions[d] = dog ? Dog(clothes, 2, d) : Figure(clothes, 2, d);
        fall.directions[d] = Falling(clothes, d);
    }
    f.animations = {stay, go, lay, use, fall};
    return f;
}

std::vector<PersonTypeFile> Persons() {
    // Names of vehicle types. Of these Cars builds only F101.
    const std::vector<std::string> fireBrigade = {"F101", "F102", "F106", "F110", "F112",
                                                  "F115", "F116", "F117", "F119"};
    // Shared by the three Firefighter3 types, so they are drawn alike.
    const uint16_t suit = Argb4(15, 12, 12, 2);
    return {
        Person("Firefighter", Argb4(15, 2, 3, 8), fireBrigade, 10),
        // The protected firefighter, also with his axe and carrying a person.
        Person("Firefighter3", suit, fireBrigade, 10),
        Person("Firefighter3Axe", suit, fireBrigade, 10),
        Person("Firefighter3WithPerson", suit, {}, 10),
        Person("Paramedic", Argb4(15, 15, 8, 0), {"F201", "F203", "F204"}, 11),
        Person("Doctor", Argb4(15, 15, 15, 15), {"F201", "F203", "F204"}, 12),
        Person("Policeman", Argb4(15, 1, 8, 2), {"F301", "F307", "F304"}, 13),
        // The specialists the base hires: the psychologist rides in the ambulance, the
        // armed units in the police cars.
        Person("Psychologist", Argb4(15, 10, 10, 4), {"F201"}, 12),
        Person("Shooter", Argb4(15, 1, 4, 1), {"F301", "F307"}, 13),
        Person("Sniper", Argb4(15, 3, 5, 2), {"F301"}, 14),
        Person("Civil - Man1", Argb4(15, 8, 5, 2), {"Civil - Car1"}, -1),
        Person("Civil - Woman1", Argb4(15, 12, 2, 10), {"Civil - Car1"}, -1),
        Person("Civil - OldMan", Argb4(15, 7, 7, 7), {}, -1),
        Person("Civil - Mother", Argb4(15, 14, 10, 12), {}, -1),
        Person("Mafioso", Argb4(15, 2, 2, 2), {}, -1),
        Person("MafiosoWithGun", Argb4(15, 3, 2, 2), {}, -1),
        // The look of an arrested gangster while he is led away.
        Person("MafiosoArrested", Argb4(15, 6, 6, 6), {}, -1),
        Person("RescueDog", Argb4(15, 9, 6, 2), {"F301"}, 14, true),
    };
}

HouseTypeFile House(const std::string& name, int w, int h, uint16_t wall, const std::string& material, int doors) {
    HouseTypeFile f;
    f.name = name;
    f.material = material;
    f.terrain = "Gebaeude";
    f.terrainAfterFire = "Gebaeude";
    f.footprint = RectPolygon(int16_t(-w / 2), int16_t(-h / 2), int16_t(w / 2), int16_t(h / 2));
    // The picture is 8 pixels wider than the footprint on each side and 96 taller. Its bottom edge
    // lies 8 below the footprint's: for 120 x 80 the picture is 136 x 176 with its corner at (-68,
    // -128), so it ends at 48 while the footprint ends at 40.
    const int pw = w + 16, ph = h + 96;
    auto picture = [=](int burnt) {
        return Painted(pw, ph, 1, -pw / 2, -ph + h / 2 + 8, [=](int, int x, int y) -> uint16_t {
            bool roof = y < 40;
            // Every second 12 x 14 cell of the wall is a window, in both directions. The first
            // full row is at y 42 to 55, and the lowest 24 rows stay plain wall.
            bool window = !roof && (x / 12) % 2 == 1 && (y / 14) % 2 == 1 && y < ph - 24;
            // Brightness is 15, 10 and 5 for burnt 0, 1 and 2. The roof's red becomes 10, 6 and 3.
            int shade = 15 - burnt * 5;
            if (roof)
                return Argb4(15, shade * 10 / 15, 2, 1);
            if (window)
                return burnt ? Argb4(15, 0, 0, 0) : Argb4(15, 5, 8, 12);
            // The wall colour is split into its 4-bit channels so that each can be scaled by the
            // shade. Red 13, green 12 and blue 10 become 8, 8 and 6 when half burnt.
            uint16_t c = wall;
            return burnt ? Argb4(15, ((c >> 8) & 15) * shade / 15, ((c >> 4) & 15) * shade / 15, (c & 15) * shade / 15)
                         : c;
        });
    };
    f.pictures[kOutStandard] = picture(0);
    f.pictures[kOutHalfburned1] = picture(1);
    f.pictures[kOutFullburned] = picture(2);
    f.pictures[kInStandard] = Painted(w, h, 1, -w / 2, -h / 2, [](int, int x, int y) {
        return (x + y) % 8 < 4 ? Argb4(15, 10, 8, 5) : Argb4(15, 9, 7, 4);
    });
    for (int i = 0; i < doors; ++i) {
        HouseDoor d;
        // The first door lies a quarter of the width left of the middle, the second as far to the
        // right: -50 and 50 for w = 200. A third would land at 150, beyond the wall at 100, so two
        // is the most that fits.
        int16_t x = static_cast<int16_t>(-w / 4 + i * w / 2);
        d.polygon = RectPolygon(int16_t(x - 6), int16_t(h / 2 - 4), int16_t(x + 6), int16_t(h / 2 + 2));
        // The approach point is 24 outside the front wall and the other point 10 inside it.
        // Direction 0 faces up the screen to the house, 8 faces out of it.
        d.approach = {x, int16_t(h / 2 + 24)};
        d.approachDir = 0;
        d.point = {x, int16_t(h / 2 - 10)};
        d.dir = 8;
        f.doors.push_back(d);
    }
    // Without doors the entrance falls back to a point in front of the middle of the front wall,
    // so doors[0] is not read from an empty list.
    f.entrance = f.doors.empty() ? SPoint16{0, int16_t(h / 2 + 16)} : f.doors[0].approach;
    f.entranceDir = 8;
    HouseChild light;
    light.category = "Lights";
    light.name = "Fenster";
    light.offset = {int16_t(pw / 2 - 20), 50};
    light.lit = true;
    light.lightMode = 0;
    light.lightFlag = true;
    light.lightColor = 0xFFFFE080;
    light.lightQuad = {{{-30, 10}, {30, 10}, {30, 40}, {-30, 40}}};
    light.id = 1;
    // Smoke rises from the chimney.
    HouseChild chimney;
    chimney.category = "Particle FX";
    chimney.name = "Rauch01";
    chimney.offset = {int16_t(pw / 4), 8};
    chimney.id = 2;
    f.outdoorChildren = {light, chimney};
    // Equals the highest child id given above, 1 for the light and 2 for the chimney.
    f.outdoorIdCounter = 2;
    // Flames sit on the picture, from its top-left corner; soot stains are placed
    // from the draw origin, the middle of the footprint.
    HouseFlame small;
    small.name = "Flamme01";
    small.offset = {int16_t(pw / 4), 24};
    small.width = 20;
    small.height = 28;
    small.lightColor = 0xFFFF8020;
    small.lightQuad = {{{-60, -30}, {60, -30}, {60, 30}, {-60, 30}}};
    small.flicker = 12;
    small.lightFlag = true;
    HouseFlame big = small;
    big.name = "Flamme02";
    big.width = 36;
    big.height = 56;
    HouseFlame big2 = big;
    big2.offset = {int16_t(pw * 3 / 5), 40};
    big2.sootIndex = 0;
    // Converts the flame's place on the picture into the soot's coordinates. Its left edge at 3/5
    // of pw less half of pw is pw / 10, and 18 is half the flame's width. For a 120 x 80 house
    // that gives (31, -56), a point on the middle of big2.
    const int32_t sx = pw / 10 + 18, sy = -ph + h / 2 + 8 + 72;
    big2.sootQuad = {{{sx - 30, sy - 24}, {sx + 30, sy - 24}, {sx + 30, sy + 24}, {sx - 30, sy + 24}}};
    f.flames = {{{small}, {big, big2}, {small}, {big}}};
    return f;
}

} // namespace

// The rectangle that Body's picture covers, relative to the vehicle's position. For d = 4 it runs
// from (-40, -26) to (40, 8).
Polygon SampleBodyBox(int d) {
    int w = 0, h = 0, x = 0, y = 0;
    BodySize(d, &w, &h);
    BodyCorner(d, &x, &y);
    return RectPolygon(int16_t(x), int16_t(y), int16_t(x + w), int16_t(y + h));
}

// Makes the builder inside the unnamed namespace available to other source files, as SampleHouse
// does for houses.
PersonTypeFile SamplePerson(const std::string& name, uint16_t clothes, std::vector<std::string> cars, int16_t symbol,
                            bool dog) {
    return Person(name, clothes, std::move(cars), symbol, dog);
}

HouseTypeFile SampleHouse(const std::string& name, int w, int h, uint16_t wall, const std::string& material,
                          int doors) {
    return House(name, w, h, wall, material, doors);
}

// Runs the full builders, painting included, just to read the names, so a caller that needs the
// result often should keep it. Objects are listed as category/name, which keeps the two hydrants
// and the two barrels apart.
SampleTypeNames GetSampleTypeNames() {
    SampleTypeNames names;
    for (const CarTypeFile& c : Cars())
        names.cars.push_back(c.name);
    for (const PersonTypeFile& p : Persons())
        names.persons.push_back(p.name);
    // Written out by hand: these have to match the House calls in WriteSampleTypes.
    names.houses = {"Wohnhaus", "Lagerhalle"};
    for (const ObjectTypeFile& o : Objects())
        names.objects.push_back(o.category + "/" + o.name);
    return names;
}

// Returns true only if all the files were written. Each write stands before the && so that it
// still runs after an earlier failure; with ok in front, the first failure would skip the rest.
bool WriteSampleTypes(std::string_view gameDir) {
    const std::string dir(gameDir);
    bool ok = WriteMaterialFile(dir + "/Data/material.dat", DefaultMaterials());
    ok = WriteTerrainFile(dir + "/Data/terrain.dat", DefaultTerrains()) && ok;
    for (const ObjectTypeFile& o : Objects())
        ok = WriteObjectType(dir, o) && ok;
    for (const CarTypeFile& c : Cars())
        ok = WriteCarType(dir, c) && ok;
    for (const PersonTypeFile& p : Persons())
        ok = WritePersonType(dir, p) && ok;
    const std::string jet = WaterStreamPicture();
    ok = SaveBytes(dir + "/Misc/waterstream.tga", std::vector<uint8_t>(jet.begin(), jet.end())) && ok;
    const std::string hose = HosePicture();
    ok = SaveBytes(dir + "/Misc/hose.tga", std::vector<uint8_t>(hose.begin(), hose.end())) && ok;
    ok = WriteHouseType(dir, House("Wohnhaus", 120, 80, Argb4(15, 13, 12, 10), "Stein", 1)) && ok;
    ok = WriteHouseType(dir, House("Lagerhalle", 200, 120, Argb4(15, 9, 9, 10), "Holz", 2)) && ok;
    // Each entry has a kind, a category and a name. The objects have to match the category and
    // name given in Objects, and the persons, which carry no category, the names in Persons.
    ok = WritePreloadList(dir, {{'o', "Flames", "Flamme01"},
                                {'o', "Flames", "Flamme02"},
                                {'o', "Explosions", "Explosion01"},
                                {'o', "Blood", "Blut01"},
                                // The crews the base's vehicle dialog offers.
                                {'p', "", "Firefighter"},
                                {'p', "", "Firefighter3"},
                                {'p', "", "Paramedic"},
                                {'p', "", "Doctor"},
                                {'p', "", "Policeman"},
                                {'p', "", "Psychologist"},
                                {'p', "", "Shooter"},
                                {'p', "", "Sniper"},
                                // The equipment the dispatch dialogs list.
                                {'o', kEquipmentCategory, "Hydrant"},
                                {'o', kEquipmentCategory, "Fass"},
                                {'o', kEquipmentCategory, "Schere"},
                                {'o', kEquipmentCategory, "Suchscheinwerfer"}}) &&
         ok;
    return ok;
}

} // namespace kv2w
