/*
 * Loads configuration documents and keeps them alive behind one process-wide server. Paths and
 * in-memory text both end in Server::Load, which detects the encoding, lets the backend parse, and
 * stores the document before handing out its root. The mutex guards just the list of documents, so
 * parsing runs outside it; the maker switch is a separate atomic.
 */
#include "document_server.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <new>
#include <string>

#include "torin_config/documents.h"
#include "torin_config/testing.h"

namespace torin_config {

namespace {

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
    // The switch affects just this call: LoadFile and LoadText go straight to Load and keep
    // working while the maker is missing.
    ConfigMaker* GetConfigMaker() override { return maker_missing_.load() ? nullptr : &maker_; }

    void SetMakerMissing(bool missing) { maker_missing_.store(missing); }

    void ReleaseDocuments() {
        std::lock_guard<std::mutex> lock(mutex_);
        documents_.clear();
    }

    ConfigNode* Load(bool from_file, const char* source) {
        if (source == nullptr) return nullptr;
        // Running out of memory is reported as null, like an unreadable or refused document.
        try {
            std::string bytes;
            if (from_file) {
                if (!ReadDocumentFile(source, &bytes)) return nullptr;
            } else {
                bytes = source;
            }
            const DocumentBytes detected = DetectEncoding(bytes.data(), bytes.size());
            if (detected.encoding == DocumentEncoding::kRefused) return nullptr;
            std::unique_ptr<LoadedDocument> document = ParseDocument(detected);
            if (document == nullptr) return nullptr;
            ConfigNode* root = document->Root();
            if (root == nullptr) return nullptr;
            // `root` survives the move below, since the unique_ptr changes hands while the
            // document stays where it is on the heap.
            std::lock_guard<std::mutex> lock(mutex_);
            documents_.push_back(std::move(document));
            return root;
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }

  private:
    Maker maker_{this};
    std::atomic<bool> maker_missing_{false};
    std::mutex mutex_;
    std::deque<std::unique_ptr<LoadedDocument>> documents_;
};

ConfigNode* Maker::LoadDocument(const char* path, const char* /*options*/) {
    return server_->Load(true, path);
}

Server& TheServer() {
    // The language initialises a local static once, even when several threads arrive here first
    // together.
    static Server* server = new Server;  // lives until the process ends
    return *server;
}

}  // namespace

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

ConfigServer* GetCfgSvrInstance() {
    return &torin_config::TheServer();
}
