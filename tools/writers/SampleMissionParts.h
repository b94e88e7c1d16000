#pragma once
// Pieces the mission levels of the sample share: pictures frame by frame, a plain
// object type and a placed object.
#include "writers/CarTypeWriter.h"
#include "writers/HouseTypeWriter.h"
#include "writers/InstanceWriter.h"
#include "writers/LevelWriter.h"
#include "writers/ObjectTypeWriter.h"
#include "writers/PersonTypeWriter.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

namespace kv2w {

inline uint16_t Argb4(int a, int r, int g, int b) { return static_cast<uint16_t>(a << 12 | r << 8 | g << 4 | b); }
// Frames of w x h standing on the hotspot, each drawn by paint(frame, x, y).
GraphicWriter Frames(int w, int h, int frames, const std::function<uint16_t(int, int, int)>& paint);
// Frames of a fireball on a w x h picture centred at (w / 2, w / 2), its radius
// growing from r0 by step a frame.
GraphicWriter FireballFrames(int w, int h, int frames, double r0, double step);
// An object type with a rectangular footprint, "unbrennbar" unless a material is given;
// what blocks stops walkers and drivers.
ObjectTypeFile Thing(const std::string& category, const std::string& name, int16_t halfX, int16_t halfY,
                     GraphicWriter picture, bool blocks = false, const std::string& material = "unbrennbar");
ObjectRecord Placed(const std::string& name, const std::string& category, const std::string& type, int x, int y);
// A box with a dark rim; frame 1 (when there is one) shows it opened.
GraphicWriter RimBox(int w, int h, uint16_t color, int frames = 1);
// A civilian of a mission level ("Civil - Man1"), lying injured at 60 % when asked.
PersonRecord LevelCivilian(const std::string& name, int x, int y, bool injured);
// A hostile person of a mission level ("Mafioso", role 4) with its behaviour mode, its
// level path and its escape path (-1 none).
PersonRecord LevelGangster(const std::string& name, int x, int y, int mode, int path, int escapePath);
// A level path through the points, every lane offset 0.
PathRecord Route(const std::string& name, Ring points);
WaitPointRecord WaitAt(const std::string& name, int x, int y, int turn, int radius = 30);
// A wait point that a script only looks at: it holds nobody up.
WaitPointRecord MarkAt(const std::string& name, int x, int y, int turn, int radius);
// The outline of an upright rectangle.
Ring BoxOutline(int x0, int y0, int x1, int y1);
// A placed car of a type in a mode, facing a direction.
CarRecord LevelCar(const std::string& name, const std::string& type, int x, int y, uint8_t mode, uint8_t direction);
// How far an arriving vehicle drives into a mission level from the left edge: four road
// vehicles queue behind each other and the last still stands beyond the 120 units at which
// it would keep the entry point taken for the next.
constexpr int kSampleArrivalDistance = 480;
// A mission level's settings: the camera (and the second camera 300 to its left), the
// vehicles' arrival at the left edge at height arrivalY, the sample's overview map, the
// level's text and its start hour with the clock running.
void SetMissionLevelSettings(LevelSettings& s, int cameraX, int cameraY, int arrivalY, const std::string& text,
                             int startHour);
// A mission's voices and sounds, each a tone of 400 ms of its own: the first at the pitch,
// each next one a step higher.
bool WriteMissionTones(std::span<const char* const> files, double pitch, double step);
bool WriteMissionTones(std::initializer_list<const char*> files, double pitch, double step);
// A house of one door that is entered from the doorstep inwards: its floor lies behind the
// door, and the entering person is placed from there into the house.
HouseTypeFile DoorstepHouse(const std::string& name, int w, int h, uint16_t wall);
// The passage class of what swims: of the sample's terrains, water lets it alone pass.
constexpr int32_t kBoatClass = 4;
// The crane vehicle "F112" the missions with a crane job need.
CarTypeFile CraneVehicle();
// The rescue boat "F116": it sails the water only.
CarTypeFile RescueBoat();
// The turntable ladder "F106": its ladder rises to a house (UP) and comes down beside it (DOWN).
CarTypeFile LadderVehicle();
// The plain police car "F307" the kidnappers and the hijackers ask for, with room for
// every one of them.
CarTypeFile EscapeCar();
// The helicopters: the police's "F304" with its observer, the rescue "F203" and the same
// with a casualty on board ("F203WithInjured"); each stands LANDED where it set down.
CarTypeFile PoliceHelicopter();
CarTypeFile RescueHelicopter(const std::string& name = "F203");

// The length of the base mission's savegame block written after that many ticks, where a
// mission's own fields begin; and an int32 written over the bytes at an offset.
size_t BaseBlockSize(int32_t ticks);
void PatchI32(std::vector<uint8_t>& bytes, size_t at, int32_t value);

} // namespace kv2w
