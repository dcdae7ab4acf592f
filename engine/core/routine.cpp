#include "engine/core/routine.h"

#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/routine_scheduler.h"

namespace engine {

std::suspend_always Routine::promise_type::await_transform(WaitForSeconds w) {
    wait = RoutineWait::Seconds;
    until = static_cast<double>(Time::time) + w.seconds;
    frame = Time::frameCount;
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitForSecondsRealtime w) {
    wait = RoutineWait::Realtime;
    until = static_cast<double>(Time::realtimeSinceStartup) + w.seconds;
    frame = Time::frameCount;
    return {};
}

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
    wait = RoutineWait::NextFrame;
    frame = Time::frameCount;
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitUntil w) {
    wait = RoutineWait::Until;
    condition = std::move(w.condition);
    frame = Time::frameCount;
    return {};
}

Routine::ChildAwaiter Routine::promise_type::await_transform(Routine&& child) {
    if (!child.handle_ || !scheduler) return {};
    return scheduler->StartChild(id, std::move(child));
}

RoutineScheduler::~RoutineScheduler() {
    for (const auto& e : entries_) e->handle.destroy();
}

RoutineScheduler::Entry& RoutineScheduler::Add(Component& owner, Routine::Handle handle) {
    auto entry = std::make_unique<Entry>();
    Entry& e = *entry;
    e.id = nextId_++;
    e.handle = handle;
    e.owner = &owner;
    e.ownerToken = owner.token();
    handle.promise().scheduler = this;
    handle.promise().id = e.id;
    Entry*& newest = byOwner_[&owner];
    if (newest) newest->nextOfOwner = &e;
    e.prevOfOwner = newest;
    newest = &e;
    byId_.emplace(e.id, &e);
    entries_.push_back(std::move(entry));
    ++running_;
    return e;
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    Entry& e = Add(owner, h);
    Resume(e);
    return e.stopped ? RoutineHandle{} : RoutineHandle{e.id};
}

Routine::ChildAwaiter RoutineScheduler::StartChild(std::uint64_t parentId, Routine routine) {
    Routine::Handle h = routine.Release();
    const auto found = byId_.find(parentId);
    if (found == byId_.end()) {
        h.destroy();
        return {};
    }
    Entry& parent = *found->second;
    Entry& child = Add(*parent.owner, h);
    child.parent = &parent;
    parent.child = &child;
    Resume(child);
    if (parent.stopped) return {false};  // the child failed: the parent stays suspended until freed
    if (child.stopped) {
        parent.child = nullptr;  // it ended before its first wait: the parent goes straight on
        return {true};
    }
    parent.awaiting = true;
    parent.handle.promise().wait = RoutineWait::Child;
    return {false};
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    const auto found = byId_.find(handle.id);
    if (found != byId_.end()) StopChain(*found->second);
}

void RoutineScheduler::StopAll(const Component& owner) {
    const auto found = byOwner_.find(&owner);
    if (found == byOwner_.end()) return;
    for (Entry* e = found->second; e; e = e->prevOfOwner) StopChain(*e);
}

void RoutineScheduler::MarkStopped(Entry& e) {
    if (e.stopped) return;
    e.stopped = true;
    e.awaiting = false;
    --running_;
    anyStopped_ = true;
}

void RoutineScheduler::StopChain(Entry& e) {
    Entry* top = &e;
    while (top->parent && !top->parent->stopped) top = top->parent;
    for (Entry* link = top; link; link = link->child) MarkStopped(*link);
    for (Entry* link = &e; link; link = link->parent) MarkStopped(*link);  // above a stopped one
}

bool RoutineScheduler::IsDue(const Routine::promise_type& p) const {
    if (Time::frameCount <= p.frame) return false;  // every wait lasts at least until the next frame
    switch (p.wait) {
        case RoutineWait::None:
        case RoutineWait::NextFrame: return true;
        case RoutineWait::Seconds: return static_cast<double>(Time::time) >= p.until;
        case RoutineWait::Realtime: return static_cast<double>(Time::realtimeSinceStartup) >= p.until;
        case RoutineWait::Until: return !p.condition || p.condition();
        case RoutineWait::Child: return false;  // resumed by the child's end
    }
    return true;
}

void RoutineScheduler::Resume(Entry& e) {
    Routine::Handle h = e.handle;
    ++depth_;
    h.promise().wait = RoutineWait::None;
    h.resume();
    --depth_;
    if (h.promise().exception) {
        try {
            std::rethrow_exception(h.promise().exception);
        } catch (...) {
            ReportException(*e.owner, "routine");
        }
        // A call that fails does not return: whoever awaits it ends with it, without a second line.
        StopChain(e);
        return;
    }
    if (e.stopped) return;  // stopped from inside, by itself or a part of its chain
    if (!h.done()) return;
    MarkStopped(e);
    Entry* parent = e.parent;
    if (!parent || !parent->awaiting || parent->stopped) return;
    parent->awaiting = false;
    parent->child = nullptr;
    if (!*parent->ownerToken || !parent->owner->gameObject().activeInHierarchy()) {
        StopChain(*parent);
        return;
    }
    Resume(*parent);
}

void RoutineScheduler::ResumeDue() {
    // Reached by index: a condition or a routine may start routines, which grows the list.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry& e = *entries_[i];
        if (e.stopped || e.awaiting) continue;
        if (!*e.ownerToken || !e.owner->gameObject().activeInHierarchy()) {
            StopChain(e);
            continue;
        }
        Routine::promise_type& p = e.handle.promise();
        bool due = false;
        try {
            due = IsDue(p);
        } catch (...) {
            ReportException(*e.owner, "routine condition");
            StopChain(e);
            continue;
        }
        if (!due) continue;
        p.condition = nullptr;
        Resume(e);
    }
    Collect();
}

void RoutineScheduler::Unlink(Entry& e) {
    byId_.erase(e.id);
    if (e.nextOfOwner) {
        e.nextOfOwner->prevOfOwner = e.prevOfOwner;
    } else {
        // The owner's newest: the one before it takes its place, or the owner has none left.
        if (e.prevOfOwner) {
            byOwner_[e.owner] = e.prevOfOwner;
        } else {
            byOwner_.erase(e.owner);
        }
    }
    if (e.prevOfOwner) e.prevOfOwner->nextOfOwner = e.nextOfOwner;
    if (e.parent && e.parent->child == &e) e.parent->child = nullptr;
    if (e.child && e.child->parent == &e) e.child->parent = nullptr;
}

void RoutineScheduler::Collect() {
    if (depth_ > 0 || !anyStopped_) return;
    anyStopped_ = false;
    // Every stopped entry is unlinked before any is freed: a child that ended still names the
    // parent it ended for, and that parent may sit earlier in the list.
    std::vector<Routine::Handle> dead;
    for (const auto& e : entries_) {
        if (!e->stopped) continue;
        Unlink(*e);
        dead.push_back(e->handle);
    }
    // Frames are destroyed after the list is settled: a routine's locals may reach the scheduler.
    std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return e->stopped; });
    ++depth_;
    for (Routine::Handle h : dead) h.destroy();
    --depth_;
}

}  // namespace engine
