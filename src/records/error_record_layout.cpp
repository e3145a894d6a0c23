// The layouts of the system and business error records (record_layout.h).
#include "format/record_labels.h"
#include "records/layout_pieces.h"
#include "records/record_appender.h"
#include "records/record_layout.h"

namespace torin_log {

using namespace std::string_view_literals;

namespace {

// "{app}::location", the Location value, on one line. The application name
// is a configured text like any other: it gets the line treatment of the
// caller's location.
template <class Pieces>
void AddOneLineLocation(Pieces& pieces, const char* app_name, const char* location,
                        size_t location_limit = RecordPieces::kNoLimit) {
    pieces.Fixed("{"sv);
    pieces.OneLineText(app_name);
    pieces.Fixed("}::"sv);
    pieces.OneLineText(location, location_limit);
}

// Each error record's opening and closing lines (record_layout.h): the
// record is its time stamp, the opening and the closing.
template <class Pieces>
void AddSysErrorOpening(Pieces& pieces, const SysErrorFields& fields) {
    pieces.Fixed(kErrorNoLabel);
    pieces.Number(fields.err_no);
    pieces.Fixed("\n"sv);
    pieces.Fixed(kErrorInfoLabel);
    pieces.OneLineText(fields.err_info);
    pieces.Fixed("\n"sv);
    pieces.Fixed(kSystemErrnoLabel);
    pieces.Number(fields.sys_err_no);
    pieces.Fixed("\n"sv);
    pieces.Fixed(kSystemErrinfoLabel);
    pieces.OneLineText(fields.sys_err_info);
    pieces.Fixed("\n"sv);
    pieces.Fixed(kLocationLabel);
    AddOneLineLocation(pieces, fields.app_name, fields.location);
    pieces.Fixed("\n"sv);
    pieces.Fixed(kFunctionIdLabel);
    pieces.Number(fields.function_id);
    pieces.Fixed("\n"sv);
}
template <class Pieces>
void AddSysErrorClosing(Pieces& pieces, const SysErrorFields& fields) {
    pieces.Fixed(kFileNameLabel);
    pieces.OneLineText(fields.packet_file);
    pieces.Fixed("\n"sv);
    pieces.Fixed(kPacketLocationLabel);
    pieces.Number(fields.packet_location);
    pieces.Fixed("\n"sv);
    pieces.Fixed(kPacketLengthLabel);
    pieces.Number(fields.packet_length);
    pieces.Fixed("\n"sv);
}

template <class Pieces>
void AddBizErrorOpening(Pieces& pieces, const BizErrorFields& fields) {
    const BizErrorInfo& info = *fields.info;
    pieces.Fixed(kBizCompanyErridLabel);
    pieces.OneLineText(info.company_errid, kBizCodeLimit);
    pieces.Fixed("\n"sv);
    pieces.Fixed(kBizErrnoLabel);
    pieces.Number(info.biz_errno);
    pieces.Fixed("\n"sv);
    pieces.Fixed(kBizErrorCodeLabel);
    pieces.OneLineText(info.error_code, kBizCodeLimit);
    pieces.Fixed("\n"sv);
    pieces.Fixed(kBizErrinfoLabel);
    pieces.OneLineText(info.biz_errinfo, kBizTextLimit);
    pieces.Fixed("\n"sv);
    pieces.Fixed(kBizErrextinfoLabel);
    pieces.OneLineText(info.biz_errextinfo, kBizTextLimit);
    pieces.Fixed("\n"sv);
    pieces.Fixed(kBizPlatCodeLabel);
    pieces.OneLineText(info.plat_code, kBizCodeLimit);
    pieces.Fixed("\n"sv);
    pieces.Fixed(kBizPlatInfoLabel);
    pieces.OneLineText(info.plat_info, kBizTextLimit);
    pieces.Fixed("\n"sv);
    pieces.Fixed(kBizLocationLabel);
    AddOneLineLocation(pieces, fields.app_name, info.location, kBizTextLimit);
    pieces.Fixed("\n"sv);
    pieces.Fixed(kBizFunctionIdLabel);
    pieces.Number(fields.function_id);
    pieces.Fixed("\n"sv);
}
template <class Pieces>
void AddBizErrorClosing(Pieces& pieces, const BizErrorFields& fields) {
    pieces.Fixed(kBizFileNameLabel);
    pieces.OneLineText(fields.packet_file);
    pieces.Fixed("\n"sv);
    pieces.Fixed(kBizPacketLocationLabel);
    pieces.Number(fields.packet_location);
    pieces.Fixed("\n"sv);
    pieces.Fixed(kBizPacketLengthLabel);
    pieces.Number(fields.packet_length);
    pieces.Fixed("\n"sv);
}

// One part of a record in one pass, when it fits in `room` bytes.
template <class Part>
size_t LayOutErrorPart(char* out, size_t room, const Part& add) {
    RecordAppender appender(out, room);
    add(appender);
    return appender.fits() ? appender.length() : kPartDoesNotFit;
}

}  // namespace

size_t LayOutSysError(char* buffer, size_t capacity, std::string_view time_stamp,
                      const SysErrorFields& fields) {
    return LayOutPieces(buffer, capacity, [&](auto& pieces) {
        pieces.Fixed(time_stamp);
        AddSysErrorOpening(pieces, fields);
        AddSysErrorClosing(pieces, fields);
    });
}
size_t LayOutSysErrorOpening(char* out, size_t room, const SysErrorFields& fields) {
    return LayOutErrorPart(out, room, [&](auto& pieces) { AddSysErrorOpening(pieces, fields); });
}
size_t LayOutSysErrorClosing(char* out, size_t room, const SysErrorFields& fields) {
    return LayOutErrorPart(out, room, [&](auto& pieces) { AddSysErrorClosing(pieces, fields); });
}

size_t LayOutBizError(char* buffer, size_t capacity, std::string_view time_stamp,
                      const BizErrorFields& fields) {
    return LayOutPieces(buffer, capacity, [&](auto& pieces) {
        pieces.Fixed(time_stamp);
        AddBizErrorOpening(pieces, fields);
        AddBizErrorClosing(pieces, fields);
    });
}
size_t LayOutBizErrorOpening(char* out, size_t room, const BizErrorFields& fields) {
    return LayOutErrorPart(out, room, [&](auto& pieces) { AddBizErrorOpening(pieces, fields); });
}
size_t LayOutBizErrorClosing(char* out, size_t room, const BizErrorFields& fields) {
    return LayOutErrorPart(out, room, [&](auto& pieces) { AddBizErrorClosing(pieces, fields); });
}

}  // namespace torin_log
