/*
 * Runs the whole check: it parses the host configuration, lets CheckHostConfiguration judge it and
 * name the catalogue, then finds, parses and checks that catalogue. An empty configuration path
 * selects the embedded example pair instead of files. One CheckReport collects the findings of
 * each stage, and its counts give both the closing summary and the exit status. A configuration
 * that cannot be parsed ends the work early, since there is no catalogue reference to follow.
 */
#include "configuration_check.h"

#include <cstdlib>
#include <filesystem>

#include "catalogue_check.h"
#include "check_report.h"
#include "config/catalogue_path.h"
#include "embedded_examples.h"
#include "host_configuration_check.h"
#include "lined_document.h"

namespace torin_host {

namespace {

// The size is passed along, so the embedded bytes need no terminating zero.
std::string EmbeddedText(const unsigned char* bytes, size_t size) {
    return std::string(reinterpret_cast<const char*>(bytes), size);
}

std::string Plural(int count, const char* word) {
    return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// Why a catalogue path found nothing, and where the catalogue may be.
std::string MissingCatalogueText(const std::string& path, const CatalogueReference& reference,
                                 const std::string& config_path) {
    namespace fs = std::filesystem;
    // The overloads taking an error_code do not throw on file system errors, so a vanished working
    // directory gives an empty path in the message instead of ending the check.
    std::error_code failure;
    std::string text = "the catalogue \"" + path + "\" (" +
                       (reference.given ? "cfgfile=\"" + reference.value + "\""
                                        : std::string("the default, no cfgfile")) +
                       ") cannot be found from the working directory " +
                       fs::current_path(failure).string() +
                       ": the service reports \"LOAD XML FAILED.FILE:[" + path +
                       "]\" and writes every event as undefined";
    if (fs::path(path).is_relative()) {
        text += "; cfgfile is read from the working directory";
        // rfind with position 0 looks at the first character alone, so the condition holds unless
        // the value starts with '$'.
        if (std::getenv("TORIN_HOME") != nullptr && reference.value.rfind('$', 0) != 0)
            text += " after TORIN_HOME's bin/";
        const fs::path beside = fs::path(config_path).parent_path() / fs::path(path).filename();
        if (!fs::path(config_path).parent_path().empty() && fs::is_regular_file(beside, failure)) {
            text += "; " + beside.string() + " lies beside the configuration";
        }
    }
    return text;
}

}  // namespace

int RunConfigurationCheck(const std::string& config_path, std::ostream& out) {
    namespace fs = std::filesystem;
    const bool built_in = config_path.empty();
    const std::string config_name =
        built_in ? std::string("(built-in) ") + kExampleHostConfigName : config_path;
    CheckReport report(out);
    LinedDocument configuration;
    std::error_code failure;
    // A directory gets its own message before Load is tried. If the query itself fails,
    // is_directory gives false and Load reports the problem.
    if (!built_in && fs::is_directory(config_path, failure)) {
        report.Fail(config_name, 0, "the configuration is a directory");
    } else if (!(built_in
                     ? configuration.Parse(EmbeddedText(kExampleHostConfig, kExampleHostConfigSize))
                     : configuration.Load(config_path))) {
        report.Fail(config_name, configuration.error_line(),
                    "the configuration " + configuration.error());
    }
    std::string catalogue_name;
    // Tests for errors from reading the configuration; those CheckHostConfiguration adds later do
    // not stop the catalogue from being checked.
    if (report.errors() == 0) {
        const CatalogueReference reference =
            CheckHostConfiguration(configuration, config_name, &report);
        LinedDocument catalogue;
        if (built_in) {
            catalogue_name = std::string("(built-in) ") + kExampleCatalogueName;
            if (catalogue.Parse(EmbeddedText(kExampleCatalogue, kExampleCatalogueSize)))
                CheckCatalogue(catalogue, catalogue_name, &report);
        } else {
            // An absent cfgfile is passed as null and an empty one as "", which keeps the two
            // cases distinct for ComposeCataloguePath.
            char path[torin_log::kPathCapacity];
            torin_log::ComposeCataloguePath(reference.given ? reference.value.c_str() : nullptr,
                                            path, sizeof(path));
            catalogue_name = path;
            if (!fs::is_regular_file(catalogue_name, failure)) {
                // Reported against the configuration at the reference's line, because the path
                // comes from there; a catalogue that exists but cannot be loaded is reported under
                // its own name and line.
                report.Fail(config_name, reference.line,
                            MissingCatalogueText(catalogue_name, reference, config_path));
            } else if (!catalogue.Load(catalogue_name)) {
                report.Fail(catalogue_name, catalogue.error_line(),
                            "the catalogue " + catalogue.error() +
                                ": the service reports \"LOAD XML FAILED.FILE:[" + catalogue_name +
                                "]\" and writes every event as undefined");
            } else {
                CheckCatalogue(catalogue, catalogue_name, &report);
            }
        }
    }
    // Written after failures too. The catalogue name is still empty when the configuration could
    // not be read, and is then left out.
    out << "checked " << config_name << (catalogue_name.empty() ? "" : " and " + catalogue_name)
        << ": " << Plural(report.warnings(), "warning") << ", " << Plural(report.errors(), "error")
        << "\n";
    return report.ExitStatus();
}

}  // namespace torin_host
