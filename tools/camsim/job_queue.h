// Work that a family's receiving thread hands to one camera's own thread, so that a late or
// slow camera holds up no other.
#ifndef CAMSIM_JOB_QUEUE_H
#define CAMSIM_JOB_QUEUE_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

namespace camsim {

template <typename Job>
class JobQueue {
public:
    void push(Job job)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
        wake_.notify_all();
    }

    // Waits for the next job; false, with no job, once `stopping` is set and wakeAll() called.
    bool pop(Job &job, const std::atomic<bool> &stopping)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return stopping.load() || !jobs_.empty(); });
        if (stopping)
            return false;
        job = std::move(jobs_.front());
        jobs_.pop_front();
        return true;
    }

    // Waits `ms`, or less when stopping; false when stopping.
    bool pause(int32_t ms, const std::atomic<bool> &stopping)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return !wake_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopping.load(); });
    }

    // Ends every wait, after `stopping` was set.
    void wakeAll()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        wake_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
};

} // namespace camsim

#endif
