// The application name with control and reserved characters: the file-name
// prefix made from it, and its place in the Location line of every record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "manager/log_manager.h"
#include "plugin/log_ioc.h"
#include "plugin/log_service.h"
#include "records/record_layout.h"
#include "support/log_service_peer.h"
#include "support/test_environment.h"

namespace {

class ApplicationName : public torin_test::ServiceTest {};

// A "pub" section whose AppInfo element answers the name attributes as they
// are given: XML parsers differ in what a line break in an attribute value
// becomes (XmlLite makes "&#10;" a space), and the name must be safe
// whatever the host's configuration hands over.
class AppInfoNode final : public ConfigNode {
  public:
    explicit AppInfoNode(std::string app_name) : app_name_(std::move(app_name)) {}
    ConfigNode* GetChild(const char*) override { return nullptr; }
    const char* GetAttribute(const char* name) override {
        if (std::strcmp(name, "AppName") == 0) return app_name_.c_str();
        if (std::strcmp(name, "SvrName") == 0) return "s";
        if (std::strcmp(name, "AppID") == 0) return "1";
        if (std::strcmp(name, "SvrID") == 0) return "2";
        return nullptr;
    }
    const char* GetName() override { return "AppInfo"; }
    ConfigNode* GetFirstChild() override { return nullptr; }
    ConfigNode* GetNextSibling() override { return nullptr; }

  private:
    std::string app_name_;
};

class PubNode final : public ConfigNode {
  public:
    explicit PubNode(std::string app_name) : info_(std::move(app_name)) {}
    ConfigNode* GetChild(const char* name) override {
        return std::strcmp(name, "AppInfo") == 0 ? &info_ : nullptr;
    }
    const char* GetAttribute(const char*) override { return nullptr; }
    const char* GetName() override { return "pub"; }
    ConfigNode* GetFirstChild() override { return &info_; }
    ConfigNode* GetNextSibling() override { return nullptr; }

  private:
    AppInfoNode info_;
};

// Every byte a file name cannot hold on one of the platforms becomes '_',
// on all of them; the name in records keeps its bytes.
TEST_F(ApplicationName, FilePrefixReplacesControlAndReservedCharacters) {
    struct Case {
        const char* app_name;
        const char* prefix;
    };
    const Case cases[] = {
        {"Tra\nder", "Tra_der-s-1-2"}, {"a\r\nb\tc\x01", "a__b_c_-s-1-2"},
        {"del\x7f", "del_-s-1-2"},     {"<a>:\"b\"|c?*", "_a___b__c__-s-1-2"},
        {"../x\\y", ".._x_y-s-1-2"},   {"Gate.way_1 (A)", "Gate.way_1 (A)-s-1-2"},
    };
    torin_log::CLog* log = torin_log::GetLogServiceInstance();
    ASSERT_NE(log, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.app_name);
        PubNode section(c.app_name);
        ASSERT_EQ(torin_log::LogServiceTestPeer::ioc(log)->Configure("pub", &section), 1);
        EXPECT_EQ(std::string(torin_log::LogServiceTestPeer::settings(log).app_name.GetOrEmpty()),
                  std::string(c.app_name) + "-s-1-2");
        EXPECT_EQ(std::string(torin_log::LogServiceTestPeer::files(log).file_prefix.GetOrEmpty()),
                  c.prefix);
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
