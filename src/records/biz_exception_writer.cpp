// Business exception records: to ".bizx", or to the main log in an
// event-like form when the option asks for it. The record is formatted
// before the lock is taken.
#include "records/laid_out_record.h"
#include "records/record_layout.h"
#include "records/record_writer.h"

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

    LaidOutRecord record(*file, to_main_log ? kKindLog : kKindBizx, level, nullptr);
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
        const std::string_view time_stamp = LaidOutRecord::Placeholder();
        record.Set(
            to_main_log
                ? LayOutBizExceptionEvent(record.buffer(), record.capacity(), time_stamp, fields)
                : LayOutBizException(record.buffer(), record.capacity(), time_stamp, fields));
    }
    return CommitRecord(files_, options_, *file, record);
}

}  // namespace torin_log
