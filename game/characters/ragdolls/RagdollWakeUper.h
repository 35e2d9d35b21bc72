#pragma once
// Stand-in until the ragdoll wake-up lands: the pooled controller that rides on a knocked-down
// character's ragdoll hips and stands the character up there, with the health it was handed, once
// the hips come to rest or after a while. No get-up blend, no ragdoll status.
#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Object.h"
#include "game/characters/damage/Defence.h"
#include "game/characters/factions/Faction.h"
#include "game/foundation/pool/IInitable.h"

namespace Engine {
class GameObject;
}

namespace Game::Character {

class RagdollWakeUper : public Engine::Component, public GlobalComponent::IInitable {
 public:
  // The hips count as resting below this speed, from this long after the hand-over on.
  float RestSpeed = 0.3f;
  float MinRestTime = 1;
  // The character stands up at the latest this long after the hand-over.
  float MaxLieTime = 3;
  // The layers that count as ground when the character is stood up.
  Engine::LayerMask RayLayerMask = Engine::LayerMask::Everything();

  Engine::Ref<Engine::GameObject> mainObject;
  float maxHp = 0;
  float currentHp = 0;
  Game::Character::Defence defence;
  Game::Character::Faction faction = Faction::NoneFaction;
  float knockdownTime = 0;

  // Hand-over of a character to the ragdoll whose hips carry this controller.
  void Init(Engine::GameObject* rootObject, float maxHp, float currentHp, const Game::Character::Defence& defence,
            Game::Character::Faction faction);
  void Init() override {}
  void DeInit() override { mainObject = nullptr; }
  void FixedUpdate() override;
  // Puts the character back on its feet under the hips and ends the ragdoll.
  void WakeUp();
};

}  // namespace Game::Character
