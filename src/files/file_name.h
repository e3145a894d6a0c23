// File names of the log files: "<date>-<prefix><ext>", with the time of day
// when pieces are on, or "<prefix>_<piece><ext>" in piece mode, composed by
// LogFileSet::ComposeFileName.
#ifndef TORIN_LOG_FILES_FILE_NAME_H
#define TORIN_LOG_FILES_FILE_NAME_H

namespace torin_log {

// The extension of file kind `kind` (".log", ".biz", ".bin", ".bizx", ".err",
// ".warning"), or "" for a kind outside 0 to 5.
const char* FileExtension(int kind);

}  // namespace torin_log

#endif
