// Built from every engine object without the game (see tests/CMakeLists.txt): that it links at all
// is the check. Running it only logs one line through the engine.
#include "engine/core/Log.h"

int main() {
  Engine::Log::Info("engine links without the game");
  return 0;
}
