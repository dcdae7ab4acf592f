#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/routine.h"

namespace engine {

class Object;

// Runs the routines of one engine. A routine runs at once until its first wait, then is resumed in
// the loop's routine phase once the wait is over. A routine awaiting another is resumed the moment
// that one ends, as a plain call returns; a chain of routines awaiting each other is stopped as a
// whole. Stopped routines are freed between resumes, never while they run. Starting, stopping and
// freeing cost the same however many routines run.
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
    std::size_t running() const { return running_; }

private:
    friend struct Routine::promise_type;

    struct Entry {
        std::uint64_t id = 0;
        Routine::Handle handle;
        Component* owner = nullptr;
        std::shared_ptr<Object*> ownerToken;
        Entry* parent = nullptr;  // the routine awaiting this one
        Entry* child = nullptr;   // the routine this one awaits
        bool awaiting = false;    // suspended on `child`, to be resumed when it ends
        bool stopped = false;
        // The owner's routines, linked so stopping them all costs what they number.
        Entry* prevOfOwner = nullptr;
        Entry* nextOfOwner = nullptr;
    };

    Entry& Add(Component& owner, Routine::Handle handle);
    // Runs `parent`'s child at once; says whether the parent goes on without waiting.
    Routine::ChildAwaiter StartChild(std::uint64_t parentId, Routine child);
    bool IsDue(const Routine::promise_type& p) const;
    void Resume(Entry& entry);
    // Marks the entry stopped with every routine it awaits or is awaited by.
    void StopChain(Entry& entry);
    void MarkStopped(Entry& entry);
    void Unlink(Entry& entry);

    std::vector<std::unique_ptr<Entry>> entries_;  // start order
    std::unordered_map<std::uint64_t, Entry*> byId_;
    std::unordered_map<const Component*, Entry*> byOwner_;  // the owner's newest routine
    std::uint64_t nextId_ = 1;
    std::size_t running_ = 0;
    bool anyStopped_ = false;
    int depth_ = 0;  // routines resuming right now (a routine may start another)
};

}  // namespace engine
