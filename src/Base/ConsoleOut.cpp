#include "Base/ConsoleOut.h"

#include "Base/Log.h"

#include <cstdarg>
#include <cstdio>

namespace {
ConsoleSink& Sink() {
    static ConsoleSink sink;
    return sink;
}
} // namespace

void SetConsoleSink(ConsoleSink sink) { Sink() = std::move(sink); }

namespace {
void Print(const char* buf) {
    if (Sink())
        Sink()(buf);
    else
        Log(1, "%s", buf);
}
} // namespace

void ConsolePrint(const char* format, ...) {
    char buf[kReportTextMax + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    Print(buf);
}

void ReportFailure(const char* format, ...) {
    char buf[kReportTextMax + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    Print(buf);
    Log(0, "%s", buf);
}
