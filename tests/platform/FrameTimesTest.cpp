// The frame times the game benchmark reads: one line per frame after the
// first, with when it was shown and how long after the frame before.
#include "FrameTimes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class FrameTimesTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkstemp writes the chosen name over the X's, so this must be an array that can be
        // changed.
        char pattern[] = "/tmp/dworp-frametimes-XXXXXX";
        const int fd = mkstemp(pattern);
        ASSERT_GE(fd, 0);
        // Only the name is needed; the empty file stays, and the tests open it by path.
        close(fd);
        path = pattern;
    }
    void TearDown() override { std::remove(path.c_str()); }

    std::string path;
    // Both clocks count microseconds and move only when a test adds to them.
    int64_t wall = 1700000000000000, steady = 5000;
};

TEST_F(FrameTimesTest, EachFrameAfterTheFirstIsALineReadableAtOnce)
{
    FrameTimes times([this] { return wall; }, [this] { return steady; });
    ASSERT_TRUE(times.Open(path));
    // The first frame has none before it and gives no line. The second is shown at
    // 1700000000000000 + 16667, and the later times add up from there.
    for (const int64_t took : {0, 16667, 16600, 33400}) {
        steady += took;
        wall += took;
        times.Presented();
    }
    EXPECT_EQ(ReadAll(path), "1700000000016667 16667\n1700000000033267 16600\n1700000000066667 33400\n")
        << "while the log is still open";
}

TEST_F(FrameTimesTest, NothingWithoutTheVariableOrAFile)
{
    // The variable may be set where the tests run, so it is removed first.
    unsetenv("DWORP_FRAME_TIMES");
    EXPECT_EQ(FrameTimes::FromEnvironment(), nullptr);
    setenv("DWORP_FRAME_TIMES", "/nonexistent-dir/frames.txt", 1);
    EXPECT_EQ(FrameTimes::FromEnvironment(), nullptr);
    setenv("DWORP_FRAME_TIMES", path.c_str(), 1);
    EXPECT_NE(FrameTimes::FromEnvironment(), nullptr);
    // Later tests in this process must not find it set.
    unsetenv("DWORP_FRAME_TIMES");
}

} // namespace
