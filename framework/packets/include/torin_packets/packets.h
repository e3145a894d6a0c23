// In-memory packet objects of our torin_packets stand-in: the requests a host
// (the example host, the tests, the benchmarks) hands to the log service and
// the management response that collects the service's answer.
#ifndef TORIN_PACKETS_MEMORY_PACKETS_H
#define TORIN_PACKETS_MEMORY_PACKETS_H

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "torin/packets.h"

namespace torin_packets {

// A part of a request packet: a numbered list of integers.
class IntPart final : public PacketPart {
  public:
    IntPart() = default;
    explicit IntPart(std::vector<int> values) : values_(std::move(values)) {}
    int GetIntAt(int index) override;

  private:
    std::vector<int> values_;
};

// A request packet: raw bytes plus numbered parts of integers.
class MemoryRequestPacket final : public RequestPacket {
  public:
    MemoryRequestPacket() = default;
    MemoryRequestPacket(std::string bytes, int function_id);

    // Integer 0 of packet part 5 is the function id, as the framework lays
    // it out.
    void SetFunctionId(int function_id);

    PacketPart* GetPart(int index) override;
    const void* GetBytes(int* length) override;

  private:
    std::string bytes_;
    std::map<int, IntPart> parts_;
    IntPart empty_part_;
};

// A management request of named integer fields.
class MemoryManagementRequest final : public ManagementRequest {
  public:
    MemoryManagementRequest() = default;
    MemoryManagementRequest(std::initializer_list<std::pair<const std::string, int>> fields)
        : fields_(fields) {}

    void Set(const std::string& name, int value) { fields_[name] = value; }

    int FindField(const char* name) override;  // -1 when absent
    int GetInt(const char* name) override;     // 0 when absent

  private:
    std::map<std::string, int> fields_;
};

// A management response that records the declared fields and the values.
class RecordingManagementResponse final : public ManagementResponse {
  public:
    struct Field {
        std::string name;
        char type;
        int width;
        int scale;
    };
    enum class Kind { kText, kInt, kRaw };
    struct Value {
        Kind kind;
        std::string text;  // text, or raw bytes
        int number = 0;
    };

    int AddField(const char* name, char type, int width, int scale) override;
    int AddString(const char* text) override;
    int AddInt(int value) override;
    int AddRaw(const void* bytes, int length) override;

    const std::vector<Field>& fields() const { return fields_; }
    // Values grouped into rows of fields().size() values; a last incomplete
    // row is kept as it is.
    std::vector<std::vector<Value>> Rows() const;
    const std::vector<Value>& values() const { return values_; }
    bool empty() const { return fields_.empty() && values_.empty(); }

    // The value in `row` of the field `name` (null when absent).
    const Value* Find(size_t row, const std::string& name) const;

    // A readable table: one header line of the fields, one line per row;
    // raw values as hex.
    void Print(std::ostream& out) const;

  private:
    std::vector<Field> fields_;
    std::vector<Value> values_;
};

}  // namespace torin_packets

#endif
