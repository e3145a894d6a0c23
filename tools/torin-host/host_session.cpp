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
    ConfigNode* root = LoadHostConfiguration(settings.config_path, &error);
    if (root == nullptr) {
        errors << "torin-host: " << error << "\n";
        return kExitUnusable;
    }
    out << "plug-in: " << plugin.path << "\n";
    DescribeServices(plugin, out);
    out << "configuration: " << settings.config_path << "\n";
    StartService(plugin, root, settings.send_start, out);

    CommandContext context{&plugin, &out};
    int bad_lines = RunScript(context, script, script_name, errors);
    out.flush();
    if (bad_lines == 0) return kExitOk;
    errors << "torin-host: " << bad_lines << (bad_lines == 1 ? " bad line" : " bad lines") << " in "
           << script_name << "\n";
    return kExitScriptErrors;
}

}  // namespace torin_host
