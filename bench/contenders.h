// The three writers the write benchmarks compare, each writing the same
// records: the service, a bare write(2) of the service's own bytes (the
// floor: what a synchronous logger cannot go below) and spdlog's
// basic_file_sink_mt flushed after every record.
#ifndef TORIN_BENCH_CONTENDERS_H
#define TORIN_BENCH_CONTENDERS_H

#include <cstdint>
#include <string>
#include <vector>

#include "torin/log_service.h"

namespace torin_bench {

enum class RecordKind { kEvent, kEventText, kSysErrorData, kBizException };
inline constexpr RecordKind kRecordKinds[] = {RecordKind::kEvent, RecordKind::kEventText,
                                              RecordKind::kSysErrorData, RecordKind::kBizException};
const char* NameOf(RecordKind kind);

class Contender {
  public:
    virtual ~Contender() = default;
    virtual const char* name() const = 0;
    // Writes one record of `kind`; false when the writer reported a failure.
    virtual bool Write(RecordKind kind) = 0;
    // The files that hold records of `kind`, and the file of its packets
    // ("" when the kind has none). Record files may be emptied between
    // runs; packet files only grow, since records name positions in them.
    virtual std::vector<std::string> RecordFiles(RecordKind kind) const = 0;
    virtual std::string PacketFile(RecordKind kind) const = 0;
};

// The service, started in the working directory (files in ./log).
Contender* TorinContender();
// Bare write(2) calls into ./floor of prebuilt records: `records[kind]` is
// what the service wrote for each kind (see FirstRecordOf).
Contender* FloorContender(const std::vector<std::string>& records);
// spdlog loggers into ./spdlog, one per file, formatting the same text; the
// system error records name the packet file of `service`, as its own do.
Contender* SpdlogContender(Contender& service);

// Writes one record of `kind`, returns its bytes and empties the record
// files again.
std::string FirstRecordOf(Contender& contender, RecordKind kind);

}  // namespace torin_bench

#endif
