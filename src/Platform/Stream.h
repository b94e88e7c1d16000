#pragma once
#include "Platform/QuickDeflate.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Platform {

// A source of bytes: a gzip stream (plain files read the same) or memory.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Bytes delivered, 0 at the end, -1 on a read error.
    virtual int64_t Read(void* dst, size_t size) = 0;
    // Bytes left to read, -1 when the source cannot tell.
    virtual int64_t Remaining() const { return -1; }

protected:
    friend class BinaryReader;
    // Bytes a source holds in memory, read in place by the reader without a call per
    // field; Read and Remaining go on from where the reader left the window.
    const uint8_t* m_pWindow = nullptr;
    const uint8_t* m_pWindowEnd = nullptr;
};

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Takes what does not fit the window.
    virtual bool Write(const void* src, size_t size) = 0;
    // Finishes the output; false when anything failed on the way.
    virtual bool Close() = 0;

protected:
    friend class BinaryWriter;
    // Free room of a sink's own buffer, filled in place by the writer without a call
    // per field; the sink counts what the writer left there when it is called again.
    uint8_t* m_pWindow = nullptr;
    uint8_t* m_pWindowEnd = nullptr;
};

// The gzip stream layer: opens game paths through the resolver.
class GzInput : public ByteSource {
public:
    GzInput() = default;
    ~GzInput() override;
    GzInput(const GzInput&) = delete;
    GzInput& operator=(const GzInput&) = delete;
    // bufferBytes 0 keeps zlib's small buffer, which suits the many small files; a
    // large file read whole is read with fewer system calls through a large one.
    bool Open(std::string_view gamePath, size_t bufferBytes = 0);
    bool IsOpen() const { return m_handle != nullptr; }
    int64_t Read(void* dst, size_t size) override;
    void Close();

private:
    // Reads ahead into the window: a file of fields is read a block, not a field, at a time.
    void Refill();

    void* m_handle = nullptr;
    bool m_error = false;
    std::unique_ptr<uint8_t[]> m_buffer;
};

// Bytes in memory that outlive the source, read in place.
class SpanSource : public ByteSource {
public:
    SpanSource(const void* data, size_t size);
    int64_t Read(void* dst, size_t size) override;
    int64_t Remaining() const override { return m_pWindowEnd - m_pWindow; }
};

class MemorySource : public SpanSource {
public:
    explicit MemorySource(std::vector<uint8_t> data);
    MemorySource(const void* data, size_t size);
    MemorySource(const MemorySource&) = delete;
    MemorySource& operator=(const MemorySource&) = delete;

private:
    std::vector<uint8_t> m_data;
};

// Writes a file through zlib, collecting small writes into large ones. With atomic
// set it writes "<name>.tmp" beside the target and renames it over the target only when Close succeeds and the file is
// flushed to the disk, so a failed write, a killed process or a power cut never
// destroys the old file.
class GzOutput : public ByteSink {
public:
    GzOutput() = default;
    ~GzOutput() override;
    GzOutput(const GzOutput&) = delete;
    GzOutput& operator=(const GzOutput&) = delete;
    // Deflate levels: every level reads back the same; 0 stores the data in gzip's frame.
    // kQuick is QuickDeflate's: faster than kFastest, for a somewhat larger file.
    static constexpr int kQuick = -1;
    static constexpr int kFastest = 1;
    static constexpr int kStored = 0;
    bool Open(std::string_view gamePath, bool compressed, bool atomic, int level = kFastest);
    bool Write(const void* src, size_t size) override;
    bool Close() override;
    // Drops what was written (the old file stays).
    void Abort();

private:
    void CloseSyncFd();
    bool Flush();
    bool IsOpen() const { return m_handle || m_pQuick; }
    bool WriteQuick(const uint8_t* src, size_t size, bool last);
    bool WriteAll(const uint8_t* src, size_t size);

    void* m_handle = nullptr;
    // The quick encoder's own gzip frame, written straight to the file.
    std::unique_ptr<QuickDeflate> m_pQuick;
    std::vector<uint8_t> m_quickOut;
    int m_fd = -1;
    uint32_t m_crc = 0;
    uint32_t m_length = 0;
    std::unique_ptr<uint8_t[]> m_buffer;
    int m_syncFd = -1;
    bool m_failed = false;
    bool m_atomic = false;
    std::string m_target;
    std::string m_temp;
};

class MemorySink : public ByteSink {
public:
    bool Write(const void* src, size_t size) override;
    bool Close() override { return true; }
    const std::vector<uint8_t>& Data() const { return m_data; }
    // Hands the bytes over without a copy; the sink is empty afterwards.
    std::vector<uint8_t> Take() { return std::exchange(m_data, {}); }

private:
    std::vector<uint8_t> m_data;
};

// The one checked reader every loader uses. Once a read fails (end of data, a
// read error, a length out of range) the reader is failed: every later read
// delivers zeros and changes nothing.
class BinaryReader {
public:
    explicit BinaryReader(ByteSource& source) : m_source(&source) { TakeWindow(); }
    explicit BinaryReader(std::unique_ptr<ByteSource> source) : m_source(source.get()), m_owned(std::move(source)) {
        TakeWindow();
    }
    // Opens a (possibly gzip-compressed) file; nullptr when it cannot be opened.
    static std::unique_ptr<BinaryReader> OpenFile(std::string_view gamePath);
    static BinaryReader FromMemory(const void* data, size_t size);

    bool Failed() const { return m_failed; }
    bool Ok() const { return !m_failed; }
    void Fail() {
        m_failed = true;
        m_pEnd = m_pCur;
    }
    // Bytes consumed so far.
    uint64_t Position() const { return m_position + static_cast<uint64_t>(m_pCur - m_pMark); }
    // True when the source says nothing is left (an optional tail of a block is absent).
    bool AtEnd() const { return m_source->Remaining() == 0; }

    int8_t I8() { return Read<int8_t>(); }
    uint8_t U8() { return Read<uint8_t>(); }
    int16_t I16() { return Read<int16_t>(); }
    uint16_t U16() { return Read<uint16_t>(); }
    int32_t I32() { return Read<int32_t>(); }
    uint32_t U32() { return Read<uint32_t>(); }
    float F32() { return Read<float>(); }
    double F64() { return Read<double>(); }
    bool Bool() { return U8() != 0; }
    bool Bytes(void* dst, size_t size) {
        // Most fields come from a source in memory: copied straight out of its window.
        // An empty field (size - 1 wraps) and a failed reader (no window) go the long way.
        if (size - 1 < static_cast<size_t>(m_pEnd - m_pCur)) {
            std::memcpy(dst, m_pCur, size);
            Advance(size);
            return true;
        }
        return ReadFromSource(dst, size);
    }
    bool Skip(uint64_t size);

    // Level and type files: int32 n without the zero byte, then n + 1 bytes.
    // With zeroAfterEmpty false a length 0 is followed by nothing. Fails when n is
    // negative or above maxLength.
    bool String(std::string& out, int32_t maxLength, bool zeroAfterEmpty = true);
    // Savegames, material and terrain files, level type lists: int32 n counting the
    // zero byte, then n bytes; 0 is an empty string. length receives n (it tells an
    // absent string, 0, from an empty one).
    bool CountedString(std::string& out, int32_t maxLength, int32_t* length = nullptr);
    // A fixed field of width bytes, not always zero-terminated.
    bool FixedString(std::string& out, size_t width);

    template <typename T> bool Raw(T& value) { return Bytes(&value, sizeof(T)); }

private:
    // One little-endian value; zero once the reader has failed.
    template <typename T> T Read() {
        T v;
        if (sizeof v <= static_cast<size_t>(m_pEnd - m_pCur)) {
            std::memcpy(&v, m_pCur, sizeof v);
            Advance(sizeof v);
            return v;
        }
        v = T{};
        ReadFromSource(&v, sizeof v);
        return v;
    }
    // The source's window is read through the reader's own copy of its bounds, and the
    // source's read position follows every field, so the source always knows what is
    // left. While a reader reads a source, the source is read through it alone.
    void Advance(size_t size) {
        m_pCur += size;
        m_source->m_pWindow = m_pCur;
    }
    // The source's window after the source has moved it; none once the reader failed.
    void TakeWindow() {
        m_pMark = m_pCur = m_source->m_pWindow;
        m_pEnd = m_failed ? m_pCur : m_source->m_pWindowEnd;
    }
    bool ReadFromSource(void* dst, size_t size);

    ByteSource* m_source;
    std::unique_ptr<ByteSource> m_owned;
    const uint8_t* m_pCur = nullptr;
    const uint8_t* m_pEnd = nullptr;
    // Where the window stood when m_position was last brought up to date.
    const uint8_t* m_pMark = nullptr;
    bool m_failed = false;
    uint64_t m_position = 0;
};

// The writer twin of BinaryReader, little-endian in the original widths.
class BinaryWriter {
public:
    explicit BinaryWriter(ByteSink& sink) : m_sink(&sink) {}
    explicit BinaryWriter(std::unique_ptr<ByteSink> sink) : m_sink(sink.get()), m_owned(std::move(sink)) {}
    // A file through zlib (compressed or plain); nullptr when it cannot be created.
    static std::unique_ptr<BinaryWriter> CreateFile(std::string_view gamePath, bool compressed, bool atomic = true);

    bool Failed() const { return m_failed; }
    void I8(int8_t v) { Bytes(&v, 1); }
    void U8(uint8_t v) { Bytes(&v, 1); }
    void I16(int16_t v) { Bytes(&v, 2); }
    void U16(uint16_t v) { Bytes(&v, 2); }
    void I32(int32_t v) { Bytes(&v, 4); }
    void U32(uint32_t v) { Bytes(&v, 4); }
    void F32(float v) { Bytes(&v, 4); }
    void F64(double v) { Bytes(&v, 8); }
    void Bool(bool v) { U8(v ? 1 : 0); }
    void Bytes(const void* src, size_t size) {
        // Fields go straight into the sink's buffer while it has room. An empty field
        // (size - 1 wraps) goes the long way, and a failed writer has left the sink no room.
        uint8_t* at = m_sink->m_pWindow;
        if (size - 1 < static_cast<size_t>(m_sink->m_pWindowEnd - at)) {
            std::memcpy(at, src, size);
            m_sink->m_pWindow = at + size;
            return;
        }
        WriteToSink(src, size);
    }
    void Zeros(size_t size);
    // The forms of BinaryReader::String, CountedString and FixedString.
    void String(std::string_view s, bool zeroAfterEmpty = true);
    void CountedString(std::string_view s);
    void FixedString(std::string_view s, size_t width);
    // Closes the sink; false when any write failed.
    bool Close();

private:
    void WriteToSink(const void* src, size_t size);

    ByteSink* m_sink;
    std::unique_ptr<ByteSink> m_owned;
    bool m_failed = false;
};

} // namespace Platform
