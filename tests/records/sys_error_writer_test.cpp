// System error records through the files: the packet to ".bin", the record
// to ".biz", and what is refused.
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

// Writes through the service and compares the files with records laid out by LayOutSysError
// itself. These tests therefore check the values, the positions and the order of the records,
// while the spelling of the labels is not checked against literals here.
class SysErrorWriter : public WriterTest {
  protected:
    // The record of the fields Write passes, with what the writer adds: the
    // application name, the packet file and the packet's place in it.
    std::string Expected(const char* err_info, int packet_location, int packet_length,
                         int function_id = 100) {
        // Kept in a named string because fields holds only a pointer to it, which must stay valid
        // until LaidOut has returned.
        const std::string packet_file = PathOf(".bin");
        torin_log::SysErrorFields fields{};
        fields.err_no = 12;
        fields.err_info = err_info;
        fields.sys_err_no = 28;
        fields.sys_err_info = "No space left on device";
        fields.app_name = torin_test::kWriterAppName;
        fields.location = "Writer::Flush";
        fields.function_id = function_id;
        fields.packet_file = packet_file.c_str();
        fields.packet_location = packet_location;
        fields.packet_length = packet_length;
        return torin_test::LaidOut(torin_log::LayOutSysError, fields);
    }
    // The length is separate from the packet's size so that a test can pass zero or a negative
    // one. The other arguments are repeated in Expected, so a change to one must be made in both.
    int Write(const std::string& packet, int length, const char* err_info = "disk full") {
        return log_->WriteSysErrorData(packet.data(), length, 100, "Writer::Flush", 12, err_info,
                                       28, "No space left on device");
    }
};

// Positions count from 1: the first packet fills bytes 1 to 100 of ".bin", so the second starts at
// 101.
TEST_F(SysErrorWriter, PacketThenRecordWithItsPosition) {
    const std::string first(100, 'P');
    EXPECT_EQ(Write(first, 100, "disk\r\nfull"), 1);
    EXPECT_EQ(Write("HELLO", 5), 1);
    EXPECT_EQ(Read(".bin"), first + "HELLO");
    EXPECT_EQ(Read(".biz"), Expected("disk\r\nfull", 1, 100) + Expected("disk full", 101, 5));
}

// With 3 bytes in ".bin", an empty packet is given position 4, where the next byte would go. A
// negative length is recorded as it is, with position 0. Both calls still return 1 and add a
// record, but no packet bytes.
TEST_F(SysErrorWriter, EmptyPacketPointsAfterTheFileAndNegativeLengthReadsNothing) {
    EXPECT_EQ(Write("abc", 3), 1);
    EXPECT_EQ(Write("xyz", 0), 1);
    EXPECT_EQ(Write("xyz", -3), 1);
    EXPECT_EQ(Read(".bin"), "abc");
    EXPECT_EQ(Read(".biz"), Expected("disk full", 1, 3) + Expected("disk full", 4, 0) +
                                Expected("disk full", 0, -3));
}

TEST_F(SysErrorWriter, MissingRequiredArgumentsWriteNothing) {
    const char bytes[] = "PKT";
    // Each case has exactly one null pointer, so a refusal can be put down to that argument alone.
    struct Case {
        const void* bytes;
        const char* location;
        const char* err_info;
        const char* sys_err_info;
    } cases[] = {
        {nullptr, "L", "e", "s"},
        {bytes, nullptr, "e", "s"},
        {bytes, "L", nullptr, "s"},
        {bytes, "L", "e", nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            log_->WriteSysErrorData(c.bytes, 3, 1, c.location, 2, c.err_info, 3, c.sys_err_info),
            0);
    }
    // Not even the log directory exists, so the calls were refused before anything was created on
    // disk.
    EXPECT_FALSE(torin_test::FileExists(scratch_.path() + "/log"));
}

TEST_F(SysErrorWriter, FromARequestPacket) {
    // The packet supplies both its bytes and the function ID: 4711 replaces the 100 that Write
    // passes, and the 7 bytes of "REQUEST" give the length.
    MemoryRequestPacket packet("REQUEST", 4711);
    EXPECT_EQ(log_->WriteSysError(&packet, "Writer::Flush", 12, "disk full", 28,
                                  "No space left on device"),
              1);
    EXPECT_EQ(Read(".bin"), "REQUEST");
    EXPECT_EQ(Read(".biz"), Expected("disk full", 1, 7, 4711));

    // A packet that yields no bytes and a null packet are both refused. Reading the two files
    // again shows that neither call added a packet or a record.
    torin_test::NoBytesPacket no_bytes(0, 9);
    EXPECT_EQ(log_->WriteSysError(&no_bytes, "L", 1, "e", 2, "s"), 0);
    EXPECT_EQ(log_->WriteSysError(nullptr, "L", 1, "e", 2, "s"), 0);
    EXPECT_EQ(Read(".bin"), "REQUEST");
    EXPECT_EQ(Read(".biz"), Expected("disk full", 1, 7, 4711));
}

#ifdef __linux__  // a full disk is a link to /dev/full
TEST_F(SysErrorWriter, FullErrorLogIsNotSuccess) {
    // The directory and the link must be in place before the first write, so that the service
    // opens the link instead of creating a file of its own. Writes to /dev/full fail for lack of
    // space.
    ASSERT_TRUE(torin_test::MakeDirectory(scratch_.path() + "/log"));
    ASSERT_EQ(symlink("/dev/full", PathOf(".biz").c_str()), 0);
    EXPECT_EQ(Write("HELLO", 5), 0);
}

// The record matters more than the packet for the result: the packet cannot be stored, yet the
// call returns 1 and the record still gives the length that was passed, 5.
TEST_F(SysErrorWriter, FullPacketFileStillWritesTheRecord) {
    ASSERT_TRUE(torin_test::MakeDirectory(scratch_.path() + "/log"));
    ASSERT_EQ(symlink("/dev/full", PathOf(".bin").c_str()), 0);
    EXPECT_EQ(Write("HELLO", 5), 1);
    EXPECT_NE(Read(".biz").find("        Packet Length   = 5\n"), std::string::npos);
}
#endif

// Derives from ServiceTest and not from WriterTest, and the test itself does not start the service
// either.
class ErrorWritersBeforeStartUp : public torin_test::ServiceTest {};

TEST_F(ErrorWritersBeforeStartUp, ReturnNothingAndTouchNothing) {
    torin_log::CLog* log = torin_log::GetLogServiceInstance();
    ASSERT_NE(log, nullptr);
    // The precondition of the test: the instance can be had already, but its error log is not open
    // yet.
    ASSERT_EQ(torin_log::LogServiceTestPeer::files(log).biz_file.load(), nullptr);
    MemoryRequestPacket packet("REQUEST", 1);
    BizErrorInfo info{};
    // The error writers answer 0 before start-up, whereas WriteEvent and WriteBizException answer
    // 3003, so callers cannot test for one common failure value.
    EXPECT_EQ(log->WriteSysErrorData("abc", 3, 1, "L", 2, "e", 3, "s"), 0);
    EXPECT_EQ(log->WriteSysError(&packet, "L", 2, "e", 3, "s"), 0);
    EXPECT_EQ(log->WriteBizError(&packet, &info), 0);
    EXPECT_EQ(log->WriteEvent("L", 77), 3003);
    EXPECT_EQ(log->WriteBizException(3, "L", 1, "e", 2, "s", 3), 3003);
    EXPECT_FALSE(torin_test::FileExists(scratch_.path() + "/log"));
}

}  // namespace
