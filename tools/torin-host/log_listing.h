// Looking at what the service wrote: the files of the log directory with
// their sizes, and their contents (packet files as a hex dump).
#ifndef TORIN_HOST_LOG_LISTING_H
#define TORIN_HOST_LOG_LISTING_H

#include <ostream>
#include <string>

namespace torin_host {

// One line per file of `directory`, sorted by name: the size in bytes and
// the name. False with a message when the directory cannot be listed.
bool ListLogFiles(const std::string& directory, std::ostream& out, std::string* error);

// The contents of every file of `directory` whose name ends in "." +
// `extension`, in name order, each under a header line. Files of the packet
// kind ("bin") are shown as a hex dump. False with a message when the
// directory cannot be listed or no file has that extension.
bool ShowLogFiles(const std::string& directory, const std::string& extension, std::ostream& out,
                  std::string* error);

}  // namespace torin_host

#endif
