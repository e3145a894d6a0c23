// Business error records: the packet, when there is one, to ".bin", the
// record to ".biz".
#include "records/group_commit.h"
#include "records/record_layout.h"
#include "records/record_writer.h"

namespace torin_log {

namespace {

// The packet and the record are written under the lock, into the writers'
// shared record buffer: the record names where the packet went. The calls
// on the packet object are made there too.
class BizErrorRecord final : public QueuedRecord {
  public:
    BizErrorRecord(LogFileSet& files, const RecordOptions& options, CBizLogFile& error_log,
                   char* buffer, size_t capacity, RequestPacket* packet, BizErrorInfo* info)
        : files_(files),
          options_(options),
          error_log_(error_log),
          buffer_(buffer),
          capacity_(capacity),
          packet_(packet),
          info_(info) {}

    RecordResults WriteUnderLock(WriteStep& step) override {
        if (!step.PrepareErrorLog()) return {torin::kWriteNothing, torin::kWriteNothing};
        const std::string_view time_stamp = step.TimeStamp();
        const AtomicText::Reading name(options_.app_name);
        BizErrorFields fields{};
        fields.info = info_;
        fields.app_name = name.GetOrEmpty();
        if (packet_ != nullptr) {
            PacketPart* part = packet_->GetPart(5);
            fields.function_id = part != nullptr ? part->GetIntAt(0) : 0;
            int length = 0;
            const void* bytes = packet_->GetBytes(&length);
            fields.packet_length = length;
            fields.packet_location = step.WritePacket(bytes, length);
        }
        CLogFile* packet_file = files_.bin_file.load(std::memory_order_acquire);
        fields.packet_file = packet_file != nullptr ? packet_file->GetPath() : nullptr;
        const size_t length = LayOutBizError(buffer_, capacity_, time_stamp, fields);
        // Not a system error record: the queries never return it.
        step.WriteErrorRecord(error_log_, buffer_, length, nullptr);
        return {torin::kWriteOk, torin::kWriteNothing};
    }

  private:
    LogFileSet& files_;
    const RecordOptions& options_;
    CBizLogFile& error_log_;
    char* buffer_;
    size_t capacity_;
    RequestPacket* packet_;
    BizErrorInfo* info_;
};

}  // namespace

int RecordWriter::WriteBizError(RequestPacket* packet, BizErrorInfo* info) {
    if (info == nullptr) return torin::kWriteNothing;
    // Before start-up there is no error log to write to, nor a lock.
    CBizLogFile* error_log = files_.biz_file.load(std::memory_order_acquire);
    if (error_log == nullptr) return torin::kWriteNothing;

    BizErrorRecord record(files_, options_, *error_log, record_buffer_, sizeof(record_buffer_),
                          packet, info);
    return CommitRecord(files_, options_, *error_log, record);
}

}  // namespace torin_log
