/*
 * Checks host helpers: an instance lock that is process-wide and is tested from forked children,
 * conversion of backslash paths to slashes, the performance counter and frequency, the mapping
 * granularity, and a code-page round trip over all 256 bytes. The lock test depends on its call
 * order: the child locks first, then the parent, then a second child.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/Host.h"

namespace {

// Runs acquireInstanceLock in a child process and returns its verdict.
platform::InstanceLock lockInChild(const std::string& name) {
    // The child returns its lock result as its exit status, and the parent turns WEXITSTATUS back
    // into the enum, so enum values must fit in 0 to 255.
    pid_t pid = fork();
    if (pid == 0)
        _exit(int(platform::acquireInstanceLock(name)));
    int status = 0;
    waitpid(pid, &status, 0);
    return platform::InstanceLock(WEXITSTATUS(status));
}

TEST(InstanceLock, HeldUntilTheOwnerEnds) {
    // The process id in the name keeps parallel runs from sharing one lock.
    std::string name = "test lock/" + std::to_string(getpid());
    // The child's lock dies with the child, so the next one gets it again.
    EXPECT_EQ(lockInChild(name), platform::InstanceLock::Created);
    // The parent now holds the lock for the rest of its life, so the next child is refused.
    EXPECT_EQ(platform::acquireInstanceLock(name), platform::InstanceLock::Created);
    EXPECT_EQ(lockInChild(name), platform::InstanceLock::AlreadyHeld);
}

TEST(Host, PathsAndClocks) {
    EXPECT_EQ(platform::hostPath("a\\b\\c.txt"), "a/b/c.txt");
    uint64_t a = platform::perfCounter();
    uint64_t b = platform::perfCounter();
    EXPECT_LE(a, b);
    // At least 1000 ticks a second.
    EXPECT_GT(platform::perfFrequency(), 1000u);
    EXPECT_GT(platform::mappingGranularity(), 0u);
}

TEST(CodePage, RoundTripsEveryDefinedByte) {
    // Every byte value from 0 to 255 must convert to Unicode and back to itself.
    for (int byte = 0; byte < 256; ++byte) {
        unsigned char back = 0;
        ASSERT_TRUE(platform::unicodeToAnsi(platform::ansiToUnicode(uint8_t(byte)), back));
        EXPECT_EQ(back, byte);
    }
}

}  // namespace
