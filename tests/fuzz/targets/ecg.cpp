// The heart monitor's configuration ("data/ecg/ecg.cfg"), loaded and run through a
// few cycles of its phases.
#include "fuzz/FuzzSupport.h"

#include "Screens/Hud/ECG.h"
#include "Shell/Shell.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kv2fuzz::Setup(kv2fuzz::kNeedsNothing);
    kv2fuzz::BeginInput();
    kv2fuzz::WriteInput("data/ecg/ecg.cfg", data, size);
    CECG ecg;
    if (!ecg.Load())
        return 0;
    ecg.SetVisible(true);
    for (int step = 0; step < 40; ++step) {
        g_dwGameTime += CECG::kFrameDurationMs + 1;
        ecg.Animate(true);
        if (step == 10)
            ecg.Restart();
    }
    return 0;
}
