#pragma once
#include <cstdint>

class CBaseObject;

namespace Platform {
class BinaryReader;
class BinaryWriter;
} // namespace Platform
struct SObjectHandle;

// State that a mission's block leaves out although a round trip would lose it goes
// into one trailer after the mission's own fields: this marker, a version, the fields.
constexpr uint32_t kMissionTrailerMarker = 0x4C52544Du; // "MTRL"

void WriteMissionTrailer(Platform::BinaryWriter& out, int32_t version);
// The trailer's version (1 to maxVersion) when the block has one; 0 when the stream
// ends where the trailer would begin (an older savegame: the mission takes its
// defaults); -1 with the reader failed when something else stands there.
int32_t ReadMissionTrailer(Platform::BinaryReader& in, int32_t maxVersion);

// A count from a savegame checked against the capacity of the table it fills: a
// negative one or one above the capacity fails the reader (count 0).
bool ReadSavedCount(Platform::BinaryReader& in, int32_t capacity, int32_t& count);

// A reference kept as a bare slot of the game world's table of a kind, written as the
// index of the first slot that holds an object with the id of the object now in it (-1
// for an empty slot or none). Read back as that slot, none for a negative index; an
// index beyond the table fails the reader.
void WriteSlotIndex(Platform::BinaryWriter& out, int32_t kind, CBaseObject* const* slot);
CBaseObject** ReadSlotIndex(Platform::BinaryReader& in, int32_t kind);
// The slot of an index read by the caller, with the same checks.
CBaseObject** SlotOfSavedIndex(Platform::BinaryReader& in, int32_t kind, int32_t index);
// The same as a handle: the slot with the id of the object now in it.
SObjectHandle ReadSlotHandle(Platform::BinaryReader& in, int32_t kind);

// A countdown that runs inside IsFailed, IsAccomplished or GetFailureText, which may
// be asked many times a tick (the mission-end screen asks every frame): it moves at
// most once per game tick.
struct SCountdownStep {
    int32_t iLeft = 0;
    int32_t iLastTick = -1;

    void Set(int32_t ticks) {
        iLeft = ticks;
        iLastTick = -1;
    }
    // One step down on a tick not counted yet; true on the step that reaches 0.
    bool Step(int32_t tick) {
        if (tick == iLastTick || iLeft <= 0)
            return false;
        iLastTick = tick;
        return --iLeft == 0;
    }
    bool Expired() const { return iLeft <= 0; }
};
