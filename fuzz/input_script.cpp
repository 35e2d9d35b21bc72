// Input scripts come from files named on the command line: any text must parse or be refused, and
// a parsed script must drive a world without faults.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/InputScript.h"
#include "engine/ui/EventSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Engine::LogCapture quiet(Engine::LogLevel::Error);
  std::string error;
  auto script = Engine::InputScript::Parse(std::string_view(reinterpret_cast<const char*>(data), size), error);
  if (!script) return 0;
  Engine::World world;
  world.GetSystem<Engine::InputSystem>().SetSource(std::make_shared<Engine::InputScript>(std::move(*script)));
  world.GetSystem<Engine::EventSystem>();
  for (int i = 0; i < 40; ++i) world.Step(0.1f);
  return 0;
}
