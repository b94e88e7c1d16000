// An INI text file as the unit database is read from it.
#include "fuzz/FuzzSupport.h"

#include "Platform/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kv2fuzz::Setup(kv2fuzz::kNeedsNothing);
    kv2fuzz::BeginInput();
    kv2fuzz::WriteInput("data/database/kv2M.kdb", data, size);
    Platform::IniFile ini;
    ini.Load("data/database/kv2M.kdb");
    ini.Get("F101", "Name", "error");
    ini.Get("Firefighter", "F101", "error");
    return 0;
}
