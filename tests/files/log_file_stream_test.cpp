// Writing through a log file object: a record of any length the writers
// make reaches the file in one piece at Flush (one write call), bytes still
// buffered go out before a longer block, and the file is not handed down to child
// processes.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#endif

#include <cstdio>
#include <string>

#include "files/log_file.h"
#include "support/test_environment.h"

namespace {

using torin_log::CLogFile;
using torin_test::ReadFile;

class LogFileStream : public torin_test::ServiceTest {
  protected:
    std::string PathOf(const std::string& name) const { return scratch_.path() + "/" + name; }
};

TEST_F(LogFileStream, RecordsUpToTheLongestStayWholeUntilFlush) {
    // The longest event record, the longest error record, and sizes around
    // the usual stream buffer of 4096 bytes.
    const size_t sizes[] = {331, 4095, 4096, 4097, 8095, 19999};
    const std::string path = PathOf("records.log");
    CLogFile file;
    ASSERT_NE(file.Open(path.c_str()), nullptr);
    size_t on_disk = 0;
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        const std::string record = std::string(size - 1, static_cast<char>('a' + size % 26)) + "\n";
        ASSERT_EQ(file.Write(record.data(), static_cast<int>(record.size())),
                  static_cast<int>(record.size()));
        // Nothing of it has reached the file before Flush, so Flush hands
        // it over in one call.
        EXPECT_EQ(ReadFile(path).size(), on_disk);
        ASSERT_TRUE(file.Flush());
        on_disk += size;
        EXPECT_EQ(ReadFile(path).size(), on_disk);
        EXPECT_EQ(ReadFile(path).substr(on_disk - size), record);
    }
}

TEST_F(LogFileStream, ReopenedObjectKeepsItsLargeBuffer) {
    const std::string first = PathOf("first.log");
    const std::string second = PathOf("second.log");
    CLogFile file;
    ASSERT_NE(file.Open(first.c_str()), nullptr);
    ASSERT_TRUE(file.Close());
    ASSERT_NE(file.Open(second.c_str()), nullptr);
    const std::string record(8094, 'r');
    ASSERT_EQ(file.Write((record + "\n").data(), 8095), 8095);
    EXPECT_EQ(ReadFile(second).size(), 0u);
    ASSERT_TRUE(file.Flush());
    EXPECT_EQ(ReadFile(second), record + "\n");
}

TEST_F(LogFileStream, LongerBlocksGoOutAtOnceAfterWhatIsBuffered) {
    const std::string path = PathOf("blocks.bin");
    CLogFile file;
    ASSERT_NE(file.Open(path.c_str()), nullptr);
    ASSERT_EQ(file.Write("head", 4), 4);
    const std::string block(40000, 'b');
    ASSERT_EQ(file.Write(block.data(), 40000), 40000);
    // The buffered bytes went first, then the block.
    EXPECT_EQ(ReadFile(path), "head" + block);
    ASSERT_EQ(file.Write("tail", 4), 4);
    EXPECT_EQ(file.GetPosition(), 40009u);
    ASSERT_TRUE(file.Flush());
    EXPECT_EQ(ReadFile(path), "head" + block + "tail");
    ASSERT_EQ(file.Write("!", 1), 1);
    ASSERT_TRUE(file.Flush());
    EXPECT_EQ(ReadFile(path), "head" + block + "tail!");
}

#ifndef _WIN32
TEST_F(LogFileStream, DescriptorIsClosedInChildPrograms) {
    const std::string path = PathOf("inherited.log");
    CLogFile file;
    ASSERT_NE(file.Open(path.c_str()), nullptr);
    const int flags = fcntl(fileno(file.GetStream()), F_GETFD);
    ASSERT_NE(flags, -1);
    EXPECT_NE(flags & FD_CLOEXEC, 0);
    // Still appending and readable, as "ab+" is.
    const int status = fcntl(fileno(file.GetStream()), F_GETFL);
    EXPECT_NE(status & O_APPEND, 0);
    EXPECT_EQ(status & O_ACCMODE, O_RDWR);
}
#endif

}  // namespace
