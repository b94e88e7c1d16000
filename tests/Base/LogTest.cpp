/*
 * Checks what reaches the log file, a message box and the quit flag for reports of different
 * severity, and how the unpacked size of a file is found. The log goes to the current directory,
 * so each test works in a temporary one and reads the file back. Message boxes are captured
 * instead of shown, and the message queue is reset around the tests because a posted quit would
 * otherwise be seen by the next one.
 */
#include "Base/Log.h"
#include "Platform/Messages.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <zlib.h>

using kv2test::TempDir;

class LogTest : public ::testing::Test {
protected:
    void SetUp() override { Platform::ResetMessageQueue(); }
    void TearDown() override { Platform::ResetMessageQueue(); }
    std::string LogText() const { return kv2test::ReadFile(dir.File(kLogFileName)); }
    TempDir dir;
    // Declared after dir, since it needs its path; members are destroyed in reverse, so it goes
    // before the directory does.
    kv2test::ScopedCurrentDir cd{dir.Path()};
    kv2test::MessageBoxCapture boxes;
};

TEST_F(LogTest, OnlyLevelZeroIsWritten) {
    Log(1, "debug %d", 1);
    // A dropped message doesn't even create the file.
    EXPECT_FALSE(kv2test::FileExistsNative(dir.File(kLogFileName)));
    Log(0, "Init %s", "BankMgr");
    LogAt(0, "src/Base/Block.cpp", 12, "frame %d", 3);
    LogAt(1, "src/Base/Block.cpp", 13, "dropped");
    // LogAt puts the file name without its directories and the number in front of the text.
    EXPECT_EQ(LogText(), "Init BankMgr\nBlock.cpp(12): frame 3\n");
}

struct SeverityCase {
    bool viaReportError;
    int severity;
    bool logged;
    bool boxed;
    bool quits;
};

TEST_F(LogTest, SeveritiesDecideBoxLogAndQuit) {
    // Severity 1 is the one that quits. Severity 3 is silent in ReportError, but ShowWarning still
    // logs and shows it.
    const SeverityCase cases[] = {
        {true, 0, true, true, false},  {true, 1, true, true, true},   {true, 3, false, false, false},
        {true, 7, true, true, false},  {false, 0, true, true, false}, {false, 1, true, true, true},
        {false, 3, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.viaReportError ? "ReportError " : "ShowWarning ") << c.severity);
        // A quit posted by the previous case would make QuitPosted true for this one.
        Platform::ResetMessageQueue();
        kv2test::MessageBoxCapture capture;
        // The log grows from case to case, so only what is added behind the old length is
        // compared.
        std::string before = LogText();
        if (c.viaReportError)
            ReportError("src/main", 1254, c.severity, "Error %s", "Initializing Direct3D");
        else
            ShowWarning(c.severity, "Error %s", "Initializing Direct3D");
        std::string expected =
            c.viaReportError ? "src/main(1254): Error Initializing Direct3D" : "Error Initializing Direct3D";
        std::string added = LogText().substr(before.size());
        // The "Warning: " prefix and the line feed belong to the log; the box gets the bare text.
        EXPECT_EQ(added, c.logged ? "Warning: " + expected + "\n" : "");
        ASSERT_EQ(capture.boxes.size(), c.boxed ? 1u : 0u);
        if (c.boxed) {
            EXPECT_EQ(capture.boxes[0].caption, kWarningCaption);
            EXPECT_EQ(capture.boxes[0].text, expected);
        }
        EXPECT_EQ(Platform::QuitPosted(), c.quits);
    }
}

TEST_F(LogTest, LongReportsAreCutNotOverrun) {
    std::string huge(5000, 'x');
    ReportError("src/Game/TypeHolder", 1, 0, "%s", huge.c_str());
    std::string text = LogText();
    ASSERT_FALSE(text.empty());
    // The log line, prefix included, stays within the limit, plus one for the line feed; the box
    // text fills the limit exactly.
    EXPECT_LE(text.size(), static_cast<size_t>(kReportTextMax) + 1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text.size(), static_cast<size_t>(kReportTextMax));
}

TEST_F(LogTest, DeleteLogFileRemovesThePreviousRun) {
    Log(0, "old");
    DeleteLogFile();
    EXPECT_FALSE(kv2test::FileExistsNative(dir.File(kLogFileName)));
}

TEST(UnpackedFileSize, PlainGzipMissingEmptyAndDamaged) {
    TempDir dir;
    kv2test::ScopedCurrentDir cd(dir.Path());
    std::string payload(200000, '\0');
    // The pattern repeats every 251 bytes, so it packs well and the packed file is sure to be
    // smaller.
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<char>((i * 7) % 251);
    dir.Write("plain.bin", payload);
    {
        gzFile gz = gzopen(dir.File("packed.bin").c_str(), "wb9");
        gzwrite(gz, payload.data(), static_cast<unsigned>(payload.size()));
        gzclose(gz);
    }
    std::string packed = kv2test::ReadFile(dir.File("packed.bin"));
    // If both sizes were equal, the checks below couldn't tell the unpacked size from the size on
    // disk.
    ASSERT_LT(packed.size(), payload.size());
    dir.Write("empty.bin", "");
    // Damaged: the check sum at the end is wrong. 200000 bytes are three whole reads of 65535 and
    // 3395 more; the fourth read meets the bad check sum and fails.
    std::string damaged = packed;
    // A gzip file ends with four bytes of check sum and four of length, so this flips the first
    // byte of the check sum and leaves the data intact.
    damaged[damaged.size() - 8] = static_cast<char>(damaged[damaged.size() - 8] ^ 0xFF);
    dir.Write("damaged.bin", damaged);

    EXPECT_EQ(GetUnpackedFileSize("plain.bin"), 200000);
    EXPECT_EQ(GetUnpackedFileSize("PACKED.BIN"), 200000);
    // Missing, empty and null all give 0, so a caller can't tell them apart by the result.
    EXPECT_EQ(GetUnpackedFileSize("missing.bin"), 0);
    EXPECT_EQ(GetUnpackedFileSize("empty.bin"), 0);
    // The bytes counted before the failing read are returned, 196605 of 200000, and not an error
    // value.
    EXPECT_EQ(GetUnpackedFileSize("damaged.bin"), 3 * 65535);
    EXPECT_EQ(GetUnpackedFileSize(nullptr), 0);
}
