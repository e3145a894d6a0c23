// The layouts of the system and business error records (record_layout.h).
#include <array>
#include <string>
#include <string_view>

#include "format/record_labels.h"
#include "records/layout_pieces.h"
#include "records/record_appender.h"
#include "records/record_layout.h"

namespace torin_log {

using namespace std::string_view_literals;

namespace {

// Named arrays, because a string literal can't be a template argument and Joined takes its parts
// as pointers.
inline constexpr char kLineFeed[] = "\n";
inline constexpr char kOpenBrace[] = "{";

// `Parts` one after the other, as one fixed piece: a line's end and the next
// line's label are copied at once.
template <const char*... Parts>
struct Joined {
    // The sum leaves out the terminators, so a line feed joined with a label of 10 characters
    // gives 11 bytes. At least one part is needed, as a fold over "+" has no value for an empty
    // pack.
    static constexpr size_t kLength = (std::char_traits<char>::length(Parts) + ...);
    // Built at compile time: each part is copied up to its terminator, right behind the one
    // before.
    static constexpr std::array<char, kLength> kBytes = [] {
        std::array<char, kLength> bytes{};
        size_t at = 0;
        for (const char* part : {Parts...}) {
            for (; *part != '\0'; ++part) bytes[at++] = *part;
        }
        return bytes;
    }();
};
template <const char*... Parts>
constexpr std::string_view JoinedPiece() {
    // The length is passed explicitly because the joined bytes have no terminator. They are
    // static, so the view stays valid after the call.
    return std::string_view(Joined<Parts...>::kBytes.data(), Joined<Parts...>::kLength);
}
// The end of a line and the label of the next.
template <const char* Label>
constexpr std::string_view NextLine() {
    return JoinedPiece<kLineFeed, Label>();
}

// Each error record's opening and closing lines (record_layout.h): the
// record is its time stamp, the opening and the closing. The Location value,
// "{app}::location", is on one line: the application name is a configured
// text like any other and gets the line treatment of the caller's location.
template <class Pieces>
void AddSysErrorOpening(Pieces& pieces, const SysErrorFields& fields) {
    // No line feed goes before this label, so the time stamp must bring its own line end.
    pieces.Fixed(kErrorNoLabel);
    pieces.Number(fields.err_no);
    pieces.Fixed(NextLine<kErrorInfoLabel>());
    pieces.OneLineText(fields.err_info);
    pieces.Fixed(NextLine<kSystemErrnoLabel>());
    pieces.Number(fields.sys_err_no);
    pieces.Fixed(NextLine<kSystemErrinfoLabel>());
    pieces.OneLineText(fields.sys_err_info);
    // The brace opened here is closed by the fixed piece after the application name: "trade" and
    // "Order::Send" give "{trade}::Order::Send".
    pieces.Fixed(JoinedPiece<kLineFeed, kLocationLabel, kOpenBrace>());
    pieces.OneLineText(fields.app_name);
    pieces.Fixed("}::"sv);
    pieces.OneLineText(fields.location);
    pieces.Fixed(NextLine<kFunctionIdLabel>());
    pieces.Number(fields.function_id);
    // The opening ends with a complete line, so the closing can be laid out separately and put
    // right behind it.
    pieces.Fixed("\n"sv);
}
template <class Pieces>
void AddSysErrorClosing(Pieces& pieces, const SysErrorFields& fields) {
    // Only the fields that name the packet are read here. They are the ones that can change once
    // the packet's real place is known, so the opening never has to be laid out again for them.
    pieces.Fixed(kFileNameLabel);
    pieces.OneLineText(fields.packet_file);
    pieces.Fixed(NextLine<kPacketLocationLabel>());
    pieces.Number(fields.packet_location);
    pieces.Fixed(NextLine<kPacketLengthLabel>());
    pieces.Number(fields.packet_length);
    pieces.Fixed("\n"sv);
}

template <class Pieces>
void AddBizErrorOpening(Pieces& pieces, const BizErrorFields& fields) {
    // The info must not be null, since it is read without a check. The closing doesn't use it.
    const BizErrorInfo& info = *fields.info;
    pieces.Fixed(kBizCompanyErridLabel);
    // Codes are cut at kBizCodeLimit and the longer texts at kBizTextLimit. The caller's copies
    // are all cut at kBizTextLimit, so the shorter limit for codes takes effect only here.
    pieces.OneLineText(info.company_errid, kBizCodeLimit);
    pieces.Fixed(NextLine<kBizErrnoLabel>());
    pieces.Number(info.biz_errno);
    pieces.Fixed(NextLine<kBizErrorCodeLabel>());
    pieces.OneLineText(info.error_code, kBizCodeLimit);
    pieces.Fixed(NextLine<kBizErrinfoLabel>());
    pieces.OneLineText(info.biz_errinfo, kBizTextLimit);
    pieces.Fixed(NextLine<kBizErrextinfoLabel>());
    pieces.OneLineText(info.biz_errextinfo, kBizTextLimit);
    pieces.Fixed(NextLine<kBizPlatCodeLabel>());
    pieces.OneLineText(info.plat_code, kBizCodeLimit);
    pieces.Fixed(NextLine<kBizPlatInfoLabel>());
    pieces.OneLineText(info.plat_info, kBizTextLimit);
    pieces.Fixed(JoinedPiece<kLineFeed, kBizLocationLabel, kOpenBrace>());
    // The application name is passed without a limit, unlike the location that follows it.
    pieces.OneLineText(fields.app_name);
    pieces.Fixed("}::"sv);
    pieces.OneLineText(info.location, kBizTextLimit);
    pieces.Fixed(NextLine<kBizFunctionIdLabel>());
    pieces.Number(fields.function_id);
    pieces.Fixed("\n"sv);
}
template <class Pieces>
void AddBizErrorClosing(Pieces& pieces, const BizErrorFields& fields) {
    // Mirrors the system record's closing under the business labels. A packet location of 0 is
    // printed like any other number and means that the record names no packet.
    pieces.Fixed(kBizFileNameLabel);
    pieces.OneLineText(fields.packet_file);
    pieces.Fixed(NextLine<kBizPacketLocationLabel>());
    pieces.Number(fields.packet_location);
    pieces.Fixed(NextLine<kBizPacketLengthLabel>());
    pieces.Number(fields.packet_length);
    pieces.Fixed("\n"sv);
}

// One part of a record in one pass, when it fits in `room` bytes.
template <class Part>
size_t LayOutErrorPart(char* out, size_t room, const Part& add) {
    // A part that runs out of room is reported as kPartDoesNotFit, not as a shortened length, so a
    // caller must test for that value before using the result as a byte count.
    RecordAppender appender(out, room);
    add(appender);
    return appender.fits() ? appender.length() : kPartDoesNotFit;
}

}  // namespace

// Runs the same two functions as the separate parts below, so a field added to either one shows up
// in both forms. The generic lambda leaves the type of the pieces to LayOutPieces.
size_t LayOutSysError(char* buffer, size_t capacity, std::string_view time_stamp,
                      const SysErrorFields& fields) {
    return LayOutPieces(buffer, capacity, [&](auto& pieces) {
        pieces.Fixed(time_stamp);
        AddSysErrorOpening(pieces, fields);
        AddSysErrorClosing(pieces, fields);
    });
}
// Holds neither the time stamp nor the packet lines, so it can be laid out before either is known.
size_t LayOutSysErrorOpening(char* out, size_t room, const SysErrorFields& fields) {
    return LayOutErrorPart(out, room, [&](auto& pieces) { AddSysErrorOpening(pieces, fields); });
}
// Needs only the packet fields to be filled in.
size_t LayOutSysErrorClosing(char* out, size_t room, const SysErrorFields& fields) {
    return LayOutErrorPart(out, room, [&](auto& pieces) { AddSysErrorClosing(pieces, fields); });
}

// The order is fixed: time stamp, opening, closing. Each piece ends its own line, and nothing is
// put between them.
size_t LayOutBizError(char* buffer, size_t capacity, std::string_view time_stamp,
                      const BizErrorFields& fields) {
    return LayOutPieces(buffer, capacity, [&](auto& pieces) {
        pieces.Fixed(time_stamp);
        AddBizErrorOpening(pieces, fields);
        AddBizErrorClosing(pieces, fields);
    });
}
// Reads the info's texts, so they must stay valid until this returns.
size_t LayOutBizErrorOpening(char* out, size_t room, const BizErrorFields& fields) {
    return LayOutErrorPart(out, room, [&](auto& pieces) { AddBizErrorOpening(pieces, fields); });
}
// Can be repeated with another packet location without touching the opening. The result's length
// may differ, because the number is printed with as many digits as it has.
size_t LayOutBizErrorClosing(char* out, size_t room, const BizErrorFields& fields) {
    return LayOutErrorPart(out, room, [&](auto& pieces) { AddBizErrorClosing(pieces, fields); });
}

}  // namespace torin_log
