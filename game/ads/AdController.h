#pragma once
// The ad-mediation controller: makes and loads every format once the mediation SDK has started,
// retries failed loads with growing delays, keeps time capping between full-screen ads, hides the
// banners and signals the game sound while one is open, and decides after each rewarded ad whether
// the caller's reward runs. One for the whole run: the first wins, later copies are destroyed.
#include <functional>
#include <map>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Forward.h"
#include "engine/core/math/Vector.h"
#include "engine/device/WallClock.h"
#include "engine/vendor/AdTypes.h"
#include "game/ads/AdsIds.h"

namespace Game::Ads {

class InappReviewManager;

class AdController : public Engine::Component {
 public:
  enum class AdStatus { Test = 0, Live = 1 };
  enum class AdType {
    STATIC = 0,
    INTERSTITIAL = 1,
    REWARDED = 2,
    REWARDED_INTERSTITIAL = 3,
    NO_AD = 4,
    OPEN_AD = 5,
    OPEN_AD_MAX = 6,
    INTERSTITIAL_LIMITED = 7
  };
  enum class BannerAdTypes { BANNER = 0, ADAPTIVE = 1, NATIVE = 2, IDLE_NATIVE = 3 };
  enum class CustomMrecPos { Top = 0, Bottom = 1 };
  using TimePoint = Engine::WallClock::TimePoint;
  using Position = Engine::Vendor::AdViewPosition;

  static constexpr const char* NullInstanceText =
      "AdController instance is null. Make sure the instance is initialized before accessing it.";
  static constexpr int MaxRetryExponent = 6;
  static constexpr float RewardedLoadTimeout = 60;

  // Scene-set settings.
  AdStatus adStatus = AdStatus::Test;
  bool useBannerAd = true;
  bool isSmartBanner = false;
  bool isAdaptiveBanner = false;
  bool showBannerOnIntialization = false;
  bool shouldHaveBannerBg = false;
  Position bannerPosition = Position::BottomCenter;
  Position secondBannerPosition = Position::TopCenter;
  std::string secondBannerId;
  bool customMrecPosition = false;
  Position NativeBannerPos = Position::Centered;
  CustomMrecPos MrecPosition = CustomMrecPos::Bottom;
  bool useBannerHeightForMrecOffset = false;
  float mrecOffset = 70;
  bool shouldResetIntersititialTimeOnReward = false;
  bool dontDestroyOnLoad = true;
  // The unit ids and SDK key (AdsIds::Load in the scenes).
  AdsIds ids;

  // Run-time state.
  bool isSdkInitialized = false;
  bool showMaxOpenAdOnSplashSecondTime = false;
  int bannerRetryAttempt = 0;
  // The second banner counts its own failures, so one unit's failures never reload the other.
  int secondBannerRetryAttempt = 0;
  int mRecRetryAttempt = 0;
  int interstitialRetryAttempt = 0;
  int rewardedRetryAttempt = 0;
  int appOpenRetryAttempt = 0;
  TimePoint currentTime_Interstitial = TimePoint::min();
  TimePoint currentTime_Rewarded = TimePoint::min();
  TimePoint currentTime_AppOpenAd = TimePoint::min();
  TimePoint appOpenCappingTime = TimePoint::min();
  TimePoint interstitialCappingTime = TimePoint::min();
  bool isBannerAdShowing = false;
  bool isMRECBannerAdShowing = false;
  bool isBannerAdisbeingLoaded = false;
  bool isMRECBannerAdisbeingLoaded = false;
  bool isInterstitialAdisbeingLoaded = false;
  bool isRewardedAdisbeingLoaded = false;
  bool isAppOpenAdisbeingLoaded = false;
  bool isIntersitialOpened = false;
  Engine::Ref<InappReviewManager> iapInstance;
  int alert = 0;  // the native alert last shown

  // The pending reward of the rewarded ad being shown.
  static inline std::function<void()> gaveRewardAction;
  // Hooks, raised only when something is subscribed.
  static inline Engine::Event<> reviewDialogMethod;
  static inline Engine::Event<> noRewardedVideoMethod;
  static inline Engine::Event<> cancelRewardedAdMethod;
  static inline Engine::Event<bool> updateGameSoundMethod;
  static inline Engine::Event<> maxInitializationAddition;
  static inline Engine::Event<std::map<std::string, std::string>> onRemoteConfigSuccess;
  // Never raised; kept for the test tools that subscribe to them.
  static inline Engine::Event<> bannerLoadingFailedMethod, bannerLoadingSuccessfulMethod,
      nativeBannerLoadingFailedMethod, nativeBannerShowMethod, rewardedAdLoadMethod, rewardedAdLoadFailedMethod,
      rewardedAdShowingMethod, rewardedAdShowingFailedMethod;
  // Drops every hook subscriber and the pending reward (tests, a new run).
  static void ClearHooks();

  // The controller, or null.
  static AdController* instance();
  // The same, logging NullInstanceText as an error when there is none.
  static AdController* Instance();

  void Awake() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

  void StartAdController();
  void ShowAd(AdType type, const std::string& placement, std::function<void()> reward);
  void LoadAd(AdType type);
  void ShowBannerAd(BannerAdTypes type, const std::string& placement);
  void HideBannerAd(BannerAdTypes type);
  void DestroyBannerAd(BannerAdTypes type) { HideBannerAd(type); }
  void NoAdAvailable();
  void PromptRateMenu(bool ratePopUp);
  void OnRemoteConfigFetched(const std::map<std::string, std::string>& values);
  void ShowMaxAppOpen(const std::string& placement);
  void ToggleBannerVisibility(bool show);
  void UpdateGameSound(bool status);
  void UpdateGame_Sounds_Banners(bool status);

  // The preference gates.
  static bool shouldDisplayAds();
  void disableAds();
  static void EnableAds();
  static bool shouldDisplayRateMenu();
  static void userHasRatedApp();
  static bool shouldDisplayCPMenu();
  static void CountGameSession();
  static int getGameSession();

  // Availability.
  bool IsBannerAdReadyToLoad() const;
  bool IsSecondBannerAdReadyToLoad() const;
  bool IsInterstitialReadyToLoad() const;
  bool IsInterstitialAdAvailable() const;
  bool IsRewardedAdReadyToLoad() const;
  bool IsRewardedAdAvailable() const;
  bool IsAppOpenAdReadyToLoad() const;
  bool IsAppOpenAdAvailable() const;
  bool IsBannerAdAvailable() const;
  bool IsMRecBannerAdAvailable() const;
  bool IsMRecBannerAdReadToLoad() const;

  void LoadBanner();
  void LoadInterstitial();
  void LoadRewardedAd();
  void ShowBanner(const std::string& placement);
  void HideBanner();
  void ShowMRec(const std::string& placement);
  void HideMRec();
  void ShowInterstitial(const std::string& placement);
  void ShowRewardedAd(std::function<void()> reward, const std::string& placement);

  // Seconds before the next load after n failures in a row: 2, 4, 8, 16, 32, then 64.
  static float RetryDelay(int attempt);
  // Where the MREC goes with customMrecPosition, in density-independent units from the top-left.
  Engine::Vector2 CustomMrecPosition() const;

 private:
  void OnSdkInitialized();
  void SubscribeBannerCallbacks();
  void InitializeBannerAds();
  void InitializeSecondBannerAds();
  void InitializeMRecAds();
  void InitializeAppOpenAds();
  void InitializeInterstitialAds();
  void InitializeRewardedAds();
  void LoadBannerUnit(const std::string& unitId);
  void LoadAppOpen();
  void DecideReward();
  void PayRevenue(const char* text, const Engine::Vendor::AdInfo& info);
  void Unsubscribe();

  bool registered_ = false;
  bool started_ = false;
  bool bannerCallbacksSubscribed_ = false;
};

}  // namespace Game::Ads
