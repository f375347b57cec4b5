// The kept worker threads: every job of a round runs once, on a worker id the round allows, rounds follow
// each other on the same threads, and a primed pool that gets no round goes back to sleep.
#include "platform/base/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace shoreline {
namespace {

TEST(WorkerPoolTest, EveryJobRunsOnceOnTheThreadsOfItsRound) {
    struct Case {
        int threads, count;
        bool primed;
    };
    const Case cases[] = {{1, 5, false},  {4, 1, false}, {4, 3, true}, {4, 200, false},
                          {8, 200, true}, {2, 64, true}, {3, 0, false}};
    WorkerPool pool;
    for (const Case& c : cases) {
        SCOPED_TRACE("threads " + std::to_string(c.threads) + ", jobs " + std::to_string(c.count) +
                     (c.primed ? ", primed" : ""));
        if (c.primed) pool.Prime(c.threads, 5000);
        std::vector<std::atomic<int>> calls(size_t(c.count));
        std::atomic<int> badWorker{0};
        pool.Run(c.threads, c.count, [&](int worker, int j) {
            if (worker < 0 || worker >= c.threads) ++badWorker;
            ++calls[size_t(j)];
        });
        for (int j = 0; j < c.count; ++j)
            EXPECT_EQ(calls[size_t(j)].load(), 1) << "job " << j;
        EXPECT_EQ(badWorker.load(), 0);
    }
    EXPECT_EQ(pool.started(), 7) << "threads are started once, for the largest round";
}

TEST(WorkerPoolTest, ThePoolsThreadsShareTheWork) {
    WorkerPool pool;
    pool.Prime(4, 100000);
    std::vector<std::atomic<int>> byWorker(4);
    pool.Run(4, 400, [&](int worker, int) {
        ++byWorker[size_t(worker)];
        // 20 ms in all: long enough that a woken worker finds jobs left, even on a busy machine.
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
        while (std::chrono::steady_clock::now() < until) {
        }
    });
    int working = 0;
    for (const auto& n : byWorker)
        working += n.load() > 0 ? 1 : 0;
    EXPECT_GE(working, 2) << "the caller did every job alone";
}

TEST(WorkerPoolTest, APrimedPoolWithoutARoundSleepsAgainAndCloses) {
    auto pool = std::make_unique<WorkerPool>();
    pool->Prime(4, 200);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::atomic<int> done{0};
    pool->Run(4, 10, [&](int, int) { ++done; });
    EXPECT_EQ(done.load(), 10) << "a round after the spin ended wakes the sleeping workers";
    pool->Prime(4, 1000000); // still spinning when the pool closes
    pool.reset();
}

} // namespace
} // namespace shoreline
