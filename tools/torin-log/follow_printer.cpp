/*
 * Prints the records of one look at a log file, as text or as one JSON object each, and keeps the
 * offset where the next look starts. The walk calls Visit with each record it finds and
 * Unrecognised with ranges that are none. Visit copies the record's bytes and returns false at a
 * record still being written or once standard output fails. The snapshot is taken at construction,
 * so a printer belongs to one look.
 */
#include "follow_printer.h"

#include <iostream>

#include "format/record_kinds.h"
#include "record_output.h"

namespace torin_log_tool {

FollowPrinter::FollowPrinter(const LogFileEntry& entry, const ReadOnlyLogFile& log, bool json,
                             bool raw, FollowPackets* packets, Diagnostics& diagnostics)
    : entry_(entry),
      json_(json),
      raw_(raw),
      packets_(packets),
      diagnostics_(diagnostics),
      // The error-log reader reads the bytes this look walks.
      snapshot_(log.Snapshot()) {}

bool FollowPrinter::Visit(const torin_log::WalkedRecord& walked) {
    const torin_log::RecordText& record = *walked.record;
    // An end of 0 marks a record whose end was not found. It is reported and the walk goes on,
    // with resume_ left as it was.
    if (walked.end == 0) {
        diagnostics_.Damaged(entry_.path, record.start,
                             "longer than any record the service writes");
        return true;
    }
    // A record whose last line has not arrived yet is read again next time,
    // from its start.
    if (!walked.ends_with_line_feed) return false;
    resume_ = walked.end;
    std::string bytes(record.first_line, static_cast<size_t>(walked.end - record.start));
    if (!json_) {
        WriteText(std::cout, raw_ ? bytes : ShownRecord(bytes), raw_);
        return static_cast<bool>(std::cout);
    }
    ClassifiedRecord classified;
    ClassifyRecord(bytes.data(), bytes.size(), &classified);
    RecordFields fields;
    // System errors are read from the snapshot by offset, not from the copied bytes as the other
    // kinds are.
    if (classified.kind == RecordKind::kSysError) {
        fields.kind = RecordKind::kSysError;
        fields.sys_error = SysErrorAt(record.start);
    } else if (!ParseRecordFields(classified, bytes.data(), bytes.size(), &fields)) {
        // Drops whatever a failed parse had already filled in.
        fields = RecordFields{};
        fields.kind = RecordKind::kDamaged;
    }
    nlohmann::ordered_json value = RecordJson(entry_.path, record.start, fields);
    value["record"] = ShownRecord(bytes);
    if (packets_ != nullptr) {
        // Must follow SysErrorAt, whose parse gives reader_ the packet file name.
        packets_->Add(entry_.path, bytes, classified, fields, reader_.packet_file_name(), &value);
    }
    PrintJsonLine(std::cout, value);
    return static_cast<bool>(std::cout);
}

void FollowPrinter::Unrecognised(uint64_t from, uint64_t to) {
    if (to > from) {
        diagnostics_.Damaged(entry_.path, from,
                             std::to_string(to - from) + " bytes that are no record");
    }
}

const torin_log::DetailRecord* FollowPrinter::SysErrorAt(uint64_t offset) {
    // The reader takes 32-bit offsets: 4294967296 would be cut to 0 and name another record.
    if (offset > UINT32_MAX || !snapshot_.readable()) return nullptr;
    return reader_.ParseDetailAt(snapshot_, static_cast<uint32_t>(offset));
}

}  // namespace torin_log_tool
