/*
 * Runs a city character's controller and decides when the character goes back to the pool. Init
 * puts the quiet controller in charge and restarts the sector timer; from then on the fixed step
 * drives CheckSector through a slow-update timer. Controllers are borrowed from PoolManager and
 * parented to the character, and one is handed back before another is lent. The current type and
 * the controller reference change together, with None standing for no controller.
 */
#include "game/city/population/BaseNPC.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "game/characters/player/PlayerInteractionsManager.h"
#include "game/characters/sensors/WaterSensor.h"
#include "game/foundation/pool/PoolManager.h"
#include "game/foundation/sectors/SectorManager.h"

namespace Game::Character {

using GlobalComponent::PoolManager;

void BaseControllerNPC::Init(BaseNPC* controlledNPC) {
  CurrentControlledNpc = controlledNPC;
  IsInited = true;
}

void BaseControllerNPC::DeInit() {
  CurrentControlledNpc.Reset();
  IsInited = false;
}

const char* NameOf(BaseNPC::NPCControllerType type) {
  switch (type) {
    case BaseNPC::NPCControllerType::None:
      return "None";
    case BaseNPC::NPCControllerType::Simple:
      return "Simple";
    case BaseNPC::NPCControllerType::Smart:
      return "Smart";
    case BaseNPC::NPCControllerType::Pedestrian:
      return "Pedestrian";
  }
  return "?";
}

void BaseNPC::Awake() {
  // Built on waking, since its callback captures this object; FixedUpdate does nothing until it
  // exists.
  slowUpdateProc.emplace([this] { CheckSector(); }, ToCheckSectorTime);
  if (!WaterSensor) WaterSensor = GetComponentInChildren<Character::WaterSensor>(true);
}

void BaseNPC::FixedUpdate() {
  if (slowUpdateProc) slowUpdateProc->ProceedOnFixedUpdate();
}

void BaseNPC::Init() {
  ChangeController(QuietControllerType);
  // Gives a character fresh from Init a short grace: CheckSector uses this time up before it tests
  // any position.
  toCheckSectorTimer = ToCheckSectorTime;
}

void BaseNPC::DeInit() { DeInitCurrentController(); }

void BaseNPC::ChangeController(NPCControllerType newControllerType) {
  BaseControllerNPC* ignored = nullptr;
  ChangeController(newControllerType, ignored);
}

// Sets the caller's pointer to the controller in charge afterwards, which is null when the switch
// left none.
void BaseNPC::ChangeController(NPCControllerType newControllerType, BaseControllerNPC*& controller) {
  if (newControllerType != currentControllerType) {
    // Done before the search for a template, so the old controller is gone even when the new kind
    // cannot be lent.
    DeInitCurrentController();
    const NPCControllerLink* link = nullptr;
    for (const NPCControllerLink& l : Controllers)
      if (l.ControllerType == newControllerType) {
        link = &l;
        break;
      }
    BaseControllerNPC* lent = nullptr;
    if (link && link->Controller) {
      Engine::Transform* t = transform();
      lent = PoolManager::Instance().GetFromPool(link->Controller.Get(), t->Position(), t->Rotation());
    }
    if (lent) {
      // Stored before Init runs, so code called from there already finds this controller through
      // CurrentController.
      currentNpcController = lent;
      lent->transform()->SetParent(transform());
      lent->Init(this);
      // Set only after a successful loan. Otherwise the type stays None, and asking for the same
      // kind again makes a new attempt.
      currentControllerType = newControllerType;
    } else if (!link || !link->Controller) {
      Engine::Log::Error("Controller type '{0}' for NPC '{1}' not assigned!", NameOf(newControllerType),
                         gameObject()->Name());
    }
  }
  controller = currentNpcController.Get();
}

void BaseNPC::DeInitCurrentController() {
  if (BaseControllerNPC* current = currentNpcController.Get()) {
    // Must come before the return to the pool: it drops the link to this character, so the
    // controller does not wait there still bound to it.
    current->DeInit();
    PoolManager::Instance().ReturnToPool(current->gameObject());
  }
  currentNpcController.Reset();
  currentControllerType = NPCControllerType::None;
}

void BaseNPC::CheckSector() {
  // The timer is not rearmed here, so once it has run out every later call goes on to the check.
  if (toCheckSectorTimer > 0) {
    toCheckSectorTimer -= slowUpdateProc ? slowUpdateProc->DeltaTime() : ToCheckSectorTime;
    return;
  }
  const GlobalComponent::SectorManager* sectors = GlobalComponent::SectorManager::Find();
  const auto* hub = PlayerInteractionsManager::Instance();
  // Without a sector manager the character counts as inside and stays, unless the player is in the
  // metro, which sends it back wherever it stands.
  const bool outside = sectors && !sectors->IsInActiveSector(transform()->Position());
  if (outside || (hub && hub->IsPlayerInMetro())) PoolManager::Instance().ReturnToPool(gameObject());
}

}  // namespace Game::Character
