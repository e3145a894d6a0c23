#include "records/event_writer.h"

#include <cstdarg>

#include "records/laid_out_record.h"
#include "records/level_names.h"
#include "records/record_layout.h"

namespace torin_log {

namespace {

// The Message line of WriteEvent: the definition's format with the caller's
// values.
class ValueListMessage final : public EventMessage {
  public:
    explicit ValueListMessage(va_list* values) : values_(values) {}
    bool Prepare(const EventDefinition& definition) override {
        format_ = definition.format.get();
        plan_ = definition.message_plan.PlanOf(format_);
        return true;
    }
    size_t Append(char* buffer, size_t capacity, size_t head_length) override {
        if (plan_ != nullptr)
            return AppendEventMessage(buffer, capacity, head_length, *plan_, *values_);
        return AppendEventMessage(buffer, capacity, head_length, format_, *values_);
    }

  private:
    va_list* values_;
    const char* format_ = nullptr;
    const MessagePlan* plan_ = nullptr;
};

int WriteDefinedEvent(CLog& log, CBaseLogFile& main_log, const char* location,
                      const EventDefinition& definition, EventMessage& message) {
    LaidOutRecord record(log, main_log, kKindLog, definition.level, LevelColumn(definition.level));
    EventBlockFields fields{};
    fields.no = definition.no;
    fields.description = definition.description.get();
    fields.level = definition.level;
    fields.module = definition.module.get();
    fields.app_name = log.app_name.GetOrEmpty();
    fields.location = location;
    fields.effect = definition.effect.get();
    fields.stratage = definition.stratage.get();
    size_t head_length = 0;
    const int laid_out =
        LayOutEventHead(record.buffer(), record.capacity(), LaidOutRecord::Placeholder(), fields,
                        &definition.head_cache, &head_length);
    if (laid_out == torin::kWriteOk) {
        record.Set(message.Append(record.buffer(), record.capacity(), head_length));
    } else {
        record.Set(0, laid_out);
    }
    return CommitRecord(log, main_log, record);
}

int WriteUndefinedEvent(CLog& log, CBaseLogFile& main_log, const char* location, int32_t event_no) {
    LaidOutRecord record(log, main_log, kKindLog, WriteStep::kNoCopy, LaidOutRecord::kNoCount);
    record.Set(LayOutUndefinedEvent(record.buffer(), record.capacity(),
                                    LaidOutRecord::Placeholder(), event_no, location));
    return CommitRecord(log, main_log, record);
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
    if (!message.Prepare(*definition)) return torin::kWriteNothing;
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
