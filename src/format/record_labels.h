// The labelled lines of a system error record: what the writer lays out and
// what the error-log reader looks for when it reads the record back.
#ifndef TORIN_LOG_FORMAT_RECORD_LABELS_H
#define TORIN_LOG_FORMAT_RECORD_LABELS_H

#include <cstddef>

namespace torin_log {

// Each label is eight spaces, the name padded to 16 characters, "= ".
inline constexpr size_t kLabelLength = 26;
inline constexpr char kErrorNoLabel[] = "        Error no.       = ";
inline constexpr char kErrorInfoLabel[] = "        Error info      = ";
inline constexpr char kSystemErrnoLabel[] = "        System errno    = ";
inline constexpr char kSystemErrinfoLabel[] = "        System errinfo  = ";
inline constexpr char kLocationLabel[] = "        Location        = ";
inline constexpr char kFunctionIdLabel[] = "        Function ID     = ";
inline constexpr char kFileNameLabel[] = "        File Name       = ";
inline constexpr char kPacketLocationLabel[] = "        Packet Location = ";
inline constexpr char kPacketLengthLabel[] = "        Packet Length   = ";

// The widths of the label columns: "            Message     = " in event
// records and the event form of business exceptions, "            ID
// =" in undefined-event records, "            Error info      = " in the
// business exception log.
inline constexpr size_t kEventIndent = 26;
inline constexpr size_t kUndefinedEventIndent = 25;
inline constexpr size_t kBizExceptionIndent = 30;

}  // namespace torin_log

#endif
