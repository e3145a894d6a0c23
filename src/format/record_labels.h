// The labels of the five record kinds, each the text at the start of its
// line up to where the value begins: what the layouts of records/ write and
// what the parsers of format/ look for when they read the records back.
// Each kind's labels stand in the order of its lines; a record's first line
// is its time stamp, which no label has. Nothing else spells a label.
#ifndef TORIN_LOG_FORMAT_RECORD_LABELS_H
#define TORIN_LOG_FORMAT_RECORD_LABELS_H

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace torin_log {

// ---- System error records (".biz") ----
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

// ---- Business error records (".biz") ----
// Four tabs, the name and "= ", the two with a tab in their padding
// included.
inline constexpr char kBizCompanyErridLabel[] = "\t\t\t\tCompany errid    = ";
inline constexpr char kBizErrnoLabel[] = "\t\t\t\tBiz errno        = ";
inline constexpr char kBizErrorCodeLabel[] = "\t\t\t\tError Code\t\t = ";
inline constexpr char kBizErrinfoLabel[] = "\t\t\t\tBiz errinfo      = ";
inline constexpr char kBizErrextinfoLabel[] = "\t\t\t\tBiz errextinfo   = ";
inline constexpr char kBizPlatCodeLabel[] = "\t\t\t\tPlat Code        = ";
inline constexpr char kBizPlatInfoLabel[] = "\t\t\t\tPlat Info\t\t = ";
inline constexpr char kBizLocationLabel[] = "\t\t\t\tLocation         = ";
inline constexpr char kBizFunctionIdLabel[] = "\t\t\t\tFunction ID      = ";
inline constexpr char kBizFileNameLabel[] = "\t\t\t\tFile Name        = ";
inline constexpr char kBizPacketLocationLabel[] = "\t\t\t\tPacket Location  = ";
inline constexpr char kBizPacketLengthLabel[] = "\t\t\t\tPacket Length    = ";

// ---- Catalogue events (".log") ----
// Twelve spaces, the name padded to 12 characters, "= "; kLabelLength
// bytes each, "=" in the same column as a system error record's.
inline constexpr char kEventIdLabel[] = "            ID          = ";
inline constexpr char kEventDescriptionLabel[] = "            Description = ";
inline constexpr char kEventLevelLabel[] = "            Level       = ";
inline constexpr char kEventModuleLabel[] = "            Module      = ";
inline constexpr char kEventLocationLabel[] = "            Location    = ";
inline constexpr char kEventEffectLabel[] = "            Effect      = ";
inline constexpr char kEventStrategyLabel[] = "            Strategy    = ";
inline constexpr char kEventMessageLabel[] = "            Message     = ";
// The lines after "ID" in their order.
inline constexpr const char* kEventLabels[] = {
    kEventDescriptionLabel, kEventLevelLabel,    kEventModuleLabel,  kEventLocationLabel,
    kEventEffectLabel,      kEventStrategyLabel, kEventMessageLabel,
};
inline constexpr size_t kEventLabelCount = sizeof(kEventLabels) / sizeof(kEventLabels[0]);

// ---- Events the catalogue does not define (".log") ----
// The event labels without the space after "=".
inline constexpr char kUndefinedEventIdLabel[] = "            ID          =";
inline constexpr char kUndefinedEventLocationLabel[] = "            Location    =";
inline constexpr size_t kUndefinedEventLabelLength = sizeof(kUndefinedEventIdLabel) - 1;

// ---- Business exceptions in the event form (".log") ----
// A catalogue event's lines with these fixed values: the event number, the
// module, and the effect "Function ID[<id>]".
inline constexpr int32_t kBizExceptionEventId = 4;
inline constexpr std::string_view kBizExceptionModule = "QXA";
inline constexpr std::string_view kBizExceptionEffectPrefix = "Function ID[";

// ---- Business exceptions in their own log (".bizx") ----
// Twelve spaces, the name padded to 16 characters, "= ".
inline constexpr char kExceptionLevelLabel[] = "            level           = ";
inline constexpr char kExceptionErrorNoLabel[] = "            Error no        = ";
inline constexpr char kExceptionErrorInfoLabel[] = "            Error info      = ";
inline constexpr char kExceptionSystemErrnoLabel[] = "            System errno    = ";
inline constexpr char kExceptionSystemErrinfoLabel[] = "            System errinfo  = ";
inline constexpr char kExceptionLocationLabel[] = "            Location        = ";
inline constexpr char kExceptionFunctionIdLabel[] = "            Function ID     = ";

// The widths of the label columns, by which a text's continuation lines
// are indented: an event's labels (and the event form of business
// exceptions), an undefined event's, and the business exception log's.
inline constexpr size_t kEventIndent = sizeof(kEventMessageLabel) - 1;
inline constexpr size_t kUndefinedEventIndent = kUndefinedEventLabelLength;
inline constexpr size_t kBizExceptionIndent = sizeof(kExceptionErrorInfoLabel) - 1;
static_assert(kEventIndent == 26 && kUndefinedEventIndent == 25 && kBizExceptionIndent == 30,
              "the label columns");

}  // namespace torin_log

#endif
