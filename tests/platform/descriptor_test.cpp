#include "platform/descriptor.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace vantle::platform {
namespace {

bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

// Whoever holds the descriptor last closes it, once; one handed over is left open.
TEST(Descriptor, TheLastOwnerClosesItOnceAndAHandedOverOneStaysOpen) {
    int number = -1;
    {
        Descriptor first(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        ASSERT_TRUE(first.valid());
        number = first.get();
        Descriptor second(std::move(first));
        EXPECT_FALSE(first.valid());
        Descriptor third;
        third = std::move(second);
        EXPECT_EQ(third.get(), number);
        EXPECT_TRUE(isOpen(number));
    }
    EXPECT_FALSE(isOpen(number));

    Descriptor replaced(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    const int old = replaced.get();
    replaced = Descriptor(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    ASSERT_NE(replaced.get(), old);
    EXPECT_FALSE(isOpen(old)) << "the one it held is closed";
    EXPECT_TRUE(replaced.close());
    EXPECT_FALSE(replaced.valid());
    EXPECT_TRUE(replaced.close()) << "closing none is no failure";

    Descriptor handed(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    const int kept = handed.release();
    EXPECT_FALSE(handed.valid());
    EXPECT_TRUE(isOpen(kept));
    ::close(kept);
}

}  // namespace
}  // namespace vantle::platform
