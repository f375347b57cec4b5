// Worker threads started once and kept, for work split into jobs and waited for: the nav build's tiles and
// the renderer's mesh lists. A round pays for its jobs, not for starting threads; the calling thread works
// too.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace shoreline {

class WorkerPool {
public:
    WorkerPool() = default;
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Calls job(worker, index) once for every index in [0, count), spread over `threads` threads (worker
    // ids 0 .. threads - 1, the caller being the last); returns when every call has returned.
    void Run(int threads, int count, const std::function<void(int worker, int index)>& job);
    // Wakes the workers a Run with `threads` would use, ahead of it: a sleeping thread can take longer to
    // wake than its share of a small round. Woken, they wait spinning for up to `spinMicroseconds` and
    // then sleep again; a Run in that time starts at once.
    void Prime(int threads, int spinMicroseconds);
    // Threads started so far (the caller not counted).
    int started() const { return static_cast<int>(m_threads.size()); }

private:
    void Start(int helpers);
    void WorkerLoop(int id);
    void Drain(int worker);

    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    const std::function<void(int, int)>* m_job = nullptr;
    int m_count = 0;
    std::atomic<int> m_next{0};
    int m_helpers = 0;          // pool threads taking part in this round
    std::atomic<int> m_busy{0}; // of them, still working
    std::atomic<uint64_t> m_round{0};
    uint64_t m_prime = 0; // bumped by each Prime
    int m_primeHelpers = 0;
    int m_spinMicroseconds = 0;
    std::atomic<bool> m_stop{false}; // read by spinning workers outside the lock
};

} // namespace shoreline
