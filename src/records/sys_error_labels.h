// The labelled lines of a system error record: what the writer lays out and
// what the error-log reader looks for when it reads the record back.
#ifndef TORIN_LOG_RECORDS_SYS_ERROR_LABELS_H
#define TORIN_LOG_RECORDS_SYS_ERROR_LABELS_H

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

}  // namespace torin_log

#endif
