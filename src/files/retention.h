// The start-up scan of the log directory in piece mode (LogFileSet::ScanOldLogFiles):
// dated files of this application are deleted, and each scanned kind resumes
// at its newest numbered piece. These are its parts.
#ifndef TORIN_LOG_FILES_RETENTION_H
#define TORIN_LOG_FILES_RETENTION_H

#include <cstdint>

#include "files/piece_number_collector.h"

namespace torin_log {

// Reads the piece number of `text`: one or more decimal digits followed by
// the end of the text or a '.'. False for anything else.
bool ParsePieceNumber(const char* text, uint32_t* number);

// Adds the number of a piece name "<prefix>..._<n>.<ext>" of kinds 0 to 3 to
// the group of its extension; other names are ignored.
void CollectPieceFile(const char* name, const char* prefix, PieceNumberCollector* collector);

// True when `name` is a dated name of this application's files: a valid date
// in its first ten characters, then (from the 12th character) `prefix`
// followed by the '.' of an extension or the '_' of a time of day.
bool IsDatedFileOf(const char* name, const char* prefix);

// The piece a kind resumes at, from the `count` numbers found (any order;
// sorted in place). Pieces that straddle the wrap from 2097151 to 0 resume
// at the newest piece below `piece_count`; `current` is kept when there is
// none. No numbers at all give 0.
uint32_t ResumedPieceNumber(uint32_t* numbers, int32_t count, uint32_t piece_count,
                            uint32_t current);

}  // namespace torin_log

#endif
