// The "plugin" section: the values of its "args" element and the "filter"
// elements that follow it.
#include <cstring>
#include <new>

#include "config/catalogue_path.h"
#include "config/configuration_state.h"
#include "config/number_text.h"
#include "config/sections.h"
#include "files/error_log_index.h"
#include "files/file_mode.h"
#include "files/log_directory.h"

namespace torin_log {

namespace {

constexpr uint32_t kMegabyte = 1048576;
constexpr int32_t kSmallestTotalSize = 50;      // megabytes
constexpr int32_t kLargestTotalSize = 2097152;  // megabytes
constexpr uint32_t kPieceSizeWithTotal = 50 * kMegabyte;

void SetCataloguePath(LogSettings& settings, const char* value) {
    char path[kPathCapacity];
    ComposeCataloguePath(value, path, sizeof(path));
    // A copy that cannot be allocated leaves no path; the start-up then
    // falls back to the default catalogue.
    settings.catalogue_path.Set(path);
}

// "max_file_size" in megabytes, in 32-bit unsigned arithmetic (4096 and more
// wrap around); 0 means no limit.
uint32_t MaxFileSizeBytes(const char* value) {
    uint32_t bytes = static_cast<uint32_t>(ReadDecimal(value)) * kMegabyte;
    return bytes != 0 ? bytes : kNoSizeLimit;
}

uint32_t TotalFileSize(const char* value) {
    int32_t megabytes = ReadDecimal(value);
    if (megabytes < kSmallestTotalSize || megabytes > kLargestTotalSize) {
        megabytes = kSmallestTotalSize;
    }
    return static_cast<uint32_t>(megabytes);
}

// Pieces of `max_file_size` bytes needed to hold `total` megabytes.
uint32_t PieceCount(uint32_t total, uint32_t max_file_size) {
    // max_file_size is a non-zero multiple of a megabyte or 0xFFFFFFFF here,
    // so whole_megabytes is at least 1.
    uint32_t whole_megabytes = max_file_size / kMegabyte;
    return total / whole_megabytes + (total % whole_megabytes != 0 ? 1 : 0);
}

bool IsTrue(const char* value) {
    return ReadDecimal(value) >= 1;
}

void ApplyArguments(const ConfigurationTargets& targets, ConfigNode* args) {
    LogSettings& settings = targets.settings;
    SetCataloguePath(settings, args->GetAttribute("cfgfile"));

    const char* value = args->GetAttribute("default_level");
    if (value != nullptr) settings.default_level.store(ReadDecimal(value));
    value = args->GetAttribute("bizlog_level");
    if (value != nullptr) settings.bizlog_level.store(ReadDecimal(value));

    uint32_t max_file_size = 0;
    bool max_file_size_given = false;
    value = args->GetAttribute("max_file_size");
    if (value != nullptr) {
        max_file_size = MaxFileSizeBytes(value);
        max_file_size_given = true;
        settings.max_file_size.store(max_file_size);
        targets.files.is_piece.store(true);
    }
    value = args->GetAttribute("total_file_size");
    if (value != nullptr) {
        uint32_t total = TotalFileSize(value);
        settings.total_file_size.store(total);
        if (!max_file_size_given) {
            max_file_size = kPieceSizeWithTotal;
            settings.max_file_size.store(max_file_size);
        }
        settings.piece_count.store(PieceCount(total, max_file_size));
    }

    uint32_t file_mode = settings.file_mode.load();
    if (ReadFileMode(args->GetAttribute("file_mode"), &file_mode))
        settings.file_mode.store(file_mode);
    value = args->GetAttribute("AddBizExToLog");
    if (value != nullptr) settings.add_biz_ex_to_log.store(IsTrue(value));
    value = args->GetAttribute("SeperateErrInfo");
    if (value != nullptr) settings.seperate_err_info.store(IsTrue(value));
    // The error-log index's memory in megabytes (0: no index); a negative
    // value keeps the default.
    value = args->GetAttribute("error_index_size");
    if (value != nullptr && ReadDecimal(value) >= 0) {
        settings.error_index_bytes.store(static_cast<size_t>(ReadDecimal(value)) * kMegabyte);
    }
    // Where the log files go; an empty value gives the default "log".
    value = args->GetAttribute("log_dir");
    if (value != nullptr) SetLogDirectory(value);
}

// A missing "sid" or "fid" is held as an empty text, so the entry's texts are
// never null for the filter lookup.
OwnedText CopyOrEmpty(const char* text) {
    return CopyText(text != nullptr ? text : "");
}

void AppendFilterArgument(FilterArgumentList& list, ConfigNode* filter) {
    FilterArgument* argument = new (std::nothrow) FilterArgument;
    if (argument == nullptr) return;
    argument->sid = CopyOrEmpty(filter->GetAttribute("sid"));
    argument->fid = CopyOrEmpty(filter->GetAttribute("fid"));
    const char* mode = filter->GetAttribute("mode");
    argument->mode = mode != nullptr ? ReadDecimal(mode) : 1;
    if (argument->sid == nullptr || argument->fid == nullptr) {
        delete argument;
        return;
    }
    list.Append(argument);
}

// Every "filter" element after `start` at its level, in document order.
void ReadFilters(FilterArgumentList& list, ConfigNode* start) {
    for (ConfigNode* element = start->GetNextSibling(); element != nullptr;
         element = element->GetNextSibling()) {
        const char* name = element->GetName();
        if (name != nullptr && std::strcmp(name, "filter") == 0)
            AppendFilterArgument(list, element);
    }
}

}  // namespace

int ConfigurePluginSection(const ConfigurationTargets& targets, ConfigNode* section) {
    ConfigNode* walk_start = section;
    if (section->GetChild("args") != nullptr) {
        // The host is asked twice; only the second answer is used.
        ConfigNode* args = section->GetChild("args");
        if (args == nullptr) {
            ReportConfigurationError("LOG CONFIG TAG <args> IS MISSED");
            return torin::kConfigureError;
        }
        ApplyArguments(targets, args);
        walk_start = args;
    }
    ReadFilters(targets.filter_arguments, walk_start);
    sections_seen.fetch_or(kPluginSectionSeen);
    return torin::kConfigureOk;
}

}  // namespace torin_log
