#pragma once

// How the workers of a run wait for each other: names are handed out in
// input order, only a few files are written at once, and a folder that
// files cannot go into is announced once to all of them.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <utility>

namespace qvx {

// Names are handed out strictly in input order while the inputs themselves
// are read and written by several workers.
class NamingTurn {
public:
    void waitFor(std::size_t index) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return next_ == index; });
    }
    void pass() {
        {
            std::lock_guard lock(mutex_);
            ++next_;
        }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t next_ = 0;
};

// Lets a limited number of threads in at a time.
class Gate {
public:
    explicit Gate(unsigned places) : free_(places) {}
    void enter() {
        std::unique_lock lock(mutex_);
        freed_.wait(lock, [&] { return free_ > 0; });
        --free_;
    }
    void leave() {
        {
            std::lock_guard lock(mutex_);
            ++free_;
        }
        freed_.notify_one();
    }

private:
    std::mutex mutex_;
    std::condition_variable freed_;
    unsigned free_;
};

// A folder that files cannot go into: the reason is set once, before the flag.
struct FolderBlock {
    std::atomic<bool> blocked{false};
    std::string reason;

    const std::string* reasonIfBlocked() const { return blocked.load(std::memory_order_acquire) ? &reason : nullptr; }
    void block(std::string why) {
        reason = std::move(why);
        blocked.store(true, std::memory_order_release);
    }
};

}  // namespace qvx
