/*
 * Assembles the ad components and the small scene objects that use them. BuildAds registers the
 * dialog template and puts the controllers on one object, wired to each other by pointer. The menu
 * and game helpers add components that reach the ad manager through its Instance() at the moment
 * of use, and skip the request when there is none.
 */
#include "content/scenes/AdsScene.h"

#include "content/scenes/ScreenCanvas.h"
#include "content/settings/ProjectLayers.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/ads/AdController.h"
#include "game/ads/AdsIds.h"
#include "game/ads/BannerAdController.h"
#include "game/ads/DravelAnalysisManager.h"
#include "game/ads/InappReviewManager.h"
#include "game/ads/KovrinAdManager.h"
#include "game/characters/damage/HitEntity.h"

namespace Content {

using namespace Engine;
using namespace Game::Ads;

namespace {

// Above the scenes' canvases, below the ads' own overlay.
constexpr int kDialogSortingOrder = 20000;

GameObject* BuildNoInternetDialog() {
  RectTransform* canvas = CreateScreenCanvas("NoInternetDialog");
  canvas->gameObject()->GetComponent<Canvas>()->sortingOrder = kDialogSortingOrder;
  RectTransform* box = RectTransform::Create("Box", canvas);
  box->SetSizeDelta({560, 160});
  box->gameObject()->AddComponent<Image>()->color = Color(0.55f, 0.1f, 0.1f, 0.95f);
  RectTransform* labelRect = RectTransform::Create("Label", box);
  labelRect->Stretch();
  auto* label = labelRect->gameObject()->AddComponent<Text>();
  label->text = "No internet connection.\nPlease check your connection and try again.";
  label->fontSize = 26;
  label->color = Color::White();
  label->alignment = TextAnchor::MiddleCenter;
  label->raycastTarget = false;
  return canvas->gameObject();
}

}  // namespace

void RewardedHealthKey::Update() {
  if (!Input::GetKeyDown(KeyCode::H)) return;
  // The callback captures nothing, so it does not depend on this component still existing when it
  // runs.
  if (KovrinAdManager* front = KovrinAdManager::Instance())
    front->ShowRewardedVideo("Player_Health_Refill_Rewarded", [] { RefillPlayerHealth(); });
}

void RewardedHealthKey::RefillPlayerHealth() {
  GameObject* player = GameObject::FindWithTag(Tag::Player);
  auto* health = player ? player->GetComponentInChildren<Game::Character::HitEntity>() : nullptr;
  // A missing player or health component skips the refill, but the log line and the analytics
  // event below are still sent.
  if (health) health->Health.Setup();
  Log::Info("Player health refilled{0}", health ? "" : " (the hero has no health to refill yet)");
  if (KovrinAdManager* front = KovrinAdManager::Instance()) front->LogEvent("Player_Health_Refill_Rewarded");
}

// The banner is requested once, here, so the manager must already exist when this runs; there is
// no later retry.
void MenuBanner::Start() {
  if (KovrinAdManager* front = KovrinAdManager::Instance()) front->ShowBannerAD();
}

void BuildAds() {
  // The check keeps a repeated call from registering the same key twice.
  if (!Templates::Has(kNoInternetDialog)) Templates::Register(kNoInternetDialog, BuildNoInternetDialog);
  // Loaded once, so the controller and the banner component below take their unit ids from the
  // same set.
  const AdsIds ids = AdsIds::Load();
  auto* ads = GameObject::Create("Ads");
  auto* controller = ads->AddComponent<AdController>();
  controller->ids = ids;
  controller->secondBannerId = ids.SecondBannerAdUnitId;
  controller->secondBannerPosition = Vendor::AdViewPosition::TopCenter;
  ads->AddComponent<InappReviewManager>();
  auto* analytics = ads->AddComponent<DravelAnalysisManager>();
  analytics->adController = controller;
  auto* banner = ads->AddComponent<BannerAdController>();
  banner->adUnitId = ids.MobileAdsBannerAdUnitId;
  auto* front = ads->AddComponent<KovrinAdManager>();
  front->m_BannerAdController = banner;
  // The manager receives the template's key rather than an object, so it must match the key
  // registered above.
  front->inernetNotAvailable = kNoInternetDialog;
}

void AddMenuAds() { GameObject::Create("MenuBanner")->AddComponent<MenuBanner>(); }

void AddGameAds() { GameObject::Create("RewardedHealthKey")->AddComponent<RewardedHealthKey>(); }

}  // namespace Content
