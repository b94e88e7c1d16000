#pragma once
#include <functional>
#include <string>

// The visible diagnostic channel: lines for the console. The console installs
// itself as the sink when it exists; until then lines go to the debug log level.
void ConsolePrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A runtime failure a bug report needs: the console line, and the same line in the log
// file.
void ReportFailure(const char* format, ...) __attribute__((format(printf, 1, 2)));

using ConsoleSink = std::function<void(const std::string& line)>;
void SetConsoleSink(ConsoleSink sink);
