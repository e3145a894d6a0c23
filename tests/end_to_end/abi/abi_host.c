/* A host written in C, built apart from the plug-in's headers: it loads the
 * built plug-in, reads its descriptions and calls every slot of ILogService,
 * IIoC and IManager through the raw virtual tables declared in abi_tables.h,
 * and checks the result codes and the records in the files. A header of
 * include/torin/ that moves a slot or a field makes it fail.
 *
 *   abi_host PLUGIN
 *
 * Runs in a new temporary directory; exit status 0 when every check held. */
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "abi_platform.h"
#include "abi_tables.h"
#include "host_objects.h"

/* The checks count a failure and go on, so one run reports as many moved slots as it can; main
   turns the count into the exit status. */
static int failures = 0;
/* The check being evaluated: a slot that moved may take the call somewhere
 * that crashes, and the crash report names the call. */
static const char* volatile step = "loading";

/* Ends the process instead of returning, because a return would resume at the faulting
   instruction. _Exit skips the exit handlers, which might run into the damaged state again. */
static void Crashed(int signal_number) {
    fprintf(stderr, "abi_host: signal %d in %s\n", signal_number, (const char*)step);
    fflush(stderr);
    _Exit(1);
}

/* For failures after which there is no object left to call; main returns the 1 as its exit status. */
static int Stop(const char* message) {
    fprintf(stderr, "abi_host: %s\n", message);
    return 1;
}

/* The text of the condition is stored before the condition is evaluated, so Crashed can name a
   call that never came back. The do-while makes the macro a single statement that can follow an
   if. */
#define CHECK(condition)                                                          \
    do {                                                                          \
        step = #condition;                                                        \
        if (!(condition)) {                                                       \
            fprintf(stderr, "abi_host.c:%d: failed: %s\n", __LINE__, #condition); \
            ++failures;                                                           \
        }                                                                         \
    } while (0)

/* Evaluates both arguments exactly once, so a call with side effects, such as a write, can be
   passed directly and its result still be printed. */
#define CHECK_INT(actual, expected)                                                        \
    do {                                                                                   \
        step = #actual;                                                                    \
        long actual_ = (long)(actual), expected_ = (long)(expected);                       \
        if (actual_ != expected_) {                                                        \
            fprintf(stderr, "abi_host.c:%d: %s is %ld, expected %ld\n", __LINE__, #actual, \
                    actual_, expected_);                                                   \
            ++failures;                                                                    \
        }                                                                                  \
    } while (0)

/* With the arguments 3 and "ready" from CheckWrites this format gives "3 components, state ready",
   the line CheckFiles looks for. */
static const char kCatalogue[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<events>\n"
    "  <event no=\"1001\" level=\"1\" module=\"core\" description=\"service started\"\n"
    "         effect=\"none\" stratage=\"none\" format=\"%d components, state %s\"/>\n"
    "</events>\n";

static const unsigned char kPacket[] = {0x01, 0x02, 0x03, 0x04, 0x05};
/* Begins with a zero byte, so code that treated the packet as text would lose all of it; only the
   passed length can carry it through. */
static const unsigned char kDataPacket[] = {0x00, 0xff, 0x10};

/* The identifiers and what each object answers: 'L' the service, 'M' the
 * management object, 'I' the argument object, '-' nothing. */
static const char* const kIds[] = {"com.corvane.torin.log", "com.corvane.torin.Manager",
                                   "com.corvane.torin.IoC", "com.corvane.torin.bizlog",
                                   "com.corvane.torin.Log"};
/* The answers string given to CheckKnown needs one letter for each of these identifiers, in the
   same order. */
#define ID_COUNT (int)(sizeof kIds / sizeof kIds[0])

/* The pointers that the later queries are compared with. main gets the service from the plug-in's
   entry and the other two from the service's QueryInterface. */
typedef struct Objects {
    Object* service;
    Object* manager;
    Object* ioc;
} Objects;

/* QueryInterface of `object` for every identifier against `answers`; an
 * unanswered identifier leaves the out-pointer as it was (`keeps`) or
 * clears it. AddRef and Release return 1 and count nothing; as they answer
 * alike, an exchange of those two slots is the one move nothing here sees. */
static void CheckKnown(const char* what, Object* object, const Objects* objects,
                       const char* answers, int keeps) {
    const KnownTable* known = TABLE_OF(KnownTable, object);
    Object sentinel;
    for (int i = 0; i < ID_COUNT; ++i) {
        /* Set again for each identifier, so that an untouched out-pointer can be told from a
           cleared one and from the answer of the previous query. */
        Object* found = &sentinel;
        /* Static because step keeps pointing at it after this block has ended, and Crashed may
           read it then. */
        static char query[128];
        snprintf(query, sizeof query, "%s QueryInterface(\"%s\")", what, kIds[i]);
        step = query;
        int result = known->QueryInterface(object, kIds[i], &found);
        /* For the answers "LMI--", index 1 expects the management object. Index 3 expects the
           address of the sentinel if the object keeps the out-pointer, and NULL if it clears it. */
        Object* expected = answers[i] == 'L'   ? objects->service
                           : answers[i] == 'M' ? objects->manager
                           : answers[i] == 'I' ? objects->ioc
                           : keeps             ? &sentinel
                                               : NULL;
        /* The comparison with '-' gives 1 or 0, which is exactly the result QueryInterface has to
           return. */
        if (result != (answers[i] != '-') || found != expected) {
            fprintf(stderr, "abi_host: %s QueryInterface(\"%s\"): %d, object %p, expected %p\n",
                    what, kIds[i], result, (void*)found, (void*)expected);
            ++failures;
        }
    }
    /* Repeated because an object that did count its references would return something other than 1
       after a few calls. */
    for (int i = 0; i < 3; ++i) {
        CHECK_INT(known->AddRef(object), 1);
        CHECK_INT(known->Release(object), 1);
    }
}

/* Fills log for main, which goes on to use its entries, and checks it together with the second
   description. */
static void CheckDescriptions(GetLogServiceInfoFunction get_info, LogServiceInfo* log) {
    LogServiceInfo bizlog;
    /* Cleared first, so that a field the plug-in leaves unset is NULL and fails its check instead
       of holding a stray value. */
    memset(log, 0, sizeof *log);
    memset(&bizlog, 0, sizeof bizlog);
    CHECK_INT(get_info(0, log), 1);
    CHECK_INT(get_info(1, &bizlog), 1);
    /* There are two descriptions, 0 and 1. The refused call gets the filled structure, so the
       checks below also show that it was left intact. */
    CHECK_INT(get_info(2, &bizlog), 0);
    CHECK_INT(get_info(0, NULL), 0);
    CHECK(log->identifier != NULL && strcmp(log->identifier, "com.corvane.torin.log") == 0);
    CHECK(bizlog.identifier != NULL && strcmp(bizlog.identifier, "com.corvane.torin.bizlog") == 0);
    CHECK_INT(log->version, 20090303);
    CHECK_INT(bizlog.version, 20090303);
    CHECK(log->build_time != NULL && strlen(log->build_time) == 20);
    /* Both descriptions lead to the same service object but have their own init entries. */
    CHECK(log->get_instance_entry != NULL && log->get_instance_entry == bizlog.get_instance_entry);
    CHECK(log->init_entry != NULL && log->init_entry != bizlog.init_entry);
    CHECK(log->aux_entry != NULL);
    /* A failed CHECK does not stop the run, so the pointer is tested again before it is called. */
    if (bizlog.init_entry != NULL) CHECK_INT(bizlog.init_entry(NULL, NULL), 0);
    if (log->aux_entry != NULL) CHECK_INT(log->aux_entry(NULL), 0);
}

/* Sections as a host's configuration holds them. */
static const char* const kArgs[] = {"default_level", "1", "bizlog_level", "1", NULL};
/* Names and values alternate up to the closing NULL. The fid is the name under which CheckWrites
   registers its filter. */
static const char* const kFilter[] = {"sid", "abi", "fid", "abi.filter", "mode", "6", NULL};
static const char* const kAppInfo[] = {"AppName", "App",   "SvrName", "Svr", "AppID",
                                       "1",       "SvrID", "7",       NULL};

static void CheckConfigure(Object* ioc) {
    const IoCTable* table = TABLE_OF(IoCTable, ioc);
    /* Static, so the nodes remain valid after this function returns, whatever the plug-in may keep
       of them. */
    static HostNode plugin, args, filter, pub, app_info, bare_pub;
    HostNodeInit(&plugin, "plugin", NULL);
    HostNodeInit(&args, "args", kArgs);
    HostNodeInit(&filter, "filter", kFilter);
    HostNodeAppend(&plugin, &args);
    HostNodeAppend(&plugin, &filter);
    HostNodeInit(&pub, "pub", NULL);
    HostNodeInit(&app_info, "AppInfo", kAppInfo);
    HostNodeAppend(&pub, &app_info);
    HostNodeInit(&bare_pub, "pub", NULL);

    CHECK_INT(table->Reserved(ioc, NULL, NULL), 1);
    /* Of all these calls only a pub section without its AppInfo is an error. An unknown section
       name and a missing plugin node answer 1 just like a section that was used. */
    CHECK_INT(table->Configure(ioc, "pub", (Object*)&bare_pub), -1); /* no "AppInfo" */
    CHECK_INT(table->Configure(ioc, "other", (Object*)&pub), 1);
    CHECK_INT(table->Configure(ioc, "plugin", NULL), 1);
    /* The two complete sections come last, so the calls before them are answered by a service that
       has not started yet. */
    CHECK_INT(table->Configure(ioc, "plugin", (Object*)&plugin), 1);
    CHECK_INT(table->Configure(ioc, "pub", (Object*)&pub), 1); /* both: the start-up runs */
}

/* One request through HandleRequest; its result. */
static int Request(Object* manager, HostManagementResponse* response, int function_id,
                   const char* key, int value) {
    /* Built anew for each call, with function_id and at most one further value. The response is
       cleared too, so a caller can use the same one for several requests. */
    HostManagementRequest request;
    HostRequestInit(&request);
    HostRequestSet(&request, "function_id", function_id);
    if (key != NULL) HostRequestSet(&request, key, value);
    HostResponseInit(response);
    return TABLE_OF(ManagerTable, manager)
        ->HandleRequest(manager, (Object*)&request, (Object*)response);
}

/* A missing value, or one that is not an integer, is counted here and returned as -1. No caller
   expects -1, so the CHECK_INT around the call reports it a second time. */
static int IntValue(const HostManagementResponse* response, int row, const char* name) {
    const HostValue* value = HostResponseValue(response, row, name);
    if (value == NULL || value->type != 'I') {
        fprintf(stderr, "abi_host: no integer \"%s\" in row %d\n", name, row);
        ++failures;
        return -1;
    }
    return value->number;
}

static void CheckManagerBeforeWrites(Object* manager) {
    const ManagerTable* table = TABLE_OF(ManagerTable, manager);
    HostManagementResponse* response = malloc(sizeof *response);
    HostResponseInit(response);
    CHECK_INT(table->HandleRequest(manager, NULL, (Object*)response), -1);
    /* A refused request must leave the response as empty as it was. */
    CHECK_INT(response->field_count + response->value_count, 0);
    /* The functions are numbered 0 to 5, so 6 is the first unknown one. That matches the six rows
       of the list and "GetLogByIndex" in its last row, row 5. */
    CHECK_INT(Request(manager, response, 6, NULL, 0), -1);
    CHECK_INT(Request(manager, response, 0, NULL, 0), 0); /* "GetFuncList" */
    CHECK_INT(HostResponseRows(response), 6);
    const HostValue* last = HostResponseValue(response, 5, "function_name");
    CHECK(last != NULL && strcmp((const char*)last->bytes, "GetLogByIndex") == 0);
    CHECK_INT(table->Reserved(manager, NULL), 1);
    /* Event 1 must not be sent here: it separates the two counters and belongs between the two
       event writes in CheckWrites. */
    CHECK_INT(table->OnEvent(manager, 2, 0, 0), 1); /* not the start notification */
    free(response);
}

static void CheckWrites(Object* service, Object* manager) {
    const LogServiceTable* log = TABLE_OF(LogServiceTable, service);
    static HostFilter filter, unknown_filter;
    HostFilterInit(&filter);
    HostFilterInit(&unknown_filter);
    /* Accepted because the plugin section has a filter with this fid. "abi.other" is not
       configured and is refused, as is a NULL filter. */
    CHECK_INT(log->RegisterFilter(service, (Object*)&filter, "abi.filter"), 1);
    CHECK_INT(log->RegisterFilter(service, (Object*)&unknown_filter, "abi.other"), 0);
    CHECK_INT(log->RegisterFilter(service, NULL, "abi.filter"), 0);
    /* Neither the accepted nor the refused filter may have been released by the calls above. */
    CHECK_INT(filter.releases + unknown_filter.releases, 0);

    /* Counted in the first row of the event counters, the next one after
     * the start notification in the second. */
    CHECK_INT(log->WriteEvent(service, "abi.WriteEvent", 1001, 3, "ready"), 1);
    CHECK_INT(TABLE_OF(ManagerTable, manager)->OnEvent(manager, 1, 0, 0), 1);
    /* Every optional text is NULL, which must still give a record; CheckFiles finds it by its
       location. */
    CHECK_INT(log->WriteEventText(service, "abi.WriteEventText", 1001, NULL, NULL, NULL, NULL, NULL,
                                  NULL, NULL, NULL, NULL, NULL),
              1);

    static HostRequestPacket packet;
    /* Function 100 and the five bytes of kPacket return in the .biz file as "Function ID     =
       100" and "Packet Length   = 5". */
    HostRequestPacketInit(&packet, 100, kPacket, (int)sizeof kPacket);
    CHECK_INT(log->WriteSysError(service, (Object*)&packet, "abi.WriteSysError", 7, "disk full", 28,
                                 "ENOSPC"),
              1);
    /* A refused write answers 0. Its packet must not be stored either, or the .bin file would be
       longer than CheckFiles expects. */
    CHECK_INT(log->WriteSysError(service, (Object*)&packet, "abi.refused", 7, "x", 28, NULL), 0);
    CHECK_INT(log->WriteBizException(service, 3, "abi.WriteBizException", 31, "limit exceeded", 0,
                                     "none", 300),
              1);
    /* Filled by position, so a moved field puts a text in the wrong place. CheckFiles notices it
       when "card refused" is not behind "Biz errinfo". */
    BizErrorInfo info = {"C042",         "abi.WriteBizError", "E17", 17,
                         "card refused", "limit 500",         "P1",  "plat"};
    /* The packet may be NULL here, but the information may not: the next call answers 0. */
    CHECK_INT(log->WriteBizError(service, NULL, &info), 1);
    CHECK_INT(log->WriteBizError(service, NULL, NULL), 0);
    /* Takes the bytes, their length and the function number 101 directly, without a packet object. */
    CHECK_INT(log->WriteSysErrorData(service, kDataPacket, (int)sizeof kDataPacket, 101,
                                     "abi.WriteSysErrorData", 2, "missing", 2, "ENOENT"),
              1);
}

/* Reads back what CheckWrites has just written. The expected numbers depend on exactly those
   calls, so a write added there may change them. */
static void CheckAnswers(Object* manager) {
    HostManagementResponse* response = malloc(sizeof *response);
    CHECK_INT(Request(manager, response, 2, NULL, 0), 0); /* "GetLogInfo" */
    CHECK_INT(IntValue(response, 0, "count_before_start_event"), 1);
    CHECK_INT(IntValue(response, 0, "count_before_stop_event"), 1);
    CHECK_INT(Request(manager, response, 3, "fun", 0), 0); /* "GetLogCount" */
    CHECK_INT(IntValue(response, 0, "count"), 2);
    /* Only WriteSysErrorData was called with function 101, so the count drops from 2 to 1. */
    CHECK_INT(Request(manager, response, 3, "fun", 101), 0);
    CHECK_INT(IntValue(response, 0, "count"), 1);
    CHECK_INT(Request(manager, response, 5, "fun", 101), 0); /* "GetLogByIndex", index 0 */
    CHECK_INT(IntValue(response, 0, "FunctionID"), 101);
    const HostValue* packet = HostResponseValue(response, 0, "ReqPack");
    /* Pointer, type and length are tested first, so memcmp never reads a missing or shorter value.
       It compares by length because the packet begins with a zero byte. */
    CHECK(packet != NULL && packet->type == 'R' && packet->length == (int)sizeof kDataPacket &&
          memcmp(packet->bytes, kDataPacket, sizeof kDataPacket) == 0);
    free(response);
}

/* Every line in `lines` (separated by '\n') occurs in the file of `suffix`. */
static void CheckFile(const char* suffix, const char* lines) {
    /* Static to keep 64 KiB off the stack; the next call overwrites it. */
    static char content[1 << 16];
    long length = ReadLogFile(suffix, content, sizeof content);
    if (length < 0) {
        fprintf(stderr, "abi_host: no readable log/*%s\n", suffix);
        ++failures;
        return;
    }
    for (const char* line = lines; *line != '\0';) {
        const char* end = strchr(line, '\n');
        size_t size = end != NULL ? (size_t)(end - line) : strlen(line);
        char wanted[256];
        /* Copies one line out of the list, since strstr needs a terminated text. A line of more
           than 255 characters would be compared by its beginning only. */
        snprintf(wanted, sizeof wanted, "%.*s", (int)size, line);
        /* Looks for the line anywhere in the file, so neither the order of the records nor the
           lines around it are checked. */
        if (strstr(content, wanted) == NULL) {
            fprintf(stderr, "abi_host: log/*%s lacks \"%s\":\n%s\n", suffix, wanted, content);
            ++failures;
        }
        /* Steps over the newline where there is one; after the last line it stops on the
           terminating zero, which ends the loop. */
        line += size + (end != NULL);
    }
}

static void CheckFiles(void) {
    /* The name in the braces is joined from the values of kAppInfo: App, Svr, 1 and 7. */
    CheckFile(".log",
              "Location    = {App-Svr-1-7}::abi.WriteEvent\n"
              "Message     = 3 components, state ready\n"
              "Location    = {App-Svr-1-7}::abi.WriteEventText");
    CheckFile(".biz",
              "Location        = {App-Svr-1-7}::abi.WriteSysError\n"
              "Function ID     = 100\n"
              "Packet Length   = 5\n"
              "Biz errinfo      = card refused\n"
              "Location         = {App-Svr-1-7}::abi.WriteBizError\n"
              "Location        = {App-Svr-1-7}::abi.WriteSysErrorData\n"
              "Function ID     = 101\n"
              "Packet Length   = 3");
    CheckFile(".bizx",
              "level           = Error\n"
              "Location        = {App-Svr-1-7}::abi.WriteBizException\n"
              "Function ID     = 300");
    /* Larger than the expected 5 + 3 = 8 bytes, so that surplus content shows up in the length. */
    static char bin[64];
    CHECK_INT(ReadLogFile(".bin", bin, sizeof bin), sizeof kPacket + sizeof kDataPacket);
    /* The packets lie one after the other without anything between them, in the order of the write
       calls. */
    CHECK(memcmp(bin, kPacket, sizeof kPacket) == 0 &&
          memcmp(bin + sizeof kPacket, kDataPacket, sizeof kDataPacket) == 0);
}

int main(int argc, char** argv) {
    /* Status 2 stands for a run that could not be set up, status 1 for one whose checks failed. */
    if (argc != 2) {
        fprintf(stderr, "usage: abi_host PLUGIN\n");
        return 2;
    }
    /* Installed before the plug-in is loaded, so a crash during loading is reported as well, with
       step still at "loading". */
    signal(SIGSEGV, Crashed);
    signal(SIGILL, Crashed);
#ifdef SIGBUS
    signal(SIGBUS, Crashed);
#endif
    /* Comes before the change of directory, so that a relative PLUGIN path still leads to the
       file. */
    GetLogServiceInfoFunction get_info = LoadPlugin(argv[1]);
    if (get_info == NULL) return 2;
    char directory[1024];
    if (!EnterWorkDirectory(directory, sizeof directory)) {
        fprintf(stderr, "abi_host: cannot make a working directory\n");
        return 2;
    }
    /* The start-up loads log.xml from the current directory, so the file has to be complete before
       CheckConfigure. The result of fclose counts too, because buffered text may fail to be
       written only then. */
    FILE* catalogue = fopen("log.xml", "wb");
    if (catalogue == NULL || fputs(kCatalogue, catalogue) < 0 || fclose(catalogue) != 0) {
        fprintf(stderr, "abi_host: cannot write log.xml\n");
        return 2;
    }

    LogServiceInfo info;
    CheckDescriptions(get_info, &info);
    if (info.get_instance_entry == NULL) return Stop("no get-instance entry");
    /* The service comes from the entry point; the other two stay NULL until the queries below fill
       them. */
    Objects objects = {(Object*)info.get_instance_entry(), NULL, NULL};
    if (objects.service == NULL) return Stop("no service object");
    /* Every call must give the same object, not a new one. */
    CHECK(info.get_instance_entry() == objects.service);

    const KnownTable* known = TABLE_OF(KnownTable, objects.service);
    CHECK_INT(known->QueryInterface(objects.service, "com.corvane.torin.Manager", &objects.manager),
              1);
    CHECK_INT(known->QueryInterface(objects.service, "com.corvane.torin.IoC", &objects.ioc), 1);
    if (objects.manager == NULL || objects.ioc == NULL) {
        return Stop("QueryInterface gave no management or argument object");
    }
    CHECK_INT(known->QueryInterface(objects.service, "com.corvane.torin.log", NULL), 0);
    /* The objects do not answer alike: the argument object clears the out-pointer for an unknown
       identifier where the other two keep it, and the management object does not give the argument
       object. */
    CheckKnown("ILogService", objects.service, &objects, "LMI--", 1);
    CheckKnown("IIoC", objects.ioc, &objects, "LMI--", 0);
    CheckKnown("IManager", objects.manager, &objects, "LM---", 1);

    /* The order of the following steps is fixed. The first checks need a service without records,
       the configuration starts it, the writes need the started service, and the last two steps
       read what the writes left behind. */
    CheckManagerBeforeWrites(objects.manager);
    CheckConfigure(objects.ioc);
    CHECK_INT(info.init_entry(NULL, NULL), 0); /* already run by Configure */
    CheckWrites(objects.service, objects.manager);
    CheckAnswers(objects.manager);
    CheckFiles();

    if (failures != 0) {
        /* The directory is left in place here, so the files can be looked at; it is removed only
           when every check held. */
        fprintf(stderr, "abi_host: %d checks failed; the files are in %s\n", failures, directory);
        return 1;
    }
    RemoveWorkDirectory(directory);
    printf("abi_host: every slot answered as frozen\n");
    return 0;
}
