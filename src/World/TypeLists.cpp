/*
 * Gathers type names from the preload text and from the head of a level file into plain lists, and
 * supplies the name hash and campaign filter that go with them. The functions keep no state
 * between calls and load no types themselves. A faulty preload entry is dropped and parsing goes
 * on, while a faulty level file ends the read with a result code.
 */
#include "World/TypeLists.h"

#include "Platform/Stream.h"
#include "Platform/Text.h"

#include <cstring>

namespace {

constexpr size_t kPreloadWordMax = 1025;

// Every row leaves out its own names and those of the rows below it.
struct SFilterRow {
    int firstPosition;
    const char* names[4];
};
// Rows must stay sorted by falling firstPosition, since the filter stops at the first row already
// reached. Position 5 tests rows 9, 7 and 6 and stops at 4, so "Sniper" is filtered and
// "RescueDog" is not.
constexpr SFilterRow kFilterRows[] = {
    {9, {"Sniper"}},
    {7, {"Firefighter3", "Firefighter3Axe", "Firefighter3WithPerson"}},
    {6, {"FirefightersWithSafetyNet"}},
    {4, {"RescueDog", "RescueDogTrainer", "RescueDogTrainerWithDog"}},
    {2, {"Shooter", "ShooterWithFlashGrenade", "ShooterWithGun"}},
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

} // namespace

int32_t HashTypeName(std::string_view name) {
    // Unsigned, so overflow wraps instead of being undefined; the signed char cast gives bytes
    // above 127 one value whether or not plain char is signed. "ab" gives 97 * 31 + 98 = 3105.
    uint32_t h = 0;
    for (char c : name)
        h = h * 31u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    return static_cast<int32_t>(h);
}

bool IsPersonTypeFiltered(std::string_view name, int campaignPosition) {
    for (const SFilterRow& row : kFilterRows) {
        if (campaignPosition >= row.firstPosition)
            return false;
        for (const char* n : row.names)
            if (n && Platform::EqualsNoCase(name, n))
                return true;
    }
    return false;
}

std::vector<SPreloadEntry> ParsePreloadList(std::string_view text) {
    std::vector<SPreloadEntry> entries;
    size_t pos = 0;
    auto skipSpace = [&] {
        while (pos < text.size() && IsSpace(text[pos]))
            ++pos;
    };
    auto word = [&]() -> std::string_view {
        skipSpace();
        size_t start = pos;
        while (pos < text.size() && !IsSpace(text[pos]))
            ++pos;
        return text.substr(start, pos - start);
    };
    auto skipLine = [&] {
        while (pos < text.size() && text[pos] != '\n')
            ++pos;
    };
    for (;;) {
        skipSpace();
        if (pos >= text.size())
            break;
        char letter = text[pos++];
        if (letter != 'c' && letter != 'h' && letter != 'o' && letter != 'p') {
            skipLine();
            continue;
        }
        SPreloadEntry e{letter, {}, {}};
        if (letter == 'o')
            e.category = word();
        e.name = word();
        // At the end of the text word() yields an empty name, so a last letter with nothing after
        // it is dropped.
        if (e.name.empty() || e.name.size() > kPreloadWordMax || e.category.size() > kPreloadWordMax)
            continue;
        entries.push_back(std::move(e));
    }
    return entries;
}

ELevelListResult ReadLevelTypeLists(std::string_view gamePath, SLevelTypeLists& out) {
    out = {};
    auto in = Platform::BinaryReader::OpenFile(gamePath);
    if (!in)
        return ELevelListResult::kCannotOpen;
    // Fourteen characters and the closing zero, which the comparison covers too.
    char magic[15];
    if (!in->Bytes(magic, sizeof magic) || std::memcmp(magic, "KV2LEVEL V1.15", sizeof magic) != 0)
        return ELevelListResult::kWrongVersion;
    in->I32();
    in->I32();
    // A negative count fails the reader, so the result is kCorrupt and not an empty list; after a
    // failure later counts are 0.
    auto count = [&]() {
        int32_t n = in->I32();
        if (n < 0)
            in->Fail();
        return in->Ok() ? n : 0;
    };
    for (int32_t i = 0, n = count(); i < n && in->Ok(); ++i) {
        SLevelTypeLists::Object o;
        in->CountedString(o.category, kLevelTypeStringMax);
        in->CountedString(o.name, kLevelTypeStringMax);
        if (in->Ok())
            out.objects.push_back(std::move(o));
    }
    for (auto* list : {&out.houses, &out.cars, &out.persons})
        for (int32_t i = 0, n = count(); i < n && in->Ok(); ++i) {
            std::string name;
            if (in->CountedString(name, kLevelTypeStringMax))
                list->push_back(std::move(name));
        }
    return in->Ok() ? ELevelListResult::kOk : ELevelListResult::kCorrupt;
}
