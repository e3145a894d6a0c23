/* The host's objects that the plug-in calls back, made in C: configuration
 * nodes, a request packet, a management request and its answer, and a filter
 * object. Each begins with its table pointer, as a C++ object of the Itanium
 * ABI does (see abi_tables.h). */
#ifndef TORIN_ABI_HOST_OBJECTS_H
#define TORIN_ABI_HOST_OBJECTS_H

#include "abi_tables.h"

/* ConfigNode: GetChild, GetAttribute, GetName, GetFirstChild,
 * GetNextSibling, then the two destructor slots. */
typedef struct HostNode {
    const void* table;
    const char* name;
    const char* const* attributes; /* name, value, ..., NULL */
    struct HostNode* first_child;
    struct HostNode* next_sibling;
} HostNode;

void HostNodeInit(HostNode* node, const char* name, const char* const* attributes);
/* Appends `child` as the last child of `parent`. */
void HostNodeAppend(HostNode* parent, HostNode* child);

/* PacketPart (GetIntAt) and RequestPacket (GetPart, GetBytes), each with
 * the two destructor slots after its operations. GetPart(5) answers the
 * part whose integer 0 is the function id. */
typedef struct HostPacketPart {
    const void* table;
    int function_id;
} HostPacketPart;

typedef struct HostRequestPacket {
    const void* table;
    HostPacketPart part;
    const unsigned char* bytes;
    int length;
} HostRequestPacket;

void HostRequestPacketInit(HostRequestPacket* packet, int function_id, const unsigned char* bytes,
                           int length);

/* ManagementRequest: FindField, GetInt, then the two destructor slots. */
#define HOST_REQUEST_FIELDS 8
typedef struct HostManagementRequest {
    const void* table;
    int count;
    const char* names[HOST_REQUEST_FIELDS];
    int values[HOST_REQUEST_FIELDS];
} HostManagementRequest;

void HostRequestInit(HostManagementRequest* request);
void HostRequestSet(HostManagementRequest* request, const char* name, int value);

/* ManagementResponse: AddField, AddString, AddInt, AddRaw, then the two
 * destructor slots. Values are kept in the order they came, texts and raw
 * bytes cut at HOST_VALUE_BYTES. */
#define HOST_RESPONSE_FIELDS 24
#define HOST_RESPONSE_VALUES 64
#define HOST_VALUE_BYTES 256
typedef struct HostValue {
    char type; /* 'S', 'I' or 'R': the operation that added it */
    int number;
    int length;
    unsigned char bytes[HOST_VALUE_BYTES]; /* NUL-terminated for 'S' */
} HostValue;

typedef struct HostManagementResponse {
    const void* table;
    int field_count;
    char field_names[HOST_RESPONSE_FIELDS][64];
    int value_count;
    HostValue values[HOST_RESPONSE_VALUES];
} HostManagementResponse;

void HostResponseInit(HostManagementResponse* response);
int HostResponseRows(const HostManagementResponse* response);
/* The value of field `name` in row `row`, or NULL. */
const HostValue* HostResponseValue(const HostManagementResponse* response, int row,
                                   const char* name);

/* An IKnown object (no destructor slots), counting its Release calls. */
typedef struct HostFilter {
    const void* table;
    int releases;
} HostFilter;

void HostFilterInit(HostFilter* filter);

#endif
