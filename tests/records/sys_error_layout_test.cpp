// The byte layout of the system-error record, formatted into buffers: nine
// labelled lines, and the cut of overlong texts.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "records/record_layout.h"
#include "support/record_fields.h"

namespace torin_log {
namespace {

const std::string& kStamp = torin_test::kLayoutStamp;

std::string SysError(const SysErrorFields& fields, size_t capacity = 20000) {
    // The filler is not zero, so a terminator found right behind the text was put there by the
    // layout and did not come from the buffer's first state.
    std::string buffer(capacity, '\x7f');
    size_t length = LayOutSysError(&buffer[0], capacity, kStamp, fields);
    EXPECT_EQ(buffer[length], '\0');
    return buffer.substr(0, length);
}

// Line breaks sit inside err_info and at the end of location. Each break byte becomes one space,
// so "disk\r\nfull" comes out with two spaces and keeps its 10 bytes, which the cut tests below
// count on. All texts are literals, so the pointers stay valid after the return.
SysErrorFields FullSysError() {
    SysErrorFields fields{};
    fields.err_no = 12;
    fields.err_info = "disk\r\nfull";
    fields.sys_err_no = 28;
    fields.sys_err_info = "No space left on device";
    fields.app_name = "App-Svr-1-7";
    fields.location = "Writer::Flush\n";
    fields.function_id = 100;
    fields.packet_file = "/srv/log/2017-01-12-App-Svr-1-7.bin";
    fields.packet_location = 101;
    fields.packet_length = 5;
    return fields;
}

// The value of the line that begins with `label`.
std::string ValueOf(const std::string& record, const std::string& label) {
    // The label is passed with its indent and its "= ", so the value starts directly behind it. An
    // absent line gives "<missing>", which keeps it apart from a line whose value is empty.
    size_t start = record.find(label);
    if (start == std::string::npos) return "<missing>";
    start += label.size();
    // If no line feed follows, find gives npos and substr simply runs to the end of the record.
    return record.substr(start, record.find('\n', start) - start);
}

TEST(SysErrorLayout, NineLabelledLinesWithLineBreaksOfTextsAsSpaces) {
    EXPECT_EQ(SysError(FullSysError()),
              "[2017-01-12 09:05:07]\n"
              "        Error no.       = 12\n"
              "        Error info      = disk  full\n"
              "        System errno    = 28\n"
              "        System errinfo  = No space left on device\n"
              "        Location        = {App-Svr-1-7}::Writer::Flush \n"
              "        Function ID     = 100\n"
              "        File Name       = /srv/log/2017-01-12-App-Svr-1-7.bin\n"
              "        Packet Location = 101\n"
              "        Packet Length   = 5\n");
}

TEST(SysErrorLayout, LineBreaksInThePacketFileNameStayOnItsLine) {
    // The working directory is in the name: a line feed in it must not start
    // a line at column 0.
    SysErrorFields fields = FullSysError();
    // The text after the first line feed looks like the stamp line of a new record. The "\r\n"
    // behind it has to become two spaces, one for each byte.
    fields.packet_file = "/srv/a\n[2017-01-12 09:05:07]\r\nb/log/x.bin";
    const std::string record = SysError(fields);
    EXPECT_EQ(ValueOf(record, "        File Name       = "),
              "/srv/a [2017-01-12 09:05:07]  b/log/x.bin");
    // The record's own stamp is at offset 0 with no line feed before it, so any match here would
    // be a stamp smuggled in by the file name.
    EXPECT_EQ(record.find("\n["), std::string::npos);
}

TEST(SysErrorLayout, MissingPacketFileAndExtremeNumbers) {
    SysErrorFields fields = FullSysError();
    // A null file name keeps its line and leaves the value empty, so the record still has all its
    // lines.
    fields.packet_file = nullptr;
    fields.err_no = INT_MIN;
    fields.sys_err_no = INT_MAX;
    fields.packet_location = 0;
    fields.packet_length = -7;
    EXPECT_EQ(SysError(fields),
              "[2017-01-12 09:05:07]\n"
              "        Error no.       = -2147483648\n"
              "        Error info      = disk  full\n"
              "        System errno    = 2147483647\n"
              "        System errinfo  = No space left on device\n"
              "        Location        = {App-Svr-1-7}::Writer::Flush \n"
              "        Function ID     = 100\n"
              "        File Name       = \n"
              "        Packet Location = 0\n"
              "        Packet Length   = -7\n");
}

TEST(SysErrorLayout, OverlongTextIsCutAndEveryLineStays) {
    SysErrorFields fields = FullSysError();
    std::string huge(30000, 'x');
    fields.err_info = huge.c_str();
    std::string record = SysError(fields);
    // The capacity is 20000 and one byte goes to the terminator, so a full record has 19999 bytes.
    ASSERT_EQ(record.size(), 19999u);
    // The normal record has 373 bytes, 10 of them the error text. The other 363 must survive,
    // which leaves 19999 - 363 = 19636 bytes for the x.
    std::string whole = SysError(FullSysError());
    // Only the error text lost bytes: the record is the normal one with the
    // text replaced by as many x as fit.
    size_t kept = 19999 - (whole.size() - std::string("disk  full").size());
    std::string expected = whole;
    expected.replace(expected.find("disk  full"), 10, std::string(kept, 'x'));
    EXPECT_EQ(record, expected);
}

TEST(SysErrorLayout, TwoOverlongTextsShareTheRoom) {
    SysErrorFields fields = FullSysError();
    std::string first(30000, 'a');
    std::string second(30000, 'b');
    fields.err_info = first.c_str();
    fields.sys_err_info = second.c_str();
    std::string record = SysError(fields);
    // Both texts are cut to the same length, so one byte can stay unused when the room is odd.
    EXPECT_GE(record.size(), 19998u);
    EXPECT_LE(record.size(), 19999u);
    // Each gets half of what the rest of the record leaves.
    const std::string whole = SysError(FullSysError());
    const size_t rest =
        whole.size() - std::strlen("disk  full") - std::strlen("No space left on device");
    // Here rest is 373 - 10 - 23 = 340, so 19659 bytes are shared and each text gets 9829. The
    // record then has 340 + 2 * 9829 = 19998 bytes.
    const size_t share = (19999 - rest) / 2;
    EXPECT_EQ(ValueOf(record, "        Error info      = "), std::string(share, 'a'));
    EXPECT_EQ(ValueOf(record, "        System errinfo  = "), std::string(share, 'b'));
    // The short texts lie below the common limit, so they come out uncut although the record is
    // full.
    EXPECT_NE(record.find("{App-Svr-1-7}::Writer::Flush \n"), std::string::npos);
    EXPECT_NE(record.find("        Packet Length   = 5\n"), std::string::npos);
    // The last line is 28 bytes long with its line feed. Finding it at the very end shows that the
    // cut was taken from the texts and not from the tail.
    EXPECT_EQ(record.substr(record.size() - 28), "        Packet Length   = 5\n");
}

}  // namespace
}  // namespace torin_log
