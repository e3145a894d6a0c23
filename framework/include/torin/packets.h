// The host's packet objects, as the plug-in uses them.
//
// RequestPacket: the request a component was handling when it logged a system
// or business error. ManagementRequest/ManagementResponse: a management
// request's named integer fields and its answer table. All belong to the host.
#ifndef TORIN_PACKETS_H
#define TORIN_PACKETS_H

class PacketPart {
  public:
    virtual int GetIntAt(int index) = 0;
    virtual ~PacketPart() = default;
};

class RequestPacket {
  public:
    // Integer 0 of packet part 5 is the request's function id.
    virtual PacketPart* GetPart(int index) = 0;
    // The raw bytes (or null) and their count.
    virtual const void* GetBytes(int* length) = 0;
    virtual ~RequestPacket() = default;
};

class ManagementRequest {
  public:
    // -1 when the request has no field of that name.
    virtual int FindField(const char* name) = 0;
    virtual int GetInt(const char* name) = 0;
    virtual ~ManagementRequest() = default;
};

class ManagementResponse {
  public:
    // Declares the next field: type 'S' text, 'I' integer, 'R' raw bytes.
    virtual int AddField(const char* name, char type, int width, int scale) = 0;
    // Values are added in field order, one row after another.
    virtual int AddString(const char* text) = 0;
    virtual int AddInt(int value) = 0;
    virtual int AddRaw(const void* bytes, int length) = 0;
    virtual ~ManagementResponse() = default;
};

#endif
