// torin_config on pugixml. Texts of UTF-8 and GBK documents are handed
// through as the file's bytes, so the host's code page passes unchanged;
// those of UTF-16 documents are handed out in UTF-8.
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

constexpr unsigned kParseOptions = pugi::parse_default;

// 8-bit texts stay the bytes of the file: encoding_utf8 makes pugixml copy
// them without conversion, whatever code page the host wrote them in.
pugi::xml_encoding PugiEncoding(DocumentEncoding encoding) {
    switch (encoding) {
        case DocumentEncoding::kUtf16LittleEndian:
            return pugi::encoding_utf16_le;
        case DocumentEncoding::kUtf16BigEndian:
            return pugi::encoding_utf16_be;
        default:
            return pugi::encoding_utf8;
    }
}

}  // namespace

std::unique_ptr<LoadedDocument> ParseDocument(const DocumentBytes& source) {
    auto document = std::make_unique<Document>();
    pugi::xml_parse_result parsed = document->xml().load_buffer(
        source.text, source.length, kParseOptions, PugiEncoding(source.encoding));
    if (!parsed) return nullptr;
    return document;
}

}  // namespace torin_config
