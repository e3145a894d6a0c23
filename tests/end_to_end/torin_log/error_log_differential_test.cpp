// The management commands and torin-log read an error log alike: over
// damaged error logs and random ones, GetLogCount answers what `torin-log
// count` prints, and the records GetLogByIndex gives are the ones `torin-log
// show` lists, with the same fields and packets.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "files/log_file.h"
#include "files/log_file_set.h"
#include "manager/log_manager.h"
#include "platform/file_system.h"
#include "plugin/log_service.h"
#include "support/error_log_fixtures.h"
#include "support/log_file_set_peer.h"
#include "support/log_service_peer.h"
#include "support/management_helpers.h"
#include "support/program_run.h"
#include "support/service_instance.h"
#include "support/test_environment.h"

namespace {

using nlohmann::json;
using torin_test::Service;
using torin_test::SysErrorFields;
using torin_test::SysErrorRecord;

// Puts the same error log before the service's management commands and before the command-line
// tool, and demands the same count and the same records from both. UseErrorLog writes the log and
// its packet file and makes the service take them for its own; it has to run before either side is
// asked. ServiceRecords and ToolRecords then turn the two kinds of answer into lists of Shown,
// which ExpectTheSameAnswers compares for several sets of keys. The tests supply the content:
// chosen damage, a foreign record, a log large enough to be walked in parts, and random mixtures.
constexpr char kToolProgram[] = TORIN_LOG_TOOL_PATH;
constexpr char kErrorLogName[] = "2017-01-12-App-Svr-1-7.biz";
// Differs from the error log's name only in the extension, and both stand in the same directory.
constexpr char kPacketFileName[] = "2017-01-12-App-Svr-1-7.bin";
// 64 packet bytes, each record's packet a slice of them.
const std::string kPackets = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-+";

// One record's fields as both sides show them: texts without their line
// feed, the time without its brackets, the packet in hexadecimal.
struct Shown {
    std::string time, err_info, sys_err_info, location, packet;
    int64_t err_no = 0, sys_err_no = 0, function_id = 0;

    // A new field has to be added here, in the output operator and in both readers, or a
    // difference in it goes unnoticed.
    bool operator==(const Shown& o) const {
        return time == o.time && err_info == o.err_info && sys_err_info == o.sys_err_info &&
               location == o.location && packet == o.packet && err_no == o.err_no &&
               sys_err_no == o.sys_err_no && function_id == o.function_id;
    }
};

// Lets GoogleTest print the records when two lists differ.
std::ostream& operator<<(std::ostream& out, const Shown& s) {
    return out << s.time << " | " << s.err_no << " " << s.err_info << " | " << s.sys_err_no << " "
               << s.sys_err_info << " | " << s.location << " | " << s.function_id << " | "
               << s.packet;
}

std::string Hex(const std::string& bytes) {
    std::string hex;
    char two[3];
    // The bytes are taken as unsigned: a negative char would be widened with its sign, and "%02x"
    // would give eight digits, of which the buffer keeps the wrong two. 'a' becomes "61".
    for (unsigned char c : bytes) {
        std::snprintf(two, sizeof two, "%02x", c);
        hex += two;
    }
    return hex;
}

std::string WithoutLineFeed(std::string text) {
    // Takes off one line feed at most and leaves a carriage return before it in place. The test
    // for empty comes first because back() on an empty string is undefined.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

class ErrorLogDifferential : public torin_test::ServiceTest {
  protected:
    // `content` as the service's error log, and the packets beside it.
    void UseErrorLog(const std::string& content) {
        // A test may call this once per content, so the directory can be there already.
        ASSERT_TRUE(std::filesystem::is_directory("log") || torin_test::MakeDirectory("log"));
        torin_test::WriteFile(scratch_.LogPath(kPacketFileName), kPackets);
        torin_test::WriteFile(scratch_.LogPath(kErrorLogName), content);
        // The service may not have opened an error log yet. The object is made once and reused by
        // later calls, which only open the new content in it.
        if (torin_log::LogServiceTestPeer::files(Service()).biz_file.load() == nullptr) {
            torin_log::LogServiceTestPeer::files(Service()).biz_file.store(
                new torin_log::CBizLogFile);
        }
        ASSERT_NE(torin_log::LogServiceTestPeer::files(Service()).biz_file.load()->Open(
                      scratch_.LogPath(kErrorLogName).c_str()),
                  nullptr);
        // The service keeps the bare file name apart from the open file, so both must be set to
        // the same log.
        std::snprintf(torin_log::LogFileSetTestPeer::file_names(
                          torin_log::LogServiceTestPeer::files(Service()))[torin_log::kKindBiz],
                      torin_log::kFileNameCapacity, "%s", kErrorLogName);
        // The part of the file name between the date and the extension.
        torin_log::LogServiceTestPeer::files(Service()).file_prefix.Set("App-Svr-1-7");
    }

    static torin_test::Answer Query(int function_id, int err_no, int sys_err_no, int index) {
        // A negative index asks for the count (function 3), any other for the one record at that
        // index (function 5). The index field is set only in the second case.
        torin_packets::MemoryManagementRequest request{{"function_id", index < 0 ? 3 : 5},
                                                       {"fun", function_id},
                                                       {"business_error", err_no},
                                                       {"system_error", sys_err_no}};
        if (index >= 0) request.Set("index", index);
        return torin_test::Manage(request);
    }

    // The service's count and records for the keys.
    static std::vector<Shown> ServiceRecords(const int (&keys)[3], int64_t* count) {
        // Each value comes as a letter for its type, a colon and the text, which is why substr(2)
        // is used throughout: "I:2" gives 2. Without a row the count becomes -1, and the loop
        // below does not run.
        torin_test::Rows rows = torin_test::RowList(Query(keys[0], keys[1], keys[2], -1).response);
        *count = rows.empty() ? -1 : std::stoll(rows[0][0].substr(2));
        std::vector<Shown> records;
        for (int64_t index = 0; index < *count; ++index) {
            rows = torin_test::RowList(
                Query(keys[0], keys[1], keys[2], static_cast<int>(index)).response);
            // The columns are read by position below, so a row of another width must stop here.
            // Leaving the loop also avoids one failure for each remaining index.
            if (rows.size() != 1 || rows[0].size() != 8) {
                ADD_FAILURE() << "no record " << index;
                break;
            }
            const std::vector<std::string>& row = rows[0];
            auto text = [&](size_t at) { return WithoutLineFeed(row[at].substr(2)); };
            Shown shown;
            shown.time = text(0);
            if (shown.time.size() >= 2 && shown.time.front() == '[') {
                // "[2017-01-12 09:05:07]" has its closing bracket at 20, so 19 characters from
                // position 1 are kept. Without a closing bracket the rest of the text is kept.
                shown.time = shown.time.substr(1, shown.time.find(']') - 1);
            }
            shown.err_no = std::stoll(row[1].substr(2));
            shown.err_info = text(2);
            shown.sys_err_no = std::stoll(row[3].substr(2));
            shown.sys_err_info = text(4);
            shown.location = text(5);
            shown.function_id = std::stoll(row[6].substr(2));
            // Does not go through `text`: a line feed at the end of a packet is one of its bytes
            // and must be kept.
            shown.packet = Hex(row[7].substr(2));
            records.push_back(shown);
        }
        return records;
    }

    torin_test::ProgramRun Tool(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), kToolProgram);
        // Appended here, so callers give only the command and its options: {"count"} becomes the
        // program, "count" and the path of the log.
        arguments.push_back(scratch_.LogPath(kErrorLogName));
        torin_test::ProgramCall call;
        call.arguments = arguments;
        call.directory = scratch_.path();
        // A fixed time zone keeps the tool's times from depending on the machine's setting.
        call.environment = {{"TZ", "UTC0"}, {"TORIN_HOME", std::nullopt}};
        call.spool_directory = scratch_.path();
        return torin_test::RunProgram(call);
    }

    // torin-log's count and records for the keys.
    std::vector<Shown> ToolRecords(const int (&keys)[3], int64_t* count) {
        const std::vector<std::string> options = {"--json",
                                                  "--fun",
                                                  std::to_string(keys[0]),
                                                  "--err-no",
                                                  std::to_string(keys[1]),
                                                  "--sys-errno",
                                                  std::to_string(keys[2])};
        std::vector<std::string> arguments = {"count"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        // The last argument turns parse exceptions off: output that is not JSON gives a discarded
        // value, which is no object, and the count becomes -1.
        json counted = json::parse(Tool(arguments).out, nullptr, false);
        *count = counted.is_object() ? counted.value("count", int64_t{-1}) : -1;
        arguments = {"show"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        std::istringstream lines(Tool(arguments).out);
        std::vector<Shown> records;
        for (std::string line; std::getline(lines, line);) {
            json value = json::parse(line, nullptr, false);
            // Any line that is no JSON object fails the test with its text, and the remaining
            // lines are still read.
            if (!value.is_object()) {
                ADD_FAILURE() << line;
                continue;
            }
            Shown shown;
            // The second argument of value() stands in for a missing key, so a field the tool
            // leaves out shows as empty or 0 and is compared like any other.
            shown.time = value.value("Time", "");
            shown.err_no = value.value("BizErrno", int64_t{0});
            shown.err_info = value.value("BizErrinfo", "");
            shown.sys_err_no = value.value("SysErrno", int64_t{0});
            shown.sys_err_info = value.value("SysErrinfo", "");
            shown.location = value.value("Location", "");
            shown.function_id = value.value("FunctionID", int64_t{0});
            // Already hexadecimal in the tool's output, which is why the service's bytes go
            // through Hex.
            shown.packet = value.value("ReqPack", "");
            records.push_back(shown);
        }
        return records;
    }

    // Both sides over `content`, for a few keys.
    void ExpectTheSameAnswers(const std::string& content) {
        UseErrorLog(content);
        // In the order function id, err_no, sys_err_no, with 0 for a key that is not asked for. Of
        // the undamaged records a, b and c of the first test these sets pick 3, 2, 1 and 1.
        const int key_sets[][3] = {{0, 0, 0}, {100, 0, 0}, {0, 7, 0}, {101, 0, 28}};
        for (const auto& keys : key_sets) {
            SCOPED_TRACE(std::to_string(keys[0]) + "," + std::to_string(keys[1]) + "," +
                         std::to_string(keys[2]));
            int64_t service_count = -1, tool_count = -1;
            const std::vector<Shown> service = ServiceRecords(keys, &service_count);
            const std::vector<Shown> tool = ToolRecords(keys, &tool_count);
            // Compared apart from the records, because the count comes from a command of its own
            // on both sides.
            EXPECT_EQ(service_count, tool_count);
            EXPECT_EQ(service, tool);
        }
    }
};

// A whole system error record with the keys, its packet a slice of kPackets;
// made while the test's scratch directory is the working directory.
std::string Sys(int32_t function_id, int32_t err_no, int32_t sys_err_no, int second = 7) {
    SysErrorFields fields = torin_test::KeyedRecord(function_id, err_no, sys_err_no);
    // One digit is written after the 0, so the remainder keeps the time in its fixed width: second
    // 11 gives "09:05:01".
    fields.time = "[2017-01-12 09:05:0" + std::to_string(second % 10) + "]";
    // Location and length stay inside the 64 bytes: at most 50 and 10. Sys(101, 8, 28) gets
    // location 1 + 109 % 50 = 10 and length 1 + 28 % 10 = 9.
    fields.packet_location = 1 + (function_id + err_no) % 50;
    fields.packet_length = 1 + sys_err_no % 10;
    return SysErrorRecord(fields);
}

std::string WithCrLf(const std::string& record) {
    std::string converted;
    for (char c : record) {
        // Every line feed gets a carriage return, so the input must not have CRLF ends already.
        if (c == '\n') converted += '\r';
        converted += c;
    }
    return converted;
}

// A well-formed record of another kind: damage to a reader of error logs although nothing in it is
// cut.
const std::string kEventRecord =
    "[2017-01-12 09:05:07]\n"
    "            ID          = 1001\n"
    "            Description = started\n"
    "            Level       = Event\n"
    "            Module      = core\n"
    "            Location    = {App}::main\n"
    "            Effect      = none\n"
    "            Strategy    = none\n"
    "            Message     = up\n";

TEST_F(ErrorLogDifferential, DamagedErrorLogsReadAlike) {
    // The records differ in their keys and seconds, so a record that is lost, repeated or moved
    // shows in the comparison.
    const std::string a = Sys(100, 7, 2, 1), b = Sys(101, 8, 28, 2), c = Sys(100, 9, 28, 3);
    std::string lying = Sys(100, 7, 3, 4);
    // Replaces everything after the last "= ", which is the value of the record's final line. The
    // length was 1 + 3 % 10 = 4; 5000 reaches far past the 64 bytes of the packet file.
    lying.replace(lying.rfind("= ") + 2, std::string::npos, "5000\n");
    const struct Case {
        const char* name;
        std::string content;
    } cases[] = {
        {"a blank line after a record", a + "\n" + b},
        {"a stray CRLF line", a + "\r\n" + b},
        {"records with CRLF line ends", WithCrLf(a) + WithCrLf(b)},
        {"a garbage line", a + "garbage\n" + b + c},
        {"an unknown tab-indented line", a + "\tUnknown          = 1\n" + b},
        {"a cut record without its final line feed", a + b.substr(0, b.size() - 1)},
        {"a record cut inside its last line", a + b.substr(0, b.size() - 3)},
        {"a record cut in the middle", a + b.substr(0, b.size() / 2) + c},
        {"a business error record between", a + torin_test::BizErrorRecord(17, 100) + b + c},
        {"a foreign whole record", a + kEventRecord + b},
        {"a record whose Packet Length lies", a + lying + c},
        {"a time-stamp line alone at the end", a + b + "[2017-01-12 09:05:09]\n"},
        {"bytes before the first record", "left over\n" + a + b},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // States no expected count: how damage is to be read is left to the two sides, as long as
        // they agree.
        ExpectTheSameAnswers(c.content);
    }
}

TEST_F(ErrorLogDifferential, ARecordOfAnotherKindIsReportedAndTheWalkGoesOn) {
    const std::string a = Sys(100, 7, 2, 1), b = Sys(101, 8, 28, 2);
    const std::string business = torin_test::BizErrorRecord(17, 100) + "\n";
    // The event record follows `a` directly, so its offset in the file is a.size(), the number
    // expected in the message below.
    UseErrorLog(a + kEventRecord + business + b);
    torin_test::ProgramRun run = Tool({"count"});
    // Both system error records are counted, so the walk goes on behind the foreign ones.
    EXPECT_EQ(run.out, "2\n");
    // The business error record, a blank line after it, is stepped over.
    EXPECT_EQ(run.err, "torin-log: " + scratch_.LogPath(kErrorLogName) +
                           ": damaged record at offset " + std::to_string(a.size()) +
                           " (an event record, not an error record), skipped\n");
}

TEST_F(ErrorLogDifferential, ALargeDamagedErrorLogCountsAlike) {
    // From 64 MiB on both walk in parts (on machines with processors to
    // spare): damage near the parts' edges must be counted alike.
    const std::string records = Sys(100, 7, 2, 1) + Sys(101, 8, 28, 2) + Sys(100, 9, 28, 3);
    const std::string damage[] = {"\n", "garbage\n", records.substr(0, records.size() / 3), "\r\n",
                                  torin_test::BizErrorRecord(17, 100) + "\n"};
    std::string content;
    // The loop may pass 66 MiB by one round of records and damage; the extra 4096 bytes are room
    // for that without another allocation.
    content.reserve((size_t{66} << 20) + 4096);
    for (size_t i = 0; content.size() < (size_t{66} << 20); ++i) {
        content += records;
        // Adds damage at rounds 0, 9973, 19946 and so on, going through the five kinds in turn:
        // round 9973 gets "garbage\n", since 9973 / 9973 % 5 is 1.
        if (i % 9973 == 0) content += damage[i / 9973 % 5];
    }
    UseErrorLog(content);
    content.clear();
    for (const auto& keys : {std::array<int, 3>{0, 0, 0}, std::array<int, 3>{101, 0, 28}}) {
        torin_test::Rows rows = torin_test::RowList(Query(keys[0], keys[1], keys[2], -1).response);
        ASSERT_EQ(rows.size(), 1u);
        // Two counts near zero would agree as well; this makes sure that the walk got through a
        // large part of the file.
        EXPECT_GT(std::stoll(rows[0][0].substr(2)), 10000) << keys[0];
        // `--err-no` is left out because keys[1] is 0 in both sets. Only counts are compared here,
        // as listing would take one service query per record.
        torin_test::ProgramRun run = Tool(
            {"count", "--fun", std::to_string(keys[0]), "--sys-errno", std::to_string(keys[2])});
        // The tool ends its number with a line feed and the service's value begins with "I:", so
        // each side is given what it lacks.
        EXPECT_EQ("I:" + run.out, rows[0][0] + "\n") << keys[0];
    }
}

TEST_F(ErrorLogDifferential, RandomErrorLogsReadAlike) {
    // The fixed seed makes the files the same on each run, so a failure can be repeated.
    std::mt19937 random(20170112);
    const std::string pieces[] = {"\n",
                                  "\r\n",
                                  "garbage\n",
                                  "\tUnknown = 1\n",
                                  "   indented\n",
                                  torin_test::BizErrorRecord(17, 100),
                                  kEventRecord,
                                  "[2017-01-12 09:05:09]\n"};
    for (int file = 0; file < 12; ++file) {
        std::string content;
        const int count = 1 + static_cast<int>(random() % 12);
        for (int i = 0; i < count; ++i) {
            // Six draws in ten give a system error record, the others one of the pieces above.
            const uint32_t draw = random() % 10;
            if (draw < 6) {
                // The ranges are small so that the queried keys occur: function ids 100 to 102,
                // err_no 0 to 8 and sys_err_no 2 or 28 cover each of the sets in
                // ExpectTheSameAnswers.
                std::string record = Sys(100 + static_cast<int32_t>(random() % 3),
                                         static_cast<int32_t>(random() % 9),
                                         random() % 2 == 0 ? 28 : 2, static_cast<int>(i));
                // Now and then a record is cut, as a crash leaves it.
                if (random() % 6 == 0) record.resize(random() % record.size());
                // A cut record keeps from none to all but one of its bytes, so the next piece can
                // begin in the middle of a line.
                content += record;
            } else {
                content += pieces[random() % (sizeof pieces / sizeof pieces[0])];
            }
        }
        // Shows the whole content with a failure, so that it can be turned into a named case
        // above.
        SCOPED_TRACE("file " + std::to_string(file) + ":\n" + content);
        ExpectTheSameAnswers(content);
    }
}

}  // namespace
