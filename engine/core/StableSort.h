#pragma once
// A stable sort that allocates nothing for the short ranges per-frame queries sort (a few hits);
// std::stable_sort takes a temporary buffer from the heap whatever the length.
#include <algorithm>
#include <iterator>
#include <utility>

namespace Engine {

template <class It, class Less>
void StableSort(It first, It last, Less less) {
  constexpr std::ptrdiff_t kInPlace = 32;
  if (std::distance(first, last) > kInPlace) {
    std::stable_sort(first, last, less);
    return;
  }
  // Insertion: an element moves only past greater ones, so equal ones keep their order.
  for (It i = first; i != last; ++i)
    for (It j = i; j != first && less(*j, *std::prev(j)); --j) std::iter_swap(j, std::prev(j));
}

}  // namespace Engine
