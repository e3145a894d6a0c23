#include "stats_command.h"

#include <iostream>
#include <map>

#include "diagnostics.h"
#include "files/file_name.h"
#include "manager/record_walk.h"
#include "progress.h"
#include "record_kinds.h"
#include "record_output.h"
#include "records/level_names.h"
#include "retention_estimate.h"

namespace torin_log_tool {

namespace {

struct DirectoryStats {
    uint64_t kinds[kRecordKindCount] = {};
    std::map<std::string, uint64_t> levels;
    std::map<int32_t, uint64_t> function_ids;
    std::map<std::string, uint64_t> hours;  // "YYYY-MM-DD hh"
    BytesPerSecond written[torin_log::kFileKindCount];
};

class StatsScan : public LogFileScan {
  public:
    StatsScan(const LogFileEntry& file, DirectoryStats& stats, Diagnostics& diagnostics,
              Progress& progress, uint64_t done_before)
        : LogFileScan(file, diagnostics, progress, done_before), stats_(stats) {}

    bool Visit(const torin_log::WalkedRecord& walked) override {
        const torin_log::RecordText& record = *walked.record;
        ClassifiedRecord classified;
        CountAndClassify(record, &classified);
        if (walked.end == 0 || classified.kind == RecordKind::kDamaged) {
            diagnostics_.Damaged(file_.path, record.start, "no layout of the service reads it");
            ++stats_.kinds[static_cast<int>(RecordKind::kDamaged)];
            return true;
        }
        ++stats_.kinds[static_cast<int>(classified.kind)];
        if (classified.level >= 0) ++stats_.levels[torin_log::LevelName(classified.level)];
        if (HasFunctionId(classified.kind)) ++stats_.function_ids[classified.function_id];
        torin_log::RecordTime time;
        if (torin_log::ReadRecordTime(record.first_line, record.first_line_length, &time)) {
            ++stats_.hours[FormatTime(time).substr(0, 13)];
            int64_t second = torin_log::RecordSeconds(time);
            stats_.written[file_.kind][second] += walked.end - record.start;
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

bool HoldsRecords(int kind) {
    return kind == torin_log::kKindLog || kind == torin_log::kKindBiz ||
           kind == torin_log::kKindBizx;
}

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
    if (e.rate) out << ", " << static_cast<uint64_t>(*e.rate) << " bytes/s written";
    if (!e.piece_mode) {
        out << "; date mode: the service deletes none of them\n";
        return;
    }
    out << "; window " << (e.piece_count ? std::to_string(*e.piece_count) : "?")
        << (e.piece_count_inferred ? " (pieces present)" : "") << " x "
        << (e.max_file_size ? std::to_string(*e.max_file_size) : "?")
        << (e.max_file_size_inferred ? " (read off the full pieces)" : "") << " bytes";
    if (e.window_seconds) {
        out << ", lasts " << DurationText(*e.window_seconds) << " at this rate";
    } else {
        out << ", lasts ? (give --max-file-size, or wait for a rollover)";
    }
    out << "\n";
}

}  // namespace

int RunStats(const StatsOptions& options) {
    Diagnostics diagnostics;
    std::vector<int> all_kinds;
    for (int kind = 0; kind < torin_log::kFileKindCount; ++kind) all_kinds.push_back(kind);
    std::vector<LogFileEntry> files;
    if (!ListLogDirectory(options.directory, all_kinds, &files, diagnostics)) return kExitError;

    DirectoryStats stats;
    uint64_t record_bytes = 0;
    for (const LogFileEntry& file : files) {
        if (HoldsRecords(file.kind)) record_bytes += file.size;
    }
    Progress progress(record_bytes);
    uint64_t done = 0;
    for (const LogFileEntry& file : files) {
        if (!HoldsRecords(file.kind)) continue;
        StatsScan scan(file, stats, diagnostics, progress, done);
        WalkLogFile(file, scan, diagnostics);
        done += file.size;
    }
    ClearProgressLine();

    uint64_t records = 0;
    nlohmann::ordered_json kinds = nlohmann::ordered_json::object();
    for (int kind = 0; kind < kRecordKindCount; ++kind) {
        records += stats.kinds[kind];
        if (stats.kinds[kind] > 0)
            kinds[RecordKindName(static_cast<RecordKind>(kind))] = stats.kinds[kind];
    }
    nlohmann::ordered_json functions = nlohmann::ordered_json::object();
    for (const auto& [id, count] : stats.function_ids) functions[std::to_string(id)] = count;
    nlohmann::ordered_json file_list = nlohmann::ordered_json::array();
    for (const LogFileEntry& file : files)
        file_list.push_back({{"name", file.name}, {"size", file.size}});
    nlohmann::ordered_json retention = nlohmann::ordered_json::object();
    std::vector<std::pair<const char*, RetentionEstimate>> estimates;
    for (int kind = 0; kind < torin_log::kFileKindCount; ++kind) {
        std::vector<LogFileEntry> of_kind;
        for (const LogFileEntry& file : files) {
            if (file.kind == kind) of_kind.push_back(file);
        }
        if (of_kind.empty()) continue;
        RetentionEstimate estimate =
            EstimateRetention(of_kind, stats.written[kind], options.piece_count,
                              options.max_file_size_mb, options.rate_minutes);
        retention[torin_log::FileExtension(kind)] = RetentionJson(estimate);
        estimates.emplace_back(torin_log::FileExtension(kind), estimate);
    }

    if (options.json) {
        PrintJsonLine(std::cout, nlohmann::ordered_json{{"records", records},
                                                        {"kinds", kinds},
                                                        {"levels", stats.levels},
                                                        {"function_ids", functions},
                                                        {"hours", stats.hours},
                                                        {"files", file_list},
                                                        {"retention", retention}});
    } else {
        std::cout << "records: " << records << "\nper kind:\n";
        for (const auto& [name, count] : kinds.items())
            std::cout << "  " << name << " " << count << "\n";
        std::cout << "per level:\n";
        for (const auto& [name, count] : stats.levels)
            std::cout << "  " << name << " " << count << "\n";
        std::cout << "per function id:\n";
        for (const auto& [id, count] : stats.function_ids)
            std::cout << "  " << id << " " << count << "\n";
        std::cout << "per hour:\n";
        for (const auto& [hour, count] : stats.hours)
            std::cout << "  " << hour << " " << count << "\n";
        std::cout << "files:\n";
        for (const LogFileEntry& file : files)
            std::cout << "  " << file.size << "  " << file.name << "\n";
        std::cout << "retention:\n";
        for (const auto& [extension, estimate] : estimates)
            PrintRetention(std::cout, extension, estimate);
    }
    std::cout.flush();
    return diagnostics.Status(records > 0);
}

}  // namespace torin_log_tool
