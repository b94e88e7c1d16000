#include "Platform/Stream.h"
#include "support/TestSupport.h"

#include <cstring>
#include <gtest/gtest.h>

using Platform::BinaryReader;
using Platform::BinaryWriter;

namespace {
std::vector<uint8_t> Bytes(std::initializer_list<int> v) {
    std::vector<uint8_t> out;
    for (int b : v)
        out.push_back(static_cast<uint8_t>(b));
    return out;
}
} // namespace

TEST(BinaryReader, ReadsLittleEndianWidths) {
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
    EXPECT_EQ(r.I32(), 0);
    EXPECT_TRUE(r.Failed());
    EXPECT_EQ(r.U8(), 0); // the bytes that were there are not delivered after the failure
    EXPECT_TRUE(r.Failed());
}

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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BinaryReader r = BinaryReader::FromMemory(c.bytes.data(), c.bytes.size());
        std::string s = "old";
        bool ok = c.form == 2 ? r.CountedString(s, c.maxLength) : r.String(s, c.maxLength, c.form == 0);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(r.Ok(), c.ok);
        EXPECT_EQ(s, c.value);
        EXPECT_EQ(r.Position(), c.consumed);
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
    dir.Write("Data/.keep", "");
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed);
        auto w = BinaryWriter::CreateFile("data/out.bin", compressed);
        ASSERT_NE(w, nullptr);
        w->I32(-7);
        w->String("Strasse");
        w->CountedString("");
        w->FixedString("F101", 21);
        ASSERT_TRUE(w->Close());
        std::string raw = kv2test::ReadFile(dir.File("Data/out.bin"));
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

TEST(BinaryWriter, AFailedSaveKeepsTheOldFile) {
    kv2test::TempDir dir;
    kv2test::ScopedCurrentDir cd(dir.Path());
    dir.Write("save.ksg", "old contents");
    {
        Platform::GzOutput out;
        ASSERT_TRUE(out.Open("save.ksg", true, true));
        out.Write("new", 3);
        out.Abort();
    }
    EXPECT_EQ(kv2test::ReadFile(dir.File("save.ksg")), "old contents");
    EXPECT_FALSE(kv2test::FileExistsNative(dir.File("save.ksg.tmp")));
    auto w = BinaryWriter::CreateFile("save.ksg", false);
    w->I32(9);
    ASSERT_TRUE(w->Close());
    EXPECT_EQ(kv2test::ReadFile(dir.File("save.ksg")).size(), 4u);
}
