/*
 * Turns argv into HostOptions in two stages and prints the usage text. The loop takes the
 * arguments from left to right and stops at the first one it cannot place; the tests after it
 * judge combinations, which can be done just when all arguments are known, since options may come
 * in any order. The caller must act on help, version and check itself, as parsing merely sets
 * their flags.
 */
#include "command_line.h"

#include "commands.h"

namespace torin_host {

// Expects *options to hold its defaults, since just what the arguments name is changed. On failure
// *options may be partly filled, and *error is written in that case alone.
bool ParseCommandLine(int argc, const char* const* argv, HostOptions* options, std::string* error) {
    // Kept apart from options->script because an empty argument is also a script name and must
    // still count as given.
    bool script_given = false;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            options->help = true;
        } else if (argument == "--check") {
            options->check = true;
        } else if (argument == "--version") {
            options->version = true;
        } else if (argument == "--no-start") {
            options->send_start = false;
        } else if (argument == "--plugin" || argument == "--config") {
            // The value is the next argument whatever it looks like, and ++i steps over it so that
            // it is not parsed again. Given twice, the later value replaces the earlier one.
            if (i + 1 >= argc) {
                *error = argument + " needs a value";
                return false;
            }
            (argument == "--plugin" ? options->plugin : options->config) = argv[++i];
        } else if (argument.size() > 1 && argument[0] == '-' && argument != "-") {
            *error = "unknown option " + argument;
            return false;
        } else if (script_given) {
            *error = "more than one script: " + options->script + " and " + argument;
            return false;
        } else {
            // A lone "-" arrives here too, because the option test above requires more than one
            // character; it is stored as the script name.
            options->script = argument;
            script_given = true;
        }
    }
    // Help and version win over the combination rules below, so "--help --no-start" is accepted.
    // An unknown option still fails, even after --help, because the loop has already returned.
    if (options->help || options->version) return true;
    // --plugin is not refused along with --check; just a script or --no-start is.
    if (options->check && (script_given || !options->send_start)) {
        *error = "--check takes only --config FILE";
        return false;
    }
    if (options->check) return true;
    // The built-in example takes neither a script nor --no-start, so both need a configuration.
    // "torin-host run.txt" fails here, while "torin-host --plugin x.so" passes.
    if (options->config.empty() && (script_given || !options->send_start)) {
        *error = std::string(script_given ? "a script" : "--no-start") +
                 " needs --config FILE (torin-host alone runs the built-in example)";
        return false;
    }
    return true;
}

void PrintUsage(std::ostream& out) {
    // A raw string literal: backslashes, quotes and line breaks are printed exactly as they stand,
    // so the \n in the quoting example stays two characters. The text may not contain a closing
    // parenthesis directly followed by a double quote, which would end it.
    out << R"(torin-host: the example host of the torin log service.

It loads the log plug-in as the framework's host does, hands it the "plugin"
and "pub" elements of a host configuration, calls its init entry, sends the
start notification, and then runs commands: records to write, management
requests to send, loads to run.

Usage:
  torin-host [--plugin LIB]
      Runs the built-in example in a new temporary directory (printed): the
      example configuration and catalogue, one record of every kind, the six
      management commands, a short load and the files written.
  torin-host [--plugin LIB] [--no-start] --config FILE [SCRIPT | -]
      Runs SCRIPT (standard input when SCRIPT is - or absent) in the current
      directory; the log files go to its log/ directory (or to log_dir).
  torin-host --check [--config FILE]
      Reads the configuration (default: the built-in example) and the
      catalogue its cfgfile names from the current directory, as the service
      would, and reports each mistake in one line with its line number.
      Exit status 0 clean, 1 warnings, 2 a file the service cannot use.
  torin-host --help | --version

Options:
  --plugin LIB    the plug-in library (default: the one beside the program,
                  else the one installed with it, in lib/torin_log/)
  --config FILE   the host configuration, an XML file holding a "plugin" and
                  a "pub" element (see examples/host-config.xml)
  --no-start      sends no start notification at start-up; the script's
                  "start" command sends it
  --check         checks the configuration and its catalogue, runs nothing
  --version       prints the program's version

Scripts hold one command a line. Words are split as a shell splits them:
'single quotes', "double quotes", $'escapes\n', a backslash before a
character; a '#' at the start of a word begins a comment. A bad line is
reported with its line number, the lines after it still run, and the exit
status is 1. A plug-in, export or configuration that cannot be used is
reported in one line with exit status 2.

A record command prints the service's result: 1 ok (also when the level
threshold dropped the record), 0 nothing written, 3001 short write, 3003 no
file object yet, 3007 does not fit.

)";
    // The command list comes from the commands' own help, so a new command needs no change to the
    // text above.
    PrintCommandHelp(out);
}

}  // namespace torin_host
