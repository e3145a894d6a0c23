#include "follow_command.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <iostream>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "diagnostics.h"
#include "follow_packets.h"
#include "log_sources.h"
#include "manager/error_log_reader.h"
#include "manager/record_walk.h"
#include "record_kinds.h"
#include "record_output.h"

namespace torin_log_tool {

namespace {

volatile std::sig_atomic_t stop_requested = 0;

void RequestStop(int) {
    stop_requested = 1;
}

// The files whose records are followed; the copies (".err", ".warning")
// repeat main-log records and the packet file holds no records.
const std::vector<int> kFollowedKinds = {torin_log::kKindLog, torin_log::kKindBiz,
                                         torin_log::kKindBizx};

struct FollowedFile {
    LogFileEntry entry;
    uint64_t offset = 0;
    std::unique_ptr<ReadOnlyLogFile> log;  // open once it grew
    bool listed = true;
};

class FollowPrinter : public torin_log::RecordVisitor {
  public:
    FollowPrinter(FollowedFile& file, bool json, FollowPackets* packets, Diagnostics& diagnostics)
        : file_(file), json_(json), packets_(packets), diagnostics_(diagnostics) {
        // The error-log reader reads the bytes this look walks.
        if (file.log) snapshot_ = file.log->Snapshot();
    }

    bool Visit(const torin_log::WalkedRecord& walked) override {
        const torin_log::RecordText& record = *walked.record;
        if (walked.end == 0) {
            diagnostics_.Damaged(file_.entry.path, record.start,
                                 "longer than any record the service writes");
            return true;
        }
        // A record whose last line has not arrived yet is read again next
        // time, from its start.
        if (!walked.ends_with_line_feed) return false;
        resume_ = walked.end;
        std::string bytes(record.first_line, static_cast<size_t>(walked.end - record.start));
        if (!json_) {
            std::cout << bytes;
            return true;
        }
        ClassifiedRecord classified;
        ClassifyRecord(bytes.data(), bytes.size(), &classified);
        nlohmann::ordered_json value{{"file", file_.entry.name},
                                     {"offset", record.start},
                                     {"kind", RecordKindName(classified.kind)}};
        const torin_log::DetailRecord* detail = nullptr;
        switch (classified.kind) {
            case RecordKind::kEvent:
            case RecordKind::kUndefinedEvent:
            case RecordKind::kBizExceptionLog:
                value.update(EventJson(classified.event));
                break;
            case RecordKind::kSysError:
                detail = AddSysError(record.start, &value);
                break;
            default:
                break;
        }
        value["record"] = ShownRecord(bytes);
        if (packets_ != nullptr) {
            packets_->Add(file_.entry.path, bytes, classified, detail, reader_.packet_file_name(),
                          &value);
        }
        PrintJsonLine(std::cout, value);
        return true;
    }

    void Unrecognised(uint64_t from, uint64_t to) override {
        if (to > from) {
            diagnostics_.Damaged(file_.entry.path, from,
                                 std::to_string(to - from) + " bytes that are no record");
        }
    }

    // Where the next look begins: after the last record printed.
    uint64_t resume() const { return resume_; }
    void set_resume(uint64_t offset) { resume_ = offset; }

  private:
    // The fields "GetLogByIndex" gives, read by the error-log reader.
    // Returns the parsed record, or null.
    const torin_log::DetailRecord* AddSysError(uint64_t offset, nlohmann::ordered_json* value) {
        if (offset > UINT32_MAX || !snapshot_.readable()) return nullptr;
        torin_log::DetailRecord* detail =
            reader_.ParseDetailAt(snapshot_, static_cast<uint32_t>(offset));
        if (detail != nullptr) value->update(SysErrorJson(*detail));
        return detail;
    }

    FollowedFile& file_;
    bool json_;
    FollowPackets* packets_;  // null without --packets
    Diagnostics& diagnostics_;
    torin_log::CErrorLogReader reader_;
    torin_log::ErrorLogSnapshot snapshot_;
    uint64_t resume_ = 0;
};

// Prints what `file` gained since the last look.
void ReadNewRecords(FollowedFile& file, bool json, FollowPackets* packets,
                    Diagnostics& diagnostics) {
    if (!file.log) {
        std::error_code failure;
        uint64_t size = std::filesystem::file_size(file.entry.path, failure);
        if (failure || size == file.offset) return;
        file.log = std::make_unique<ReadOnlyLogFile>();
        if (!file.log->Open(file.entry.path)) {
            file.log.reset();
            return;
        }
    }
    if (!file.log->Refresh()) return;
    uint64_t size = file.log->size();
    if (size < file.offset) {
        diagnostics.Error(file.entry.path +
                          ": became shorter (cut by another program?); "
                          "reading it again from its start");
        file.offset = 0;
    }
    if (size == file.offset) return;
    FollowPrinter printer(file, json, packets, diagnostics);
    printer.set_resume(file.offset);
    WalkLogFile(file.entry, *file.log, file.offset, printer, diagnostics);
    file.offset = printer.resume();
    std::cout.flush();
}

}  // namespace

int RunFollow(const FollowOptions& options) {
    Diagnostics diagnostics;
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);

    std::map<std::string, FollowedFile> files;
    FollowPackets packets;
    bool first_look = true;
    while (stop_requested == 0) {
        std::vector<LogFileEntry> listed;
        if (!ListLogDirectory(options.directory, kFollowedKinds, &listed, diagnostics)) {
            return kExitError;
        }
        for (auto& [name, file] : files) file.listed = false;
        for (const LogFileEntry& entry : listed) {
            auto found = files.find(entry.name);
            if (found != files.end()) {
                found->second.listed = true;
                continue;
            }
            FollowedFile& file = files[entry.name];
            file.entry = entry;
            // A file that appears later is new: all of it is printed.
            file.offset = first_look && !options.from_start ? entry.size : 0;
        }
        first_look = false;

        // Older files first: a rolled-over piece is read to its end before
        // the piece after it.
        std::vector<FollowedFile*> order;
        for (auto& [name, file] : files) order.push_back(&file);
        std::sort(order.begin(), order.end(), [](const FollowedFile* a, const FollowedFile* b) {
            return WrittenBefore(a->entry.name, b->entry.name);
        });
        std::map<int, const FollowedFile*> newest;
        for (const FollowedFile* file : order) {
            if (file->listed) newest[file->entry.kind] = file;
        }
        for (FollowedFile* file : order) {
            ReadNewRecords(*file, options.json, options.packets ? &packets : nullptr, diagnostics);
            // Only the newest file of a kind is written to; the others are
            // closed once read (a deleted piece was read through its open
            // stream first).
            if (newest[file->entry.kind] != file) file->log.reset();
        }
        for (auto it = files.begin(); it != files.end();) {
            it = it->second.listed ? std::next(it) : files.erase(it);
        }
        for (int waited = 0; waited < options.interval_ms && stop_requested == 0; waited += 10) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    std::cout.flush();
    return kExitFound;
}

}  // namespace torin_log_tool
