// The permission bits of the files and the log directory the service
// creates, and the "file_mode" text that sets them.
#include "files/file_mode.h"

#include <gtest/gtest.h>

#include <string>

#include "support/log_files_fixture.h"
#include "support/log_service_peer.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/types.h>
#endif

namespace {

using torin_test::LogFilesTest;

TEST(FileMode, ReadsOctalTextUpTo0777AndRefusesTheRest) {
    struct Case {
        const char* text;
        bool read;
        uint32_t mode;
    } cases[] = {
        {"0640", true, 0640}, {"640", true, 0640}, {"0600", true, 0600}, {"0", true, 0},
        {"0777", true, 0777}, {"1777", false, 0},  {"0648", false, 0},   {"", false, 0},
        {" 0640", false, 0},  {"0640 ", false, 0}, {"-640", false, 0},   {"00640", false, 0},
        {"0x1a0", false, 0},  {nullptr, false, 0},
    };
    for (const Case& c : cases) {
        uint32_t mode = 01234;  // kept unless the text is read
        EXPECT_EQ(torin_log::ReadFileMode(c.text, &mode), c.read) << (c.text ? c.text : "(null)");
        EXPECT_EQ(mode, c.read ? c.mode : 01234u) << (c.text ? c.text : "(null)");
    }
}

TEST(FileMode, TheDirectoryIsSearchableByEveryClassThatMayRead) {
    EXPECT_EQ(torin_log::DirectoryModeFor(0640), 0750u);
    EXPECT_EQ(torin_log::DirectoryModeFor(0600), 0700u);
    EXPECT_EQ(torin_log::DirectoryModeFor(0644), 0755u);
    EXPECT_EQ(torin_log::DirectoryModeFor(0660), 0770u);
    EXPECT_EQ(torin_log::DirectoryModeFor(0200), 0200u) << "write alone gives no search";
}

#ifndef _WIN32

// Under a umask of 0, so that the bits seen are the service's own.
class CreatedModes : public LogFilesTest {
  protected:
    void SetUp() override { old_umask_ = umask(0); }
    void TearDown() override { umask(old_umask_); }

    static uint32_t ModeOf(const std::string& path) {
        struct stat info {};
        if (stat(path.c_str(), &info) != 0) return 01000000;  // missing
        return info.st_mode & 07777;
    }

    // Writes one record of every kind; the modes of the log directory and
    // of each file written.
    void ExpectModes(uint32_t file_mode, uint32_t directory_mode) {
        for (int kind = 0; kind < torin_log::kFileKindCount; ++kind) {
            SCOPED_TRACE(kind);
            ASSERT_TRUE(Record(kind, "[2017-01-12 09:05:07]\nrecord\n"));
            EXPECT_EQ(ModeOf(LogPath(NameOf(kind))), file_mode);
        }
        EXPECT_EQ(ModeOf(scratch_.path() + "/log"), directory_mode);
    }

    mode_t old_umask_ = 0;
};

TEST_F(CreatedModes, FilesAreForTheOwnerAndTheGroupByDefault) {
    ExpectModes(0640, 0750);
}

TEST_F(CreatedModes, TheConfiguredModeIsGivenToEveryFileAndTheDirectory) {
    torin_log::LogServiceTestPeer::settings(log_).file_mode.store(0600);
    ExpectModes(0600, 0700);
}

TEST_F(CreatedModes, AFileThatIsThereKeepsItsMode) {
    torin_log::LogServiceTestPeer::settings(log_).file_mode.store(0600);
    ASSERT_TRUE(Record(torin_log::kKindLog, "[2017-01-12 09:05:07]\nfirst\n"));
    const std::string path = LogPath(NameOf(torin_log::kKindLog));
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    // A reopen (a restart of the service) continues the file as it is.
    torin_log::LogServiceTestPeer::files(log_).FileOfKind(torin_log::kKindLog)->Close();
    ASSERT_TRUE(Record(torin_log::kKindLog, "[2017-01-12 09:05:08]\nsecond\n"));
    EXPECT_EQ(ModeOf(path), 0644u);
}

TEST_F(CreatedModes, TheUmaskStillTakesBitsAway) {
    umask(077);
    torin_log::LogServiceTestPeer::settings(log_).file_mode.store(0660);
    ExpectModes(0600, 0700);
}

#endif

}  // namespace
