/*
 * Implements the same four operations twice, for Win32 and for POSIX, with _WIN32 choosing the
 * side at compile time. The state they share is the process's working directory:
 * EnterWorkDirectory changes it, and the log functions then use names relative to it, so it must
 * succeed before they run. A relative plug-in path is resolved against that directory too, so its
 * meaning changes once EnterWorkDirectory has run. Both ReadLogFile versions pick a directory
 * entry by suffix and leave the size check to ReadWhole.
 */
#include "abi_platform.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>
#endif

static int EndsWith(const char* text, const char* suffix) {
    size_t length = strlen(text), suffix_length = strlen(suffix);
    return length >= suffix_length && strcmp(text + length - suffix_length, suffix) == 0;
}

/* The buffer needs one byte more than the file, for the NUL: with capacity 8 a 7-byte file fits,
   while an 8-byte file fills the buffer and gives -1. */
static long ReadWhole(const char* path, char* buffer, size_t capacity) {
    FILE* file = fopen(path, "rb");
    if (file == NULL) return -1;
    size_t length = fread(buffer, 1, capacity, file);
    int more = fgetc(file) != EOF;
    fclose(file);
    if (more || length == capacity) return -1;
    buffer[length] = '\0';
    return (long)length;
}

#ifdef _WIN32

GetLogServiceInfoFunction LoadPlugin(const char* path) {
    char windows_path[MAX_PATH];
    snprintf(windows_path, sizeof windows_path, "%s", path);
    /* LoadLibrary expects backslashes in a path, so forward slashes are turned round in a local
       copy and the caller's string stays as it was. */
    for (char* c = windows_path; *c != '\0'; ++c) {
        if (*c == '/') *c = '\\';
    }
    HMODULE module = LoadLibraryA(windows_path);
    if (module == NULL) {
        fprintf(stderr, "abi_host: cannot load %s: error %lu\n", windows_path, GetLastError());
        return NULL;
    }
    FARPROC entry = GetProcAddress(module, "GetLogServiceInfo");
    if (entry == NULL) fprintf(stderr, "abi_host: %s has no GetLogServiceInfo\n", windows_path);
    return (GetLogServiceInfoFunction)(void (*)(void))entry;
}

int EnterWorkDirectory(char* path, size_t capacity) {
    char temp[MAX_PATH];
    if (GetTempPathA(sizeof temp, temp) == 0) return 0;
    /* GetTempPathA ends its result with a backslash, so none is added here; process id and tick
       count make the name distinct. */
    snprintf(path, capacity, "%sabi_host-%lu-%lu", temp, GetCurrentProcessId(), GetTickCount());
    if (!CreateDirectoryA(path, NULL) || !SetCurrentDirectoryA(path)) return 0;
    SetEnvironmentVariableA("TORIN_HOME", NULL);
    /* The C runtime keeps its own copy of the environment, so the variable is removed there as
       well as from the process block. */
    _putenv("TORIN_HOME=");
    return 1;
}

long ReadLogFile(const char* suffix, char* buffer, size_t capacity) {
    WIN32_FIND_DATAA entry;
    HANDLE listing = FindFirstFileA("log\\*", &entry);
    if (listing == INVALID_HANDLE_VALUE) return -1;
    long result = -1;
    do {
        if (EndsWith(entry.cFileName, suffix)) {
            char file[MAX_PATH];
            snprintf(file, sizeof file, "log\\%s", entry.cFileName);
            result = ReadWhole(file, buffer, capacity);
            break;
        }
    } while (FindNextFileA(listing, &entry));
    FindClose(listing);
    return result;
}

void RemoveWorkDirectory(const char* path) {
    (void)path;
}

#else

GetLogServiceInfoFunction LoadPlugin(const char* path) {
    /* RTLD_NOW makes an unresolved symbol fail here, with a message, instead of in the middle of a
       later call. */
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library == NULL) {
        fprintf(stderr, "abi_host: %s\n", dlerror());
        return NULL;
    }
    void* entry = dlsym(library, "GetLogServiceInfo");
    if (entry == NULL) fprintf(stderr, "abi_host: %s has no GetLogServiceInfo\n", path);
    GetLogServiceInfoFunction function;
    memcpy(&function, &entry, sizeof function); /* POSIX: a data pointer holds a function */
    return function;
}

int EnterWorkDirectory(char* path, size_t capacity) {
    const char* temp = getenv("TMPDIR");
    snprintf(path, capacity, "%s/abi_host-XXXXXX", temp != NULL && *temp != '\0' ? temp : "/tmp");
    /* mkdtemp replaces the six X characters inside `path`, so the caller receives the real name. A
       template cut short by `capacity` loses them and fails here. */
    if (mkdtemp(path) == NULL || chdir(path) != 0) return 0;
    unsetenv("TORIN_HOME");
    return 1;
}

long ReadLogFile(const char* suffix, char* buffer, size_t capacity) {
    DIR* listing = opendir("log");
    if (listing == NULL) return -1;
    long result = -1;
    for (struct dirent* entry; (entry = readdir(listing)) != NULL;) {
        if (EndsWith(entry->d_name, suffix)) {
            char file[1024];
            snprintf(file, sizeof file, "log/%s", entry->d_name);
            result = ReadWhole(file, buffer, capacity);
            break;
        }
    }
    closedir(listing);
    return result;
}

void RemoveWorkDirectory(const char* path) {
    DIR* listing = opendir("log");
    if (listing != NULL) {
        for (struct dirent* entry; (entry = readdir(listing)) != NULL;) {
            /* Passes over "." and "..", which unlink cannot remove. */
            if (entry->d_name[0] == '.') continue;
            char file[1024];
            snprintf(file, sizeof file, "log/%s", entry->d_name);
            unlink(file);
        }
        closedir(listing);
        rmdir("log");
    }
    unlink("log.xml");
    /* Leaving comes last because the names above are relative to this directory, which must be
       empty before rmdir can remove it. */
    if (chdir("/") == 0) rmdir(path);
}

#endif
