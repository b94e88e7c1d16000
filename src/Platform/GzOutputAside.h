#pragma once
#include "Platform/Stream.h"

#include <memory>
#include <string_view>

namespace Platform {

// A large file written at once (a savegame), compressed as GzOutput compresses it, but
// deflated on a thread of its own while the caller fills the next buffer. Until Close or
// Abort the file is touched only through this writer.
class GzOutputAside : public ByteSink {
public:
    GzOutputAside();
    ~GzOutputAside() override;
    GzOutputAside(const GzOutputAside&) = delete;
    GzOutputAside& operator=(const GzOutputAside&) = delete;
    // As GzOutput::Open with compression on.
    bool Open(std::string_view gamePath, bool atomic, int level = GzOutput::kFastest);
    bool Write(const void* src, size_t size) override;
    bool Close() override;
    // Drops what was written (the old file stays).
    void Abort();

private:
    struct SDeflater;
    // Hands the filled buffer to the thread and takes the other one.
    bool HandOver();

    GzOutput m_File;
    std::unique_ptr<SDeflater> m_pDeflater;
    bool m_bOpen = false;
    bool m_bFailed = false;
};

} // namespace Platform
