/*
 * Builds the error line for a throwing hook, asking the component for its name only while it is
 * alive.
 */
#include "engine/core/HookCall.h"

#include <string>

#include "engine/core/Log.h"

namespace Engine {

void LogFailedHook(const Component& c, std::string_view hook, const std::exception& e) {
  Log::Error("{0}.{1} on '{2}': {3}", c.TypeName(), hook, c.IsAlive() ? c.Name() : std::string("?"), e.what());
}

}  // namespace Engine
