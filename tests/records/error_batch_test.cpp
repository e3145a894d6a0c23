// Error records in a batch: the batch's packets go out in one write and its
// records in another; every record names the place its packet really landed,
// also when the packet file grew behind this process's back; a cut packet
// write leaves the records naming no packet, and a cut record write cuts the
// record it stops in and those after it.
#include "records/error_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "files/group_lock.h"
#include "support/file_size_limit.h"
#include "support/log_service_peer.h"
#include "support/reliability_records.h"
#include "support/test_environment.h"

namespace {

using torin_log::CBizLogFile;
using torin_log::LogFileSet;
using torin_test::ReadFile;

// A record that shows the place it names, in its last line.
class TestText final : public torin_log::ErrorRecordText {
  public:
    explicit TestText(std::string body) : body_(std::move(body)) { LayOutBeforeLock(); }
    std::string Text() const { return body_ + "\n" + Closing(location_); }
    int32_t location() const { return location_; }
    int layouts() const { return layouts_; }

  private:
    static std::string Closing(int32_t location) {
        return "Packet Location = " + std::to_string(location) + "\n";
    }
    static size_t Put(char* out, size_t room, const std::string& text) {
        if (text.size() > room) return torin_log::kPartDoesNotFit;
        std::memcpy(out, text.data(), text.size());
        return text.size();
    }
    size_t LayOutOpening(char* out, size_t room) override { return Put(out, room, body_ + "\n"); }
    size_t LayOutClosing(char* out, size_t room, int32_t location, const char*) override {
        location_ = location;
        ++layouts_;
        return Put(out, room, Closing(location));
    }
    size_t LayOutWhole(char* buffer, size_t capacity, std::string_view time_stamp, int32_t location,
                       const char*) override {
        location_ = location;
        ++layouts_;
        const std::string text = std::string(time_stamp) + body_ + "\n" + Closing(location);
        const size_t length = std::min(text.size(), capacity - 1);
        std::memcpy(buffer, text.data(), length);
        buffer[length] = '\0';
        return length;
    }

    std::string body_;
    int32_t location_ = -1;
    int layouts_ = 0;
};

class ErrorBatchTest : public torin_test::ServiceTest {
  protected:
    void SetUp() override {
        torin_test::ServiceTest::SetUp();
        log_ = torin_test::StartReliabilityService();
        ASSERT_NE(log_, nullptr);
        // Opens the error log and the packet file.
        ASSERT_EQ(torin_test::WriteRecord(log_, torin_test::RecordKind::kSysError, "0:0"), 1);
        error_log_ = torin_log::LogServiceTestPeer::files(log_).biz_file.load();
        bin_path_ = torin_log::LogServiceTestPeer::files(log_).bin_file.load()->GetPath();
        biz_path_ = error_log_->GetPath();
    }

    // One batch of the records `texts` with `packets`, as a holder of the
    // error log's lock writes it; each record's cut flag in `cuts`.
    void WriteOneBatch(std::deque<TestText>& texts, const std::vector<std::string>& packets,
                       bool* cuts) {
        LogFileSet& files = torin_log::LogServiceTestPeer::files(log_);
        torin_log::GroupLock::Holder hold(error_log_->group_lock);
        torin_log::ErrorBatch batch(files);
        const torin_log::IndexedRecord keys{0, 7, 1, 2};
        for (size_t i = 0; i < texts.size(); ++i) {
            ASSERT_TRUE(files.PrepareFile(torin_log::kKindBin));
            ASSERT_TRUE(files.PrepareFile(torin_log::kKindBiz));
            batch.Add(torin_log::ErrorRecordToWrite{*error_log_, packets[i].data(),
                                                    static_cast<int32_t>(packets[i].size()),
                                                    texts[i], &keys, &cuts[i]});
        }
        batch.Write();
    }

    static std::vector<std::string> Packets(size_t count, size_t length) {
        std::vector<std::string> packets;
        for (size_t i = 0; i < count; ++i) {
            packets.push_back(std::string(length + i, static_cast<char>('p' + i)));
        }
        return packets;
    }
    // The records are not copied: each holds its own buffer.
    static void AddTexts(std::deque<TestText>& texts, size_t count, size_t length) {
        for (size_t i = 0; i < count; ++i) {
            texts.emplace_back(std::string(length, static_cast<char>('a' + i)));
        }
    }

    torin_log::CLog* log_ = nullptr;
    CBizLogFile* error_log_ = nullptr;
    std::string bin_path_;
    std::string biz_path_;
};

// Bytes another process appends to the packet file before the batch move
// every packet of it: each record names where its own packet lies.
TEST_F(ErrorBatchTest, EachRecordNamesWhereItsPacketLanded) {
    for (size_t appended : {size_t{0}, size_t{37}}) {
        SCOPED_TRACE("appended " + std::to_string(appended));
        if (appended > 0) {
            std::FILE* other = std::fopen(bin_path_.c_str(), "ab");
            ASSERT_NE(other, nullptr);
            std::fwrite(std::string(appended, 'x').data(), 1, appended, other);
            std::fclose(other);
        }
        const size_t bin_before = ReadFile(bin_path_).size();
        std::deque<TestText> texts;
        AddTexts(texts, 5, 40);
        const std::vector<std::string> packets = Packets(5, 100);
        bool cuts[5] = {};
        WriteOneBatch(texts, packets, cuts);
        const std::string bin = ReadFile(bin_path_);
        const std::string biz = ReadFile(biz_path_);
        size_t packet_bytes = 0;
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_FALSE(cuts[i]) << i;
            ASSERT_GT(texts[i].location(), 0) << i;
            EXPECT_EQ(bin.compare(static_cast<size_t>(texts[i].location() - 1), packets[i].size(),
                                  packets[i]),
                      0)
                << i;
            EXPECT_NE(biz.find(texts[i].Text()), std::string::npos) << i;
            // Named again only when the packet file had moved.
            EXPECT_EQ(texts[i].layouts(), appended > 0 ? 2 : 1) << i;
            packet_bytes += packets[i].size();
        }
        EXPECT_EQ(bin.size(), bin_before + packet_bytes);
    }
}

#ifndef _WIN32
// A packet write the disk cuts: no record names a packet (which got out
// whole is not known), and the records are whole.
TEST_F(ErrorBatchTest, ACutPacketWriteLeavesTheRecordsNamingNoPacket) {
    const size_t bin_before = ReadFile(bin_path_).size();
    std::deque<TestText> texts;
    AddTexts(texts, 5, 10);
    const std::vector<std::string> packets = Packets(5, 3000);
    bool cuts[5] = {};
    {
        torin_test::FileSizeLimit limit(bin_before + 4500);
        ASSERT_TRUE(limit.active());
        WriteOneBatch(texts, packets, cuts);
    }
    const std::string biz = ReadFile(biz_path_);
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_FALSE(cuts[i]) << i;
        EXPECT_EQ(texts[i].location(), 0) << i;
        EXPECT_NE(biz.find(texts[i].Text()), std::string::npos) << i;
    }
}

// A record write the disk cuts: the records before succeed, the cut one and
// those after it are cut, and the index describes the whole ones only.
TEST_F(ErrorBatchTest, ACutRecordWriteCutsTheRecordItStopsInAndThoseAfter) {
    const std::shared_ptr<torin_log::WrittenRecords> index = error_log_->IndexOfThisOpening();
    ASSERT_NE(index, nullptr);
    const size_t indexed_before = index->count();
    const size_t biz_before = ReadFile(biz_path_).size();
    std::deque<TestText> texts;
    AddTexts(texts, 4, 2000);
    const std::vector<std::string> packets = Packets(4, 10);
    bool cuts[4] = {};
    {
        torin_test::FileSizeLimit limit(biz_before + 3000);
        ASSERT_TRUE(limit.active());
        WriteOneBatch(texts, packets, cuts);
    }
    EXPECT_FALSE(cuts[0]);
    EXPECT_TRUE(cuts[1]);
    EXPECT_TRUE(cuts[2]);
    EXPECT_TRUE(cuts[3]);
    EXPECT_EQ(index->count(), indexed_before + 1);
    EXPECT_TRUE(index->lost());
    const std::string bin = ReadFile(bin_path_);
    EXPECT_EQ(
        bin.compare(static_cast<size_t>(texts[0].location() - 1), packets[0].size(), packets[0]),
        0);
    // The next record begins a line of its own.
    ASSERT_EQ(torin_test::WriteRecord(log_, torin_test::RecordKind::kSysError, "0:1"), 1);
    const std::string biz = ReadFile(biz_path_);
    EXPECT_EQ(biz.compare(biz_before + 3000, 2, "\n["), 0);
}
#endif

}  // namespace
