/*
 * Turns bytes into deflate blocks with the format's fixed Huffman codes, so no code tables go into
 * the stream. Compress walks a piece once, looks up the latest recorded position with the same
 * hash in m_Heads, and sends a literal or a length and distance pair through BitWriter. The codes
 * come bit-reversed from STables, which is built once. Bits that are not yet written stay in
 * m_Bits and m_BitCount between calls, so one object must compress all pieces of a stream in
 * order.
 */
#include "Platform/QuickDeflate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace Platform {

namespace {

constexpr int kHashBits = 15;
constexpr size_t kWindow = 32768;
constexpr size_t kMinMatch = 4;
constexpr size_t kMaxMatch = 258;

constexpr std::array<uint16_t, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint16_t, 30> kDistanceBase = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                                    33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<uint8_t, 30> kDistanceExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Huffman codes go to the stream from their top bit; the stream fills bytes from the low bit.
constexpr uint32_t Reversed(uint32_t code, int bits) {
    uint32_t r = 0;
    for (int i = 0; i < bits; ++i)
        r |= ((code >> i) & 1u) << (bits - 1 - i);
    return r;
}

// One symbol with its extra bits, ready for the stream.
struct SCode {
    uint32_t bits = 0;
    uint8_t count = 0;
};

// Each length entry merges the symbol's code with its extra bits, so a length costs one Put.
// Literals 0 to 143 take 8 bits, 144 to 255 take 9.
struct STables {
    std::array<SCode, 256> literal{};
    std::array<SCode, kMaxMatch + 1> length{};
    std::array<uint8_t, 512> distanceCode{}; // by distance - 1, as below
    std::array<uint32_t, 30> distanceBits{};

    STables() {
        for (uint32_t s = 0; s < 256; ++s)
            literal[s] = s < 144 ? SCode{Reversed(0x30 + s, 8), 8} : SCode{Reversed(0x190 + s - 144, 9), 9};
        // Length 12 falls in the range with base 11 and one extra bit: symbol 265, code 9 in 7
        // bits, reversed to 72. Its extra value 1 goes above the code, giving 200 in 8 bits.
        for (size_t c = 0; c < kLengthBase.size(); ++c) {
            const uint32_t symbol = 257 + static_cast<uint32_t>(c);
            const SCode code =
                symbol < 280 ? SCode{Reversed(symbol - 256, 7), 7} : SCode{Reversed(0xC0 + symbol - 280, 8), 8};
            for (uint32_t extra = 0; extra < (1u << kLengthExtra[c]); ++extra) {
                const size_t len = kLengthBase[c] + extra;
                if (len > kMaxMatch)
                    break;
                // 258 has its own symbol; the one before it would need a sixth extra value.
                if (len == kMaxMatch && symbol != 285)
                    continue;
                length[len] =
                    SCode{code.bits | (extra << code.count), static_cast<uint8_t>(code.count + kLengthExtra[c])};
            }
        }
        for (size_t c = 0; c < kDistanceBase.size(); ++c) {
            distanceBits[c] = Reversed(static_cast<uint32_t>(c), 5);
            for (uint32_t extra = 0; extra < (1u << kDistanceExtra[c]); ++extra) {
                const uint32_t dist = kDistanceBase[c] - 1 + extra;
                // The index is the distance minus 1 up to 255, then steps of 128. That is exact,
                // because from distance 257 on each code spans a multiple of 128 distances: 1000
                // gives 256 + (999 >> 7) = 263, code 19.
                distanceCode[dist < 256 ? dist : 256 + (dist >> 7)] = static_cast<uint8_t>(c);
            }
        }
    }
};

const STables& Tables() {
    static const STables tables;
    return tables;
}

inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// With the first byte lowest on either byte order, the lowest differing bit marks the first
// differing byte.
inline uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap64(v);
    return v;
}

// How far `a` and `b` agree, knowing the first kMinMatch bytes do.
inline size_t MatchLength(const uint8_t* a, const uint8_t* b, size_t longest) {
    size_t len = kMinMatch;
    while (len + 8 <= longest) {
        const uint64_t diff = Load64(a + len) ^ Load64(b + len);
        // If the lowest differing bit is 19, then 19 / 8 = 2 more bytes agree.
        if (diff != 0)
            return len + static_cast<size_t>(std::countr_zero(diff)) / 8;
        len += 8;
    }
    while (len < longest && a[len] == b[len])
        ++len;
    return len;
}

// Writes whole bytes as they fill; at most 32 bits wait at a time.
class BitWriter {
public:
    BitWriter(uint64_t bits, int count, uint8_t* out) : m_Bits(bits), m_Count(count), m_pOut(out) {}
    // There is no room check: Compress sizes the output with Bound beforehand. Bits set above
    // count would spoil the next code.
    void Put(uint32_t bits, int count) {
        m_Bits |= static_cast<uint64_t>(bits) << m_Count;
        m_Count += count;
        if (m_Count >= 32) {
            for (int i = 0; i < 4; ++i)
                *m_pOut++ = static_cast<uint8_t>(m_Bits >> (8 * i));
            m_Bits >>= 32;
            m_Count -= 32;
        }
    }
    void Put(const SCode& code) { Put(code.bits, code.count); }
    void FlushBytes() {
        while (m_Count > 0) {
            *m_pOut++ = static_cast<uint8_t>(m_Bits);
            m_Bits >>= 8;
            m_Count = std::max(0, m_Count - 8);
        }
        m_Bits = 0;
    }
    uint64_t Bits() const { return m_Bits; }
    int Count() const { return m_Count; }
    uint8_t* Out() const { return m_pOut; }

private:
    uint64_t m_Bits;
    int m_Count;
    uint8_t* m_pOut;
};

} // namespace

QuickDeflate::QuickDeflate() : m_Heads(size_t{1} << kHashBits) {}

void QuickDeflate::Compress(const uint8_t* data, size_t size, bool last, std::vector<uint8_t>& out) {
    const STables& t = Tables();
    size = std::min(size, kMaxPiece);
    const size_t start = out.size();
    out.resize(start + Bound(size));
    BitWriter w(m_Bits, m_BitCount, out.data() + start);
    // A block with the fixed codes: the final flag, then type 1.
    w.Put(last ? 3u : 2u, 3);

    // Positions count from the start of this piece, so entries of the previous piece would point
    // at the wrong bytes.
    std::fill(m_Heads.begin(), m_Heads.end(), -1);
    int32_t* heads = m_Heads.data();
    size_t i = 0;
    // Load32 needs four bytes, so the last three positions are left to the literal loop: size 4
    // gives 1, size 3 gives 0.
    const size_t hashable = size >= kMinMatch ? size - kMinMatch + 1 : 0;
    while (i < hashable) {
        const uint32_t v = Load32(data + i);
        const uint32_t h = (v * 2654435761u) >> (32 - kHashBits);
        const int32_t candidate = heads[h];
        heads[h] = static_cast<int32_t>(i);
        // The full compare rejects hash collisions, and the window test keeps distances within
        // deflate's 32768.
        if (candidate < 0 || i - static_cast<size_t>(candidate) > kWindow || Load32(data + candidate) != v) {
            w.Put(t.literal[data[i]]);
            ++i;
            continue;
        }
        const size_t len = MatchLength(data + candidate, data + i, std::min(kMaxMatch, size - i));
        const uint32_t dist = static_cast<uint32_t>(i - static_cast<size_t>(candidate)) - 1;
        const uint8_t c = t.distanceCode[dist < 256 ? dist : 256 + (dist >> 7)];
        w.Put(t.length[len]);
        w.Put(t.distanceBits[c] | ((dist - (kDistanceBase[c] - 1u)) << 5), 5 + kDistanceExtra[c]);
        // Positions inside the match are not entered in m_Heads, which saves time and gives up
        // some later matches.
        i += len;
    }
    for (; i < size; ++i)
        w.Put(t.literal[data[i]]);
    w.Put(0, 7); // end of block
    if (last)
        w.FlushBytes();
    // Up to 31 bits wait here for the next call; after the last piece there are none.
    m_Bits = w.Bits();
    m_BitCount = w.Count();
    out.resize(static_cast<size_t>(w.Out() - out.data()));
}

} // namespace Platform
