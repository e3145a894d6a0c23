#include "error_commands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <system_error>
#include <thread>

#include "diagnostics.h"
#include "log_sources.h"
#include "manager/error_log_reader.h"
#include "manager/record_walk.h"
#include "packet_files.h"
#include "progress.h"
#include "record_kinds.h"
#include "record_output.h"

namespace torin_log_tool {

namespace {

using torin_log::WalkedRecord;

bool KeyMatches(int32_t key, int32_t value) {
    return key == 0 || key == value;
}

// A part of an error log: the records that begin in [from, until). Every
// part but the first begins at a line start, where its walk looks for its
// first record.
struct FilePart {
    uint64_t from = 0;
    uint64_t until = UINT64_MAX;
};

// Walks one error log, or a part of it: counts the matching system error
// records, keeps where they begin, and reports what is no error record.
class ErrorLogScan : public torin_log::RecordVisitor {
  public:
    ErrorLogScan(const LogFileEntry& file, const ErrorQuery& query, Diagnostics& diagnostics,
                 FilePart part, std::vector<uint64_t>* matches)
        : file_(file), query_(query), diagnostics_(diagnostics), part_(part), matches_(matches) {}

    // Progress from this walk: `done_before` bytes before the file, and each
    // byte of the walk stands for `scale` bytes (one part of `scale`).
    void ShowProgress(Progress* progress, uint64_t done_before, uint64_t scale) {
        progress_ = progress;
        done_before_ = done_before;
        scale_ = scale;
    }

    bool Visit(const WalkedRecord& walked) override {
        const torin_log::RecordText& record = *walked.record;
        if (record.start >= part_.until) return false;
        if (++visited_ % 4096 == 0 && progress_ != nullptr) {
            progress_->Update(done_before_ + (record.start - part_.from) * scale_);
        }
        // Business error records are told apart by their first line alone,
        // before the label search of a system error record.
        torin_log::SummaryRecord summary;
        if (walked.written_sys_error != nullptr) {
            summary = *walked.written_sys_error;
        } else if (walked.end != 0 && IsWholeBizError(record.text, record.length)) {
            return true;
        }
        if (walked.written_sys_error != nullptr ||
            (walked.end != 0 && ReadWholeSysError(record.text, record.length, &summary))) {
            if (KeyMatches(query_.function_id, summary.function_no) &&
                KeyMatches(query_.err_no, summary.err_no) &&
                KeyMatches(query_.sys_err_no, summary.sys_err_no)) {
                ++count_;
                if (matches_ != nullptr) matches_->push_back(record.start);
            }
            return true;
        }
        ClassifiedRecord classified;
        ClassifyRecord(record.text, record.length, &classified);
        if (visited_ == 1 && part_.from == 0 && classified.kind != RecordKind::kDamaged) {
            diagnostics_.Error(file_.path + ": not an error log (it holds " +
                               RecordKindName(classified.kind) + " records)");
            return false;
        }
        diagnostics_.Damaged(file_.path, record.start,
                             walked.end == 0 ? "longer than any record the service writes"
                                             : "neither a system nor a business error record");
        return true;
    }

    void Unrecognised(uint64_t from, uint64_t to) override {
        // Before a later part's first record lies the end of the record
        // before it.
        if (part_.from != 0) return;
        ReportBeforeFirstRecord(file_, from, to, diagnostics_);
    }

    uint64_t count() const { return count_; }

  private:
    const LogFileEntry& file_;
    const ErrorQuery& query_;
    Diagnostics& diagnostics_;
    FilePart part_;
    std::vector<uint64_t>* matches_;
    Progress* progress_ = nullptr;
    uint64_t done_before_ = 0;
    uint64_t scale_ = 1;
    uint64_t visited_ = 0;
    uint64_t count_ = 0;
};

// Scans one file; false when it could not be read.
bool ScanFile(const LogFileEntry& file, ReadOnlyLogFile& log, const ErrorQuery& query,
              Diagnostics& diagnostics, Progress& progress, uint64_t done_before, uint64_t* count,
              std::vector<uint64_t>* matches) {
    if (!log.Open(file.path)) {
        diagnostics.Error(file.path + ": cannot be opened");
        return false;
    }
    ErrorLogScan scan(file, query, diagnostics, FilePart{}, matches);
    scan.ShowProgress(&progress, done_before, 1);
    bool read = WalkLogFile(file, log, 0, scan, diagnostics);
    *count += scan.count();
    return read;
}

// Where the line after `offset` begins (a part's start), or the file's size.
uint64_t NextLineStart(const ReadOnlyLogFile& log, uint64_t offset) {
    char block[64 * 1024];
    while (offset < log.size()) {
        size_t got = log.file().ReadAt(offset, block, sizeof(block));
        if (got == 0) break;
        const void* feed = std::memchr(block, '\n', got);
        if (feed != nullptr)
            return offset + static_cast<uint64_t>(static_cast<const char*>(feed) - block) + 1;
        offset += got;
    }
    return log.size();
}

// Counts a large file in parts on several threads, each part through its own
// stream; what they report comes out in file order.
bool CountInParts(const LogFileEntry& file, const ErrorQuery& query, Diagnostics& diagnostics,
                  Progress& progress, uint64_t done_before, size_t part_count, uint64_t* count) {
    std::vector<ReadOnlyLogFile> logs(part_count);
    std::vector<FilePart> parts(part_count);
    for (size_t i = 0; i < part_count; ++i) {
        if (!logs[i].Open(file.path)) {
            diagnostics.Error(file.path + ": cannot be opened");
            return false;
        }
        if (i > 0) {
            parts[i].from = NextLineStart(logs[i], logs[i].size() * i / part_count);
            parts[i - 1].until = parts[i].from;
        }
    }
    std::vector<Diagnostics> part_diagnostics(part_count, Diagnostics(true));
    std::vector<std::unique_ptr<ErrorLogScan>> scans;
    for (size_t i = 0; i < part_count; ++i) {
        scans.push_back(
            std::make_unique<ErrorLogScan>(file, query, part_diagnostics[i], parts[i], nullptr));
    }
    scans[0]->ShowProgress(&progress, done_before, part_count);
    std::vector<char> read(part_count, 0);
    std::vector<std::thread> threads;
    auto walk_part = [&](size_t i) {
        read[i] = WalkLogFile(file, logs[i], parts[i].from, *scans[i], part_diagnostics[i]);
    };
    for (size_t i = 1; i < part_count; ++i) {
        try {
            threads.emplace_back(walk_part, i);
        } catch (const std::system_error&) {
            walk_part(i);  // no thread to be had: this part here
        }
    }
    read[0] = WalkLogFile(file, logs[0], 0, *scans[0], part_diagnostics[0]);
    for (std::thread& thread : threads) thread.join();
    bool all_read = true;
    for (size_t i = 0; i < part_count; ++i) {
        part_diagnostics[i].ReplayInto(diagnostics);
        *count += scans[i]->count();
        all_read = all_read && read[i] != 0;
    }
    return all_read;
}

// Files from this size on are counted in parts on several threads.
constexpr uint64_t kPartedCountSize = uint64_t{64} << 20;

size_t CountThreads() {
    unsigned cores = std::thread::hardware_concurrency();
    return std::clamp<size_t>(cores, 1, 4);
}

std::vector<LogFileEntry> ErrorLogs(const ErrorQuery& query, Diagnostics& diagnostics) {
    return ResolveOperands(query.operands, {torin_log::kKindBiz}, diagnostics);
}

}  // namespace

int RunCount(const ErrorQuery& query) {
    Diagnostics diagnostics;
    std::vector<LogFileEntry> files = ErrorLogs(query, diagnostics);
    Progress progress(TotalSize(files));
    uint64_t count = 0, done = 0;
    const size_t threads = CountThreads();
    for (const LogFileEntry& file : files) {
        if (file.size >= kPartedCountSize && threads > 1) {
            CountInParts(file, query, diagnostics, progress, done, threads, &count);
        } else {
            ReadOnlyLogFile log;
            ScanFile(file, log, query, diagnostics, progress, done, &count, nullptr);
        }
        done += file.size;
    }
    ClearProgressLine();
    if (query.json) {
        PrintJsonLine(std::cout, nlohmann::ordered_json{{"count", count}, {"files", files.size()}});
    } else {
        std::cout << count << "\n";
    }
    std::cout.flush();
    return diagnostics.Status(count > 0);
}

int RunShow(const ErrorQuery& query) {
    Diagnostics diagnostics;
    std::vector<LogFileEntry> files = ErrorLogs(query, diagnostics);
    std::ofstream packet_out;
    uint64_t packet_out_offset = 0;
    if (!query.packet_out.empty()) {
        packet_out.open(query.packet_out, std::ios::binary | std::ios::trunc);
        if (!packet_out) {
            diagnostics.Error(query.packet_out + ": cannot be written");
            return kExitError;
        }
    }
    Progress progress(TotalSize(files));
    PacketFiles packets;
    uint64_t shown = 0, done = 0;
    for (const LogFileEntry& file : files) {
        ReadOnlyLogFile log;
        std::vector<uint64_t> matches;
        uint64_t count = 0;
        bool scanned = ScanFile(file, log, query, diagnostics, progress, done, &count, &matches);
        done += file.size;
        if (!scanned) continue;
        torin_log::CErrorLogReader reader;
        const torin_log::ErrorLogSnapshot snapshot = log.Snapshot();
        for (uint64_t offset : matches) {
            if (offset > UINT32_MAX) {
                diagnostics.Error(file.path + ": the record at offset " + std::to_string(offset) +
                                  " lies past 4 GiB, where the reader cannot parse it");
                continue;
            }
            torin_log::DetailRecord* record =
                reader.ParseDetailAt(snapshot, static_cast<uint32_t>(offset));
            if (record == nullptr) {
                diagnostics.Damaged(file.path, offset, "its fields do not read");
                continue;
            }
            std::string packet =
                packets.Read(PacketPath(file.path, reader.packet_file_name()), *record);
            ++shown;
            ClearProgressLine();
            if (query.json) {
                nlohmann::ordered_json value{{"file", file.path}, {"offset", offset}};
                value.update(SysErrorJson(*record));
                if (packet_out.is_open()) {
                    value["ReqPackOffset"] = packet_out_offset;
                    value["ReqPackLength"] = packet.size();
                } else {
                    value["ReqPack"] = Hex(packet);
                }
                PrintJsonLine(std::cout, value);
            } else {
                std::cout << file.path << ":" << offset << "\n";
                PrintSysErrorText(std::cout, *record);
                if (packet_out.is_open()) {
                    std::cout << "ReqPack:    " << packet.size() << " bytes at offset "
                              << packet_out_offset << " of " << query.packet_out << "\n";
                } else {
                    std::cout << "ReqPack:    " << Hex(packet) << "\n";
                }
                std::cout << "\n";
            }
            if (packet_out.is_open()) {
                packet_out.write(packet.data(), static_cast<std::streamsize>(packet.size()));
                packet_out_offset += packet.size();
            }
        }
    }
    std::cout.flush();
    if (packet_out.is_open() && !packet_out.flush()) {
        diagnostics.Error(query.packet_out + ": cannot be written");
    }
    return diagnostics.Status(shown > 0);
}

}  // namespace torin_log_tool
