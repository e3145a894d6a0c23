// Runs part of a test in a child process, for behaviour that ends the
// process or must start from a fresh service object (a restart).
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

// Runs `body` in a child with standard output captured, and ends the child
// with status 0 when `body` returns. The child must not use gtest
// assertions; it reports through its exit status and output.
//
// POSIX forks. Windows cannot: the child is the test program again, running
// only the current test in the parent's working directory (which must be
// the test's ScratchDirectory), up to this call and then `body`. The steps
// of the test before the call must therefore give the same state when they
// are done again.
ChildResult RunInChild(const std::function<void()>& body);

// In a child that runs its test again, the scratch directory of the parent;
// null everywhere else.
const char* InheritedScratchDirectory();

}  // namespace torin_test

#endif
