#include "follow_packets.h"

#include "format/level_names.h"
#include "record_output.h"

namespace torin_log_tool {

namespace {

// Whether `text` goes into JSON unchanged: nlohmann-json refuses to dump a
// string that is not valid UTF-8.
bool IsJsonText(const std::string& text) {
    try {
        (void)nlohmann::json(text).dump();
        return true;
    } catch (const nlohmann::json::type_error&) {
        return false;
    }
}

}  // namespace

std::string Base64(const std::string& bytes) {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        uint32_t group = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
                         static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                         static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[group >> 18];
        out += kAlphabet[(group >> 12) & 63];
        out += kAlphabet[(group >> 6) & 63];
        out += kAlphabet[group & 63];
    }
    if (i < bytes.size()) {
        uint32_t group = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (i + 1 < bytes.size()) {
            group |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        }
        out += kAlphabet[group >> 18];
        out += kAlphabet[(group >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(group >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

void FollowPackets::Add(const std::string& log_path, const std::string& bytes,
                        const ClassifiedRecord& classified, const RecordFields& fields,
                        const char* packet_file_name, nlohmann::ordered_json* value) {
    // Every kind's time, also of those whose fields follow does not print.
    if (!value->contains("Time")) {
        (*value)["Time"] = TimeOfLine(bytes.substr(0, bytes.find('\n')).c_str());
    }
    if (HasFunctionId(classified.kind)) (*value)["function_id"] = classified.function_id;
    if (classified.level >= 0) (*value)["level"] = torin_log::LevelName(classified.level);
    // Error records of both kinds name their packet file and place.
    std::string named;
    int32_t location = 0;
    int32_t length = 0;
    if (fields.kind == RecordKind::kSysError && fields.sys_error != nullptr) {
        named = packet_file_name != nullptr ? packet_file_name : "";
        location = fields.sys_error->packet_location;
        length = fields.sys_error->packet_length;
    } else if (fields.kind == RecordKind::kBizError) {
        const torin_log::BizErrorRecord& biz = fields.biz_error;
        named.assign(biz.file_name.text, biz.file_name.length);
        location = biz.packet_location;
        length = biz.packet_length;
    }
    if (fields.kind == RecordKind::kSysError || fields.kind == RecordKind::kBizError) {
        const std::string path = PacketPath(log_path, named.c_str());
        // Only the packet file in use stays open: follow runs for months, and
        // a piece the service deleted would keep its disk space while open.
        if (path != packet_path_) {
            packets_ = PacketFiles();
            packet_path_ = path;
        }
        (*value)["packet_base64"] = Base64(packets_.Read(path, location, length));
    }
    auto shown = value->find("record");
    if (shown != value->end() && shown->is_string() && !IsJsonText(shown->get<std::string>())) {
        (*value)["record_base64"] = Base64(bytes);
    }
}

}  // namespace torin_log_tool
