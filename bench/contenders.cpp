// The service and the write(2) floor as contenders.
#include "contenders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench_service.h"

namespace torin_bench {

namespace {

// Each call needs a fresh holder, since the service releases the ones it is given. The text is
// copied with strdup because the constants passed in are not heap memory.
LogTextArg* NewHolder(const char* text) {
    LogTextArg* holder = new LogTextArg;
    holder->text = strdup(text);
    return holder;
}

// Turns each record kind into one service call with the fixed values of bench_service.h, and takes
// a return value of 1 as success. Constructing it starts the service.
class Torin final : public Contender {
  public:
    Torin() : service_(StartService()) {}
    const char* name() const override { return "torin_log"; }

    bool Write(RecordKind kind) override {
        switch (kind) {
            case RecordKind::kEvent:
                // The number and the state follow the order of %d and %s in kEventFormat.
                return service_->WriteEvent(kEventLocation, kEventNo, kEventNumber, kEventState) ==
                       1;
            // Ten text slots: the first two fill %d and %s, so the number goes in as the text
            // "42", and the other eight stay null.
            case RecordKind::kEventText:
                // The holders are the caller's part of the call: it creates
                // them, the service releases them.
                return service_->WriteEventText(kEventLocation, kEventNo,
                                                NewHolder(kEventNumberText), NewHolder(kEventState),
                                                nullptr, nullptr, nullptr, nullptr, nullptr,
                                                nullptr, nullptr, nullptr) == 1;
            case RecordKind::kSysErrorData:
                return service_->WriteSysErrorData(Packet().data(), kPacketLength, kSysFunctionId,
                                                   kSysLocation, kSysErrNo, kSysErrInfo,
                                                   kSysSysErrNo, kSysSysErrInfo) == 1;
            case RecordKind::kBizException:
                return service_->WriteBizException(kBizLevel, kBizLocation, kBizErrNo, kBizErrInfo,
                                                   kBizSysErrNo, kBizSysErrInfo,
                                                   kBizFunctionId) == 1;
        }
        return false;
    }

    // The directory is listed anew on each call, so files created by later writes are found. Both
    // event kinds share the ".log" files: emptying them for one kind empties them for the other.
    std::vector<std::string> RecordFiles(RecordKind kind) const override {
        switch (kind) {
            case RecordKind::kEvent:
            case RecordKind::kEventText:
                return FilesWithExtension("log", ".log");
            case RecordKind::kSysErrorData:
                return FilesWithExtension("log", ".biz");
            case RecordKind::kBizException:
                return FilesWithExtension("log", ".bizx");
        }
        return {};
    }
    std::string PacketFile(RecordKind kind) const override {
        if (kind != RecordKind::kSysErrorData) return "";
        // With several packet files, the one whose name sorts last is taken.
        std::vector<std::string> files = FilesWithExtension("log", ".bin");
        return files.empty() ? "" : files.back();
    }

  private:
    ILogService* service_;
};

// O_APPEND puts every write at the current end of the file, so threads sharing the descriptor do
// not overwrite each other and writing goes on at offset 0 after TruncateFiles. Content from an
// earlier run is kept, as there is no O_TRUNC.
int OpenForAppending(const std::string& path) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
    return fd;
}

// Replays prebuilt bytes with no formatting. The value of the RecordKind indexes all three arrays,
// so a fifth kind needs larger arrays as well as an entry in kRecordKinds.
class Floor final : public Contender {
  public:
    explicit Floor(const std::vector<std::string>& records) {
        // The result is not checked because the directory may exist already; if it could not be
        // created, the first open below ends the process.
        mkdir("floor", 0755);
        for (RecordKind kind : kRecordKinds) {
            const int index = static_cast<int>(kind);
            // Records must come in enum order; at() throws when there are fewer than four.
            bytes_[index] = records.at(index);
            paths_[index] = std::string("floor/") + NameOf(kind) + ".log";
            fds_[index] = OpenForAppending(paths_[index]);
        }
        packet_fd_ = OpenForAppending(PacketFile(RecordKind::kSysErrorData));
    }
    const char* name() const override { return "write(2)"; }

    bool Write(RecordKind kind) override {
        const int index = static_cast<int>(kind);
        // A system error record costs two system calls, the packet first and then the text. A
        // short write counts as a failure in either.
        if (kind == RecordKind::kSysErrorData &&
            write(packet_fd_, Packet().data(), kPacketLength) != kPacketLength) {
            return false;
        }
        const std::string& bytes = bytes_[index];
        return write(fds_[index], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }

    std::vector<std::string> RecordFiles(RecordKind kind) const override {
        return {paths_[static_cast<int>(kind)]};
    }
    std::string PacketFile(RecordKind kind) const override {
        return kind == RecordKind::kSysErrorData ? "floor/packets.bin" : "";
    }

  private:
    std::string bytes_[4];
    std::string paths_[4];
    int fds_[4] = {-1, -1, -1, -1};
    int packet_fd_ = -1;
};

}  // namespace

// Floor also builds its file names from these strings, such as "floor/WriteEvent.log".
const char* NameOf(RecordKind kind) {
    switch (kind) {
        case RecordKind::kEvent:
            return "WriteEvent";
        case RecordKind::kEventText:
            return "WriteEventText";
        case RecordKind::kSysErrorData:
            return "WriteSysErrorData";
        case RecordKind::kBizException:
            return "WriteBizException";
    }
    return "?";
}

// Each call starts the service again through the constructor, so a program should call it once and
// keep the pointer.
Contender* TorinContender() {
    return new Torin;
}

Contender* FloorContender(const std::vector<std::string>& records) {
    return new Floor(records);
}

// The record files must be empty on entry, since everything found in them is returned, joined in
// path order. They are looked up after the write because that write may create them. Packet files
// are left alone, so for kSysErrorData the packet written here stays in its file.
std::string FirstRecordOf(Contender& contender, RecordKind kind) {
    if (!contender.Write(kind)) {
        std::fprintf(stderr, "%s cannot write %s\n", contender.name(), NameOf(kind));
        std::exit(1);
    }
    std::string record;
    std::vector<std::string> files = contender.RecordFiles(kind);
    for (const std::string& path : files) record += ReadWholeFile(path);
    TruncateFiles(files);
    return record;
}

}  // namespace torin_bench
