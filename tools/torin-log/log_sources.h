// The files a command reads: the log files of a directory in the order the
// service wrote them, or the files named on the command line, each opened for
// reading through the service's own file object.
#ifndef TORIN_LOG_TOOL_LOG_SOURCES_H
#define TORIN_LOG_TOOL_LOG_SOURCES_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "diagnostics.h"
#include "files/log_file.h"
#include "format/record_kinds.h"
#include "platform/read_file.h"
#include "progress.h"
#include "query/error_log_snapshot.h"
#include "query/record_walk.h"

namespace torin_log_tool {

// The record kinds of the format, as the commands name them.
using torin_log::ClassifiedRecord;
using torin_log::ClassifyRecord;
using torin_log::kRecordKindCount;
using torin_log::RecordKind;
using torin_log::RecordKindName;

// The file kind of a name by its extension; -1 for a name of no kind.
int KindOfName(const std::string& name);

struct LogFileEntry {
    std::string path;
    std::string name;  // the last part of the path
    int kind;          // torin_log::LogFileKind, or -1
    uint64_t size;
};

// Names in the order the service writes them: piece numbers and the times
// in dated names compare as numbers.
bool WrittenBefore(const std::string& left, const std::string& right);

// The files of `directory` of the kinds in `kinds`, in written order. False
// (reported) when it is no directory; a directory without any such file is
// reported ("holds no .biz files") when `report_empty`.
bool ListLogDirectory(const std::string& directory, const std::vector<int>& kinds,
                      std::vector<LogFileEntry>* files, Diagnostics& diagnostics,
                      bool report_empty = true);

// Each operand a directory (its files of `kinds`) or a file (taken whatever
// its name); none means the directory "log" of the working directory, where
// the service writes. Missing operands are reported.
std::vector<LogFileEntry> ResolveOperands(const std::vector<std::string>& operands,
                                          const std::vector<int>& kinds, Diagnostics& diagnostics);

uint64_t TotalSize(const std::vector<LogFileEntry>& files);

// A log file open for reading through a descriptor of its own, as the
// error-log reader reads the error log, with its size when last looked at.
class ReadOnlyLogFile {
  public:
    // False when the file cannot be opened or is no regular file.
    bool Open(const std::string& path);
    // Looks at the file's size again (it grows while the service writes).
    bool Refresh();
    const torin_log::platform::ReadOnlyFile& file() const { return *file_; }
    uint64_t size() const { return identity_.size; }
    const torin_log::platform::FileIdentity& identity() const { return identity_; }
    // The file up to that size, for the error-log reader.
    torin_log::ErrorLogSnapshot Snapshot() const;

  private:
    std::shared_ptr<torin_log::platform::ReadOnlyFile> file_ =
        std::make_shared<torin_log::platform::ReadOnlyFile>();
    torin_log::platform::FileIdentity identity_;
};

// Walks the records of `log`, open on `file`, from `offset` (a record or a
// line start) to the size it had when last looked at; a read failure is
// reported. False when it failed.
bool WalkLogFile(const LogFileEntry& file, ReadOnlyLogFile& log, uint64_t offset,
                 torin_log::RecordVisitor& visitor, Diagnostics& diagnostics);
// Opens `file` and walks all of it.
bool WalkLogFile(const LogFileEntry& file, torin_log::RecordVisitor& visitor,
                 Diagnostics& diagnostics);

// Reports the bytes [from, to) before a file's first record: a file without
// any record is no log of the service, other such bytes are damage.
void ReportBeforeFirstRecord(const LogFileEntry& file, uint64_t from, uint64_t to,
                             Diagnostics& diagnostics);

// The visitor of a walk over one whole file: reports what lies before its
// first record and keeps the progress line going.
class LogFileScan : public torin_log::RecordVisitor {
  public:
    LogFileScan(const LogFileEntry& file, Diagnostics& diagnostics, Progress& progress,
                uint64_t done_before)
        : file_(file), diagnostics_(diagnostics), progress_(progress), done_before_(done_before) {}
    void Unrecognised(uint64_t from, uint64_t to) override {
        ReportBeforeFirstRecord(file_, from, to, diagnostics_);
    }

  protected:
    // Counts `record`, now and then redraws the progress, and classifies the
    // record into `*classified`.
    void CountAndClassify(const torin_log::RecordText& record, ClassifiedRecord* classified) {
        if (++visited_ % 4096 == 0) progress_.Update(done_before_ + record.start);
        ClassifyRecord(record.text, record.length, classified);
    }

    const LogFileEntry& file_;
    Diagnostics& diagnostics_;
    uint64_t visited_ = 0;

  private:
    Progress& progress_;
    uint64_t done_before_;
};

}  // namespace torin_log_tool

#endif
