// torin_config on pugixml. Attribute and element texts are handed through as
// the file's bytes; pugixml is asked not to convert encodings so the host's
// code page passes unchanged.
#include <deque>
#include <memory>
#include <mutex>
#include <pugixml.hpp>
#include <unordered_map>

#include "document_server.h"
#include "torin/config.h"

namespace torin_config {

namespace {

class Document;

class Node final : public ConfigNode {
  public:
    Node(Document* document, pugi::xml_node node) : document_(document), node_(node) {}

    ConfigNode* GetChild(const char* name) override;
    const char* GetAttribute(const char* name) override {
        if (name == nullptr) return nullptr;
        pugi::xml_attribute attribute = node_.attribute(name);
        return attribute ? attribute.value() : nullptr;
    }
    const char* GetName() override { return node_.name(); }
    ConfigNode* GetFirstChild() override;
    ConfigNode* GetNextSibling() override;

  private:
    Document* document_;
    pugi::xml_node node_;
};

// One parsed document with the node objects handed out for it. Each element
// gets one Node, created on first use and kept with the document.
class Document final : public LoadedDocument {
  public:
    pugi::xml_document& xml() { return xml_; }
    ConfigNode* Root() override { return Wrap(xml_.document_element()); }

    ConfigNode* Wrap(pugi::xml_node node) {
        if (!node) return nullptr;
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = nodes_.find(node.internal_object());
        if (found != nodes_.end()) return found->second;
        storage_.emplace_back(this, node);
        Node* wrapped = &storage_.back();
        nodes_.emplace(node.internal_object(), wrapped);
        return wrapped;
    }

  private:
    pugi::xml_document xml_;
    std::mutex mutex_;
    std::deque<Node> storage_;
    std::unordered_map<const void*, Node*> nodes_;
};

pugi::xml_node NextElement(pugi::xml_node node) {
    while (node && node.type() != pugi::node_element) node = node.next_sibling();
    return node;
}

ConfigNode* Node::GetChild(const char* name) {
    if (name == nullptr) return nullptr;
    return document_->Wrap(node_.child(name));
}

ConfigNode* Node::GetFirstChild() {
    return document_->Wrap(NextElement(node_.first_child()));
}

ConfigNode* Node::GetNextSibling() {
    return document_->Wrap(NextElement(node_.next_sibling()));
}

// Texts stay the bytes of the file: encoding_utf8 makes pugixml copy them
// without conversion, whatever code page the host wrote them in.
constexpr unsigned kParseOptions = pugi::parse_default;

}  // namespace

std::unique_ptr<LoadedDocument> ParseDocument(bool from_file, const char* source) {
    auto document = std::make_unique<Document>();
    pugi::xml_parse_result parsed =
        from_file ? document->xml().load_file(source, kParseOptions, pugi::encoding_utf8)
                  : document->xml().load_string(source, kParseOptions);
    if (!parsed) return nullptr;
    return document;
}

}  // namespace torin_config
