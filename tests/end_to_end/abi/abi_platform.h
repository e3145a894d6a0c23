/* What abi_host needs of the operating system: loading the plug-in, a
 * working directory of its own, and reading the log files back. POSIX
 * (dlopen) and Win32 (LoadLibrary) sides in abi_platform.c. */
#ifndef TORIN_ABI_PLATFORM_H
#define TORIN_ABI_PLATFORM_H

#include <stddef.h>

#include "abi_tables.h"

/* The plug-in's export, or NULL (a message on standard error). The library
 * stays loaded: the service lives until the process ends. */
GetLogServiceInfoFunction LoadPlugin(const char* path);

/* Creates a new temporary directory, makes it the working directory and
 * removes TORIN_HOME from the environment (it would move the catalogue).
 * Writes the directory's path into `path`; 0 on failure. */
int EnterWorkDirectory(char* path, size_t capacity);

/* Reads the file of log/ whose name ends with `suffix` (".log", ".biz", ...)
 * into `buffer`, NUL-terminated; the byte count, or -1 when there is no such
 * file or it does not fit. */
long ReadLogFile(const char* suffix, char* buffer, size_t capacity);

/* Leaves and removes the working directory with the log files. On Windows
 * the plug-in keeps its files open, so they and the directory stay. */
void RemoveWorkDirectory(const char* path);

#endif
