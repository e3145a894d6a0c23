// The error-log query commands: count the matching system error records of
// the current error log, fetch one of them with its packet, and the closed
// listing of all records. The reading commands hold the mutex of biz_file
// for the whole count or fetch, as the error writers do while they append.
#include <cstdlib>
#include <cstring>

#include "manager/log_manager.h"

namespace torin_log {

namespace {

constexpr int kScale = 4;
constexpr size_t kDateLength = 10;

// The closing message in the GBK code page, 21 characters in 42 bytes: after
// discussion the listing was closed because its result may be very large.
constexpr char kListingClosed[] =
    "\xd3\xc9\xd3\xda\xb4\xcb\xbd\xe1\xb9\xfb\xbc\xaf\xbf\xc9\xc4\xdc\xba\xdc\xb4\xf3\xa3"
    "\xac\xbe\xad\xcc\xd6\xc2\xdb\xbe\xf6\xb6\xa8\xb7\xe2\xb1\xd5\xb4\xcb\xb9\xa6\xc4\xdc";
static_assert(sizeof(kListingClosed) == 43, "42 bytes and the terminating zero");

struct QueryKeys {
    int32_t function_id;
    int32_t err_no;
    int32_t sys_err_no;
};

QueryKeys ReadKeys(ManagementRequest* request) {
    QueryKeys keys;
    keys.function_id = request->GetInt("fun");
    keys.err_no = request->GetInt("business_error");
    keys.sys_err_no = request->GetInt("system_error");
    return keys;
}

CBizLogFile* ErrorLogOf(CLogManager* manager) {
    return manager->owner != nullptr ? manager->files.biz_file.load(std::memory_order_acquire)
                                     : nullptr;
}

// The first ten characters of the error log's current name (its date in
// date mode), or the whole name when it is shorter.
void CopyErrorLogDate(CLogManager* manager, char (&date)[kDateLength + 1]) {
    const char* name = manager->files.FileName(kKindBiz);
    size_t length = strnlen(name, kDateLength);
    std::memcpy(date, name, length);
    date[length] = '\0';
}

// The packet a record points to, read from the packet file open now when it
// is the file the record names (`packet_file_name`): at most the bytes the
// file holds from the recorded place. Once the packet file has moved on (a
// rollover of its own, a new day) the same place holds another record's
// packet, so none is given.
void AddPacket(CLogManager* manager, const DetailRecord& record, ManagementResponse* response) {
    const char* packet_file_name = manager->error_log_reader.packet_file_name();
    static const char kNoBytes[1] = {0};
    CLogFile* bin_file = manager->files.bin_file.load(std::memory_order_acquire);
    const char* open_path = bin_file != nullptr ? bin_file->GetPath() : nullptr;
    const bool named_file = open_path != nullptr && packet_file_name != nullptr &&
                            std::strcmp(open_path, packet_file_name) == 0;
    int32_t available = 0;
    if (named_file && record.packet_length > 0) {
        available = CErrorLogReader::AvailablePacketBytes(*bin_file, record.packet_location,
                                                          record.packet_length);
    }
    char* buffer = available > 0
                       ? static_cast<char*>(std::malloc(static_cast<size_t>(available) + 1))
                       : nullptr;
    int32_t read = 0;
    if (buffer != nullptr) {
        read = CErrorLogReader::ReadPacket(*bin_file, buffer, record.packet_location, available);
    }
    response->AddRaw(buffer != nullptr ? buffer : kNoBytes, read);
    std::free(buffer);
}

}  // namespace

int GetLogCount(CLogManager* manager, ManagementRequest* request, ManagementResponse* response) {
    if (manager == nullptr || request == nullptr || response == nullptr) return -1;
    QueryKeys keys = ReadKeys(request);
    response->AddField("count", 'I', 255, kScale);
    response->AddField("datetime", 'S', 255, kScale);

    char date[kDateLength + 1];
    CBizLogFile* biz_file = ErrorLogOf(manager);
    if (biz_file == nullptr) {
        // Before start-up nothing can name the error log.
        response->AddInt(0);
        CopyErrorLogDate(manager, date);
    } else if (biz_file->mutex == nullptr) {
        return 0;
    } else {
        // The name is copied before the lock is released: the error writers
        // recompose it under this lock.
        TORIN2::CAutoMutex lock(biz_file->mutex);
        response->AddInt(manager->error_log_reader.CountMatches(*biz_file, keys.function_id,
                                                                keys.err_no, keys.sys_err_no));
        CopyErrorLogDate(manager, date);
    }
    response->AddString(date);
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
    QueryKeys keys = ReadKeys(request);
    int32_t index = request->GetInt("index");
    response->AddField("Time", 'S', 255, kScale);
    response->AddField("BizErrno", 'I', 255, kScale);
    response->AddField("BizErrinfo", 'S', 10240, kScale);
    response->AddField("SysErrno", 'I', 255, kScale);
    response->AddField("SysErrinfo", 'S', 10240, kScale);
    response->AddField("Location", 'S', 10240, kScale);
    response->AddField("FunctionID", 'I', 255, kScale);
    response->AddField("ReqPack", 'R', 32767, kScale);

    CBizLogFile* biz_file = ErrorLogOf(manager);
    if (biz_file == nullptr || biz_file->mutex == nullptr) return 0;
    // Held until the values that point into the detail record are added.
    TORIN2::CAutoMutex lock(biz_file->mutex);
    DetailRecord* record = manager->error_log_reader.GetMatch(*biz_file, keys.function_id,
                                                              keys.err_no, keys.sys_err_no, index);
    if (record == nullptr) return 0;
    auto text = [](const char* value) { return value != nullptr ? value : ""; };
    response->AddString(text(record->time_line));
    response->AddInt(record->err_no);
    response->AddString(text(record->err_info));
    response->AddInt(record->sys_err_no);
    response->AddString(text(record->sys_err_info));
    response->AddString(text(record->location_text));
    response->AddInt(record->function_no);
    AddPacket(manager, *record, response);
    return 0;
}

}  // namespace torin_log
