#pragma once
// The ads in the scenes: one persistent ads object in the splash scene (the ad controller, the
// analytics stand-in, the front and the second SDK's banner), the no-internet dialog, the menu's
// banner and the game scene's rewarded health key.
#include "engine/core/Component.h"

namespace Content {

inline constexpr const char* kNoInternetDialog = "NoInternetDialog";

// Stand-in for the game hub's rewarded health refill: H asks for "Player_Health_Refill_Rewarded"
// and a paid reward refills the player's health.
class RewardedHealthKey : public Engine::Component {
 public:
  void Update() override;
  static void RefillPlayerHealth();
};

// The menu placeholder shows the banner when it starts.
class MenuBanner : public Engine::Component {
 public:
  void Start() override;
};

// In the splash scene being built.
void BuildAds();
// In the menu scene being built.
void AddMenuAds();
// In the game scene being built.
void AddGameAds();

}  // namespace Content
