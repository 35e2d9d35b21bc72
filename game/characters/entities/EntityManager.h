#pragma once
// The registry of the city's hurtable entities: the living and the killed.
// Stand-in: only the two sets that the damage model keeps up; the registry's lookups come later.
#include <unordered_set>

namespace Game::Character {

class HitEntity;

class EntityManager {
 public:
  static EntityManager& Instance();

  // Adds the entity to the living set and takes it out of the killed one.
  void Register(HitEntity* entity);
  // Moves the entity from the living set to the killed one.
  void OnDeath(HitEntity* entity);
  // Forgets the entity, for one that is destroyed.
  void Forget(HitEntity* entity);

  bool IsLiving(const HitEntity* entity) const { return living.contains(const_cast<HitEntity*>(entity)); }
  bool IsKilled(const HitEntity* entity) const { return killed.contains(const_cast<HitEntity*>(entity)); }
  std::size_t LivingCount() const { return living.size(); }
  std::size_t KilledCount() const { return killed.size(); }

 private:
  std::unordered_set<HitEntity*> living;
  std::unordered_set<HitEntity*> killed;
};

}  // namespace Game::Character
