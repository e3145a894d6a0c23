#include <cstdarg>

#include "platform/time_stamp.h"
#include "records/level_names.h"
#include "records/record_layout.h"
#include "records/record_writer.h"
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

}  // namespace

int RecordWriter::WriteDefinedEvent(CBaseLogFile& main_log, const char* location,
                                    const CatalogueEvent& definition, EventMessage& message) {
    char buffer[kEventBufferSize];
    WriteStep step(files_, options_, main_log);
    if (!step.Prepare(kKindLog)) return torin::kWriteNothing;
    counters_.Count(definition.level);

    const AtomicText::Reading app_name(options_.app_name);
    EventBlockFields fields{};
    fields.no = definition.no;
    fields.description = definition.description;
    fields.level = definition.level;
    fields.module = definition.module;
    fields.app_name = app_name.GetOrEmpty();
    fields.app_name_number = app_name.number();
    fields.location = location;
    fields.effect = definition.effect;
    fields.stratage = definition.stratage;
    size_t head_length = 0;
    const int laid_out = LayOutEventHead(buffer, sizeof(buffer), CurrentTimeStampLine(), fields,
                                         definition.head_cache, &head_length);
    if (laid_out != torin::kWriteOk) return laid_out;
    const size_t length = message.Append(buffer, sizeof(buffer), head_length);
    return step.WriteToMainLog(main_log, buffer, length, definition.level);
}

int RecordWriter::WriteUndefinedEvent(CBaseLogFile& main_log, const char* location,
                                      int32_t event_no) {
    char buffer[kEventBufferSize];
    WriteStep step(files_, options_, main_log);
    if (!step.Prepare(kKindLog)) return torin::kWriteNothing;
    const size_t length =
        LayOutUndefinedEvent(buffer, sizeof(buffer), CurrentTimeStampLine(), event_no, location);
    return step.WriteToMainLog(main_log, buffer, length, WriteStep::kNoCopy);
}

int RecordWriter::WriteCatalogueEvent(const char* location, int32_t event_no,
                                      CBaseLogFile* main_log, const CatalogueEvent* definition,
                                      EventMessage& message) {
    if (definition != nullptr &&
        definition->level < options_.default_level.load(std::memory_order_relaxed)) {
        return torin::kWriteOk;
    }
    if (main_log == nullptr) return torin::kWriteNoFile;
    if (definition == nullptr) return WriteUndefinedEvent(*main_log, location, event_no);
    if (!message.Prepare(definition->format)) return torin::kWriteNothing;
    return WriteDefinedEvent(*main_log, location, *definition, message);
}

int RecordWriter::WriteEventValues(const char* location, int32_t event_no, CBaseLogFile* main_log,
                                   const CatalogueEvent* definition, va_list* values) {
    ValueListMessage message(values);
    return WriteCatalogueEvent(location, event_no, main_log, definition, message);
}

}  // namespace torin_log
