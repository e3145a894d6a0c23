// The path of the event catalogue, composed from the "cfgfile" argument.
#ifndef TORIN_LOG_CONFIG_CATALOGUE_PATH_H
#define TORIN_LOG_CONFIG_CATALOGUE_PATH_H

#include <cstddef>

namespace torin_log {

inline constexpr char kDefaultCataloguePath[] = "log.xml";
// Work area of every text composed here (names, prefixes, the path).
inline constexpr size_t kPathCapacity = 1024;

// Writes the catalogue path for the "cfgfile" value `value` (null when
// absent) into `path` (capacity bytes, at least 1), cut to fit:
// - absent, empty, or made only of bytes outside 33..127: "log.xml";
// - bytes outside 33..127 at the start are skipped;
// - "$NAME/rest": the first ';'-separated entry of variable NAME, then rest;
// - otherwise: the first entry of $TORIN_HOME + "/bin/", then the value;
// - the prefix gets a closing '/' unless it already ends with '/' or '\\',
//   and one leading '/' or '\\' of the rest is dropped; an unset variable
//   gives an empty prefix.
// Names and prefixes longer than the work area are cut to fit it.
void ComposeCataloguePath(const char* value, char* path, size_t capacity);

}  // namespace torin_log

#endif
