// The start-up scan of old log files over arbitrary file names: the tests of
// dated and numbered names and the choice of the piece to resume, on the
// names as bytes, and the whole scan over a log directory that holds them,
// run by a service started as a host starts it.
//
// Input: a byte for the number of pieces kept (0 to 8), then lines: the
// file-name prefix, then one file name per line (at most 40).
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "files/piece_number_collector.h"
#include "files/retention.h"
#include "fuzz_support.h"
#include "plugin/log_service.h"
#include "support/host_start.h"
#include "support/log_file_set_peer.h"
#include "support/log_service_peer.h"
#include "support/service_reset.h"
#include "torin_config/testing.h"

namespace {

using torin_log::kNoPieceNumber;
using torin_log::PieceNumberCollector;

constexpr size_t kMostNames = 40;
// What the scan deletes fits in 259 characters with its directory.
constexpr size_t kDeletePathLimit = 259;

std::string log_directory;

// The piece a group resumes at is one of its numbers (or the current one,
// or 0 when there are none).
uint32_t CheckedResume(const uint32_t* numbers, int32_t count, uint32_t piece_count,
                       uint32_t current) {
    std::vector<uint32_t> sorted(numbers, numbers + std::max(count, 0));
    uint32_t resumed = torin_log::ResumedPieceNumber(sorted.data(), count, piece_count, current);
    FUZZ_CHECK(std::is_sorted(sorted.begin(), sorted.end()));
    if (count <= 0) {
        FUZZ_CHECK(resumed == 0);
    } else {
        FUZZ_CHECK(resumed == current ||
                   std::find(sorted.begin(), sorted.end(), resumed) != sorted.end());
    }
    return resumed;
}

bool UsableFileName(const std::string& name) {
    return !name.empty() && name.size() <= 255 && name != "." && name != ".." &&
           name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

// The "pub" section's AppInfo for a file-name prefix: the service names its
// files "<AppName>-<SvrName>-<AppID>-<SvrID>", so `prefix` is cut at its
// first three '-'. A prefix with fewer gets the missing ones at its end, as
// every prefix a host can give has them.
void SetApplication(const std::string& prefix, torin_test::HostStart* start) {
    std::string* parts[] = {&start->app_name, &start->server_name, &start->app_id,
                            &start->server_id};
    std::string rest = prefix;
    for (int i = 0; i < 3; ++i) {
        const size_t dash = rest.find('-');
        *parts[i] = rest.substr(0, dash);
        rest = dash == std::string::npos ? "" : rest.substr(dash + 1);
    }
    *parts[3] = rest;
}

// A service started with `piece_count` pieces kept and the file-name prefix
// made from `prefix`: the sections ask for 50 megabytes in pieces of as many
// whole megabytes as give that count, and the start-up runs the scan.
torin_log::CLog* StartScanning(uint32_t piece_count, const std::string& prefix) {
    torin_test::HostStart start;
    SetApplication(prefix, &start);
    start.plugin_arguments = "total_file_size=\"50\" max_file_size=\"" +
                             std::to_string((50 + piece_count - 1) / piece_count) + "\"";
    torin_log::CLog* log = torin_test::StartServiceAsHost(start);
    FUZZ_CHECK(log != nullptr);
    FUZZ_CHECK(torin_log::LogServiceTestPeer::settings(log).piece_count.load() == piece_count);
    return log;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    torin_fuzz::EnterScratchDirectory(argc, argv);
    log_directory = torin_fuzz::ScratchDirectory() + "/log";
    FUZZ_CHECK(mkdir(log_directory.c_str(), 0755) == 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint32_t piece_count = data[0] % 9;
    std::vector<std::string> lines;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    for (size_t start = 0; start <= text.size() && lines.size() <= kMostNames;) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    const std::string prefix = lines[0];
    const std::vector<std::string> names(lines.begin() + 1, lines.end());

    // The name tests on the bytes as given.
    PieceNumberCollector all(piece_count);
    FUZZ_CHECK(all.ok());
    for (const std::string& name : names) {
        torin_log::IsDatedFileOf(name.c_str(), prefix.c_str());
        torin_log::CollectPieceFile(name.c_str(), prefix.c_str(), &all);
        uint32_t number = 0;
        torin_log::ParsePieceNumber(name.c_str(), &number);
    }
    for (int group = 0; group < PieceNumberCollector::kGroupCount; ++group) {
        FUZZ_CHECK(all.Count(group) <= static_cast<int32_t>(piece_count));
        CheckedResume(all.Numbers(group), all.Count(group), piece_count, kNoPieceNumber);
    }
    FUZZ_CHECK(all.Count(PieceNumberCollector::kGroupCount) == 0);
    FUZZ_CHECK(all.Numbers(-1) == nullptr);

    // The whole scan over a directory of the names that can be files: the
    // dated names of this application go, everything else stays, and each
    // kind resumes where the pure choice over the same names says (when no
    // ring overflowed, so that the listing's order does not matter). No
    // configuration keeps 0 pieces, and a prefix with a NUL byte reaches no
    // section.
    if (piece_count == 0 || prefix.find('\0') != std::string::npos) return 0;
    std::set<std::string> files;
    for (const std::string& name : names) {
        if (!UsableFileName(name)) continue;
        torin_fuzz::WriteBytes(log_directory + "/" + name, "", 0);
        files.insert(name);
    }
    torin_log::CLog* log = StartScanning(piece_count, prefix);
    const std::string used_prefix =
        torin_log::LogServiceTestPeer::files(log).file_prefix.GetOrEmpty();
    // The piece each kind resumes at has no reading outside the file set: the
    // test peer shows it.
    const uint32_t* resumed =
        torin_log::LogFileSetTestPeer::sequence(torin_log::LogServiceTestPeer::files(log));

    // A name that starts like a date is a piece name only when the date is
    // not valid; the comparison leaves such directories out.
    PieceNumberCollector expected(static_cast<uint32_t>(kMostNames + 1));
    bool date_like_names = false;
    for (const std::string& name : files) {
        const std::string path = log_directory + "/" + name;
        const bool dated = torin_log::IsDatedFileOf(name.c_str(), used_prefix.c_str());
        const bool deleted = dated && path.size() <= kDeletePathLimit;
        FUZZ_CHECK(std::filesystem::exists(std::filesystem::symlink_status(path)) != deleted);
        if (name.size() >= 10 && name.find_first_not_of("0123456789-") >= 10) {
            date_like_names = true;
        }
        torin_log::CollectPieceFile(name.c_str(), used_prefix.c_str(), &expected);
    }
    for (int group = 0; group < PieceNumberCollector::kGroupCount; ++group) {
        if (date_like_names || expected.Count(group) > static_cast<int32_t>(piece_count)) continue;
        FUZZ_CHECK(resumed[group] == CheckedResume(expected.Numbers(group), expected.Count(group),
                                                   piece_count, kNoPieceNumber));
    }
    FUZZ_CHECK(resumed[torin_log::kKindErr] == kNoPieceNumber);

    // The next input meets an empty log directory and a service not yet
    // started; the configuration documents go with this one.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(log_directory, ignored))
        std::filesystem::remove(entry.path(), ignored);
    torin_log::ResetLogServiceForTests();
    torin_config::ReleaseDocuments();
    return 0;
}
