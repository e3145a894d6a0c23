// RecordWriter: the record writers of the service, over the parts they use:
// the log-file set they write into, the options they obey and the level
// counters they count events in.
#ifndef TORIN_LOG_RECORDS_RECORD_WRITER_H
#define TORIN_LOG_RECORDS_RECORD_WRITER_H

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "files/log_file_set.h"
#include "records/event_writer.h"
#include "records/level_counters.h"
#include "records/record_options.h"
#include "records/text_format.h"
#include "torin/log_service.h"

namespace torin_log {

inline constexpr size_t kRecordBufferSize = 20000;  // system and business error records
inline constexpr size_t kEventBufferSize = 8096;    // events and business exceptions

class LaidOutRecord;

class RecordWriter {
  public:
    RecordWriter(LogFileSet& files, const RecordOptions& options, LevelCounters& counters)
        : files_(files), options_(options), counters_(counters) {}
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    // The ILogService writes. For the catalogue events, `main_log` is the
    // main log as the caller found it before it looked the event up (null
    // before the start-up), and `definition` the catalogue's event
    // `event_no`, or null when the catalogue has none (or is not loaded).
    // The start-up hands the main log over only once the catalogue is
    // complete, so a record goes only to a main log found before the lookup:
    // a defined event is never written in the undefined form.
    int WriteEventValues(const char* location, int32_t event_no, CBaseLogFile* main_log,
                         const CatalogueEvent* definition, va_list* values);
    int WriteEventTexts(const char* location, int32_t event_no, CBaseLogFile* main_log,
                        const CatalogueEvent* definition,
                        LogTextArg* const (&texts)[kTextArgumentCount]);
    int WriteSysErrorData(const void* bytes, int length, int function_id, const char* location,
                          int err_no, const char* err_info, int sys_err_no,
                          const char* sys_err_info);
    int WriteBizError(RequestPacket* packet, BizErrorInfo* info);
    int WriteBizException(int level, const char* location, int err_no, const char* err_info,
                          int sys_err_no, const char* sys_err_info, int function_id);

    // Writes catalogue event `event_no` to the main log, its Message line made
    // by `message`. 1, 0, 3001, 3003, 3007.
    int WriteCatalogueEvent(const char* location, int32_t event_no, CBaseLogFile* main_log,
                            const CatalogueEvent* definition, EventMessage& message);

  private:
    int WriteDefinedEvent(CBaseLogFile& main_log, const char* location,
                          const CatalogueEvent& definition, EventMessage& message);
    int WriteUndefinedEvent(CBaseLogFile& main_log, const char* location, int32_t event_no);
    // Adds the Message line to a defined event's head (`laid_out` 1), or
    // refuses the record with `laid_out`, and commits it.
    int CommitEvent(LaidOutRecord& record, int laid_out, size_t head_length, EventMessage& message);

    LogFileSet& files_;
    const RecordOptions& options_;
    LevelCounters& counters_;
};

}  // namespace torin_log

#endif
