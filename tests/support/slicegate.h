// Tests of the background unpacking hold it at a gate between slices.
#pragma once

#include "bank/extraction.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace kxtest {

// Holds background copies before each slice until the test lets slices
// through (or the copy is asked to stop). Install before the unpacking
// starts; once destroyed it lets everything through.
class SliceGate {
public:
    SliceGate() : state_(std::make_shared<State>()) {
        kx::setSliceHook([state = state_](int64_t, const std::atomic<bool>& stopping) {
            std::unique_lock lock(state->mutex);
            ++state->waiting;
            state->changed.notify_all();
            // Polled: a stop is asked for on another thread without this gate's lock.
            while (!state->open && state->allowed == 0 && !stopping.load())
                state->changed.wait_for(lock, std::chrono::milliseconds(5));
            if (state->allowed > 0) --state->allowed;
            --state->waiting;
            ++state->passed;
            state->changed.notify_all();
        });
    }
    ~SliceGate() { open(); }
    SliceGate(const SliceGate&) = delete;
    SliceGate& operator=(const SliceGate&) = delete;

    // Lets n more slices through.
    void allow(int n) {
        const std::lock_guard lock(state_->mutex);
        state_->allowed += n;
        state_->changed.notify_all();
    }
    void open() {
        const std::lock_guard lock(state_->mutex);
        state_->open = true;
        state_->changed.notify_all();
    }
    // Holds copies again, counting slices from nothing.
    void close() {
        const std::lock_guard lock(state_->mutex);
        state_->open = false;
        state_->allowed = 0;
        state_->passed = 0;
    }
    // True once a copy waits at the gate having passed `passed` slices.
    bool heldAfter(int passed) {
        std::unique_lock lock(state_->mutex);
        return state_->changed.wait_for(lock, std::chrono::seconds(30), [&] {
            return state_->waiting > 0 && state_->passed == passed && state_->allowed == 0;
        });
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        int allowed = 0;
        int waiting = 0;
        int passed = 0;
        bool open = false;
    };
    std::shared_ptr<State> state_;
};

} // namespace kxtest
