// The configuration file (the registry key's value file) read into the settings.
#include "fuzz/FuzzSupport.h"

#include "Base/Config.h"
#include "Platform/Registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kv2fuzz::Setup(kv2fuzz::kNeedsNothing);
    kv2fuzz::BeginInput();
    kv2fuzz::WriteInput("config/korvandel2.cfg", data, size);
    Platform::RegistryKey::SetOverrideFile(kv2fuzz::GameDir() + "/config/korvandel2.cfg");
    CConfig config;
    LoadConfig(config);
    return 0;
}
