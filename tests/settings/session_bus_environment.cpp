#include "support/private_bus.h"

#include <gtest/gtest.h>

namespace {

// The stores here reach the session bus (appearance portal, file manager) from
// many tests: the private bus must stand before the first of them connects.
class SessionBusEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(vantle::test::processSessionBus().isRunning()); }
};

const auto* const kSessionBus = ::testing::AddGlobalTestEnvironment(new SessionBusEnvironment);

}  // namespace
