/*
 * Sets up and runs a complete session that needs no input from the user. RunDefault loads the
 * plug-in, creates a fresh directory, fills it with the embedded files, makes it the current
 * directory and hands the script text to RunHostSession. The order matters, because the session
 * opens its files by relative name. A setup step that fails prints one line and returns
 * kExitUnusable. The change of directory and the removal of TORIN_HOME affect the whole process
 * and are not undone.
 */
#include "default_run.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "embedded_examples.h"
#include "host_platform.h"
#include "host_session.h"

namespace torin_host {

namespace {

namespace fs = std::filesystem;

// The raw string ends at the first closing parenthesis followed by a double quote, so no script
// line may contain that pair. The order of the lines counts: the first events come before "start"
// on purpose, and the show commands need the records written above them.
constexpr char kScript[] = R"(# The built-in example of torin-host.
echo '--- catalogue events before the start notification'
eventf Startup.Init 1000 mode fast        # level 0, below default_level 1: dropped
eventf Startup.Init 1001 4 ready          # WriteEvent with printf-style values
start                                     # OnEvent(1, 0, 0): the second row counts from now on
echo '--- catalogue events'
event Gateway.Call 2001 bank-a 1250       # WriteEventText; a Warning, copied to .warning
eventf Settle.Order 3001 A-1001 42        # an Error, copied to .err
event Db.Commit 3002 'UPDATE orders' -911
eventf Worker.Run 4001 7 0x86
eventf Settle.Close 5001 1280 2017-01-12
eventf Gateway.Read 6001 0x1f peer-b
eventf Probe 9000 1                       # level 9 in the catalogue: Unknown
eventf Startup.Init 7777                  # no such event: the short record
echo '--- errors and exceptions'
syserror function_id=100 location=Store.Save err_no=7 err_info='cannot save order' sys_err_no=28 sys_err_info='No space left on device' packet=0a0b0c0d0e
bizerror company_errid=C042 location=Pay.Card error_code=E17 biz_errno=17 biz_errinfo='card refused' biz_errextinfo='limit 500' plat_code=P1 plat_info=declined function_id=200 packet=cafe0001
syserror-data function_id=101 location=Load.Read err_no=2 err_info=$'file\nmissing' sys_err_no=2 sys_err_info=ENOENT packet=00ff
bizex level=3 location=Pay.Check err_no=31 err_info='limit exceeded' sys_err_no=0 sys_err_info=none function_id=300
bizex level=1 location=Pay.Check err_no=32 err_info='below bizlog_level' function_id=300
echo '--- the six management commands'
request GetFuncList
request SetLevel level=9
request SetLevel level=2
request GetLogInfo
request GetLogCount fun=0 business_error=0 system_error=0
request GetLogByIndex fun=0 business_error=0 system_error=0 index=0
request GetLogByIndex fun=0 business_error=0 system_error=0 index=1
request GetLogCount fun=100
request GetBizLogs
echo '--- what the service wrote'
show log
show err
show warning
show biz
show bin
show bizx
echo '--- a load of 4 threads x 2500 Warning events'
load 4 2500 event Pool.Watch 2002 95 100
request GetLogInfo
files
)";

// Binary mode keeps the embedded bytes unchanged on Windows too. If the file cannot be opened, the
// stream is already in a failed state, the write does nothing and the result is false.
bool WriteBytes(const fs::path& path, const unsigned char* bytes, std::size_t size) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    return out.good();
}

// Leaves the new path in *directory. The error_code overloads report failures as values, so file
// system errors reach the caller through *error and not as exceptions.
bool MakeWorkingDirectory(fs::path* directory, std::string* error) {
    std::error_code failure;
    fs::path base = fs::temp_directory_path(failure);
    if (failure) {
        *error = "no temporary directory: " + failure.message();
        return false;
    }
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::ostringstream name;
        // Keeps 24 random bits, written as up to six hex digits without padding: 0x00ab12 gives
        // "torin-host-ab12".
        name << "torin-host-" << std::hex << (random() & 0xFFFFFF);
        *directory = base / name.str();
        if (fs::create_directory(*directory, failure)) return true;
        // A name that is already taken makes create_directory return false without an error, and
        // the loop tries another one. A real error, such as a missing permission, would come back
        // under every name, so it ends the loop at once.
        if (failure) break;
    }
    *error =
        "cannot create a directory in " + base.string() + (failure ? ": " + failure.message() : "");
    return false;
}

}  // namespace

int RunDefault(const std::string& plugin_path, std::ostream& out, std::ostream& errors) {
    fs::path directory;
    std::string error;
    std::error_code failure;
    // The plug-in first: a run that cannot start leaves no directory behind.
    LogPlugin plugin;
    // Loading before the change of directory also means that a relative plugin_path is looked up
    // from where the program was started.
    if (!LoadLogPlugin(plugin_path, &plugin, &error)) {
        errors << "torin-host: " << error << "\n";
        return kExitUnusable;
    }
    if (!MakeWorkingDirectory(&directory, &error)) {
        errors << "torin-host: " << error << "\n";
        return kExitUnusable;
    }
    if (!WriteBytes(directory / kExampleHostConfigName, kExampleHostConfig,
                    kExampleHostConfigSize) ||
        !WriteBytes(directory / kExampleCatalogueName, kExampleCatalogue, kExampleCatalogueSize)) {
        errors << "torin-host: cannot write the example files into " << directory.string() << "\n";
        return kExitUnusable;
    }
    // The configuration is passed on below by its bare name, so it is found only once the process
    // is inside the directory.
    fs::current_path(directory, failure);
    if (failure) {
        errors << "torin-host: cannot enter " << directory.string() << ": " << failure.message()
               << "\n";
        return kExitUnusable;
    }
    // The example's catalogue is the one written here, not one under TORIN_HOME.
    if (std::getenv("TORIN_HOME") != nullptr) {
        out << "(TORIN_HOME is not used by the built-in example)\n";
        // This has to come before the session, which calls CataloguePath: with TORIN_HOME=/opt/t a
        // plain catalogue name would be looked for in /opt/t/bin/.
        UnsetEnvironmentVariable("TORIN_HOME");
    }
    out << "working directory: " << directory.string() << "\n";

    std::istringstream script(kScript);
    // The last value is send_start. It is false because the script has its own "start" line after
    // its first events; a notification sent earlier would spoil that part of the example.
    SessionSettings settings{plugin_path, kExampleHostConfigName, false};
    // The overload that takes a loaded plug-in is used, so nothing is loaded a second time from
    // the new directory.
    int status = RunHostSession(plugin, settings, script, "the built-in example", out, errors);
    // ProgramDirectory ends in a separator or is empty, so the program name can follow directly;
    // when it is empty, the printed command relies on the shell's search path. The hint appears
    // whatever the status is.
    out << "The files stay in " << directory.string() << ". To run your own script there:\n"
        << "  cd " << directory.string() << " && " << ProgramDirectory() << "torin-host --config "
        << kExampleHostConfigName << " SCRIPT\n";
    return status;
}

}  // namespace torin_host
