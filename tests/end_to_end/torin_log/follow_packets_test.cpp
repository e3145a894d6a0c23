// torin-log follow --json --packets: a system error's packet, the time and
// function id of every kind, and the bytes of a record whose text is
// neither UTF-8 nor GBK, so that a store receives what the service wrote.
#include <string>

#include "tool_fixture.h"

namespace torin_log_test {
namespace {

using nlohmann::json;

std::string FromBase64(const std::string& text) {
    static const std::string kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        if (c == '=') break;
        bits = bits << 6 | static_cast<uint32_t>(kAlphabet.find(c));
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return bytes;
}

TEST_F(ToolTest, FollowPacketsGivesPacketsTimesFunctionIdsAndBytesThatAreNoText) {
    ASSERT_EQ(
        Host("piece-mode.xml",
             "syserror function_id=100 location=Gbk err_no=1 err_info=$'\\xd6\\xd0\\xce\\xc4' "
             "sys_err_no=2 sys_err_info=E packet=0102030405\n"
             "syserror function_id=101 location=Raw err_no=1 err_info=$'\\xff\\xfe raw' "
             "sys_err_no=2 sys_err_info=E packet=00ff\n"
             "bizerror biz_errno=17 biz_errinfo='card refused' function_id=200 packet=cafe\n"
             "event Load 1002 plain\n")
            .status,
        0);
    // follow runs until it is stopped: timeout stops it once it has printed
    // the files (its first look reads them at once).
    torin_test::ProgramCall call;
    call.arguments = {"/usr/bin/timeout", "-s",           "TERM",   "5",         kToolProgram,
                      "follow",           "--from-start", "--json", "--packets", "log"};
    call.directory = work_;
    call.spool_directory = scratch_.path();
    torin_test::ProgramRun run = torin_test::RunProgram(call);
    std::vector<json> records = JsonLines(run.out);
    ASSERT_EQ(records.size(), 4u) << run.out << run.err;

    const std::string error_log = torin_test::ReadFile(LogFileEndingWith(".biz"));
    int sys_errors = 0;
    for (const json& record : records) {
        EXPECT_EQ(record.value("Time", "").size(), 19u) << record.dump();
        const std::string location = record.value("Location", "");
        if (record["kind"] == "sys_error") {
            ++sys_errors;
            const bool raw = location.find("::Raw") != std::string::npos;
            EXPECT_EQ(FromBase64(record.value("packet_base64", "")),
                      raw ? std::string("\x00\xff", 2) : std::string("\x01\x02\x03\x04\x05"));
            EXPECT_EQ(record.value("function_id", -1), raw ? 101 : 100);
            if (raw) {
                // The bytes as the file holds them from the record's offset.
                std::string bytes = FromBase64(record.value("record_base64", ""));
                EXPECT_EQ(error_log.substr(record["offset"].get<size_t>(), bytes.size()), bytes);
                EXPECT_NE(bytes.find("\xff\xfe raw"), std::string::npos);
            } else {
                EXPECT_EQ(record.value("BizErrinfo", ""), "\xe4\xb8\xad\xe6\x96\x87")
                    << "GBK as UTF-8";
                EXPECT_FALSE(record.contains("record_base64")) << "a GBK text is text";
            }
        } else if (record["kind"] == "biz_error") {
            EXPECT_EQ(record.value("function_id", -1), 200);
        } else {
            EXPECT_EQ(record["kind"], "event");
            EXPECT_EQ(record.value("level", ""), "Event");
            EXPECT_FALSE(record.contains("packet_base64"));
        }
    }
    EXPECT_EQ(sys_errors, 2);
}

}  // namespace
}  // namespace torin_log_test
