// System error records: the packet to ".bin", the record to ".biz".
#include "records/error_record_text.h"
#include "records/group_commit.h"
#include "records/record_layout.h"
#include "records/record_writer.h"

namespace torin_log {

namespace {

// Laid out on the caller's thread but for the time stamp and the lines that
// name the packet, which the thread that holds the lock puts in.
class SysErrorRecord final : public QueuedRecord {
  public:
    SysErrorRecord(CBizLogFile& error_log, const void* packet, const SysErrorFields& fields)
        : error_log_(error_log), packet_(packet), text_(fields) {}

    RecordResults WriteUnderLock(WriteStep& step) override {
        if (!step.PrepareErrorLog()) return {torin::kWriteNothing, torin::kWriteNothing};
        const SysErrorFields& fields = text_.fields();
        const IndexedRecord keys{0, fields.function_id, fields.err_no, fields.sys_err_no};
        step.WriteErrorRecord(error_log_, packet_, fields.packet_length, text_, &keys);
        return {torin::kWriteOk, torin::kWriteNothing};
    }
    void Prefetch() const override { text_.Prefetch(); }

  private:
    CBizLogFile& error_log_;
    const void* packet_;
    SysErrorText text_;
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

    // Held until the record is written: the thread that holds the lock may
    // lay it out again.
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
    SysErrorRecord record(*error_log, bytes, fields);
    return CommitRecord(files_, options_, *error_log, record);
}

}  // namespace torin_log
