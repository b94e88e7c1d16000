// A mission's tips file ("data/tipps/<n>.ktf") as the tips page reads it, each tip
// then laid out in words and lines as the page draws it.
#include "fuzz/FuzzSupport.h"

#include "Screens/MissionControl/TextLayout.h"
#include "Screens/MissionControl/TipsPanel.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kv2fuzz::Setup(kv2fuzz::kNeedsNothing);
    auto width = [](const std::string& word) { return 6 * static_cast<int>(word.size()) + 4; };
    for (const STip& tip : ParseTips(std::string_view(reinterpret_cast<const char*>(data), size)))
        LayOutWords(tip.text, 14, width);
    return 0;
}
