/*
 * Holds requests and responses in memory. Requests answer from stored integers and bytes, and an
 * absent part, index or field reads as a default instead of failing. A response appends fields and
 * values to two separate flat lists; Rows, Find and Print work out the table from a value's
 * position and the number of fields. Values must therefore be added row by row, in the order of
 * the fields.
 */
#include <cstdio>
#include <iomanip>
#include <sstream>

#include "torin_packets/packets.h"

namespace torin_packets {

int IntPart::GetIntAt(int index) {
    if (index < 0 || static_cast<size_t>(index) >= values_.size()) return 0;
    return values_[static_cast<size_t>(index)];
}

MemoryRequestPacket::MemoryRequestPacket(std::string bytes, int function_id)
    : bytes_(std::move(bytes)) {
    SetFunctionId(function_id);
}

void MemoryRequestPacket::SetFunctionId(int function_id) {
    // Replaces part 5 as a whole, so GetPart(5)->GetIntAt(0) gives the latest id.
    parts_[5] = IntPart({function_id});
}

PacketPart* MemoryRequestPacket::GetPart(int index) {
    auto found = parts_.find(index);
    // A missing part yields the shared empty one, whose integers all read as 0, so callers need no
    // null check.
    return found == parts_.end() ? &empty_part_ : &found->second;
}

const void* MemoryRequestPacket::GetBytes(int* length) {
    if (length != nullptr) *length = static_cast<int>(bytes_.size());
    return bytes_.data();
}

int MemoryManagementRequest::FindField(const char* name) {
    if (name == nullptr) return -1;
    // 0 only signals presence; it is not a position.
    return fields_.count(name) != 0 ? 0 : -1;
}

int MemoryManagementRequest::GetInt(const char* name) {
    if (name == nullptr) return 0;
    auto found = fields_.find(name);
    return found == fields_.end() ? 0 : found->second;
}

int RecordingManagementResponse::AddField(const char* name, char type, int width, int scale) {
    fields_.push_back(Field{name != nullptr ? name : "", type, width, scale});
    return 1;
}

int RecordingManagementResponse::AddString(const char* text) {
    values_.push_back(Value{Kind::kText, text != nullptr ? text : "", 0});
    return 1;
}

int RecordingManagementResponse::AddInt(int value) {
    values_.push_back(Value{Kind::kInt, "", value});
    return 1;
}

int RecordingManagementResponse::AddRaw(const void* bytes, int length) {
    std::string raw;
    // The explicit length keeps zero bytes inside the data.
    if (bytes != nullptr && length > 0) raw.assign(static_cast<const char*>(bytes), length);
    values_.push_back(Value{Kind::kRaw, raw, 0});
    return 1;
}

std::vector<std::vector<RecordingManagementResponse::Value>> RecordingManagementResponse::Rows()
    const {
    std::vector<std::vector<Value>> rows;
    // Without fields the modulo below would divide by zero.
    if (fields_.empty()) return rows;
    for (size_t i = 0; i < values_.size(); ++i) {
        // With 3 fields, 7 values open rows at 0, 3 and 6, giving rows of 3, 3 and 1.
        if (i % fields_.size() == 0) rows.emplace_back();
        rows.back().push_back(values_[i]);
    }
    return rows;
}

const RecordingManagementResponse::Value* RecordingManagementResponse::Find(
    size_t row, const std::string& name) const {
    for (size_t column = 0; column < fields_.size(); ++column) {
        // Of fields with the same name, the first one wins.
        if (fields_[column].name != name) continue;
        // With 3 fields, row 1 and column 2 give value 5. The returned pointer holds only until
        // another value is added, which may move the list.
        size_t index = row * fields_.size() + column;
        return index < values_.size() ? &values_[index] : nullptr;
    }
    return nullptr;
}

namespace {

std::string Show(const RecordingManagementResponse::Value& value) {
    using Kind = RecordingManagementResponse::Kind;
    std::ostringstream out;
    switch (value.kind) {
        case Kind::kInt:
            out << value.number;
            break;
        case Kind::kRaw:
            // Read as unsigned, so that byte 0xff prints as ff and not sign-extended.
            for (unsigned char byte : value.text) {
                // The width applies to one output only, so it is set again for each byte.
                out << std::hex << std::setw(2) << std::setfill('0') << static_cast<int>(byte);
            }
            if (value.text.empty()) out << "(no bytes)";
            break;
        case Kind::kText:
            for (char c : value.text) {
                // Escaping newlines keeps a row on one output line.
                if (c == '\n') {
                    out << "\\n";
                } else if (c == '\t') {
                    out << "\\t";
                } else {
                    out << c;
                }
            }
            break;
    }
    return out.str();
}

}  // namespace

void RecordingManagementResponse::Print(std::ostream& out) const {
    for (size_t column = 0; column < fields_.size(); ++column) {
        out << (column == 0 ? "" : " | ") << fields_[column].name << "(" << fields_[column].type
            << "," << fields_[column].width << ")";
    }
    out << "\n";
    for (const auto& row : Rows()) {
        for (size_t column = 0; column < row.size(); ++column) {
            out << (column == 0 ? "" : " | ") << Show(row[column]);
        }
        out << "\n";
    }
    if (!fields_.empty() && values_.empty()) out << "(no rows)\n";
}

}  // namespace torin_packets
