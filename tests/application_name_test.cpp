// The application name with control and reserved characters: the file-name
// prefix made from it, and its place in the Location line of every record.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "manager/log_manager.h"
#include "plugin/log_service.h"
#include "records/record_layout.h"
#include "support/configuration_helpers.h"
#include "support/test_environment.h"

namespace {

using torin_test::ConfigureSection;

class ApplicationName : public torin_test::ServiceTest {};

// Every byte a file name cannot hold on one of the platforms becomes '_',
// on all of them; the name in records keeps its bytes.
TEST_F(ApplicationName, FilePrefixReplacesControlAndReservedCharacters) {
    struct Case {
        const char* app_name;  // the AppName attribute as written in the document
        const char* name;      // the application name it gives
        const char* prefix;
    };
    const Case cases[] = {
        {"Tra&#10;der", "Tra\nder-s-1-2", "Tra_der-s-1-2"},
        {"a&#13;&#10;b&#9;c", "a\r\nb\tc-s-1-2", "a__b_c-s-1-2"},
        {"del\x7f", "del\x7f-s-1-2", "del_-s-1-2"},
        {"&lt;a&gt;:&quot;b&quot;|c?*", "<a>:\"b\"|c?*-s-1-2", "_a___b__c__-s-1-2"},
        {"../x\\y", "../x\\y-s-1-2", ".._x_y-s-1-2"},
        {"Gate.way_1 (A)", "Gate.way_1 (A)-s-1-2", "Gate.way_1 (A)-s-1-2"},
    };
    torin_log::CLog* log = torin_log::GetLogServiceInstance();
    ASSERT_NE(log, nullptr);
    ASSERT_NE(log->manager, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.app_name);
        ASSERT_EQ(ConfigureSection("pub", std::string("<pub><AppInfo AppName=\"") + c.app_name +
                                              "\" SvrName=\"s\" AppID=\"1\" SvrID=\"2\"/></pub>"),
                  1);
        EXPECT_EQ(std::string(log->app_name.GetOrEmpty()), c.name);
        EXPECT_EQ(std::string(log->manager->file_prefix.GetOrEmpty()), c.prefix);
    }
}

// One record kind laid out with a given application name and location, and
// the label of the line that follows its Location line.
struct RecordKind {
    const char* name;
    std::function<std::string(const char* app_name, const char* location)> lay_out;
    const char* next_label;
    bool one_line;  // error records keep every text on its line
};

const std::string kStamp = "[2017-01-12 09:05:07]\n";

std::vector<RecordKind> RecordKinds() {
    using namespace torin_log;
    return {
        {"system error",
         [](const char* app, const char* location) {
             SysErrorFields fields{};
             fields.app_name = app;
             fields.location = location;
             char buffer[20000];
             return std::string(buffer, LayOutSysError(buffer, sizeof(buffer), kStamp, fields));
         },
         "\n        Function ID", true},
        {"business error",
         [](const char* app, const char* location) {
             BizErrorInfo info{};
             info.location = location;
             BizErrorFields fields{};
             fields.info = &info;
             fields.app_name = app;
             char buffer[20000];
             return std::string(buffer, LayOutBizError(buffer, sizeof(buffer), kStamp, fields));
         },
         "\n\t\t\t\tFunction ID", true},
        {"catalogue event",
         [](const char* app, const char* location) {
             EventBlockFields fields{};
             fields.no = 1001;
             fields.app_name = app;
             fields.location = location;
             char buffer[8096];
             size_t length = 0;
             LayOutEventHead(buffer, sizeof(buffer), kStamp, fields, &length);
             return std::string(buffer, length);
         },
         "\n            Effect", false},
        {"business exception in the main log",
         [](const char* app, const char* location) {
             BizExceptionFields fields{};
             fields.app_name = app;
             fields.location = location;
             char buffer[8096];
             return std::string(buffer,
                                LayOutBizExceptionEvent(buffer, sizeof(buffer), kStamp, fields));
         },
         "\n            Effect", false},
        {"business exception",
         [](const char* app, const char* location) {
             BizExceptionFields fields{};
             fields.app_name = app;
             fields.location = location;
             char buffer[8096];
             return std::string(buffer, LayOutBizException(buffer, sizeof(buffer), kStamp, fields));
         },
         "\n            Function ID", false},
    };
}

// The Location value of `record`: from "{" to the next label's line.
std::string LocationValue(const std::string& record, const char* next_label) {
    const size_t begin = record.find('{');
    const size_t end = record.find(next_label, begin);
    if (begin == std::string::npos || end == std::string::npos) return "<missing>";
    return record.substr(begin, end - begin);
}

// A line feed or carriage return in the application name is shown as the
// record shows it in the caller's location: in error records as spaces (it
// split the Location line before), elsewhere as every other text of the
// record shows it.
TEST(ApplicationNameInRecords, GetsTheLineTreatmentOfTheLocation) {
    const char* const texts[] = {"Svr\n[2026-01-01 00:00:00]", "a\r\nb", "cr\ronly", "end\n"};
    for (const RecordKind& kind : RecordKinds()) {
        SCOPED_TRACE(kind.name);
        const size_t plain_lines = [&] {
            const std::string record = kind.lay_out("App", "Init");
            return static_cast<size_t>(std::count(record.begin(), record.end(), '\n'));
        }();
        for (const char* text : texts) {
            SCOPED_TRACE(text);
            const std::string as_name = LocationValue(kind.lay_out(text, "L"), kind.next_label);
            const std::string as_location = LocationValue(kind.lay_out("N", text), kind.next_label);
            ASSERT_EQ(as_name.substr(as_name.size() - 4), "}::L");
            ASSERT_EQ(as_location.substr(0, 5), "{N}::");
            EXPECT_EQ(as_name.substr(1, as_name.size() - 5), as_location.substr(5));
            if (kind.one_line) {
                const std::string record = kind.lay_out(text, "L");
                EXPECT_EQ(static_cast<size_t>(std::count(record.begin(), record.end(), '\n')),
                          plain_lines);
            }
        }
    }
}

}  // namespace
