// The log file objects: continuing files, positions, appending after reads,
// full disks, and the event-log report of a failed open.
#include "files/log_file.h"

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "support/event_log_capture.h"
#include "support/file_size_limit.h"
#include "support/log_file_peer.h"
#include "support/test_environment.h"

namespace {

using torin_log::CBaseLogFile;
using torin_log::CBizLogFile;
using torin_log::CLogFile;
using torin_test::EventLogCapture;
using torin_test::ReadFile;
using torin_test::WriteFile;

// Drives CLogFile through open, write, flush and close on real files in the scratch directory and
// compares the bytes on disk with what the object reports. Written bytes may wait in the stream's
// buffer, so the tests flush before they read a file back. The position is the file's size plus
// one while open and 0 while closed. Failures are provoked with a missing directory, a full device
// and a file-size limit, to check the return values, the size and the event-log entry.
class LogFileTest : public torin_test::ServiceTest {
  protected:
    std::string PathOf(const std::string& name) const { return scratch_.path() + "/" + name; }
};

// The event-log message begins with this number in brackets, so the expected texts are built from
// it.
int ThisProcessId() {
#ifdef _WIN32
    return _getpid();
#else
    return getpid();
#endif
}

// The system's error number for a path whose directory is missing.
#ifdef _WIN32
constexpr int kMissingDirectoryError = 3;  // ERROR_PATH_NOT_FOUND, from GetLastError
#else
constexpr int kMissingDirectoryError = ENOENT;
#endif

// Positions count from 1: a file of 300 bytes opens at 301, and ten more bytes move it to 311.
struct PositionCase {
    const char* name;
    // Optional, so that a missing file and an existing empty one are separate cases; both open at
    // position 1.
    std::optional<std::string> existing;  // content before the open; none: no file
    uint32_t after_open;
    uint32_t after_write;  // after writing "0123456789"
};

// googletest finds this overload by the argument's type and prints the name instead of the
// struct's raw bytes.
void PrintTo(const PositionCase& c, std::ostream* out) {
    *out << c.name;
}

// Takes WithParamInterface rather than TestWithParam, because the fixture already brings in
// ::testing::Test and a second copy of that base would be ambiguous.
class PositionTest : public LogFileTest, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(PositionTest, OpenContinuesTheFileAndWritesAppend) {
    const PositionCase& c = GetParam();
    std::string path = PathOf("a.log");
    if (c.existing) WriteFile(path, *c.existing);

    CLogFile file;
    // 0 means closed, which sets it apart from the 1 of an open empty file.
    EXPECT_EQ(file.GetPosition(), 0u);
    ASSERT_NE(file.Open(path.c_str()), nullptr);
    EXPECT_STREQ(file.GetPath(), path.c_str());
    EXPECT_EQ(file.GetPosition(), c.after_open);
    EXPECT_EQ(file.Write("0123456789", 10), 10);
    EXPECT_TRUE(file.Flush());
    EXPECT_EQ(file.GetPosition(), c.after_write);
    EXPECT_EQ(ReadFile(path), c.existing.value_or("") + "0123456789");

    EXPECT_TRUE(file.Close());
    EXPECT_EQ(file.GetPosition(), 0u);
    EXPECT_EQ(file.GetPath(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PositionTest,
    ::testing::Values(PositionCase{"NewFile", std::nullopt, 1, 11},
                      PositionCase{"EmptyFile", std::string(), 1, 11},
                      PositionCase{"FileOf300Bytes", std::string(300, 'x'), 301, 311}),
    [](const ::testing::TestParamInfo<PositionCase>& info) { return info.param.name; });

// Without a stream, Write reports 0 bytes, while Flush and Close count as successful because
// nothing is left to do. Closing twice is therefore allowed.
TEST_F(LogFileTest, ClosedObjectWritesNothingAndClosesCleanly) {
    CLogFile file;
    EXPECT_EQ(file.Write("abc", 3), 0);
    EXPECT_EQ(file.size, 0);
    EXPECT_TRUE(file.Flush());
    EXPECT_TRUE(file.Close());
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(file.GetPath(), nullptr);
    EXPECT_EQ(file.GetStream(), nullptr);
}

TEST_F(LogFileTest, ConstructorWithPathOpensTheFile) {
    std::string path = PathOf("b.log");
    WriteFile(path, "12345");
    CLogFile file(path.c_str());
    EXPECT_EQ(file.GetPosition(), 6u);
    EXPECT_EQ(file.Write("6", 1), 1);
    EXPECT_TRUE(file.Flush());
    EXPECT_EQ(ReadFile(path), "123456");
}

// C streams need a positioning call between a read and a following write. The test makes none
// after fread, so Write has to cope with a stream that was just read from, and the bytes must
// still go to the end and not to offset 3.
TEST_F(LogFileTest, WriteAfterTheStreamWasMovedLandsAtTheEnd) {
    std::string path = PathOf("c.biz");
    CLogFile file;
    ASSERT_NE(file.Open(path.c_str()), nullptr);
    ASSERT_EQ(file.Write("abcdef", 6), 6);
    ASSERT_TRUE(file.Flush());

    ASSERT_EQ(std::fseek(file.GetStream(), 1, SEEK_SET), 0);
    // One byte more than is read, so the zero that remains ends the string for the comparison.
    char read_back[3] = {};
    ASSERT_EQ(std::fread(read_back, 1, 2, file.GetStream()), 2u);
    EXPECT_STREQ(read_back, "bc");

    EXPECT_EQ(file.Write("XYZ", 3), 3);
    EXPECT_TRUE(file.Flush());
    EXPECT_EQ(ReadFile(path), "abcdefXYZ");
    // Six bytes and three more make nine, plus one.
    EXPECT_EQ(file.GetPosition(), 10u);
}

TEST_F(LogFileTest, ReopeningUnderTheSamePathContinues) {
    std::string path = PathOf("d.log");
    CLogFile file;
    ASSERT_NE(file.Open(path.c_str()), nullptr);
    ASSERT_EQ(file.Write("first", 5), 5);
    // Puts the five bytes on disk first, so the second Open finds them and starts at 6.
    ASSERT_TRUE(file.Flush());
    // Open with the object's own path text: it is copied before it is freed.
    ASSERT_NE(file.Open(file.GetPath()), nullptr);
    EXPECT_STREQ(file.GetPath(), path.c_str());
    EXPECT_EQ(file.GetPosition(), 6u);
}

#ifdef __linux__  // a full disk is a link to /dev/full, or a lowered file-size limit
// A file whose every write fails: the link stands for a full disk.
TEST_F(LogFileTest, FlushIntoAFullDiskReportsFailure) {
    std::string path = PathOf("full.log");
    // /dev/full can be opened, but writing to it fails with "no space left", so the error shows up
    // only after Open has succeeded.
    ASSERT_EQ(symlink("/dev/full", path.c_str()), 0);
    CLogFile file;
    ASSERT_NE(file.Open(path.c_str()), nullptr);
    std::string record(100, 'r');
    // Succeeds because 100 bytes fit the buffer; the device is first written to in Flush.
    EXPECT_EQ(file.Write(record.data(), 100), 100);
    EXPECT_FALSE(file.Flush());
    // The bytes are gone, the object is still open and its size is true.
    EXPECT_STREQ(file.GetPath(), path.c_str());
    EXPECT_EQ(file.size, 0);
    // A second round gives the same results, which shows that the failed flush did not leave the
    // object unusable.
    EXPECT_EQ(file.Write(record.data(), 100), 100);
    EXPECT_FALSE(file.Flush());
}

using torin_test::FileSizeLimit;

// A record that fits the stream's buffer fails at the flush; a larger one
// already in the write. Either way only the bytes that got out count.
TEST_F(LogFileTest, BytesOfAFailedWriteNeverReachALaterRecord) {
    for (int length : {300, 100000}) {
        SCOPED_TRACE(length);
        std::string path = PathOf("e" + std::to_string(length) + ".log");
        CLogFile file;
        ASSERT_NE(file.Open(path.c_str()), nullptr);
        {
            // The limit lasts for this block only, so the second record below is written without
            // it.
            FileSizeLimit limit(100);
            ASSERT_TRUE(limit.active());
            std::string first(static_cast<size_t>(length), 'A');
            // Which of the two calls fails depends on the length, so the test asks only that they
            // do not both report success.
            bool whole = file.Write(first.data(), length) == length;
            bool flushed = file.Flush();
            EXPECT_FALSE(whole && flushed);
        }
        // The first 100 bytes fitted under the limit and stay in the file; the rest of the record
        // is dropped and not kept for a later flush.
        EXPECT_EQ(file.size, 100);
        std::string second(50, 'B');
        EXPECT_EQ(file.Write(second.data(), 50), 50);
        EXPECT_TRUE(file.Flush());
        EXPECT_EQ(ReadFile(path), std::string(100, 'A') + second);
        // 100 bytes of the first record, 50 of the second, plus one.
        EXPECT_EQ(file.GetPosition(), 151u);
    }
}
#endif

TEST_F(LogFileTest, FailedOpensOfOneObjectMakeOneEventLogEntry) {
    EventLogCapture capture;
    std::string bad = PathOf("missing/x.log");
    std::string good = PathOf("good.log");
    CLogFile file;
    EXPECT_EQ(file.Open(bad.c_str()), nullptr);
    EXPECT_EQ(file.GetPath(), nullptr);
    EXPECT_EQ(file.GetPosition(), 0u);
    EXPECT_EQ(file.Open(bad.c_str()), nullptr);
    ASSERT_NE(file.Open(good.c_str()), nullptr);
    file.Close();
    EXPECT_EQ(file.Open(bad.c_str()), nullptr);
    // All three failures are counted although only the first was reported. The successful open in
    // between neither resets the count nor allows a second entry.
    EXPECT_EQ(torin_log::LogFileTestPeer::open_failures(file), 3u);

    auto entries = capture.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].source, "cvserver");
    EXPECT_TRUE(entries[0].error);
    std::string expected = "[" + std::to_string(ThisProcessId()) + "]open file[" + bad +
                           "] failed, return=" + std::to_string(kMissingDirectoryError) + "\n\n";
    EXPECT_EQ(entries[0].message, expected);

    // Every object reports its own first failure.
    CBaseLogFile other;
    EXPECT_EQ(other.Open(bad.c_str()), nullptr);
    EXPECT_EQ(capture.entries().size(), 2u);
}

TEST_F(LogFileTest, LongFailureTextIsCutTo354Characters) {
    EventLogCapture capture;
    // The 400 letters push the end of the text, error number included, beyond the cut, so it does
    // not matter which error the system gives for such a long name.
    std::string bad = PathOf("missing/" + std::string(400, 'n') + ".log");
    CLogFile file;
    EXPECT_EQ(file.Open(bad.c_str()), nullptr);
    auto entries = capture.entries();
    ASSERT_EQ(entries.size(), 1u);
    std::string text = "open file[" + bad;
    // The limit applies to the text after the bracketed process number. The cut also takes the
    // text's own line feed, so one "\n" ends the entry instead of two.
    std::string expected = "[" + std::to_string(ThisProcessId()) + "]" + text.substr(0, 354) + "\n";
    EXPECT_EQ(entries[0].message, expected);
}

// One kind of log file with a function that makes it. Each returns a new object as a CLogFile
// pointer, and the caller owns it.
struct ConstructionCase {
    const char* name;
    std::function<CLogFile*()> make;
};

void PrintTo(const ConstructionCase& c, std::ostream* out) {
    *out << c.name;
}

class ConstructionTest : public ::testing::TestWithParam<ConstructionCase> {};

// The same checks run on all three classes through the base pointer: a new object has no path, no
// stream, position 0 and no counted failures.
TEST_P(ConstructionTest, StartsClosed) {
    std::unique_ptr<CLogFile> file(GetParam().make());
    EXPECT_EQ(file->GetPath(), nullptr);
    EXPECT_EQ(file->GetStream(), nullptr);
    EXPECT_EQ(file->GetPosition(), 0u);
    EXPECT_EQ(torin_log::LogFileTestPeer::open_failures(*file), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ConstructionTest,
    ::testing::Values(ConstructionCase{"Plain", [] { return new CLogFile; }},
                      ConstructionCase{"Base", [] { return new CBaseLogFile; }},
                      ConstructionCase{"Biz", [] { return new CBizLogFile; }}),
    [](const ::testing::TestParamInfo<ConstructionCase>& info) { return info.param.name; });

}  // namespace
