// torin-host: the example host of the log plug-in (see PrintUsage).
#include <filesystem>
#include <fstream>
#include <iostream>

#include "command_line.h"
#include "configuration_check.h"
#include "default_run.h"
#include "host_session.h"
#include "plugin_loader.h"

// The options are tried in a fixed order and the first that applies ends the program, so --check
// returns before a plug-in path is worked out. Without a configuration the built-in example runs,
// and a script option is not looked at.
int main(int argc, char** argv) {
    using namespace torin_host;
    HostOptions options;
    std::string error;
    if (!ParseCommandLine(argc, argv, &options, &error)) {
        std::cerr << "torin-host: " << error << " (see torin-host --help)\n";
        return kExitUnusable;
    }
    if (options.version) {
        std::cout << "torin-host " TORIN_VERSION "\n";
        return kExitOk;
    }
    if (options.help) {
        PrintUsage(std::cout);
        return kExitOk;
    }
    if (options.check) return RunConfigurationCheck(options.config, std::cout);
    // Filled by position: the values must follow the order of the fields in SessionSettings.
    SessionSettings settings{options.plugin.empty() ? DefaultPluginPath() : options.plugin,
                             options.config, options.send_start};
    if (settings.config_path.empty()) return RunDefault(settings.plugin_path, std::cout, std::cerr);

    if (options.script.empty() || options.script == "-") {
        return RunHostSession(settings, std::cin, "stdin", std::cout, std::cerr);
    }
    std::error_code failure;
    // Tested before opening, because on some platforms a directory opens as a stream without an
    // error and only reading from it fails.
    if (std::filesystem::is_directory(options.script, failure)) {
        std::cerr << "torin-host: the script " << options.script << " is a directory\n";
        return kExitUnusable;
    }
    std::ifstream script(options.script);
    if (!script.is_open()) {
        std::cerr << "torin-host: cannot read the script " << options.script << "\n";
        return kExitUnusable;
    }
    return RunHostSession(settings, script, options.script, std::cout, std::cerr);
}
