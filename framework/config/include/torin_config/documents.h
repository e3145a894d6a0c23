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

}  // namespace torin_config

#endif
