/*
 * Prints each finding as it arrives and counts it by kind, so that the exit status can be asked
 * for at the end; findings themselves are not stored.
 */
#include "check_report.h"

namespace torin_host {

void CheckReport::Warn(const std::string& file, int line, const std::string& text) {
    ++warnings_;
    Write(file, line, "warning", text);
}

void CheckReport::Fail(const std::string& file, int line, const std::string& text) {
    ++errors_;
    Write(file, line, "error", text);
}

int CheckReport::ExitStatus() const {
    // One error outweighs any number of warnings.
    if (errors_ > 0) return kCheckUnusable;
    return warnings_ > 0 ? kCheckWarnings : kCheckClean;
}

void CheckReport::Write(const std::string& file, int line, const char* kind,
                        const std::string& text) {
    out_ << file << ":";
    if (line > 0) out_ << line << ":";
    out_ << " " << kind << ": " << text << "\n";
}

}  // namespace torin_host
