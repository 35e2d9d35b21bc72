#pragma once
// The root of every non-player character of the city and the base of the controllers, the lent
// brains it switches between. The root keeps its kinds of controller and, once a second, returns
// the character to the pool when it has left the active sectors.
//
// Stand-in until the non-player characters land: the alarm, the combat controller and the voice
// lines are not here; a controller kind without a template is reported and left empty.
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/foundation/pool/IInitable.h"
#include "game/foundation/timing/SlowUpdateProc.h"

namespace Game::Character {

class BaseNPC;
class HitEntity;
class WaterSensor;

class BaseControllerNPC : public Engine::Component {
 public:
  Engine::Ref<BaseNPC> CurrentControlledNpc;
  bool IsInited = false;

  virtual void Init(BaseNPC* controlledNPC);
  virtual void DeInit();
};

class BaseNPC : public Engine::Component, public GlobalComponent::IInitable {
 public:
  enum class NPCControllerType { None = -1, Simple = 0, Smart = 1, Pedestrian = 2 };

  struct NPCControllerLink {
    NPCControllerType ControllerType = NPCControllerType::Simple;
    Engine::Ref<BaseControllerNPC> Controller;
  };

  static constexpr float ToCheckSectorTime = 1;

  std::vector<NPCControllerLink> Controllers;
  NPCControllerType QuietControllerType = NPCControllerType::Simple;
  // The character's damageable status (its faction is the character's).
  Engine::Ref<HitEntity> StatusNpc;
  // Found among the children on waking when not set.
  Engine::Ref<Character::WaterSensor> WaterSensor;

  BaseControllerNPC* CurrentController() const { return currentNpcController.Get(); }
  NPCControllerType CurrentControllerType() const { return currentControllerType; }

  // Lends the first linked template of the kind and puts it in charge; the kind in charge already
  // keeps its controller. A kind without a template logs "Controller type '<kind>' for NPC
  // '<name>' not assigned!" and leaves the character without a controller.
  void ChangeController(NPCControllerType newControllerType);
  void ChangeController(NPCControllerType newControllerType, BaseControllerNPC*& controller);

  void Init() override;
  void DeInit() override;

  // One sector check, as the timer runs it.
  void CheckSector();

 protected:
  void Awake() override;
  void FixedUpdate() override;

 private:
  void DeInitCurrentController();

  NPCControllerType currentControllerType = NPCControllerType::None;
  Engine::Ref<BaseControllerNPC> currentNpcController;
  std::optional<GlobalComponent::SlowUpdateProc> slowUpdateProc;
  float toCheckSectorTimer = 0;
};

const char* NameOf(BaseNPC::NPCControllerType type);

}  // namespace Game::Character
