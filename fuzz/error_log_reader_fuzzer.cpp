// The error-log reader over an arbitrary error log and packet file: the
// count, every match, the packets read back, parses at arbitrary offsets,
// and the two query commands through the management object.
//
// Input: three signed bytes (the keys; 0 matches every record), a 16-bit
// little-endian length of the error log's part, the error log's bytes, then
// the packet file's bytes.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/log_file.h"
#include "fuzz_support.h"
#include "manager/log_manager.h"
#include "platform/file_system.h"
#include "plugin/log_service.h"
#include "query/error_log_reader.h"
#include "query/error_log_snapshot.h"
#include "query/error_log_window.h"
#include "query/packet_reader.h"
#include "query/record_bounds.h"
#include "support/error_log_reading.h"
#include "support/log_service_peer.h"
#include "torin_packets/packets.h"

namespace {

using torin_log::CBizLogFile;
using torin_log::CErrorLogReader;
using torin_log::CLogFile;
using torin_log::DetailRecord;

constexpr size_t kHeaderSize = 5;

CBizLogFile* error_log = nullptr;
CLogFile* packet_file = nullptr;
CErrorLogReader* reader = nullptr;
torin_log::ErrorLogSnapshot* snapshot = nullptr;
std::string error_log_path;
std::string packet_file_path;  // one of the service's packet-file names

// Opens the two files afresh, with a new reader.
void OpenFiles() {
    error_log->Close();
    packet_file->Close();
    delete reader;
    reader = new CErrorLogReader;
    FUZZ_CHECK(error_log->Open(error_log_path.c_str()) != nullptr);
    FUZZ_CHECK(packet_file->Open(packet_file_path.c_str()) != nullptr);
    delete snapshot;
    snapshot = new torin_log::ErrorLogSnapshot;
    FUZZ_CHECK(torin_test::SnapshotOfPath(error_log_path.c_str(), snapshot));
}

bool IsTerminated(const char* text) {
    return text != nullptr && std::strlen(text) < (1u << 20);
}

// A match parsed in full: its texts are whole texts, and its packet, read
// from the packet file, is the bytes at the place the record names, no more
// than the record's length.
void CheckMatch(const DetailRecord& record, const std::string& packets) {
    FUZZ_CHECK(torin_log::IsTimeStampText(record.time_line, std::strlen(record.time_line)));
    FUZZ_CHECK(IsTerminated(record.location_text));
    FUZZ_CHECK(IsTerminated(record.err_info));
    FUZZ_CHECK(IsTerminated(record.sys_err_info));
    torin_log::RecordPacket packet;
    packet.Read(packet_file_path.c_str(), "", record.packet_location, record.packet_length);
    FUZZ_CHECK(packet.length() >= 0 && packet.length() <= std::max(record.packet_length, 0));
    if (packet.length() > 0) {
        size_t first = static_cast<size_t>(record.packet_location) - 1;
        FUZZ_CHECK(first + static_cast<size_t>(packet.length()) <= packets.size());
        FUZZ_CHECK(std::memcmp(packet.bytes(), packets.data() + first,
                               static_cast<size_t>(packet.length())) == 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    torin_fuzz::EnterScratchDirectory(argc, argv);
    // Relative to the scratch directory, so that a record's File Name can
    // name the packet file ("e.bin") and a fetch reads its packet.
    error_log_path = "e.biz";
    char directory[4096];
    FUZZ_CHECK(torin_log::platform::CurrentDirectory(directory, sizeof(directory)));
    mkdir("log", 0755);
    packet_file_path = std::string(directory) + "/log/_0.bin";
    error_log = new CBizLogFile;
    packet_file = new CLogFile;
    torin_log::CLog* log = torin_log::GetLogServiceInstance();
    FUZZ_CHECK(log != nullptr && torin_log::LogServiceTestPeer::manager(log) != nullptr);
    torin_log::LogServiceTestPeer::files(log).biz_file.store(error_log);
    torin_log::LogServiceTestPeer::files(log).bin_file.store(packet_file);
    return 0;
}

// The offsets of the records matching `keys`, each record read by the
// general parse only: what the walk, with its fast way for the writers'
// layouts, must find as well.
std::vector<uint32_t> GeneralMatches(const int32_t (&keys)[3]) {
    std::vector<uint32_t> offsets;
    std::vector<char> buffer(torin_log::kWindowCapacity);
    torin_log::FileWindow window(snapshot->File(), snapshot->identity.size, buffer.data(),
                                 buffer.size(), torin_log::kWalkReadSize);
    torin_log::RecordStart next =
        window.Start(0) ? torin_log::FirstRecordFrom(window, 0) : torin_log::RecordStart{0, false};
    auto matches = [](int32_t key, int32_t value) { return key == 0 || key == value; };
    while (next.found) {
        torin_log::RecordText record;
        if (!torin_log::ReadRecordText(window, next.position, true, &record)) break;
        torin_log::ErrorKeys record_keys;
        if (torin_log::ParseSummaryText(record.text, record.length, &record_keys) &&
            matches(keys[0], record_keys.function_id) && matches(keys[1], record_keys.err_no) &&
            matches(keys[2], record_keys.sys_err_no)) {
            offsets.push_back(static_cast<uint32_t>(record.start));
        }
        next = torin_log::FindRecordEnd(window, record);
    }
    return offsets;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeaderSize) return 0;
    const int32_t keys[3] = {static_cast<int8_t>(data[0]), static_cast<int8_t>(data[1]),
                             static_cast<int8_t>(data[2])};
    size_t error_log_size = std::min<size_t>(data[3] | (data[4] << 8), size - kHeaderSize);
    const char* bytes = reinterpret_cast<const char*>(data) + kHeaderSize;
    const std::string errors(bytes, error_log_size);
    const std::string packets(bytes + error_log_size, size - kHeaderSize - error_log_size);
    torin_fuzz::WriteBytes(error_log_path, errors.data(), errors.size());
    torin_fuzz::WriteBytes(packet_file_path, packets.data(), packets.size());
    OpenFiles();

    // The count and every match it found, and the indexes just outside.
    const int32_t count = reader->CountMatches(*snapshot, {keys[0], keys[1], keys[2]});
    FUZZ_CHECK(count >= 0 && count == reader->match_count());
    FUZZ_CHECK(torin_test::MatchOffsets(*reader) == GeneralMatches(keys));
    for (int32_t index = -1; index <= count; ++index) {
        DetailRecord* record = reader->GetMatch(*snapshot, {keys[0], keys[1], keys[2]}, index);
        if (index < 0 || index == count) {
            FUZZ_CHECK(record == nullptr);
        } else if (record != nullptr) {
            CheckMatch(*record, packets);
        }
    }
    // Other keys count anew before they pick.
    if (DetailRecord* record = reader->GetMatch(*snapshot, {keys[0] + 1, keys[1], keys[2]}, 0)) {
        CheckMatch(*record, packets);
    }
    // Parses at places where no record need begin.
    for (uint32_t offset : {uint32_t{1}, static_cast<uint32_t>(error_log_size / 2),
                            static_cast<uint32_t>(error_log_size)}) {
        if (DetailRecord* record = reader->ParseDetailAt(*snapshot, offset))
            CheckMatch(*record, packets);
    }
    static_cast<void>(torin_log::IsTimeStampText(errors.data(), errors.size()));

    // The same through the commands: the count answers what the reader
    // counted, and no packet is longer than the packet file.
    FUZZ_CHECK(reader->CountMatches(*snapshot, {keys[0], keys[1], keys[2]}) == count);
    torin_log::CLog* log = torin_log::GetLogServiceInstance();
    // A management object of its own for each input: its reader knows
    // nothing of the files earlier inputs left under the same names.
    torin_log::CLogManager manager(log, torin_log::LogServiceTestPeer::files(log),
                                   torin_log::LogServiceTestPeer::settings(log),
                                   torin_log::LogServiceTestPeer::settings(log),
                                   torin_log::LogServiceTestPeer::counters(log));
    torin_packets::MemoryManagementRequest count_request{{"function_id", 3},
                                                         {"fun", keys[0]},
                                                         {"business_error", keys[1]},
                                                         {"system_error", keys[2]}};
    torin_packets::RecordingManagementResponse counted;
    FUZZ_CHECK(manager.HandleRequest(&count_request, &counted) == 0);
    const auto* answered = counted.Find(0, "count");
    FUZZ_CHECK(answered != nullptr && answered->number == count);
    for (int32_t index = 0; index < std::min<int32_t>(count, 8); ++index) {
        torin_packets::MemoryManagementRequest fetch{{"function_id", 5},
                                                     {"fun", keys[0]},
                                                     {"business_error", keys[1]},
                                                     {"system_error", keys[2]},
                                                     {"index", index}};
        torin_packets::RecordingManagementResponse fetched;
        FUZZ_CHECK(manager.HandleRequest(&fetch, &fetched) == 0);
        // The packet given is the bytes at the record's place, and only
        // when the record names the packet file.
        if (const auto* packet = fetched.Find(0, "ReqPack")) {
            const DetailRecord* record =
                reader->ParseDetailAt(*snapshot, reader->MatchOffset(static_cast<size_t>(index)));
            FUZZ_CHECK(record != nullptr);
            const char* named = reader->packet_file_name();
            if (named == nullptr || packet_file_path != named) FUZZ_CHECK(packet->text.empty());
            if (!packet->text.empty()) {
                const size_t first = static_cast<size_t>(record->packet_location) - 1;
                FUZZ_CHECK(packets.compare(first, packet->text.size(), packet->text) == 0);
            }
        }
    }
    return 0;
}
