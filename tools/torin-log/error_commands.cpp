#include "error_commands.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <system_error>
#include <thread>

#include "diagnostics.h"
#include "format/record_kinds.h"
#include "log_sources.h"
#include "packet_files.h"
#include "progress.h"
#include "query/error_log_reader.h"
#include "query/record_walk.h"
#include "query/walk_in_parts.h"
#include "record_output.h"

namespace torin_log_tool {

namespace {

using torin_log::WalkedRecord;

// Walks one error log, or a part of it: counts the matching system error
// records, keeps where they begin, and reports what is no error record.
// A record show lists: where it begins and its kind; a business error's
// length too, to read its text again.
struct ErrorMatch {
    uint64_t offset;
    size_t length;
    RecordKind kind;
};

// The keys of a business error record: "Function ID" and "Biz errno"; it
// has no "Error no." nor "System errno", so those keys match none.
bool MatchesBizKeys(const ErrorQuery& query, const torin_log::BizErrorRecord& record) {
    return (query.keys.function_id == 0 || query.keys.function_id == record.function_id) &&
           (query.biz_errno == 0 || query.biz_errno == record.biz_errno) &&
           query.keys.err_no == 0 && query.keys.sys_err_no == 0;
}

class ErrorLogScan final : public torin_log::RecordVisitor, public torin_log::PartVisitor {
  public:
    ErrorLogScan(const LogFileEntry& file, const ErrorQuery& query, Diagnostics& diagnostics,
                 std::vector<ErrorMatch>* matches)
        : file_(file), query_(query), diagnostics_(diagnostics), matches_(matches) {}

    // The records that begin in [from, until), through the record walk.
    torin_log::PartEnd Walk(const torin_log::platform::ReadOnlyFile& file, char* buffer,
                            uint64_t from, uint64_t until, uint64_t to) override {
        from_ = from;
        until_ = until;
        uint64_t end = 0;
        const torin_log::WalkResult result =
            torin_log::WalkRecords(file, to, from, *this, &end, buffer);
        read_ = result != torin_log::WalkResult::kReadError &&
                result != torin_log::WalkResult::kNoMemory;
        if (!read_) diagnostics_.Error(file_.path + ": cannot be read");
        // The walk stops at the part's end; only a file that cannot be read
        // ends the count there.
        return read_ ? torin_log::PartEnd::kWhole : torin_log::PartEnd::kStopped;
    }

    // Progress from this walk: `done_before` bytes before the file, and each
    // byte of the walk stands for `scale` bytes (one part of `scale`).
    void ShowProgress(Progress* progress, uint64_t done_before, uint64_t scale) {
        progress_ = progress;
        done_before_ = done_before;
        scale_ = scale;
    }

    bool Visit(const WalkedRecord& walked) override {
        const torin_log::RecordText& record = *walked.record;
        if (record.start >= until_) return false;
        if (++visited_ % 4096 == 0 && progress_ != nullptr) {
            progress_->Update(done_before_ + (record.start - from_) * scale_);
        }
        // Business error records are told apart by their first line alone,
        // before the label search of a system error record; a system error
        // record counts by the format's one rule (ParseSummaryText).
        torin_log::ErrorKeys record_keys;
        if (walked.written_sys_error != nullptr) {
            record_keys = *walked.written_sys_error;
        } else if (walked.end != 0 && torin_log::IsWholeBizError(record.text, record.length)) {
            VisitBizError(walked);
            return true;
        }
        if (walked.written_sys_error != nullptr ||
            torin_log::ParseSummaryText(record.text, record.length, &record_keys)) {
            // A system error record has no "Biz errno": that key matches none.
            if (query_.kinds != ErrorKinds::kBizError && query_.biz_errno == 0 &&
                query_.keys.Matches(record_keys)) {
                ++count_;
                if (matches_ != nullptr) {
                    matches_->push_back({record.start, 0, RecordKind::kSysError});
                }
            }
            return true;
        }
        // A record of another kind is reported, and the walk goes on, as
        // the management commands' does: what follows is counted alike.
        ClassifiedRecord classified;
        ClassifyRecord(record.text, record.length, &classified);
        // A business error record with lines after its last one.
        if (walked.end != 0 && classified.kind == RecordKind::kBizError) {
            VisitBizError(walked);
            return true;
        }
        std::string what = "neither a system nor a business error record";
        if (walked.end == 0) {
            what = "longer than any record the service writes";
        } else if (classified.kind != RecordKind::kDamaged) {
            const std::string kind = RecordKindName(classified.kind);
            what = std::string(kind[0] == 'e' || kind[0] == 'u' ? "an " : "a ") + kind +
                   " record, not an error record";
        }
        diagnostics_.Damaged(file_.path, record.start, what);
        return true;
    }

    void Unrecognised(uint64_t from, uint64_t to) override {
        // Before a later part's first record lies the end of the record
        // before it.
        if (from_ != 0) return;
        ReportBeforeFirstRecord(file_, from, to, diagnostics_);
    }

    uint64_t count() const { return count_; }
    bool read() const { return read_; }

  private:
    // A business error record, kept when show lists them and it matches.
    void VisitBizError(const WalkedRecord& walked) {
        if (query_.kinds == ErrorKinds::kSysError || matches_ == nullptr) return;
        const torin_log::RecordText& record = *walked.record;
        torin_log::BizErrorRecord biz;
        if (!torin_log::ParseBizErrorRecord(record.text, record.length, &biz)) {
            diagnostics_.Damaged(file_.path, record.start, "its fields do not read");
            return;
        }
        if (!MatchesBizKeys(query_, biz)) return;
        ++count_;
        matches_->push_back({record.start, record.length, RecordKind::kBizError});
    }

    const LogFileEntry& file_;
    const ErrorQuery& query_;
    Diagnostics& diagnostics_;
    std::vector<ErrorMatch>* matches_;
    uint64_t from_ = 0;
    uint64_t until_ = UINT64_MAX;
    bool read_ = true;
    Progress* progress_ = nullptr;
    uint64_t done_before_ = 0;
    uint64_t scale_ = 1;
    uint64_t visited_ = 0;
    uint64_t count_ = 0;
};

// Scans one file, a large one in parts on threads of their own as the
// service walks its error log; what the parts report comes out in file
// order. False when the file could not be read.
bool ScanFile(const LogFileEntry& file, ReadOnlyLogFile& log, const ErrorQuery& query,
              Diagnostics& diagnostics, Progress& progress, uint64_t done_before, uint64_t* count,
              std::vector<ErrorMatch>* matches) {
    if (!log.Open(file.path)) {
        diagnostics.Error(file.path + ": cannot be opened");
        return false;
    }
    const unsigned parts = torin_log::WalkPartsHere(log.size());
    std::vector<Diagnostics> part_diagnostics(parts, Diagnostics(true));
    std::vector<std::vector<ErrorMatch>> part_matches(parts);
    std::vector<std::unique_ptr<ErrorLogScan>> scans;
    std::vector<torin_log::PartVisitor*> visitors;
    for (unsigned k = 0; k < parts; ++k) {
        scans.push_back(std::make_unique<ErrorLogScan>(
            file, query, part_diagnostics[k], matches != nullptr ? &part_matches[k] : nullptr));
        visitors.push_back(scans.back().get());
    }
    scans[0]->ShowProgress(&progress, done_before, parts);
    const torin_log::WindowBuffer buffer = torin_log::NewWindowBuffer();
    const torin_log::PartsWalked walked =
        torin_log::WalkInParts(log.file(), buffer.get(), 0, log.size(), visitors);
    if (!walked.started) {
        diagnostics.Error(file.path + ": cannot be read");
        return false;
    }
    bool all_read = true;
    for (size_t k = 0; k < walked.ends.size(); ++k) {
        part_diagnostics[k].ReplayInto(diagnostics);
        *count += scans[k]->count();
        if (matches != nullptr) {
            matches->insert(matches->end(), part_matches[k].begin(), part_matches[k].end());
        }
        all_read = all_read && scans[k]->read();
        if (walked.ends[k] == torin_log::PartEnd::kStopped) break;
    }
    return all_read;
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
    for (const LogFileEntry& file : files) {
        ReadOnlyLogFile log;
        ScanFile(file, log, query, diagnostics, progress, done, &count, nullptr);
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
    // Each file twice: its walk, then the records shown (the longer part).
    Progress progress(TotalSize(files), 2);
    PacketFiles packets;
    uint64_t shown = 0, done = 0;
    for (const LogFileEntry& file : files) {
        if (!std::cout) break;  // standard output failed: nothing more is shown
        ReadOnlyLogFile log;
        std::vector<ErrorMatch> matches;
        uint64_t count = 0;
        bool scanned =
            ScanFile(file, log, query, diagnostics, progress, 2 * done, &count, &matches);
        const uint64_t shown_from = 2 * done + file.size;
        done += file.size;
        if (!scanned) continue;
        torin_log::CErrorLogReader reader;
        const torin_log::ErrorLogSnapshot snapshot = log.Snapshot();
        std::string bytes;
        for (const ErrorMatch& match : matches) {
            const uint64_t offset = match.offset;
            RecordFields fields;
            std::string packet;
            if (match.kind == RecordKind::kSysError) {
                if (offset > UINT32_MAX) {
                    diagnostics.Error(file.path + ": the record at offset " +
                                      std::to_string(offset) +
                                      " lies past 4 GiB, where the reader cannot parse it");
                    continue;
                }
                const torin_log::DetailRecord* record =
                    reader.ParseDetailAt(snapshot, static_cast<uint32_t>(offset));
                if (record == nullptr) {
                    diagnostics.Damaged(file.path, offset, "its fields do not read");
                    continue;
                }
                fields.kind = RecordKind::kSysError;
                fields.sys_error = record;
                packet = packets.Read(PacketPath(file.path, reader.packet_file_name()),
                                      record->packet_location, record->packet_length);
            } else {
                // A business error record, read again from the file the walk
                // found it in.
                bytes.resize(match.length);
                bytes.resize(log.file().ReadAt(offset, bytes.data(), bytes.size()));
                ClassifiedRecord classified;
                ClassifyRecord(bytes.data(), bytes.size(), &classified);
                if (classified.kind != RecordKind::kBizError ||
                    !ParseRecordFields(classified, bytes.data(), bytes.size(), &fields)) {
                    diagnostics.Damaged(file.path, offset, "its fields do not read");
                    continue;
                }
                const torin_log::BizErrorRecord& biz = fields.biz_error;
                packet = packets.Read(
                    PacketPath(file.path,
                               std::string(biz.file_name.text, biz.file_name.length).c_str()),
                    biz.packet_location, biz.packet_length);
            }
            if (++shown % 256 == 0) progress.Update(shown_from + offset);
            ClearProgressLineBeforeOutput();
            if (query.json) {
                nlohmann::ordered_json value = RecordJson(file.path, offset, fields);
                if (packet_out.is_open()) {
                    value["ReqPackOffset"] = packet_out_offset;
                    value["ReqPackLength"] = packet.size();
                } else {
                    value["ReqPack"] = Hex(packet);
                }
                PrintJsonLine(std::cout, value);
            } else {
                // "ReqPack:" in the column of the kind's other values.
                const char* label =
                    match.kind == RecordKind::kSysError ? "ReqPack:    " : "ReqPack:       ";
                std::ostringstream text;
                text << RecordText(file.path, offset, fields);
                if (packet_out.is_open()) {
                    text << label << packet.size() << " bytes at offset " << packet_out_offset
                         << " of " << query.packet_out << "\n";
                } else {
                    text << label << Hex(packet) << "\n";
                }
                text << "\n";
                WriteText(std::cout, text.str(), query.raw);
            }
            if (!std::cout) break;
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
