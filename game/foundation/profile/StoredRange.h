#pragma once
// Stored settings read back with the range their reader can use. A value outside it (NaN included)
// counts as unreadable, as text that is not JSON does: the default is stored over it and returned,
// and one debug line names it (one, since the default has replaced it).
#include "engine/core/Log.h"
#include "game/foundation/profile/BaseProfile.h"

template <class T>
T ResolveValueInRange(BaseProfile::Key key, T defaultValue, T lowest, T highest) {
  const T value = BaseProfile::ResolveValue(key, defaultValue);
  if (value >= lowest && value <= highest) return value;
  Engine::Log::Debug("Stored {0} {1} is outside {2} to {3}; using the default {4}", std::string(key.View()), value,
                     lowest, highest, defaultValue);
  BaseProfile::StoreValue(defaultValue, key);
  return defaultValue;
}
