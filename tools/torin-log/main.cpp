// torin-log: reads the files of a torin_log directory, with or without a
// running host, through the service's own reader code (see --help).
#include <CLI/CLI.hpp>
#include <iostream>

#include "diagnostics.h"
#include "error_commands.h"
#include "event_commands.h"
#include "follow_command.h"
#include "stats_command.h"

namespace {

using namespace torin_log_tool;

void AddErrorKeys(CLI::App* command, ErrorQuery* query) {
    command->add_option("--fun", query->function_id, "the records' \"Function ID\" (0: any)");
    command->add_option("--biz-errno", query->err_no, "the records' \"Error no.\" (0: any)");
    command->add_option("--sys-errno", query->sys_err_no, "the records' \"System errno\" (0: any)");
    command->add_flag("--json", query->json, "one JSON object per line");
    command->add_option("paths", query->operands,
                        "log directories (their .biz files) or files; default: log");
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "torin-log: count, show, follow and sum up the records of torin_log files.\n"
        "Exit status: 0 records found, 1 none, 2 an error (reported on standard error)."};
    app.require_subcommand(1);

    ErrorQuery count_query;
    CLI::App* count = app.add_subcommand(
        "count", "Counts the system error records that match, as \"GetLogCount\" does");
    AddErrorKeys(count, &count_query);

    ErrorQuery show_query;
    CLI::App* show = app.add_subcommand(
        "show", "Shows the matching system error records as \"GetLogByIndex\" answers them");
    AddErrorKeys(show, &show_query);
    show->add_option("--packet-out", show_query.packet_out,
                     "write the packets one after another to this file instead of in hex");

    EventQuery event_query;
    std::vector<std::string> levels;
    std::string since, until;
    int32_t id = 0;
    CLI::App* events = app.add_subcommand("events", "Shows the event records of .log files");
    events->add_option("--level", levels, "a level by name or number 0-6 (repeat for several)");
    CLI::Option* id_option = events->add_option("--id", id, "the event number");
    events->add_option("--since", since, "records at or after YYYY-MM-DD[ hh:mm[:ss]]");
    events->add_option("--until", until, "records before YYYY-MM-DD[ hh:mm[:ss]]");
    events->add_flag("--json", event_query.json, "one JSON object per line");
    events->add_option("paths", event_query.operands,
                       "log directories (their .log files) or files; default: log");

    FollowOptions follow_options;
    CLI::App* follow = app.add_subcommand(
        "follow", "Prints records as they are written, across rollovers, until interrupted");
    follow->add_flag("--json", follow_options.json, "one JSON object per line");
    follow
        ->add_flag("--packets", follow_options.packets,
                   "with --json: error records' packets and texts' bytes in base64")
        ->needs("--json");
    follow->add_flag("--from-start", follow_options.from_start,
                     "print the records already in the files first");
    follow
        ->add_option("--interval", follow_options.interval_ms,
                     "milliseconds between looks at the directory (default 100)")
        ->check(CLI::Range(1, 60000));
    follow->add_option("directory", follow_options.directory, "the log directory")->required();

    StatsOptions stats_options;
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
    stats->add_option("directory", stats_options.directory, "the log directory")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        int status = app.exit(error);
        return status == 0 ? 0 : kExitError;
    }

    if (*count) return RunCount(count_query);
    if (*show) return RunShow(show_query);
    if (*events) {
        Diagnostics diagnostics;
        for (const std::string& level : levels) {
            std::optional<int32_t> read = ReadLevel(level);
            if (!read) {
                diagnostics.Error("--level: no level \"" + level +
                                  "\" (Debug Event Warning Error Crushed ImportantEvent Unknown, "
                                  "or 0 to 6)");
                return kExitError;
            }
            event_query.levels.push_back(*read);
        }
        if (*id_option) event_query.id = id;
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
        return RunEvents(event_query);
    }
    if (*follow) return RunFollow(follow_options);
    if (*stats) {
        if (*piece_count_option) stats_options.piece_count = piece_count;
        if (*max_file_size_option) stats_options.max_file_size_mb = max_file_size;
        return RunStats(stats_options);
    }
    return kExitError;
}
