/*
 * Writes type names in two forms: a text list with one entry per line for preloading, and the
 * binary head of a level file. The text is built first and then saved as plain bytes.
 */
#include "writers/TypeListWriter.h"

#include "Platform/Stream.h"
#include "writers/WriterFile.h"

namespace kv2w {

std::string PreloadText(const std::vector<PreloadEntry>& entries) {
    std::string text;
    for (const PreloadEntry& e : entries) {
        text += e.letter;
        text += ' ';
        // Only objects have a category, so a car gives "c name" and an object "o category name".
        if (e.letter == 'o') {
            text += e.category;
            text += ' ';
        }
        text += e.name;
        text += "\r\n";
    }
    return text;
}

bool WritePreloadList(std::string_view gameDir, const std::vector<PreloadEntry>& entries) {
    std::string text = PreloadText(entries);
    return SaveBytes(std::string(gameDir) + "/data/preload.dat", std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> LevelTypeListBytes(const LevelTypeLists& lists) {
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    // The length 15 takes in the closing zero byte.
    out.Bytes("KV2LEVEL V1.15", 15);
    out.I32(0);
    out.I32(0);
    out.I32(static_cast<int32_t>(lists.objects.size()));
    for (const ObjectTypeName& o : lists.objects) {
        out.CountedString(o.category);
        out.CountedString(o.name);
    }
    // The lists have no tags, so their order tells them apart, and an empty one still writes its
    // count 0.
    for (const auto* names : {&lists.houses, &lists.cars, &lists.persons}) {
        out.I32(static_cast<int32_t>(names->size()));
        for (const std::string& n : *names)
            out.CountedString(n);
    }
    return sink.Data();
}

} // namespace kv2w
