// A descriptor has one owner, which closes it once: moved on, the new owner
// closes it; released, the caller does; never copied.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <type_traits>
#include <utility>

#include "OwnedDescriptor.h"

static_assert(!std::is_copy_constructible<OwnedDescriptor>::value, "a copy would close the descriptor twice");
static_assert(!std::is_copy_assignable<OwnedDescriptor>::value, "a copy would close the descriptor twice");

namespace {

bool isOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

}  // namespace

TEST(OwnedDescriptor, ClosedOnceByItsLastOwner) {
    int fd;
    {
        OwnedDescriptor first{open("/dev/null", O_RDONLY | O_CLOEXEC)};
        fd = first.fd;
        ASSERT_GE(fd, 0);
        OwnedDescriptor second{std::move(first)};
        EXPECT_EQ(first.fd, -1);
        EXPECT_EQ(second.fd, fd);
        OwnedDescriptor third;
        third = std::move(second);
        EXPECT_EQ(second.fd, -1);
        EXPECT_TRUE(isOpen(fd));
    }
    EXPECT_FALSE(isOpen(fd));

    // Assigned over, the descriptor held before is closed.
    OwnedDescriptor held{open("/dev/null", O_RDONLY | O_CLOEXEC)};
    const int before = held.fd;
    held = OwnedDescriptor{open("/dev/null", O_RDONLY | O_CLOEXEC)};
    EXPECT_NE(held.fd, before);
    EXPECT_FALSE(isOpen(before));

    // Released, it is the caller's to close.
    const int given = held.release();
    EXPECT_EQ(held.fd, -1);
    EXPECT_TRUE(isOpen(given));
    close(given);
}
