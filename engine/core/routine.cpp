#include "engine/core/routine.h"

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
    Handle h = child.handle_;
    if (!h || !owner) return {};
    std::shared_ptr<bool> childDone = h.promise().done;
    Engine::Get().routines().Start(*owner, std::move(child));
    if (*childDone) return {};
    wait = RoutineWait::Child;
    this->childDone = childDone;
    frame = Time::frameCount;
    return ChildAwaiter{childDone};
}

RoutineScheduler::~RoutineScheduler() {
    for (Entry& e : entries_) e.handle.destroy();
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    h.promise().owner = &owner;
    const std::uint64_t id = nextId_++;
    entries_.push_back({id, h, &owner, owner.token()});
    Resume(entries_.size() - 1);
    for (const Entry& e : entries_) {
        if (e.id == id) return e.stopped ? RoutineHandle{} : RoutineHandle{id};
    }
    return {};
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    for (Entry& e : entries_) {
        if (e.id == handle.id) e.stopped = true;
    }
}

void RoutineScheduler::StopAll(const Component& owner) {
    for (Entry& e : entries_) {
        if (e.owner == &owner) e.stopped = true;
    }
}

std::size_t RoutineScheduler::running() const {
    std::size_t n = 0;
    for (const Entry& e : entries_) n += e.stopped ? 0 : 1;
    return n;
}

bool RoutineScheduler::IsDue(const Routine::promise_type& p) const {
    if (Time::frameCount <= p.frame) return false;  // every wait lasts at least until the next frame
    switch (p.wait) {
        case RoutineWait::None:
        case RoutineWait::NextFrame: return true;
        case RoutineWait::Seconds: return static_cast<double>(Time::time) >= p.until;
        case RoutineWait::Realtime: return static_cast<double>(Time::realtimeSinceStartup) >= p.until;
        case RoutineWait::Until: return !p.condition || p.condition();
        case RoutineWait::Child: return !p.childDone || *p.childDone;
    }
    return true;
}

void RoutineScheduler::Resume(std::size_t index) {
    Routine::Handle h = entries_[index].handle;
    Component* owner = entries_[index].owner;
    ++depth_;
    h.promise().wait = RoutineWait::None;
    h.resume();
    --depth_;
    // `entries_` may have grown while the routine ran; index stays valid, references do not.
    Entry& e = entries_[index];
    if (h.promise().exception) {
        try {
            std::rethrow_exception(h.promise().exception);
        } catch (...) {
            ReportException(*owner, "routine");
        }
        e.stopped = true;
    } else if (h.done()) {
        e.stopped = true;
    }
}

void RoutineScheduler::ResumeDue() {
    // Entries are reached by index: a condition or a routine may start routines, which moves them.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (entries_[i].stopped) continue;
        Component* owner = entries_[i].owner;
        if (!*entries_[i].ownerToken || !owner->gameObject().activeInHierarchy()) {
            entries_[i].stopped = true;
            continue;
        }
        Routine::promise_type& p = entries_[i].handle.promise();
        // A routine waiting on a child that was stopped would wait for ever: end it too.
        if (p.wait == RoutineWait::Child && p.childDone && !*p.childDone) {
            bool childAlive = false;
            for (const Entry& other : entries_) {
                if (!other.stopped && other.handle.promise().done == p.childDone) childAlive = true;
            }
            if (!childAlive) {
                entries_[i].stopped = true;
                continue;
            }
        }
        bool due = false;
        try {
            due = IsDue(p);
        } catch (...) {
            ReportException(*owner, "routine condition");
            entries_[i].stopped = true;
            continue;
        }
        if (!due) continue;
        p.condition = nullptr;
        Resume(i);
    }
    Collect();
}

void RoutineScheduler::Collect() {
    if (depth_ > 0) return;
    std::erase_if(entries_, [](Entry& e) {
        if (!e.stopped) return false;
        e.handle.destroy();
        return true;
    });
}

}  // namespace engine
