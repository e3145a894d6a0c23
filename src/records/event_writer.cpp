#include <cstdarg>

#include "records/laid_out_record.h"
#include "records/record_layout.h"
#include "records/record_writer.h"

namespace torin_log {

namespace {

// The Message line of WriteEvent: the definition's format with the caller's
// values.
class ValueListMessage final : public EventMessage {
  public:
    // Keeps only the pointer: the caller's list must stay valid until Append, which uses up its
    // values, so a message can be appended once.
    explicit ValueListMessage(va_list* values) : values_(values) {}
    bool Prepare(const CatalogueEvent& definition) override {
        format_ = definition.format;
        // PlanOf gives null when memory runs out; Append then works from the format itself, so
        // Prepare has no failure to report.
        if (definition.message_plan != nullptr) plan_ = definition.message_plan->PlanOf(format_);
        return true;
    }
    size_t Append(char* buffer, size_t capacity, size_t head_length) override {
        if (plan_ != nullptr) {
            return AppendEventMessage(buffer, capacity, head_length, *plan_, *values_);
        }
        return AppendEventMessage(buffer, capacity, head_length, format_, *values_);
    }

  private:
    va_list* values_;
    const char* format_ = nullptr;
    const MessagePlan* plan_ = nullptr;
};

}  // namespace

int RecordWriter::WriteDefinedEvent(CBaseLogFile& main_log, const char* location,
                                    const CatalogueEvent& definition, EventMessage& message) {
    LaidOutRecord record(main_log, kKindLog, definition.level, &counters_);
    // The common case: the blocks of the current application name are in
    // the cache, and the name itself is not read.
    const EventHeadKey current{definition.no,
                               definition.level,
                               definition.description,
                               definition.module,
                               nullptr,
                               options_.app_name.CurrentNumber(),
                               definition.effect,
                               definition.stratage};
    const EventHeadCache::Blocks* cached =
        definition.head_cache != nullptr && current.app_name_number != 0
            ? definition.head_cache->Find(current)
            : nullptr;
    int laid_out = torin::kWriteOk;
    size_t head_length = 0;
    if (cached != nullptr &&
        LayOutCachedEventHead(record.buffer(), record.capacity(), LaidOutRecord::Placeholder(),
                              *cached, location, &laid_out, &head_length)) {
        return CommitEvent(record, laid_out, head_length, message);
    }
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
    laid_out = LayOutEventHead(record.buffer(), record.capacity(), LaidOutRecord::Placeholder(),
                               fields, definition.head_cache, &head_length);
    return CommitEvent(record, laid_out, head_length, message);
}

int RecordWriter::CommitEvent(LaidOutRecord& record, int laid_out, size_t head_length,
                              EventMessage& message) {
    if (laid_out == torin::kWriteOk) {
        record.Set(message.Append(record.buffer(), record.capacity(), head_length));
    } else {
        record.Set(0, laid_out);
    }
    return CommitRecord(files_, options_, record.file(), record);
}

int RecordWriter::WriteUndefinedEvent(CBaseLogFile& main_log, const char* location,
                                      int32_t event_no) {
    // Without a definition there is no level: kNoCopy takes its place, and the null counters leave
    // the record uncounted.
    LaidOutRecord record(main_log, kKindLog, WriteStep::kNoCopy, nullptr);
    record.Set(LayOutUndefinedEvent(record.buffer(), record.capacity(),
                                    LaidOutRecord::Placeholder(), event_no, location));
    return CommitRecord(files_, options_, main_log, record);
}

int RecordWriter::WriteCatalogueEvent(const char* location, int32_t event_no,
                                      CBaseLogFile* main_log, const CatalogueEvent* definition,
                                      EventMessage& message) {
    // With a threshold of 2, level 1 ends here as a success and level 2 goes on. As this comes
    // before the file check, a filtered event succeeds even without a main log.
    if (definition != nullptr &&
        definition->level < options_.default_level.load(std::memory_order_relaxed)) {
        return torin::kWriteOk;
    }
    if (main_log == nullptr) return torin::kWriteNoFile;
    if (definition == nullptr) return WriteUndefinedEvent(*main_log, location, event_no);
    if (!message.Prepare(*definition)) return torin::kWriteNothing;
    return WriteDefinedEvent(*main_log, location, *definition, message);
}

int RecordWriter::WriteEventValues(const char* location, int32_t event_no, CBaseLogFile* main_log,
                                   const CatalogueEvent* definition, va_list* values) {
    ValueListMessage message(values);
    return WriteCatalogueEvent(location, event_no, main_log, definition, message);
}

}  // namespace torin_log
