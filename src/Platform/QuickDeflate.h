#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Platform {

// A deflate encoder for large, mostly empty records (a savegame's world): one hash probe
// per position and deflate's fixed codes, about four times as fast as zlib's fastest level
// for a somewhat larger file. Every inflater reads what it writes. Each piece becomes one
// block whose matches stay inside the piece.
class QuickDeflate {
public:
    // Longest piece one call takes: matches reach at most this far back.
    static constexpr size_t kMaxPiece = size_t{1} << 18;

    QuickDeflate();
    // Appends the compressed form of `data` (at most kMaxPiece bytes) to `out`; `last`
    // ends the stream on a whole byte. Nothing may follow the last piece.
    void Compress(const uint8_t* data, size_t size, bool last, std::vector<uint8_t>& out);
    // The most bytes Compress appends for a piece of `size` bytes.
    static size_t Bound(size_t size) { return size + size / 8 + 16; }

private:
    uint64_t m_Bits = 0; // not yet whole bytes, low bits first
    int m_BitCount = 0;
    std::vector<int32_t> m_Heads;
};

} // namespace Platform
