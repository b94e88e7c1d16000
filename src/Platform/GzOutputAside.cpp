/*
 * Compresses a file on a second thread while the caller goes on writing. Bytes gather in the
 * filling buffer up to m_pWindow; HandOver waits until the thread is idle, swaps the buffers and
 * wakes it, and Run passes the bytes to the GzOutput. While busy is set, the deflating buffer and
 * the file belong to the thread. Close writes the rest and joins the thread before it closes the
 * file; Abort joins it and drops the file.
 */
#include "Platform/GzOutputAside.h"

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace Platform {

namespace {
// As large as GzOutput's own buffer, so that each buffer goes to zlib in one piece.
constexpr size_t kBufferBytes = size_t{1} << 18;
} // namespace

// One buffer is deflated while the caller fills the other.
struct GzOutputAside::SDeflater {
    GzOutput* pFile = nullptr;
    std::thread thread;
    std::mutex lock;
    std::condition_variable wake;
    std::unique_ptr<uint8_t[]> filling{new uint8_t[kBufferBytes]};
    std::unique_ptr<uint8_t[]> deflating{new uint8_t[kBufferBytes]};
    size_t handedBytes = 0;
    bool busy = false; // the deflating buffer is handed over and not yet written
    bool stop = false;
    bool failed = false;

    void Run() {
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            wake.wait(hold, [this] { return busy || stop; });
            // A buffer already handed over is still written after stop is set.
            if (!busy)
                return;
            const uint8_t* data = deflating.get();
            const size_t size = handedBytes;
            // The lock is not needed for the write, as nobody swaps the buffers while busy is set.
            hold.unlock();
            const bool ok = pFile->Write(data, size);
            hold.lock();
            failed = failed || !ok;
            busy = false;
            wake.notify_all();
        }
    }
    // Waits until what was handed over is written; false when anything failed.
    bool Wait() {
        std::unique_lock<std::mutex> hold(lock);
        wake.wait(hold, [this] { return !busy; });
        return !failed;
    }
    // Must run before the deflater is destroyed: destroying a joinable std::thread ends the
    // program.
    void Stop() {
        {
            const std::lock_guard<std::mutex> hold(lock);
            stop = true;
        }
        wake.notify_all();
        if (thread.joinable())
            thread.join();
    }
};

GzOutputAside::GzOutputAside() = default;

GzOutputAside::~GzOutputAside() {
    if (m_bOpen)
        Abort();
}

bool GzOutputAside::Open(std::string_view gamePath, bool atomic, int level) {
    if (m_bOpen)
        Abort();
    m_bFailed = false;
    if (!m_File.Open(gamePath, true, atomic, level))
        return false;
    m_pDeflater = std::make_unique<SDeflater>();
    m_pDeflater->pFile = &m_File;
    SDeflater* deflater = m_pDeflater.get();
    m_pDeflater->thread = std::thread([deflater] { deflater->Run(); });
    m_pWindow = m_pDeflater->filling.get();
    m_pWindowEnd = m_pWindow + kBufferBytes;
    m_bOpen = true;
    return true;
}

// A failed write shows up at a later call, since the one that hands a buffer over does not wait
// for it.
bool GzOutputAside::HandOver() {
    SDeflater& d = *m_pDeflater;
    const auto used = static_cast<size_t>(m_pWindow - d.filling.get());
    if (used > 0) {
        if (!d.Wait()) {
            m_bFailed = true;
            return false;
        }
        {
            const std::lock_guard<std::mutex> hold(d.lock);
            std::swap(d.filling, d.deflating);
            d.handedBytes = used;
            d.busy = true;
        }
        d.wake.notify_all();
    }
    m_pWindow = d.filling.get();
    m_pWindowEnd = m_pWindow + kBufferBytes;
    return true;
}

// The window goes first to keep the bytes in order, which also leaves it empty, so anything below
// 262144 bytes fits.
bool GzOutputAside::Write(const void* src, size_t size) {
    if (!m_bOpen || m_bFailed || !HandOver())
        return false;
    if (size >= kBufferBytes) {
        // Written here once the thread is idle: the bytes are the caller's only for this call.
        m_bFailed = !m_pDeflater->Wait() || !m_File.Write(src, size);
        return !m_bFailed;
    }
    if (size > 0)
        std::memcpy(m_pWindow, src, size);
    m_pWindow += size;
    return true;
}

bool GzOutputAside::Close() {
    if (!m_bOpen)
        return false;
    bool ok = HandOver();
    // Wait stands first so that it runs even after a failed HandOver; it also brings the result of
    // the last buffer.
    ok = m_pDeflater->Wait() && ok;
    m_pDeflater->Stop();
    m_pDeflater.reset();
    m_pWindow = m_pWindowEnd = nullptr;
    m_bOpen = false;
    if (!ok || m_bFailed) {
        m_File.Abort();
        return false;
    }
    return m_File.Close();
}

void GzOutputAside::Abort() {
    if (m_pDeflater) {
        m_pDeflater->Stop();
        m_pDeflater.reset();
    }
    m_pWindow = m_pWindowEnd = nullptr;
    m_bOpen = false;
    m_File.Abort();
}

} // namespace Platform
