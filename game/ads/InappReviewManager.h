#pragma once
// Stand-in for the store review component on the ad controller's object; the review flow comes with
// the rate-us work.
#include "engine/core/Component.h"

namespace Game::Ads {

class InappReviewManager : public Engine::Component {};

}  // namespace Game::Ads
