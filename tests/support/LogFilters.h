#pragma once
// Log checks of whole game runs: a new store's first game start warns once that it makes a new
// loadout; every other warning is a fault.
#include <algorithm>
#include <string_view>

#include "engine/core/Log.h"

namespace TestSupport {

inline constexpr std::string_view kFirstStartLoadoutWarning = "Cant find saved loadout. Creating new one.";

inline int WarningsBesidesFirstStart(const Engine::LogCapture& log) {
  const auto& entries = log.Entries();
  return static_cast<int>(std::count_if(entries.begin(), entries.end(), [](const Engine::LogEntry& e) {
    return e.level == Engine::LogLevel::Warning && e.text.find(kFirstStartLoadoutWarning) == std::string_view::npos;
  }));
}

}  // namespace TestSupport
