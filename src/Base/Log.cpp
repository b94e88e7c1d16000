/*
 * Formats printf-style reports into fixed buffers and appends them to a log file that is opened
 * and closed again for each line. Log and LogAt stop there, while ShowWarning and ReportError pass
 * their text to Warn, which also shows it in a box and can post the quit message. A separate
 * helper measures a file's unpacked size by reading it through to the end.
 */
#include "Base/Log.h"

// Reports are cut at the limit of 1023 characters on purpose.
#pragma GCC diagnostic ignored "-Wformat-truncation"

#include "Platform/FileSystem.h"
#include "Platform/MessageBox.h"
#include "Platform/Messages.h"
#include "Platform/Stream.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

void AppendLine(const char* text) {
    std::string path = Platform::ResolvePathForWrite(kLogFileName);
    if (path.empty())
        return;
    // Closing after each line hands the text to the system at once, so earlier lines survive a
    // later crash. A log that cannot be opened drops the line silently.
    if (FILE* f = std::fopen(path.c_str(), "a")) {
        std::fprintf(f, "%s\n", text);
        std::fclose(f);
    }
}

// Text cut to the report limit of 1023 characters.
void Format(char (&buf)[kReportTextMax + 1], const char* format, va_list args) {
    // The reference parameter keeps the array type, so sizeof gives the full buffer size, and
    // longer text is cut but still terminated.
    std::vsnprintf(buf, sizeof buf, format, args);
}

// Points into the given string just past its last slash or backslash: "src/Base/Log.cpp" gives
// "Log.cpp", and a path without separators comes back whole.
const char* BaseName(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\')
            name = p + 1;
    return name;
}

void Warn(int severity, const char* text) {
    char line[kReportTextMax + 1];
    // The prefix takes 9 characters, so a text of full length loses its last 9 in the log, while
    // the box still shows all of it.
    std::snprintf(line, sizeof line, "Warning: %s", text);
    AppendLine(line);
    Platform::ShowMessageBox(kWarningCaption, text);
    if (severity == 1)
        Platform::PostQuitMessage(0);
}

} // namespace

void Log(int level, const char* format, ...) {
    if (level != 0)
        return;
    char buf[kReportTextMax + 1];
    va_list args;
    va_start(args, format);
    Format(buf, format, args);
    va_end(args);
    AppendLine(buf);
}

void LogAt(int level, const char* sourceFile, int line, const char* format, ...) {
    if (level != 0)
        return;
    char text[kReportTextMax + 1];
    va_list args;
    va_start(args, format);
    Format(text, format, args);
    va_end(args);
    char buf[kReportTextMax + 1];
    // BaseName reads its argument at once, so a null source must become an empty string first.
    std::snprintf(buf, sizeof buf, "%s(%i): %s", BaseName(sourceFile ? sourceFile : ""), line, text);
    AppendLine(buf);
}

void ShowWarning(int severity, const char* format, ...) {
    char text[kReportTextMax + 1];
    va_list args;
    va_start(args, format);
    Format(text, format, args);
    va_end(args);
    Warn(severity, text);
}

void ReportError(const char* sourceFile, int line, int severity, const char* format, ...) {
    if (severity == 3)
        return;
    char text[kReportTextMax + 1];
    va_list args;
    va_start(args, format);
    Format(text, format, args);
    va_end(args);
    char buf[kReportTextMax + 1];
    // Unlike LogAt, this keeps the whole source path.
    std::snprintf(buf, sizeof buf, "%s(%d): %s", sourceFile ? sourceFile : "", line, text);
    Warn(severity, buf);
}

int32_t GetUnpackedFileSize(const char* fileName) {
    if (!fileName)
        return 0;
    Platform::GzInput in;
    if (!in.Open(fileName))
        return 0;
    std::vector<char> scratch(65536);
    int64_t total = 0;
    for (;;) {
        int64_t got = in.Read(scratch.data(), 65535);
        if (got <= 0)
            break; // the end, or the first failing read of a damaged stream
        total += got;
        // The sum is kept in 64 bits, so it can pass the 32-bit limit without overflow before it
        // is clamped here.
        if (total > INT32_MAX)
            return INT32_MAX;
    }
    return static_cast<int32_t>(total);
}

void DeleteLogFile() {
    std::string path = Platform::ResolvePath(kLogFileName);
    if (!path.empty())
        Platform::RemoveFile(kLogFileName);
}
