// Whether a name is one this service gives its packet files (".bin"): the
// error-log reader reads a record's packet only from such a file.
#ifndef TORIN_LOG_FILES_PACKET_FILE_NAME_H
#define TORIN_LOG_FILES_PACKET_FILE_NAME_H

namespace torin_log {

// True when `name` (a file name without directory) is "<prefix>_<n>.bin"
// (piece mode), "<yyyy-mm-dd>-<prefix>.bin" (date mode) or
// "<yyyy-mm-dd>-<prefix>_<h>-<m>-<s>.bin" (date mode with pieces), with
// decimal numbers; `prefix` is the application's file prefix.
bool IsOwnPacketFileName(const char* name, const char* prefix);

}  // namespace torin_log

#endif
