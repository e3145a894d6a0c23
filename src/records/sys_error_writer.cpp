// System error records: the packet to ".bin", the record to ".biz".
#include "plugin/log_service.h"
#include "records/record_layout.h"
#include "records/time_stamp.h"
#include "records/write_step.h"

namespace torin_log {

int CLog::WriteSysError(RequestPacket* packet, const char* location, int err_no,
                        const char* err_info, int sys_err_no, const char* sys_err_info) {
    if (packet == nullptr) return torin::kWriteNothing;
    PacketPart* part = packet->GetPart(5);
    const int function_id = part != nullptr ? part->GetIntAt(0) : 0;
    int length = 0;
    const void* bytes = packet->GetBytes(&length);
    if (bytes == nullptr) return torin::kWriteNothing;
    return WriteSysErrorData(bytes, length, function_id, location, err_no, err_info, sys_err_no,
                             sys_err_info);
}

int CLog::WriteSysErrorData(const void* bytes, int length, int function_id, const char* location,
                            int err_no, const char* err_info, int sys_err_no,
                            const char* sys_err_info) {
    if (bytes == nullptr || location == nullptr || err_info == nullptr || sys_err_info == nullptr) {
        return torin::kWriteNothing;
    }
    // Before start-up there is no error log to write to, nor a lock.
    CBizLogFile* error_log = biz_file.load(std::memory_order_acquire);
    if (error_log == nullptr) return torin::kWriteNothing;

    WriteStep step(*this, *error_log);
    if (!step.PrepareErrorLog()) return torin::kWriteNothing;
    const int32_t packet_location = step.WritePacket(bytes, length);
    CLogFile* packet_file = bin_file.load(std::memory_order_acquire);

    const AtomicText::Reading name(app_name);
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
        LayOutSysError(record_buffer, sizeof(record_buffer), CurrentTimeStampLine(), fields);
    return WriteStep::WriteWhole(*error_log, record_buffer, record_length) ? torin::kWriteOk
                                                                           : torin::kWriteNothing;
}

}  // namespace torin_log
