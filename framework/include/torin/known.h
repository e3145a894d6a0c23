// IKnown: the base of every framework interface.
//
// Objects are found by identifier text (exact, case-sensitive comparison).
// QueryInterface returns 1 and writes the object through `object` when the
// identifier is answered, 0 otherwise. AddRef and Release of the log service's
// objects return 1 and count nothing: the service objects live until the
// process ends.
#ifndef TORIN_KNOWN_H
#define TORIN_KNOWN_H

class IKnown {
  public:
    virtual int QueryInterface(const char* id, IKnown** object) = 0;
    virtual int AddRef() = 0;
    virtual int Release() = 0;

  protected:
    ~IKnown() = default;
};

#endif
