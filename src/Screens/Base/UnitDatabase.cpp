// The base screen's unit records of kv2.kdb.
#include "Base/Config.h"
#include "Screens/Base/LocBase.h"
#include "Screens/Base/UnitRecord.h"

#include <string>

void CLocBase::LoadUnitDatabase() {
    ReadUnitDatabase(m_pUnitRecords, std::string(g_Config.GamePath) + "/data/database/kv2.kdb");
    m_iUnitRecords = static_cast<int32_t>(m_pUnitRecords.size());
}

const CUnitRecord* CLocBase::FindUnitRecord(const char* typeName) const {
    return typeName ? FindUnitRecordIn(m_pUnitRecords, typeName) : nullptr;
}
