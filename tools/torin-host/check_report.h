// The findings of `torin-host --check`: one line each, "FILE:LINE: warning:
// text" or "FILE:LINE: error: text", in the order they were found, and the
// exit status they give (0 none, 1 warnings only, 2 an error: the service
// would run without what the file means to give it).
#ifndef TORIN_HOST_CHECK_REPORT_H
#define TORIN_HOST_CHECK_REPORT_H

#include <ostream>
#include <string>

namespace torin_host {

inline constexpr int kCheckClean = 0;
inline constexpr int kCheckWarnings = 1;
inline constexpr int kCheckUnusable = 2;

class CheckReport {
  public:
    explicit CheckReport(std::ostream& out) : out_(out) {}
    // `line` 0 names the file as a whole.
    void Warn(const std::string& file, int line, const std::string& text);
    void Fail(const std::string& file, int line, const std::string& text);
    int warnings() const { return warnings_; }
    int errors() const { return errors_; }
    int ExitStatus() const;

  private:
    void Write(const std::string& file, int line, const char* kind, const std::string& text);

    std::ostream& out_;
    int warnings_ = 0;
    int errors_ = 0;
};

}  // namespace torin_host

#endif
