#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/routine.h"

namespace engine {

// Runs the routines of one engine. A routine runs at once until its first wait, then is resumed in
// the loop's routine phase once the wait is over. Stopped routines are freed between resumes,
// never while they run.
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle Start(Component& owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll(const Component& owner);
    void ResumeDue();
    void Collect();  // frees stopped and finished routines
    std::size_t running() const;

private:
    struct Entry {
        std::uint64_t id;
        Routine::Handle handle;
        Component* owner;
        std::shared_ptr<Object*> ownerToken;
        bool stopped = false;
    };
    bool IsDue(const Routine::promise_type& p) const;
    // Resumes the entry at `index`; returns false if it finished, threw or its owner is gone.
    void Resume(std::size_t index);

    std::vector<Entry> entries_;
    std::uint64_t nextId_ = 1;
    int depth_ = 0;  // routines resuming right now (a routine may start another)
};

}  // namespace engine
