/*
 * Formats diagnostic lines once into a fixed buffer and hands them to the installed sink, or to
 * log level 1 while there is none; failure reports also go to log level 0.
 */
#include "Base/ConsoleOut.h"

#include "Base/Log.h"

#include <cstdarg>
#include <cstdio>

namespace {
// Created on first use, so printing works even during static initialisation.
ConsoleSink& Sink() {
    static ConsoleSink sink;
    return sink;
}
} // namespace

void SetConsoleSink(ConsoleSink sink) { Sink() = std::move(sink); }

namespace {
// The console line, and with toLog the same line in the log file.
void PrintV(bool toLog, const char* format, va_list args) {
    char buf[kReportTextMax + 1];
    std::vsnprintf(buf, sizeof buf, format, args);
    if (Sink())
        Sink()(buf);
    else
        Log(1, "%s", buf);
    if (toLog)
        Log(0, "%s", buf);
}
} // namespace

void ConsolePrint(const char* format, ...) {
    va_list args;
    va_start(args, format);
    PrintV(false, format, args);
    va_end(args);
}

void ReportFailure(const char* format, ...) {
    va_list args;
    va_start(args, format);
    PrintV(true, format, args);
    va_end(args);
}
