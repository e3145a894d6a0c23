// A fetched record's packet: read from the packet file its "File Name"
// names, only when that is one of this service's packet files in its log
// directory, and never more than the file holds.
#include "query/packet_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/test_environment.h"

namespace {

// A record's packet comes from the packet file its "File Name" names, only
// when that is one of this service's packet files in its log directory.
class RecordPacketTest : public torin_test::ServiceTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(torin_test::MakeDirectory("log"));
        path_ = scratch_.LogPath("App_3.bin");
        torin_test::WriteFile(path_, "ABCDEFGHIJ");
    }
    std::string Read(const std::string& path, int32_t location, int32_t length) {
        torin_log::RecordPacket packet;
        packet.Read(path.c_str(), "App", location, length);
        return std::string(packet.bytes(), static_cast<size_t>(packet.length()));
    }
    std::string path_;
};

TEST_F(RecordPacketTest, ReadsThePacketAtItsLocationUpToTheFilesEnd) {
    struct Case {
        int32_t location, length;
        std::string expected;
    } cases[] = {
        {1, 5, "ABCDE"},
        {6, 5, "FGHIJ"},
        {8, 5, "HIJ"},
        {10, 5, "J"},
        {11, 5, ""},
        {0, 5, ""},
        {-3, 5, ""},
        {1, 0, ""},
        {1, -1, ""},
        {1, INT32_MAX, "ABCDEFGHIJ"},
        {INT32_MAX, INT32_MAX, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Read(path_, c.location, c.length), c.expected) << c.location << "," << c.length;
    }
}

TEST_F(RecordPacketTest, OnlyThisServicesPacketFilesInItsLogDirectoryAreRead) {
    const std::string log = scratch_.LogPath("");
    for (const char* name : {"2017-01-12-App.bin", "2017-01-12-App_9-5-7.bin", "App_0.bin"}) {
        torin_test::WriteFile(log + name, "packet");
        EXPECT_EQ(Read(log + name, 1, 6), "packet") << name;
    }
    ASSERT_TRUE(torin_test::MakeDirectory("log/sub"));
    for (const std::string& path :
         {log + "App_3.biz", log + "Other_3.bin", log + "App_3.bin.old", log + "App_x.bin",
          log + "2017-1-12-App.bin", log + "sub/App_3.bin", log + "../log/App_3.bin",
          scratch_.path() + "/App_3.bin", std::string("App_3.bin"), std::string("")}) {
        torin_test::WriteFile(path.empty() ? "unused" : path, "other");
        EXPECT_EQ(Read(path, 1, 5), "") << path;
    }
    EXPECT_EQ(Read(log + "App_4.bin", 1, 5), "");  // not there
}

TEST_F(RecordPacketTest, ANameOfOursThatIsNoRegularFileGivesNothing) {
    ASSERT_TRUE(torin_test::MakeDirectory(scratch_.LogPath("App_5.bin")));
    EXPECT_EQ(Read(scratch_.LogPath("App_5.bin"), 1, 5), "");
}

}  // namespace
