/*
 * Drives a script stream: each line is cleaned of file-format bytes, split into words, echoed and
 * handed to RunCommand. Splitting and running share one error string and one failure path.
 */
#include "script_runner.h"

#include <vector>

#include "script_lexer.h"

namespace torin_host {

int RunScript(const CommandContext& context, std::istream& script, const std::string& name,
              std::ostream& errors) {
    int bad_lines = 0;
    int number = 0;
    for (std::string line; std::getline(script, line);) {
        ++number;
        // An editor's UTF-8 byte-order mark is no part of the first command.
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        // getline leaves the carriage return of a CRLF line, which would otherwise reach the
        // splitter.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> words;
        std::string error;
        bool good = SplitScriptLine(line, &words, &error);
        if (good && words.empty()) continue;
        *context.out << "> " << line << "\n";
        if (good) good = RunCommand(context, words, &error);
        if (!good) {
            // Pushes the echo out before its error message.
            context.out->flush();
            errors << "torin-host: " << name << ":" << number << ": " << error << "\n";
            ++bad_lines;
        }
    }
    return bad_lines;
}

}  // namespace torin_host
