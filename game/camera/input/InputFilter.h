#pragma once
// Moving-average smoothing of input and camera positions: the newest n-1 of n stored samples,
// weighed 1, c, c^2, ... from the newest.
#include <vector>

#include "engine/core/math/Vector.h"

namespace Game::Character::Input {

template <class V>
class MovingAverageFilter {
 public:
  // At least one sample is stored and weighed, whatever numSamples says.
  MovingAverageFilter(int numSamples, float weightCoef)
      : samples_(static_cast<std::size_t>(numSamples > 1 ? numSamples : 1)),
        weightCoef_(weightCoef),
        numSamples_(numSamples > 1 ? numSamples : 1) {}

  void AddSample(V sample) {
    for (std::size_t k = samples_.size() - 1; k > 0; --k) samples_[k] = samples_[k - 1];
    samples_[0] = sample;
    // The sample in the last place is kept but not weighed; a filter of one sample weighs it.
    const int weighed = numSamples_ > 1 ? numSamples_ - 1 : 1;
    V sum{};
    float weights = 0, w = 1;
    for (int k = 0; k < weighed; ++k) {
      sum += samples_[static_cast<std::size_t>(k)] * w;
      weights += w;
      w *= weightCoef_;
    }
    // Weights of alternating sign can cancel out; the newest sample is the sound answer then.
    value_ = weights != 0 ? sum / weights : sample;
  }
  V GetValue() const { return value_; }
  const std::vector<V>& GetSamples() const { return samples_; }
  // Every stored sample becomes v; the value stays until the next sample.
  void Reset(V v) {
    for (V& s : samples_) s = v;
  }
  int NumSamples() const { return numSamples_; }
  float WeightCoef() const { return weightCoef_; }

 private:
  V value_{};
  std::vector<V> samples_;
  float weightCoef_;
  int numSamples_;
};

// Pointer and stick smoothing in two dimensions.
class InputFilter : public MovingAverageFilter<Engine::Vector2> {
 public:
  using MovingAverageFilter::MovingAverageFilter;
};

// Camera position smoothing in three dimensions.
class PositionFilter : public MovingAverageFilter<Engine::Vector3> {
 public:
  using MovingAverageFilter::MovingAverageFilter;
};

}  // namespace Game::Character::Input
