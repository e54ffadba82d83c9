// The real host answers, and replacing it in tests.
#include "HostFacts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "ProjectTestSupport.h"

namespace {

// The shell and working directory come from the SHELL and PWD variables, set first so their values
// are known; the other facts are only checked against plausible ranges.
TEST(HostFactsTest, RealHost) {
    setenv("SHELL", "/bin/test-shell", 1);
    setenv("PWD", "/some/where", 1);
    const HostFacts f = host().facts("/");
    EXPECT_FALSE(f.hostName.empty());
    EXPECT_FALSE(f.officialName.empty());
    EXPECT_FALSE(f.machine.empty());
    EXPECT_EQ(f.systemName, "Linux");
    EXPECT_GE(f.cpusOnline, 1);
    EXPECT_GE(f.cpusConfigured, f.cpusOnline);
    EXPECT_GT(f.totalRam, 0u);
    EXPECT_LE(f.freeRam, f.totalRam);
    EXPECT_EQ(f.shell, "/bin/test-shell");
    EXPECT_EQ(f.pwd, "/some/where");
    EXPECT_NE(f.execPath.find("test_core_HostFactsTest"), std::string::npos);
    EXPECT_FALSE(f.login.empty());
    // now() keeps to the system clock within one second.
    EXPECT_LE(std::labs(host().now() - time(nullptr)), 1);
}

// A FakeHost takes over host() while it exists, and the real host returns once it is destroyed.
TEST(HostFactsTest, AReplacementServesUntilItGoes) {
    Host* real = &host();
    {
        projecttest::FakeHost fake;
        fake.clock = 42;
        EXPECT_EQ(&host(), &fake);
        EXPECT_EQ(host().now(), 42);
    }
    EXPECT_EQ(&host(), real);
}

}  // namespace
