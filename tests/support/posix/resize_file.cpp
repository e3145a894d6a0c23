// ResizeFile on truncate.
#include <unistd.h>

#include "support/test_environment.h"

namespace torin_test {

bool ResizeFile(const std::string& path, uint64_t size) {
    return truncate(path.c_str(), static_cast<off_t>(size)) == 0;
}

}  // namespace torin_test
