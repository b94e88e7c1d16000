/*
 * Turns short argument lists into filled-in level records, object, house and vehicle types, and
 * painted sprites. Pictures go through Frames, which asks a paint function for each pixel; RimBox
 * and FireballFrames supply such functions. Vehicles start from SampleVehicle and are then
 * adjusted, and LevelGangster and MarkAt likewise build on a simpler record. No state is kept
 * between calls: results are returned or put into the caller's arguments, and WriteMissionTones
 * alone writes files.
 */
#include "writers/SampleMissionParts.h"

#include <cmath>

#include "writers/BankSprite.h"
#include "writers/SampleOverview.h"
#include "writers/SampleTypes.h"
#include "writers/TypeWriterCommon.h"
#include "writers/WaveWriter.h"
#include "writers/WriterFile.h"

#include "Mission/BaseMission.h"
#include "Platform/Stream.h"

#include <utility>
#include <vector>

namespace kv2w {

GraphicWriter Frames(int w, int h, int frames, const std::function<uint16_t(int, int, int)>& paint) {
    std::vector<BankFrame> list;
    for (int f = 0; f < frames; ++f) {
        std::vector<uint16_t> pixels(static_cast<size_t>(w * h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels[static_cast<size_t>(y * w + x)] = paint(f, x, y);
        BankFrame frame = BankFrameFromPixels(w, h, pixels.data());
        // The offsets put the hotspot in the middle of the width and a quarter of the height above
        // the bottom edge: a 20 x 30 picture gets -10 and -30 + 7 = -23.
        frame.xOffset = -w / 2;
        frame.yOffset = -h + h / 4;
        list.push_back(std::move(frame));
    }
    return SpriteGraphic(std::move(list));
}

ObjectTypeFile Thing(const std::string& category, const std::string& name, int16_t halfX, int16_t halfY,
                     GraphicWriter picture, bool blocks, const std::string& material) {
    ObjectTypeFile f;
    f.category = category;
    f.name = name;
    // Negating an int16_t gives an int, hence the casts back. The arguments are half sizes, so a
    // halfX of 30 makes a footprint 60 wide.
    f.footprint = RectPolygon(int16_t(-halfX), int16_t(-halfY), halfX, halfY);
    f.pictures[kPicNormal] = std::move(picture);
    f.material = material;
    f.terrain = blocks ? "Gebaeude" : "kein Hindernis";
    f.sight = 0;
    f.burntSight = 0;
    return f;
}

ObjectRecord Placed(const std::string& name, const std::string& category, const std::string& type, int x, int y) {
    ObjectRecord r;
    r.name = name;
    r.category = category;
    r.typeName = type;
    r.position = {int16_t(x), int16_t(y)};
    r.playMode = 0;
    return r;
}

GraphicWriter RimBox(int w, int h, uint16_t color, int frames) {
    return Frames(w, h, frames, [=](int f, int x, int y) -> uint16_t {
        if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
            return Argb4(15, 1, 1, 1);
        // On a 20 x 30 box the opening covers x 6 to 14 and y 8 to 28. Frame 1 alone has it, so
        // with three frames the first and the last look the same.
        if (f == 1 && x > w / 4 && x < w * 3 / 4 && y > h / 4)
            return Argb4(15, 1, 1, 2);
        return color;
    });
}

PathRecord Route(const std::string& name, Ring points) {
    PathRecord path;
    path.name = name;
    path.points = std::move(points);
    // Counted on path.points because points has already been moved from; this keeps one value for
    // each point.
    path.values.assign(path.points.size(), 0);
    return path;
}

PersonRecord LevelCivilian(const std::string& name, int x, int y, bool injured) {
    PersonRecord p;
    p.name = name;
    p.type = "Civil - Man1";
    p.drawX = int16_t(x);
    p.drawY = int16_t(y);
    p.direction = 6;
    p.injured = injured ? 1 : 0;
    p.health = injured ? 60 : 100;
    return p;
}

PersonRecord LevelGangster(const std::string& name, int x, int y, int mode, int path, int escapePath) {
    // Position, direction 6 and health 100 are taken over from the uninjured civilian; its type is
    // replaced.
    PersonRecord p = LevelCivilian(name, x, y, false);
    p.type = "Mafioso";
    p.role = 4;
    p.mode = mode;
    p.path = path;
    p.path2 = escapePath;
    return p;
}

WaitPointRecord WaitAt(const std::string& name, int x, int y, int turn, int radius) {
    WaitPointRecord w;
    w.name = name;
    w.x = x;
    w.y = y;
    w.radius = radius;
    w.turn = turn;
    return w;
}

WaitPointRecord MarkAt(const std::string& name, int x, int y, int turn, int radius) {
    WaitPointRecord w = WaitAt(name, x, y, turn, radius);
    w.mode = 2;
    w.time = 0;
    return w;
}

// Lists the corners in order around the rectangle, without repeating the first at the end. They
// are not sorted, so the caller decides which corner comes first.
Ring BoxOutline(int x0, int y0, int x1, int y1) {
    return {
        {int16_t(x0), int16_t(y0)}, {int16_t(x1), int16_t(y0)}, {int16_t(x1), int16_t(y1)}, {int16_t(x0), int16_t(y1)}};
}

CarRecord LevelCar(const std::string& name, const std::string& type, int x, int y, uint8_t mode, uint8_t direction) {
    CarRecord car;
    car.name = name;
    car.type = type;
    car.x = int16_t(x);
    car.y = int16_t(y);
    car.mode = mode;
    car.direction = direction;
    return car;
}

void SetMissionLevelSettings(LevelSettings& s, int cameraX, int cameraY, int arrivalY, const std::string& text,
                             int startHour) {
    s.cameraX = cameraX;
    s.cameraY = cameraY;
    s.camera2X = cameraX - 300;
    s.camera2Y = cameraY;
    // The drive in is long enough for a few vehicles to queue behind each other beyond the
    // distance at which a player car keeps the entry point taken.
    for (auto& arrival : s.arrivals)
        arrival = {40, arrivalY, kSampleArrivalDistance, 4};
    SetSampleOverview(s);
    s.text = text;
    s.startHour = startHour;
    s.clockRuns = 1;
}

bool WriteMissionTones(std::span<const char* const> files, double pitch, double step) {
    bool ok = true;
    for (const char* file : files) {
        // The write stands before "&& ok" so that one failure does not skip the later files. The
        // pitch rises either way, so a file's tone depends on its place alone: from 260 by 15, the
        // third gets 290.
        ok = WriteGameFile(file, ToneWaveBytes(pitch, 400, 0.4)) && ok;
        pitch += step;
    }
    return ok;
}

bool WriteMissionTones(std::initializer_list<const char*> files, double pitch, double step) {
    return WriteMissionTones(std::span<const char* const>(files.begin(), files.size()), pitch, step);
}

HouseTypeFile DoorstepHouse(const std::string& name, int w, int h, uint16_t wall) {
    HouseTypeFile house = SampleHouse(name, w, h, wall, "Stein", 1);
    // The door takes up nearly the whole floor and reaches 2 past its lower edge: for 100 x 60 it
    // runs from (-48, -28) to (48, 32).
    house.doors[0].polygon =
        RectPolygon(int16_t(2 - w / 2), int16_t(2 - h / 2), int16_t(w / 2 - 2), int16_t(h / 2 + 2));
    house.entranceDir = 0;
    return house;
}

CarTypeFile CraneVehicle() { return SampleVehicle("F112", Argb4(15, 12, 2, 2), Argb4(15, 15, 13, 0), 1, 2.5f, -1); }

CarTypeFile RescueBoat() {
    CarTypeFile f = SampleVehicle("F116", Argb4(15, 14, 6, 1), Argb4(15, 15, 15, 15), 4, 3.0f, -1);
    f.passClass = kBoatClass;
    return f;
}

CarTypeFile LadderVehicle() {
    CarTypeFile f = SampleVehicle("F106", Argb4(15, 13, 1, 1), Argb4(15, 12, 12, 12), 2, 3.5f, -1);
    for (const char* name : {"UP", "DOWN"}) {
        // Copied into a local first, as push_back may move the vector's elements. SampleVehicle
        // must have supplied at least one animation, since front() needs one.
        Animation a = f.animations.front();
        a.name = name;
        f.animations.push_back(a);
    }
    return f;
}

CarTypeFile EscapeCar() { return SampleVehicle("F307", Argb4(15, 1, 9, 3), Argb4(15, 15, 15, 15), 6, 4.5f, -1); }

namespace {
CarTypeFile Helicopter(const std::string& name, uint16_t color, uint16_t roof, int crew) {
    CarTypeFile f = SampleVehicle(name, color, roof, crew, 6.0f, -1);
    Animation landed = f.animations.front();
    landed.name = "LANDED";
    f.animations.push_back(landed);
    return f;
}
} // namespace

CarTypeFile PoliceHelicopter() { return Helicopter("F304", Argb4(15, 1, 9, 3), Argb4(15, 14, 14, 14), 1); }

CarTypeFile RescueHelicopter(const std::string& name) {
    return Helicopter(name, Argb4(15, 15, 15, 15), Argb4(15, 15, 4, 0), 2);
}

size_t BaseBlockSize(int32_t ticks) {
    CBaseMission base;
    base.m_iTicks = ticks;
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    // The qualified name calls the base class's own Save, so the size is measured from real output
    // and follows changes to that format.
    base.CBaseMission::Save(out);
    return sink.Data().size();
}

// Writes the lowest byte first, so 0x01020304 becomes 04 03 02 01. Bytes that would fall past the
// end are dropped; the vector never grows.
void PatchI32(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
    for (size_t i = 0; i < 4 && at + i < bytes.size(); ++i)
        bytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

GraphicWriter FireballFrames(int w, int h, int frames, double r0, double step) {
    return Frames(w, h, frames, [=](int f, int x, int y) -> uint16_t {
        // Doubling dy flattens the ball to half its width. With r0 10 and step 4, frame 2 has
        // radius 18: it reaches 18 sideways and 9 up and down, and its bright core ends at 10.8.
        const double r = r0 + step * f, dx = x - w / 2.0, dy = (y - w / 2.0) * 2.0;
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d > r)
            return 0;
        return d > r * 0.6 ? Argb4(13, 15, 5, 0) : Argb4(15, 15, 14, 5);
    });
}

} // namespace kv2w
