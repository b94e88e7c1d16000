#pragma once

#include "Platform/Stream.h"

namespace kv2test {

// Saves the running mission with one field set to a value, puts the field back, and
// tells whether a fresh mission of the kind takes the block.
template <class Mission, class Field, class Value>
bool LoadsWithSaved(Mission& running, Field Mission::*field, Value value) {
    const Field kept = running.*field;
    running.*field = static_cast<Field>(value);
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    const bool saved = running.Save(out);
    running.*field = kept;
    if (!saved)
        return false;
    Mission fresh;
    Platform::BinaryReader in = Platform::BinaryReader::FromMemory(sink.Data().data(), sink.Data().size());
    return fresh.Load(in);
}

} // namespace kv2test
