/*
 * Walks the files that hold text records, adds their counts to one shared set of totals, derives a
 * retention estimate per file kind and prints both as JSON or text. The order matters: the
 * estimates need the bytes per second that the walk gathered. Files of other kinds are not walked,
 * but they still appear in the file list and get an estimate. Bytes in binary files are accounted
 * for by the packet lengths that text records state.
 */
#include "stats_command.h"

#include <iostream>
#include <map>
#include <sstream>

#include "diagnostics.h"
#include "files/file_name.h"
#include "format/level_names.h"
#include "format/record_kinds.h"
#include "progress.h"
#include "query/record_walk.h"
#include "record_output.h"
#include "retention_estimate.h"
#include "visible_text.h"

namespace torin_log_tool {

namespace {

struct DirectoryStats {
    // Indexed by RecordKind. Damaged records have a slot here too, so records() includes them.
    uint64_t kinds[kRecordKindCount] = {};
    std::map<std::string, uint64_t> levels;
    std::map<int32_t, uint64_t> function_ids;
    std::map<std::string, uint64_t> hours;  // "YYYY-MM-DD hh"
    // One map per file kind, keyed by the second of record time.
    BytesPerSecond written[torin_log::kFileKindCount];

    uint64_t records() const {
        uint64_t all = 0;
        for (uint64_t count : kinds) all += count;
        return all;
    }
};

// Made anew for each file, while all scans add to the same stats by reference; the stats must
// outlive the scan.
class StatsScan : public LogFileScan {
  public:
    StatsScan(const LogFileEntry& file, DirectoryStats& stats, Diagnostics& diagnostics,
              Progress& progress, uint64_t done_before)
        : LogFileScan(file, diagnostics, progress, done_before), stats_(stats) {}

    bool Visit(const torin_log::WalkedRecord& walked) override {
        const torin_log::RecordText& record = *walked.record;
        ClassifiedRecord classified;
        CountAndClassify(record, &classified);
        // A damaged record adds to its kind count and nothing else: its level, time and length
        // can't be relied on. An end of 0 is treated the same way, which also keeps the
        // subtraction of start from end below from wrapping around.
        if (walked.end == 0 || classified.kind == RecordKind::kDamaged) {
            diagnostics_.Damaged(file_.path, record.start, "no layout of the service reads it");
            ++stats_.kinds[static_cast<int>(RecordKind::kDamaged)];
            return true;
        }
        ++stats_.kinds[static_cast<int>(classified.kind)];
        // A negative level means that the record has none, so the level counts can add up to less
        // than the record count.
        if (classified.level >= 0) ++stats_.levels[torin_log::LevelName(classified.level)];
        if (HasFunctionId(classified.kind)) ++stats_.function_ids[classified.function_id];
        torin_log::RecordTime time;
        // A record whose time can't be read is still counted by kind and level, but is missing
        // from the hours and the write rates.
        if (torin_log::ReadRecordTime(record.first_line, record.first_line_length, &time)) {
            // The first 13 characters are the date, a space and the hour: "2031-04-05 06:07:08"
            // becomes "2031-04-05 06". Text order in the map is then time order.
            ++stats_.hours[FormatTime(time).substr(0, 13)];
            int64_t second = torin_log::RecordSeconds(time);
            // A record from offset 100 to offset 350 adds 250 bytes to its second, under the kind
            // of the file being walked.
            stats_.written[file_.kind][second] += walked.end - record.start;
            // The packet's bytes are charged to the binary kind at the time of the text record.
            // Binary files are not walked, so this is the one place where that kind gets a write
            // rate.
            if (classified.packet_length > 0) {
                stats_.written[torin_log::kKindBin][second] +=
                    static_cast<uint64_t>(classified.packet_length);
            }
        }
        return true;
    }

  private:
    DirectoryStats& stats_;
};

// Both the progress total and the walk go by this test. A kind added here is parsed as text
// records.
bool HoldsRecords(int kind) {
    return kind == torin_log::kKindLog || kind == torin_log::kKindBiz ||
           kind == torin_log::kKindBizx;
}

// An unknown value is left out rather than written as null, and an inferred flag appears only
// beside the value it describes. Readers must test for the key.
nlohmann::ordered_json RetentionJson(const RetentionEstimate& estimate) {
    nlohmann::ordered_json value{
        {"piece_mode", estimate.piece_mode}, {"files", estimate.pieces}, {"bytes", estimate.bytes}};
    if (estimate.rate) value["bytes_per_second"] = *estimate.rate;
    if (estimate.max_file_size) {
        value["max_file_size"] = *estimate.max_file_size;
        value["max_file_size_inferred"] = estimate.max_file_size_inferred;
    }
    if (estimate.piece_count) {
        value["piece_count"] = *estimate.piece_count;
        value["piece_count_inferred"] = estimate.piece_count_inferred;
    }
    if (estimate.window_seconds) value["window_seconds"] = *estimate.window_seconds;
    return value;
}

void PrintRetention(std::ostream& out, const char* extension, const RetentionEstimate& e) {
    out << "  " << extension << ": " << e.pieces << " files, " << e.bytes << " bytes";
    // The cast drops the fraction: 1536.9 prints as 1536, while the JSON form keeps it.
    if (e.rate) out << ", " << static_cast<uint64_t>(*e.rate) << " bytes/s written";
    if (!e.piece_mode) {
        out << "; date mode: the service deletes none of them\n";
        return;
    }
    // Ten given pieces of 1048576 bytes print as "window 10 x 1048576 bytes". A note in brackets
    // marks a number that was inferred, and "?" one that is unknown.
    out << "; window " << (e.piece_count ? std::to_string(*e.piece_count) : "?")
        << (e.piece_count_inferred ? " (pieces present)" : "") << " x "
        << (e.max_file_size ? std::to_string(*e.max_file_size) : "?")
        << (e.max_file_size_inferred ? " (read off the full pieces)" : "") << " bytes";
    if (e.window_seconds) {
        out << ", lasts " << DurationText(*e.window_seconds) << " at this rate";
    } else if (!e.max_file_size) {
        // The missing size is named first because the user can supply it with an option.
        out << ", lasts ? (give --max-file-size, or wait for a rollover)";
    } else {
        out << ", lasts ? (no write rate known for this kind)";
    }
    out << "\n";
}

// Walks the files that hold records into their stats.
DirectoryStats CollectStats(const std::vector<LogFileEntry>& files, Diagnostics& diagnostics) {
    DirectoryStats stats;
    uint64_t record_bytes = 0;
    for (const LogFileEntry& file : files) {
        // Summed with the same filter as the walk below, so that the total matches the work. Files
        // of 100 and 50 bytes give 150, and their scans start at 0 and 100.
        if (HoldsRecords(file.kind)) record_bytes += file.size;
    }
    Progress progress(record_bytes);
    uint64_t done = 0;
    for (const LogFileEntry& file : files) {
        if (!HoldsRecords(file.kind)) continue;
        StatsScan scan(file, stats, diagnostics, progress, done);
        WalkLogFile(file, scan, diagnostics);
        // Advances by the listed size, however much of the file the walk got through.
        done += file.size;
    }
    // Has to come before the report is printed, which happens after this function returns.
    ClearProgressLine();
    return stats;
}

using Estimates = std::vector<std::pair<const char*, RetentionEstimate>>;

// The retention estimate of each file kind present, by extension.
Estimates EstimateRetentions(const std::vector<LogFileEntry>& files, const DirectoryStats& stats,
                             const StatsOptions& options) {
    Estimates estimates;
    for (int kind = 0; kind < torin_log::kFileKindCount; ++kind) {
        std::vector<LogFileEntry> of_kind;
        for (const LogFileEntry& file : files) {
            if (file.kind == kind) of_kind.push_back(file);
        }
        // A kind without files gets no entry, so it is absent from the retention output instead of
        // showing zeros.
        if (of_kind.empty()) continue;
        estimates.emplace_back(torin_log::FileExtension(kind),
                               EstimateRetention(of_kind, stats.written[kind], options.piece_count,
                                                 options.max_file_size_mb, options.rate_minutes));
    }
    return estimates;
}

void PrintStatsJson(const std::vector<LogFileEntry>& files, const DirectoryStats& stats,
                    const Estimates& estimates) {
    // Created as an object explicitly: a default JSON value would print as null when no kind was
    // counted.
    nlohmann::ordered_json kinds = nlohmann::ordered_json::object();
    for (int kind = 0; kind < kRecordKindCount; ++kind) {
        if (stats.kinds[kind] > 0)
            kinds[RecordKindName(static_cast<RecordKind>(kind))] = stats.kinds[kind];
    }
    nlohmann::ordered_json functions = nlohmann::ordered_json::object();
    // JSON keys are strings, so the numeric ids are converted. The map has already sorted them as
    // numbers, and the ordered object keeps that order.
    for (const auto& [id, count] : stats.function_ids) functions[std::to_string(id)] = count;
    nlohmann::ordered_json file_list = nlohmann::ordered_json::array();
    for (const LogFileEntry& file : files)
        file_list.push_back({{"name", file.name}, {"size", file.size}});
    nlohmann::ordered_json retention = nlohmann::ordered_json::object();
    for (const auto& [extension, estimate] : estimates)
        retention[extension] = RetentionJson(estimate);
    PrintJsonLine(std::cout, nlohmann::ordered_json{{"records", stats.records()},
                                                    {"kinds", kinds},
                                                    {"levels", stats.levels},
                                                    {"function_ids", functions},
                                                    {"hours", stats.hours},
                                                    {"files", file_list},
                                                    {"retention", retention}});
}

// File names come from the directory: shown as VisibleText shows them.
void PrintStatsText(const std::vector<LogFileEntry>& files, const DirectoryStats& stats,
                    const Estimates& estimates) {
    // Collected in a string first, so that the whole report passes through VisibleText in one
    // place.
    std::ostringstream out;
    out << "records: " << stats.records() << "\nper kind:\n";
    for (int kind = 0; kind < kRecordKindCount; ++kind) {
        if (stats.kinds[kind] > 0) {
            out << "  " << RecordKindName(static_cast<RecordKind>(kind)) << " " << stats.kinds[kind]
                << "\n";
        }
    }
    out << "per level:\n";
    for (const auto& [name, count] : stats.levels) out << "  " << name << " " << count << "\n";
    out << "per function id:\n";
    for (const auto& [id, count] : stats.function_ids) out << "  " << id << " " << count << "\n";
    out << "per hour:\n";
    for (const auto& [hour, count] : stats.hours) out << "  " << hour << " " << count << "\n";
    out << "files:\n";
    for (const LogFileEntry& file : files) out << "  " << file.size << "  " << file.name << "\n";
    out << "retention:\n";
    for (const auto& [extension, estimate] : estimates) PrintRetention(out, extension, estimate);
    std::cout << VisibleText(out.str());
}

}  // namespace

int RunStats(const StatsOptions& options) {
    Diagnostics diagnostics;
    std::vector<int> all_kinds;
    // Asks for all kinds, not just those with records, since the file list and the retention
    // estimates cover the others as well.
    for (int kind = 0; kind < torin_log::kFileKindCount; ++kind) all_kinds.push_back(kind);
    std::vector<LogFileEntry> files = ResolveOperands({options.path}, all_kinds, diagnostics);
    if (files.empty()) return kExitError;  // reported

    const DirectoryStats stats = CollectStats(files, diagnostics);
    const Estimates estimates = EstimateRetentions(files, stats, options);
    if (options.json) {
        PrintStatsJson(files, stats, estimates);
    } else {
        PrintStatsText(files, stats, estimates);
    }
    // Damaged records count as records here, so a directory holding nothing else still passes
    // true.
    return diagnostics.Status(stats.records() > 0);
}

}  // namespace torin_log_tool
