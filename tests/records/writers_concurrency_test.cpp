// Sixteen threads write all five record kinds at once; every file must then
// hold whole, uninterleaved records, each exactly once, and every packet must
// lie where its record says.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/log_service_peer.h"
#include "support/writer_fixture.h"
#include "torin_packets/packets.h"

namespace {

using torin_test::WriterTest;

// Each thread makes 400 calls of each of the five kinds, so a kind has 6400 records and the whole
// run makes 32000 calls.
constexpr int kThreads = 16;
constexpr int kPerKind = 400;
// SplitRecords finds the borders between records by this exact text, so the records in the files
// must all carry this one time.
const std::string kStamp = "[2017-01-12 09:05:07]\n";

// Thread and index together are unique within a kind, as in "3:17", so a lost, doubled or mixed
// record can be told from its neighbours.
std::string Id(int thread, int index) {
    return std::to_string(thread) + ":" + std::to_string(index);
}

std::string Packet(int thread, int index) {
    std::string packet = "PKT[" + Id(thread, index) + "]";
    // The size runs from 24 to 30 bytes, so a wrong position soon misses the packet. The longest
    // start, "PKT[15:399]", has 11 bytes and is never cut. For thread 3 and index 9 the 8 bytes of
    // "PKT[3:9]" are filled up with 18 dots to 26.
    packet.resize(24 + (index % 7), '.');
    return packet;
}

// Load, IO, None and Wait repeat what the test passes to Define, and Worker is the location given
// in the calls. They must be changed together.
std::string EventRecord(int no, const char* level, const std::string& message) {
    return kStamp + "            ID          = " + std::to_string(no) +
           "\n"
           "            Description = Load\n"
           "            Level       = " +
           level +
           "\n"
           "            Module      = IO\n"
           "            Location    = {App-Svr-1-7}::Worker\n"
           "            Effect      = None\n"
           "            Strategy    = Wait\n"
           "            Message     = " +
           message + "\n";
}

// Error-log records with their packet location replaced by "#".
std::string SysErrorRecord(int thread, int index, const std::string& bin_path) {
    // The thread serves as error number and the index as system errno. The position cannot be
    // foreseen, as it depends on the order in which the threads get to write, hence the "#".
    return kStamp + "        Error no.       = " + std::to_string(thread) +
           "\n"
           "        Error info      = sys " +
           Id(thread, index) +
           "\n"
           "        System errno    = " +
           std::to_string(index) +
           "\n"
           "        System errinfo  = busy\n"
           "        Location        = {App-Svr-1-7}::Worker\n"
           "        Function ID     = 7\n"
           "        File Name       = " +
           bin_path +
           "\n"
           "        Packet Location = #\n"
           "        Packet Length   = " +
           std::to_string(Packet(thread, index).size()) + "\n";
}

// The three empty values belong to fields of BizErrorInfo that the writers leave unset. The tabs
// count too: the test tells the two kinds in the error log apart by them.
std::string BizErrorRecord(int thread, int index, const std::string& bin_path) {
    return kStamp + "\t\t\t\tCompany errid    = C" + Id(thread, index) +
           "\n"
           "\t\t\t\tBiz errno        = " +
           std::to_string(index) +
           "\n"
           "\t\t\t\tError Code\t\t = E1\n"
           "\t\t\t\tBiz errinfo      = biz\n"
           "\t\t\t\tBiz errextinfo   = \n"
           "\t\t\t\tPlat Code        = \n"
           "\t\t\t\tPlat Info\t\t = \n"
           "\t\t\t\tLocation         = {App-Svr-1-7}::Worker\n"
           "\t\t\t\tFunction ID      = 8\n"
           "\t\t\t\tFile Name        = " +
           bin_path +
           "\n"
           "\t\t\t\tPacket Location  = #\n"
           "\t\t\t\tPacket Length    = " +
           std::to_string(Packet(thread, index).size()) + "\n";
}

std::string BizExceptionRecord(int thread, int index) {
    return kStamp + "            level           = Error\n            Error no        = " +
           std::to_string(thread) + "\n            Error info      = ex " + Id(thread, index) +
           "\n            System errno    = " + std::to_string(index) +
           "\n            System errinfo  = none\n"
           "            Location        = {App-Svr-1-7}::Worker\n"
           "            Function ID     = 9\n";
}

// The records of a file: each begins with the (fixed) time-stamp line.
std::vector<std::string> SplitRecords(const std::string& content) {
    std::vector<std::string> records;
    size_t start = 0;
    while (start < content.size()) {
        // The search needs a line feed before the stamp, so it skips the stamp at start itself and
        // finds the next record's. Adding 1 leaves that line feed with the record it ends. Stray
        // bytes are not dropped but stay in a piece, which then fails the comparison.
        size_t next = content.find("\n" + kStamp, start);
        size_t end = next == std::string::npos ? content.size() : next + 1;
        records.push_back(content.substr(start, end - start));
        start = end;
    }
    return records;
}

// The order of the threads' records is open, so both lists are taken by value and sorted.
// Duplicates survive the sorting, so a record written twice in place of a lost one still shows
// although the counts agree.
void ExpectSameRecords(std::vector<std::string> actual, std::vector<std::string> expected,
                       const char* file) {
    std::sort(actual.begin(), actual.end());
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(actual.size(), expected.size()) << file;
    EXPECT_TRUE(actual == expected) << file << ": some record is not whole or not as written";
}

// The holder gets its own copy of the text, because the string passed in is a temporary that is
// gone after the call's full expression.
LogTextArg* Holder(const std::string& text) {
    return new LogTextArg{strdup(text.c_str())};
}

TEST_F(WriterTest, SixteenThreadsWritingAllKinds) {
    Define(1001, 3, "event %d:%d", "Load", "IO", "None", "Wait");
    Define(1002, 2, "text %s:%s", "Load", "IO", "None", "Wait");
    // With this on, the test expects events of level 3 in ".err" and of level 2 in ".warning", in
    // addition to ".log". It is set before the threads start, so it holds for all their records.
    torin_log::LogServiceTestPeer::settings(log_).seperate_err_info.store(true);
    std::atomic<int> failures{0};

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop goes on changing t. failures can
        // be captured by reference, since the threads are joined before it goes out of scope.
        threads.emplace_back([this, t, &failures] {
            for (int i = 0; i < kPerKind; ++i) {
                const std::string id = Id(t, i);
                const std::string packet = Packet(t, i);
                int results[5];
                results[0] = log_->WriteEvent("Worker", 1001, t, i);
                results[1] = log_->WriteEventText(
                    "Worker", 1002, Holder(std::to_string(t)), Holder(std::to_string(i)), nullptr,
                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
                // This text, like company and ex_text below, has a name so that the pointer from
                // c_str() is valid throughout the call that uses it.
                const std::string sys_text = "sys " + id;
                results[2] = log_->WriteSysErrorData(packet.data(), static_cast<int>(packet.size()),
                                                     7, "Worker", t, sys_text.c_str(), i, "busy");
                const std::string company = "C" + id;
                BizErrorInfo info{};
                info.company_errid = company.c_str();
                info.location = "Worker";
                info.error_code = "E1";
                info.biz_errno = i;
                info.biz_errinfo = "biz";
                torin_packets::MemoryRequestPacket request(packet, 8);
                results[3] = log_->WriteBizError(&request, &info);
                const std::string ex_text = "ex " + id;
                results[4] = log_->WriteBizException(3, "Worker", t, ex_text.c_str(), i, "none", 9);
                // A failure is only counted here and judged once after the join, so one bad call
                // does not flood the output or stop its thread.
                for (int result : results) {
                    if (result != 1) failures.fetch_add(1);
                }
            }
        });
    }
    // The files are read only after all writers have ended, so no record can be half written at
    // that time.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);

    std::vector<std::string> events, texts, exceptions;
    // The ids make the keys distinct, so the map ends up with 2 * 6400 = 12800 entries and its
    // size can be compared with the number of records in ".biz".
    std::map<std::string, std::string> error_records;  // record -> its packet
    const std::string bin_path = PathOf(".bin");
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kPerKind; ++i) {
            events.push_back(EventRecord(1001, "Error", "event " + Id(t, i)));
            texts.push_back(EventRecord(1002, "Warning", "text " + Id(t, i)));
            exceptions.push_back(BizExceptionRecord(t, i));
            error_records[SysErrorRecord(t, i, bin_path)] = Packet(t, i);
            error_records[BizErrorRecord(t, i, bin_path)] = Packet(t, i);
        }
    }
    // Both event kinds share ".log", which must hold 12800 records, while ".err" and ".warning"
    // hold 6400 each.
    std::vector<std::string> main_log = events;
    main_log.insert(main_log.end(), texts.begin(), texts.end());
    ExpectSameRecords(SplitRecords(Read(".log")), main_log, ".log");
    ExpectSameRecords(SplitRecords(Read(".err")), events, ".err");
    ExpectSameRecords(SplitRecords(Read(".warning")), texts, ".warning");
    ExpectSameRecords(SplitRecords(Read(".bizx")), exceptions, ".bizx");

    const std::string bin = Read(".bin");
    const std::vector<std::string> error_log = SplitRecords(Read(".biz"));
    ASSERT_EQ(error_log.size(), error_records.size());
    size_t packet_bytes = 0;
    for (const std::string& record : error_log) {
        // System and business error records share ".biz" but label the position differently. Only
        // the business ones are indented with tabs.
        const std::string label = record.find("\t\t\t\t") != std::string::npos
                                      ? "\t\t\t\tPacket Location  = "
                                      : "        Packet Location = ";
        const size_t at = record.find(label);
        ASSERT_NE(at, std::string::npos) << record;
        const size_t digits = at + label.size();
        const size_t end = record.find('\n', digits);
        const long location = std::stol(record.substr(digits, end - digits));
        // The position is replaced in a copy, so that the failure messages can still show the
        // record as it was read.
        std::string normalised = record;
        normalised.replace(digits, end - digits, "#");
        auto found = error_records.find(normalised);
        ASSERT_NE(found, error_records.end()) << record;
        // Positions count from 1. A 0 would make location - 1 negative, which turns into a huge
        // offset and lets substr throw, so the test stops here first.
        ASSERT_GE(location, 1);
        EXPECT_EQ(bin.substr(location - 1, found->second.size()), found->second) << record;
        packet_bytes += found->second.size();
        // Once matched, an entry is removed, so a second copy of the same record finds nothing and
        // fails. With the equal counts above, this proves that each expected record occurs exactly
        // once.
        error_records.erase(found);
    }
    // The packets add up to the file's size, so ".bin" has no bytes left over. One thread's 400
    // packets make 400 * 24 + 1197 = 10797 bytes, and 16 threads with two kinds make 345504.
    EXPECT_EQ(packet_bytes, bin.size());
}

}  // namespace
