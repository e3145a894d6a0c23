#include "records/event_writer.h"

#include <cstdarg>

#include "records/level_names.h"
#include "records/record_layout.h"
#include "records/time_stamp.h"
#include "records/write_step.h"

namespace torin_log {

namespace {

// The Message line of WriteEvent: the definition's format with the caller's
// values.
class ValueListMessage final : public EventMessage {
  public:
    explicit ValueListMessage(va_list* values) : values_(values) {}
    bool Prepare(const char* format) override {
        format_ = format;
        return true;
    }
    size_t Append(char* buffer, size_t capacity, size_t head_length) override {
        return AppendEventMessage(buffer, capacity, head_length, format_, *values_);
    }

  private:
    va_list* values_;
    const char* format_ = nullptr;
};

int WriteDefinedEvent(CLog& log, CBaseLogFile& main_log, const char* location,
                      const EventDefinition& definition, EventMessage& message) {
    char buffer[kEventBufferSize];
    WriteStep step(log, main_log);
    if (!step.Prepare(kKindLog)) return torin::kWriteNothing;
    const int32_t row = log.run_phase.load(std::memory_order_relaxed) != 0 ? 1 : 0;
    log.event_counts[row][LevelColumn(definition.level)].fetch_add(1, std::memory_order_relaxed);

    const AtomicText::Reading app_name(log.app_name);
    EventBlockFields fields{};
    fields.no = definition.no;
    fields.description = definition.description.get();
    fields.level = definition.level;
    fields.module = definition.module.get();
    fields.app_name = app_name.GetOrEmpty();
    fields.app_name_number = app_name.number();
    fields.location = location;
    fields.effect = definition.effect.get();
    fields.stratage = definition.stratage.get();
    size_t head_length = 0;
    const int laid_out = LayOutEventHead(buffer, sizeof(buffer), CurrentTimeStampLine(), fields,
                                         &definition.head_cache, &head_length);
    if (laid_out != torin::kWriteOk) return laid_out;
    const size_t length = message.Append(buffer, sizeof(buffer), head_length);
    return step.WriteToMainLog(main_log, buffer, length, definition.level);
}

int WriteUndefinedEvent(CLog& log, CBaseLogFile& main_log, const char* location, int32_t event_no) {
    char buffer[kEventBufferSize];
    WriteStep step(log, main_log);
    if (!step.Prepare(kKindLog)) return torin::kWriteNothing;
    const size_t length =
        LayOutUndefinedEvent(buffer, sizeof(buffer), CurrentTimeStampLine(), event_no, location);
    return step.WriteToMainLog(main_log, buffer, length, WriteStep::kNoCopy);
}

}  // namespace

int WriteCatalogueEvent(CLog& log, const char* location, int32_t event_no, EventMessage& message) {
    const EventDefinition* definition = nullptr;
    if (log.catalogue_ready.load(std::memory_order_acquire)) {
        auto found = log.catalogue.find(event_no);
        if (found != log.catalogue.end()) definition = &found->second;
    }
    if (definition != nullptr &&
        definition->level < log.default_level.load(std::memory_order_relaxed)) {
        return torin::kWriteOk;
    }
    CBaseLogFile* main_log = log.log_file.load(std::memory_order_acquire);
    if (main_log == nullptr) return torin::kWriteNoFile;
    if (definition == nullptr) return WriteUndefinedEvent(log, *main_log, location, event_no);
    if (!message.Prepare(definition->format.get())) return torin::kWriteNothing;
    return WriteDefinedEvent(log, *main_log, location, *definition, message);
}

int CLog::WriteEvent(const char* location, int event_no, ...) {
    va_list values;
    va_start(values, event_no);
    ValueListMessage message(&values);
    const int result = WriteCatalogueEvent(*this, location, event_no, message);
    va_end(values);
    return result;
}

}  // namespace torin_log
