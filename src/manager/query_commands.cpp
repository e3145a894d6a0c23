// The error-log query commands: count the matching system error records of
// the current error log, fetch one of them with its packet, and the closed
// listing of all records. The reading commands hold the reader's own lock
// for the whole count or fetch; the error log's lock only while they take
// their snapshot, so that no error writer waits for a query.
#include <cstring>

#include "manager/log_manager.h"
#include "query/error_log_snapshot.h"
#include "query/packet_reader.h"

namespace torin_log {

namespace {

constexpr int kScale = 4;

// The closing message in the GBK code page, 21 characters in 42 bytes: after
// discussion the listing was closed because its result may be very large.
constexpr char kListingClosed[] =
    "\xd3\xc9\xd3\xda\xb4\xcb\xbd\xe1\xb9\xfb\xbc\xaf\xbf\xc9\xc4\xdc\xba\xdc\xb4\xf3\xa3"
    "\xac\xbe\xad\xcc\xd6\xc2\xdb\xbe\xf6\xb6\xa8\xb7\xe2\xb1\xd5\xb4\xcb\xb9\xa6\xc4\xdc";
static_assert(sizeof(kListingClosed) == 43, "42 bytes and the terminating zero");

ErrorKeys ReadKeys(ManagementRequest* request) {
    ErrorKeys keys{};
    for (const ErrorKeyField& field : kErrorKeyFields) {
        keys.*field.member = request->GetInt(field.request_field);
    }
    return keys;
}

}  // namespace

int GetLogCount(CLogManager* manager, ManagementRequest* request, ManagementResponse* response) {
    if (manager == nullptr || request == nullptr || response == nullptr) return -1;
    const ErrorKeys keys = ReadKeys(request);
    response->AddField("count", 'I', 255, kScale);
    response->AddField("datetime", 'S', 255, kScale);

    CErrorLogReader& reader = manager->error_log_reader;
    TORIN2::CAutoMutex query(&reader.query_mutex);
    ErrorLogSnapshot snapshot;
    TakeErrorLogSnapshot(manager->files, &reader.snapshot_source, &snapshot);
    response->AddInt(reader.CountMatches(snapshot, keys));
    response->AddString(snapshot.date);
    return 0;
}

int GetBizLogs(CLogManager*, ManagementRequest*, ManagementResponse* response) {
    if (response == nullptr) return -1;
    response->AddField("error_no", 'I', 255, kScale);
    response->AddField("error_info", 'S', 255, kScale);
    response->AddInt(3);
    response->AddString(kListingClosed);
    return 0;
}

int GetLogByIndex(CLogManager* manager, ManagementRequest* request, ManagementResponse* response) {
    if (manager == nullptr || request == nullptr || response == nullptr) return -1;
    const ErrorKeys keys = ReadKeys(request);
    int32_t index = request->GetInt("index");
    response->AddField("Time", 'S', 255, kScale);
    response->AddField("BizErrno", 'I', 255, kScale);
    response->AddField("BizErrinfo", 'S', 10240, kScale);
    response->AddField("SysErrno", 'I', 255, kScale);
    response->AddField("SysErrinfo", 'S', 10240, kScale);
    response->AddField("Location", 'S', 10240, kScale);
    response->AddField("FunctionID", 'I', 255, kScale);
    response->AddField("ReqPack", 'R', 32767, kScale);

    CErrorLogReader& reader = manager->error_log_reader;
    // Held until the values that point into the detail record are added.
    TORIN2::CAutoMutex query(&reader.query_mutex);
    ErrorLogSnapshot snapshot;
    TakeErrorLogSnapshot(manager->files, &reader.snapshot_source, &snapshot);
    DetailRecord* record = reader.GetMatch(snapshot, keys, index);
    if (record == nullptr) return 0;
    auto text = [](const char* value) { return value != nullptr ? value : ""; };
    response->AddString(text(record->time_line));
    response->AddInt(record->err_no);
    response->AddString(text(record->err_info));
    response->AddInt(record->sys_err_no);
    response->AddString(text(record->sys_err_info));
    response->AddString(text(record->location_text));
    response->AddInt(record->function_id);
    // The record's own packet, from the packet file it names.
    RecordPacket packet;
    if (!reader.FetchedPacketWasCut(snapshot)) {
        // Its file may carry any prefix the service has used.
        const AtomicText::Reading prefix(manager->files.file_prefix);
        const AtomicText::Reading used(manager->files.used_prefixes);
        packet.Read(reader.packet_file_name(), prefix.GetOrEmpty(), record->packet_location,
                    record->packet_length, used.GetOrEmpty());
    }
    response->AddRaw(packet.bytes(), packet.length());
    return 0;
}

}  // namespace torin_log
