/*
 * Moves bytes between files or memory and the typed BinaryReader and BinaryWriter. Sources and
 * sinks share a window, m_pWindow to m_pWindowEnd, that lets small fields be handled in place;
 * ReadFromSource and WriteToSink go through the source or sink itself. GzOutput gathers data in
 * its window, passes it on in Flush and completes the file in Close, which for an atomic file
 * means sync, then rename; without Close the output is aborted. Reader and writer failures stick,
 * so a caller may run through many fields and check once.
 */
#include "Platform/Stream.h"

#include "Platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

namespace Platform {

namespace {
// What a file is read ahead by; the buffer zlib keeps in front of it is its own.
constexpr size_t kReadAhead = size_t{1} << 14;
} // namespace

GzInput::~GzInput() { Close(); }

// The buffer size must be set before the first read, as zlib allocates its buffer then; 0 leaves
// zlib's default. The read-ahead buffer is kept when the object opens another file.
bool GzInput::Open(std::string_view gamePath, size_t bufferBytes) {
    Close();
    std::string native = ResolvePath(gamePath);
    if (native.empty())
        return false;
    m_error = false;
    m_handle = gzopen(native.c_str(), "rb");
    if (!m_buffer)
        m_buffer.reset(new uint8_t[kReadAhead]);
    if (m_handle && bufferBytes > 0)
        gzbuffer(static_cast<gzFile>(m_handle), static_cast<unsigned>(bufferBytes));
    return m_handle != nullptr;
}

// Overwrites the read-ahead buffer, so it may run only once the window is used up. At the end of
// the data or on an error the window stays empty, which ends the loop in Read.
void GzInput::Refill() {
    m_pWindow = m_pWindowEnd = m_buffer.get();
    const int got = gzread(static_cast<gzFile>(m_handle), m_buffer.get(), static_cast<unsigned>(kReadAhead));
    if (got < 0)
        m_error = true;
    else
        m_pWindowEnd += got;
}

int64_t GzInput::Read(void* dst, size_t size) {
    // A damaged stream is not read again after its first failure.
    if (!m_handle)
        return -1;
    auto* out = static_cast<uint8_t*>(dst);
    // What is left in the window comes first, or bytes would be delivered out of order.
    size_t total = std::min(size, static_cast<size_t>(m_pWindowEnd - m_pWindow));
    if (total > 0) {
        std::memcpy(out, m_pWindow, total);
        m_pWindow += total;
    }
    while (total < size && !m_error) {
        // With 100 bytes in the window, a read of 20000 copies those and fetches the other 19900
        // directly, as that is at least 16384.
        if (size - total >= kReadAhead) {
            // Large reads go straight to their destination.
            unsigned chunk = static_cast<unsigned>(std::min<size_t>(size - total, 1u << 30));
            // gzread returns its count as an int, so chunk is capped at 2^30.
            int got = gzread(static_cast<gzFile>(m_handle), out + total, chunk);
            if (got < 0)
                m_error = true;
            if (got <= 0)
                break;
            total += static_cast<size_t>(got);
            continue;
        }
        Refill();
        const size_t n = std::min(size - total, static_cast<size_t>(m_pWindowEnd - m_pWindow));
        if (n == 0)
            break;
        std::memcpy(out + total, m_pWindow, n);
        m_pWindow += n;
        total += n;
    }
    // Bytes obtained before an error are still returned as a short count; the next call then gives
    // -1.
    if (m_error && total == 0)
        return -1;
    return static_cast<int64_t>(total);
}

void GzInput::Close() {
    if (m_handle)
        gzclose(static_cast<gzFile>(m_handle));
    m_handle = nullptr;
    m_pWindow = m_pWindowEnd = nullptr;
}

// Does not own the bytes: they must outlive the source. Null data gives an empty window whatever
// the size.
SpanSource::SpanSource(const void* data, size_t size) {
    m_pWindow = static_cast<const uint8_t*>(data);
    m_pWindowEnd = m_pWindow + (data ? size : 0);
}

int64_t SpanSource::Read(void* dst, size_t size) {
    const size_t n = std::min(size, static_cast<size_t>(m_pWindowEnd - m_pWindow));
    if (n) {
        std::memcpy(dst, m_pWindow, n);
        m_pWindow += n;
    }
    return static_cast<int64_t>(n);
}

// The base is built before m_data exists, so it starts empty and the window is set in the body.
// m_data must not change size afterwards, or the window would dangle.
MemorySource::MemorySource(std::vector<uint8_t> data) : SpanSource(nullptr, 0), m_data(std::move(data)) {
    m_pWindow = m_data.data();
    m_pWindowEnd = m_pWindow + m_data.size();
}

// Copies the bytes, so the caller may release its own at once.
MemorySource::MemorySource(const void* data, size_t size)
    : MemorySource(std::vector<uint8_t>(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size)) {}

GzOutput::~GzOutput() {
    if (IsOpen())
        Abort();
    CloseSyncFd();
}

namespace {
// Makes a rename in the folder of path durable: without it a power cut may bring back the old
// directory entry, or none.
void SyncFolderOf(const std::string& path) {
    // "a/b" gives "a", "/b" gives "/" and "b" gives ".".
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}
} // namespace

namespace {
// Equal to QuickDeflate::kMaxPiece, so a full buffer makes a single block.
constexpr size_t kWriteBuffer = size_t{1} << 18;
} // namespace

// Sets up one of two routes: m_fd with m_pQuick for the quick level, or m_handle for zlib. An
// atomic file is written beside its target as ".tmp"; otherwise the target itself is truncated
// here.
bool GzOutput::Open(std::string_view gamePath, bool compressed, bool atomic, int level) {
    if (IsOpen())
        Abort();
    m_failed = false;
    m_pWindow = m_pWindowEnd = nullptr;
    m_atomic = atomic;
    m_target = ResolvePathForWrite(gamePath);
    if (m_target.empty())
        return false;
    m_temp = atomic ? m_target + ".tmp" : m_target;
    const int fd = open(m_temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    InvalidateDirectoryCache();
    if (fd < 0)
        return false;
    if (compressed && level == kQuick) {
        m_fd = fd;
        m_pQuick = std::make_unique<QuickDeflate>();
        m_crc = static_cast<uint32_t>(crc32(0, nullptr, 0));
        m_length = 0;
        // gzip's head: deflate, no name, no time, written on Unix.
        static constexpr uint8_t kHead[10] = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 3};
        if (!WriteAll(kHead, sizeof kHead)) {
            Abort();
            return false;
        }
    } else {
        // Kept apart from the one gzclose closes, to flush the file to the disk before the rename.
        m_syncFd = atomic ? dup(fd) : -1;
        // Level 6 gives "wb6", and 12 is clamped to 9. 'T' makes zlib write the bytes plain,
        // without a gzip wrapper.
        const char mode[] = {'w', 'b', compressed ? static_cast<char>('0' + std::clamp(level, 0, 9)) : 'T', '\0'};
        m_handle = gzdopen(fd, mode);
        if (!m_handle) {
            // zlib takes over the descriptor only when gzdopen succeeds.
            close(fd);
            Abort();
            return false;
        }
        // Larger writes to the file than zlib's own: a savegame of a full world is megabytes.
        // The buffer below is at least this large, so zlib reads it in place.
        gzbuffer(static_cast<gzFile>(m_handle), kWriteBuffer / 4);
    }
    if (!m_buffer)
        m_buffer.reset(new uint8_t[kWriteBuffer]);
    m_pWindow = m_buffer.get();
    m_pWindowEnd = m_pWindow + kWriteBuffer;
    return true;
}

// write may take only part of the data or be interrupted by a signal, hence the loop. m_failed is
// left to the caller.
bool GzOutput::WriteAll(const uint8_t* src, size_t size) {
    while (size > 0) {
        const ssize_t n = write(m_fd, src, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        src += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// 600000 bytes become pieces of 262144, 262144 and 75712, and only the final one can carry the end
// mark. The loop runs once even for size 0, which Close uses to write the empty last block.
bool GzOutput::WriteQuick(const uint8_t* src, size_t size, bool last) {
    do {
        const size_t piece = std::min(size, QuickDeflate::kMaxPiece);
        const bool end = last && piece == size;
        // For a null pointer crc32 returns its start value, so without this test the empty last
        // block would wipe the checksum.
        if (piece > 0)
            m_crc = static_cast<uint32_t>(crc32(m_crc, src, static_cast<uInt>(piece)));
        m_length += static_cast<uint32_t>(piece); // gzip keeps the length modulo 2^32
        m_quickOut.clear();
        m_pQuick->Compress(src, piece, end, m_quickOut);
        if (!WriteAll(m_quickOut.data(), m_quickOut.size())) {
            m_failed = true;
            return false;
        }
        src += piece;
        size -= piece;
    } while (size > 0);
    return true;
}

bool GzOutput::Write(const void* src, size_t size) {
    if (!IsOpen() || m_failed)
        return false;
    // Waiting bytes must go out before a large write passes the buffer by. A write of exactly
    // kWriteBuffer bytes into an empty buffer skips this, with nothing waiting.
    if (size > static_cast<size_t>(m_pWindowEnd - m_pWindow) && !Flush())
        return false;
    if (size >= kWriteBuffer) {
        if (m_pQuick)
            return WriteQuick(static_cast<const uint8_t*>(src), size, false);
        if (gzwrite(static_cast<gzFile>(m_handle), src, static_cast<unsigned>(size)) != static_cast<int>(size))
            m_failed = true;
        return !m_failed;
    }
    if (size > 0)
        std::memcpy(m_pWindow, src, size);
    m_pWindow += size;
    return true;
}

// Hands the buffer (everything before the window) to zlib.
bool GzOutput::Flush() {
    // Measured from the window, so it also counts bytes BinaryWriter placed there directly.
    const auto used = static_cast<size_t>(m_pWindow - m_buffer.get());
    if (m_pQuick) {
        m_pWindow = m_buffer.get();
        return used == 0 || WriteQuick(m_buffer.get(), used, false);
    }
    if (used > 0 &&
        gzwrite(static_cast<gzFile>(m_handle), m_buffer.get(), static_cast<unsigned>(used)) != static_cast<int>(used))
        m_failed = true;
    m_pWindow = m_buffer.get();
    return !m_failed;
}

// Each step runs only while ok holds, but the descriptors are closed either way. False means the
// file was not completed, or was not open.
bool GzOutput::Close() {
    if (!IsOpen())
        return false;
    Flush();
    bool ok = !m_failed;
    if (m_pQuick) {
        // An empty last block, then gzip's check and length.
        ok = ok && WriteQuick(nullptr, 0, true);
        uint8_t tail[8];
        // Both numbers go lowest byte first: a length of 300 is stored as 2C 01 00 00.
        for (int i = 0; i < 4; ++i) {
            tail[i] = static_cast<uint8_t>(m_crc >> (8 * i));
            tail[4 + i] = static_cast<uint8_t>(m_length >> (8 * i));
        }
        ok = ok && WriteAll(tail, sizeof tail);
        // Only a file that is on the disk replaces the old one.
        ok = ok && (!m_atomic || fsync(m_fd) == 0);
        ok = close(m_fd) == 0 && ok;
        m_fd = -1;
        m_pQuick.reset();
    } else {
        // gzclose writes out what zlib still holds and closes its descriptor, so the sync has to
        // follow it and use the duplicate.
        ok = gzclose(static_cast<gzFile>(m_handle)) == Z_OK && ok;
        // Only a file that is on the disk replaces the old one.
        ok = ok && (!m_atomic || (m_syncFd >= 0 && fsync(m_syncFd) == 0));
    }
    m_handle = nullptr;
    m_pWindow = m_pWindowEnd = nullptr;
    if (m_atomic) {
        // The rename swaps the new file in as one step; on any earlier failure the old target
        // stays and the temporary file is removed.
        ok = ok && std::rename(m_temp.c_str(), m_target.c_str()) == 0;
        if (ok)
            SyncFolderOf(m_target);
        else
            std::remove(m_temp.c_str());
    }
    CloseSyncFd();
    InvalidateDirectoryCache();
    return ok;
}

// Drops the output: an atomic file loses its temporary and leaves the target untouched, while a
// direct one keeps what was written so far.
void GzOutput::Abort() {
    m_pWindow = m_pWindowEnd = nullptr;
    if (m_handle)
        gzclose(static_cast<gzFile>(m_handle));
    m_handle = nullptr;
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    m_pQuick.reset();
    CloseSyncFd();
    if (m_atomic)
        std::remove(m_temp.c_str());
    InvalidateDirectoryCache();
}

void GzOutput::CloseSyncFd() {
    if (m_syncFd >= 0)
        close(m_syncFd);
    m_syncFd = -1;
}

bool MemorySink::Write(const void* src, size_t size) {
    // A world block is millions of fields of a few bytes: those are appended in place,
    // without the range insert's call per field.
    const auto* p = static_cast<const uint8_t*>(src);
    // Doubling keeps the number of copies low over many small writes: a full 4096 bytes grows to
    // 8192 for one more byte. The first term covers a single write larger than that.
    if (m_data.size() + size > m_data.capacity())
        m_data.reserve(std::max({m_data.size() + size, m_data.capacity() * 2, size_t{4096}}));
    if (size > 16) {
        m_data.insert(m_data.end(), p, p + size);
        return true;
    }
    for (size_t i = 0; i < size; ++i)
        m_data.push_back(p[i]);
    return true;
}

std::unique_ptr<BinaryReader> BinaryReader::OpenFile(std::string_view gamePath) {
    auto in = std::make_unique<GzInput>();
    if (!in->Open(gamePath))
        return nullptr;
    return std::make_unique<BinaryReader>(std::move(in));
}

BinaryReader BinaryReader::FromMemory(const void* data, size_t size) {
    return BinaryReader(std::make_unique<MemorySource>(data, size));
}

bool BinaryReader::ReadFromSource(void* dst, size_t size) {
    // After a failure each read yields zeros, so fields never hold leftover data.
    if (m_failed) {
        if (size)
            std::memset(dst, 0, size);
        return false;
    }
    if (size == 0)
        return true;
    // Adds the bytes taken from the window since m_pMark before the window is replaced.
    m_position += static_cast<uint64_t>(m_pCur - m_pMark);
    int64_t got = m_source->Read(dst, size);
    // A short read is a failure too: the part that arrived is cleared below and not added to the
    // position.
    if (got != static_cast<int64_t>(size))
        m_failed = true;
    else
        m_position += size;
    // The source has moved its window (a file reads ahead).
    TakeWindow();
    if (m_failed) {
        std::memset(dst, 0, size);
        return false;
    }
    return true;
}

// Beyond the window, bytes are read and thrown away: 10000 takes reads of 4096, 4096 and 1808.
// Skipping past the end therefore fails the reader.
bool BinaryReader::Skip(uint64_t size) {
    if (size <= static_cast<uint64_t>(m_pEnd - m_pCur)) {
        Advance(static_cast<size_t>(size));
        return !m_failed;
    }
    uint8_t buf[4096];
    while (size > 0 && !m_failed) {
        size_t n = size > sizeof buf ? sizeof buf : static_cast<size_t>(size);
        Bytes(buf, n);
        size -= n;
    }
    return !m_failed;
}

// Reads a length without the zero byte, then text and zero: "abc" is 3 followed by four bytes.
// zeroAfterEmpty must match the value used when writing, or the reader is off by one byte after an
// empty string.
bool BinaryReader::String(std::string& out, int32_t maxLength, bool zeroAfterEmpty) {
    out.clear();
    int32_t n = I32();
    if (m_failed)
        return false;
    // Checked before allocating, so a damaged length cannot ask for a huge buffer.
    if (n < 0 || n > maxLength) {
        Fail();
        return false;
    }
    if (n == 0 && !zeroAfterEmpty)
        return true;
    std::string buf(static_cast<size_t>(n) + 1, '\0');
    if (!Bytes(buf.data(), buf.size()))
        return false;
    buf.resize(static_cast<size_t>(n));
    size_t zero = buf.find('\0');
    if (zero != std::string::npos)
        buf.resize(zero);
    out = std::move(buf);
    return true;
}

// Here the count includes the zero byte: "abc" is 4, and an empty string is 0 with nothing after
// it. length receives the raw count even when it is then rejected.
bool BinaryReader::CountedString(std::string& out, int32_t maxLength, int32_t* length) {
    out.clear();
    int32_t n = I32();
    if (length)
        *length = n;
    if (m_failed)
        return false;
    if (n < 0 || n > maxLength) {
        Fail();
        return false;
    }
    if (n == 0)
        return true;
    // A savegame holds tens of thousands of names: in memory they are taken where they
    // lie, into the string's own room.
    const auto size = static_cast<size_t>(n);
    if (size <= static_cast<size_t>(m_pEnd - m_pCur)) {
        const auto* text = reinterpret_cast<const char*>(m_pCur);
        // Bounded by size, as the text may have no zero; then all of it is taken.
        const void* zero = std::memchr(text, 0, size);
        out.assign(text, zero ? static_cast<size_t>(static_cast<const char*>(zero) - text) : size);
        Advance(size);
        return true;
    }
    // The text reaches past the window, so it is gathered through Bytes.
    std::string buf(static_cast<size_t>(n), '\0');
    if (!Bytes(buf.data(), buf.size()))
        return false;
    size_t zero = buf.find('\0');
    if (zero != std::string::npos)
        buf.resize(zero);
    out = std::move(buf);
    return true;
}

// Takes width bytes from the stream however short the text is, so the next field stays aligned.
bool BinaryReader::FixedString(std::string& out, size_t width) {
    std::string buf(width, '\0');
    if (!Bytes(buf.data(), width)) {
        out.clear();
        return false;
    }
    size_t zero = buf.find('\0');
    if (zero != std::string::npos)
        buf.resize(zero);
    out = std::move(buf);
    return true;
}

std::unique_ptr<BinaryWriter> BinaryWriter::CreateFile(std::string_view gamePath, bool compressed, bool atomic) {
    auto out = std::make_unique<GzOutput>();
    if (!out->Open(gamePath, compressed, atomic))
        return nullptr;
    return std::make_unique<BinaryWriter>(std::move(out));
}

void BinaryWriter::WriteToSink(const void* src, size_t size) {
    if (m_failed || size == 0)
        return;
    if (!m_sink->Write(src, size)) {
        m_failed = true;
        // Nothing more goes into the sink's buffer in place either.
        m_sink->m_pWindowEnd = m_sink->m_pWindow;
    }
}

void BinaryWriter::Zeros(size_t size) {
    // The null test keeps memset away from a sink that has no window. Otherwise zeros go out in
    // blocks: 600 is 256, 256 and 88.
    if (!m_failed && size <= static_cast<size_t>(m_sink->m_pWindowEnd - m_sink->m_pWindow) && m_sink->m_pWindow) {
        std::memset(m_sink->m_pWindow, 0, size);
        m_sink->m_pWindow += size;
        return;
    }
    static const uint8_t zeros[256] = {};
    while (size > 0) {
        size_t n = size > sizeof zeros ? sizeof zeros : size;
        Bytes(zeros, n);
        size -= n;
    }
}

void BinaryWriter::String(std::string_view s, bool zeroAfterEmpty) {
    I32(static_cast<int32_t>(s.size()));
    if (s.empty() && !zeroAfterEmpty)
        return;
    Bytes(s.data(), s.size());
    U8(0);
}

// Counterpart of BinaryReader::CountedString: the count is one more than the text.
void BinaryWriter::CountedString(std::string_view s) {
    if (s.empty()) {
        I32(0);
        return;
    }
    I32(static_cast<int32_t>(s.size() + 1));
    Bytes(s.data(), s.size());
    U8(0);
}

// With width 4, "ab" is padded with two zeros and "abcdef" is cut to "abcd", with no closing zero.
void BinaryWriter::FixedString(std::string_view s, size_t width) {
    size_t n = s.size() < width ? s.size() : width;
    Bytes(s.data(), n);
    Zeros(width - n);
}

bool BinaryWriter::Close() {
    // The sink is closed first, so it is closed even after an earlier write failed.
    bool ok = m_sink->Close() && !m_failed;
    m_failed = !ok;
    return ok;
}

} // namespace Platform
