// The configuration server of our torin_config stand-in, shared by its XML
// backends (pugixml on Linux, XmlLite on Windows). The server keeps every
// document it loads, so nodes stay valid while it lives; a backend only parses.
#ifndef TORIN_CONFIG_DOCUMENT_SERVER_H
#define TORIN_CONFIG_DOCUMENT_SERVER_H

#include <memory>

#include "document_encoding.h"
#include "torin/config.h"

namespace torin_config {

// A parsed document, owned by the server.
class LoadedDocument {
  public:
    virtual ~LoadedDocument() = default;
    // The document's root element.
    virtual ConfigNode* Root() = 0;
};

// Parses `document`, whose encoding is one the stand-in reads (never
// kRefused). Null when it does not parse. Implemented by the backend.
std::unique_ptr<LoadedDocument> ParseDocument(const DocumentBytes& document);

}  // namespace torin_config

#endif
