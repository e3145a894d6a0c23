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
    nlohmann::ordered_json value{
        {"file", entry_.name}, {"offset", record.start}, {"kind", RecordKindName(classified.kind)}};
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
        packets_->Add(entry_.path, bytes, classified, detail, reader_.packet_file_name(), &value);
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

const torin_log::DetailRecord* FollowPrinter::AddSysError(uint64_t offset,
                                                          nlohmann::ordered_json* value) {
    if (offset > UINT32_MAX || !snapshot_.readable()) return nullptr;
    torin_log::DetailRecord* detail =
        reader_.ParseDetailAt(snapshot_, static_cast<uint32_t>(offset));
    if (detail != nullptr) value->update(SysErrorJson(*detail));
    return detail;
}

}  // namespace torin_log_tool
