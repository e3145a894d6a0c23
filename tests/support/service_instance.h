// The process-wide service object the tests drive through its interface.
#ifndef TORIN_TESTS_SUPPORT_SERVICE_INSTANCE_H
#define TORIN_TESTS_SUPPORT_SERVICE_INSTANCE_H

#include "plugin/log_service.h"

namespace torin_test {

inline torin_log::CLog* Service() {
    return torin_log::GetLogServiceInstance();
}

}  // namespace torin_test

#endif
