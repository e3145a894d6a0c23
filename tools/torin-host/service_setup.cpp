/*
 * Reads the host configuration and walks the service through its start. LoadHostConfiguration
 * yields the tree that StartService searches with FindSection, once for each section it
 * configures. Configuration comes first, then the init entry, then the optional start event; each
 * result is printed and none of them stops the later steps.
 */
#include "service_setup.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "torin_config/documents.h"

namespace torin_host {

namespace {

// The start notification of the framework's host.
constexpr int kStartEvent = 1;

}  // namespace

ConfigNode* LoadHostConfiguration(const std::string& path, std::string* error) {
    std::error_code failure;
    // Checked apart because opening a directory for reading can succeed on POSIX. The error_code
    // form does not throw; a missing path gives false and is caught by the open below.
    if (std::filesystem::is_directory(path, failure)) {
        *error = "the configuration " + path + " is a directory";
        return nullptr;
    }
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
    // Walked with a stack of its own: a document may nest deeper than the
    // program's stack would take.
    std::vector<ConfigNode*> pending;
    // A null root leaves the stack empty, so the search ends with null.
    if (root != nullptr) pending.push_back(root);
    while (!pending.empty()) {
        ConfigNode* node = pending.back();
        pending.pop_back();
        const char* own = node->GetName();
        if (own != nullptr && std::strcmp(own, name) == 0) return node;
        // The root's siblings lie outside the tree being searched.
        if (node != root) {
            if (ConfigNode* next = node->GetNextSibling()) pending.push_back(next);
        }
        // Pushed after the sibling, so it is popped first: for a root with children b and d, where
        // b holds c, the order is root, b, c, d.
        if (ConfigNode* child = node->GetFirstChild()) pending.push_back(child);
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
    // Needs at least one entry in services; -1 is printed when that entry has no init function.
    int init = plugin.services[0].init_entry != nullptr
                   ? plugin.services[0].init_entry(nullptr, nullptr)
                   : -1;
    out << "init: " << init << "\n";
    if (send_start) {
        out << "start notification: " << plugin.manager->OnEvent(kStartEvent, 0, 0) << "\n";
    }
}

}  // namespace torin_host
