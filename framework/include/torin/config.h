// The host's configuration tree (torin_config), as the plug-in reads it.
//
// Nodes, makers and the server belong to the host and stay valid while the
// server lives. Texts are handed through in the host's code page.
#ifndef TORIN_CONFIG_H
#define TORIN_CONFIG_H

#if defined(_WIN32) && defined(TORIN_CONFIG_BUILDING)
#define TORIN_CONFIG_API __declspec(dllexport)
#elif defined(_WIN32)
#define TORIN_CONFIG_API __declspec(dllimport)
#else
#define TORIN_CONFIG_API __attribute__((visibility("default")))
#endif

class ConfigNode {
  public:
    // The child element of that name, or null.
    virtual ConfigNode* GetChild(const char* name) = 0;
    // The value of that name, or null when absent.
    virtual const char* GetAttribute(const char* name) = 0;
    // The element's name.
    virtual const char* GetName() = 0;
    // The first child element, or null.
    virtual ConfigNode* GetFirstChild() = 0;
    // The next element at the same level, or null after the last.
    virtual ConfigNode* GetNextSibling() = 0;
    virtual ~ConfigNode() = default;
};

class ConfigMaker {
  public:
    // The root element of the document at `path`, or null when it cannot be
    // read or parsed.
    virtual ConfigNode* LoadDocument(const char* path, const char* options) = 0;
    virtual ~ConfigMaker() = default;
};

class ConfigServer {
  public:
    virtual ConfigMaker* GetConfigMaker() = 0;
    virtual ~ConfigServer() = default;
};

// The process's configuration server.
TORIN_CONFIG_API ConfigServer* GetCfgSvrInstance();

#endif
