/* The plug-in's binary interface, written down a second time, in C, the way a
 * host built apart from this repository sees it. Nothing here comes from
 * include/torin/: if those headers change a slot's place or a record's
 * layout, the numbers below no longer match the built plug-in and abi_host
 * fails. Change this file only together with a deliberate break of the
 * interface.
 *
 * Objects are C++ objects of the Itanium C++ ABI, which both g++ and
 * MinGW-w64 g++ follow on x86-64: the object's first word points at its
 * virtual table, an array of function pointers in declaration order, base
 * class first; a member function takes the object as a hidden first argument
 * (rdi on Linux, rcx on Windows x64, the same place as a C function's first
 * argument). A virtual destructor takes two slots at its declared position:
 * the complete-object destructor, then the deleting destructor. The
 * framework interfaces (IKnown, ILogService, IIoC, IManager) declare no
 * virtual destructor, so their tables hold only their operations; the
 * implementation's own slots (its destructor, and after that CLog's
 * AddFilter) follow them and are none of a host's business. The host's
 * objects (ConfigNode, the packets) end with a virtual destructor: their
 * tables end with those two slots (see host_objects.c). */
#ifndef TORIN_ABI_TABLES_H
#define TORIN_ABI_TABLES_H

#include <stddef.h>
#include <stdint.h>

/* The service description that GetLogServiceInfo fills. */
typedef struct LogServiceInfo {
    const char* identifier;
    uint32_t version;
    int (*init_entry)(void*, void*);
    void* (*get_instance_entry)(void);
    int (*aux_entry)(void*);
    const char* build_time;
} LogServiceInfo;

typedef int (*GetLogServiceInfoFunction)(int index, LogServiceInfo* info);

/* The fields of a business error record (WriteBizError). */
typedef struct BizErrorInfo {
    const char* company_errid;
    const char* location;
    const char* error_code;
    int biz_errno;
    const char* biz_errinfo;
    const char* biz_errextinfo;
    const char* plat_code;
    const char* plat_info;
} BizErrorInfo;

/* A text argument of WriteEventText. The service frees the text with free()
 * and the holder with C++ delete, so a C host cannot make one; it passes
 * none (an empty text). */
typedef struct LogTextArg {
    char* text;
} LogTextArg;

/* Any object: the table pointer first. */
typedef struct Object {
    const void* table;
} Object;

/* IKnown, slots 0 to 2. */
#define IKNOWN_SLOTS                                                       \
    int (*QueryInterface)(Object * self, const char* id, Object** object); \
    int (*AddRef)(Object * self);                                          \
    int (*Release)(Object * self)

typedef struct KnownTable {
    IKNOWN_SLOTS;
} KnownTable;

/* ILogService: IKnown, then slots 3 to 9. */
typedef struct LogServiceTable {
    IKNOWN_SLOTS;
    int (*WriteEvent)(Object* self, const char* location, int event_no, ...);
    int (*RegisterFilter)(Object* self, Object* filter, const char* fid);
    int (*WriteSysError)(Object* self, Object* packet, const char* location, int err_no,
                         const char* err_info, int sys_err_no, const char* sys_err_info);
    int (*WriteEventText)(Object* self, const char* location, int event_no, LogTextArg* a1,
                          LogTextArg* a2, LogTextArg* a3, LogTextArg* a4, LogTextArg* a5,
                          LogTextArg* a6, LogTextArg* a7, LogTextArg* a8, LogTextArg* a9,
                          LogTextArg* a10);
    int (*WriteBizException)(Object* self, int level, const char* location, int err_no,
                             const char* err_info, int sys_err_no, const char* sys_err_info,
                             int function_id);
    int (*WriteBizError)(Object* self, Object* packet, BizErrorInfo* info);
    int (*WriteSysErrorData)(Object* self, const void* bytes, int length, int function_id,
                             const char* location, int err_no, const char* err_info, int sys_err_no,
                             const char* sys_err_info);
} LogServiceTable;

/* IIoC: IKnown, then slots 3 and 4. */
typedef struct IoCTable {
    IKNOWN_SLOTS;
    int (*Configure)(Object* self, const char* section, Object* node);
    int (*Reserved)(Object* self, void* first, void* second);
} IoCTable;

/* IManager: IKnown, then slots 3 to 5. */
typedef struct ManagerTable {
    IKNOWN_SLOTS;
    int (*HandleRequest)(Object* self, Object* request, Object* response);
    int (*Reserved)(Object* self, void* argument);
    int (*OnEvent)(Object* self, int code, int first, int second);
} ManagerTable;

/* The table of a loaded object, seen as that interface. */
#define TABLE_OF(type, object) ((const type*)(const void*)((Object*)(object))->table)

/* The frozen numbers: a slot is one pointer wide, slot n at n pointers. */
#define SLOT(type, field) (offsetof(type, field) / sizeof(void*))

_Static_assert(sizeof(void*) == 8, "the plug-in is built for 64-bit hosts only");

_Static_assert(offsetof(LogServiceInfo, identifier) == 0, "LogServiceInfo.identifier");
_Static_assert(offsetof(LogServiceInfo, version) == 8, "LogServiceInfo.version");
_Static_assert(sizeof(((LogServiceInfo*)0)->version) == 4, "LogServiceInfo.version width");
_Static_assert(offsetof(LogServiceInfo, init_entry) == 16, "LogServiceInfo.init_entry");
_Static_assert(offsetof(LogServiceInfo, get_instance_entry) == 24, "LogServiceInfo.get_instance");
_Static_assert(offsetof(LogServiceInfo, aux_entry) == 32, "LogServiceInfo.aux_entry");
_Static_assert(offsetof(LogServiceInfo, build_time) == 40, "LogServiceInfo.build_time");
_Static_assert(sizeof(LogServiceInfo) == 48, "LogServiceInfo size");

_Static_assert(offsetof(BizErrorInfo, error_code) == 16, "BizErrorInfo.error_code");
_Static_assert(offsetof(BizErrorInfo, biz_errno) == 24, "BizErrorInfo.biz_errno");
_Static_assert(offsetof(BizErrorInfo, biz_errinfo) == 32, "BizErrorInfo.biz_errinfo");
_Static_assert(offsetof(BizErrorInfo, plat_info) == 56, "BizErrorInfo.plat_info");
_Static_assert(sizeof(BizErrorInfo) == 64, "BizErrorInfo size");
_Static_assert(sizeof(LogTextArg) == 8, "LogTextArg size");

_Static_assert(SLOT(KnownTable, QueryInterface) == 0, "IKnown::QueryInterface");
_Static_assert(SLOT(KnownTable, AddRef) == 1, "IKnown::AddRef");
_Static_assert(SLOT(KnownTable, Release) == 2, "IKnown::Release");
_Static_assert(sizeof(KnownTable) == 3 * sizeof(void*), "IKnown slots");

_Static_assert(SLOT(LogServiceTable, WriteEvent) == 3, "ILogService::WriteEvent");
_Static_assert(SLOT(LogServiceTable, RegisterFilter) == 4, "ILogService::RegisterFilter");
_Static_assert(SLOT(LogServiceTable, WriteSysError) == 5, "ILogService::WriteSysError");
_Static_assert(SLOT(LogServiceTable, WriteEventText) == 6, "ILogService::WriteEventText");
_Static_assert(SLOT(LogServiceTable, WriteBizException) == 7, "ILogService::WriteBizException");
_Static_assert(SLOT(LogServiceTable, WriteBizError) == 8, "ILogService::WriteBizError");
_Static_assert(SLOT(LogServiceTable, WriteSysErrorData) == 9, "ILogService::WriteSysErrorData");
_Static_assert(sizeof(LogServiceTable) == 10 * sizeof(void*), "ILogService slots");

_Static_assert(SLOT(IoCTable, Configure) == 3, "IIoC::Configure");
_Static_assert(SLOT(IoCTable, Reserved) == 4, "IIoC::Reserved");
_Static_assert(sizeof(IoCTable) == 5 * sizeof(void*), "IIoC slots");

_Static_assert(SLOT(ManagerTable, HandleRequest) == 3, "IManager::HandleRequest");
_Static_assert(SLOT(ManagerTable, Reserved) == 4, "IManager::Reserved");
_Static_assert(SLOT(ManagerTable, OnEvent) == 5, "IManager::OnEvent");
_Static_assert(sizeof(ManagerTable) == 6 * sizeof(void*), "IManager slots");

#endif
