// How torin-log reports: one line on standard error for each problem, and
// the exit status of grep and journalctl (0 found, 1 none, 2 error).
#ifndef TORIN_LOG_TOOL_DIAGNOSTICS_H
#define TORIN_LOG_TOOL_DIAGNOSTICS_H

#include <cstdint>
#include <string>
#include <vector>

namespace torin_log_tool {

inline constexpr int kExitFound = 0;
inline constexpr int kExitNone = 1;
inline constexpr int kExitError = 2;

class Diagnostics {
  public:
    // A deferred one keeps its lines until ReplayInto, for a walk on a
    // thread of its own.
    explicit Diagnostics(bool deferred = false) : deferred_(deferred) {}
    void ReplayInto(Diagnostics& target) const;
    // "torin-log: <message>" on standard error; the run ends with status 2.
    void Error(const std::string& message);
    // A record that none of the service's layouts reads, at `offset` of
    // `path`: reported, then skipped.
    void Damaged(const std::string& path, uint64_t offset, const std::string& what);
    bool had_error() const { return had_error_; }
    // The exit status of a run that found `found` records.
    int Status(bool found) const;

  private:
    bool deferred_;
    std::vector<std::string> lines_;
    bool had_error_ = false;
};

}  // namespace torin_log_tool

#endif
