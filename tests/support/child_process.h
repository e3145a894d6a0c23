// Runs part of a test in a forked child, for behaviour that ends the process
// or must start from a fresh service object (a restart).
#ifndef TORIN_TESTS_SUPPORT_CHILD_PROCESS_H
#define TORIN_TESTS_SUPPORT_CHILD_PROCESS_H

#include <functional>
#include <string>

namespace torin_test {

struct ChildResult {
    bool exited = false;  // ended through exit (not by a signal)
    int exit_code = -1;   // its status when it exited
    std::string output;   // everything it wrote to standard output
};

// Forks, runs `body` in the child with standard output captured, and ends the
// child with status 0 when `body` returns. The child must not use gtest
// assertions; it reports through its exit status and output.
ChildResult RunInChild(const std::function<void()>& body);

}  // namespace torin_test

#endif
