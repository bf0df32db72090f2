#include "cli/standarddescriptors.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace relam::cli {
namespace {

// In a child process: closes the standard descriptors in `closed` (a bit each), opens them
// again, and exits 0 when every one is open and a file opened after them got a higher number.
int childStatus(unsigned closed) {
    pid_t child = fork();
    if (child == 0) {
        for (int fd = 0; fd <= 2; ++fd) {
            if ((closed & (1u << fd)) != 0) close(fd);
        }
        if (!openStandardDescriptors()) _exit(2);
        for (int fd = 0; fd <= 2; ++fd) {
            if (fcntl(fd, F_GETFD) == -1) _exit(3);
        }
        int file = open("/dev/null", O_RDONLY);
        _exit(file > 2 ? 0 : 4);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StandardDescriptorsTest, EveryClosedCombinationIsReopened) {
    for (unsigned closed = 0; closed < 8; ++closed) {
        EXPECT_EQ(childStatus(closed), 0) << "closed descriptors, as bits: " << closed;
    }
}

}  // namespace
}  // namespace relam::cli
