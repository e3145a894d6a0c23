// Business error records: the packet, when there is one, to ".bin", the
// record to ".biz".
#include <cstring>

#include "records/error_record_text.h"
#include "records/group_commit.h"
#include "records/record_layout.h"
#include "records/record_writer.h"

namespace torin_log {

namespace {

// What the caller hands over, read on the caller's thread before the record
// is queued: the thread that holds the lock may be another writer's, and
// calls no host object and reads nothing the caller could change meanwhile.
struct CallerInput {
    BizErrorInfo info{};
    int32_t function_id = 0;
    const void* packet = nullptr;
    int32_t packet_length = 0;
    // The texts of the info, each cut where the record cuts it.
    char texts[7][kBizTextLimit + 1] = {};
};

// Copies `text` into `copy` (null stays null); the copy.
const char* CopyText(const char* text, char (&copy)[kBizTextLimit + 1]) {
    if (text == nullptr) return nullptr;
    const size_t length = strnlen(text, kBizTextLimit);
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

void ReadCallerInput(RequestPacket* packet, const BizErrorInfo& info, CallerInput* input) {
    input->info.company_errid = CopyText(info.company_errid, input->texts[0]);
    input->info.location = CopyText(info.location, input->texts[1]);
    input->info.error_code = CopyText(info.error_code, input->texts[2]);
    input->info.biz_errno = info.biz_errno;
    input->info.biz_errinfo = CopyText(info.biz_errinfo, input->texts[3]);
    input->info.biz_errextinfo = CopyText(info.biz_errextinfo, input->texts[4]);
    input->info.plat_code = CopyText(info.plat_code, input->texts[5]);
    input->info.plat_info = CopyText(info.plat_info, input->texts[6]);
    if (packet != nullptr) {
        PacketPart* part = packet->GetPart(5);
        input->function_id = part != nullptr ? part->GetIntAt(0) : 0;
        int length = 0;
        input->packet = packet->GetBytes(&length);
        input->packet_length = length;
    }
}

// Laid out on the caller's thread but for the time stamp and the lines that
// name the packet, which the thread that holds the lock puts in.
class BizErrorRecord final : public QueuedRecord {
  public:
    BizErrorRecord(CBizLogFile& error_log, const CallerInput& input, const BizErrorFields& fields)
        : error_log_(error_log), input_(input), text_(fields) {}

    RecordResults WriteUnderLock(WriteStep& step) override {
        if (!step.PrepareErrorLog()) return {torin::kWriteNothing, torin::kWriteNothing};
        // Not a system error record: the queries never return it.
        step.WriteErrorRecord(error_log_, input_.packet, input_.packet_length, text_, nullptr);
        return {torin::kWriteOk, torin::kWriteNothing};
    }
    void Prefetch() const override { text_.Prefetch(); }

  private:
    CBizLogFile& error_log_;
    const CallerInput& input_;
    BizErrorText text_;
};

}  // namespace

int RecordWriter::WriteBizError(RequestPacket* packet, BizErrorInfo* info) {
    if (info == nullptr) return torin::kWriteNothing;
    // Before start-up there is no error log to write to, nor a lock.
    CBizLogFile* error_log = files_.biz_file.load(std::memory_order_acquire);
    if (error_log == nullptr) return torin::kWriteNothing;

    CallerInput input;
    ReadCallerInput(packet, *info, &input);
    // Held until the record is written: the thread that holds the lock may
    // lay it out again.
    const AtomicText::Reading name(options_.app_name);
    BizErrorFields fields{};
    fields.info = &input.info;
    fields.app_name = name.GetOrEmpty();
    fields.function_id = input.function_id;
    fields.packet_length = input.packet_length;
    BizErrorRecord record(*error_log, input, fields);
    return CommitRecord(files_, options_, *error_log, record);
}

}  // namespace torin_log
