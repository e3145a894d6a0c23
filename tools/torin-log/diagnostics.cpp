/*
 * Prints problems at once or, when deferred, stores them unprinted until ReplayInto passes them
 * through the target's Error, which marks the target as failed too.
 */
#include "diagnostics.h"

#include <iostream>

#include "progress.h"
#include "visible_text.h"

namespace torin_log_tool {

void Diagnostics::Error(const std::string& message) {
    had_error_ = true;
    if (deferred_) {
        lines_.push_back(message);
        return;
    }
    ClearProgressLine();
    // One line, whatever a file name or a record holds.
    std::cerr << "torin-log: " << VisibleText(message, LineFeeds::kShown) << "\n" << std::flush;
}

void Diagnostics::Damaged(const std::string& path, uint64_t offset, const std::string& what) {
    Error(path + ": damaged record at offset " + std::to_string(offset) + " (" + what +
          "), skipped");
}

void Diagnostics::ReplayInto(Diagnostics& target) const {
    for (const std::string& line : lines_) target.Error(line);
}

int Diagnostics::Status(bool found) const {
    // An error outranks found records: a run that found some and also reported a problem returns
    // kExitError.
    if (had_error_) return kExitError;
    return found ? kExitFound : kExitNone;
}

}  // namespace torin_log_tool
