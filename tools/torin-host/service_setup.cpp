#include "service_setup.h"

#include <fstream>

#include "torin_config/documents.h"

namespace torin_host {

namespace {

// The start notification of the framework's host.
constexpr int kStartEvent = 1;

}  // namespace

ConfigNode* LoadHostConfiguration(const std::string& path, std::string* error) {
    if (!std::ifstream(path, std::ios::binary).is_open()) {
        *error = "cannot read the configuration " + path;
        return nullptr;
    }
    ConfigNode* root = torin_config::LoadFile(path.c_str());
    if (root == nullptr)
        *error = "the configuration " + path + " is not a well-formed XML document";
    return root;
}

ConfigNode* FindSection(ConfigNode* root, const char* name) {
    if (root == nullptr) return nullptr;
    const char* own = root->GetName();
    if (own != nullptr && std::string(own) == name) return root;
    for (ConfigNode* child = root->GetFirstChild(); child != nullptr;
         child = child->GetNextSibling()) {
        if (ConfigNode* found = FindSection(child, name)) return found;
    }
    return nullptr;
}

void StartService(const LogPlugin& plugin, ConfigNode* root, bool send_start, std::ostream& out) {
    for (const char* section : {"plugin", "pub"}) {
        ConfigNode* node = FindSection(root, section);
        if (node == nullptr) {
            out << "configure \"" << section << "\": the configuration has no such element\n";
            continue;
        }
        int result = plugin.ioc->Configure(section, node);
        out << "configure \"" << section << "\": " << result << "\n";
    }
    int init = plugin.services[0].init_entry != nullptr
                   ? plugin.services[0].init_entry(nullptr, nullptr)
                   : -1;
    out << "init: " << init << "\n";
    if (send_start) {
        out << "start notification: " << plugin.manager->OnEvent(kStartEvent, 0, 0) << "\n";
    }
}

}  // namespace torin_host
