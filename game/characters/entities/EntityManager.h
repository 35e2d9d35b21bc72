#pragma once
// The registry of the city's hurtable entities: the living and the killed.
// Stand-in: only the two sets that the damage model keeps up, and alarms that are only recorded;
// the registry's lookups and the warning of the characters around come later.
#include <unordered_set>
#include <vector>

#include "engine/core/math/Vector.h"

namespace Game::Character {

class HitEntity;

class EntityManager {
 public:
  static EntityManager& Instance();

  // Adds the entity to the living set and takes it out of the killed one.
  void Register(HitEntity* entity);
  // Moves the entity from the living set to the killed one.
  void OnDeath(HitEntity* entity);
  // Adds to the players (the player's initialization).
  void RegisterPlayer(HitEntity* entity);
  // The first registered player that is a Human and not Remote; null when none.
  HitEntity* Player() const;
  // Forgets the entity, for one that is destroyed.
  void Forget(HitEntity* entity);

  // One recorded alarm.
  struct Alarm {
    HitEntity* disturber = nullptr;
    HitEntity* victim = nullptr;
    Engine::Vector3 position;
    float range = 0;
  };
  // Stand-in: records the alarm of an attack on the victim; nothing without a disturber.
  void OverallAlarm(HitEntity* disturber, HitEntity* victim, Engine::Vector3 position, float range);
  const std::vector<Alarm>& Alarms() const { return alarms; }

  bool IsLiving(const HitEntity* entity) const { return living.contains(const_cast<HitEntity*>(entity)); }
  bool IsKilled(const HitEntity* entity) const { return killed.contains(const_cast<HitEntity*>(entity)); }
  std::size_t LivingCount() const { return living.size(); }
  std::size_t KilledCount() const { return killed.size(); }

 private:
  std::unordered_set<HitEntity*> living;
  std::unordered_set<HitEntity*> killed;
  std::vector<Alarm> alarms;
  std::vector<HitEntity*> players;
};

}  // namespace Game::Character
