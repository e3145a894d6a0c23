/*
 * Carries a run from the plug-in to an exit status. The first RunHostSession only loads the
 * plug-in and passes it to the second, which reads the configuration, starts the service and runs
 * the script. An unusable plug-in or configuration ends the run before the service starts.
 */
#include "host_session.h"

#include "commands.h"
#include "plugin_loader.h"
#include "script_runner.h"
#include "service_setup.h"

namespace torin_host {

int RunHostSession(const SessionSettings& settings, std::istream& script,
                   const std::string& script_name, std::ostream& out, std::ostream& errors) {
    LogPlugin plugin;
    std::string error;
    if (!LoadLogPlugin(settings.plugin_path, &plugin, &error)) {
        errors << "torin-host: " << error << "\n";
        return kExitUnusable;
    }
    return RunHostSession(plugin, settings, script, script_name, out, errors);
}

int RunHostSession(const LogPlugin& plugin, const SessionSettings& settings, std::istream& script,
                   const std::string& script_name, std::ostream& out, std::ostream& errors) {
    std::string error;
    ConfigNode* root = LoadHostConfiguration(settings.config_path, &error);
    if (root == nullptr) {
        errors << "torin-host: " << error << "\n";
        return kExitUnusable;
    }
    out << "plug-in: " << plugin.path << "\n";
    DescribeServices(plugin, out);
    out << "configuration: " << settings.config_path << "\n";
    StartService(plugin, root, settings.send_start, out);
    // Read after the service read it, from the same working directory; when
    // it cannot be read, eventf says so where it needs it.
    EventFormats formats;
    // The result is ignored on purpose: on failure loaded() stays false, and PrepareEventfWrite
    // refuses values with its own message.
    formats.Load(root, &error);

    // The context only borrows these objects, so it must not outlive this call.
    CommandContext context{&plugin, &formats, &out};
    int bad_lines = RunScript(context, script, script_name, errors);
    // Flushed before the summary goes to `errors`, so that the answers come first when both
    // streams end on one terminal.
    out.flush();
    if (bad_lines == 0) return kExitOk;
    errors << "torin-host: " << bad_lines << (bad_lines == 1 ? " bad line" : " bad lines") << " in "
           << script_name << "\n";
    return kExitScriptErrors;
}

}  // namespace torin_host
