/*
 * Walks the resolved log files one after another and prints, as text or JSON lines, the event and
 * business exception records that pass the query's filters. RunEvents gives each file its own scan
 * object, whose Visit classifies a record, parses its fields, filters and prints it, or reports it
 * as damaged. Diagnostics and progress are shared by all the scans, and the number of records
 * shown goes into the exit status. ReadLevel and ReadTime stand apart from this: they turn text
 * into the level numbers and seconds that the filters compare.
 */
#include "event_commands.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iostream>

#include "diagnostics.h"
#include "format/level_names.h"
#include "format/record_kinds.h"
#include "log_sources.h"
#include "progress.h"
#include "query/record_walk.h"
#include "record_output.h"

namespace torin_log_tool {

namespace {

bool SameIgnoringCase(const std::string& left, const char* right) {
    size_t i = 0;
    for (; i < left.size() && right[i] != '\0'; ++i) {
        // tolower is defined only for EOF and unsigned char values, so a negative char must be
        // cast first.
        if (std::tolower(static_cast<unsigned char>(left[i])) !=
            std::tolower(static_cast<unsigned char>(right[i]))) {
            return false;
        }
    }
    // Both strings must end together: "ab" against "abc" leaves the loop at i = 2 with 'c' still
    // unread, so a prefix is no match.
    return i == left.size() && right[i] == '\0';
}

// Scans one file. It keeps a reference to the query, which must outlive it.
class EventLogScan : public LogFileScan {
  public:
    EventLogScan(const LogFileEntry& file, const EventQuery& query, Diagnostics& diagnostics,
                 Progress& progress, uint64_t done_before)
        : LogFileScan(file, diagnostics, progress, done_before), query_(query) {}

    bool Visit(const torin_log::WalkedRecord& walked) override {
        const torin_log::RecordText& record = *walked.record;
        ClassifiedRecord classified;
        CountAndClassify(record, &classified);
        RecordFields fields;
        // An end of 0 marks a record that is too long, so it is never parsed, whatever its kind. A
        // record of an event kind whose fields do not parse also falls through to the damage
        // report.
        if (walked.end != 0 && IsEventKind(classified.kind) &&
            ParseRecordFields(classified, record.text, record.length, &fields)) {
            if (Selected(classified, fields)) {
                ++shown_;
                if (query_.json) {
                    PrintJsonLine(std::cout, RecordJson(file_.path, record.start, fields));
                } else {
                    WriteText(std::cout, RecordText(file_.path, record.start, fields) + "\n",
                              query_.raw);
                }
            }
            // Reached for filtered-out records too: they are sound, so they must not be reported
            // as damaged.
            return static_cast<bool>(std::cout);
        }
        // Only the first record can condemn the whole file. An error record met later is reported
        // as damage and the scan goes on.
        if (visited_ == 1 && (classified.kind == RecordKind::kSysError ||
                              classified.kind == RecordKind::kBizError)) {
            diagnostics_.Error(file_.path +
                               ": not a main log nor a business exception log (it "
                               "holds " +
                               RecordKindName(classified.kind) + " records)");
            return false;
        }
        diagnostics_.Damaged(file_.path, record.start,
                             walked.end == 0 ? "longer than any record the service writes"
                                             : "not an event record nor a business exception");
        return true;
    }

    uint64_t shown() const { return shown_; }

  private:
    // The kinds of the main log, its copies and the business exception log.
    static bool IsEventKind(RecordKind kind) {
        return kind == RecordKind::kEvent || kind == RecordKind::kUndefinedEvent ||
               kind == RecordKind::kBizExceptionLog || kind == RecordKind::kBizException;
    }

    // A business exception in its own log has no "ID": --id matches none.
    bool Selected(const ClassifiedRecord& classified, const RecordFields& fields) const {
        const bool has_id = classified.kind != RecordKind::kBizException;
        if (!query_.levels.empty() && std::find(query_.levels.begin(), query_.levels.end(),
                                                classified.level) == query_.levels.end()) {
            return false;
        }
        // An exception without an ID is refused before event.id is compared.
        if (query_.id && (!has_id || classified.event.id != *query_.id)) return false;
        const bool exception = classified.kind == RecordKind::kBizException ||
                               classified.kind == RecordKind::kBizExceptionLog;
        // The two exception kinds carry their time in biz_exception, the other kinds in event.
        int64_t seconds =
            torin_log::RecordSeconds(exception ? fields.biz_exception.time : fields.event.time);
        // The range is half open: with since 100 and until 200, seconds 100 to 199 pass, so
        // adjoining ranges share no record.
        if (query_.since && seconds < *query_.since) return false;
        if (query_.until && seconds >= *query_.until) return false;
        return true;
    }

    const EventQuery& query_;
    uint64_t shown_ = 0;
};

}  // namespace

std::optional<int32_t> ReadLevel(const std::string& text) {
    for (int32_t level = 0; level < torin_log::kLevelCount; ++level) {
        if (SameIgnoringCase(text, torin_log::LevelName(level))) return level;
    }
    // Names are tried first; a number counts only as a single digit below kLevelCount.
    if (text.size() == 1 && text[0] >= '0' && text[0] < '0' + torin_log::kLevelCount)
        return text[0] - '0';
    return std::nullopt;
}

std::optional<int64_t> ReadTime(const std::string& text) {
    torin_log::RecordTime time{};
    char separator = ' ';
    int date_end = 0, minute_end = 0, second_end = 0;
    const char* c = text.c_str();
    // Each form read to the end of the text, nothing after it.
    bool whole =
        std::sscanf(c, "%4d-%2d-%2d%n", &time.year, &time.month, &time.day, &date_end) == 3 &&
        static_cast<size_t>(date_end) == text.size();
    // %n is not counted in sscanf's result, hence 3 and 6. For "2024-05-06 07:08:09" the date ends
    // at 10 of 19 characters, so the longer form is tried: minutes end at 16, ":09" adds 3, and 19
    // is the whole text. Parts not given stay 0.
    if (!whole) {
        whole = std::sscanf(c, "%4d-%2d-%2d%c%2d:%2d%n", &time.year, &time.month, &time.day,
                            &separator, &time.hour, &time.minute, &minute_end) == 6 &&
                (static_cast<size_t>(minute_end) == text.size() ||
                 (std::sscanf(c + minute_end, ":%2d%n", &time.second, &second_end) == 1 &&
                  static_cast<size_t>(minute_end + second_end) == text.size())) &&
                (separator == ' ' || separator == 'T');
    }
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (time.year % 4 == 0 && time.year % 100 != 0) || time.year % 400 == 0;
    // The month is checked before it indexes kDays. In 2024 February allows 28 + 1 days; 1900 is
    // no leap year, but 2000 is one through the rule of 400.
    if (!whole || time.year < 1 || time.month < 1 || time.month > 12 || time.day < 1 ||
        time.day > kDays[time.month - 1] + (time.month == 2 && leap ? 1 : 0) || time.hour < 0 ||
        time.hour > 23 || time.minute < 0 || time.minute > 59 || time.second < 0 ||
        time.second > 59) {
        return std::nullopt;
    }
    return torin_log::RecordSeconds(time);
}

int RunEvents(const EventQuery& query) {
    Diagnostics diagnostics;
    std::vector<LogFileEntry> files =
        ResolveOperands(query.operands, {torin_log::kKindLog, torin_log::kKindBizx}, diagnostics);
    Progress progress(TotalSize(files));
    uint64_t shown = 0, done = 0;
    for (const LogFileEntry& file : files) {
        if (!std::cout) break;  // standard output failed: nothing more is shown
        EventLogScan scan(file, query, diagnostics, progress, done);
        WalkLogFile(file, scan, diagnostics);
        shown += scan.shown();
        // The full size is added even when a scan stopped early, so the next file's progress
        // starts at the right place in the total.
        done += file.size;
    }
    std::cout.flush();
    // Status learns whether any record passed the filters, not whether any was read.
    return diagnostics.Status(shown > 0);
}

}  // namespace torin_log_tool
