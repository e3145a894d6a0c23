// Host threads with small stacks: a thread with the smallest stack the
// hosting guide asks for (64 KiB) writes every record kind, the first record
// of each file (which opens it) included, and each record is whole in its
// file. A write that put more on its caller's stack would crash the host.
#ifndef _WIN32  // pthread stack sizes
#include <gtest/gtest.h>
#include <pthread.h>

#include <set>
#include <string>

#include "support/reliability_records.h"
#include "support/test_environment.h"

namespace {

using torin_test::RecordKind;

// The sanitizers' frames are larger than the optimized build's.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr size_t kStackBytes = 256 * 1024;
#else
constexpr size_t kStackBytes = 64 * 1024;
#endif
constexpr int kRecordsPerKind = 2;

struct Writes {
    torin_log::CLog* log;
    int results[torin_test::kRecordKindCount][kRecordsPerKind];
};

void* WriteEveryKind(void* argument) {
    Writes& writes = *static_cast<Writes*>(argument);
    for (int kind = 0; kind < torin_test::kRecordKindCount; ++kind) {
        for (int i = 0; i < kRecordsPerKind; ++i) {
            writes.results[kind][i] = torin_test::WriteRecord(
                writes.log, torin_test::kAllRecordKinds[kind], "0:" + std::to_string(i));
        }
    }
    return nullptr;
}

class ReliabilitySmallStack : public torin_test::ServiceTest {};

TEST_F(ReliabilitySmallStack, AThreadOf64KibWritesEveryKind) {
    Writes writes{torin_test::StartReliabilityService(), {}};
    ASSERT_NE(writes.log, nullptr);
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, kStackBytes), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, WriteEveryKind, &writes), 0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    pthread_attr_destroy(&attributes);

    std::set<std::string> reported[torin_test::kRecordKindCount];
    for (int kind = 0; kind < torin_test::kRecordKindCount; ++kind) {
        for (int i = 0; i < kRecordsPerKind; ++i) {
            EXPECT_EQ(writes.results[kind][i], 1)
                << torin_test::RecordKindName(torin_test::kAllRecordKinds[kind]);
            reported[kind].insert("0:" + std::to_string(i));
        }
    }
    const std::string prefix =
        scratch_.LogPath(std::string("2017-01-12-") + torin_test::kReliabilityApp);
    torin_test::RecordCensus census;
    for (const char* extension : {".log", ".bizx", ".biz"}) {
        torin_test::AddToCensus(torin_test::FindRecords(torin_test::ReadFile(prefix + extension)),
                                &census);
    }
    for (const std::string& broken : census.broken) ADD_FAILURE() << "not whole:\n" << broken;
    EXPECT_EQ(torin_test::ExpectReportedWholeOnce(reported, census), 0);
}

}  // namespace

#endif
