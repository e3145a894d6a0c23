// Business error records: the packet, when there is one, to ".bin", the
// record to ".biz".
#include "plugin/log_service.h"
#include "records/group_commit.h"
#include "records/record_layout.h"

namespace torin_log {

namespace {

// The packet and the record are written under the lock: the record names
// where the packet went. The calls on the packet object are made there too.
class BizErrorRecord final : public QueuedRecord {
  public:
    BizErrorRecord(CLog& log, CLogFile& error_log, RequestPacket* packet, BizErrorInfo* info)
        : log_(log), error_log_(error_log), packet_(packet), info_(info) {}

    RecordResults WriteUnderLock(WriteStep& step) override {
        if (!step.PrepareErrorLog()) return {torin::kWriteNothing, torin::kWriteNothing};
        const std::string_view time_stamp = step.TimeStamp();
        BizErrorFields fields{};
        fields.info = info_;
        fields.app_name = log_.app_name.GetOrEmpty();
        if (packet_ != nullptr) {
            PacketPart* part = packet_->GetPart(5);
            fields.function_id = part != nullptr ? part->GetIntAt(0) : 0;
            int length = 0;
            const void* bytes = packet_->GetBytes(&length);
            fields.packet_length = length;
            fields.packet_location = step.WritePacket(bytes, length);
        }
        CLogFile* packet_file = log_.bin_file.load(std::memory_order_acquire);
        fields.packet_file = packet_file != nullptr ? packet_file->GetPath() : nullptr;
        const size_t length =
            LayOutBizError(log_.record_buffer, sizeof(log_.record_buffer), time_stamp, fields);
        step.WriteWhole(error_log_, log_.record_buffer, length);
        return {torin::kWriteOk, torin::kWriteNothing};
    }

  private:
    CLog& log_;
    CLogFile& error_log_;
    RequestPacket* packet_;
    BizErrorInfo* info_;
};

}  // namespace

int CLog::WriteBizError(RequestPacket* packet, BizErrorInfo* info) {
    if (info == nullptr) return torin::kWriteNothing;
    // Before start-up there is no error log to write to, nor a lock.
    CBizLogFile* error_log = biz_file.load(std::memory_order_acquire);
    if (error_log == nullptr) return torin::kWriteNothing;

    BizErrorRecord record(*this, *error_log, packet, info);
    return CommitRecord(*this, *error_log, record);
}

}  // namespace torin_log
