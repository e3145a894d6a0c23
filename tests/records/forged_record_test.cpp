// A text that holds a time-stamp line cannot forge a record: every writer of
// the main log continues the text's lines, so the reader's record finder and
// a splitter at lines that begin with "[" both see one record per write.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "query/error_log_window.h"
#include "query/record_bounds.h"
#include "support/log_service_peer.h"
#include "support/writer_fixture.h"

namespace {

using torin_test::WriterTest;

// A request field a component logs as it received it.
const char kForged[] =
    "order 1001\n[2026-01-01 00:00:00]\n            ID          = 1\r\n[2026-01-01 00:00:01]\r\n";

// Where the service's error-log reader finds records in the file at `path`.
std::vector<uint64_t> RecordStartsFoundByTheReader(const std::string& path) {
    std::vector<uint64_t> starts;
    torin_log::platform::ReadOnlyFile file;
    torin_log::platform::FileIdentity identity;
    if (!file.Open(path.c_str()) || !file.Identify(&identity)) {
        ADD_FAILURE() << "cannot open " << path;
        return starts;
    }
    std::vector<char> buffer(1 << 20);
    torin_log::FileWindow window(file, identity.size, buffer.data(), buffer.size(), 64 * 1024);
    torin_log::RecordStart next =
        window.Start(0) ? torin_log::FirstRecordFrom(window, 0) : torin_log::RecordStart{0, false};
    while (next.found) {
        torin_log::RecordText record;
        if (!torin_log::ReadRecordText(window, next.position, true, &record)) break;
        starts.push_back(record.start);
        next = torin_log::FindRecordEnd(window, record);
    }
    return starts;
}

// Where a splitter at lines that begin at column 0 with "[" finds records.
std::vector<uint64_t> RecordStartsAtFirstLines(const std::string& text) {
    std::vector<uint64_t> starts;
    for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
        if (text[at] == '[') starts.push_back(at);
        if (text.find('\n', at) == std::string::npos) break;
    }
    return starts;
}

LogTextArg* Holder(const char* text) {
    return new LogTextArg{strdup(text)};
}

class ForgedRecord : public WriterTest {};

TEST_F(ForgedRecord, EveryMainLogWriterGivesOneRecordPerWrite) {
    Define(3001, 1, "%s paid");
    torin_log::LogServiceTestPeer::settings(log_).add_biz_ex_to_log.store(true);
    struct Write {
        const char* writer;
        std::function<int()> write;
    } writes[] = {
        {"WriteEvent", [&] { return log_->WriteEvent("Pay", 3001, kForged); }},
        {"WriteEventText",
         [&] {
             return log_->WriteEventText("Pay", 3001, Holder(kForged), nullptr, nullptr, nullptr,
                                         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
         }},
        {"WriteEvent, location", [&] { return log_->WriteEvent(kForged, 3001, "x"); }},
        {"undefined event", [&] { return log_->WriteEvent(kForged, 77); }},
        {"WriteBizException",
         [&] { return log_->WriteBizException(3, kForged, 12, kForged, 104, kForged, 300); }},
    };
    std::vector<uint64_t> written;
    for (const Write& write : writes) {
        written.push_back(Read(".log").size());
        EXPECT_EQ(write.write(), 1) << write.writer;
    }
    const std::string text = Read(".log");
    EXPECT_EQ(RecordStartsAtFirstLines(text), written);
    EXPECT_EQ(RecordStartsFoundByTheReader(PathOf(".log")), written);
    // The forged lines are still there, as continuation lines.
    EXPECT_NE(text.find("\n                          [2026-01-01 00:00:00]\n"), std::string::npos);
}

TEST_F(ForgedRecord, BusinessExceptionLogGivesOneRecordPerWrite) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(log_->WriteBizException(3, kForged, 12, kForged, 104, kForged, 300), 1);
    }
    const std::string text = Read(".bizx");
    EXPECT_EQ(RecordStartsAtFirstLines(text).size(), 3u);
    EXPECT_EQ(RecordStartsFoundByTheReader(PathOf(".bizx")).size(), 3u);
}

}  // namespace
