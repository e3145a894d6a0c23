// System error records: the packet to ".bin", the record to ".biz".
#include "platform/time_stamp.h"
#include "records/record_layout.h"
#include "records/record_writer.h"
#include "records/write_step.h"

namespace torin_log {

int RecordWriter::WriteSysErrorData(const void* bytes, int length, int function_id,
                                    const char* location, int err_no, const char* err_info,
                                    int sys_err_no, const char* sys_err_info) {
    if (bytes == nullptr || location == nullptr || err_info == nullptr || sys_err_info == nullptr) {
        return torin::kWriteNothing;
    }
    // Before start-up there is no error log to write to, nor a lock.
    CBizLogFile* error_log = files_.biz_file.load(std::memory_order_acquire);
    if (error_log == nullptr) return torin::kWriteNothing;

    WriteStep step(files_, options_, *error_log);
    if (!step.PrepareErrorLog()) return torin::kWriteNothing;
    const int32_t packet_location = step.WritePacket(bytes, length);
    CLogFile* packet_file = files_.bin_file.load(std::memory_order_acquire);

    const AtomicText::Reading name(options_.app_name);
    SysErrorFields fields{};
    fields.err_no = err_no;
    fields.err_info = err_info;
    fields.sys_err_no = sys_err_no;
    fields.sys_err_info = sys_err_info;
    fields.app_name = name.GetOrEmpty();
    fields.location = location;
    fields.function_id = function_id;
    fields.packet_file = packet_file != nullptr ? packet_file->GetPath() : nullptr;
    fields.packet_location = packet_location;
    fields.packet_length = length;
    const size_t record_length =
        LayOutSysError(record_buffer_, sizeof(record_buffer_), CurrentTimeStampLine(), fields);
    const IndexedRecord keys{0, function_id, err_no, sys_err_no};
    return WriteStep::WriteErrorRecord(*error_log, record_buffer_, record_length, &keys)
               ? torin::kWriteOk
               : torin::kWriteNothing;
}

}  // namespace torin_log
