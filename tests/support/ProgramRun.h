#pragma once
#include "support/TestSupport.h"

// The real program started on a fresh sample game directory (without its videos), on the
// test's graphics device and a loopback sound device that the program finds open and that is
// mixed in step with the clock the test drives, so voices end on the same tick every run.
namespace kv2test {

// Writes the sample into dir's "game" folder and makes the configuration, device, sound and
// clock ready; the caller starts the program (InitGame) itself.
void PrepareSampleProgram(TempDir& dir);
// Undoes PrepareSampleProgram; the caller has shut the game down first.
void EndSampleProgram();

} // namespace kv2test
