// torin-log over files the service wrote: count and show as the management
// commands answer, events with their fields and filters, stats with the
// retention window, and the errors for damaged and foreign files.
#include <filesystem>

#include "tool_fixture.h"

namespace torin_log_test {
namespace {

using nlohmann::json;

// Three system errors and one business error. Function 100 occurs twice, with err_no 7 and 9, and
// the system errors' packets are 5, 3 and 1 bytes long; the counts and offsets expected below rest
// on these numbers.
const char kErrorScript[] =
    "syserror function_id=100 location=Store err_no=7 err_info=$'disk\\r\\nfull' sys_err_no=28 "
    "sys_err_info=ENOSPC packet=0102030405\n"
    "bizerror biz_errno=17 biz_errinfo='card refused' function_id=200 packet=cafe\n"
    "syserror function_id=101 location=Load err_no=2 err_info=missing sys_err_no=2 "
    "sys_err_info=ENOENT packet=00ff10\n"
    "syserror function_id=100 location=Store err_no=9 err_info='no system text' "
    "sys_err_no=0 sys_err_info='' packet=ee\n";

// Covers count with its keys, show as JSON and as text, and the packets written to a file. The
// business error of the script must not appear in any of these results.
TEST_F(ToolTest, CountAndShowFindTheSystemErrorRecordsAsTheManagementCommandsDo) {
    ASSERT_EQ(Host("date-mode.xml", kErrorScript).status, 0);
    struct Case {
        std::vector<std::string> keys;
        std::string count;
        // 0 when records match, 1 when none does; the count "0" is printed all the same.
        int status;
    } cases[] = {
        {{}, "3\n", 0},
        {{"--fun", "100"}, "2\n", 0},
        {{"--fun", "100", "--err-no", "9"}, "1\n", 0},
        {{"--sys-errno", "2"}, "1\n", 0},
        {{"--sys-errno", "99"}, "0\n", 1},
    };
    // Keys given together must all match: function 100 alone finds two records, with err_no 9 only
    // one. No path is passed here, so the tool has to find the log directory from the working
    // directory.
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"count"};
        arguments.insert(arguments.end(), c.keys.begin(), c.keys.end());
        torin_test::ProgramRun run = Tool(arguments);
        EXPECT_EQ(run.out, c.count) << arguments.back();
        EXPECT_EQ(run.status, c.status) << arguments.back() << run.err;
        EXPECT_EQ(run.err, "");
    }

    torin_test::ProgramRun run = Tool({"show", "--json", "--fun", "100", "log"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<json> records = JsonLines(run.out);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]["BizErrno"], 7);
    // The carriage return and the line feed each become one space, hence the two spaces.
    EXPECT_EQ(records[0]["BizErrinfo"], "disk  full") << "line breaks show as spaces";
    EXPECT_EQ(records[0]["SysErrno"], 28);
    EXPECT_EQ(records[0]["SysErrinfo"], "ENOSPC");
    EXPECT_EQ(records[0]["Location"], "{App-Svr-1-7}::Store");
    EXPECT_EQ(records[0]["FunctionID"], 100);
    EXPECT_EQ(records[0]["ReqPack"], "0102030405");
    EXPECT_EQ(records[0]["offset"], 0);
    // 19 characters are a date and a time to the second, as in "2026-01-12 09:05:07".
    EXPECT_EQ(records[0]["Time"].get<std::string>().size(), 19u);
    EXPECT_EQ(records[1]["BizErrno"], 9);
    EXPECT_EQ(records[1]["ReqPack"], "ee");

    run = Tool({"show", "--packet-out", "packets.bin", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    records = JsonLines(run.out);
    ASSERT_EQ(records.size(), 3u);
    // The packets follow one another without separators: 5 + 3 + 1 = 9 bytes, with the business
    // error's cafe left out. The length is passed because the literal holds a zero byte, at which
    // a plain C string would end.
    EXPECT_EQ(torin_test::ReadFile(work_ + "/packets.bin"),
              std::string("\1\2\3\4\5\0\xff\x10\xee", 9));
    // The second system error's packet starts after the 5 bytes of the first.
    EXPECT_EQ(records[1]["ReqPackOffset"], 5);
    EXPECT_EQ(records[1]["ReqPackLength"], 3);

    // A record that names another file than a packet file (a crafted error
    // log) gives no packet: the tool shows no other file's bytes.
    std::string error_log = torin_test::ReadFile(LogFileEndingWith(".biz"));
    const std::string file_name_label = "        File Name       = ";
    // The first label in the file belongs to the record at offset 0, so name is where that
    // record's packet file path begins.
    size_t name = error_log.find(file_name_label) + file_name_label.size();
    std::filesystem::create_directory(work_ + "/crafted");
    torin_test::WriteFile(work_ + "/crafted/secret.txt", "secret");
    // Only the path up to its line feed is replaced; the rest of the record and the later records
    // stay as the service wrote them.
    torin_test::WriteFile(work_ + "/crafted/x.biz",
                          error_log.substr(0, name) + work_ + "/crafted/secret.txt" +
                              error_log.substr(error_log.find('\n', name)));
    run = Tool({"show", "--json", "--fun", "100", "crafted"});
    records = JsonLines(run.out);
    // Both records of function 100 are still listed; only the packet of the altered one is empty.
    ASSERT_EQ(records.size(), 2u) << run.err;
    EXPECT_EQ(records[0]["ReqPack"], "");

    run = Tool({"show", "--sys-errno", "2"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("SysErrinfo: ENOENT\nLocation:   {App-Svr-1-7}::Load\n"
                           "FunctionID: 101\nReqPack:    00ff10\n"),
              std::string::npos)
        << run.out;
}

// Covers the JSON fields of an event, then the filters, then two refused calls. The script's last
// line writes a system error, which events must leave out.
TEST_F(ToolTest, EventsShowEveryFieldAndFilterByLevelNumberAndTime) {
    ASSERT_EQ(Host("date-mode.xml",
                   "eventf Boot 1001 3 ready\n"
                   "event Gateway.Call 2001 $'bank-b\\n[2026-01-01 00:00:00] forged' 7\n"
                   "eventf Settle.Order 3001 A-1 42\n"
                   "eventf Probe 77\n"
                   "syserror function_id=1 location=X err_no=1 err_info=e sys_err_no=0 "
                   "sys_err_info=s packet=01\n")
                  .status,
              0);
    torin_test::ProgramRun run = Tool({"events", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<json> events = JsonLines(run.out);
    // Four events from five script lines. The line feed and made-up time stamp inside the second
    // event's argument must not start a fifth record.
    ASSERT_EQ(events.size(), 4u) << run.out;
    EXPECT_EQ(events[0]["Message"], "3 components, state ready");
    EXPECT_EQ(events[1]["Message"],
              "peer bank-b\n[2026-01-01 00:00:00] forged answered after 7 ms");
    const json& order = events[2];
    EXPECT_EQ(order["ID"], 3001);
    EXPECT_EQ(order["Level"], "Error");
    EXPECT_EQ(order["Description"], "order rejected");
    EXPECT_EQ(order["Module"], "settle");
    EXPECT_EQ(order["Location"], "{App-Svr-1-7}::Settle.Order");
    EXPECT_EQ(order["Effect"], "order stays open");
    EXPECT_EQ(order["Strategy"], "look up the code");
    // The argument 42 is shown as eight hexadecimal digits: 0x2a is 42.
    EXPECT_EQ(order["Message"], "order A-1 rejected with code 0x0000002a");
    EXPECT_EQ(events[3]["ID"], 77);
    // Id 77 is marked undefined, and its location stays the bare "Probe", without the prefix that
    // event 3001 has.
    EXPECT_EQ(events[3]["undefined"], true);
    EXPECT_EQ(events[3]["Location"], "Probe");

    // The first 10 characters of the time are the date, so the cases below hold on whatever day
    // the test runs.
    const std::string day = events[0]["Time"].get<std::string>().substr(0, 10);
    struct Case {
        std::vector<std::string> filter;
        // The ids expected, in the order of the log. A level is given by name or by number, and
        // repeated levels add up: warning brings 2001 and 3 brings 3001. A bare date stands for
        // the start of that day, so --since keeps all four events and --until none.
        std::vector<int> ids;
    } cases[] = {
        {{"--level", "Error"}, {3001}},
        {{"--level", "warning", "--level", "3"}, {2001, 3001}},
        {{"--id", "77"}, {77}},
        {{"--since", day}, {1001, 2001, 3001, 77}},
        {{"--until", day}, {}},
        {{"--since", day + " 00:00", "--until", "2999-01-01T00:00:00"}, {1001, 2001, 3001, 77}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"events", "--json", "log"};
        arguments.insert(arguments.end(), c.filter.begin(), c.filter.end());
        run = Tool(arguments);
        std::vector<int> ids;
        for (const json& event : JsonLines(run.out)) ids.push_back(event["ID"]);
        EXPECT_EQ(ids, c.ids) << c.filter[0] << " " << c.filter[1];
        // As with count, a filter that matches nothing gives status 1, while the errors below give
        // 2.
        EXPECT_EQ(run.status, c.ids.empty() ? 1 : 0) << run.err;
    }

    run = Tool({"events", "--level", "Loud"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--level: no level \"Loud\""), std::string::npos) << run.err;
    // The error log holds no events, so naming it here is an error and not an empty result.
    run = Tool({"events", LogFileEndingWith(".biz")});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("not a main log"), std::string::npos) << run.err;
}

// Checks the totals first, then the retention window, which is the time the kept pieces cover at
// the rate the log was written.
TEST_F(ToolTest, StatsCountKindsLevelsFunctionsAndTheRetentionWindowOfPieces) {
    // About 1.2 MB of events: the main log rolls over from piece 0 to 1.
    ASSERT_EQ(Host("piece-mode.xml", std::string(kErrorScript) +
                                         "bizex level=3 location=Check err_no=31 function_id=300\n"
                                         "eventf Settle.Order 3001 A-1 42\n"
                                         "load 1 4000 event Load 1002 x\n")
                  .status,
              0);
    torin_test::ProgramRun run = Tool({"stats", "--json", "log"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<json> stats = JsonLines(run.out);
    ASSERT_EQ(stats.size(), 1u);
    const json& value = stats[0];
    // In script order by kind: system errors, business error, business exception, the Settle.Order
    // event and the load events.
    EXPECT_EQ(value["records"], 3 + 1 + 1 + 1 + 4000);
    EXPECT_EQ(value["kinds"]["sys_error"], 3);
    EXPECT_EQ(value["kinds"]["biz_error"], 1);
    EXPECT_EQ(value["kinds"]["biz_exception_event"], 1) << "AddBizExToLog is set";
    // The 4000 load events and Settle.Order; the business exception is counted under its own kind.
    EXPECT_EQ(value["kinds"]["event"], 4001);
    // The business exception of level 3 and event 3001.
    EXPECT_EQ(value["levels"]["Error"], 2);
    EXPECT_EQ(value["levels"]["Event"], 4000);
    EXPECT_EQ(value["function_ids"]["100"], 2);
    // The business exception counts towards its function id too, not just the error records.
    EXPECT_EQ(value["function_ids"]["300"], 1);
    const json& log = value["retention"][".log"];
    EXPECT_EQ(log["piece_mode"], true);
    EXPECT_EQ(log["files"], 2);
    EXPECT_EQ(log["max_file_size"], 1048576) << "read off the full piece";
    EXPECT_EQ(log["piece_count"], 2);
    ASSERT_TRUE(log.contains("window_seconds"));
    double rate = log["bytes_per_second"];
    EXPECT_GT(rate, 0);
    // Two pieces of 1048576 bytes divided by the rate. At 1048576 bytes per second, for example,
    // the window would be 2 seconds.
    EXPECT_NEAR(log["window_seconds"].get<double>(), 2 * 1048576 / rate, 1e-6);

    // The plug-in's own settings: 50 pieces of 1 MB.
    run = Tool({"stats", "--json", "--piece-count", "50", "--max-file-size", "1", "log"});
    // The files are the same, so the rate of the first run still applies and only the given
    // settings change the window. --max-file-size counts in units of 1048576 bytes.
    const json given = JsonLines(run.out).at(0)["retention"][".log"];
    EXPECT_EQ(given["piece_count_inferred"], false);
    EXPECT_NEAR(given["window_seconds"].get<double>(), 50 * 1048576 / rate, 1e-6);
    run = Tool({"stats", "--piece-count", "50", "--max-file-size", "1", "log"});
    EXPECT_NE(run.out.find("window 50 x 1048576 bytes"), std::string::npos) << run.out;
}

// A damaged record must not hide its neighbours, but it does turn the status to 2 even though the
// count is printed.
TEST_F(ToolTest, DamagedRecordsAreReportedWithTheirOffsetAndSkipped) {
    ASSERT_EQ(Host("date-mode.xml", kErrorScript).status, 0);
    std::string error_log = torin_test::ReadFile(LogFileEndingWith(".biz"));
    // A record starts with "[" at the beginning of a line. The added 1 steps over the line feed,
    // so second is the offset of the second record's bracket, and the cut record inserted there
    // gets exactly this offset.
    size_t second = error_log.find("\n[", 1) + 1;
    // A system error record cut short after its first lines, as a full disk
    // leaves one, between the first and second records.
    const std::string cut = "[2026-01-12 09:05:07]\n        Error no.       = 1\n";
    std::filesystem::create_directory(work_ + "/copy");
    torin_test::WriteFile(work_ + "/copy/damaged.biz",
                          error_log.substr(0, second) + cut + error_log.substr(second));
    torin_test::WriteFile(work_ + "/copy/notes.biz", "not a log\n");

    torin_test::ProgramRun run = Tool({"count", "copy/damaged.biz"});
    EXPECT_EQ(run.out, "3\n") << "the records around it still count";
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "torin-log: copy/damaged.biz: damaged record at offset " +
                           std::to_string(second) +
                           " (neither a system nor a business error record), skipped\n");

    // Given a directory, show reads the usable file and reports the foreign one, so one bad file
    // does not stop the others.
    run = Tool({"show", "--json", "copy"});
    EXPECT_EQ(JsonLines(run.out).size(), 3u);
    EXPECT_NE(run.err.find("copy/notes.biz: not a log file of the torin_log service\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.status, 2);

    run = Tool({"count", "missing"});
    EXPECT_EQ(run.err, "torin-log: missing: no such file or directory\n");
    EXPECT_EQ(run.status, 2);
    // stats must report a missing path with the same words and status as count.
    run = Tool({"stats", "missing"});
    EXPECT_EQ(run.err, "torin-log: missing: no such file or directory\n");
    EXPECT_EQ(run.status, 2);
}

TEST_F(ToolTest, ALargeErrorLogCountedInPartsGivesEachRecordOnce) {
    // From 64 MiB on, count walks a file in parts on several threads: no
    // record at a part's edge may be counted twice or missed.
    ASSERT_EQ(Host("date-mode.xml", kErrorScript).status, 0);
    const std::string copy = torin_test::ReadFile(LogFileEndingWith(".biz"));
    // The added 1 makes up for the division rounding down, so the file exceeds 65 MiB and the walk
    // in parts is used. With a copy of 1000 bytes, 68157440 / 1000 + 1 gives 68158 copies.
    const size_t copies = (size_t{65} << 20) / copy.size() + 1;
    const std::string cut = "[2026-01-12 09:05:07]\n        Error no.       = 1\n";
    std::string large;
    large.reserve(copies * copy.size() + cut.size());
    for (size_t i = 0; i < copies; ++i) {
        // The cut record goes between two whole copies, so it damages no other record.
        if (i == copies / 2) large += cut;
        large += copy;
    }
    // The division comes first, as in the loop: with 5 copies, 2 stand before the cut record.
    const size_t cut_offset = copies / 2 * copy.size();
    torin_test::WriteFile(work_ + "/large.biz", large);
    large.clear();

    for (const char* key : {"0", "101"}) {
        torin_test::ProgramRun run = Tool({"count", "--fun", key, "large.biz"});
        // Key 0 matches all three system errors of a copy although none has function id 0; 101
        // matches one.
        const size_t per_copy = std::string(key) == "0" ? 3 : 1;
        EXPECT_EQ(run.out, std::to_string(copies * per_copy) + "\n") << key;
        // The whole of standard error is compared, so the damage must be reported just once, with
        // its offset counted from the start of the file and not of a part.
        EXPECT_EQ(run.err, "torin-log: large.biz: damaged record at offset " +
                               std::to_string(cut_offset) +
                               " (neither a system nor a business error record), skipped\n");
        EXPECT_EQ(run.status, 2);
    }
}

}  // namespace
}  // namespace torin_log_test
