// Worker threads for nav tile builds, started once and kept: a rebuild of a few tiles after a block opens
// pays for its tiles, not for starting threads. The calling thread works too.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace shoreline {

class NavBuildPool {
public:
    NavBuildPool() = default;
    ~NavBuildPool();
    NavBuildPool(const NavBuildPool&) = delete;
    NavBuildPool& operator=(const NavBuildPool&) = delete;

    // Calls job(worker, index) once for every index in [0, count), spread over `threads` threads (worker
    // ids 0 .. threads - 1, the caller being the last); returns when every call has returned.
    void Run(int threads, int count, const std::function<void(int worker, int index)>& job);
    // Threads started so far (the caller not counted).
    int started() const { return static_cast<int>(m_threads.size()); }

private:
    void WorkerLoop(int id);
    void Drain(int worker);

    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    const std::function<void(int, int)>* m_job = nullptr;
    int m_count = 0;
    std::atomic<int> m_next{0};
    int m_helpers = 0; // pool threads taking part in this round
    int m_busy = 0;    // of them, still working
    uint64_t m_round = 0;
    bool m_stop = false;
};

} // namespace shoreline
