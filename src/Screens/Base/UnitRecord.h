#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The keys of kv2.kdb, in the order the base screen asks for them.
enum class EUnitKey : int {
    kName,
    kShortname,
    kUnit,
    kType,
    kOccupants,
    kSpeed,
    kPrice,
    kSpecial,
    kAlias,
    kThroughput,
    kEquipment
};
constexpr int kUnitKeyCount = 11;
extern const char* const kUnitKeyNames[kUnitKeyCount];

// One type's texts from kv2.kdb as the base screen, its dialogs and the selection
// panel show them. An absent text has no value (a value "error" counts as absent).
// The seat count and the price come from the type, never from the file.
struct CUnitRecord {
    std::string m_pTypeName;
    std::optional<std::string> m_pName;
    std::optional<std::string> m_pShortName;
    std::optional<std::string> m_pUnit;
    // The car type's seat count; 0 for person and object types.
    int32_t m_iSeats = 0;
    std::optional<std::string> m_pSpeed;
    // The car or person type's price; 0 for object types.
    int32_t m_iPrice = 0;
    std::optional<std::string> m_pThroughput;
    // Cleared once the alias is resolved; kept when it names no record.
    std::optional<std::string> m_pAlias;
    // Type names separated by commas.
    std::optional<std::string> m_pEquipment;
};

// How a text of a record prints: an absent one as "".
inline const char* UnitText(const std::optional<std::string>& text) { return text ? text->c_str() : ""; }

// Stores one value of a kv2.kdb key into the record; the values of Type, Occupants,
// Price and Special are not kept.
void SetUnitRecordField(CUnitRecord& record, EUnitKey key, std::string value);

// Replaces the records by those of the file at path (the INI text of kv2.kdb): one per
// registered car, person and object type, in that order, that has at least one value;
// then every alias that names a record is resolved. A missing file gives no records.
void ReadUnitDatabase(std::vector<CUnitRecord>& records, std::string_view path);

// How many car, person and object types the type holder has registered.
struct SUnitTypeCounts {
    int32_t cars = 0, persons = 0, objects = 0;
};
SUnitTypeCounts RegisteredUnitTypes();

// Types are registered while a mission runs (a firefighter who takes up the shears
// changes type): once the counts differ from those in read, appends to late the records
// of the registered types that have none in known or late, their aliases resolved
// against all of them, and sets read to the counts now. Entries already in late stay
// where they are.
void ReadLateUnitRecords(const std::vector<CUnitRecord>& known, std::deque<CUnitRecord>& late, std::string_view path,
                         SUnitTypeCounts& read);

// The first record whose type name equals the name without regard to case, or null.
const CUnitRecord* FindUnitRecordIn(const std::vector<CUnitRecord>& records, std::string_view typeName);

// The names of an equipment list: split at commas only (a blank after a comma belongs
// to the next name), each cut at 127 characters.
std::vector<std::string> SplitEquipmentList(std::string_view list);
