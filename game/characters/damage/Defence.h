#pragma once
// The share of each kind of damage an entity absorbs. Entries are kept within [MinLimit, MaxLimit];
// sums of defences sum their limits too, so a combined defence may pass 1.
#include <utility>
#include <vector>

#include "game/characters/damage/DamageType.h"

namespace Game::Character {

class Defence {
 public:
  class DefencePrimitive {
   public:
    DefencePrimitive() = default;
    DefencePrimitive(Game::Character::DamageType type, float multiplier)
        : DamageType(type), DefenceMultiplier(multiplier) {}
    explicit DefencePrimitive(std::pair<Game::Character::DamageType, float> pair)
        : DefencePrimitive(pair.first, pair.second) {}

    Game::Character::DamageType DamageType = Game::Character::DamageType::Instant;
    float DefenceMultiplier = 0;
  };

  std::vector<DefencePrimitive> defencePrimitives;
  float MinLimit = 0;
  float MaxLimit = 1;

  void Init(int capacity);
  // The last entry of the type counts; 0 without one.
  float GetValue(DamageType type) const;
  // Clamped into the limits, written into the first entry of the type or appended.
  void SetValue(DamageType type, float value);
  void Set(const Defence& other);
  void Add(const Defence& other);
  void Sub(const Defence& other);

  friend Defence operator+(const Defence& a, const Defence& b);
  friend Defence operator-(const Defence& a, const Defence& b);
  friend Defence operator*(const Defence& a, float k);
};

}  // namespace Game::Character
