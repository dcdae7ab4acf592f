#include "engine/store/store.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/log.h"

namespace engine::store {
namespace {

Store* g_service = nullptr;

}  // namespace

void SetService(Store* store) { g_service = store; }
Store* Service() { return g_service; }

void AnswerQueue::Enqueue(int delayFrames, std::function<void()> deliver) {
    const std::uint64_t due = pumps_ + 1 + static_cast<std::uint64_t>(std::max(delayFrames, 0));
    // Keep the queue sorted by due pump, posting order within one pump.
    auto at = std::upper_bound(items_.begin(), items_.end(), due,
                               [](std::uint64_t d, const Item& item) { return d < item.duePump; });
    items_.insert(at, Item{due, std::move(deliver)});
}

int AnswerQueue::Pump() {
    if (pumping_) return 0;
    ++pumps_;
    // Most frames nothing is due: no list is made for them.
    if (items_.empty() || items_.front().duePump > pumps_) return 0;
    pumping_ = true;
    std::deque<Item> due;
    while (!items_.empty() && items_.front().duePump <= pumps_) {
        due.push_back(std::move(items_.front()));
        items_.pop_front();
    }
    int delivered = 0;
    for (Item& item : due) {
        ++delivered;
        // A throwing handler costs only its own answer, never the ones behind it or the frame.
        try {
            item.deliver();
        } catch (const std::exception& error) {
            Log::Error(std::string("Store completion handler failed: ") + error.what());
        } catch (...) {
            Log::Error("Store completion handler failed with an unknown exception");
        }
    }
    pumping_ = false;
    return delivered;
}

}  // namespace engine::store
