// The base screen's unit records of kv2.kdb.
#include "Base/Config.h"
#include "Platform/Text.h"
#include "Screens/Base/LocBase.h"
#include "Screens/Base/UnitRecord.h"

#include <string>

namespace {
std::string DatabasePath() { return std::string(g_Config.GamePath) + "/data/database/kv2.kdb"; }
} // namespace

void CLocBase::LoadUnitDatabase() {
    ReadUnitDatabase(m_pUnitRecords, DatabasePath());
    m_iUnitRecords = static_cast<int32_t>(m_pUnitRecords.size());
    // Both containers are refilled or emptied here, so a record pointer handed out by
    // FindUnitRecord before this call must not be used after it.
    m_LateUnitRecords.clear();
    // Taken after the read, so that lookups leave the file alone until the numbers of registered
    // types differ from these.
    m_LateUnitTypes = RegisteredUnitTypes();
}

const CUnitRecord* CLocBase::FindUnitRecord(const char* typeName) const {
    if (!typeName)
        return nullptr;
    if (const CUnitRecord* record = FindUnitRecordIn(m_pUnitRecords, typeName))
        return record;
    // Returns at once while the type counts are unchanged, so a repeated miss costs only the two
    // searches.
    ReadLateUnitRecords(m_pUnitRecords, m_LateUnitRecords, DatabasePath(), m_LateUnitTypes);
    for (const CUnitRecord& record : m_LateUnitRecords)
        if (Platform::EqualsNoCase(record.m_pTypeName, typeName))
            return &record;
    return nullptr;
}
