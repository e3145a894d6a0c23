// Whatever a host object throws fails the call that was given it, with that
// call's failure result, and leaves the service whole: no exception comes
// out of the interface, and no lock taken in the call stays taken.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "manager/log_manager.h"
#include "plugin/log_ioc.h"
#include "support/log_service_peer.h"
#include "support/management_helpers.h"
#include "support/reliability_records.h"
#include "support/test_environment.h"
#include "torin/config.h"
#include "torin/packets.h"

namespace {

// A management request with the function id of a count, and a response
// that throws once the count has its lock (the count itself is added).
class CountRequest final : public ManagementRequest {
  public:
    int FindField(const char*) override { return 0; }
    int GetInt(const char* name) override { return std::string(name) == "function_id" ? 3 : 0; }
};
class ThrowingResponse final : public ManagementResponse {
  public:
    int AddField(const char*, char, int, int) override { return 1; }
    int AddString(const char*) override { return 1; }
    int AddInt(int) override { throw std::runtime_error("response full"); }
    int AddRaw(const void*, int) override { return 1; }
};
// A request that throws at its first field.
class ThrowingRequest final : public ManagementRequest {
  public:
    int FindField(const char*) override { throw std::bad_alloc(); }
    int GetInt(const char*) override { throw std::bad_alloc(); }
};
// A configuration node that throws at every look.
class ThrowingNode final : public ConfigNode {
  public:
    ConfigNode* GetChild(const char*) override { throw 7; }
    const char* GetAttribute(const char*) override { throw 7; }
    const char* GetName() override { throw 7; }
    ConfigNode* GetFirstChild() override { throw 7; }
    ConfigNode* GetNextSibling() override { throw 7; }
};

struct HostCall {
    const char* name;
    std::function<int(torin_log::CLog*)> call;
    int failure;
};

class HostExceptions : public torin_test::ServiceTest,
                       public ::testing::WithParamInterface<HostCall> {};

TEST_P(HostExceptions, FailTheirCallOnly) {
    torin_log::CLog* log = torin_test::StartReliabilityService();
    ASSERT_NE(log, nullptr);
    int result = 0;
    EXPECT_NO_THROW(result = GetParam().call(log));
    EXPECT_EQ(result, GetParam().failure);
    // The service goes on: the queries' and the writers' locks are free.
    EXPECT_EQ(torin_test::WriteRecord(log, torin_test::RecordKind::kSysError, "1:1"), 1);
    const auto rows = torin_test::RowList(torin_test::Manage({{"function_id", 3}}).response);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "I:1");
}

INSTANTIATE_TEST_SUITE_P(
    Calls, HostExceptions,
    ::testing::Values(
        HostCall{"ResponseThrowsUnderTheQueryLock",
                 [](torin_log::CLog* log) {
                     CountRequest request;
                     ThrowingResponse response;
                     return torin_log::LogServiceTestPeer::manager(log)->HandleRequest(&request,
                                                                                       &response);
                 },
                 -1},
        HostCall{"RequestThrows",
                 [](torin_log::CLog* log) {
                     ThrowingRequest request;
                     torin_packets::RecordingManagementResponse response;
                     return torin_log::LogServiceTestPeer::manager(log)->HandleRequest(&request,
                                                                                       &response);
                 },
                 -1},
        HostCall{"ConfigurationNodeThrows",
                 [](torin_log::CLog* log) {
                     ThrowingNode node;
                     return torin_log::LogServiceTestPeer::ioc(log)->Configure("plugin", &node);
                 },
                 torin::kConfigureError}),
    [](const ::testing::TestParamInfo<HostCall>& info) { return std::string(info.param.name); });

}  // namespace
