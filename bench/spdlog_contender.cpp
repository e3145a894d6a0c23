// spdlog as a contender: one logger per file on a basic_file_sink_mt,
// flushed after every record, formatting the same text as the service (the
// time stamp through its pattern, the rest through fmt).
#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <memory>

#include "bench_service.h"
#include "contenders.h"

namespace torin_bench {

namespace {

// fmt reads {{ and }} as literal braces, so {{{}}}::{} prints the application name in braces, then
// :: and the location. No layout ends in a newline, because the formatter appends the line end.
constexpr char kEventLayout[] =
    "            ID          = {}\n            Description = {}\n            Level       = {}\n"
    "            Module      = {}\n            Location    = {{{}}}::{}\n"
    "            Effect      = {}\n            Strategy    = {}\n"
    "            Message     = peer {} answered, state {}";
constexpr char kSysErrorLayout[] =
    "        Error no.       = {}\n        Error info      = {}\n        System errno    = {}\n"
    "        System errinfo  = {}\n        Location        = {{{}}}::{}\n"
    "        Function ID     = {}\n        File Name       = {}\n"
    "        Packet Location = {}\n        Packet Length   = {}";
constexpr char kBizExceptionLayout[] =
    "            level           = {}\n            Error no        = {}\n"
    "            Error info      = {}\n            System errno    = {}\n"
    "            System errinfo  = {}\n            Location        = {{{}}}::{}\n"
    "            Function ID     = {}";

// Builds a logger outside spdlog's registry, so it lives as long as its shared_ptr. The path
// doubles as the logger's name. The line end is a parameter because packet bytes must get none.
std::shared_ptr<spdlog::logger> FileLogger(const std::string& path, const char* pattern,
                                           const char* line_end) {
    auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path);
    auto logger = std::make_shared<spdlog::logger>(path, sink);
    logger->set_formatter(std::make_unique<spdlog::pattern_formatter>(
        pattern, spdlog::pattern_time_type::local, line_end));
    // Records are logged at info, which is above trace, so each one triggers a flush. Without it
    // the last records could still sit in the stream's buffer when the file is counted.
    logger->flush_on(spdlog::level::trace);
    return logger;
}

// Falls back to the relative path when the working directory can't be read.
std::string FullPath(const std::string& relative) {
    char directory[PATH_MAX];
    if (getcwd(directory, sizeof(directory)) == nullptr) return relative;
    return std::string(directory) + "/" + relative;
}

class Spdlog final : public Contender {
  public:
    // The service is only asked for its packet file here and no reference to it is kept.
    explicit Spdlog(Contender& service)
        : service_packet_file_(FullPath(service.PacketFile(RecordKind::kSysErrorData))) {
        // The result is ignored because the directory may be left from an earlier run.
        mkdir("spdlog", 0755);
        for (RecordKind kind : kRecordKinds) {
            // The enum value is the slot in the four-element arrays, so the kinds must stay within
            // 0 to 3.
            const int index = static_cast<int>(kind);
            paths_[index] = std::string("spdlog/") + NameOf(kind) + ".log";
            loggers_[index] = FileLogger(paths_[index], "[%Y-%m-%d %H:%M:%S]\n%v", "\n");
        }
        // Pattern %v with an empty line end writes the bare packet bytes, so the file grows by
        // exactly kPacketLength per record.
        packets_ = FileLogger(PacketFile(RecordKind::kSysErrorData), "%v", "");
    }
    const char* name() const override { return "spdlog"; }

    // Called by up to 32 threads at once. The _mt sinks lock around each write, and the one
    // counter changed here is atomic.
    bool Write(RecordKind kind) override {
        spdlog::logger& logger = *loggers_[static_cast<int>(kind)];
        switch (kind) {
            case RecordKind::kEvent:
                logger.info(kEventLayout, kEventNo, kEventDescription, "Event", kEventModule,
                            kAppName, kEventLocation, kEventEffect, kEventStratage, kEventNumber,
                            kEventState);
                return true;
            case RecordKind::kEventText:
                logger.info(kEventLayout, kEventNo, kEventDescription, "Event", kEventModule,
                            kAppName, kEventLocation, kEventEffect, kEventStratage,
                            kEventNumberText, kEventState);
                return true;
            case RecordKind::kSysErrorData: {
                // fetch_add returns the total before this packet, and adding 1 makes the position
                // count from 1: the first record gets 1, the second kPacketLength + 1.
                const int64_t location = packet_bytes_.fetch_add(kPacketLength) + 1;
                // The explicit length keeps zero bytes in the packet, and this overload does not
                // parse the text as a format, so braces in it do no harm.
                packets_->log(spdlog::level::info,
                              spdlog::string_view_t(Packet().data(), kPacketLength));
                // Names the service's packet file, not spdlog's own, because SameTextAsService
                // compares the whole text.
                logger.info(kSysErrorLayout, kSysErrNo, kSysErrInfo, kSysSysErrNo, kSysSysErrInfo,
                            kAppName, kSysLocation, kSysFunctionId, service_packet_file_, location,
                            kPacketLength);
                return true;
            }
            case RecordKind::kBizException:
                logger.info(kBizExceptionLayout, "Error", kBizErrNo, kBizErrInfo, kBizSysErrNo,
                            kBizSysErrInfo, kAppName, kBizLocation, kBizFunctionId);
                return true;
        }
        return false;
    }

    std::vector<std::string> RecordFiles(RecordKind kind) const override {
        return {paths_[static_cast<int>(kind)]};
    }
    // An empty path means that the kind has no packet file, and WriteRecords then skips the packet
    // check.
    std::string PacketFile(RecordKind kind) const override {
        return kind == RecordKind::kSysErrorData ? "spdlog/packets.bin" : "";
    }

  private:
    std::string service_packet_file_;
    std::string paths_[4];
    std::shared_ptr<spdlog::logger> loggers_[4];
    std::shared_ptr<spdlog::logger> packets_;
    std::atomic<int64_t> packet_bytes_{0};
};

}  // namespace

Contender* SpdlogContender(Contender& service) {
    return new Spdlog(service);
}

}  // namespace torin_bench
