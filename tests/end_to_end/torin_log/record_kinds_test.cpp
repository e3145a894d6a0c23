// torin-log over every record kind the service writes: system and business
// errors through show, catalogue events, undefined events and business
// exceptions in both forms through events, all of them through follow, each
// with its fields in text and in JSON (the table of docs/torin-log.md).
#include <map>

#include "tool_fixture.h"
#include "tool_process.h"

namespace torin_log_test {
namespace {

using nlohmann::json;

// The error numbers 7, 17 and 18 tell the three records apart in the filter cases. Function 100 is
// shared by the system error and the last business error, so --fun has to match across kinds. That
// last record sets two keys only, to show how absent fields are printed.
const char kErrorKinds[] =
    "syserror function_id=100 location=Store err_no=7 err_info='disk full' sys_err_no=28 "
    "sys_err_info=ENOSPC packet=0102\n"
    "bizerror company_errid=C042 location=Pay.Card error_code=E17 biz_errno=17 "
    "biz_errinfo='card refused' biz_errextinfo='limit 500' plat_code=P1 "
    "plat_info=$'declined\\nat once' function_id=200 packet=cafe0001\n"
    "bizerror biz_errno=18 function_id=100\n";

// A business exception with a two-line text: in date mode to ".bizx", in
// piece mode (AddBizExToLog and SeperateErrInfo set) to ".log" and ".err".
const char kExceptionKinds[] =
    "bizex level=3 location=Pay.Check err_no=31 err_info=$'limit\\nexceeded' sys_err_no=4 "
    "sys_err_info=EINTR function_id=300\n"
    "eventf Settle.Order 3001 A-1 42\n"
    "eventf Probe 77\n";

// Keeps the order of the output, so comparing the result checks order as well as number.
std::vector<std::string> Kinds(const std::vector<json>& records) {
    std::vector<std::string> kinds;
    for (const json& record : records) kinds.push_back(record["kind"]);
    return kinds;
}

TEST_F(ToolTest, ShowListsBothKindsOfTheErrorLogWithTheirFields) {
    ASSERT_EQ(Host("date-mode.xml", kErrorKinds).status, 0);
    // The tool prints paths relative to the directory it is given to work in, so the full path is
    // cut down to its name under "log/".
    const std::string error_log =
        "log/" + std::filesystem::path(LogFileEndingWith(".biz")).filename().string();
    torin_test::ProgramRun run = Tool({"show", "--kind", "all", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<json> records = JsonLines(run.out);
    ASSERT_EQ(Kinds(records), (std::vector<std::string>{"sys_error", "biz_error", "biz_error"}));
    EXPECT_EQ(records[0]["BizErrno"], 7) << "a system error's \"Error no.\"";
    EXPECT_EQ(records[0]["ReqPack"], "0102");
    const json& biz = records[1];
    EXPECT_EQ(biz["file"], error_log);
    // The system error was written first to the same file, so the business error cannot start at
    // 0.
    EXPECT_GT(biz["offset"].get<uint64_t>(), 0u);
    // The value is the time of the run, so only its length can be checked.
    EXPECT_EQ(biz["Time"].get<std::string>().size(), 19u);
    EXPECT_EQ(biz["CompanyErrid"], "C042");
    EXPECT_EQ(biz["BizErrno"], 17);
    EXPECT_EQ(biz["ErrorCode"], "E17");
    EXPECT_EQ(biz["BizErrinfo"], "card refused");
    EXPECT_EQ(biz["BizErrextinfo"], "limit 500");
    EXPECT_EQ(biz["PlatCode"], "P1");
    EXPECT_EQ(biz["PlatInfo"], "declined at once") << "the writer makes line breaks spaces";
    EXPECT_EQ(biz["Location"], "{App-Svr-1-7}::Pay.Card");
    EXPECT_EQ(biz["FunctionID"], 200);
    EXPECT_EQ(biz["ReqPack"], "cafe0001") << "from the packet file";
    EXPECT_EQ(records[2]["ReqPack"], "") << "no packet written";
    EXPECT_EQ(records[2]["CompanyErrid"], "");

    // No --kind is given, though the cases below show that show lists system errors by default:
    // --biz-errno alone is enough to bring the business error. The values line up after the
    // longest name, BizErrextinfo.
    run = Tool({"show", "--biz-errno", "17", "log"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, error_log + ":" + std::to_string(biz["offset"].get<uint64_t>()) +
                           " biz_error\n"
                           "Time:          " +
                           biz["Time"].get<std::string>() +
                           "\n"
                           "CompanyErrid:  C042\nBizErrno:      17\nErrorCode:     E17\n"
                           "BizErrinfo:    card refused\nBizErrextinfo: limit 500\n"
                           "PlatCode:      P1\nPlatInfo:      declined at once\n"
                           "Location:      {App-Svr-1-7}::Pay.Card\nFunctionID:    200\n"
                           "ReqPack:       cafe0001\n\n");

    // Each key filters the kind that has it; a key the kind lacks is refused.
    struct Case {
        std::vector<std::string> options;
        // Listed in file order. Although a business error has number 17, --err-no 17 finds
        // nothing, because that key looks at system errors alone.
        std::vector<int> errnos;  // "BizErrno" of the records listed
        // 0 when records are listed, 1 when none match, 2 when the key does not belong to the kind
        // asked for.
        int status;
    } cases[] = {
        {{}, {7}, 0},
        {{"--kind", "biz_error"}, {17, 18}, 0},
        {{"--kind", "all", "--fun", "100"}, {7, 18}, 0},
        {{"--kind", "all", "--biz-errno", "18"}, {18}, 0},
        {{"--kind", "all", "--err-no", "7"}, {7}, 0},
        {{"--kind", "biz_error", "--fun", "200", "--biz-errno", "18"}, {}, 1},
        {{"--err-no", "17"}, {}, 1},
        {{"--kind", "biz_error", "--sys-errno", "28"}, {}, 2},
        {{"--kind", "sys_error", "--biz-errno", "17"}, {}, 2},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"show", "--json"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        run = Tool(arguments);
        std::vector<int> errnos;
        for (const json& record : JsonLines(run.out)) errnos.push_back(record["BizErrno"]);
        // back() must not be called on an empty vector, and the first case has no options.
        const std::string name = c.options.empty() ? "no options" : c.options.back();
        EXPECT_EQ(errnos, c.errnos) << name;
        EXPECT_EQ(run.status, c.status) << name << run.err;
        // A message is expected exactly when the status is 2; finding nothing is status 1 and
        // stays silent.
        EXPECT_EQ(run.err.empty(), c.status != 2) << name << run.err;
    }
    // count keeps GetLogCount's keys: system error records only.
    EXPECT_EQ(Tool({"count", "--fun", "100"}).out, "1\n");
    // The last business error also has function 100, so the 1 above shows that it is not counted,
    // and a business key is refused rather than answered with 0.
    EXPECT_EQ(Tool({"count", "--biz-errno", "17"}).status, 2);
}

TEST_F(ToolTest, EventsGiveEventsAndBusinessExceptionsInBothFormsWithTheirFields) {
    // The same script runs under both configurations: date mode gives the exception its own form
    // in .bizx, piece mode gives it as an event in .log.
    ASSERT_EQ(Host("date-mode.xml", kExceptionKinds).status, 0);
    ASSERT_EQ(Host("piece-mode.xml", kExceptionKinds).status, 0);
    torin_test::ProgramRun run = Tool({"events", "--json", "log"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<json> records = JsonLines(run.out);
    std::map<std::string, std::vector<json>> by_kind;
    for (const json& record : records) by_kind[record["kind"]].push_back(record);
    // Each run adds one exception, one event and one undefined event, which makes one exception of
    // each form and two of the others. Piece mode also copies records to .err; were those read
    // along with the directory, biz_exception_event would be 2.
    ASSERT_EQ(by_kind["biz_exception"].size(), 1u) << run.out;
    ASSERT_EQ(by_kind["biz_exception_event"].size(), 1u) << run.out;
    EXPECT_EQ(by_kind["event"].size(), 2u);
    ASSERT_EQ(by_kind["undefined_event"].size(), 2u);
    EXPECT_EQ(by_kind["undefined_event"][0]["ID"], 77);

    const json& own_log = by_kind["biz_exception"][0];
    const json& event_form = by_kind["biz_exception_event"][0];
    EXPECT_NE(own_log["file"].get<std::string>().find(".bizx"), std::string::npos);
    EXPECT_NE(event_form["file"].get<std::string>().find(".log"), std::string::npos);
    for (const json* exception : {&own_log, &event_form}) {
        json fields = *exception;
        // Where and when a record was written differs between the two forms. What is left is
        // compared as a whole, so both forms must give the same fields with the same values and no
        // others.
        for (const char* place : {"file", "offset", "kind", "Time", "Location"}) {
            fields.erase(place);
        }
        EXPECT_EQ(fields, json({{"Level", "Error"},
                                {"ErrorNo", 31},
                                {"ErrorInfo", "limit\nexceeded"},
                                {"SysErrno", 4},
                                {"SysErrinfo", "EINTR"},
                                {"FunctionID", 300}}))
            << exception->dump();
    }
    EXPECT_EQ(own_log["Location"], "{App-Svr-1-7}::Pay.Check");
    EXPECT_EQ(event_form["Location"], "{Piece-Svr-2-9}::Pay.Check");

    // The filters take both forms: the level, the time; --id only the event
    // form, whose number is 4.
    struct Case {
        std::vector<std::string> filter;
        // The order counts: the date mode files come before the piece mode ones. The undefined
        // events are not among the results for level Error.
        std::vector<std::string> kinds;
    } cases[] = {
        {{"--level", "Error"}, {"biz_exception", "event", "biz_exception_event", "event"}},
        {{"--id", "4"}, {"biz_exception_event"}},
        {{"--since", "2999-01-01"}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"events", "--json", "log"};
        arguments.insert(arguments.end(), c.filter.begin(), c.filter.end());
        run = Tool(arguments);
        EXPECT_EQ(Kinds(JsonLines(run.out)), c.kinds) << c.filter[0];
        // As with show, a filter that matches nothing gives status 1.
        EXPECT_EQ(run.status, c.kinds.empty() ? 1 : 0) << c.filter[0] << run.err;
    }

    // The copies of the main log are read when named.
    run = Tool({"events", "--json", LogFileEndingWith(".err")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Kinds(JsonLines(run.out)),
              (std::vector<std::string>{"biz_exception_event", "event"}));

    // Text: the same fields, a two-line text indented under its value.
    run = Tool({"events", LogFileEndingWith(".bizx")});
    ASSERT_EQ(run.status, 0) << run.err;
    // The offset is 0 because the exception is the only record the script puts in the .bizx file.
    EXPECT_NE(run.out.find(":0 biz_exception\nTime:       "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nLevel:      Error\nErrorNo:    31\nErrorInfo:  limit\n    exceeded\n"
                           "SysErrno:   4\nSysErrinfo: EINTR\n"
                           "Location:   {App-Svr-1-7}::Pay.Check\nFunctionID: 300\n\n"),
              std::string::npos)
        << run.out;
    run = Tool({"events", "--id", "4", "log"});
    EXPECT_NE(run.out.find(" biz_exception_event\nTime:       "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nErrorNo:    31\nErrorInfo:  limit\n    exceeded\n"),
              std::string::npos)
        << run.out;
}

TEST_F(ToolTest, FollowGivesEveryKindWithItsTimeAndFields) {
    // One of the two arrays has to become a std::string, since + cannot join two char arrays.
    ASSERT_EQ(Host("date-mode.xml", std::string(kErrorKinds) + kExceptionKinds).status, 0);
    ASSERT_EQ(Host("piece-mode.xml", "bizex level=2 location=Pay err_no=5 function_id=9\n").status,
              0);
    const std::string out_path = scratch_.path() + "/follow.out";
    ToolProcess follower(work_, {"follow", "--json", "--from-start", "log"}, out_path,
                         scratch_.path() + "/follow.err");
    std::vector<json> records;
    ASSERT_TRUE(WaitFor(
        [&] {
            records = JsonLines(torin_test::ReadFile(out_path));
            // Date mode writes three errors, an exception, an event and an undefined event, and
            // piece mode one exception: 6 + 1 = 7. Records beyond that do not stop the wait but
            // fail the comparison of kinds at the end.
            return records.size() >= 7;
        },
        std::chrono::seconds(30)))
        << torin_test::ReadFile(out_path);
    EXPECT_EQ(follower.Stop(), 0);
    // Each record has the fields show and events give it, and its text.
    std::vector<json> listed = JsonLines(Tool({"show", "--kind", "all", "--json"}).out);
    // show and events each list their own kinds, so both lists together are needed to cover what
    // follow prints.
    for (const json& record : JsonLines(Tool({"events", "--json"}).out)) listed.push_back(record);
    std::map<std::string, json> by_place;
    for (const json& record : listed) {
        json fields = record;
        // Follow runs without --packets here and gives no packet, so the field show adds is
        // dropped before comparing.
        fields.erase("ReqPack");
        // File and offset together identify a record, whatever order the commands print in.
        by_place[record["file"].get<std::string>() + ":" + record["offset"].dump()] = fields;
    }
    std::map<std::string, int> kinds;
    for (const json& record : records) {
        ++kinds[record["kind"]];
        EXPECT_EQ(record["Time"].get<std::string>().size(), 19u) << record.dump();
        json fields = record;
        // The raw text is what follow adds to the listed fields.
        fields.erase("record");
        // A place that neither show nor events listed yields a null value from the map, which
        // equals no record, so the check fails.
        EXPECT_EQ(fields,
                  by_place[record["file"].get<std::string>() + ":" + record["offset"].dump()]);
    }
    EXPECT_EQ(kinds, (std::map<std::string, int>{{"sys_error", 1},
                                                 {"biz_error", 2},
                                                 {"biz_exception", 1},
                                                 {"biz_exception_event", 1},
                                                 {"event", 1},
                                                 {"undefined_event", 1}}))
        << torin_test::ReadFile(out_path);
}

}  // namespace
}  // namespace torin_log_test
