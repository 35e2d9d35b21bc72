/*
 * Keeps one multiplier per damage type in a small list and combines whole defences. Nearly all
 * writing goes through SetValue, which clamps to the object's current limits, so Set, Add and Sub
 * change the limits first and the entries after. The operators build a fresh result from these
 * methods and leave their operands untouched.
 */
#include "game/characters/damage/Defence.h"

namespace Game::Character {

void Defence::Init(int capacity) {
  if (capacity > 0) defencePrimitives.reserve(static_cast<std::size_t>(capacity));
}

float Defence::GetValue(DamageType type) const {
  float value = 0;
  for (const DefencePrimitive& p : defencePrimitives)
    if (p.DamageType == type) value = p.DefenceMultiplier;
  return value;
}

void Defence::SetValue(DamageType type, float value) {
  if (value < MinLimit) value = MinLimit;
  if (value > MaxLimit) value = MaxLimit;
  for (DefencePrimitive& p : defencePrimitives) {
    if (p.DamageType == type) {
      p.DefenceMultiplier = value;
      return;
    }
  }
  defencePrimitives.emplace_back(type, value);
}

void Defence::Set(const Defence& other) {
  MinLimit = other.MinLimit;
  MaxLimit = other.MaxLimit;
  // A copy, so that setting a defence from itself reads stable entries.
  const std::vector<DefencePrimitive> entries = other.defencePrimitives;
  for (const DefencePrimitive& p : entries) SetValue(p.DamageType, p.DefenceMultiplier);
}

// With limits of 0 to 1 on both sides, 0.7 plus 0.7 is stored as 1.4, because MaxLimit has already
// grown to 2. A type found only in other starts from 0.
void Defence::Add(const Defence& other) {
  MinLimit += other.MinLimit;
  MaxLimit += other.MaxLimit;
  const std::vector<DefencePrimitive> entries = other.defencePrimitives;
  for (const DefencePrimitive& p : entries) SetValue(p.DamageType, GetValue(p.DamageType) + p.DefenceMultiplier);
}

void Defence::Sub(const Defence& other) {
  // The limits widen on a subtraction as on an addition.
  MinLimit += other.MinLimit;
  MaxLimit += other.MaxLimit;
  // With both MinLimits at 0, taking 0.5 from 0.3 gives -0.2, which SetValue raises to 0.
  const std::vector<DefencePrimitive> entries = other.defencePrimitives;
  for (const DefencePrimitive& p : entries) SetValue(p.DamageType, GetValue(p.DamageType) - p.DefenceMultiplier);
}

Defence operator+(const Defence& a, const Defence& b) {
  Defence result;
  result.Set(a);
  result.Add(b);
  return result;
}

Defence operator-(const Defence& a, const Defence& b) {
  Defence result;
  result.Set(a);
  result.Sub(b);
  return result;
}

// The limits are not scaled, so 0.6 times 2 is stored as 1 when MaxLimit is 1.
Defence operator*(const Defence& a, float k) {
  Defence result;
  result.Set(a);
  const std::vector<Defence::DefencePrimitive> entries = result.defencePrimitives;
  for (const Defence::DefencePrimitive& p : entries) result.SetValue(p.DamageType, p.DefenceMultiplier * k);
  return result;
}

}  // namespace Game::Character
