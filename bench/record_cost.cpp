// Fixed-count runs of one writer, for measurements that must not depend on
// the machine's load:
//
//   record_cost instructions CONTENDER KIND N
//       writes 1,000 records to warm up, then N records inside
//       torin_bench_measured_records; run it under
//       valgrind --tool=callgrind --toggle-collect=torin_bench_measured_records
//       to count the user-space instructions of those N records.
//   record_cost resident N
//       writes N WriteEvent records through the service and prints the
//       resident size after every tenth of them.
//
// CONTENDER is torin_log or spdlog, KIND one of the record kinds
// (WriteEvent, ...). Writes into the working directory.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "contenders.h"

namespace {

using torin_bench::Contender;
using torin_bench::RecordKind;

int Usage() {
    std::fprintf(stderr,
                 "usage: record_cost instructions torin_log|spdlog KIND N\n"
                 "       record_cost resident N\n");
    return 2;
}

bool KindNamed(const char* name, RecordKind* kind) {
    for (RecordKind candidate : torin_bench::kRecordKinds) {
        if (std::strcmp(torin_bench::NameOf(candidate), name) == 0) {
            *kind = candidate;
            return true;
        }
    }
    return false;
}

// Resident set size in kibibytes, from /proc/self/status.
long ResidentKibibytes() {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return -1;
    char line[256];
    long kibibytes = -1;
    while (std::fgets(line, sizeof(line), status) != nullptr) {
        if (std::strncmp(line, "VmRSS:", 6) == 0) kibibytes = std::atol(line + 6);
    }
    std::fclose(status);
    return kibibytes;
}

int Resident(long records) {
    Contender* torin = torin_bench::TorinContender();
    const long step = records / 10 > 0 ? records / 10 : 1;
    std::printf("records resident_KiB\n");
    for (long written = 0; written < records;) {
        for (long i = 0; i < step && written < records; ++i, ++written) {
            if (!torin->Write(RecordKind::kEvent)) return 1;
        }
        std::printf("%ld %ld\n", written, ResidentKibibytes());
    }
    return 0;
}

}  // namespace

extern "C" __attribute__((noinline)) bool torin_bench_measured_records(Contender* contender,
                                                                       RecordKind kind,
                                                                       long records) {
    bool all = true;
    for (long i = 0; i < records; ++i) all = contender->Write(kind) && all;
    return all;
}

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "resident") == 0) return Resident(std::atol(argv[2]));
    if (argc != 5 || std::strcmp(argv[1], "instructions") != 0) return Usage();
    RecordKind kind;
    if (!KindNamed(argv[3], &kind)) return Usage();
    Contender* torin = torin_bench::TorinContender();
    Contender* contender = torin;
    if (std::strcmp(argv[2], "spdlog") == 0) {
        contender = torin_bench::SpdlogContender(*torin);
    } else if (std::strcmp(argv[2], "torin_log") != 0) {
        return Usage();
    }
    for (int i = 0; i < 1000; ++i) {
        if (!contender->Write(kind)) return 1;
    }
    return torin_bench_measured_records(contender, kind, std::atol(argv[4])) ? 0 : 1;
}
