// System error records: the packet to ".bin", the record to ".biz".
#include "plugin/log_service.h"
#include "records/group_commit.h"
#include "records/record_layout.h"

namespace torin_log {

namespace {

// The packet and the record are written under the lock: the record names
// where the packet went.
class SysErrorRecord final : public QueuedRecord {
  public:
    SysErrorRecord(CLog& log, CLogFile& error_log, const void* packet, const SysErrorFields& fields)
        : log_(log), error_log_(error_log), packet_(packet), fields_(fields) {}

    RecordResults WriteUnderLock(WriteStep& step) override {
        if (!step.PrepareErrorLog()) return {torin::kWriteNothing, torin::kWriteNothing};
        fields_.packet_location = step.WritePacket(packet_, fields_.packet_length);
        CLogFile* packet_file = log_.bin_file.load(std::memory_order_acquire);
        fields_.packet_file = packet_file != nullptr ? packet_file->GetPath() : nullptr;
        const size_t length = LayOutSysError(log_.record_buffer, sizeof(log_.record_buffer),
                                             step.TimeStamp(), fields_);
        step.WriteWhole(error_log_, log_.record_buffer, length);
        return {torin::kWriteOk, torin::kWriteNothing};
    }

  private:
    CLog& log_;
    CLogFile& error_log_;
    const void* packet_;
    SysErrorFields fields_;
};

}  // namespace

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

    SysErrorFields fields{};
    fields.err_no = err_no;
    fields.err_info = err_info;
    fields.sys_err_no = sys_err_no;
    fields.sys_err_info = sys_err_info;
    fields.app_name = app_name.GetOrEmpty();
    fields.location = location;
    fields.function_id = function_id;
    fields.packet_length = length;
    SysErrorRecord record(*this, *error_log, bytes, fields);
    return CommitRecord(*this, *error_log, record);
}

}  // namespace torin_log
