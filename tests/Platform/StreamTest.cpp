/*
 * Runs the binary reader and writer over memory, plain files and gzip files, and compares what was
 * written with what comes back. A reader that meets truncated, overlong or damaged input fails,
 * returns zeros from then on and never recovers, and many tests probe this by reading once past
 * the end. A file writer's data counts as saved only after a successful Close; an aborted output
 * must leave the earlier file untouched. The gzip output exists in two forms, one of which
 * deflates on its own thread, and both have to keep these rules.
 */
#include "Platform/Stream.h"
#include "Platform/GzOutputAside.h"
#include "support/TestSupport.h"

#include <cstring>
#include <gtest/gtest.h>

using Platform::BinaryReader;
using Platform::BinaryWriter;

namespace {
// Takes ints so that letters and numbers mix in one list; each is cut to its low byte.
std::vector<uint8_t> Bytes(std::initializer_list<int> v) {
    std::vector<uint8_t> out;
    for (int b : v)
        out.push_back(static_cast<uint8_t>(b));
    return out;
}
} // namespace

TEST(BinaryReader, ReadsLittleEndianWidths) {
    // The bytes hold FE for -2, 34 12 for 0x1234, 78 56 34 12 for 0x12345678, 00 00 80 3F for
    // 0x3F800000, which is 1.0f, and 01 for true: 1 + 2 + 4 + 4 + 1 = 12 bytes.
    auto data = Bytes({0xFE, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x80, 0x3F, 0x01});
    BinaryReader r = BinaryReader::FromMemory(data.data(), data.size());
    EXPECT_EQ(r.I8(), -2);
    EXPECT_EQ(r.U16(), 0x1234);
    EXPECT_EQ(r.I32(), 0x12345678);
    EXPECT_EQ(r.F32(), 1.0f);
    EXPECT_TRUE(r.Bool());
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.Position(), data.size());
}

TEST(BinaryReader, TruncationFailsAndStaysFailed) {
    auto data = Bytes({1, 2, 3});
    BinaryReader r = BinaryReader::FromMemory(data.data(), data.size());
    // Three of the four bytes are there; a partial value must not be returned.
    EXPECT_EQ(r.I32(), 0);
    EXPECT_TRUE(r.Failed());
    EXPECT_EQ(r.U8(), 0); // the bytes that were there are not delivered after the failure
    EXPECT_TRUE(r.Failed());
}

// One string read with its expected outcome. consumed is the reader's position afterwards, on
// failure as well.
struct StringCase {
    const char* name;
    std::vector<uint8_t> bytes;
    int form; // 0 String, 1 String without zero after empty, 2 CountedString
    int32_t maxLength;
    bool ok;
    std::string value;
    uint64_t consumed;
};

TEST(BinaryReader, StringFormsCheckTheirLengths) {
    // A String's length leaves out the closing zero, so "abc" has length 3 and takes 4 + 3 + 1 = 8
    // bytes. A CountedString's length includes it, so the same text has length 4 and takes 4 + 4 =
    // 8. An inner zero ends the value but not the reading: length 5 takes 9 bytes and gives "ab".
    // A read that fails has consumed just the four bytes of the length.
    const StringCase cases[] = {
        {"level string", Bytes({3, 0, 0, 0, 'a', 'b', 'c', 0}), 0, 10, true, "abc", 8},
        {"empty with zero", Bytes({0, 0, 0, 0, 0}), 0, 10, true, "", 5},
        {"empty without zero", Bytes({0, 0, 0, 0, 'x'}), 1, 10, true, "", 4},
        {"negative length", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0}), 0, 10, false, "", 4},
        {"too long", Bytes({11, 0, 0, 0}), 0, 10, false, "", 4},
        {"huge length", Bytes({0xFF, 0xFF, 0xFF, 0x7F}), 2, 1 << 20, false, "", 4},
        {"truncated body", Bytes({5, 0, 0, 0, 'a', 'b'}), 0, 10, false, "", 4},
        {"counted", Bytes({4, 0, 0, 0, 'a', 'b', 'c', 0}), 2, 10, true, "abc", 8},
        {"counted zero", Bytes({0, 0, 0, 0}), 2, 10, true, "", 4},
        {"counted up to an inner zero", Bytes({5, 0, 0, 0, 'a', 'b', 0, 'c', 0}), 2, 10, true, "ab", 9},
        {"counted without its zero", Bytes({3, 0, 0, 0, 'a', 'b', 'c'}), 2, 10, true, "abc", 7},
        {"counted truncated body", Bytes({4, 0, 0, 0, 'a', 'b'}), 2, 10, false, "", 4},
        {"counted too long", Bytes({11, 0, 0, 0}), 2, 10, false, "", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BinaryReader r = BinaryReader::FromMemory(c.bytes.data(), c.bytes.size());
        // Starts with other text, so that a failed read has to empty the string and not merely
        // leave it alone.
        std::string s = "old";
        // Forms 0 and 1 differ only in whether a zero byte follows an empty string.
        bool ok = c.form == 2 ? r.CountedString(s, c.maxLength) : r.String(s, c.maxLength, c.form == 0);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(r.Ok(), c.ok);
        EXPECT_EQ(s, c.value);
        EXPECT_EQ(r.Position(), c.consumed);
    }
}

TEST(BinaryReader, ItsSourceFollowsEveryFieldRead) {
    auto data = Bytes({1, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 0, 7, 9});
    // The reader works on the caller's source, whose remainder must fall by exactly what each
    // field takes: 13 bytes, 9 after the number, 2 after the name's 4 + 3.
    Platform::SpanSource source(data.data(), data.size());
    BinaryReader r(source);
    EXPECT_EQ(r.I32(), 1);
    EXPECT_EQ(source.Remaining(), 9);
    std::string s;
    EXPECT_TRUE(r.CountedString(s, 10));
    EXPECT_EQ(s, "ab");
    EXPECT_EQ(source.Remaining(), 2);
    EXPECT_EQ(r.U8(), 7);
    EXPECT_FALSE(r.AtEnd());
    EXPECT_TRUE(r.Skip(1));
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(r.Position(), data.size());
    // Past the end: the reader fails and neither it nor its source moves on.
    EXPECT_EQ(r.I16(), 0);
    EXPECT_TRUE(r.Failed());
    EXPECT_EQ(r.Position(), data.size());
    EXPECT_EQ(source.Remaining(), 0);
}

// A file is read ahead a block at a time: fields and names that straddle the blocks come
// back whole and the position counts every byte.
TEST(BinaryReader, FieldsAcrossTheReadAheadOfAFileComeBackWhole) {
    kv2test::TempDir dir;
    kv2test::ScopedCurrentDir cd(dir.Path());
    constexpr int kRecords = 6000; // about 100 KB, several blocks of read-ahead
    uint64_t size = 0;
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed);
        auto w = BinaryWriter::CreateFile("big.bin", compressed);
        ASSERT_NE(w, nullptr);
        for (int i = 0; i < kRecords; ++i) {
            w->I32(i);
            // Every third record has an empty name, so records of two lengths alternate in the
            // file.
            w->CountedString(i % 3 ? "Feuerwehr" : "");
            w->U8(static_cast<uint8_t>(i));
            w->F64(i * 0.5);
        }
        ASSERT_TRUE(w->Close());
        auto r = BinaryReader::OpenFile("big.bin");
        ASSERT_NE(r, nullptr);
        std::string name;
        for (int i = 0; i < kRecords; ++i) {
            ASSERT_EQ(r->I32(), i);
            ASSERT_TRUE(r->CountedString(name, 100));
            ASSERT_EQ(name, i % 3 ? "Feuerwehr" : "");
            ASSERT_EQ(r->U8(), static_cast<uint8_t>(i));
            ASSERT_EQ(r->F64(), i * 0.5);
        }
        EXPECT_TRUE(r->Ok());
        size = r->Position();
        // A record has 4 + 4 + 1 + 8 = 17 fixed bytes, and a name adds nine letters and a zero.
        // Two of three records have one: (12000 + 2) / 3 = 4000, so the file holds 102000 + 40000
        // = 142000 bytes before compression. Position counts these, not the bytes on disk.
        EXPECT_EQ(size, uint64_t{kRecords} * 17 + uint64_t{(kRecords * 2 + 2) / 3} * 10);
        EXPECT_EQ(r->U8(), 0);
        EXPECT_TRUE(r->Failed());
        EXPECT_EQ(r->Position(), size);
    }
}

TEST(BinaryReader, FixedFieldsNeedNoZero) {
    std::string field = "ABCDEFGHIJKLMNOPQRSTU"; // 21 bytes, no zero
    BinaryReader r = BinaryReader::FromMemory(field.data(), field.size());
    std::string s;
    EXPECT_TRUE(r.FixedString(s, 21));
    EXPECT_EQ(s, field);
}

TEST(BinaryWriter, FilesReadBackPlainAndCompressed) {
    kv2test::TempDir dir;
    kv2test::ScopedCurrentDir cd(dir.Path());
    for (bool compressed : {false, true}) {
        auto w = BinaryWriter::CreateFile("Data/out.bin", compressed);
        ASSERT_EQ(w, nullptr) << "the folder does not exist yet";
        break;
    }
    // Puts a file into the folder so that it exists; the same kind of CreateFile call now
    // succeeds.
    dir.Write("Data/.keep", "");
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed);
        // The folder is called Data, yet "data" here and "DATA/OUT.BIN" below must find it: names
        // are matched without regard to case. The raw file is read back under its exact name, so a
        // second folder in lower case would be noticed.
        auto w = BinaryWriter::CreateFile("data/out.bin", compressed);
        ASSERT_NE(w, nullptr);
        w->I32(-7);
        w->String("Strasse");
        w->CountedString("");
        w->FixedString("F101", 21);
        ASSERT_TRUE(w->Close());
        std::string raw = kv2test::ReadFile(dir.File("Data/out.bin"));
        // The plain file has 41 bytes: the number's 4, a length of 4 and "Strasse" with its zero,
        // 4 for the empty counted string and 21 for the fixed field. The gzip file must differ
        // from that.
        EXPECT_EQ(raw.size() != 4 + 4 + 8 + 4 + 21, compressed);
        auto r = BinaryReader::OpenFile("DATA/OUT.BIN");
        ASSERT_NE(r, nullptr);
        std::string a, b, c;
        EXPECT_EQ(r->I32(), -7);
        EXPECT_TRUE(r->String(a, 100));
        EXPECT_TRUE(r->CountedString(b, 100));
        EXPECT_TRUE(r->FixedString(c, 21));
        EXPECT_EQ(a, "Strasse");
        EXPECT_EQ(b, "");
        EXPECT_EQ(c, "F101");
        r->U8();
        EXPECT_TRUE(r->Failed());
    }
}

// Every deflate level, the stored one included, is a gzip file that reads back the same,
// also when it is deflated on a thread of its own; writes larger than the writer's buffer
// and many small ones around them arrive in order.
TEST(BinaryWriter, EveryCompressionLevelReadsBackTheSameBytes) {
    kv2test::TempDir dir;
    kv2test::ScopedCurrentDir cd(dir.Path());
    std::vector<uint8_t> big(700000);
    // The pattern shifts by one every 1000 bytes, so a block that lands in the wrong place does
    // not go unnoticed among equal ones.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<uint8_t>(i * 7 + i / 1000);
    const struct {
        int level;
        bool aside;
    } cases[] = {{Platform::GzOutput::kStored, false},
                 {Platform::GzOutput::kFastest, false},
                 {9, false},
                 {Platform::GzOutput::kQuick, false},
                 {Platform::GzOutput::kStored, true},
                 {Platform::GzOutput::kFastest, true},
                 {Platform::GzOutput::kQuick, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << (c.aside ? ", deflated aside" : ""));
        {
            // Both outputs are made but only one is opened, and the writer below works on that one
            // by reference. They are declared before the writer and so outlive it.
            Platform::GzOutput plain;
            Platform::GzOutputAside aside;
            ASSERT_TRUE(c.aside ? aside.Open("level.bin", true, c.level)
                                : plain.Open("level.bin", true, true, c.level));
            BinaryWriter w(c.aside ? static_cast<Platform::ByteSink&>(aside) : plain);
            // 400000 bytes in small fields, 700000 in one call, 400000 more in small fields and a
            // last byte: 1500001 in all.
            for (int32_t i = 0; i < 100000; ++i)
                w.I32(i);
            w.Bytes(big.data(), big.size());
            for (int32_t i = 0; i < 100000; ++i)
                w.I32(-i);
            w.U8(0xAB);
            ASSERT_TRUE(w.Close());
        }
        const std::string raw = kv2test::ReadFile(dir.File("level.bin"));
        ASSERT_GE(raw.size(), 2u);
        EXPECT_EQ(static_cast<uint8_t>(raw[0]), 0x1F) << "a gzip file";
        EXPECT_EQ(static_cast<uint8_t>(raw[1]), 0x8B);
        auto r = BinaryReader::OpenFile("level.bin");
        ASSERT_NE(r, nullptr);
        bool same = true;
        // The read stands left of the && so that it happens even after a mismatch. The other way
        // round, the first wrong number would stop the reading and shift everything after it.
        for (int32_t i = 0; i < 100000; ++i)
            same = r->I32() == i && same;
        std::vector<uint8_t> back(big.size());
        EXPECT_TRUE(r->Bytes(back.data(), back.size()));
        for (int32_t i = 0; i < 100000; ++i)
            same = r->I32() == -i && same;
        EXPECT_TRUE(same);
        EXPECT_EQ(back, big);
        EXPECT_EQ(r->U8(), 0xAB);
        r->U8();
        EXPECT_TRUE(r->Failed()) << "nothing after the last byte";
    }
}

TEST(MemorySink, GivesItsBytesAwayWhole) {
    Platform::MemorySink sink;
    BinaryWriter w(sink);
    for (int32_t i = 0; i < 5000; ++i)
        w.I32(i);
    // Copied before Take, which leaves the sink empty. The writer has not been closed, yet the
    // sink must already hold all 5000 * 4 = 20000 bytes.
    const std::vector<uint8_t> copy = sink.Data();
    std::vector<uint8_t> taken = sink.Take();
    ASSERT_EQ(taken.size(), 20000u);
    EXPECT_EQ(taken, copy);
    int32_t last = 0;
    // Copies out the last four bytes, the number 4999, without assuming that the byte buffer is
    // aligned for an int.
    std::memcpy(&last, taken.data() + 19996, 4);
    EXPECT_EQ(last, 4999);
    EXPECT_TRUE(sink.Data().empty());
}

// A device that takes no byte: the failure met on the deflating thread fails the close,
// whether it comes while the caller still writes or only at the end.
TEST(BinaryWriter, AWriteThatFailsOnTheDeflatingThreadFailsTheClose) {
    // 400 bytes can wait in buffers until the close, while 12 million cannot, so the second count
    // meets the error in the middle of writing.
    for (int32_t count : {100, 3000000}) {
        SCOPED_TRACE(count);
        Platform::GzOutputAside out;
        // Linux lets /dev/full be opened like any file and refuses every write as if the disk were
        // full.
        ASSERT_TRUE(out.Open("/dev/full", false));
        BinaryWriter w(out);
        // The product wraps within 32 bits and is shifted afterwards, which gives values that
        // hardly repeat and leave plenty of output after deflating.
        for (int32_t i = 0; i < count; ++i)
            w.I32(i * 2654435761u >> 3);
        EXPECT_FALSE(w.Close());
    }
}

TEST(BinaryWriter, AFailedSaveKeepsTheOldFile) {
    kv2test::TempDir dir;
    kv2test::ScopedCurrentDir cd(dir.Path());
    dir.Write("save.ksg", "old contents");
    {
        Platform::GzOutput out;
        ASSERT_TRUE(out.Open("save.ksg", true, true));
        out.Write("new", 3);
        // The three bytes written before must never show up under the file's name.
        out.Abort();
    }
    EXPECT_EQ(kv2test::ReadFile(dir.File("save.ksg")), "old contents");
    // Also with a buffer on its way through the deflating thread.
    {
        Platform::GzOutputAside out;
        ASSERT_TRUE(out.Open("save.ksg", true));
        // The writer is not closed. It is destroyed before the output, after the abort, and what
        // it still holds must not bring the file into being.
        BinaryWriter w(out);
        for (int32_t i = 0; i < 200000; ++i)
            w.I32(i);
        out.Abort();
    }
    EXPECT_EQ(kv2test::ReadFile(dir.File("save.ksg")), "old contents");
    // The unfinished data goes to a .tmp file beside the target, which the abort has to remove.
    EXPECT_FALSE(kv2test::FileExistsNative(dir.File("save.ksg.tmp")));
    auto w = BinaryWriter::CreateFile("save.ksg", false);
    w->I32(9);
    ASSERT_TRUE(w->Close());
    // After the aborted attempts a normal save still replaces the twelve old bytes with its own
    // four.
    EXPECT_EQ(kv2test::ReadFile(dir.File("save.ksg")).size(), 4u);
}

// A file read ahead in blocks still fails at its damage: what came before reads as
// written, and the reader stays failed however much it is asked for afterwards.
TEST(BinaryReader, ADamagedCompressedFileFailsWhereItIsDamaged) {
    kv2test::TempDir dir;
    kv2test::ScopedCurrentDir cd(dir.Path());
    {
        Platform::GzOutput out;
        ASSERT_TRUE(out.Open("damaged.bin", true, false, 9));
        BinaryWriter w(out);
        for (int32_t i = 0; i < 200000; ++i)
            w.I32(i * 2654435761u >> 7);
        ASSERT_TRUE(w.Close());
    }
    std::string raw = kv2test::ReadFile(dir.File("damaged.bin"));
    ASSERT_GT(raw.size(), 4000u);
    // XOR with a value other than zero changes each of the 64 bytes. They lie in the middle, so
    // the gzip header and the first half of the data stay intact.
    for (size_t i = raw.size() / 2; i < raw.size() / 2 + 64; ++i)
        raw[i] = static_cast<char>(raw[i] ^ 0x5A);
    dir.Write("damaged.bin", raw);
    auto r = BinaryReader::OpenFile("damaged.bin");
    ASSERT_NE(r, nullptr);
    int32_t good = 0;
    // The limit is tested first, so nothing is read after the last number. Ok() comes after the
    // read because a failed read gives 0, which may happen to be the expected value.
    while (good < 200000 && r->I32() == static_cast<int32_t>(good * 2654435761u >> 7) && r->Ok())
        ++good;
    EXPECT_GT(good, 1000) << "the data before the damage reads";
    EXPECT_LT(good, 200000);
    // Damaged data can still decode to wrong numbers for a while. 400000 reads, twice the numbers
    // written, are enough to run into the failure.
    for (int i = 0; i < 400000 && r->Ok(); ++i)
        r->I32();
    EXPECT_TRUE(r->Failed());
    EXPECT_EQ(r->I32(), 0);
}
