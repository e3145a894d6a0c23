// File names of the log files: "<date>-<prefix><ext>", with the time of day
// when pieces are on, or "<prefix>_<piece><ext>" in piece mode, composed by
// LogFileSet::ComposeFileName.
#ifndef TORIN_LOG_FILES_FILE_NAME_H
#define TORIN_LOG_FILES_FILE_NAME_H

#include <cstddef>
#include <cstdint>
#include <ctime>

namespace torin_log {

// The extension of file kind `kind` (".log", ".biz", ".bin", ".bizx", ".err",
// ".warning"), or "" for a kind outside 0 to 5.
const char* FileExtension(int kind);

// "<prefix>_<piece><ext>" into `buffer` (cut to `capacity`).
void FormatPieceName(char* buffer, size_t capacity, const char* prefix, uint32_t piece, int kind);
// "<yyyy-mm-dd>-<prefix><ext>" for the day of `local` into `buffer`.
void FormatDateName(char* buffer, size_t capacity, const struct tm& local, const char* prefix,
                    int kind);

}  // namespace torin_log

#endif
