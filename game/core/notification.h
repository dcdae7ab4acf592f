#pragma once
// A multicast notification without arguments or result: an ordered list of (target, method) pairs.
// The match's outcome notifications and the field reset list are both of this kind.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Notification {
public:
    using Handler = std::function<void()>;

    // Appends a pair; the same pair may be added more than once and is then called once per entry.
    void Add(const void* target, std::string_view method, Handler handler);
    // Takes out the last pair with this target and method; does nothing when there is none.
    void Remove(const void* target, std::string_view method);
    // Calls the pairs in order. A pair added while raising waits for the next raise; a pair removed
    // while raising is not called any more (its target may be gone).
    void Raise() const;
    void Clear();

    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    bool Contains(const void* target, std::string_view method) const;

private:
    struct Slot {
        Handler handler;
        bool removed = false;
    };
    struct Entry {
        const void* target;
        std::string method;
        std::shared_ptr<Slot> slot;
    };
    std::vector<Entry> entries_;
};
