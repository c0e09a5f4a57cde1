#include "platform/uncaught_exception_logger.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace vantle::platform {
namespace {

TEST(UncaughtExceptionLogger, NamesTheExceptionAndItsReason) {
    EXPECT_EQ(uncaughtExceptionLine(std::make_exception_ptr(std::runtime_error("disk gone"))),
              "Vantle uncaught: std::runtime_error disk gone");
    EXPECT_EQ(uncaughtExceptionLine(std::make_exception_ptr(42)), "Vantle uncaught: int ");
    EXPECT_EQ(uncaughtExceptionLine(nullptr), "Vantle uncaught: unknown ");
}

TEST(UncaughtExceptionLoggerDeathTest, WritesItsLineBeforeTheProcessEnds) {
    // A child forked from a program with threads may inherit a lock one of
    // them held, and wait on it for good: the child starts the program anew.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            installUncaughtExceptionLogger();
            // A thread has no one above it to catch what it throws.
            std::thread([] { throw std::logic_error("broken invariant"); }).join();
        },
        "Vantle uncaught: std::logic_error broken invariant");
}

}  // namespace
}  // namespace vantle::platform
