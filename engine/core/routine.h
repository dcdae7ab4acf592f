#pragma once
// Timed sequences as C++20 coroutines. A component starts one with StartRoutine; the loop resumes
// it on the main thread after Update once its wait is over. A routine ends with its component's
// object (destroyed or deactivated) and never comes back on reactivation.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

namespace engine {

class Component;

struct WaitForSeconds {
    float seconds;  // scaled game time
};
struct WaitForSecondsRealtime {
    float seconds;  // unscaled
};
struct NextFrame {};
struct WaitUntil {
    std::function<bool()> condition;  // checked once per frame, from the next frame on
};

enum class RoutineWait : int { None, NextFrame, Seconds, Realtime, Until, Child };

// Identifies a running routine for StopRoutine. 0 is "none".
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

class RoutineScheduler;

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    // Awaiting a routine runs it at once; the parent goes on at once if it ended there, else it
    // is resumed by the scheduler when the child ends.
    struct ChildAwaiter {
        bool ready = true;
        bool await_ready() const noexcept { return ready; }
        void await_suspend(Handle) const noexcept {}
        void await_resume() const noexcept {}
    };

    struct promise_type {
        RoutineWait wait = RoutineWait::None;
        double until = 0.0;
        int frame = 0;
        std::function<bool()> condition;
        std::exception_ptr exception;
        RoutineScheduler* scheduler = nullptr;  // set when started
        std::uint64_t id = 0;

        Routine get_return_object() noexcept { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { exception = std::current_exception(); }

        std::suspend_always await_transform(WaitForSeconds w);
        std::suspend_always await_transform(WaitForSecondsRealtime w);
        std::suspend_always await_transform(NextFrame);
        std::suspend_always await_transform(WaitUntil w);
        ChildAwaiter await_transform(Routine&& child);
    };

    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    Routine& operator=(Routine&&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    Handle Release() noexcept {
        Handle h = handle_;
        handle_ = nullptr;
        return h;
    }

private:
    explicit Routine(Handle h) noexcept : handle_(h) {}
    Handle handle_;
};

}  // namespace engine
