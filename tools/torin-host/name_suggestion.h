// The name a user most likely meant when they wrote one the service does not
// know: the same name in other letter case, or the closest known name within
// a few typing mistakes ("strategy" -> "stratage", "SeparateErrInfo" ->
// "SeperateErrInfo").
#ifndef TORIN_HOST_NAME_SUGGESTION_H
#define TORIN_HOST_NAME_SUGGESTION_H

#include <string>
#include <vector>

namespace torin_host {

// The likely meant name among `known`, or "" when none is close.
std::string LikelyName(const std::string& written, const std::vector<std::string>& known);

// "unknown <what> "<written>"", with "; did you mean "<name>"?" when one of
// `known` is close, and what the service does with it.
std::string UnknownNameText(const char* what, const std::string& written,
                            const std::vector<std::string>& known);

}  // namespace torin_host

#endif
