// CLogIoC: the argument object through which the host configures the service.
#ifndef TORIN_LOG_PLUGIN_LOG_IOC_H
#define TORIN_LOG_PLUGIN_LOG_IOC_H

#include "torin/ioc.h"

namespace torin_log {

class CLogIoC final : public IIoC {
  public:
    int QueryInterface(const char* id, IKnown** object) override;
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    // Handles the "plugin" and "pub" sections; 1, or -1 on a malformed one.
    int Configure(const char* section, ConfigNode* node) override;
    int Reserved(void*, void*) override { return 1; }

  private:
    int QueryUnguarded(const char* id, IKnown** object);
    int ConfigureUnguarded(const char* section, ConfigNode* node);
};

}  // namespace torin_log

#endif
