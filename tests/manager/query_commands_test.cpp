// "GetLogCount", "GetLogByIndex" and the closed "GetBizLogs" through the
// management object: over hand-made error logs, and over records written by
// the error writers.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "manager/log_manager.h"
#include "platform/file_system.h"
#include "plugin/log_service.h"
#include "support/configuration_helpers.h"
#include "support/error_log_fixtures.h"
#include "support/log_file_set_peer.h"
#include "support/log_service_peer.h"
#include "support/management_helpers.h"
#include "support/query_service.h"
#include "support/service_instance.h"
#include "support/test_environment.h"
#include "support/text_encoding.h"
#include "torin_packets/packets.h"

namespace {

using torin_packets::MemoryManagementRequest;
using torin_test::Answer;
using torin_test::FieldList;
using torin_test::Fields;
using torin_test::KeyedRecord;
using torin_test::Manage;
using torin_test::RowList;
using torin_test::Rows;
using torin_test::Service;
using torin_test::SysErrorFields;
using torin_test::SysErrorRecord;

// The commands here read system error records back out of the error log: 3 counts them, 5 fetches
// one by its index, and 4 is answered with a fixed refusal. Count and fetch select by the same
// three keys, so an index is valid when it lies below the count for those keys. QueryCommands puts
// prepared files in place of the service's own, which allows records the writers would not
// produce; QueryWrittenRecords starts the service and lets the real writers fill the files. Rows
// are compared whole, by position, in the order of these field lists.
const Fields kCountFields = {"count/I/255/4", "datetime/S/255/4"};
const Fields kRecordFields = {"Time/S/255/4",       "BizErrno/I/255/4",     "BizErrinfo/S/10240/4",
                              "SysErrno/I/255/4",   "SysErrinfo/S/10240/4", "Location/S/10240/4",
                              "FunctionID/I/255/4", "ReqPack/R/32767/4"};

// A key of 0 places no restriction, so Count(0, 0, 0) counts every whole system error record.
Answer Count(int fun, int business_error, int system_error) {
    return Manage({{"function_id", 3},
                   {"fun", fun},
                   {"business_error", business_error},
                   {"system_error", system_error}});
}

// The index starts at 0 and counts only the records that match the keys, in file order.
Answer Fetch(int fun, int business_error, int system_error, int index) {
    return Manage({{"function_id", 5},
                   {"fun", fun},
                   {"business_error", business_error},
                   {"system_error", system_error},
                   {"index", index}});
}

// The row GetLogByIndex gives for `fields` with the packet bytes `packet`.
std::vector<std::string> RowOf(const SysErrorFields& fields, const std::string& packet) {
    // Texts are returned with the line feed that ended their line in the record, while numbers are
    // parsed and carry none. The packet comes last, as raw bytes marked "R:".
    return {"S:" + fields.time + "\n",
            "I:" + std::to_string(fields.err_no),
            "S:" + fields.err_info + "\n",
            "I:" + std::to_string(fields.sys_err_no),
            "S:" + fields.sys_err_info + "\n",
            "S:{" + fields.app + "}::" + fields.location + "\n",
            "I:" + std::to_string(fields.function_id),
            "R:" + packet};
}

// UseErrorLog comes first in a test, then UsePackets if the records refer to packets. The names
// must fit together: the packet file bears the same date and prefix as the error log name set
// here, with .bin in place of .biz.
class QueryCommands : public torin_test::ServiceTest {
  protected:
    // Hand-made error log and packet file in place of the writers' files.
    void UseErrorLog(const std::string& content) {
        torin_test::WriteFile("errors.biz", content);
        // A service that has not been started has no error log object, so one is made; on a
        // started one, or on a second call, the existing object is used again.
        if (torin_log::LogServiceTestPeer::files(Service()).biz_file.load() == nullptr) {
            torin_log::LogServiceTestPeer::files(Service()).biz_file.store(
                new torin_log::CBizLogFile);
        }
        ASSERT_NE(
            torin_log::LogServiceTestPeer::files(Service()).biz_file.load()->Open("errors.biz"),
            nullptr);
        // The file opened is errors.biz, but the name recorded is a dated one, because GetLogCount
        // takes its datetime from the name and not from the records.
        SetErrorLogName("2017-01-12-App-Svr-1-7.biz");
        torin_log::LogServiceTestPeer::files(Service()).file_prefix.Set("App-Svr-1-7");
    }
    void UsePackets(const std::string& bytes) {
        // The directory must exist before the packet file can be written into it.
        ASSERT_TRUE(torin_test::MakeDirectory("log"));
        torin_test::WriteFile(scratch_.LogPath("2017-01-12-App-Svr-1-7.bin"), bytes);
    }
    static void SetErrorLogName(const char* name) {
        // The name goes straight into the service's own array, and snprintf cuts it at the
        // capacity of one entry.
        std::snprintf(torin_log::LogFileSetTestPeer::file_names(
                          torin_log::LogServiceTestPeer::files(Service()))[torin_log::kKindBiz],
                      torin_log::kFileNameCapacity, "%s", name);
    }
};

TEST_F(QueryCommands, GetLogCountBeforeStartUpAnswersZeroAndTheNamesStart) {
    // The datetime is the first ten characters of the error log's name, whatever they are:
    // "2017-01-12" from a dated name, all nine of "App-1.biz", and nothing from an empty name.
    struct Case {
        const char* name;
        const char* datetime;
    } cases[] = {
        {"", ""},
        {"2017-01-12-App-Svr-1-7.biz", "2017-01-12"},
        {"App-1.biz", "App-1.biz"},
    };
    for (const Case& c : cases) {
        SetErrorLogName(c.name);
        Answer answer = Count(0, 0, 0);
        EXPECT_EQ(answer.result, 0);
        EXPECT_EQ(FieldList(answer.response), kCountFields);
        EXPECT_EQ(RowList(answer.response), (Rows{{"I:0", std::string("S:") + c.datetime}}));
    }
}

TEST_F(QueryCommands, GetLogCountCountsByTheRequestsKeys) {
    // Arguments of KeyedRecord are function, business error and system error. The business error
    // record shares function 100 and error 7 with the first record, so it would show up in the
    // counts if it were taken for a system error.
    UseErrorLog(SysErrorRecord(KeyedRecord(100, 7, 2)) + SysErrorRecord(KeyedRecord(100, 8, 3)) +
                torin_test::BizErrorRecord(7, 100) + SysErrorRecord(KeyedRecord(200, 7, 2)));
    // Keys combine: {0, 7, 0} finds the first and the last record, and {200, 7, 2} only the last.
    // A function that does not occur gives 0 and still a normal answer.
    struct Case {
        int fun, business_error, system_error, count;
    } cases[] = {
        {0, 0, 0, 3}, {100, 0, 0, 2}, {0, 7, 0, 2}, {0, 0, 3, 1}, {200, 7, 2, 1}, {300, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Answer answer = Count(c.fun, c.business_error, c.system_error);
        EXPECT_EQ(answer.result, 0);
        EXPECT_EQ(FieldList(answer.response), kCountFields);
        EXPECT_EQ(RowList(answer.response),
                  (Rows{{"I:" + std::to_string(c.count), "S:2017-01-12"}}))
            << c.fun << " " << c.business_error << " " << c.system_error;
    }
}

TEST_F(QueryCommands, GetLogByIndexGivesTheCountedRecordsInFileOrder) {
    std::vector<SysErrorFields> records = {KeyedRecord(100, 1, 2), KeyedRecord(200, 3, 4),
                                           KeyedRecord(100, 5, 6)};
    std::string content;
    for (const SysErrorFields& r : records) content += SysErrorRecord(r);
    UseErrorLog(content);
    // Establishes that 0 to 2 are the valid indices before they are fetched one by one.
    ASSERT_EQ(RowList(Count(0, 0, 0).response)[0][0], "I:3");
    for (int index = 0; index < 3; ++index) {
        Answer answer = Fetch(0, 0, 0, index);
        EXPECT_EQ(answer.result, 0);
        EXPECT_EQ(FieldList(answer.response), kRecordFields);
        EXPECT_EQ(RowList(answer.response), (Rows{RowOf(records[index], "")})) << index;
    }
    // The index just past the last record and a negative one are no errors: the result is 0 and
    // the fields are described, but there is no row.
    for (int index : {3, -1}) {
        Answer answer = Fetch(0, 0, 0, index);
        EXPECT_EQ(answer.result, 0);
        EXPECT_EQ(FieldList(answer.response), kRecordFields);
        EXPECT_TRUE(answer.response.values().empty()) << index;
    }
    // Other keys are counted anew: the second record of function 100.
    EXPECT_EQ(RowList(Fetch(100, 0, 0, 1).response), (Rows{RowOf(records[2], "")}));
}

TEST_F(QueryCommands, ReqPackCarriesTheBytesThePacketFileHolds) {
    // Locations start at 1, and 0 stands for no packet. With ten bytes in the file, location 4 and
    // a huge length give the seven bytes left, "DEFGHIJ", and location 11 is already past the end.
    // The largest location and length together would overflow a 32-bit sum, and must yield
    // nothing, as negative values do.
    struct Case {
        const char* name;
        int32_t location, length;
        std::string bytes;
    } cases[] = {
        {"five bytes at 1", 1, 5, "ABCDE"},
        {"no packet written", 0, 5, ""},
        {"a crafted length", 4, 2147483647, "DEFGHIJ"},
        {"past the end", 11, 5, ""},
        {"crafted location and length", 2147483647, 2147483647, ""},
        {"negative length", 1, -5, ""},
        {"negative location", -7, 5, ""},
    };
    std::string content;
    for (const Case& c : cases) {
        // All records have the same keys, so with no restriction the index of a case is also the
        // index of its record.
        SysErrorFields fields = KeyedRecord(1, 2, 3);
        fields.packet_location = c.location;
        fields.packet_length = c.length;
        content += SysErrorRecord(fields);
    }
    UseErrorLog(content);
    UsePackets("ABCDEFGHIJ");
    for (size_t i = 0; i < std::size(cases); ++i) {
        Rows rows = RowList(Fetch(0, 0, 0, static_cast<int>(i)).response);
        ASSERT_EQ(rows.size(), 1u) << cases[i].name;
        EXPECT_EQ(rows[0][7], "R:" + cases[i].bytes) << cases[i].name;
    }
}

TEST_F(QueryCommands, ReqPackIsEmptyWithoutAPacketFile) {
    SysErrorFields fields = KeyedRecord(1, 2, 3);
    // The record claims five bytes at location 1 but no packet file exists. The row is still given
    // in full, with only the packet empty.
    fields.packet_location = 1;
    fields.packet_length = 5;
    UseErrorLog(SysErrorRecord(fields));
    EXPECT_EQ(RowList(Fetch(0, 0, 0, 0).response), (Rows{RowOf(fields, "")}));
}

TEST_F(QueryCommands, WithoutAnErrorLogTheFetchHasNoRow) {
    // No error log is open at this point, and the answer is the same as for an index out of range:
    // result 0, the fields and no row.
    Answer fetch = Fetch(0, 0, 0, 0);  // before start-up
    EXPECT_EQ(fetch.result, 0);
    EXPECT_EQ(FieldList(fetch.response), kRecordFields);
    EXPECT_TRUE(fetch.response.values().empty());
}

// The closing message in UTF-8, as the operators read it.
constexpr char kClosedUtf8[] =
    "\xe7\x94\xb1\xe4\xba\x8e\xe6\xad\xa4\xe7\xbb\x93\xe6\x9e\x9c\xe9\x9b\x86\xe5\x8f\xaf\xe8\x83"
    "\xbd\xe5\xbe\x88\xe5\xa4\xa7\xef\xbc\x8c\xe7\xbb\x8f\xe8\xae\xa8\xe8\xae\xba\xe5\x86\xb3\xe5"
    "\xae\x9a\xe5\xb0\x81\xe9\x97\xad\xe6\xad\xa4\xe5\x8a\x9f\xe8\x83\xbd";

TEST(ClosedListingMessage, IsTheUtf8TextInGbk) {
    std::optional<std::string> gbk = torin_test::Utf8ToGbk(kClosedUtf8);
    // Without a converter on the platform there is nothing to compare with, so the test is skipped
    // and not failed.
    if (!gbk) GTEST_SKIP() << "no GBK converter";
    torin_packets::RecordingManagementResponse response;
    // The manager and the request may be null, since the answer depends on neither. It consists of
    // two values, the number and then the text.
    torin_log::GetBizLogs(nullptr, nullptr, &response);
    ASSERT_EQ(response.values().size(), 2u);
    EXPECT_EQ(response.values()[1].text, *gbk);
}

TEST_F(QueryCommands, GetBizLogsIsClosedBeforeAndAfterStartUp) {
    // The GBK bytes are spelled out, so this check does not need a converter. There are 21
    // characters of two bytes each, hence the 42 below.
    const std::string message =
        "\xd3\xc9\xd3\xda\xb4\xcb\xbd\xe1\xb9\xfb\xbc\xaf\xbf\xc9\xc4\xdc\xba\xdc\xb4\xf3\xa3"
        "\xac\xbe\xad\xcc\xd6\xc2\xdb\xbe\xf6\xb6\xa8\xb7\xe2\xb1\xd5\xb4\xcb\xb9\xa6\xc4\xdc";
    ASSERT_EQ(message.size(), 42u);
    for (bool started : {false, true}) {
        if (started) UseErrorLog(SysErrorRecord(KeyedRecord(1, 2, 3)));
        // The second request adds a key and an index, which must make no difference: the listing
        // is refused whatever is asked for, even with a record in the log.
        for (const MemoryManagementRequest& request :
             {MemoryManagementRequest{{"function_id", 4}},
              MemoryManagementRequest{{"function_id", 4}, {"fun", 1}, {"index", 0}}}) {
            Answer answer = Manage(request);
            EXPECT_EQ(answer.result, 0);
            EXPECT_EQ(FieldList(answer.response),
                      (Fields{"error_no/I/255/4", "error_info/S/255/4"}));
            EXPECT_EQ(RowList(answer.response), (Rows{{"I:3", "S:" + message}}));
        }
    }
}

// ---- through the writers ----

class QueryWrittenRecords : public torin_test::ServiceTest {
  protected:
    void SetUp() override {
        torin_test::StartQueryService();
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on an
        // open error log.
        ASSERT_NE(torin_log::LogServiceTestPeer::files(Service()).biz_file.load(), nullptr);
    }
    torin_test::ScopedEnvironment no_home_{"TORIN_HOME", nullptr};
};

TEST_F(QueryWrittenRecords, WrittenRecordsComeBackWithTheirPackets) {
    // The packets cover plain text, bytes with a zero and 0xff among them, an empty packet and one
    // of 3000 bytes. The binary one is built with an explicit length, because its leading zero
    // byte would otherwise end the string at once.
    struct Written {
        std::string packet;
        int function_id, err_no, sys_err_no;
        const char* location;
        const char* err_info;
        const char* sys_err_info;
    } written[] = {
        {"HELLO", 100, 12, 28, "Writer::Flush", "disk\nfull", "No space left on device"},
        {std::string("\x00\x01\x02\xff", 4), 200, 13, 2, "Reader::Open", "missing", "ENOENT"},
        {"", 100, 14, 5, "Net::Send", "reset", "EIO"},
        {std::string(3000, 'p'), 300, 15, 28, "Big::Packet", "large", "ENOSPC"},
    };
    // A business error record among them is stepped over by the count.
    EXPECT_EQ(Service()->WriteSysErrorData(written[0].packet.data(), 5, 100, written[0].location,
                                           12, written[0].err_info, 28, written[0].sys_err_info),
              1);
    // Written after the first system error, so every later record sits one place further on in the
    // file than its index among system errors.
    BizErrorInfo business{"C1", "biz", "E1", 7, "rule", "more", "P", "platform"};
    torin_packets::MemoryRequestPacket packet("BIZPACKET", 100);
    EXPECT_EQ(Service()->WriteBizError(&packet, &business), 1);
    for (size_t i = 1; i < std::size(written); ++i) {
        const Written& w = written[i];
        EXPECT_EQ(Service()->WriteSysErrorData(w.packet.data(), static_cast<int>(w.packet.size()),
                                               w.function_id, w.location, w.err_no, w.err_info,
                                               w.sys_err_no, w.sys_err_info),
                  1);
    }

    // Five records were written and four are counted.
    EXPECT_EQ(RowList(Count(0, 0, 0).response), (Rows{{"I:4", "S:2017-01-12"}}));
    for (size_t i = 0; i < std::size(written); ++i) {
        const Written& w = written[i];
        std::string err_info = w.err_info;
        // The writer puts a blank in place of a line feed within the text, so "disk\nfull" comes
        // back as "disk full" and the field stays on one line of the record.
        for (char& c : err_info) c = c == '\n' ? ' ' : c;
        Answer answer = Fetch(0, 0, 0, static_cast<int>(i));
        EXPECT_EQ(answer.result, 0);
        // Every packet must come back byte for byte, which also shows that each record points to
        // its own place in the shared packet file.
        EXPECT_EQ(RowList(answer.response),
                  (Rows{{"S:[2017-01-12 09:05:07]\n", "I:" + std::to_string(w.err_no),
                         "S:" + err_info + "\n", "I:" + std::to_string(w.sys_err_no),
                         "S:" + std::string(w.sys_err_info) + "\n",
                         "S:{App-Svr-1-7}::" + std::string(w.location) + "\n",
                         "I:" + std::to_string(w.function_id), "R:" + w.packet}}))
            << i;
    }
    // By key: the second record of function 100 is the third written.
    EXPECT_EQ(RowList(Count(100, 0, 0).response), (Rows{{"I:2", "S:2017-01-12"}}));
    Rows rows = RowList(Fetch(100, 0, 0, 1).response);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1], "I:14");
    // System error 28 occurs in the first and the last record written, so index 1 is the last one,
    // with the large packet.
    rows = RowList(Fetch(0, 0, 28, 1).response);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][7], "R:" + std::string(3000, 'p'));
}

}  // namespace
