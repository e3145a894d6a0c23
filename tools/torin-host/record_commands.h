// The script commands that write records, one per writing operation of
// ILogService:
//
//   eventf      WriteEvent         catalogue event, printf-style values
//   event       WriteEventText     catalogue event, text values
//   syserror    WriteSysError      system error with a request packet object
//   syserror-data WriteSysErrorData system error from raw packet bytes
//   bizerror    WriteBizError      business error, with or without a packet
//   bizex       WriteBizException  business exception
//
// A command's words are read once into a RecordWrite, which the script runs
// once and the load runner runs many times from several threads.
#ifndef TORIN_HOST_RECORD_COMMANDS_H
#define TORIN_HOST_RECORD_COMMANDS_H

#include <functional>
#include <string>
#include <vector>

#include "event_formats.h"
#include "torin/log_service.h"

namespace torin_host {

// Writes one record and returns the service's result code. Every call works
// on its own copies of what the service takes over, so calls may run on
// several threads at once.
using RecordWrite = std::function<int(ILogService*)>;

// How a record command is written, for the program's help.
struct RecordCommandHelp {
    std::string name;
    std::string synopsis;
    std::string summary;
    std::string example;
};

// Every record command, in the order of the help.
std::vector<RecordCommandHelp> RecordCommandsHelp();

bool IsRecordCommand(const std::string& name);

// Reads the record command words[first...] (its name first) into *write, or
// returns false with a message in *error. eventf passes its values as the
// event's format in `formats` takes them.
bool PrepareRecordWrite(const std::vector<std::string>& words, size_t first,
                        const EventFormats& formats, RecordWrite* write, std::string* error);

// "1 (ok)", "0 (nothing written)", "3001 (short write)" and so on; 1 also
// stands for a record dropped by its level threshold.
std::string DescribeWriteResult(int result);

}  // namespace torin_host

#endif
