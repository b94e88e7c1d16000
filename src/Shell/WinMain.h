#pragma once
#include "Platform/Process.h"

// The program: single instance, crash handler, configuration, window, device, the
// game initialisation, the main loop and the shutdown. Returns the exit code.
// The exit code after the display was lost, as after any other failure.
constexpr int kDisplayLostExitCode = -1;

int GameMain(const Platform::CommandLine& commandLine);

// The crash box's name of a fatal signal and its code.
const char* CrashName(int signalNumber, int code);
