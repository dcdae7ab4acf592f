#pragma once
#include <iterator>
#include <utility>

namespace engine {

// A stable sort for the short, mostly ordered lists a frame sorts (cameras, zones, receivers):
// unlike std::stable_sort it takes no buffer, so a frame allocates nothing.
template <class It, class Less>
void InsertionSort(It first, It last, Less less) {
    if (first == last) return;
    for (It i = std::next(first); i != last; ++i) {
        if (!less(*i, *std::prev(i))) continue;
        auto moving = std::move(*i);
        It at = i;
        do {
            *at = std::move(*std::prev(at));
            --at;
        } while (at != first && less(moving, *std::prev(at)));
        *at = std::move(moving);
    }
}

}  // namespace engine
