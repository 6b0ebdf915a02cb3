// The items of a list from index `from` on: none when the list is shorter, so that a test
// that asks past the end sees an empty list rather than a crash.
#ifndef LUMIVAR_TESTS_ITEMS_FROM_H
#define LUMIVAR_TESTS_ITEMS_FROM_H

#include <algorithm>
#include <cstddef>
#include <vector>

template <typename Item>
std::vector<Item> ItemsFrom(const std::vector<Item>& items, std::size_t from) {
  return {items.begin() + static_cast<std::ptrdiff_t>(std::min(from, items.size())),
          items.end()};
}

#endif
