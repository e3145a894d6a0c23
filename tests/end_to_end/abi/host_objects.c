/* The host's objects in C, with their virtual tables made by hand. */
#include "host_objects.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* A table as the Itanium ABI lays it out: the object points at the first
 * slot, which the offset to the top of the object (0) and the type's run-time
 * type information precede. The host's objects carry none, as if built with
 * -fno-rtti: the plug-in never asks them for their type (no dynamic_cast or
 * typeid; -fsanitize=vptr does, see CMakeLists.txt). */
#define HOST_TABLE(name, count, ...) \
    static const struct {            \
        intptr_t offset_to_top;      \
        const void* type_info;       \
        const void* slots[count];    \
    } name = {0, NULL, {__VA_ARGS__}}

/* The plug-in never destroys a host object: both destructor slots (complete
 * object, then deleting) of every host table end the test if it tries. */
static void DestructorCalled(void* self) {
    fprintf(stderr, "abi_host: the plug-in called the destructor of host object %p\n", self);
    abort();
}

/* ---- ConfigNode ---- */

static HostNode* NodeGetChild(HostNode* self, const char* name) {
    /* Looks at direct children only; of two with the same name, the one appended first is found. */
    for (HostNode* child = self->first_child; child != NULL; child = child->next_sibling) {
        if (strcmp(child->name, name) == 0) return child;
    }
    return NULL;
}

static const char* NodeGetAttribute(HostNode* self, const char* name) {
    if (self->attributes == NULL) return NULL;
    /* Steps by name and value pairs, testing for the end only at a name: {"a", "1", "b", "2",
       NULL} stops at its fifth entry. A name without a value would carry the loop past the NULL. */
    for (const char* const* pair = self->attributes; pair[0] != NULL; pair += 2) {
        if (strcmp(pair[0], name) == 0) return pair[1];
    }
    return NULL;
}

static const char* NodeGetName(HostNode* self) {
    return self->name;
}

static HostNode* NodeGetFirstChild(HostNode* self) {
    return self->first_child;
}

static HostNode* NodeGetNextSibling(HostNode* self) {
    return self->next_sibling;
}

/* The order here is the interface: the plug-in calls by slot number, so operations hold slots 0 to
   4 and the destructor pair 5 and 6. Swapping two entries still compiles but calls the wrong
   function. */
HOST_TABLE(kNodeTable, 7, (const void*)NodeGetChild, (const void*)NodeGetAttribute,
           (const void*)NodeGetName, (const void*)NodeGetFirstChild,
           (const void*)NodeGetNextSibling, (const void*)DestructorCalled,
           (const void*)DestructorCalled);

void HostNodeInit(HostNode* node, const char* name, const char* const* attributes) {
    /* Points at `slots`, not at the start of the table, because slot 0 must be the first word the
       object's pointer reaches. */
    node->table = kNodeTable.slots;
    node->name = name;
    /* Name and attributes are kept as pointers, not copied, so both must outlive the node. */
    node->attributes = attributes;
    node->first_child = NULL;
    node->next_sibling = NULL;
}

void HostNodeAppend(HostNode* parent, HostNode* child) {
    /* `place` is the address of a link, so an empty parent and one with children take the same
       path. The child must not be in a list already: appending the last child again would link it
       to itself. */
    HostNode** place = &parent->first_child;
    while (*place != NULL) place = &(*place)->next_sibling;
    *place = child;
}

/* ---- PacketPart and RequestPacket ---- */

static int PartGetIntAt(HostPacketPart* self, int index) {
    /* Other indexes answer 0, which a caller cannot tell from a function id of 0. */
    return index == 0 ? self->function_id : 0;
}

HOST_TABLE(kPartTable, 3, (const void*)PartGetIntAt, (const void*)DestructorCalled,
           (const void*)DestructorCalled);

static HostPacketPart* PacketGetPart(HostRequestPacket* self, int index) {
    /* The part lies inside the packet, so the pointer is good only as long as the packet is. */
    return index == 5 ? &self->part : NULL;
}

static const void* PacketGetBytes(HostRequestPacket* self, int* length) {
    *length = self->length;
    return self->bytes;
}

HOST_TABLE(kPacketTable, 4, (const void*)PacketGetPart, (const void*)PacketGetBytes,
           (const void*)DestructorCalled, (const void*)DestructorCalled);

void HostRequestPacketInit(HostRequestPacket* packet, int function_id, const unsigned char* bytes,
                           int length) {
    packet->table = kPacketTable.slots;
    /* The embedded part is called as an object in its own right and needs its own table pointer. */
    packet->part.table = kPartTable.slots;
    packet->part.function_id = function_id;
    packet->bytes = bytes;
    packet->length = length;
}

/* ---- ManagementRequest ---- */

static int RequestFindField(HostManagementRequest* self, const char* name) {
    for (int i = 0; i < self->count; ++i) {
        if (strcmp(self->names[i], name) == 0) return i;
    }
    return -1;
}

static int RequestGetInt(HostManagementRequest* self, const char* name) {
    int i = RequestFindField(self, name);
    /* An absent field reads as 0; only RequestFindField, with its -1, tells it from a field set to
       0. */
    return i < 0 ? 0 : self->values[i];
}

HOST_TABLE(kRequestTable, 4, (const void*)RequestFindField, (const void*)RequestGetInt,
           (const void*)DestructorCalled, (const void*)DestructorCalled);

void HostRequestInit(HostManagementRequest* request) {
    /* Clearing comes before the table pointer is set, since it would wipe it. */
    memset(request, 0, sizeof *request);
    request->table = kRequestTable.slots;
}

void HostRequestSet(HostManagementRequest* request, const char* name, int value) {
    /* A ninth field ends the test instead of writing past the arrays. A repeated name is stored
       again, but lookups keep finding the first. */
    if (request->count == HOST_REQUEST_FIELDS) abort();
    request->names[request->count] = name;
    request->values[request->count] = value;
    ++request->count;
}

/* ---- ManagementResponse ---- */

static int ResponseAddField(HostManagementResponse* self, const char* name, char type, int width,
                            int scale) {
    (void)type;
    (void)width;
    (void)scale;
    /* A full table answers 0 and stays unchanged; a name longer than 63 characters is cut to fit. */
    if (self->field_count == HOST_RESPONSE_FIELDS) return 0;
    snprintf(self->field_names[self->field_count], sizeof self->field_names[0], "%s", name);
    ++self->field_count;
    return 1;
}

/* Takes the next free value and counts it at once, so the Add functions only fill it in; NULL once
   all 64 are used. */
static HostValue* ResponseNextValue(HostManagementResponse* self, char type) {
    if (self->value_count == HOST_RESPONSE_VALUES) return NULL;
    HostValue* value = &self->values[self->value_count++];
    memset(value, 0, sizeof *value);
    value->type = type;
    return value;
}

static int ResponseAddString(HostManagementResponse* self, const char* text) {
    HostValue* value = ResponseNextValue(self, 'S');
    if (value == NULL) return 0;
    snprintf((char*)value->bytes, sizeof value->bytes, "%s", text != NULL ? text : "");
    /* Measured after the cut: a text of 300 characters is stored with length 255, and a NULL text
       with length 0. */
    value->length = (int)strlen((const char*)value->bytes);
    return 1;
}

static int ResponseAddInt(HostManagementResponse* self, int number) {
    HostValue* value = ResponseNextValue(self, 'I');
    if (value == NULL) return 0;
    value->number = number;
    return 1;
}

static int ResponseAddRaw(HostManagementResponse* self, const void* bytes, int length) {
    HostValue* value = ResponseNextValue(self, 'R');
    if (value == NULL) return 0;
    /* Unlike a text's, this length is the one the caller gave: 300 raw bytes leave 256 stored and
       length 300, so a reader must limit itself to HOST_VALUE_BYTES. */
    value->length = length;
    if (length > 0 && bytes != NULL) {
        memcpy(value->bytes, bytes, length < HOST_VALUE_BYTES ? (size_t)length : HOST_VALUE_BYTES);
    }
    return 1;
}

HOST_TABLE(kResponseTable, 6, (const void*)ResponseAddField, (const void*)ResponseAddString,
           (const void*)ResponseAddInt, (const void*)ResponseAddRaw, (const void*)DestructorCalled,
           (const void*)DestructorCalled);

void HostResponseInit(HostManagementResponse* response) {
    memset(response, 0, sizeof *response);
    response->table = kResponseTable.slots;
}

int HostResponseRows(const HostManagementResponse* response) {
    /* Guards the division, which drops an unfinished last row: 7 values over 3 fields make 2 rows. */
    if (response->field_count == 0) return 0;
    return response->value_count / response->field_count;
}

const HostValue* HostResponseValue(const HostManagementResponse* response, int row,
                                   const char* name) {
    for (int field = 0; field < response->field_count; ++field) {
        if (strcmp(response->field_names[field], name) != 0) continue;
        /* Values lie row after row in field order, with rows counted from 0: with 3 fields, row 2
           of the second field is 2 * 3 + 1 = 7. An unfinished row gives NULL for the values it
           lacks. */
        int index = row * response->field_count + field;
        return index < response->value_count ? &response->values[index] : NULL;
    }
    return NULL;
}

/* ---- a filter: an IKnown ---- */

static int FilterQueryInterface(HostFilter* self, const char* id, Object** object) {
    (void)self;
    (void)id;
    (void)object;
    /* Answers 0 for every id and leaves `*object` unwritten. */
    return 0;
}

static int FilterAddRef(HostFilter* self) {
    (void)self;
    /* No count is kept: the host owns the filter, and references do not govern its lifetime. */
    return 1;
}

static int FilterRelease(HostFilter* self) {
    /* Only counts the call and frees nothing, so the host can still read `releases` afterwards. */
    ++self->releases;
    return 1;
}

HOST_TABLE(kFilterTable, 3, (const void*)FilterQueryInterface, (const void*)FilterAddRef,
           (const void*)FilterRelease);

void HostFilterInit(HostFilter* filter) {
    filter->table = kFilterTable.slots;
    filter->releases = 0;
}
