// The record walk of query/: every record of a file in order, where each
// ends, what lies before the first one, and a last record whose line feed
// has not arrived.
#include "query/record_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/test_environment.h"

namespace {

using namespace torin_log;

struct Seen {
    uint64_t start, end;
    bool whole;
    std::string first_line;
};

class Collector : public RecordVisitor {
  public:
    explicit Collector(size_t stop_after = SIZE_MAX) : stop_after_(stop_after) {}
    bool Visit(const WalkedRecord& walked) override {
        const RecordText& record = *walked.record;
        seen.push_back(Seen{record.start, walked.end, walked.ends_with_line_feed,
                            std::string(record.first_line, record.first_line_length)});
        return seen.size() < stop_after_;
    }
    void Unrecognised(uint64_t from, uint64_t to) override { unrecognised.push_back({from, to}); }

    std::vector<Seen> seen;
    std::vector<std::pair<uint64_t, uint64_t>> unrecognised;

  private:
    size_t stop_after_;
};

class RecordWalkTest : public ::testing::Test {
  protected:
    // Walks `bytes` written to a file, up to `file_end` (all of them when
    // UINT64_MAX).
    WalkResult Walk(const std::string& bytes, uint64_t offset, Collector& collector, uint64_t* end,
                    uint64_t file_end = UINT64_MAX) {
        std::string path = scratch_.path() + "/walked.log";
        torin_test::WriteFile(path, bytes);
        platform::ReadOnlyFile file;
        EXPECT_TRUE(file.Open(path.c_str()));
        return WalkRecords(file, std::min<uint64_t>(file_end, bytes.size()), offset, collector,
                           end);
    }
    torin_test::ScratchDirectory scratch_;
};

const std::string kFirst = "[2026-01-12 09:05:07]\n            ID          =1\n";
const std::string kSecond = "[2026-01-12 09:05:08]\nsecond [2026-01-12 09:05:09]\n";
const std::string kThird = "[2026-01-12 09:05:10]\nthird";

TEST_F(RecordWalkTest, VisitsEveryRecordWithItsEndAndTellsAHalfWrittenLastOne) {
    Collector collector;
    uint64_t end = 0;
    std::string bytes = "junk\n" + kFirst + kSecond + kThird;
    ASSERT_EQ(Walk(bytes, 0, collector, &end), WalkResult::kDone);
    EXPECT_EQ(end, bytes.size());
    ASSERT_EQ(collector.unrecognised.size(), 1u);
    EXPECT_EQ(collector.unrecognised[0], std::make_pair(uint64_t{0}, uint64_t{5}));
    ASSERT_EQ(collector.seen.size(), 3u) << "a bracket inside a line starts no record";
    EXPECT_EQ(collector.seen[0].start, 5u);
    EXPECT_EQ(collector.seen[0].end, 5 + kFirst.size());
    EXPECT_EQ(collector.seen[1].end, 5 + kFirst.size() + kSecond.size());
    EXPECT_EQ(collector.seen[1].first_line, "[2026-01-12 09:05:08]\n");
    EXPECT_TRUE(collector.seen[0].whole && collector.seen[1].whole);
    EXPECT_EQ(collector.seen[2].end, bytes.size());
    EXPECT_FALSE(collector.seen[2].whole) << "its last line has no line feed yet";
}

TEST_F(RecordWalkTest, StartsAtAnOffsetAndStopsWhereTheVisitorSays) {
    Collector collector(1);
    uint64_t end = 0;
    std::string bytes = kFirst + kSecond + kThird + "\n";
    ASSERT_EQ(Walk(bytes, kFirst.size(), collector, &end), WalkResult::kStopped);
    ASSERT_EQ(collector.seen.size(), 1u);
    EXPECT_EQ(collector.seen[0].start, kFirst.size());
    EXPECT_EQ(end, kFirst.size() + kSecond.size());
    EXPECT_TRUE(collector.unrecognised.empty());
}

TEST_F(RecordWalkTest, ReadsNothingPastTheEndItIsGiven) {
    Collector collector;
    uint64_t end = 0;
    std::string bytes = kFirst + kSecond;
    ASSERT_EQ(Walk(bytes, 0, collector, &end, kFirst.size()), WalkResult::kDone);
    ASSERT_EQ(collector.seen.size(), 1u) << "the second record was written after the look";
    EXPECT_EQ(collector.seen[0].end, kFirst.size());
    EXPECT_EQ(end, kFirst.size());
}

TEST_F(RecordWalkTest, AFileWithoutRecordsIsAllUnrecognisedAndAnEmptyOneIsNothing) {
    uint64_t end = 0;
    Collector text;
    ASSERT_EQ(Walk("no record\nat all\n", 0, text, &end), WalkResult::kDone);
    EXPECT_TRUE(text.seen.empty());
    ASSERT_EQ(text.unrecognised.size(), 1u);
    EXPECT_EQ(text.unrecognised[0].second, 17u);
    Collector empty;
    ASSERT_EQ(Walk("", 0, empty, &end), WalkResult::kDone);
    EXPECT_TRUE(empty.seen.empty() && empty.unrecognised.empty());
    EXPECT_EQ(end, 0u);
}

}  // namespace
