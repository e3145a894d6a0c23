#include "support/query_service.h"

#include <gtest/gtest.h>

#include "support/configuration_helpers.h"
#include "support/test_environment.h"

namespace torin_test {

void StartQueryService(const std::string& args) {
    WriteFile("log.xml", "<?xml version=\"1.0\"?>\n<events/>\n");
    int plugin = 0;
    int pub = 0;
    std::string output = CaptureOutput([&] {
        plugin = ConfigureSection("plugin", "<plugin><args " + args + "/></plugin>");
        pub = ConfigureSection(
            "pub", "<pub><AppInfo AppName=\"App\" SvrName=\"Svr\" AppID=\"1\" SvrID=\"7\"/></pub>");
    });
    EXPECT_EQ(output, "");
    EXPECT_EQ(plugin, 1);
    EXPECT_EQ(pub, 1);
}

}  // namespace torin_test
