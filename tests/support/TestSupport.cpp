/*
 * Gives tests temporary folders, a scoped current directory, captured message boxes and console
 * lines, and small file helpers. The classes work by lifetime: the constructor makes the change
 * and the destructor undoes it, with the captures clearing the global sink instead of restoring an
 * earlier one, so two of a kind should not overlap.
 */
#include "support/TestSupport.h"

#include "Base/ConsoleOut.h"
#include "Platform/FileSystem.h"
#include "Platform/MessageBox.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kv2test {

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kv2test-XXXXXX").string();
    // mkdtemp replaces the X's in the buffer itself, so the string has to be writable and holds
    // the final path afterwards.
    if (!mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ec);
    Platform::InvalidateDirectoryCache();
}

void TempDir::Write(const std::string& relative, const std::string& bytes) const {
    std::filesystem::path p = std::filesystem::path(m_path) / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    Platform::InvalidateDirectoryCache();
}

ScopedCurrentDir::ScopedCurrentDir(const std::string& nativeDir) : m_old(Platform::GetCurrentDir()) {
    if (!Platform::SetCurrentDir(nativeDir))
        throw std::runtime_error("cannot enter " + nativeDir);
}

ScopedCurrentDir::~ScopedCurrentDir() { Platform::SetCurrentDir(m_old); }

MessageBoxCapture::MessageBoxCapture() {
    // The sink keeps this object's address, so the destructor has to remove it.
    Platform::SetMessageBoxSink([this](const std::string& caption, const std::string& text) {
        boxes.push_back({caption, text});
    });
}

MessageBoxCapture::~MessageBoxCapture() { Platform::SetMessageBoxSink(nullptr); }

ConsoleCapture::ConsoleCapture() {
    SetConsoleSink([this](const std::string& line) { lines.push_back(line); });
}

ConsoleCapture::~ConsoleCapture() { SetConsoleSink(nullptr); }

std::string ReadFile(const std::string& nativePath) {
    std::ifstream in(nativePath, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool FileExistsNative(const std::string& nativePath) { return std::filesystem::exists(nativePath); }

} // namespace kv2test

namespace kv2test {
bool InCi() {
    const char* ci = std::getenv("CI");
    // Unset, empty, "0" and "false" count as no; other values, "False" among them, count as yes.
    return ci && *ci && std::string(ci) != "0" && std::string(ci) != "false";
}
} // namespace kv2test
