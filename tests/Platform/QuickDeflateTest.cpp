// The savegames' encoder against zlib's inflater: deflate's edges (the longest match, the
// farthest distance, the nine-bit literals, blocks ending mid-byte) and the gzip file
// GzOutput frames around it.
#include "Platform/QuickDeflate.h"
#include "Platform/Stream.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <zlib.h>

namespace {

using Platform::QuickDeflate;

// windowBits picks the wrapping that zlib expects: a negative value means bare deflate data, 31
// means a gzip file. The whole input goes through a single inflate call, and zlib's result comes
// back through rc, which must not be null.
std::vector<uint8_t> Inflate(const std::vector<uint8_t>& packed, size_t expected, int windowBits, int* rc) {
    // One spare byte lets an encoder that yields too much show up as a longer result instead of
    // being cut off at the expected length.
    std::vector<uint8_t> back(expected + 1);
    z_stream s{};
    inflateInit2(&s, windowBits);
    s.next_in = const_cast<uint8_t*>(packed.data());
    s.avail_in = static_cast<uInt>(packed.size());
    s.next_out = back.data();
    s.avail_out = static_cast<uInt>(back.size());
    *rc = inflate(&s, Z_FINISH);
    // Cut to what was really inflated, so that comparing the vectors checks the length as well as
    // the bytes.
    back.resize(s.total_out);
    if (*rc == Z_STREAM_END)
        EXPECT_EQ(s.total_in, packed.size()) << "nothing after the stream's end";
    inflateEnd(&s);
    return back;
}

// Fills the data with one block of random bytes over and over, so that the long repeats lie
// exactly a period apart. The period must not be zero. A fixed seed gives the same bytes on every
// run.
std::vector<uint8_t> Repeating(size_t size, size_t period, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> unit(period);
    for (uint8_t& b : unit)
        b = static_cast<uint8_t>(rng());
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i)
        data[i] = unit[i % period];
    return data;
}

TEST(QuickDeflate, ZlibInflatesEveryPieceBackToTheSameBytes) {
    std::mt19937 rng(11);
    std::vector<uint8_t> high(300000);
    // The range is 144 to 255, the literals to which deflate's fixed code gives nine bits.
    for (uint8_t& b : high)
        b = static_cast<uint8_t>(144 + rng() % 112); // the nine-bit literals
    std::vector<uint8_t> records;
    for (int i = 0; i < 4000; ++i) {
        // Only bytes 12 and 13 change from record to record, and i stays below 4000, so two bytes
        // hold it. The last twenty bytes are zero.
        const uint8_t rec[40] = {
            4,   0,   0,   15,  0,   0, 0, 0, 0, 100, 0, 0, static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8),
            'C', 'r', 'a', 't', 'e', 0};
        records.insert(records.end(), rec, rec + sizeof rec);
    }
    // The sizes stand on both sides of deflate's limits: 258 is its longest match and 32768 its
    // farthest distance.
    const struct {
        const char* name;
        std::vector<uint8_t> data;
        size_t piece;
    } cases[] = {
        {"empty", {}, QuickDeflate::kMaxPiece},
        {"one byte", {0x90}, QuickDeflate::kMaxPiece},
        {"three bytes, too short to match", {7, 7, 7}, QuickDeflate::kMaxPiece},
        {"257 zeros", std::vector<uint8_t>(257), QuickDeflate::kMaxPiece},
        {"258 zeros", std::vector<uint8_t>(258), QuickDeflate::kMaxPiece},
        {"259 zeros", std::vector<uint8_t>(259), QuickDeflate::kMaxPiece},
        {"a megabyte of zeros in whole pieces", std::vector<uint8_t>(1 << 20), QuickDeflate::kMaxPiece},
        {"nine-bit literals", high, QuickDeflate::kMaxPiece},
        {"a repeat 32768 back", Repeating(200000, 32768, 1), QuickDeflate::kMaxPiece},
        {"a repeat 32769 back, out of reach", Repeating(200000, 32769, 2), QuickDeflate::kMaxPiece},
        {"records in odd pieces", records, 1001},
        {"records in tiny pieces", std::vector<uint8_t>(records.begin(), records.begin() + 3000), 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QuickDeflate deflater;
        std::vector<uint8_t> packed;
        size_t at = 0;
        // The loop body runs once even for empty data: take is 0, 0 + 0 equals the size, and the
        // stream still gets its last block. With 3000 bytes in pieces of 7 there are 428 full
        // pieces and a last one of 4.
        do {
            const size_t take = std::min(c.piece, c.data.size() - at);
            const size_t before = packed.size();
            deflater.Compress(c.data.data() + at, take, at + take == c.data.size(), packed);
            // The bound has to hold for each piece by itself, hence the difference and not the
            // total.
            ASSERT_LE(packed.size() - before, QuickDeflate::Bound(take));
            at += take;
        } while (at < c.data.size());
        int rc = 0;
        EXPECT_EQ(Inflate(packed, c.data.size(), -15, &rc), c.data);
        EXPECT_EQ(rc, Z_STREAM_END);
    }
    // What it is for: runs and repeats shrink.
    QuickDeflate deflater;
    std::vector<uint8_t> packed;
    deflater.Compress(records.data(), records.size(), true, packed);
    // 160000 bytes of records have to pack into fewer than 16000.
    EXPECT_LT(packed.size(), records.size() / 10);
}

// The file is gzip with its check and length: zlib's own gzip reader takes it whole, and a
// damaged byte is found.
TEST(QuickDeflate, GzOutputFramesItAsAGzipFileWithItsCheck) {
    kv2test::TempDir dir;
    kv2test::ScopedCurrentDir cd(dir.Path());
    const std::vector<uint8_t> data = Repeating(700001, 3000, 5);
    {
        Platform::GzOutput out;
        ASSERT_TRUE(out.Open("quick.bin", true, true, Platform::GzOutput::kQuick));
        Platform::BinaryWriter w(out);
        w.Bytes(data.data(), 100);
        // The three writes are 100, 600000 and 99901 bytes, so the large one follows bytes that
        // may still wait in the buffer and must not overtake them.
        w.Bytes(data.data() + 100, 600000); // larger than the writer's buffer
        w.Bytes(data.data() + 600100, data.size() - 600100);
        ASSERT_TRUE(w.Close());
    }
    const std::string raw = kv2test::ReadFile(dir.File("quick.bin"));
    std::vector<uint8_t> file(raw.begin(), raw.end());
    int rc = 0;
    EXPECT_EQ(Inflate(file, data.size(), 31, &rc), data);
    EXPECT_EQ(rc, Z_STREAM_END);
    // A gzip file ends with four bytes of check and four of length, so the sixth byte from the end
    // is the check's third. The deflate data stays whole and only the comparison at the end fails.
    file[file.size() - 6] ^= 1; // inside the check
    Inflate(file, data.size(), 31, &rc);
    EXPECT_EQ(rc, Z_DATA_ERROR);
}

} // namespace
