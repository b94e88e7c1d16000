#pragma once
// The set-up every fuzz target shares: a game folder of its own, boxes swallowed,
// the headless drivers, and on request the offscreen device with the bank pages,
// the stuff tables and a type holder.
#include <cstddef>
#include <cstdint>
#include <string>

class CBaseMission;

namespace kv2fuzz {

enum Needs : unsigned {
    kNeedsNothing = 0,
    kNeedsDevice = 1,      // the offscreen graphics device and the bank manager
    kNeedsTypes = 2,       // materials, terrains, stuff holder and type holder (implies the device)
    kNeedsSampleTypes = 4, // the sample game's type files in the game folder (implies the types)
};

// Once per process; later calls only add what was not made yet.
void Setup(unsigned needs);
// The game folder (native path), also the game path and the current directory.
const std::string& GameDir();
// Before every input: the log and the message queue start empty, and with freshTypes
// the registered types too. A target whose inputs only name types (the sample's files
// never change) keeps them: a type loads the same whenever it is loaded.
void BeginInput(bool freshTypes = true);
// Writes the input to a file below the game folder; answers its game path.
std::string WriteInput(const std::string& relative, const uint8_t* data, size_t size);
// The mission block targets: Setup with nothing, a fresh input, one empty game world that
// is also the current one; then the block read into the mission (false when refused,
// said on stderr with KV2_FUZZ_VERBOSE under the name). The game deletes a mission whose
// block it refused, so a target goes on only with an accepted one.
bool LoadMissionBlock(CBaseMission& mission, const char* name, const uint8_t* data, size_t size);

} // namespace kv2fuzz
