/*
 * Walks a parsed host configuration and reports to a CheckReport the names, values and sections
 * the service would skip or read otherwise than written. Run takes the first "plugin" and the
 * first "pub" found at any depth and checks each from its own element downwards. The catalogue
 * reference is created in Run, passed by pointer through CheckPlugin to CheckArgs, and keeps its
 * defaults when no "args" is reached. A missing "pub" or "AppInfo" is reported as a failure, every
 * other finding as a warning.
 */
#include "host_configuration_check.h"

#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include "argument_values.h"
#include "name_suggestion.h"

namespace torin_host {

namespace {

// These lists serve twice: Known tests a written name against them exactly, and UnknownNameText
// draws its suggestion from the same list.
const std::vector<std::string> kPluginChildren = {"args", "filter"};
const std::vector<std::string> kFilterAttributes = {"sid", "fid", "mode"};
const std::vector<std::string> kPubChildren = {"Args", "AppInfo"};
const std::vector<std::string> kPubArgsAttributes = {"Exe", "f", "i"};
// CheckPub also goes through this list to find absent attributes, so a name added here becomes an
// expected one, not just an accepted one.
const std::vector<std::string> kAppInfoAttributes = {"AppName", "SvrName", "AppID", "SvrID"};

// The comparison is exact, letter case included: "FID" is unknown even though "fid" is listed, and
// the suggestion, which ignores case, then offers "fid".
bool Known(const std::vector<std::string>& names, const char* name) {
    for (const std::string& known : names) {
        if (known == name) return true;
    }
    return false;
}

pugi::xpath_node_set Named(const pugi::xml_node& root, const char* name);

// Serves one Run for one document: filter_lines_ is filled along the way and not cleared, so a
// second Run on the same object would report each "fid" as a repeat.
class ConfigurationCheck {
  public:
    ConfigurationCheck(const LinedDocument& document, const std::string& file, CheckReport* report)
        : document_(document), file_(file), report_(report) {}

    CatalogueReference Run();

  private:
    pugi::xml_node FirstNamed(const char* name) const;
    void ReportLaterSections(const char* name, const pugi::xml_node& first);
    void CheckAttributes(const pugi::xml_node& node, const std::vector<std::string>& known,
                         const char* what);
    void CheckNoChildren(const pugi::xml_node& node);
    void CheckPlugin(const pugi::xml_node& plugin, CatalogueReference* catalogue);
    void CheckArgs(const pugi::xml_node& args, CatalogueReference* catalogue);
    void CheckLogDirectory(const pugi::xml_node& args, const std::string& value);
    void CheckFilter(const pugi::xml_node& filter);
    void CheckPub(const pugi::xml_node& pub);

    void Warn(int line, const std::string& text) { report_->Warn(file_, line, text); }
    void Fail(int line, const std::string& text) { report_->Fail(file_, line, text); }

    // The document, the file name and the report belong to the caller and must outlive this
    // object.
    const LinedDocument& document_;
    const std::string& file_;
    CheckReport* report_;
    std::map<std::string, int> filter_lines_;  // fid -> line of its first filter
};

// The elements of the name in document order, the root included: the first
// is the one torin-host hands over.
pugi::xpath_node_set Named(const pugi::xml_node& root, const char* name) {
    // The name becomes part of the XPath expression as it stands, so it must be a plain element
    // name, as the literals "plugin" and "pub" are.
    pugi::xpath_node_set found =
        root.select_nodes((std::string("descendant-or-self::") + name).c_str());
    // A selected set has no promised order until it is sorted; with document order,
    // ReportLaterSections lists the repeats from top to bottom.
    found.sort();
    return found;
}

pugi::xml_node ConfigurationCheck::FirstNamed(const char* name) const {
    const pugi::xpath_node_set found = Named(document_.root(), name);
    // A null node stands for "not found"; it tests false, which is how Run recognises a missing
    // section.
    return found.empty() ? pugi::xml_node() : found.first().node();
}

void ConfigurationCheck::ReportLaterSections(const char* name, const pugi::xml_node& first) {
    for (const pugi::xpath_node& found : Named(document_.root(), name)) {
        // Nodes are compared by identity, not by content, so an exact copy of the first section is
        // still reported, as is one nested inside it.
        if (found.node() == first) continue;
        Warn(document_.LineOf(found.node()),
             std::string("another \"") + name + "\" element: only the first one, at line " +
                 std::to_string(document_.LineOf(first)) + ", is handed to the service");
    }
}

void ConfigurationCheck::CheckAttributes(const pugi::xml_node& node,
                                         const std::vector<std::string>& known, const char* what) {
    for (const pugi::xml_attribute& attribute : node.attributes()) {
        if (!Known(known, attribute.name())) {
            Warn(document_.LineOf(node, attribute.name()),
                 UnknownNameText(what, attribute.name(), known));
        }
    }
}

void ConfigurationCheck::CheckNoChildren(const pugi::xml_node& node) {
    for (const pugi::xml_node& child : node.children()) {
        // Text between tags is a child node as well; only elements count as something the service
        // leaves unread.
        if (child.type() != pugi::node_element) continue;
        Warn(document_.LineOf(child), std::string("element \"") + child.name() + "\" inside \"" +
                                          node.name() + "\" is not read");
    }
}

CatalogueReference ConfigurationCheck::Run() {
    CatalogueReference catalogue;
    const pugi::xml_node plugin = FirstNamed("plugin");
    if (!plugin) {
        Warn(0,
             "no \"plugin\" element: every argument keeps its default (catalogue log.xml, "
             "files by date without a size limit)");
    } else {
        ReportLaterSections("plugin", plugin);
        CheckPlugin(plugin, &catalogue);
    }
    const pugi::xml_node pub = FirstNamed("pub");
    if (!pub) {
        Fail(0,
             "no \"pub\" element: the service gets no application name, and the log files "
             "are named without one (such as 2017-01-12-.log)");
    } else {
        ReportLaterSections("pub", pub);
        CheckPub(pub);
    }
    return catalogue;
}

void ConfigurationCheck::CheckPlugin(const pugi::xml_node& plugin, CatalogueReference* catalogue) {
    // Looked up before the loop so that a filter met too early can be told from one in a "plugin"
    // without any "args". For the children filter, args, filter, the first filter is met while
    // args_seen is false and is reported as misplaced; the second comes after args_seen is set and
    // goes to CheckFilter.
    const pugi::xml_node args = plugin.child("args");
    bool args_seen = false;
    for (const pugi::xml_node& child : plugin.children()) {
        if (child.type() != pugi::node_element) continue;
        const int line = document_.LineOf(child);
        if (std::strcmp(child.name(), "args") == 0) {
            if (args_seen) Warn(line, "another \"args\" element: only the first one is read");
            args_seen = true;
        } else if (std::strcmp(child.name(), "filter") == 0) {
            // The filters are read from the elements after <args>.
            if (!args)
                Warn(line, "\"filter\" in a \"plugin\" element without \"args\" is not read");
            else if (!args_seen)
                Warn(line, "\"filter\" before \"args\" is not read: filters follow \"args\"");
            else
                CheckFilter(child);
        } else {
            Warn(line, UnknownNameText("element", child.name(), kPluginChildren));
        }
    }
    if (!args) {
        Warn(document_.LineOf(plugin),
             "\"plugin\" has no \"args\" element: every argument keeps its default");
        return;
    }
    // A fallback position for findings about the catalogue: CheckArgs replaces it with the line of
    // "cfgfile" when that attribute is present.
    catalogue->line = document_.LineOf(args);
    CheckArgs(args, catalogue);
}

void ConfigurationCheck::CheckArgs(const pugi::xml_node& args, CatalogueReference* catalogue) {
    CheckAttributes(args, ArgumentNames(), "argument");
    CheckNoChildren(args);
    for (const pugi::xml_attribute& attribute : args.attributes()) {
        const std::string name = attribute.name();
        const std::string value = attribute.value();
        const int line = document_.LineOf(args, attribute.name());
        // One value can have several mistakes, and each gets its own warning on the attribute's
        // line.
        for (const std::string& mistake : ArgumentValueMistakes(name, value)) Warn(line, mistake);
        if (name == "cfgfile") {
            // An empty "cfgfile" counts as not given, yet the line still moves to the attribute,
            // so a later message can point at it.
            catalogue->given = !value.empty();
            catalogue->value = value;
            catalogue->line = line;
        } else if (name == "log_dir") {
            CheckLogDirectory(args, value);
        }
    }
}

// The service creates the log directory itself, but not its parents.
void ConfigurationCheck::CheckLogDirectory(const pugi::xml_node& args, const std::string& value) {
    if (value.empty()) return;
    std::filesystem::path directory(value);
    // The overloads taking an error code do not throw on a path that cannot be examined; they
    // return false, and the check goes on to its next test.
    std::error_code failure;
    if (std::filesystem::is_directory(directory, failure)) return;
    if (std::filesystem::exists(directory, failure)) {
        Warn(document_.LineOf(args, "log_dir"),
             "log_dir=\"" + value + "\" is not a directory: no log file can be opened");
        return;
    }
    // For "out/log" the parent is "out", which must exist already. For plain "log" the parent is
    // empty, meaning the working directory itself, and nothing is reported. Normalising first
    // removes "." and ".." steps, so "a/../out/log" is judged by "out" as well.
    std::filesystem::path parent = directory.lexically_normal().parent_path();
    if (parent.empty() || std::filesystem::is_directory(parent, failure)) return;
    Warn(document_.LineOf(args, "log_dir"),
         "log_dir=\"" + value + "\": its parent " + parent.string() +
             " does not exist from the working directory, and the service creates only the "
             "last directory");
}

void ConfigurationCheck::CheckFilter(const pugi::xml_node& filter) {
    CheckAttributes(filter, kFilterAttributes, "attribute of \"filter\"");
    CheckNoChildren(filter);
    const int line = document_.LineOf(filter);
    const pugi::xml_attribute fid = filter.attribute("fid");
    if (!fid) {
        Warn(line, "\"filter\" has no \"fid\": no component registers a filter under it");
    } else {
        const auto [first, inserted] = filter_lines_.emplace(fid.value(), line);
        if (!inserted) {
            Warn(line, std::string("fid=\"") + fid.value() + "\" again: the filter at line " +
                           std::to_string(first->second) + " is the one used");
        }
    }
    // The attribute is optional: only a value that is written gets checked, and its absence is no
    // finding.
    const pugi::xml_attribute mode = filter.attribute("mode");
    if (mode) {
        const std::string mistake = DecimalTextMistake(mode.value());
        if (!mistake.empty()) {
            Warn(document_.LineOf(filter, "mode"),
                 std::string("mode=\"") + mode.value() + "\" " + mistake);
        }
    }
}

void ConfigurationCheck::CheckPub(const pugi::xml_node& pub) {
    for (const pugi::xml_node& child : pub.children()) {
        if (child.type() != pugi::node_element || Known(kPubChildren, child.name())) continue;
        Warn(document_.LineOf(child), UnknownNameText("element", child.name(), kPubChildren));
    }
    // "Args" may be missing without a finding, unlike "AppInfo" below, whose absence is a failure
    // and ends the check of this section.
    const pugi::xml_node args = pub.child("Args");
    if (args) {
        CheckAttributes(args, kPubArgsAttributes, "attribute of \"Args\"");
        CheckNoChildren(args);
    }
    const pugi::xml_node info = pub.child("AppInfo");
    if (!info) {
        Fail(document_.LineOf(pub),
             "\"pub\" has no \"AppInfo\" element: the service refuses the section (\"PUB CONFIG "
             "ERROR: READ CO_APP_INFO FAILED.\") and names no file after the application");
        return;
    }
    CheckAttributes(info, kAppInfoAttributes, "attribute of \"AppInfo\"");
    CheckNoChildren(info);
    // Only presence is tested: an attribute written with an empty value passes without a warning.
    for (const std::string& name : kAppInfoAttributes) {
        if (!info.attribute(name.c_str())) {
            Warn(document_.LineOf(info),
                 "\"AppInfo\" has no \"" + name + "\": its part of the application name is empty");
        }
    }
}

}  // namespace

// The checker lives only for this one expression, so its references last long enough and the
// filter lines of one document do not carry over into the next.
CatalogueReference CheckHostConfiguration(const LinedDocument& document, const std::string& file,
                                          CheckReport* report) {
    return ConfigurationCheck(document, file, report).Run();
}

}  // namespace torin_host
