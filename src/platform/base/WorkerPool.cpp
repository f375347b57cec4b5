// The kept worker threads: they sleep between rounds and wake for each round of jobs, or spin for a moment
// when told a round is coming.
#include "platform/base/WorkerPool.h"

#include "platform/base/Assert.h"

#include <algorithm>
#include <chrono>

namespace shoreline {

namespace {

// How long the caller spins for the last jobs of a round before it sleeps on them: waking it again costs
// more than a short job.
constexpr auto kJoinSpin = std::chrono::microseconds(200);

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

} // namespace

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

void WorkerPool::Start(int helpers) {
    while (static_cast<int>(m_threads.size()) < helpers) {
        const int id = static_cast<int>(m_threads.size());
        m_threads.emplace_back([this, id] { WorkerLoop(id); });
    }
}

void WorkerPool::Drain(int worker) {
    for (;;) {
        const int j = m_next.fetch_add(1);
        if (j >= m_count) return;
        (*m_job)(worker, j);
    }
}

void WorkerPool::WorkerLoop(int id) {
    uint64_t seen = 0, primeSeen = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        const auto roundForMe = [&] { return m_round.load() != seen && id < m_helpers; };
        m_wake.wait(lock,
                    [&] { return m_stop || roundForMe() || (m_prime != primeSeen && id < m_primeHelpers); });
        if (m_stop) return;
        if (!roundForMe()) {
            // Primed: spin outside the lock until a round starts or the wait is over, then look again.
            primeSeen = m_prime;
            const uint64_t before = m_round.load();
            const auto until =
                std::chrono::steady_clock::now() + std::chrono::microseconds(m_spinMicroseconds);
            lock.unlock();
            while (m_round.load(std::memory_order_acquire) == before && !m_stop.load() &&
                   std::chrono::steady_clock::now() < until)
                Pause();
            lock.lock();
            continue;
        }
        seen = m_round.load();
        lock.unlock();
        Drain(id);
        lock.lock();
        if (m_busy.fetch_sub(1) == 1) m_done.notify_all();
    }
}

void WorkerPool::Prime(int threads, int spinMicroseconds) {
    const int helpers = std::max(0, threads - 1);
    if (helpers == 0) return;
    Start(helpers);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_prime;
        m_primeHelpers = helpers;
        m_spinMicroseconds = std::max(0, spinMicroseconds);
    }
    m_wake.notify_all();
}

void WorkerPool::Run(int threads, int count, const std::function<void(int, int)>& job) {
    if (count <= 0) return;
    const int helpers = std::max(0, threads - 1);
    Start(helpers);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        SHORELINE_ASSERT(m_busy.load() == 0, "a worker round started while the last one was still running");
        m_job = &job;
        m_count = count;
        m_next.store(0);
        m_helpers = helpers;
        m_busy.store(helpers);
        m_round.fetch_add(1, std::memory_order_release);
    }
    if (helpers > 0) m_wake.notify_all();
    Drain(helpers);
    const auto until = std::chrono::steady_clock::now() + kJoinSpin;
    while (m_busy.load(std::memory_order_acquire) != 0 && std::chrono::steady_clock::now() < until)
        Pause();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [&] { return m_busy.load() == 0; });
    m_job = nullptr;
}

} // namespace shoreline
