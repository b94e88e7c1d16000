// The unit database: the base screen's records ("data/database/kv2.kdb") and mission
// control's database viewer ("data/database/kv2M.kdb"), both INI texts read for the
// registered sample types. The input is both files.
#include "fuzz/FuzzSupport.h"

#include "Screens/Base/UnitRecord.h"
#include "Screens/MissionControl/DatabaseDialog.h"
#include "World/TypeHolder.h"
#include "writers/SampleTypes.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kv2fuzz::Setup(kv2fuzz::kNeedsSampleTypes);
    // The records are read for the registered types and never change them: the types load
    // once (building the sample's type list and loading its pictures took most of a run).
    kv2fuzz::BeginInput(false);
    static const bool loaded = [] {
        // A few types of each kind, so that records are found for them.
        const kv2w::SampleTypeNames names = kv2w::GetSampleTypeNames();
        for (size_t i = 0; i < names.cars.size() && i < 3; ++i)
            g_pTypeHolder->LoadCarType(names.cars[i], kOnDemand);
        for (size_t i = 0; i < names.persons.size() && i < 3; ++i)
            g_pTypeHolder->LoadPersonType(names.persons[i], kOnDemand);
        for (size_t i = 0; i < names.objects.size() && i < 3; ++i) {
            const std::string& o = names.objects[i];
            g_pTypeHolder->LoadObjectType(o.substr(o.find('/') + 1), o.substr(0, o.find('/')), kOnDemand);
        }
        return true;
    }();
    (void)loaded;
    const std::string path = kv2fuzz::WriteInput("data/database/kv2.kdb", data, size);
    kv2fuzz::WriteInput("data/database/kv2M.kdb", data, size);
    std::vector<CUnitRecord> records;
    ReadUnitDatabase(records, path);
    for (const CUnitRecord& r : records)
        SplitEquipmentList(UnitText(r.m_pEquipment));
    CDatabaseDialog viewer(nullptr);
    return 0;
}
