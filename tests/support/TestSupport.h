#pragma once
#include <string>
#include <vector>

namespace kv2test {

// A fresh folder below the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& relative) const { return m_path + "/" + relative; }
    // Writes bytes to a file below the folder, creating its parent folders.
    void Write(const std::string& relative, const std::string& bytes) const;

private:
    std::string m_path;
};

// Makes the platform's current directory the given one for the scope.
class ScopedCurrentDir {
public:
    explicit ScopedCurrentDir(const std::string& nativeDir);
    ~ScopedCurrentDir();

private:
    std::string m_old;
};

// Collects every message box shown during its life.
class MessageBoxCapture {
public:
    MessageBoxCapture();
    ~MessageBoxCapture();
    struct Box {
        std::string caption;
        std::string text;
    };
    std::vector<Box> boxes;
};

// Collects every console line printed during its life.
class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    std::vector<std::string> lines;
};

std::string ReadFile(const std::string& nativePath);
bool FileExistsNative(const std::string& nativePath);

} // namespace kv2test

namespace kv2test {
// In CI (CI set) a test that cannot make its device fails instead of skipping, so a broken
// driver cannot turn a suite into passes.
bool InCi();
} // namespace kv2test

#define KV2_SKIP_WITHOUT_DEVICE(what)                                                                                  \
    do {                                                                                                               \
        if (kv2test::InCi())                                                                                           \
            GTEST_FAIL() << "no " what " in CI";                                                                       \
        GTEST_SKIP() << "no " what;                                                                                    \
    } while (0)
