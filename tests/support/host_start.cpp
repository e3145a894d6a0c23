/*
 * Brings the service up from generated XML. StartServiceAsHost writes the catalogue file, fetches
 * the service object, asks it for its configuration interface and passes it the "plugin" section,
 * which names that file, and then "pub". AddAttribute and AttributeText build the elements, and
 * Configure parses and delivers a section. The catalogue has to be on disk before the first
 * section is sent, and success is judged by the state of the service afterwards.
 */
#include "support/host_start.h"

#include <cstdio>
#include <fstream>

#include "support/log_service_peer.h"
#include "torin/ioc.h"
#include "torin_config/documents.h"

namespace torin_test {

namespace {

// `text` as the value of an XML attribute: markup and control characters as
// character references, so that the parser gives back the same bytes.
std::string AttributeText(const char* text) {
    std::string escaped;
    for (const char* c = text; *c != '\0'; ++c) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test for
        // control characters below; as unsigned they are copied unchanged, which keeps UTF-8 text
        // whole.
        const unsigned char byte = static_cast<unsigned char>(*c);
        if (*c == '&') {
            escaped += "&amp;";
        } else if (*c == '<') {
            escaped += "&lt;";
        } else if (*c == '>') {
            escaped += "&gt;";
        } else if (*c == '"') {
            escaped += "&quot;";
        } else if (byte < 0x20) {
            // A raw tab or newline in an attribute would be normalised to a space by an XML
            // parser; as "&#9;" or "&#10;" it survives.
            escaped += "&#" + std::to_string(byte) + ";";
        } else {
            escaped += *c;
        }
    }
    return escaped;
}

void AddAttribute(std::string* element, const char* name, const char* value) {
    // Null leaves the attribute out, whereas an empty string still writes it with an empty value.
    if (value == nullptr) return;
    *element += std::string(" ") + name + "=\"" + AttributeText(value) + "\"";
}

bool Configure(IIoC* ioc, const char* section, const std::string& xml, std::string* error) {
    ConfigNode* root = torin_config::LoadText(xml.c_str());
    // Text that does not parse and a section that the service turns down end in the same message.
    if (root != nullptr && ioc->Configure(section, root) == torin::kConfigureOk) return true;
    if (error != nullptr) *error = std::string("the \"") + section + "\" section is refused";
    return false;
}

}  // namespace

// Events keep their order, and an empty list gives "<events></events>".
std::string CatalogueDocument(const std::vector<CatalogueEntry>& events) {
    std::string document = "<events>";
    for (const CatalogueEntry& event : events) {
        std::string element = "<event";
        AddAttribute(&element, "no", std::to_string(event.no).c_str());
        AddAttribute(&element, "level", std::to_string(event.level).c_str());
        AddAttribute(&element, "format", event.format);
        AddAttribute(&element, "description", event.description);
        AddAttribute(&element, "location", event.location);
        AddAttribute(&element, "module", event.module);
        AddAttribute(&element, "effect", event.effect);
        AddAttribute(&element, "stratage", event.stratage);
        document += element + "/>";
    }
    return document + "</events>\n";
}

torin_log::CLog* StartServiceAsHost(const HostStart& start, std::string* error) {
    // A new file rather than the old one cut short: closing a file that was
    // truncated and written again starts its write-back (ext4), which makes
    // a program that starts service after service wait for the disk.
    std::remove(start.catalogue_file.c_str());
    // The temporary stream is closed at the end of this statement, so the whole document is
    // written out before the service is configured.
    std::ofstream(start.catalogue_file, std::ios::binary) << CatalogueDocument(start.events);
    torin_log::CLog* log = torin_log::GetLogServiceInstance();
    IKnown* known = nullptr;
    if (log == nullptr || log->QueryInterface(torin::kIoCId, &known) != 1 || known == nullptr) {
        if (error != nullptr) *error = "no service object";
        return nullptr;
    }
    // The downcast relies on the query above having asked for kIoCId.
    IIoC* ioc = static_cast<IIoC*>(known);
    std::string plugin = "<plugin><args";
    AddAttribute(&plugin, "cfgfile", start.catalogue_file.c_str());
    // These arguments are already XML and go in unescaped, unlike the values passed through
    // AddAttribute.
    plugin += " " + start.plugin_arguments + "/></plugin>";
    std::string pub = "<pub><AppInfo";
    AddAttribute(&pub, "AppName", start.app_name.c_str());
    AddAttribute(&pub, "SvrName", start.server_name.c_str());
    AddAttribute(&pub, "AppID", start.app_id.c_str());
    AddAttribute(&pub, "SvrID", start.server_id.c_str());
    pub += "/></pub>";
    // A refused "plugin" section stops the start here, and "pub" is then never sent.
    if (!Configure(ioc, "plugin", plugin, error) || !Configure(ioc, "pub", pub, error)) {
        return nullptr;
    }
    // Accepted sections alone do not prove a start, so the log file object and the catalogue are
    // checked as well.
    if (torin_log::LogServiceTestPeer::files(log).log_file.load() == nullptr ||
        !torin_log::LogServiceTestPeer::catalogue(log).ready()) {
        if (error != nullptr) *error = "the service did not start";
        return nullptr;
    }
    return log;
}

}  // namespace torin_test
