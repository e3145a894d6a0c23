// Records written into an open file, the way the writers do it. Under ctest
// these check the file; check_common_case_syscalls.sh also runs them under
// strace with TORIN_RECORD_COUNT set to 0 and to 10000 and compares the
// system calls: the difference must be one write per record and nothing else
// that touches the file system.
#include <cstdlib>
#include <string>

#include "support/log_files_fixture.h"
#include "support/log_service_peer.h"

namespace {

using torin_test::LogFilesTest;

long RecordCount() {
    const char* text = std::getenv("TORIN_RECORD_COUNT");
    return text != nullptr ? std::strtol(text, nullptr, 10) : 10000;
}

class CommonCase : public LogFilesTest {
  protected:
    void WriteAndCheck(const std::string& name) {
        const std::string first = "first record, opens the file\n";
        const std::string line = "one more record of the same kind\n";
        ASSERT_TRUE(Record(torin_log::kKindLog, first));
        long count = RecordCount();
        for (long i = 0; i < count; ++i) ASSERT_TRUE(Record(torin_log::kKindLog, line)) << i;
        EXPECT_EQ(NameOf(torin_log::kKindLog), name);
        EXPECT_EQ(torin_log::LogServiceTestPeer::files(log_).log_file.load()->size,
                  static_cast<int64_t>(first.size() + line.size() * static_cast<size_t>(count)));
        EXPECT_EQ(ReadLog(name).size(), first.size() + line.size() * static_cast<size_t>(count));
    }
};

TEST_F(CommonCase, DateMode) {
    WriteAndCheck("2017-01-12-App-Svr-1-7.log");
}

TEST_F(CommonCase, PieceMode) {
    UsePieceMode(10, 52428800);
    WriteAndCheck("App-Svr-1-7_0.log");
}

}  // namespace
