/*
 * Carries out one script command that has already been split into words. RunCommand tries the
 * record commands first, then finds the word in the ControlCommands table, checks the number of
 * words and calls the handler. Handlers print to the context's stream and return false with a
 * message when the command cannot be carried out; a failure code from the service is printed as a
 * result and still counts as carried out. A record command is first prepared into a callable
 * write, which is then run once or handed to the load runner. The help is printed from the same
 * table that drives the lookup.
 */
#include "commands.h"

#include <cstdint>
#include <filesystem>
#include <iomanip>
#include <sstream>

#include "load_runner.h"
#include "log_listing.h"
#include "record_commands.h"
#include "terminal_text.h"
#include "torin_packets/packets.h"
#include "word_arguments.h"

namespace torin_host {

namespace {

using Words = std::vector<std::string>;
using Handler = bool (*)(const CommandContext& context, const Words& words, std::string* error);

struct CommandSyntax {
    const char* name;
    const char* synopsis;
    // Handlers index words without checking the size themselves, so these limits have to cover
    // each word a handler reads unconditionally.
    size_t least_words, most_words;  // the name included
    const char* summary;
    const char* example;
    Handler handler;
};

// No vector can hold more words than this, so the upper limit never rejects a command.
constexpr size_t kAnyWords = SIZE_MAX;

// The management commands of the service by function id.
const char* const kManagementCommands[] = {"GetFuncList", "SetLevel",   "GetLogInfo",
                                           "GetLogCount", "GetBizLogs", "GetLogByIndex"};
// Bounds both lookups below, so it has to change together with the array.
constexpr int kManagementCommandCount = 6;

// Null for an id outside 0 to 5; the caller then prints a generic label beside the number.
const char* ManagementName(int function_id) {
    return function_id >= 0 && function_id < kManagementCommandCount
               ? kManagementCommands[function_id]
               : nullptr;
}

// Names match exactly, including case. Any other word is tried as a number with no range check, so
// "request 42" reaches the service and shows how it answers an unknown id.
bool ManagementId(const std::string& word, int* function_id) {
    for (int id = 0; id < kManagementCommandCount; ++id) {
        if (word == kManagementCommands[id]) {
            *function_id = id;
            return true;
        }
    }
    return ParseInteger(word, function_id);
}

// Prints the answer table, each line readable on the terminal.
void PrintAnswer(const torin_packets::RecordingManagementResponse& response, std::ostream& out) {
    if (response.empty()) {
        out << "(no answer)\n";
        return;
    }
    // The response prints its table as a whole. Buffering it lets each line go through ForTerminal
    // separately, with the line breaks added afterwards.
    std::ostringstream table;
    response.Print(table);
    std::istringstream lines(table.str());
    for (std::string line; std::getline(lines, line);) out << ForTerminal(line) << "\n";
}

// ---------------------------------------------------------------- handlers

bool RunRecord(const CommandContext& context, const Words& words, std::string* error) {
    RecordWrite write;
    // The 0 is the position of the record command's name among the words; load passes 3 for the
    // same purpose.
    if (!PrepareRecordWrite(words, 0, *context.formats, &write, error)) return false;
    *context.out << words[0] << ": " << DescribeWriteResult(write(context.plugin->log)) << "\n";
    // True means that the command ran. A write the service refused shows only in the printed
    // result.
    return true;
}

bool RunRequest(const CommandContext& context, const Words& words, std::string* error) {
    int function_id = 0;
    if (!ManagementId(words[1], &function_id)) {
        *error = "unknown management command \"" + words[1] +
                 "\" (GetFuncList SetLevel GetLogInfo GetLogCount GetBizLogs GetLogByIndex, or "
                 "a function id)";
        return false;
    }
    NamedFields fields;
    if (!fields.Parse(words, 2, nullptr, error)) return false;
    torin_packets::MemoryManagementRequest request;
    request.Set("function_id", function_id);
    // The fields are all checked before HandleRequest is called, so one bad field means that
    // nothing is sent.
    for (const auto& [name, text] : fields.all()) {
        // The id was already set from words[1] and is printed below; a second one among the fields
        // could contradict it.
        if (name == "function_id") {
            *error = "the function id is the word after request";
            return false;
        }
        int value = 0;
        if (!fields.Integer(name, 0, &value, error)) return false;
        request.Set(name, value);
    }
    torin_packets::RecordingManagementResponse response;
    int result = context.plugin->manager->HandleRequest(&request, &response);
    const char* name = ManagementName(function_id);
    *context.out << "request " << (name != nullptr ? name : "function_id") << " (" << function_id
                 << "): result " << result << "\n";
    PrintAnswer(response, *context.out);
    return true;
}

bool RunLoadCommand(const CommandContext& context, const Words& words, std::string* error) {
    int threads = 0, records = 0;
    if (!ParseInteger(words[1], &threads) || threads < 1 || threads > 256) {
        *error = "THREADS needs a number from 1 to 256, got \"" + words[1] + "\"";
        return false;
    }
    if (!ParseInteger(words[2], &records) || records < 1) {
        *error = "RECORDS needs a positive number, got \"" + words[2] + "\"";
        return false;
    }
    // Rules out control commands, so a load cannot start another load.
    if (!IsRecordCommand(words[3])) {
        *error =
            "load runs a record command (eventf event syserror syserror-data bizerror "
            "bizex), not \"" +
            words[3] + "\"";
        return false;
    }
    RecordWrite write;
    // The record's words begin at index 3. In "load 8 10000 event Load.Run 1002 1 x" that is
    // "event", run 10000 times on each of 8 threads, 80000 writes in all. The arguments are parsed
    // once here, not for each record.
    if (!PrepareRecordWrite(words, 3, *context.formats, &write, error)) return false;
    LoadResult result = RunLoad(context.plugin->log, write, threads, records);
    // The fixed and precision settings stick to a stream, so the line is built in its own and the
    // context's stream keeps its format for later commands.
    std::ostringstream line;
    line << "load: " << threads << " threads x " << records << " " << words[3]
         << " records: " << result.written << " written, " << result.failed << " failed";
    // last_failure is printed only when a write failed, since otherwise there is no failing result
    // to describe.
    if (result.failed != 0) {
        line << " (last result " << DescribeWriteResult(result.last_failure) << ")";
    }
    line << ", " << std::fixed << std::setprecision(3) << result.seconds << " s, "
         << std::setprecision(0) << result.RecordsPerSecond() << " records/s\n";
    *context.out << line.str();
    return true;
}

bool RunStart(const CommandContext& context, const Words& words, std::string* error) {
    // Words left out keep these defaults: "start" sends (1, 0, 0) and "start 1 5" sends (1, 5, 0).
    int values[3] = {1, 0, 0};
    for (size_t i = 1; i < words.size(); ++i) {
        // The index stays within values because the table allows at most 4 words, the name among
        // them. Raising that limit means enlarging the array too.
        if (!ParseInteger(words[i], &values[i - 1])) {
            *error = "start needs integers, got \"" + words[i] + "\"";
            return false;
        }
    }
    int result = context.plugin->manager->OnEvent(values[0], values[1], values[2]);
    *context.out << "start: OnEvent(" << values[0] << ", " << values[1] << ", " << values[2]
                 << ") = " << result << "\n";
    return true;
}

bool RunChangeDirectory(const CommandContext& context, const Words& words, std::string* error) {
    std::error_code failure;
    // The overload with an error code turns a missing directory into a message for this command,
    // where the other one would throw.
    std::filesystem::current_path(words[1], failure);
    if (failure) {
        *error = "cannot change to " + words[1] + ": " + failure.message();
        return false;
    }
    *context.out << "cd: " << std::filesystem::current_path(failure).string() << "\n";
    return true;
}

bool RunFiles(const CommandContext& context, const Words& words, std::string* error) {
    // The default is relative, so an earlier cd decides which log directory is listed.
    std::string directory = words.size() > 1 ? words[1] : "log";
    *context.out << "files in " << directory << ":\n";
    return ListLogFiles(directory, *context.out, error);
}

bool RunShow(const CommandContext& context, const Words& words, std::string* error) {
    // Both ".biz" and "biz" are accepted. An empty word is left as it is, since index 0 of an
    // empty string reads the terminator.
    std::string extension = words[1][0] == '.' ? words[1].substr(1) : words[1];
    return ShowLogFiles(words.size() > 2 ? words[2] : "log", extension, *context.out, error);
}

bool RunEcho(const CommandContext& context, const Words& words, std::string*) {
    // Words are joined by single spaces, because splitting has dropped the original spacing;
    // spaces inside a quoted word survive.
    for (size_t i = 1; i < words.size(); ++i) *context.out << (i > 1 ? " " : "") << words[i];
    *context.out << "\n";
    return true;
}

// Built on the first call and kept until exit, so the returned reference stays valid. An entry
// here is enough for both lookup and help, and the order is the order of the help.
const std::vector<CommandSyntax>& ControlCommands() {
    static const std::vector<CommandSyntax> commands = {
        {"request", "NAME|ID [FIELD=N...]", 2, kAnyWords,
         "Sends a management request: \"function_id\" is the command's id (0 GetFuncList, 1 "
         "SetLevel, 2 GetLogInfo, 3 GetLogCount, 4 GetBizLogs, 5 GetLogByIndex, or any number), "
         "each FIELD=N an integer field. Prints the result and the answer table, raw values as "
         "hex.",
         "request GetLogByIndex fun=100 business_error=0 system_error=0 index=0", RunRequest},
        {"load", "THREADS RECORDS COMMAND [ARGUMENT...]", 4, kAnyWords,
         "Runs the record COMMAND with its ARGUMENTs RECORDS times on each of THREADS threads at "
         "once and prints how many were written and the records per second.",
         "load 8 10000 event Load.Run 1002 1 x", RunLoadCommand},
        {"start", "[CODE [FIRST [SECOND]]]", 1, 4,
         "Sends OnEvent(CODE, FIRST, SECOND) to the management object; CODE 1 (the default) is "
         "the host's start notification, after which events are counted in the second row.",
         "start", RunStart},
        {"cd", "DIR", 2, 2,
         "Changes the working directory of the host (and so of the log directory "
         "the service uses for files it names from now on).",
         "cd /tmp", RunChangeDirectory},
        {"files", "[DIR]", 1, 2, "Lists the files of DIR (default log) with their sizes in bytes.",
         "files", RunFiles},
        {"show", "EXTENSION [DIR]", 2, 3,
         "Prints every file of DIR (default log) with that extension; packet files (bin) as a "
         "hex dump.",
         "show biz", RunShow},
        {"echo", "[TEXT...]", 1, kAnyWords, "Prints the texts.", "echo 'now the queries'", RunEcho},
    };
    return commands;
}

// Prints `text` in lines of at most 78 columns, the first after `first`, the
// others after `indent`.
void PrintWrapped(const std::string& text, const std::string& first, const std::string& indent,
                  std::ostream& out) {
    constexpr size_t kWidth = 78;
    std::istringstream words(text);
    std::string line = first;
    // True while the line holds only its prefix. A word too long for the width then goes on that
    // line uncut, instead of leaving a line with nothing but indentation.
    bool empty = true;
    for (std::string word; words >> word;) {
        // The 1 is the space before the word: a line of 70 characters still takes a word of 7 (70
        // + 1 + 7 = 78), while a word of 8 moves to the next line.
        if (!empty && line.size() + 1 + word.size() > kWidth) {
            out << line << "\n";
            line = indent;
            empty = true;
        }
        line += (empty ? "" : " ") + word;
        empty = false;
    }
    // The last line has not been written by the loop; for an empty text it is just the first
    // prefix.
    out << line << "\n";
}

void PrintOne(const std::string& name, const std::string& synopsis, const std::string& summary,
              const std::string& example, std::ostream& out) {
    PrintWrapped(synopsis, "  " + name + " ", "        ", out);
    PrintWrapped(summary, "      ", "      ", out);
    out << "      e.g. " << example << "\n";
}

}  // namespace

// Needs at least one word, since words[0] is read unchecked. Record commands are tried first, so a
// control command given the same name would not be reached.
bool RunCommand(const CommandContext& context, const Words& words, std::string* error) {
    if (IsRecordCommand(words[0])) return RunRecord(context, words, error);
    for (const CommandSyntax& command : ControlCommands()) {
        if (words[0] != command.name) continue;
        // "cd" alone has 1 word where 2 are needed, so it gets the usage message and its handler
        // can rely on words[1].
        if (words.size() < command.least_words || words.size() > command.most_words) {
            *error = std::string("usage: ") + command.name + " " + command.synopsis;
            return false;
        }
        return command.handler(context, words, error);
    }
    *error = "unknown command \"" + words[0] + "\" (torin-host --help lists the commands)";
    return false;
}

void PrintCommandHelp(std::ostream& out) {
    out << "Writing records:\n";
    for (const RecordCommandHelp& command : RecordCommandsHelp()) {
        PrintOne(command.name, command.synopsis, command.summary, command.example, out);
    }
    out << "\nManaging and looking:\n";
    for (const CommandSyntax& command : ControlCommands()) {
        PrintOne(command.name, command.synopsis, command.summary, command.example, out);
    }
}

}  // namespace torin_host
