// Unit records: reading kv2.kdb, resolving aliases, looking records up.
#include "Screens/Base/UnitRecord.h"
#include "Platform/IniFile.h"
#include "Platform/Text.h"
#include "Units/Car/CarType.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/PersonType.h"
#include "World/TypeHolder.h"

#include <algorithm>

// The index is the EUnitKey value: ReadRecord casts its loop counter to the enum, so a name moved
// here without its enumerator would put texts into the wrong fields.
const char* const kUnitKeyNames[kUnitKeyCount] = {"Name",  "Shortname", "Unit",  "Type",       "Occupants", "Speed",
                                                  "Price", "Special",   "Alias", "Throughput", "Equipment"};

namespace {
// Passed to the INI lookup as the default, which makes a missing key and a written "error" look
// the same.
constexpr const char* kAbsent = "error";
constexpr size_t kMaxEquipmentName = 127;

bool IsAbsent(const std::string& value) { return Platform::EqualsNoCase(value, kAbsent); }

// Reads the keys of one type; false when none had a value.
bool ReadRecord(const Platform::IniFile& ini, const std::string& typeName, CUnitRecord& record) {
    bool any = false;
    for (int k = 0; k < kUnitKeyCount; ++k) {
        std::string value = ini.Get(typeName, kUnitKeyNames[k], kAbsent);
        if (IsAbsent(value))
            continue;
        SetUnitRecordField(record, static_cast<EUnitKey>(k), std::move(value));
        // Set for the keys SetUnitRecordField drops as well: a type that has only a Price in the
        // file still gets a record, with all its texts absent.
        any = true;
    }
    if (any)
        record.m_pTypeName = typeName;
    return any;
}

// A record with an alias takes the texts of the record it names, as read: aliases are
// not followed further. Seats and price stay those of its own type.
template <typename Find> void ResolveAliases(std::vector<CUnitRecord>& records, Find&& find) {
    for (CUnitRecord& r : records) {
        if (!r.m_pAlias)
            continue;
        // An alias that names no record leaves the record as it was, alias included.
        const CUnitRecord* target = find(*r.m_pAlias);
        if (!target)
            continue;
        // The target usually sits in the same vector and may be the record itself. Moving the
        // texts out of a copy keeps the target's own texts whole for its own lookups and for other
        // aliases to it.
        CUnitRecord copy = *target;
        // Absent texts are taken over too: a record with its own Speed loses it when the target
        // has none.
        r.m_pName = std::move(copy.m_pName);
        r.m_pShortName = std::move(copy.m_pShortName);
        r.m_pSpeed = std::move(copy.m_pSpeed);
        r.m_pThroughput = std::move(copy.m_pThroughput);
        r.m_pUnit = std::move(copy.m_pUnit);
        r.m_pEquipment = std::move(copy.m_pEquipment);
        r.m_pAlias.reset();
    }
}
} // namespace

void SetUnitRecordField(CUnitRecord& record, EUnitKey key, std::string value) {
    switch (key) {
    case EUnitKey::kName:
        record.m_pName = std::move(value);
        break;
    case EUnitKey::kShortname:
        record.m_pShortName = std::move(value);
        break;
    case EUnitKey::kUnit:
        record.m_pUnit = std::move(value);
        break;
    case EUnitKey::kSpeed:
        record.m_pSpeed = std::move(value);
        break;
    case EUnitKey::kAlias:
        record.m_pAlias = std::move(value);
        break;
    case EUnitKey::kThroughput:
        record.m_pThroughput = std::move(value);
        break;
    case EUnitKey::kEquipment:
        record.m_pEquipment = std::move(value);
        break;
    // Listed rather than left to a default, so each enumerator is seen to be handled; the value is
    // simply dropped.
    case EUnitKey::kType:
    case EUnitKey::kOccupants:
    case EUnitKey::kPrice:
    case EUnitKey::kSpecial:
        break;
    }
}

namespace {

// The records of the registered types that the filter takes, in the database's order:
// cars, persons, objects; a type without any value gets none.
template <typename Wanted> std::vector<CUnitRecord> ReadRecordsOf(std::string_view path, Wanted&& wanted) {
    std::vector<CUnitRecord> records;
    if (!g_pTypeHolder)
        return records;
    Platform::IniFile ini;
    ini.Load(path);
    CTypeHolder& holder = *g_pTypeHolder;
    // Appends one type's record if the slot is filled, the filter takes the name and the file has
    // a value for it. Seats and price are set beforehand because they come from the type.
    auto read = [&](const CBaseType* type, int32_t seats, int32_t price) {
        if (!type || !wanted(type->m_pName))
            return;
        CUnitRecord record;
        record.m_iSeats = seats;
        record.m_iPrice = price;
        if (ReadRecord(ini, type->m_pName, record))
            records.push_back(std::move(record));
    };
    // The price of a car or person type is its first type parameter.
    for (int i = 0; i < holder.m_iCarTypes; ++i) {
        CCarType* t = holder.GetCarTypeByIndex(i);
        // The arguments are evaluated before read can test the type, so an empty slot needs its
        // own null checks here.
        read(t, t ? t->m_iCrew : 0, t ? t->m_iTypeParamA : 0);
    }
    for (int i = 0; i < holder.m_iPersonTypes; ++i) {
        CPersonType* t = holder.GetPersonTypeByIndex(i);
        read(t, 0, t ? t->m_iTypeParamA : 0);
    }
    for (int i = 0; i < holder.m_iObjectTypes; ++i)
        read(holder.GetObjectTypeByIndex(i), 0, 0);
    return records;
}

} // namespace

// Without a type holder all three counts are zero, which matches the empty record list
// ReadRecordsOf gives in that case.
SUnitTypeCounts RegisteredUnitTypes() {
    if (!g_pTypeHolder)
        return {};
    return {g_pTypeHolder->m_iCarTypes, g_pTypeHolder->m_iPersonTypes, g_pTypeHolder->m_iObjectTypes};
}

void ReadUnitDatabase(std::vector<CUnitRecord>& records, std::string_view path) {
    records = ReadRecordsOf(path, [](const std::string&) { return true; });
    // The lookup hands out pointers into the vector being changed. That holds because resolving
    // only alters fields and never adds or removes a record.
    ResolveAliases(records, [&](std::string_view name) { return FindUnitRecordIn(records, name); });
}

void ReadLateUnitRecords(const std::vector<CUnitRecord>& known, std::deque<CUnitRecord>& late, std::string_view path,
                         SUnitTypeCounts& read) {
    const SUnitTypeCounts now = RegisteredUnitTypes();
    // One differing count is enough: with 40, 12 and 90 types read and 40, 13 and 90 now, the file
    // is read again.
    if (now.cars == read.cars && now.persons == read.persons && now.objects == read.objects)
        return;
    // Stored even if the read adds nothing, so a type without any value in the file costs one read
    // per change of the counts, not one per lookup.
    read = now;
    // Serves twice: as the filter that skips types already recorded, and as the first place an
    // alias is looked up.
    auto findLate = [&](std::string_view name) -> const CUnitRecord* {
        if (const CUnitRecord* r = FindUnitRecordIn(known, name))
            return r;
        for (const CUnitRecord& r : late)
            if (Platform::EqualsNoCase(r.m_pTypeName, name))
                return &r;
        return nullptr;
    };
    // A slot freed by an unloaded type is taken by the next one: the new types are those
    // without a record yet, wherever they stand.
    std::vector<CUnitRecord> added = ReadRecordsOf(path, [&](const std::string& name) { return !findLate(name); });
    // Aliases may point to an older record or to one of the same batch. The batch is resolved
    // before it joins the late records, so those already there are not touched again.
    ResolveAliases(added, [&](std::string_view name) -> const CUnitRecord* {
        if (const CUnitRecord* r = findLate(name))
            return r;
        return FindUnitRecordIn(added, name);
    });
    for (CUnitRecord& r : added)
        late.push_back(std::move(r));
}

const CUnitRecord* FindUnitRecordIn(const std::vector<CUnitRecord>& records, std::string_view typeName) {
    for (const CUnitRecord& r : records)
        if (Platform::EqualsNoCase(r.m_pTypeName, typeName))
            return &r;
    return nullptr;
}

std::vector<std::string> SplitEquipmentList(std::string_view list) {
    std::vector<std::string> names;
    size_t pos = 0;
    // The test includes the end position, so an empty list gives one empty name and "a," gives "a"
    // and an empty name. For "a,b" the position goes 0, 2, 4 and the loop stops, as 4 is past the
    // length 3.
    while (pos <= list.size()) {
        size_t end = list.find(',', pos);
        if (end == std::string_view::npos)
            end = list.size();
        // The cut shortens only the stored name; the position still moves past the whole one, so
        // the rest of a long name does not become an entry.
        names.emplace_back(list.substr(pos, std::min(end - pos, kMaxEquipmentName)));
        pos = end + 1;
    }
    return names;
}
