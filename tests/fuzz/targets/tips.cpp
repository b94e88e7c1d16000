// A mission's tips file ("data/tipps/<n>.ktf") as the tips page reads it.
#include "fuzz/FuzzSupport.h"

#include "Screens/MissionControl/TipsPanel.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kv2fuzz::Setup(kv2fuzz::kNeedsNothing);
    ParseTips(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
