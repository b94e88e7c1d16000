#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CMPGItem;

// The texts of kv2M.kdb, in the order the viewer reads them.
enum class EDatabaseKey : int { kName, kUnit, kType, kOccupants, kSpeed, kPrice, kSpecial, kAlias, kThroughput };
constexpr int kDatabaseKeyCount = 9;
extern const char* const kDatabaseKeyNames[kDatabaseKeyCount];

// Entry categories of the viewer.
enum EDatabaseCategory : int32_t {
    kDbCategoryNone = 0,
    kDbCategoryVehicles = 1,
    kDbCategoryForces = 2,
    kDbCategoryEquipment = 3,
};

// A link from one entry's page picture to another entry: x, y, width, height.
struct SDatabaseCrossRef {
    int32_t aValues[4] = {};
    std::string m_TargetName;
};

// One type's texts of the unit database viewer.
struct CDatabaseEntry {
    std::string m_TypeName;
    int32_t m_iCategory = kDbCategoryNone;
    // An absent key has no text (a value "error" counts as absent).
    std::optional<std::string> m_Texts[kDatabaseKeyCount];
    // Released by FreeEntries; may be none.
    CMPGItem* m_pIcon = nullptr;
    int32_t m_iPrice = 0;
    int32_t m_iSeats = 0;
    // Screen y of the entry's list row as last drawn.
    int32_t m_iRowTop = 0;
    std::vector<SDatabaseCrossRef> m_CrossRefs;

    const std::optional<std::string>& Text(EDatabaseKey key) const { return m_Texts[static_cast<int>(key)]; }
    bool HasAlias() const { return Text(EDatabaseKey::kAlias).has_value(); }
};

// The numbers of a cross-reference value: up to four integers split at commas and
// blanks; missing ones are 0.
SDatabaseCrossRef ParseCrossRef(std::string_view value);
// A database text with "%d" replaced by the number; every other '%' stands as it is.
std::string FormatDatabaseNumber(std::string_view text, int32_t number);
