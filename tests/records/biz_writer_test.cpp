// Business error records (".biz" with their packets in ".bin") and business
// exception records (".bizx" or the main log) through the files.
#include <gtest/gtest.h>
#ifdef __linux__
#include <unistd.h>
#endif

#include <string>

#include "support/no_bytes_packet.h"
#include "support/writer_fixture.h"
#include "torin_packets/packets.h"

namespace {

using torin_packets::MemoryRequestPacket;
using torin_test::WriterTest;

BizErrorInfo Info() {
    BizErrorInfo info{};
    info.company_errid = "C-0001";
    info.location = "Order::Check";
    info.error_code = "E42";
    info.biz_errno = 5;
    info.biz_errinfo = "limit exceeded";
    info.biz_errextinfo = "account 77";
    info.plat_code = "P9";
    info.plat_info = "line one\nline two";
    return info;
}

class BizErrorWriter : public WriterTest {
  protected:
    std::string Expected(const std::string& packet_file, int function_id, int location,
                         int length) {
        return "[2017-01-12 09:05:07]\n"
               "\t\t\t\tCompany errid    = C-0001\n"
               "\t\t\t\tBiz errno        = 5\n"
               "\t\t\t\tError Code\t\t = E42\n"
               "\t\t\t\tBiz errinfo      = limit exceeded\n"
               "\t\t\t\tBiz errextinfo   = account 77\n"
               "\t\t\t\tPlat Code        = P9\n"
               "\t\t\t\tPlat Info\t\t = line one line two\n"
               "\t\t\t\tLocation         = {App-Svr-1-7}::Order::Check\n"
               "\t\t\t\tFunction ID      = " +
               std::to_string(function_id) +
               "\n"
               "\t\t\t\tFile Name        = " +
               packet_file +
               "\n"
               "\t\t\t\tPacket Location  = " +
               std::to_string(location) +
               "\n"
               "\t\t\t\tPacket Length    = " +
               std::to_string(length) + "\n";
    }
};

TEST_F(BizErrorWriter, WithAndWithoutPacket) {
    BizErrorInfo info = Info();
    MemoryRequestPacket packet("0123456789", 300);
    EXPECT_EQ(log_->WriteBizError(nullptr, &info), 1);
    EXPECT_EQ(log_->WriteBizError(&packet, &info), 1);
    EXPECT_EQ(log_->WriteBizError(&packet, &info), 1);
    EXPECT_EQ(Read(".bin"), "01234567890123456789");
    EXPECT_EQ(Read(".biz"), Expected(PathOf(".bin"), 0, 0, 0) +
                                Expected(PathOf(".bin"), 300, 1, 10) +
                                Expected(PathOf(".bin"), 300, 11, 10));
}

TEST_F(BizErrorWriter, PacketWithoutBytesShowsItsCountAndNoPlace) {
    BizErrorInfo info = Info();
    torin_test::NoBytesPacket packet(301, 9);
    EXPECT_EQ(log_->WriteBizError(&packet, &info), 1);
    EXPECT_EQ(Read(".bin"), "");
    EXPECT_EQ(Read(".biz"), Expected(PathOf(".bin"), 301, 0, 9));
}

TEST_F(BizErrorWriter, WithoutInfoNothing) {
    MemoryRequestPacket packet("0123456789", 300);
    EXPECT_EQ(log_->WriteBizError(&packet, nullptr), 0);
    EXPECT_FALSE(torin_test::FileExists(scratch_.path() + "/log"));
}

#ifdef __linux__  // a full disk is a link to /dev/full
TEST_F(BizErrorWriter, FullErrorLogIsNotSuccess) {
    ASSERT_TRUE(torin_test::MakeDirectory(scratch_.path() + "/log"));
    ASSERT_EQ(symlink("/dev/full", PathOf(".biz").c_str()), 0);
    BizErrorInfo info = Info();
    EXPECT_EQ(log_->WriteBizError(nullptr, &info), 0);
}
#endif

class BizExceptionWriter : public WriterTest {};

TEST_F(BizExceptionWriter, OwnFormWithUnknownLevelAbove6) {
    EXPECT_EQ(log_->WriteBizException(12, "Pay::Commit", 12, "refused", 104, "reset\nby peer", 300),
              1);
    EXPECT_EQ(log_->WriteBizException(2, nullptr, 0, nullptr, 0, nullptr, 0), 1);
    EXPECT_EQ(Read(".bizx"),
              "[2017-01-12 09:05:07]\n"
              "            level           = Unknown\n"
              "            Error no        = 12\n"
              "            Error info      = refused\n"
              "            System errno    = 104\n"
              "            System errinfo  = reset\n"
              "                              by peer\n"
              "            Location        = {App-Svr-1-7}::Pay::Commit\n"
              "            Function ID     = 300\n"
              "[2017-01-12 09:05:07]\n"
              "            level           = Warning\n"
              "            Error no        = 0\n"
              "            Error info      = \n"
              "            System errno    = 0\n"
              "            System errinfo  = \n"
              "            Location        = {App-Svr-1-7}::\n"
              "            Function ID     = 0\n");
    EXPECT_FALSE(Exists(".log"));
}

TEST_F(BizExceptionWriter, EventFormInTheMainLog) {
    log_->settings.add_biz_ex_to_log.store(true);
    EXPECT_EQ(log_->WriteBizException(5, "Pay::Commit", 12, nullptr, 104, "reset by peer", 300), 1);
    EXPECT_EQ(Read(".log"),
              "[2017-01-12 09:05:07]\n"
              "            ID          = 4\n"
              "            Description = [12]\n"
              "            Level       = ImportantEvent\n"
              "            Module      = QXA\n"
              "            Location    = {App-Svr-1-7}::Pay::Commit\n"
              "            Effect      = Function ID[300]\n"
              "            Strategy    = \n"
              "            Message     = reset by peer[104]\n");
    EXPECT_FALSE(Exists(".bizx"));
    for (int level = 0; level < 7; ++level)
        EXPECT_EQ(log_->counters.event_counts[0][level].load(), 0);
}

}  // namespace
