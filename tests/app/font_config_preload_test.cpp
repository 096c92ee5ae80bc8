// The thread that loads fontconfig at start: kept off the starting thread's processor, so that
// it runs beside it at once instead of waiting behind it.
#include "font_config_preload.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dorvane {
namespace {

cpu_set_t processors(const std::vector<int>& numbers) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int n : numbers)
        CPU_SET(static_cast<std::size_t>(n), &set);
    return set;
}

std::vector<int> numbersOf(const cpu_set_t& set) {
    std::vector<int> numbers;
    for (int n = 0; n < CPU_SETSIZE; ++n)
        if (CPU_ISSET(static_cast<std::size_t>(n), &set))
            numbers.push_back(n);
    return numbers;
}

struct ProcessorsCase {
    const char* name;
    cpu_set_t allowed;
    int current;
    bool restricted;
    std::vector<int> expected;
};

void PrintTo(const ProcessorsCase& c, std::ostream* out) { *out << c.name; }

const ProcessorsCase processorsCases[] = {
    {"AllButTheCurrent", processors({0, 1, 2, 3}), 1, true, {0, 2, 3}},
    {"TwoLeaveOne", processors({4, 7}), 7, true, {4}},
    {"LastPossibleNumber", processors({0, CPU_SETSIZE - 1}), CPU_SETSIZE - 1, true, {0}},
    // Only one processor: the thread takes turns with its starter wherever it is put.
    {"OnlyOneAllowed", processors({2}), 2, false, {}},
    // sched_getcpu failed.
    {"CurrentUnknown", processors({0, 1}), -1, false, {}},
    // Moved in between to a processor no longer allowed: no guess about the rest.
    {"CurrentNotAllowed", processors({0, 1}), 5, false, {}},
    {"CurrentBeyondTheSet", processors({0, 1}), CPU_SETSIZE, false, {}},
};

class ThreadProcessorsTest : public ::testing::TestWithParam<ProcessorsCase> {};

TEST_P(ThreadProcessorsTest, LeavesOutTheStartersProcessor) {
    const ProcessorsCase& c = GetParam();
    const auto others = threadProcessors(c.allowed, c.current);
    ASSERT_EQ(others.has_value(), c.restricted);
    if (others) {
        EXPECT_EQ(numbersOf(*others), c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ThreadProcessorsTest, ::testing::ValuesIn(processorsCases),
                         [](const auto& row) { return std::string(row.param.name); });

// What the loading thread saw of itself.
pthread_t g_loadThread;
cpu_set_t g_loadProcessors;
int g_loads = 0;

void recordLoad() {
    g_loadThread = pthread_self();
    sched_getaffinity(0, sizeof g_loadProcessors, &g_loadProcessors);
    ++g_loads;
}

// Pins the test's thread to some of the processors it may use, and restores them afterwards.
class PreloadThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(sched_getaffinity(0, sizeof m_original, &m_original), 0);
        g_loads = 0;
    }
    void TearDown() override { sched_setaffinity(0, sizeof m_original, &m_original); }

    // The first COUNT processors allowed, or fewer where there are not so many.
    std::vector<int> pinTo(int count) {
        std::vector<int> chosen = numbersOf(m_original);
        if (chosen.size() > static_cast<std::size_t>(count))
            chosen.resize(static_cast<std::size_t>(count));
        const cpu_set_t set = processors(chosen);
        EXPECT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
        return chosen;
    }

    cpu_set_t m_original;
};

TEST_F(PreloadThreadTest, RunsOnAnotherProcessorThanItsStarter) {
    const std::vector<int> pinned = pinTo(2);
    if (pinned.size() < 2)
        GTEST_SKIP() << "this process may run on one processor only";
    FontConfigPreload preload(recordLoad);
    preload.wait();
    ASSERT_EQ(g_loads, 1);
    EXPECT_FALSE(pthread_equal(g_loadThread, pthread_self()));
    // Of the two, only the one the starter was not on.
    const std::vector<int> seen = numbersOf(g_loadProcessors);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0] == pinned[0] || seen[0] == pinned[1]) << seen[0];
}

TEST_F(PreloadThreadTest, StillLoadsWhereThereIsOneProcessor) {
    const std::vector<int> pinned = pinTo(1);
    { FontConfigPreload preload(recordLoad); } // the destructor waits
    ASSERT_EQ(g_loads, 1);
    EXPECT_FALSE(pthread_equal(g_loadThread, pthread_self()));
    EXPECT_EQ(numbersOf(g_loadProcessors), pinned);
}

TEST_F(PreloadThreadTest, WaitingTwiceIsHarmless) {
    FontConfigPreload preload(recordLoad);
    preload.wait();
    preload.wait();
    EXPECT_EQ(g_loads, 1);
}

} // namespace
} // namespace dorvane
