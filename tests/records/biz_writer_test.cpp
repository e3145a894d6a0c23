// Business error records (".biz" with their packets in ".bin") and business
// exception records (".bizx" or the main log) through the files.
#include <gtest/gtest.h>
#ifdef __linux__
#include <unistd.h>
#endif

#include <string>

#include "records/record_layout.h"
#include "support/log_service_peer.h"
#include "support/no_bytes_packet.h"
#include "support/record_fields.h"
#include "support/writer_fixture.h"
#include "torin_packets/packets.h"

namespace {

using torin_packets::MemoryRequestPacket;
using torin_test::WriterTest;

// The texts are string literals, so the pointers in the returned copy stay valid.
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

// Expected records come from the same layout function the writer's records are compared with, so
// these tests check the values the writer fills in; the exact bytes of the layout are tested
// separately.
class BizErrorWriter : public WriterTest {
  protected:
    // The record of Info() with what the writer adds: the application name,
    // the packet's function id, the packet file and the packet's place in it.
    std::string Expected(const std::string& packet_file, int function_id, int location,
                         int length) {
        // Kept in a local because the fields hold only a pointer to it, which must stay valid
        // until the record is laid out.
        const BizErrorInfo info = Info();
        torin_log::BizErrorFields fields{};
        fields.info = &info;
        fields.app_name = torin_test::kWriterAppName;
        fields.function_id = function_id;
        fields.packet_file = packet_file.c_str();
        fields.packet_location = location;
        fields.packet_length = length;
        return torin_test::LaidOut(torin_log::LayOutBizError, fields);
    }
};

// Places in the packet file count from 1: the first ten-byte packet is at 1, the second at 1 + 10
// = 11. Without a packet the function id, place and length are 0, but the record still names the
// packet file.
TEST_F(BizErrorWriter, WithAndWithoutPacket) {
    BizErrorInfo info = Info();
    MemoryRequestPacket packet("0123456789", 300);
    EXPECT_EQ(log_->WriteBizError(nullptr, &info), 1);
    EXPECT_EQ(log_->WriteBizError(&packet, &info), 1);
    EXPECT_EQ(log_->WriteBizError(&packet, &info), 1);
    // Packets are appended with nothing between them, so a record's place and length are what
    // separates one from the next.
    EXPECT_EQ(Read(".bin"), "01234567890123456789");
    EXPECT_EQ(Read(".biz"), Expected(PathOf(".bin"), 0, 0, 0) +
                                Expected(PathOf(".bin"), 300, 1, 10) +
                                Expected(PathOf(".bin"), 300, 11, 10));
}

// The packet reports a length of 9 but supplies no bytes. The record keeps that length, while
// place 0 says that nothing of it is in the packet file.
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
    // Not even the directory exists, so the missing info is noticed before any file is prepared.
    EXPECT_FALSE(torin_test::FileExists(scratch_.path() + "/log"));
}

#ifdef __linux__  // a full disk is a link to /dev/full
TEST_F(BizErrorWriter, FullErrorLogIsNotSuccess) {
    // The directory and the link must be in place before the first write, so that the writer opens
    // the link instead of creating a file.
    ASSERT_TRUE(torin_test::MakeDirectory(scratch_.path() + "/log"));
    ASSERT_EQ(symlink("/dev/full", PathOf(".biz").c_str()), 0);
    BizErrorInfo info = Info();
    // /dev/full can be opened but refuses every write for lack of space, so the result 0 comes
    // from the failed write.
    EXPECT_EQ(log_->WriteBizError(nullptr, &info), 0);
}
#endif

// FieldsOf takes its arguments in the order of WriteBizException, so a test can give both the same
// list and compare the results.
class BizExceptionWriter : public WriterTest {
  protected:
    // The fields of a business exception written with these arguments, with
    // the application name the writer adds.
    static torin_log::BizExceptionFields FieldsOf(int level, const char* location, int err_no,
                                                  const char* err_info, int sys_err_no,
                                                  const char* sys_err_info, int function_id) {
        torin_log::BizExceptionFields fields{};
        fields.level = level;
        fields.location = location;
        fields.err_no = err_no;
        fields.err_info = err_info;
        fields.sys_err_no = sys_err_no;
        fields.sys_err_info = sys_err_info;
        fields.function_id = function_id;
        fields.app_name = torin_test::kWriterAppName;
        return fields;
    }
};

// Level 12 has no name and is shown as Unknown, yet the record is written and the call returns 1.
TEST_F(BizExceptionWriter, OwnFormWithUnknownLevelAbove6) {
    EXPECT_EQ(log_->WriteBizException(12, "Pay::Commit", 12, "refused", 104, "reset\nby peer", 300),
              1);
    // Null texts are accepted in all three places and do not stop the record.
    EXPECT_EQ(log_->WriteBizException(2, nullptr, 0, nullptr, 0, nullptr, 0), 1);
    const auto given = FieldsOf(12, "Pay::Commit", 12, "refused", 104, "reset\nby peer", 300);
    const auto empty = FieldsOf(2, nullptr, 0, nullptr, 0, nullptr, 0);
    const std::string written = Read(".bizx");
    EXPECT_EQ(written, torin_test::LaidOut(torin_log::LayOutBizException, given) +
                           torin_test::LaidOut(torin_log::LayOutBizException, empty));
    // The lines no layout test shows for this form.
    EXPECT_NE(written.find("            level           = Unknown\n"), std::string::npos);
    // The second line is indented by 30 spaces, the width of this form's label column, so it lines
    // up under the text above.
    EXPECT_NE(written.find("            System errinfo  = reset\n"
                           "                              by peer\n"),
              std::string::npos);
    EXPECT_FALSE(Exists(".log"));
}

TEST_F(BizExceptionWriter, EventFormInTheMainLog) {
    torin_log::LogServiceTestPeer::settings(log_).add_biz_ex_to_log.store(true);
    EXPECT_EQ(log_->WriteBizException(5, "Pay::Commit", 12, nullptr, 104, "reset by peer", 300), 1);
    const auto given = FieldsOf(5, "Pay::Commit", 12, nullptr, 104, "reset by peer", 300);
    EXPECT_EQ(Read(".log"), torin_test::LaidOut(torin_log::LayOutBizExceptionEvent, given));
    EXPECT_FALSE(Exists(".bizx"));
    for (int level = 0; level < 7; ++level)
        EXPECT_EQ(torin_log::LogServiceTestPeer::counters(log_).event_counts[0][level].load(), 0);
}

}  // namespace
