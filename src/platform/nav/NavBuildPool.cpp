// The nav build's kept worker threads: they sleep between builds and wake for each round of tile jobs.
#include "platform/nav/NavBuildPool.h"

#include "platform/base/Assert.h"

#include <algorithm>

namespace shoreline {

NavBuildPool::~NavBuildPool() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex so a worker cannot miss the wake between testing its condition and
        // going to sleep.
        m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

void NavBuildPool::Drain(int worker) {
    for (;;) {
        // Hands each index to one thread. Every thread also takes one index too many before it
        // stops: 2 threads and 3 jobs leave m_next at 5.
        const int j = m_next.fetch_add(1);
        if (j >= m_count) return;
        (*m_job)(worker, j);
    }
}

void NavBuildPool::WorkerLoop(int id) {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // A thread just started has an id at or past the old m_helpers, so it cannot join a
        // finished round before the new one is posted.
        m_wake.wait(lock, [&] { return m_stop || (m_round != seen && id < m_helpers); });
        if (m_stop) return;
        seen = m_round;
        lock.unlock();
        Drain(id);
        lock.lock();
        if (--m_busy == 0) m_done.notify_all();
    }
}

void NavBuildPool::Run(int threads, int count, const std::function<void(int, int)>& job) {
    if (count <= 0) return;
    const int helpers = std::max(0, threads - 1);
    while (static_cast<int>(m_threads.size()) < helpers) {
        const int id = static_cast<int>(m_threads.size());
        m_threads.emplace_back([this, id] { WorkerLoop(id); });
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        SHORELINE_ASSERT(m_busy == 0, "a nav build round started while the last one was still running");
        // Only the address is kept; the job stays alive because Run waits for its helpers.
        m_job = &job;
        m_count = count;
        m_next.store(0);
        m_helpers = helpers;
        m_busy = helpers;
        ++m_round;
    }
    if (helpers > 0) m_wake.notify_all();
    Drain(helpers);
    std::unique_lock<std::mutex> lock(m_mutex);
    // Running out of indices does not mean the work is done, as helpers may still be inside their
    // last job.
    m_done.wait(lock, [&] { return m_busy == 0; });
    m_job = nullptr;
}

} // namespace shoreline
