// Host-side helpers of our torin_config stand-in: loading configuration from
// XML files or text. The plug-in itself only uses torin/config.h.
#ifndef TORIN_CONFIG_DOCUMENTS_H
#define TORIN_CONFIG_DOCUMENTS_H

#include "torin/config.h"

namespace torin_config {

// The root element of the XML document in `text`, or null when it does not
// parse. The document lives as long as the configuration server.
TORIN_CONFIG_API ConfigNode* LoadText(const char* text);

// The root element of the XML file at `path`, or null.
TORIN_CONFIG_API ConfigNode* LoadFile(const char* path);

// Makes GetConfigMaker() answer null (true) or the maker (false), so a host
// can exercise a framework without a configuration maker.
TORIN_CONFIG_API void SetMakerMissing(bool missing);

// Frees every document loaded so far; the nodes handed out for them are gone
// with them. For a program that loads document after document and keeps no
// node (a fuzzer), so that memory does not grow with every document.
TORIN_CONFIG_API void ReleaseDocuments();

}  // namespace torin_config

#endif
