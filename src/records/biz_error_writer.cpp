// Business error records: the packet, when there is one, to ".bin", the
// record to ".biz".
#include "platform/time_stamp.h"
#include "records/record_layout.h"
#include "records/record_writer.h"
#include "records/write_step.h"

namespace torin_log {

int RecordWriter::WriteBizError(RequestPacket* packet, BizErrorInfo* info) {
    if (info == nullptr) return torin::kWriteNothing;
    // Before start-up there is no error log to write to, nor a lock.
    CBizLogFile* error_log = files_.biz_file.load(std::memory_order_acquire);
    if (error_log == nullptr) return torin::kWriteNothing;

    WriteStep step(files_, options_, *error_log);
    if (!step.PrepareErrorLog()) return torin::kWriteNothing;
    const std::string_view time_stamp = CurrentTimeStampLine();

    const AtomicText::Reading name(options_.app_name);
    BizErrorFields fields{};
    fields.info = info;
    fields.app_name = name.GetOrEmpty();
    if (packet != nullptr) {
        PacketPart* part = packet->GetPart(5);
        fields.function_id = part != nullptr ? part->GetIntAt(0) : 0;
        int length = 0;
        const void* bytes = packet->GetBytes(&length);
        fields.packet_length = length;
        fields.packet_location = step.WritePacket(bytes, length);
    }
    CLogFile* packet_file = files_.bin_file.load(std::memory_order_acquire);
    fields.packet_file = packet_file != nullptr ? packet_file->GetPath() : nullptr;
    const size_t record_length =
        LayOutBizError(record_buffer_, sizeof(record_buffer_), time_stamp, fields);
    // Not a system error record: the queries never return it.
    return WriteStep::WriteErrorRecord(*error_log, record_buffer_, record_length, nullptr)
               ? torin::kWriteOk
               : torin::kWriteNothing;
}

}  // namespace torin_log
