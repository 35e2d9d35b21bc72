#pragma once
// The pattern table that the first-run processor test searches texts with.
#include <string>
#include <vector>

namespace Game::GlobalComponent {

class Variants {
 public:
  // A fresh copy of the nine patterns, in their fixed order.
  static std::vector<std::string> variantsCopy();
};

}  // namespace Game::GlobalComponent
