#pragma once
#include "support/TestSupport.h"

#include <functional>

// The real program started on a fresh sample game directory (without its videos), on the
// test's graphics device and a loopback sound device that the program finds open and that is
// mixed in step with the clock the test drives, so voices end on the same tick every run.
namespace kv2test {

// Writes the sample into dir's "game" folder and makes the configuration, device, sound and
// clock ready; the caller starts the program (InitGame) itself.
void PrepareSampleProgram(TempDir& dir);
// Undoes PrepareSampleProgram (the device too); the caller has shut the game down first.
void EndSampleProgram();

// Main-loop passes a stride of milliseconds apart (the sound mixed for each) until the
// condition holds; false at the limit.
bool RunUntil(const std::function<bool()>& done, int limit, int stride = 50);
// The messages waiting, handled without time going on.
void Pump();
// Input as the window gives it: the platform's pointer moves with it, so a screen made
// current learns where the pointer is.
void Move(int x, int y);
// The pointer rests a frame on the point (the frame finds what is under it).
void Point(int x, int y);
// A press and release of the button at the point.
void Press(int button, int x, int y);

} // namespace kv2test
