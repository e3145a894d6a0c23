// What the write benchmarks share: the service started the way a host
// starts it, in the working directory, and the values of the four records
// that every contender (the service, a bare write(2) of the same bytes,
// spdlog) writes.
#ifndef TORIN_BENCH_BENCH_SERVICE_H
#define TORIN_BENCH_BENCH_SERVICE_H

#include <cstdint>
#include <string>
#include <vector>

#include "torin/log_service.h"

namespace torin_bench {

// The application name, and so the prefix of every log file name.
inline constexpr char kAppName[] = "Bench-Svr-1-1";

// The catalogue event the event benchmarks write: one %d and one %s.
inline constexpr int kEventNo = 1001;
inline constexpr char kEventDescription[] = "peer answered";
inline constexpr char kEventModule[] = "gateway";
inline constexpr char kEventEffect[] = "the request goes on";
inline constexpr char kEventStratage[] = "none";
inline constexpr char kEventFormat[] = "peer %d answered, state %s";
inline constexpr char kEventLocation[] = "Gateway::Accept";
inline constexpr int kEventNumber = 42;
inline constexpr char kEventNumberText[] = "42";
inline constexpr char kEventState[] = "accepted";

// The system error record (WriteSysErrorData) and its 64-byte packet.
inline constexpr int kPacketLength = 64;
inline constexpr int kSysFunctionId = 100;
inline constexpr char kSysLocation[] = "Store::Save";
inline constexpr int kSysErrNo = 7;
inline constexpr char kSysErrInfo[] = "cannot save the order";
inline constexpr int kSysSysErrNo = 28;
inline constexpr char kSysSysErrInfo[] = "No space left on device";

// The business exception record (WriteBizException, its own file).
inline constexpr int kBizLevel = 3;
inline constexpr char kBizLocation[] = "Pay::Check";
inline constexpr int kBizErrNo = 31;
inline constexpr char kBizErrInfo[] = "limit exceeded";
inline constexpr int kBizSysErrNo = 0;
inline constexpr char kBizSysErrInfo[] = "none";
inline constexpr int kBizFunctionId = 300;

// Writes the catalogue into the working directory, hands the service its
// "plugin" and "pub" sections and so starts it in date mode; its files go
// to ./log. Ends the process with a message when that fails.
ILogService* StartService();

// The packet bytes of the system error benchmark.
const std::vector<char>& Packet();

// Full paths of the regular files in `directory` whose names end in
// `extension`, sorted.
std::vector<std::string> FilesWithExtension(const std::string& directory,
                                            const std::string& extension);

// The number of time-stamp lines ("[YYYY-MM-DD hh:mm:ss]") in the files, so
// the number of records they hold.
int64_t CountRecords(const std::vector<std::string>& paths);

// Empties the files (writers that append go on at the new end).
void TruncateFiles(const std::vector<std::string>& paths);

// The whole content of `path` ("" when it cannot be read).
std::string ReadWholeFile(const std::string& path);

// How many lines of the error log at `path` hold a "Function ID" label, as
// grep -c counts them; -1 when grep cannot be run.
long GrepFunctionIdLines(const std::string& path);

// Takes "--name=value" off the command line (before Google Benchmark sees
// it) and returns the value, or null when the flag is not there.
const char* TakeFlag(int* argc, char** argv, const char* name);

}  // namespace torin_bench

#endif
