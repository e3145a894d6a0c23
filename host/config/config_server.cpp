// torin_config on pugixml. Attribute and element texts are handed through as
// the file's bytes; pugixml is asked not to convert encodings so the host's
// code page passes unchanged.
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <pugixml.hpp>
#include <unordered_map>

#include "torin/config.h"
#include "torin_config/documents.h"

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
class Document {
  public:
    pugi::xml_document& xml() { return xml_; }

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

class Server;

class Maker final : public ConfigMaker {
  public:
    explicit Maker(Server* server) : server_(server) {}
    ConfigNode* LoadDocument(const char* path, const char* options) override;

  private:
    Server* server_;
};

class Server final : public ConfigServer {
  public:
    ConfigMaker* GetConfigMaker() override { return maker_missing_.load() ? nullptr : &maker_; }

    void SetMakerMissing(bool missing) { maker_missing_.store(missing); }

    void ReleaseDocuments() {
        std::lock_guard<std::mutex> lock(mutex_);
        documents_.clear();
    }

    ConfigNode* Load(bool from_file, const char* source) {
        if (source == nullptr) return nullptr;
        auto document = std::make_unique<Document>();
        pugi::xml_parse_result parsed =
            from_file ? document->xml().load_file(source, kParseOptions, pugi::encoding_utf8)
                      : document->xml().load_string(source, kParseOptions);
        if (!parsed) return nullptr;
        pugi::xml_node root = document->xml().document_element();
        if (!root) return nullptr;
        std::lock_guard<std::mutex> lock(mutex_);
        documents_.push_back(std::move(document));
        return documents_.back()->Wrap(root);
    }

  private:
    Maker maker_{this};
    std::atomic<bool> maker_missing_{false};
    std::mutex mutex_;
    std::deque<std::unique_ptr<Document>> documents_;
};

ConfigNode* Maker::LoadDocument(const char* path, const char* /*options*/) {
    return server_->Load(true, path);
}

Server& TheServer() {
    static Server* server = new Server;  // lives until the process ends
    return *server;
}

}  // namespace

ConfigServer* GetCfgSvrInstance() {
    return &TheServer();
}

namespace torin_config {

ConfigNode* LoadText(const char* text) {
    return TheServer().Load(false, text);
}

ConfigNode* LoadFile(const char* path) {
    return TheServer().Load(true, path);
}

void SetMakerMissing(bool missing) {
    TheServer().SetMakerMissing(missing);
}

void ReleaseDocuments() {
    TheServer().ReleaseDocuments();
}

}  // namespace torin_config
