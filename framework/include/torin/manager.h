// IManager: the host's management interface of a plug-in.
//
// HandleRequest runs the command named by the request's integer field
// "function_id" and returns its result, or -1 (response untouched) for an id
// without a command. OnEvent(1, ...) is the host's start notification.
#ifndef TORIN_MANAGER_H
#define TORIN_MANAGER_H

#include "torin/known.h"
#include "torin/packets.h"

class IManager : public IKnown {
  public:
    virtual int HandleRequest(ManagementRequest* request, ManagementResponse* response) = 0;
    virtual int Reserved(void* argument) = 0;
    virtual int OnEvent(int code, int first, int second) = 0;

  protected:
    ~IManager() = default;
};

#endif
