#pragma once
// The tutorial hints' manager. For now it holds the stored list of completed hints.
#include "engine/core/Component.h"

namespace Game::GlobalComponent::Training {

class TrainingManager : public Engine::Component {
 public:
  // The profile array of the names of completed hints.
  static constexpr const char* CompletedTrainingsArrayName = "CompletedTrainingsArray";

  // Forgets every completed hint in the store, so that each shows again.
  static void ClearCompletedTrainingsInfo();
};

}  // namespace Game::GlobalComponent::Training
