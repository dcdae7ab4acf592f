/*
 * Runs a table of lists through engine::InsertionSort: each input is copied, sorted in place by
 * the pair's number alone, and compared as whole pairs.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/insertion_sort.h"

// Equal keys keep their order: the frame's cameras and a defense's zones rely on it.
TEST(InsertionSortTest, SortsByTheKeyAndKeepsTheOrderOfEquals) {
    using Item = std::pair<int, std::string>;
    const struct {
        std::vector<Item> in, out;
    } cases[] = {
        {{}, {}},
        {{{1, "a"}}, {{1, "a"}}},
        {{{2, "a"}, {1, "b"}, {2, "c"}, {1, "d"}, {0, "e"}}, {{0, "e"}, {1, "b"}, {1, "d"}, {2, "a"}, {2, "c"}}},
        {{{3, "a"}, {2, "b"}, {1, "c"}}, {{1, "c"}, {2, "b"}, {3, "a"}}},
        {{{1, "a"}, {1, "b"}, {1, "c"}}, {{1, "a"}, {1, "b"}, {1, "c"}}},
    };
    for (const auto& c : cases) {
        std::vector<Item> list = c.in;
        // The comparator never looks at the letters, so they record the input order: the two 2s
        // must come out as a, c.
        engine::InsertionSort(list.begin(), list.end(), [](const Item& a, const Item& b) { return a.first < b.first; });
        EXPECT_EQ(list, c.out);
    }
}
