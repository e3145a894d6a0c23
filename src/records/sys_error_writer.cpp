// System error records: the packet to ".bin", the record to ".biz".
#include "records/group_commit.h"
#include "records/record_layout.h"
#include "records/record_writer.h"

namespace torin_log {

namespace {

// The packet and the record are written under the lock, into the writers'
// shared record buffer: the record names where the packet went.
class SysErrorRecord final : public QueuedRecord, public ErrorRecordText {
  public:
    SysErrorRecord(CBizLogFile& error_log, char* buffer, size_t capacity, const void* packet,
                   const SysErrorFields& fields)
        : error_log_(error_log),
          buffer_(buffer),
          capacity_(capacity),
          packet_(packet),
          fields_(fields) {}

    RecordResults WriteUnderLock(WriteStep& step) override {
        if (!step.PrepareErrorLog()) return {torin::kWriteNothing, torin::kWriteNothing};
        const IndexedRecord keys{0, fields_.function_id, fields_.err_no, fields_.sys_err_no};
        step.WriteErrorRecord(error_log_, buffer_, capacity_, packet_, fields_.packet_length, *this,
                              &keys);
        return {torin::kWriteOk, torin::kWriteNothing};
    }

    size_t LayOut(char* buffer, size_t capacity, std::string_view time_stamp, int32_t location,
                  const char* packet_file) override {
        fields_.packet_location = location;
        fields_.packet_file = packet_file;
        return LayOutSysError(buffer, capacity, time_stamp, fields_);
    }

  private:
    CBizLogFile& error_log_;
    char* buffer_;
    size_t capacity_;
    const void* packet_;
    SysErrorFields fields_;
};

}  // namespace

int RecordWriter::WriteSysErrorData(const void* bytes, int length, int function_id,
                                    const char* location, int err_no, const char* err_info,
                                    int sys_err_no, const char* sys_err_info) {
    if (bytes == nullptr || location == nullptr || err_info == nullptr || sys_err_info == nullptr) {
        return torin::kWriteNothing;
    }
    // Before start-up there is no error log to write to, nor a lock.
    CBizLogFile* error_log = files_.biz_file.load(std::memory_order_acquire);
    if (error_log == nullptr) return torin::kWriteNothing;

    // Held until the record is written: the thread that holds the lock lays
    // it out.
    const AtomicText::Reading name(options_.app_name);
    SysErrorFields fields{};
    fields.err_no = err_no;
    fields.err_info = err_info;
    fields.sys_err_no = sys_err_no;
    fields.sys_err_info = sys_err_info;
    fields.app_name = name.GetOrEmpty();
    fields.location = location;
    fields.function_id = function_id;
    fields.packet_length = length;
    SysErrorRecord record(*error_log, record_buffer_, sizeof(record_buffer_), bytes, fields);
    return CommitRecord(files_, options_, *error_log, record);
}

}  // namespace torin_log
