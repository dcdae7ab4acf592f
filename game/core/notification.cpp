/*
 * Keeps an ordered list of handlers and calls them in turn. Each handler sits in a shared slot, so
 * the copy that Raise walks sees the removed mark set by Remove or Clear, and keeps a handler
 * alive while it runs.
 */
#include "game/core/notification.h"

void Notification::Add(const void* target, std::string_view method, Handler handler) {
    entries_.push_back({target, std::string(method), std::make_shared<Slot>(Slot{std::move(handler)})});
}

void Notification::Remove(const void* target, std::string_view method) {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (it->target == target && it->method == method) {
            it->slot->removed = true;
            // A reverse iterator's base() points one element further on, so it is advanced first
            // to erase the very entry that matched.
            entries_.erase(std::next(it).base());
            return;
        }
    }
}

void Notification::Raise() const {
    if (entries_.empty()) return;
    // A handler may add or remove pairs (a component destroyed by a reaction), so walk a copy.
    std::vector<std::shared_ptr<Slot>> slots;
    slots.reserve(entries_.size());
    for (const Entry& entry : entries_) slots.push_back(entry.slot);
    for (const std::shared_ptr<Slot>& slot : slots) {
        if (!slot->removed && slot->handler) slot->handler();
    }
}

void Notification::Clear() {
    for (Entry& entry : entries_) entry.slot->removed = true;
    entries_.clear();
}

bool Notification::Contains(const void* target, std::string_view method) const {
    for (const Entry& entry : entries_) {
        if (entry.target == target && entry.method == method) return true;
    }
    return false;
}
