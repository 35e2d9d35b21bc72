// Arbitrary text as the parameter file of every camera store kind. Whatever the file holds, the
// store must come to rest in "Default" with every key of its built-in "Default" table, each of
// the built-in kind, and serialize again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/storage/DataFolder.h"
#include "game/camera/config/DefaultConfigs.h"

using namespace Game::Character;

namespace {

template <class T>
void Check(const std::string& text) {
  Engine::World world;
  world.SuspendActivation();
  auto* plain = Engine::GameObject::Create("Plain")->AddComponent<T>();
  auto* fed = Engine::GameObject::Create("Fed")->AddComponent<T>();
  plain->ResourceAsset = std::string();  // no file and no resource: the built-in tables
  fed->ResourceAsset = text;
  world.ResumeActivation();
  if (fed->GetCurrentMode() != "Default") std::abort();
  for (const auto& [key, param] : *plain->Params.Find("Default")) {
    const auto* live = fed->LiveParams().Find(key);
    if (!live || (*live)->Type() != param->Type()) std::abort();
  }
  world.Step(0.02f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    Engine::Log::SetConsole(false);
    // A data folder without parameter files, so only the fed text is read.
    char folder[] = "/tmp/vantage-fuzz-camera-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    Engine::DataFolder::SetPath(folder);
    return true;
  }();
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  Check<ThirdPersonConfig>(text);
  Check<CarConfig>(text);
  Check<FlyConfig>(text);
  Check<FPSConfig>(text);
  Check<DeadConfig>(text);
  return 0;
}
