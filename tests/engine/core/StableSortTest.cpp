#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "engine/core/StableSort.h"

namespace {

using Item = std::pair<int, int>;  // (key, original position)

// Short ranges take the in-place path, long ones the library's; both must order by key and keep
// equal keys in their original order.
TEST(StableSort, OrdersByKeyAndKeepsEqualKeysInTheirOrderAtEveryLength) {
  std::mt19937 rng(3);
  for (int length : {0, 1, 2, 5, 31, 32, 33, 200}) {
    std::uniform_int_distribution<int> key(0, std::max(1, length / 4));
    std::vector<Item> items;
    for (int i = 0; i < length; ++i) items.emplace_back(key(rng), i);
    std::vector<Item> expected = items;
    std::stable_sort(expected.begin(), expected.end(), [](const Item& a, const Item& b) { return a.first < b.first; });
    Engine::StableSort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.first < b.first; });
    EXPECT_EQ(items, expected) << length;
  }
}

}  // namespace
