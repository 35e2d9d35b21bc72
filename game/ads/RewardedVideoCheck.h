#pragma once
// Stand-in until the rewarded vehicles land: marks a vehicle that costs a rewarded ad to enter;
// the flag says the ad was already paid for.
#include "engine/core/Component.h"

namespace Game::Ads {

class RewardedVideoCheck : public Engine::Component {
 public:
  bool rewardedVideoBool = false;
};

}  // namespace Game::Ads
