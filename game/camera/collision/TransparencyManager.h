#pragma once
// Fades occluders that stand between the camera and its target while they are reported, and
// brings each back to its own alpha once the reports stop.
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class GameObject;
}

namespace Game::Character {

class TransparencyManager : public Engine::Component {
 public:
  struct TransObject {
    float originalAlpha = 1;
    bool fadeIn = false;
    float fadeoutTimer = 0;
  };

  static constexpr float fadeoutTimerMax = 0.1f;

  float TransparencyMax = 0.5f;
  float TransparencyFadeOut = 0.2f;
  float TransparencyFadeIn = 0.1f;
  // One velocity for every faded object.
  float fadeVelocity = 0;

  // The one under the camera root, made as "TransparencyManager" on first use.
  static TransparencyManager& Instance();
  // The alpha of the shared material's colour of the object's mesh renderer; 1 without one.
  static float GetAlpha(const Engine::GameObject& object);
  // Changes the shared material, so every object using it fades together.
  static void SetAlpha(const Engine::GameObject& object, float alpha);

  void UpdateObject(Engine::GameObject* object);
  const std::vector<std::pair<Engine::Ref<Engine::GameObject>, TransObject>>& Objects() const { return objects; }

  void Update() override;
  void OnApplicationQuit() override;

 private:
  // In the order they were first reported, so every run fades alike.
  std::vector<std::pair<Engine::Ref<Engine::GameObject>, TransObject>> objects;
  static inline Engine::Ref<TransparencyManager> instance;
};

}  // namespace Game::Character
