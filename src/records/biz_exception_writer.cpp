// Business exception records: to ".bizx", or to the main log in an
// event-like form when the option asks for it. The record is formatted
// before the lock is taken.
#include "platform/time_stamp.h"
#include "records/level_names.h"
#include "records/record_layout.h"
#include "records/record_writer.h"
#include "records/write_step.h"

namespace torin_log {

int RecordWriter::WriteBizException(int level, const char* location, int err_no,
                                    const char* err_info, int sys_err_no, const char* sys_err_info,
                                    int function_id) {
    if (level < options_.bizlog_level.load(std::memory_order_relaxed)) return torin::kWriteOk;
    if (level > torin::kLevelUnknown) level = torin::kLevelUnknown;
    const bool to_main_log = options_.add_biz_ex_to_log.load(std::memory_order_relaxed);
    CBaseLogFile* file = to_main_log ? files_.log_file.load(std::memory_order_acquire)
                                     : files_.bizx_file.load(std::memory_order_acquire);
    if (file == nullptr) return torin::kWriteNoFile;

    char buffer[kEventBufferSize];
    size_t length = 0;
    {
        // The name is held while the record is laid out, not while it waits
        // for the lock.
        const AtomicText::Reading name(options_.app_name);
        BizExceptionFields fields{};
        fields.level = level;
        fields.location = location;
        fields.err_no = err_no;
        fields.err_info = err_info;
        fields.sys_err_no = sys_err_no;
        fields.sys_err_info = sys_err_info;
        fields.function_id = function_id;
        fields.app_name = name.GetOrEmpty();
        const std::string_view time_stamp = CurrentTimeStampLine();
        length = to_main_log ? LayOutBizExceptionEvent(buffer, sizeof(buffer), time_stamp, fields)
                             : LayOutBizException(buffer, sizeof(buffer), time_stamp, fields);
    }

    WriteStep step(files_, options_, *file);
    if (to_main_log) {
        if (!step.Prepare(kKindLog)) return torin::kWriteNothing;
        return step.WriteToMainLog(*file, buffer, length, level);
    }
    if (!step.Prepare(kKindBizx)) return torin::kWriteNothing;
    return WriteStep::WriteWhole(*file, buffer, length) ? torin::kWriteOk : torin::kWriteNothing;
}

}  // namespace torin_log
