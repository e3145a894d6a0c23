// torin-log: reads the files of a torin_log directory, with or without a
// running host, through the service's own reader code (see --help).
#include <CLI/CLI.hpp>
#include <iostream>

#include "command_suggestion.h"
#include "diagnostics.h"
#include "error_commands.h"
#include "event_commands.h"
#include "follow_command.h"
#include "standard_output.h"
#include "stats_command.h"

namespace {

using namespace torin_log_tool;

// GetLogCount's three keys: "fun", "business_error", "system_error".
void AddErrorKeys(CLI::App* command, ErrorQuery* query) {
    // The table pairs each option with a pointer to a member of the keys, so parsing writes
    // straight into `query`. The query must therefore outlive the parse.
    for (const torin_log::ErrorKeyField& field : torin_log::kErrorKeyFields) {
        command->add_option(field.option, query->keys.*field.member, field.help);
    }
    command->add_flag("--json", query->json, "one JSON object per line");
    command->add_option("paths", query->operands,
                        "log directories (their .biz files) or files; default: log");
}

void AddRawFlag(CLI::App* command, bool* raw) {
    command->add_flag("--raw", *raw,
                      "texts byte for byte; otherwise control characters show as \\x1b, \\r");
}

// show's kinds from --kind and the keys: --biz-errno alone lists business
// errors; a key that no record of the kinds has is refused.
bool ChooseErrorKinds(const std::string& kind, bool given, ErrorQuery* query) {
    // Without --kind, a nonzero --biz-errno picks business errors: `--biz-errno 7` lists those,
    // while `--biz-errno 0` is the same as leaving it out and lists system errors.
    if (!given) {
        query->kinds = query->biz_errno != 0 ? ErrorKinds::kBizError : ErrorKinds::kSysError;
    } else {
        // The option's check has let only three words through, so what is left here is
        // "sys_error".
        query->kinds = kind == "biz_error" ? ErrorKinds::kBizError
                       : kind == "all"     ? ErrorKinds::kAll
                                           : ErrorKinds::kSysError;
    }
    std::string refused;
    // A key of 0 means any value and is not refused. ErrorKinds::kAll passes both tests, so it
    // takes every key.
    if (query->kinds == ErrorKinds::kSysError && query->biz_errno != 0) {
        refused = "--biz-errno: system error records have no \"Biz errno\"";
    } else if (query->kinds == ErrorKinds::kBizError &&
               (query->keys.err_no != 0 || query->keys.sys_err_no != 0)) {
        // With both keys set, only --err-no is named.
        refused = std::string(query->keys.err_no != 0 ? "--err-no" : "--sys-errno") +
                  ": business error records have no \"" +
                  (query->keys.err_no != 0 ? "Error no." : "System errno") + "\"";
    }
    if (refused.empty()) return true;
    Diagnostics().Error(refused + " (see --kind)");
    return false;
}

// A first word that is no command: "did you mean", in one line.
bool ReportUnknownCommand(const CLI::App& app, int argc, char** argv) {
    // A first word with a dash is an option such as --help and is left to the parser.
    if (argc < 2 || argv[1][0] == '-') return false;
    std::vector<std::string> names;
    // With a filter argument, even an empty one, CLI11 returns the declared subcommands; without
    // one it would return those parsed, of which there are none yet.
    for (const CLI::App* command : app.get_subcommands({})) names.push_back(command->get_name());
    const std::string typed = argv[1];
    if (std::find(names.begin(), names.end(), typed) != names.end()) return false;
    std::vector<std::string> near = SuggestCommands(typed, names);
    std::string message = "no command \"" + typed + "\"";
    if (!near.empty()) {
        message += "; did you mean";
        // Two suggestions read "; did you mean count or show?".
        for (size_t i = 0; i < near.size(); ++i) message += (i == 0 ? " " : " or ") + near[i];
        message += "?";
    } else {
        message += " (commands: " + CLI::detail::join(names, ", ") + ")";
    }
    Diagnostics().Error(message);
    return true;
}

}  // namespace

// Declares the commands, parses, then runs the one chosen. Options are bound to local variables
// here, which parsing fills in, so these must live as long as `app` is used. The early returns
// with kExitError come before any command has run.
int main(int argc, char** argv) {
    InstallStandardOutput();
    CLI::App app{
        "torin-log: count, show, follow and sum up the records of torin_log files.\n"
        "Exit status: 0 records found, 1 none, 2 an error (reported on standard error)."};
    // Set before the commands are added: they take it over.
    app.failure_message([](const CLI::App*, const CLI::Error& error) {
        std::string what = error.what();
        // CLI11 messages can span lines; this keeps each error on one line.
        std::replace(what.begin(), what.end(), '\n', ' ');
        return "torin-log: " + what + " (see torin-log --help)\n";
    });
    app.set_version_flag("--version", "torin-log " TORIN_VERSION);
    // Requires exactly one command, so just one of the branches after the parse runs.
    app.require_subcommand(1);

    // Each command has a query or options object of its own, so equal option names such as --json
    // do not share a value.
    ErrorQuery count_query;
    CLI::App* count = app.add_subcommand(
        "count", "Counts the system error records that match, as \"GetLogCount\" does");
    AddErrorKeys(count, &count_query);

    ErrorQuery show_query;
    CLI::App* show = app.add_subcommand(
        "show",
        "Shows the matching system error records as \"GetLogByIndex\" answers them, or the "
        "business error records");
    AddErrorKeys(show, &show_query);
    show->add_option("--biz-errno", show_query.biz_errno,
                     "business errors' \"Biz errno\" (0: any; lists business errors)");
    std::string show_kind;
    // The option is kept because its count tells whether --kind was given, which changes the
    // default ChooseErrorKinds picks.
    CLI::Option* kind_option =
        show->add_option("--kind", show_kind,
                         "sys_error (default), biz_error (the default with --biz-errno) or all")
            ->check(CLI::IsMember({"sys_error", "biz_error", "all"}));
    AddRawFlag(show, &show_query.raw);
    show->add_option("--packet-out", show_query.packet_out,
                     "write the packets one after another to this file instead of in hex");

    EventQuery event_query;
    std::vector<std::string> levels;
    std::string since, until;
    int32_t id = 0;
    CLI::App* events = app.add_subcommand(
        "events",
        "Shows the events and business exceptions of .log, .err, .warning and .bizx files");
    // One value a --level: the paths after it stay paths.
    events->add_option("--level", levels, "a level by name or number 0-6 (repeat for several)")
        ->allow_extra_args(false);
    // Kept so that `--id 0` can be told from no --id at all; the value of `id` is 0 in both cases.
    CLI::Option* id_option = events->add_option("--id", id, "the event number");
    events->add_option("--since", since, "records at or after YYYY-MM-DD[ hh:mm[:ss]]");
    events->add_option("--until", until, "records before YYYY-MM-DD[ hh:mm[:ss]]");
    events->add_flag("--json", event_query.json, "one JSON object per line");
    AddRawFlag(events, &event_query.raw);
    events->add_option("paths", event_query.operands,
                       "log directories (their .log and .bizx files) or files; default: log");

    FollowOptions follow_options;
    CLI::App* follow = app.add_subcommand(
        "follow", "Prints records as they are written, across rollovers, until interrupted");
    // Has to be added before --packets, whose needs() looks the option up by name and throws when
    // it is not there yet.
    follow->add_flag("--json", follow_options.json, "one JSON object per line");
    AddRawFlag(follow, &follow_options.raw);
    follow
        ->add_flag("--packets", follow_options.packets,
                   "with --json: error records' packets and texts' bytes in base64")
        ->needs("--json");
    follow->add_flag("--from-start", follow_options.from_start,
                     "print the records already in the files first");
    follow
        ->add_option("--interval", follow_options.interval_ms,
                     "milliseconds between looks at the directory where it cannot be watched "
                     "(default 100)")
        ->check(CLI::Range(1, 60000));
    follow->add_option("path", follow_options.path, "the log directory, or one log file")
        ->required();

    StatsOptions stats_options;
    // Read only if their options were given; the zeros themselves mean nothing.
    uint32_t piece_count = 0, max_file_size = 0;
    CLI::App* stats = app.add_subcommand("stats", "Sums up a log directory and its retention");
    stats->add_flag("--json", stats_options.json, "one JSON object");
    CLI::Option* piece_count_option = stats->add_option(
        "--piece-count", piece_count, "pieces kept per kind (default: the pieces present)");
    CLI::Option* max_file_size_option =
        stats->add_option("--max-file-size", max_file_size,
                          "the plug-in's max_file_size in megabytes (default: from the pieces)");
    stats
        ->add_option("--rate-minutes", stats_options.rate_minutes,
                     "the write rate is taken over this many last minutes (default 60)")
        ->check(CLI::PositiveNumber);
    stats->add_option("path", stats_options.path, "the log directory, or one log file")->required();

    // Comes after the last add_subcommand, because it compares with the declared names, and before
    // the parse, so that its suggestion replaces the parser's own message.
    if (ReportUnknownCommand(app, argc, argv)) return kExitError;
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // Help and version requests also arrive as exceptions, with status 0. exit() prints the
        // text or the error message, and every nonzero CLI11 code becomes kExitError, to keep to
        // the exit statuses the help promises.
        int status = app.exit(error);
        return FinishStandardOutput(status == 0 ? 0 : kExitError);
    }

    int status = kExitError;
    if (*count) status = RunCount(count_query);
    if (*show) {
        // Runs after the parse because the kind depends on which keys were given. A refusal has
        // already been reported.
        if (!ChooseErrorKinds(show_kind, kind_option->count() > 0, &show_query)) return kExitError;
        status = RunShow(show_query);
    }
    if (*events) {
        Diagnostics diagnostics;
        for (const std::string& level : levels) {
            // Names and numbers both become a level number here. The first unknown level ends the
            // program before any file is read.
            std::optional<int32_t> read = ReadLevel(level);
            if (!read) {
                diagnostics.Error("--level: no level \"" + level +
                                  "\" (Debug Event Warning Error Crushed ImportantEvent Unknown, "
                                  "or 0 to 6)");
                return kExitError;
            }
            event_query.levels.push_back(*read);
        }
        // Tests whether the option was given, not its value.
        if (*id_option) event_query.id = id;
        // Handles both bounds alike: the tuples hold pointers, so `*bound` writes into
        // event_query. An empty text leaves the bound unset, which covers both a missing option
        // and `--since ""`.
        for (auto [text, bound, name] : {std::tuple{&since, &event_query.since, "--since"},
                                         std::tuple{&until, &event_query.until, "--until"}}) {
            if (text->empty()) continue;
            *bound = ReadTime(*text);
            if (!*bound) {
                diagnostics.Error(std::string(name) + ": \"" + *text +
                                  "\" is no time (YYYY-MM-DD[ hh:mm[:ss]])");
                return kExitError;
            }
        }
        status = RunEvents(event_query);
    }
    if (*follow) status = RunFollow(follow_options);
    if (*stats) {
        // Copied only when given, so an explicit 0 reaches RunStats as a value while a missing
        // option leaves the field's default.
        if (*piece_count_option) stats_options.piece_count = piece_count;
        if (*max_file_size_option) stats_options.max_file_size_mb = max_file_size;
        status = RunStats(stats_options);
    }
    // The command's status goes through here last, so the end of standard output is dealt with
    // before the process exits.
    return FinishStandardOutput(status);
}
