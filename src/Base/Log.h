#pragma once
#include <cstdint>

// Reports are logged to "Korvandel2.log" in the current (game) directory and shown
// in a box; errors are reported, never thrown.

constexpr int kReportTextMax = 1023;
constexpr const char* kLogFileName = "Korvandel2.log";
constexpr const char* kWarningCaption = "Korvandel2 Warning";

// Only level 0 is written; level 1 is debug output and dropped.
void Log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void LogAt(int level, const char* sourceFile, int line, const char* format, ...) __attribute__((format(printf, 4, 5)));
// Severity 1 posts the quit message after the box; every other value behaves as 0.
void ShowWarning(int severity, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Severity 3 does nothing at all; 1 posts the quit message; others behave as 0.
void ReportError(const char* sourceFile, int line, int severity, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// The size of a (possibly gzip-compressed) file after decompression; 0 when it cannot be opened.
int32_t GetUnpackedFileSize(const char* fileName);

// Deletes the log of the previous run (once at start-up).
void DeleteLogFile();
