// The main of every test program: each test starts with a fresh service, so
// a program passes run on its own as it does with one process per test.
#include <gtest/gtest.h>

#include "support/service_reset.h"

namespace {

class FreshServicePerTest final : public testing::EmptyTestEventListener {
  public:
    void OnTestStart(const testing::TestInfo&) override { torin_log::ResetLogServiceForTests(); }
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshServicePerTest);
    return RUN_ALL_TESTS();
}
