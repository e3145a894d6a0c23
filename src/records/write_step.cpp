#include "records/write_step.h"

#include <cstdint>

#include "platform/local_time.h"
#include "torin/log_types.h"

namespace torin_log {

bool WriteStep::WriteBlock(CLogFile& file, const char* bytes, size_t length) {
    const int expected = static_cast<int>(length);
    const bool whole = file.Write(bytes, expected) == expected;
    // Flush even after a short write, so that what the stream still holds
    // does not reach the file later inside another record.
    const bool flushed = file.Flush();
    return whole && flushed;
}

std::string_view WriteStep::TimeStamp() const {
    // PrepareFile's look at the clock, which its date check used.
    return LastLocalTime().line.view();
}

void WriteStep::WriteWhole(CLogFile& file, const char* record, size_t length, bool stays) {
    // After a record cut short the file ends inside its line; without the
    // line feed this record would continue that line, and the error-log
    // reader, which finds records by their first line, would take the two
    // for one. Append puts the line feed in the same write call.
    if (alone_ && stays) {
        file.WriteNow(record, length, cut_);
        return;
    }
    file.Append(record, length, cut_, stays);
    batch_.Add(file);
}

namespace {

// Kept error records go out before either file is closed.
class KeptErrorsFirst final : public BeforeFileChange {
  public:
    explicit KeptErrorsFirst(ErrorBatch& errors) : errors_(errors) {}
    void BeforeChange() override { errors_.WriteKept(); }

  private:
    ErrorBatch& errors_;
};

}  // namespace

bool WriteStep::PrepareErrorLog() {
    KeptErrorsFirst before_change(errors_);
    if (files_.bin_file.load(std::memory_order_acquire) != nullptr &&
        !files_.PrepareFile(kKindBin, &before_change)) {
        return false;
    }
    return files_.PrepareFile(kKindBiz, &before_change);
}

bool WriteStep::WriteWholeNow(CLogFile& file, const char* record, size_t length) {
    // The line feed is buffered with the record: still one write call.
    if (file.ends_inside_line) file.Write("\n", 1);
    return WriteBlock(file, record, length);
}

void WriteStep::WriteToMainLog(CLogFile& main_log, const char* record, size_t length,
                               int32_t copy_level) {
    WriteWhole(main_log, record, length, true);
    if (!options_.seperate_err_info.load(std::memory_order_relaxed)) return;
    int copy_kind;
    if (copy_level == torin::kLevelError) {
        copy_kind = kKindErr;
    } else if (copy_level == torin::kLevelWarning) {
        copy_kind = kKindWarning;
    } else {
        return;
    }
    CLogFile* copy_file = files_.FileOfKind(copy_kind);
    if (copy_file == nullptr || !Prepare(copy_kind)) return;
    WriteWhole(*copy_file, record, length, true);
}

}  // namespace torin_log
