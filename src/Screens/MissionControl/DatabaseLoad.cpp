// The unit database viewer: reading kv2M.kdb into its entries.
#include "Base/Config.h"
#include "Base/MPGManager.h"
#include "Platform/IniFile.h"
#include "Platform/Text.h"
#include "Screens/MissionControl/DatabaseDialog.h"
#include "Units/Car/CarType.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/PersonType.h"
#include "World/TypeHolder.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

// Load stores the text found under name k in m_Texts[k], and Text() reads it back by enum value,
// so this order must match EDatabaseKey.
const char* const kDatabaseKeyNames[kDatabaseKeyCount] = {"Name",  "Unit",    "Type",  "Occupants", "Speed",
                                                          "Price", "Special", "Alias", "Throughput"};

namespace {
// Handed to ini.Get as the fallback as well, so a single test catches both a missing key and a key
// whose value is this word.
constexpr const char* kAbsent = "error";

bool IsAbsent(const std::string& value) { return Platform::EqualsNoCase(value, kAbsent); }

// The price of a car or person type is its first type parameter.
int32_t TypePrice(const CMovedObjectType* type) { return type ? type->m_iTypeParamA : 0; }
} // namespace

// Cuts the value at separators and skips the empty pieces between neighbouring ones, so "5,,7"
// gives 5, 7, 0, 0. A piece without leading digits still takes a slot, as 0. The target name stays
// empty here; Load fills it in.
SDatabaseCrossRef ParseCrossRef(std::string_view value) {
    SDatabaseCrossRef ref;
    int n = 0;
    size_t pos = 0;
    while (n < 4 && pos < value.size()) {
        size_t end = value.find_first_of(", \t", pos);
        if (end == std::string_view::npos)
            end = value.size();
        if (end > pos) {
            std::string token(value.substr(pos, end - pos));
            errno = 0;
            long long v = std::strtoll(token.c_str(), nullptr, 10);
            ref.aValues[n++] = static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
        }
        // When the last piece reaches the end of the value, this lands one past the size and the
        // loop condition stops there.
        pos = end + 1;
    }
    return ref;
}

// Scans by hand instead of using the text as a printf format, so a stray percent sign in the data
// cannot ask for an argument that was not passed. "%d km/h" with 80 becomes "80 km/h".
std::string FormatDatabaseNumber(std::string_view text, int32_t number) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 'd') {
            out += std::to_string(number);
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Two entries without a name compare as equal in both directions, which keeps this a valid
// ordering for std::stable_sort.
bool CDatabaseDialog::CompareEntries(const CDatabaseEntry& a, const CDatabaseEntry& b) {
    const auto& na = a.Text(EDatabaseKey::kName);
    const auto& nb = b.Text(EDatabaseKey::kName);
    if (!na || !nb)
        return !na && nb;
    return Platform::CompareNoCase(*na, *nb) < 0;
}

// Gives back the icons that Load got from the picture manager before the entries holding the
// pointers go. The selection is an index into m_Entries, so it has to be dropped with them.
void CDatabaseDialog::FreeEntries() {
    for (CDatabaseEntry& e : m_Entries)
        if (e.m_pIcon && g_pMPGManager)
            g_pMPGManager->Release(e.m_pIcon);
    m_Entries.clear();
    m_iEntryCount = m_iVehiclesEnd = m_iEquipmentEnd = 0;
    m_iSelected = -1;
}

// Entries are appended by kind (cars, objects, persons), then linked, then sorted within their
// kind. Clearing first keeps a second call from doubling the list, and leaves it empty if there is
// no type holder.
void CDatabaseDialog::Load() {
    FreeEntries();
    Platform::IniFile ini;
    ini.Load(std::string(g_Config.GamePath) + "/data/database/kv2M.kdb");
    if (!g_pTypeHolder)
        return;

    auto readEntry = [&](const CBaseType* type, int32_t category, int32_t price, int32_t seats) {
        if (!type)
            return;
        CDatabaseEntry entry;
        entry.m_iPrice = price;
        entry.m_iSeats = seats;
        bool any = false;
        for (int k = 0; k < kDatabaseKeyCount; ++k) {
            std::string v = ini.Get(type->m_pName, kDatabaseKeyNames[k], kAbsent);
            if (IsAbsent(v))
                continue;
            entry.m_Texts[k] = std::move(v);
            any = true;
        }
        // A type with none of the nine texts in the database gets no entry, so the counts below
        // can be smaller than the type counts.
        if (!any)
            return;
        entry.m_iCategory = category;
        entry.m_TypeName = type->m_pName;
        const auto& alias = entry.Text(EDatabaseKey::kAlias);
        char icon[512];
        // An alias makes the entry use the icon of that name: alias "abc" leads to
        // "data/database/abcicon".
        std::snprintf(icon, sizeof icon, "%s%sicon", "data/database/", alias ? alias->c_str() : type->m_pName.c_str());
        if (g_pMPGManager)
            entry.m_pIcon = g_pMPGManager->Get(icon, true);
        m_Entries.push_back(std::move(entry));
    };

    for (int i = 0; i < g_pTypeHolder->m_iCarTypes; ++i) {
        CCarType* t = g_pTypeHolder->GetCarTypeByIndex(i);
        readEntry(t, kDbCategoryVehicles, TypePrice(t), t ? t->m_iCrew : 0);
    }
    // The ends are running totals, not counts per kind: 3 cars, 2 objects and 4 persons with texts
    // give 3, 5 and 9.
    m_iVehiclesEnd = static_cast<int32_t>(m_Entries.size());
    for (int i = 0; i < g_pTypeHolder->m_iObjectTypes; ++i)
        readEntry(g_pTypeHolder->GetObjectTypeByIndex(i), kDbCategoryEquipment, 0, 0);
    m_iEquipmentEnd = static_cast<int32_t>(m_Entries.size());
    for (int i = 0; i < g_pTypeHolder->m_iPersonTypes; ++i) {
        CPersonType* t = g_pTypeHolder->GetPersonTypeByIndex(i);
        readEntry(t, kDbCategoryForces, TypePrice(t), 0);
    }
    m_iEntryCount = static_cast<int32_t>(m_Entries.size());

    // Looks in the section of a for a key named after b, for every ordered pair of entries. Links
    // keep the target's name rather than its index, so the sorting below does not break them.
    for (CDatabaseEntry& a : m_Entries)
        for (const CDatabaseEntry& b : m_Entries) {
            if (&a == &b)
                continue;
            std::string v = ini.Get(a.m_TypeName, b.m_TypeName, kAbsent);
            if (IsAbsent(v))
                continue;
            SDatabaseCrossRef ref = ParseCrossRef(v);
            ref.m_TargetName = b.m_TypeName;
            a.m_CrossRefs.push_back(std::move(ref));
        }

    // Sorting the whole vector at once would mix the kinds and make the range ends wrong. Entries
    // with equal names keep their load order.
    auto sortRange = [&](int first, int end) {
        std::stable_sort(m_Entries.begin() + first, m_Entries.begin() + end, CompareEntries);
    };
    sortRange(0, m_iVehiclesEnd);
    sortRange(m_iVehiclesEnd, m_iEquipmentEnd);
    sortRange(m_iEquipmentEnd, m_iEntryCount);
}
