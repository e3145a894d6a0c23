// IIoC: how the host hands the plug-in its configuration sections.
//
// Configure("plugin", node) and Configure("pub", node) return 1, or -1 when a
// section is malformed (a message goes to standard output). The start-up runs
// once both sections have been handled. The node stays the host's.
#ifndef TORIN_IOC_H
#define TORIN_IOC_H

#include "torin/config.h"
#include "torin/known.h"

class IIoC : public IKnown {
  public:
    virtual int Configure(const char* section, ConfigNode* node) = 0;
    virtual int Reserved(void* first, void* second) = 0;

  protected:
    ~IIoC() = default;
};

#endif
