// The project's bake file names the game's layers, which the game names at start; these engine-only
// tests have no game, so they give every layer the file lists a free slot of its own first.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Layers.h"
#include "engine/storage/TextResources.h"

namespace {

class ProjectLayerNames : public ::testing::Environment {
 public:
  void SetUp() override {
    auto text = Engine::TextResources::Load("data/navigation/bake.json");
    ASSERT_TRUE(text);
    const nlohmann::json file = nlohmann::json::parse(*text, nullptr, false);
    if (!file.is_object() || !file.contains("layers") || !file["layers"].is_array()) return;
    int slot = 8;  // the first slot the engine leaves to projects
    for (const auto& name : file["layers"]) {
      if (!name.is_string() || Engine::Layers::NameToLayer(name.get<std::string>()) >= 0) continue;
      while (slot < Engine::kLayerCount && !Engine::Layers::LayerToName(slot).empty()) ++slot;
      ASSERT_LT(slot, Engine::kLayerCount);
      Engine::Layers::SetName(slot, name.get<std::string>());
    }
  }
};

[[maybe_unused]] ::testing::Environment* const kNames = ::testing::AddGlobalTestEnvironment(new ProjectLayerNames);

}  // namespace
