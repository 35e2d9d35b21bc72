/*
 * Runs banner, MREC, interstitial, rewarded and app-open ads through the mediation SDK. Awake
 * claims the single instance, StartAdController then starts the SDK, and its initialized callback
 * sets up each format with its handlers. From there the handlers drive the cycle: a load clears
 * the in-flight flag, most failures retry after a growing delay, and closing a full-screen ad
 * restores sound and banners and requests the next one. Stored preferences, in-flight flags and
 * closing times decide what may load or show, and AdConstants::IsAdWasShowing links full-screen
 * ads to the app-open ad on resume.
 */
#include "game/ads/AdController.h"

#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/render/Screen.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/vendor/MediationSdk.h"
#include "game/ads/AdConstants.h"
#include "game/ads/DravelAnalysisManager.h"
#include "game/ads/DravelRemoteConfig.h"
#include "game/ads/InappReviewManager.h"

namespace Game::Ads {

using Engine::Log;
using Engine::Prefs;
using Engine::WallClock;
using Engine::Vendor::AdInfo;
using Engine::Vendor::ErrorInfo;
using Engine::Vendor::MediationSdk;

namespace {

// The copy that won in Awake. It is cleared in OnDestroy only by that same copy.
Engine::Ref<AdController> g_instance;

WallClock::TimePoint Now() { return WallClock::Now(); }

// Goes through a floating-point duration so that fractions survive: 0.5 becomes half a second of
// clock ticks, not zero.
std::chrono::system_clock::duration Seconds(double s) {
  return std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(s));
}

// Saves at once, so a launch count or an ads-off choice does not wait for some later save.
void SetAndSave(const char* key, int value) {
  Prefs::SetInt(key, value);
  Prefs::Save();
}

// May return null, so callers test the pointer and skip the report when there is no analytics
// manager.
DravelAnalysisManager* Analytics() { return DravelAnalysisManager::Instance(); }

const char* PositionName(Engine::Vendor::AdViewPosition p) {
  using P = Engine::Vendor::AdViewPosition;
  switch (p) {
    case P::TopLeft:
      return "TopLeft";
    case P::TopCenter:
      return "TopCenter";
    case P::TopRight:
      return "TopRight";
    case P::Centered:
      return "Centered";
    case P::CenterLeft:
      return "CenterLeft";
    case P::CenterRight:
      return "CenterRight";
    case P::BottomLeft:
      return "BottomLeft";
    case P::BottomCenter:
      return "BottomCenter";
    case P::BottomRight:
      return "BottomRight";
  }
  return "?";
}

}  // namespace

// Drops the pending reward along with the listeners, so an ad that closes after this call pays
// nothing.
void AdController::ClearHooks() {
  gaveRewardAction = nullptr;
  for (auto* e : {&reviewDialogMethod, &noRewardedVideoMethod, &cancelRewardedAdMethod, &maxInitializationAddition,
                  &bannerLoadingFailedMethod, &bannerLoadingSuccessfulMethod, &nativeBannerLoadingFailedMethod,
                  &nativeBannerShowMethod, &rewardedAdLoadMethod, &rewardedAdLoadFailedMethod, &rewardedAdShowingMethod,
                  &rewardedAdShowingFailedMethod})
    e->Clear();
  updateGameSoundMethod.Clear();
  onRemoteConfigSuccess.Clear();
}

AdController* AdController::instance() { return g_instance.Get(); }

// Unlike instance(), logs an error when there is no controller. It still returns null then, so the
// caller has to check.
AdController* AdController::Instance() {
  AdController* c = g_instance.Get();
  if (!c) Log::Error(NullInstanceText);
  return c;
}

// --- Waking and the start ---------------------------------------------------------------------

void AdController::Awake() {
  Log::Info("Device ID for the ads: " + Engine::Device::UniqueDeviceId());
  // StartAdController reads this level later to decide whether the SDK may write its own logs.
  Log::SetConsoleLevel(Engine::LogLevel::Warning);
  if (AdController* other = g_instance.Get(); other && other != this) {
    // A later copy goes before it counts a launch or touches the SDK.
    Engine::Destroy(gameObject());
    return;
  }
  // registered_ marks the copy that won. A refused copy never gets it, which turns its
  // StartAdController and OnDestroy into no-ops.
  g_instance = this;
  registered_ = true;
  if (dontDestroyOnLoad) Engine::DontDestroyOnLoad(gameObject());
  // Stand-in consent: a real build asks the player before telling the SDK anything.
  MediationSdk::SetHasUserConsent(true);
  MediationSdk::SetDoNotSell(false);
  CountGameSession();
}

// A refused copy leaves here at once, so its destruction cannot take away the surviving
// controller's instance pointer.
void AdController::OnDestroy() {
  if (!registered_) return;
  Unsubscribe();
  if (g_instance.Raw() == this) g_instance.Reset();
}

// The handlers capture this controller and were added with it as their owner key, so they must go
// before it does, or the SDK would call into a dead object. Nothing is done when there is no
// current world or the world itself is being destroyed.
void AdController::Unsubscribe() {
  Engine::World* world = Engine::World::Current();
  if (!world || world->IsDestroying()) return;
  MediationSdk::OnSdkInitialized().RemoveAll(this);
  MediationSdk::Banner().RemoveAll(this);
  MediationSdk::MRec().RemoveAll(this);
  MediationSdk::Interstitial().RemoveAll(this);
  MediationSdk::Rewarded().RemoveAll(this);
  MediationSdk::AppOpen().RemoveAll(this);
}

// Works once, and only on the copy that Awake registered; further calls return without touching
// the SDK.
void AdController::StartAdController() {
  if (!registered_ || started_) return;
  started_ = true;
  // Awake set the console level to Warning, so the SDK's logs stay disabled unless something has
  // set the level to Debug since.
  MediationSdk::SetExtraParameter("disable_all_logs",
                                  Log::ConsoleLevel() == Engine::LogLevel::Debug ? "false" : "true");
  // Read before it is overwritten: the first launch reads 0 and leaves the splash ad off, then
  // stores 1, so later launches read 1 and turn it on.
  const int splash = Prefs::GetInt(AdConstants::AppOpenSplashKey, 0);
  SetAndSave(AdConstants::AppOpenSplashKey, 1);
  showMaxOpenAdOnSplashSecondTime = splash != 0;
  Engine::Screen::SetSleepTimeout(Engine::SleepTimeout::NeverSleep);
  // Reuses a review manager already on the object and adds one only when there is none.
  iapInstance = GetComponent<InappReviewManager>();
  if (!iapInstance) iapInstance = gameObject()->AddComponent<InappReviewManager>();
  // The device ad settings are applied here once they exist.
  MediationSdk::OnSdkInitialized().Add([this] { OnSdkInitialized(); }, this);
  // Comes after the subscription above, so an SDK that reports at once still finds the handler.
  MediationSdk::InitializeSdk(ids.SDKKey);
}

void AdController::OnSdkInitialized() {
  // Must be set before the set-ups below: the ready-to-load checks test it, and would otherwise
  // refuse the banner, interstitial, rewarded and app-open formats.
  isSdkInitialized = true;
  Log::Info("-------- Mediation SDK initialized --------");
  InitializeBannerAds();
  InitializeSecondBannerAds();
  InitializeMRecAds();
  // When the splash ad is wanted, the app-open load is requested ahead of the interstitial and
  // rewarded ones, to arrive while the splash scene is still up. On a first launch it goes last.
  // Exactly one of the two calls runs, unless a listener changes the flag in between.
  if (showMaxOpenAdOnSplashSecondTime) InitializeAppOpenAds();
  InitializeInterstitialAds();
  InitializeRewardedAds();
  if (!showMaxOpenAdOnSplashSecondTime) InitializeAppOpenAds();
  // Listeners run after the formats have had their set-up, so they can already use them.
  maxInitializationAddition.Invoke();
  if (adStatus == AdStatus::Test) MediationSdk::ShowMediationDebugger();
  MediationSdk::SetExtraParameter("pisw", "true");
}

// --- The preference gates ---------------------------------------------------------------------

bool AdController::shouldDisplayAds() { return Prefs::GetInt(AdConstants::AdsKey, 1) == 1; }
void AdController::disableAds() {
  // The key goes to 0 first. HideBanner does not consult it, so the hiding still works, whereas
  // ToggleBannerVisibility would do nothing from here on.
  SetAndSave(AdConstants::AdsKey, 0);
  HideBanner();
}
// Only opens the gate again; no banner is shown or loaded by this call.
void AdController::EnableAds() { SetAndSave(AdConstants::AdsKey, 1); }
// A missing key counts as 1, so the prompt is allowed until userHasRatedApp stores 0.
bool AdController::shouldDisplayRateMenu() { return Prefs::GetInt(AdConstants::RateKey, 1) == 1; }
void AdController::userHasRatedApp() { SetAndSave(AdConstants::RateKey, 0); }
bool AdController::shouldDisplayCPMenu() { return Prefs::GetInt(AdConstants::CrossPromoMenuKey, 1) == 1; }
void AdController::CountGameSession() {
  // The count comes from the store, which may hold anything: at the top of the range it stays.
  const int session = getGameSession();
  // Adding one to the largest int would be signed overflow, which is undefined. Normally the first
  // launch stores 1 and the second 2.
  SetAndSave(AdConstants::GameSessionKey, session < std::numeric_limits<int>::max() ? session + 1 : session);
}
int AdController::getGameSession() { return Prefs::GetInt(AdConstants::GameSessionKey, 0); }

// --- Availability -----------------------------------------------------------------------------

bool AdController::IsBannerAdReadyToLoad() const {
  return isSdkInitialized && !ids.BannerAdUnitId.empty() && shouldDisplayAds() && AdConstants::showBannerAd;
}
bool AdController::IsSecondBannerAdReadyToLoad() const {
  return isSdkInitialized && !secondBannerId.empty() && shouldDisplayAds() && AdConstants::showBannerAd;
}
// The in-flight flag is part of the test, so a second request cannot start while one is
// unanswered.
bool AdController::IsInterstitialReadyToLoad() const {
  return isSdkInitialized && !ids.InterstitialAdUnitId.empty() && shouldDisplayAds() &&
         AdConstants::showInterstitialAd && !isInterstitialAdisbeingLoaded;
}
// Besides a loaded ad, this needs adDelay seconds to have passed since currentTime_Interstitial,
// which is stamped at set-up, on closing and, if so configured, on a reward.
bool AdController::IsInterstitialAdAvailable() const {
  return isSdkInitialized && !ids.InterstitialAdUnitId.empty() &&
         MediationSdk::IsInterstitialReady(ids.InterstitialAdUnitId) && shouldDisplayAds() &&
         AdConstants::showInterstitialAd && Now() >= currentTime_Interstitial + Seconds(AdConstants::adDelay);
}
// Leaves out shouldDisplayAds on purpose of effect: a player who has turned ads off can still
// watch one for a reward.
bool AdController::IsRewardedAdReadyToLoad() const {
  return isSdkInitialized && !ids.RewardedAdUnitId.empty() && AdConstants::showRewardedAd && !isRewardedAdisbeingLoaded;
}
// The limit is inclusive. With AdDelayReward at 2, an ad closed at second 10 makes the next one
// available from second 12.
bool AdController::IsRewardedAdAvailable() const {
  return isSdkInitialized && !ids.RewardedAdUnitId.empty() && MediationSdk::IsRewardedAdReady(ids.RewardedAdUnitId) &&
         AdConstants::showRewardedAd && Now() >= currentTime_Rewarded + Seconds(AdConstants::AdDelayReward);
}
bool AdController::IsAppOpenAdReadyToLoad() const {
  return isSdkInitialized && !ids.AppOpenAdUnitId_MAX.empty() && shouldDisplayAds() &&
         AdConstants::showMediationAppOpen && !isAppOpenAdisbeingLoaded;
}
// Tests no delay; the time cap for app-open ads is applied in ShowMaxAppOpen.
bool AdController::IsAppOpenAdAvailable() const {
  return isSdkInitialized && !ids.AppOpenAdUnitId_MAX.empty() &&
         MediationSdk::IsAppOpenAdReady(ids.AppOpenAdUnitId_MAX) && shouldDisplayAds() &&
         AdConstants::showMediationAppOpen;
}
bool AdController::IsBannerAdAvailable() const { return IsBannerAdReadyToLoad() && !isBannerAdisbeingLoaded; }
// The showing flag is raised by the loaded handler and lowered by ShowMRec and HideMRec, so this
// is true only after a load has been reported since either call.
bool AdController::IsMRecBannerAdAvailable() const { return IsMRecBannerAdReadToLoad() && isMRECBannerAdShowing; }
bool AdController::IsMRecBannerAdReadToLoad() const {
  return isSdkInitialized && !ids.MRECBannerAdUnitId.empty() && shouldDisplayAds() && AdConstants::showNativeBannerAd &&
         !isMRECBannerAdisbeingLoaded;
}

// Doubles the wait with each failure: attempt 1 gives 2 seconds, attempt 3 gives 8. Negative
// attempts count as 0, which gives 1 second, and MaxRetryExponent caps the growth. The failure
// handlers raise their counter before asking, so the first retry waits 2 seconds.
float AdController::RetryDelay(int attempt) {
  return std::pow(2.0f, static_cast<float>(std::min(MaxRetryExponent, std::max(0, attempt))));
}

// --- Creating the formats ---------------------------------------------------------------------

void AdController::SubscribeBannerCallbacks() {
  // Once for both banner units: each handler tells the units apart by their ids.
  if (bannerCallbacksSubscribed_) return;
  bannerCallbacksSubscribed_ = true;
  auto& cb = MediationSdk::Banner();
  cb.loaded.Add(
      [this](const std::string& unit, const AdInfo&) {
        if (auto* a = Analytics()) a->AdAnalysis(BannerAdTypes::BANNER);
        Log::Info("-------- Banner ad loaded --------");
        // ToggleBannerVisibility acts only while this is set, so banners take part in hiding
        // around full-screen ads once one has loaded.
        isBannerAdShowing = true;
        isBannerAdisbeingLoaded = false;
        (unit == secondBannerId && unit != ids.BannerAdUnitId ? secondBannerRetryAttempt : bannerRetryAttempt) = 0;
        // Works for one load only. Later loads leave visibility alone, so a refresh does not bring
        // back a banner the game has hidden.
        if (showBannerOnIntialization) {
          ShowBannerAd(BannerAdTypes::BANNER, "BannerOnStart");
          showBannerOnIntialization = false;
        }
      },
      this);
  cb.loadFailed.Add(
      [this](const std::string& unit, const ErrorInfo& error) {
        Log::Info("-------- Banner ad failed to load with error code: " + std::to_string(error.code) + " --------");
        isBannerAdisbeingLoaded = false;
        isBannerAdShowing = false;
        // A failure gives up the show at start: the retry below loads the unit without putting it
        // on screen.
        showBannerOnIntialization = false;
        // When both settings hold the same id, the unit counts as the first one, here and in the
        // loaded handler, so both use the same counter.
        const bool second = unit == secondBannerId && unit != ids.BannerAdUnitId;
        int& attempt = second ? secondBannerRetryAttempt : bannerRetryAttempt;
        ++attempt;
        // Each unit has its own timer name and retries alone, where LoadBanner would request both.
        // The id is captured by copy because the callback's reference may be gone when the timer
        // fires.
        Invoke(second ? "LoadSecondBanner" : "LoadBanner", RetryDelay(attempt), [this, unit] { LoadBannerUnit(unit); });
      },
      this);
  cb.clicked.Add([](const std::string&, const AdInfo&) { Log::Info("-------- Banner ad clicked --------"); }, this);
  cb.revenuePaid.Add(
      [this](const std::string&, const AdInfo& info) { PayRevenue("-------- Banner ad revenue paid --------", info); },
      this);
}

void AdController::InitializeBannerAds() {
  if (!useBannerAd || !IsBannerAdReadyToLoad()) return;
  SubscribeBannerCallbacks();
  Log::Info("-------- Initializing Banner ad --------");
  const std::string& id = ids.BannerAdUnitId;
  MediationSdk::CreateBanner(id, bannerPosition);
  // Turns pixels into density-independent units: 1080 pixels at density 3 give a width of 360. The
  // floor of 1 keeps a zero or missing density from dividing by zero or inflating the width.
  // Without the smart banner the width is a fixed 320.
  const float density = std::max(1.0f, Engine::Device::ScreenDensity());
  MediationSdk::SetBannerWidth(id, isSmartBanner ? static_cast<float>(Engine::Screen::Width()) / density : 320.0f);
  MediationSdk::SetBannerPlacement(id, "Banner");
  if (isAdaptiveBanner) MediationSdk::SetBannerExtraParameter(id, "adaptive_banner", "true");
  MediationSdk::SetBannerBackgroundColor(id,
                                         shouldHaveBannerBg ? Engine::Color(0, 0, 0, 1) : Engine::Color(0, 0, 0, 0));
  // Nothing is on screen yet; the loaded handler raises the flag.
  isBannerAdShowing = false;
  if (showBannerOnIntialization) LoadBanner();
}

void AdController::InitializeSecondBannerAds() {
  Log::Info("InitializeSecondBannerAds");
  if (!useBannerAd || !IsSecondBannerAdReadyToLoad()) return;
  Log::Info(std::string("InitializeSecondBannerAds") + (useBannerAd ? "True" : "False"));
  // Returns at once if the first banner has already subscribed. It matters when only the second
  // unit passed its checks.
  SubscribeBannerCallbacks();
  Log::Info("-------- Initializing Second Banner ad --------");
  Log::Info(std::string("secondBannerPosition left : ") + PositionName(secondBannerPosition));
  MediationSdk::CreateBanner(secondBannerId, secondBannerPosition);
  const float density = std::max(1.0f, Engine::Device::ScreenDensity());
  MediationSdk::SetBannerWidth(secondBannerId,
                               isSmartBanner ? static_cast<float>(Engine::Screen::Width()) / density : 320.0f);
  MediationSdk::SetBannerPlacement(secondBannerId, "Banner");
  if (isAdaptiveBanner) MediationSdk::SetBannerExtraParameter(secondBannerId, "adaptive_banner", "true");
  MediationSdk::SetBannerBackgroundColor(secondBannerId,
                                         shouldHaveBannerBg ? Engine::Color(0, 0, 0, 1) : Engine::Color(0, 0, 0, 0));
}

// Gives the top-left corner of a 300 by 250 MREC in density-independent units, centred across the
// safe area. For a safe area of 1080 by 1920 at density 3, x is (1080 - 900) / 2 / 3 = 30. At the
// bottom, y is (1920 - 750) / 3 = 390 less the offset.
Engine::Vector2 AdController::CustomMrecPosition() const {
  // The small floor keeps the divisions below from meeting a zero density.
  const float d = std::max(0.01f, Engine::Device::ScreenDensity());
  const Engine::ScreenRect safe = Engine::Device::SafeArea();
  float h = MediationSdk::GetBannerHeight(ids.BannerAdUnitId);
  // A height of 0 is replaced by 60, so the offset still leaves room for a banner: 1.3 times 60 is
  // 78, which puts the bottom position of the example above at 312.
  if (h == 0) h = 60;
  const float x = (safe.width - 300 * d) * 0.5f / d;
  const float offset = useBannerHeightForMrecOffset ? 1.3f * h : mrecOffset;
  const float y = MrecPosition == CustomMrecPos::Bottom ? (safe.height - 250 * d) / d - offset : offset;
  return {x, y};
}

void AdController::InitializeMRecAds() {
  // Only the id is tested here; the ads preference is tested later, in ShowBannerAd.
  if (ids.MRECBannerAdUnitId.empty()) return;
  auto& cb = MediationSdk::MRec();
  cb.loaded.Add(
      [this](const std::string&, const AdInfo&) {
        if (auto* a = Analytics()) a->AdAnalysis(BannerAdTypes::NATIVE);
        Log::Info("-------- MRec ad loaded --------");
        isMRECBannerAdisbeingLoaded = false;
        // This is what lets IsMRecBannerAdAvailable answer yes.
        isMRECBannerAdShowing = true;
        mRecRetryAttempt = 0;
      },
      this);
  cb.loadFailed.Add(
      [this](const std::string&, const ErrorInfo& error) {
        Log::Info("-------- MRec ad failed to load with error code: " + std::to_string(error.code) + " --------");
        isMRECBannerAdisbeingLoaded = false;
        // Counted only: the MREC is left to the SDK, so a hidden one never reappears on a reload.
        ++mRecRetryAttempt;
      },
      this);
  cb.clicked.Add([](const std::string&, const AdInfo&) { Log::Info("-------- MRec ad clicked --------"); }, this);
  cb.revenuePaid.Add(
      [this](const std::string&, const AdInfo& info) { PayRevenue("-------- MRec ad revenue paid --------", info); },
      this);
  Log::Info("-------- Initializing MRec Banner Ad  --------");
  // The custom position is worked out once, here, so a later change of the safe area or banner
  // height does not move the MREC.
  if (customMrecPosition) {
    const Engine::Vector2 p = CustomMrecPosition();
    MediationSdk::CreateMRec(ids.MRECBannerAdUnitId, p.x, p.y);
  } else {
    MediationSdk::CreateMRec(ids.MRECBannerAdUnitId, NativeBannerPos);
  }
  // No load request follows, because this class never asks for an MREC load itself.
  MediationSdk::SetMRecPlacement(ids.MRECBannerAdUnitId, "MRec");
}

void AdController::InitializeAppOpenAds() {
  // Needs the remote switch as well as the usual checks, and ShowMaxAppOpen tests that switch
  // again, so turning it off later stops the showing too.
  if (!IsAppOpenAdReadyToLoad() || !DravelRemoteConfig::Use_AppOpen_Ad) return;
  auto& cb = MediationSdk::AppOpen();
  cb.loaded.Add(
      [this](const std::string&, const AdInfo&) {
        isAppOpenAdisbeingLoaded = false;
        appOpenRetryAttempt = 0;
        Engine::Scene* active = Engine::SceneManager::GetActiveScene();
        // Shows the ad by itself only in the first scene of the build and only once: the flag
        // drops even if ShowMaxAppOpen declines. An ad that arrives after that scene has been left
        // is kept for a later resume.
        if (active && active->BuildIndex() == 0 && showMaxOpenAdOnSplashSecondTime) {
          ShowMaxAppOpen("AppOpenFirstTime");
          showMaxOpenAdOnSplashSecondTime = false;
        }
        Log::Info("=============> Loaded App Open Ads <===============");
      },
      this);
  cb.loadFailed.Add(
      [this](const std::string&, const ErrorInfo&) {
        Log::Info("=============> Load Failed App Open Ads <===============");
        isAppOpenAdisbeingLoaded = false;
        ++appOpenRetryAttempt;
        Invoke("LoadAppOpen", RetryDelay(appOpenRetryAttempt), [this] { LoadAppOpen(); });
      },
      this);
  cb.hidden.Add(
      [this](const std::string&, const AdInfo&) {
        // Stops here if ads were turned off while this one was up or a load is already under way;
        // then no time is stamped and no new ad requested.
        if (!IsAppOpenAdReadyToLoad()) return;
        Log::Info("=============> Closed App Open Ads <===============");
        // Stamps the interstitial cap too, so an interstitial cannot follow directly on an
        // app-open ad.
        currentTime_AppOpenAd = appOpenCappingTime = interstitialCappingTime = Now();
        isAppOpenAdisbeingLoaded = true;
        MediationSdk::LoadAppOpenAd(ids.AppOpenAdUnitId_MAX);
      },
      this);
  cb.displayFailed.Add(
      [](const std::string&, const ErrorInfo&, const AdInfo&) {
        Log::Info("=============> Display Failed App Open Ads <===============");
        // ShowMaxAppOpen raised this before the show. No ad came up, so it is lowered again;
        // otherwise the next resume would be skipped for nothing.
        AdConstants::IsAdWasShowing = false;
      },
      this);
  cb.revenuePaid.Add(
      [this](const std::string&, const AdInfo& info) {
        PayRevenue("=============> App Open Ads Renevue Paid <===============", info);
      },
      this);
  Log::Info("-------- Initializing App Open Ad --------");
  currentTime_AppOpenAd = Now();
  LoadAppOpen();
}

void AdController::InitializeInterstitialAds() {
  if (!IsInterstitialReadyToLoad()) return;
  auto& cb = MediationSdk::Interstitial();
  cb.loaded.Add(
      [this](const std::string&, const AdInfo&) {
        Log::Info("-------- Interstitial loaded --------");
        isInterstitialAdisbeingLoaded = false;
        interstitialRetryAttempt = 0;
      },
      this);
  cb.loadFailed.Add(
      [this](const std::string&, const ErrorInfo& error) {
        Log::Info("-------- Interstitial failed to load with error code: " + std::to_string(error.code) + " --------");
        isInterstitialAdisbeingLoaded = false;
        ++interstitialRetryAttempt;
        // By now the in-flight flag is down, which the retry needs: LoadInterstitial returns early
        // while it is set.
        Invoke("LoadInterstitial", RetryDelay(interstitialRetryAttempt), [this] { LoadInterstitial(); });
      },
      this);
  cb.displayFailed.Add(
      [this](const std::string&, const ErrorInfo& error, const AdInfo&) {
        Log::Info("-------- Interstitial failed to display with error code: " + std::to_string(error.code) +
                  " --------");
        // Undoes what ShowInterstitial did before the show, since no closing event can be counted
        // on to do it.
        ToggleBannerVisibility(true);
        UpdateGameSound(true);
        // Has to drop before the reload, because LoadInterstitial refuses while an interstitial
        // counts as open.
        isIntersitialOpened = false;
        LoadInterstitial();
      },
      this);
  cb.hidden.Add(
      [this](const std::string&, const AdInfo&) {
        // Makes the resume that follows this ad skip its app-open ad; ShowMaxAppOpen uses the flag
        // up.
        AdConstants::IsAdWasShowing = true;
        Log::Info("-------- Interstitial dismissed --------");
        // Three clocks start together: the short adDelay, the remote cap between interstitials,
        // and the cap on app-open ads.
        currentTime_Interstitial = interstitialCappingTime = appOpenCappingTime = Now();
        ToggleBannerVisibility(true);
        UpdateGameSound(true);
        isIntersitialOpened = false;
        LoadInterstitial();
      },
      this);
  cb.revenuePaid.Add(
      [this](const std::string&, const AdInfo& info) {
        AdConstants::IsAdWasShowing = true;
        PayRevenue("-------- Interstitial revenue paid --------", info);
      },
      this);
  Log::Info("-------- Initializing interstitial Ad --------");
  // Starts the delay at set-up, so even the first interstitial waits adDelay seconds.
  currentTime_Interstitial = Now();
  LoadInterstitial();
}

void AdController::InitializeRewardedAds() {
  if (!IsRewardedAdReadyToLoad()) return;
  auto& cb = MediationSdk::Rewarded();
  cb.loaded.Add(
      [this](const std::string&, const AdInfo&) {
        Log::Info("-------- Rewarded ad loaded --------");
        // Stops the timeout LoadRewardedAd started. Left running, it could clear the in-flight
        // flag of a later request.
        CancelInvoke("resetRewardedAdisbeingLoaded");
        isRewardedAdisbeingLoaded = false;
        rewardedRetryAttempt = 0;
      },
      this);
  cb.loadFailed.Add(
      [this](const std::string&, const ErrorInfo& error) {
        Log::Info("-------- Rewarded ad failed to load with error code: " + std::to_string(error.code) + " --------");
        CancelInvoke("resetRewardedAdisbeingLoaded");
        isRewardedAdisbeingLoaded = false;
        ++rewardedRetryAttempt;
        Invoke("LoadRewardedAd", RetryDelay(rewardedRetryAttempt), [this] { LoadRewardedAd(); });
      },
      this);
  cb.displayed.Add(
      [](const std::string&, const AdInfo&) {
        Log::Info("-------- Rewarded ad displayed --------");
        AdConstants::IsAdWasShowing = true;
      },
      this);
  cb.displayFailed.Add(
      [this](const std::string&, const ErrorInfo& error, const AdInfo&) {
        Log::Info("-------- Rewarded ad failed to display with error code: " + std::to_string(error.code) +
                  " --------");
        // The ad was never seen, so its reward is dropped before the player is told that none is
        // available.
        gaveRewardAction = nullptr;
        ToggleBannerVisibility(true);
        UpdateGameSound(true);
        NoAdAvailable();
        LoadRewardedAd();
      },
      this);
  cb.receivedReward.Add(
      [](const std::string&, const Engine::Vendor::Reward&, const AdInfo&) {
        Log::Info("-------- Rewarded ad received reward --------");
        // Only notes that the reward was earned. It is paid when the ad closes, through
        // DecideReward.
        AdConstants::sawRewarded = true;
      },
      this);
  cb.hidden.Add(
      [this](const std::string&, const AdInfo&) {
        Log::Info("-------- Rewarded ad dismissed --------");
        // Also starts the interstitial cap, so a player who just watched a rewarded ad does not
        // get an interstitial straight away.
        currentTime_Rewarded = interstitialCappingTime = Now();
        ToggleBannerVisibility(true);
        UpdateGameSound(true);
        AdConstants::IsAdWasShowing = true;
        // Runs after sound and banners are back, so the reward code meets the game in its normal
        // state. It relies on receivedReward having come before the close.
        DecideReward();
        LoadRewardedAd();
      },
      this);
  cb.clicked.Add([](const std::string&, const AdInfo&) { Log::Info("-------- Rewarded ad clicked --------"); }, this);
  cb.revenuePaid.Add(
      [this](const std::string&, const AdInfo& info) {
        AdConstants::IsAdWasShowing = true;
        PayRevenue("-------- Rewarded ad revenue paid --------", info);
      },
      this);
  Log::Info("-------- Initializing Rewarded Ad --------");
  currentTime_Rewarded = Now();
  LoadRewardedAd();
}

// Shared by the revenue handlers of all five formats; without an analytics manager only the log
// line remains.
void AdController::PayRevenue(const char* text, const AdInfo& info) {
  Log::Info(text);
  if (auto* a = Analytics()) a->PaidAdAnalytics(info.adFormat, info);
}

// --- Loads ------------------------------------------------------------------------------------

void AdController::LoadBanner() {
  Log::Info("-------- Loading Banner ad --------");
  // One flag serves both banner units, so the first answer from either clears it.
  isBannerAdisbeingLoaded = true;
  if (!ids.BannerAdUnitId.empty()) MediationSdk::LoadBanner(ids.BannerAdUnitId);
  if (!secondBannerId.empty()) MediationSdk::LoadBanner(secondBannerId);
}

void AdController::LoadBannerUnit(const std::string& unitId) {
  Log::Info("-------- Loading Banner ad --------");
  isBannerAdisbeingLoaded = true;
  MediationSdk::LoadBanner(unitId);
}

void AdController::LoadInterstitial() {
  // While an interstitial is up no new one is requested; its hidden or displayFailed handler does
  // that afterwards.
  if (isIntersitialOpened || !IsInterstitialReadyToLoad()) return;
  isInterstitialAdisbeingLoaded = true;
  MediationSdk::LoadInterstitial(ids.InterstitialAdUnitId);
}

void AdController::LoadRewardedAd() {
  if (!IsRewardedAdReadyToLoad()) return;
  isRewardedAdisbeingLoaded = true;
  // If the SDK never answers, this reopens the gate after RewardedLoadTimeout; otherwise
  // IsRewardedAdReadyToLoad would refuse from then on. It only clears the flag and requests
  // nothing. It is scheduled before the request, so an immediate answer finds a timer to cancel.
  Invoke("resetRewardedAdisbeingLoaded", RewardedLoadTimeout, [this] { isRewardedAdisbeingLoaded = false; });
  MediationSdk::LoadRewardedAd(ids.RewardedAdUnitId);
}

void AdController::LoadAppOpen() {
  if (!IsAppOpenAdReadyToLoad()) return;
  isAppOpenAdisbeingLoaded = true;
  MediationSdk::LoadAppOpenAd(ids.AppOpenAdUnitId_MAX);
}

void AdController::LoadAd(AdType type) {
  // Rewarded interstitials share the rewarded unit, and static ads share the interstitial one.
  // Other types are ignored.
  switch (type) {
    case AdType::REWARDED:
    case AdType::REWARDED_INTERSTITIAL:
      LoadRewardedAd();
      break;
    case AdType::STATIC:
    case AdType::INTERSTITIAL:
      if (shouldDisplayAds()) LoadInterstitial();
      break;
    default:
      break;
  }
}

// --- Showing ----------------------------------------------------------------------------------

void AdController::ShowAd(AdType type, const std::string& placement, std::function<void()> reward) {
  switch (type) {
    case AdType::REWARDED:
    case AdType::REWARDED_INTERSTITIAL:
      // A missing reward does not stop the ad: it is shown, and DecideReward then pays nothing.
      if (!reward) Log::Info("Your Reward Action is null User will not Get any Reward");
      ShowRewardedAd(std::move(reward), placement);
      break;
    case AdType::STATIC:
    case AdType::INTERSTITIAL:
      if (shouldDisplayAds()) ShowInterstitial(placement);
      break;
    default:
      break;
  }
}

void AdController::ShowInterstitial(const std::string& placement) {
  // The remote cap counts from the last closed interstitial, rewarded or app-open ad. With a delay
  // of 30, an ad closed at second 100 blocks this until second 130. A capped call requests no load
  // either.
  if (Now() < interstitialCappingTime + Seconds(DravelRemoteConfig::adDelayTime_sdk)) {
    Log::Info("--------Not Showing Inter Due To Time Capping.--------");
    return;
  }
  if (IsInterstitialAdAvailable()) {
    if (auto* a = Analytics()) a->AdAnalysis(AdType::INTERSTITIAL);
    ToggleBannerVisibility(false);
    UpdateGameSound(false);
    // Set before the SDK call, so a load attempted while the ad is up is refused.
    isIntersitialOpened = true;
    MediationSdk::ShowInterstitial(ids.InterstitialAdUnitId, placement);
    return;
  }
  Log::Info("-------- Interstitial Ad is not ready yet --------");
  // Also reached when an ad is loaded but adDelay has not passed; LoadInterstitial makes its own
  // checks before asking the SDK.
  LoadInterstitial();
}

void AdController::ShowRewardedAd(std::function<void()> reward, const std::string& placement) {
  // Replaces whatever reward an earlier call left behind.
  gaveRewardAction = std::move(reward);
  // Cleared for each attempt, so a reward earned in an earlier ad cannot pay for this one.
  AdConstants::sawRewarded = false;
  if (IsRewardedAdAvailable()) {
    if (auto* a = Analytics()) a->AdAnalysis(AdType::REWARDED);
    ToggleBannerVisibility(false);
    UpdateGameSound(false);
    MediationSdk::ShowRewardedAd(ids.RewardedAdUnitId, placement);
    return;
  }
  Log::Info("-------- Rewarded Ad is not ready yet --------");
  NoAdAvailable();
  LoadRewardedAd();
}

void AdController::DecideReward() {
  if (AdConstants::sawRewarded) {
    // The hidden handler has already restarted the longer cap; this option adds the short adDelay
    // clock.
    if (shouldResetIntersititialTimeOnReward) currentTime_Interstitial = interstitialCappingTime = Now();
    Log::Info("-------- Gave Reward --------");
    // Taken out first, so a reward pays once however often the SDK reports a close.
    std::function<void()> reward = std::move(gaveRewardAction);
    gaveRewardAction = nullptr;
    AdConstants::sawRewarded = false;
    // Comes last, so a reward that asks for another rewarded ad can store its own action without
    // having it wiped here.
    if (reward) reward();
    return;
  }
  Log::Info("-------- Reward Skipped --------");
  // Dropped before the listeners run, so one that starts a new rewarded ad keeps the action it
  // stores.
  gaveRewardAction = nullptr;
  cancelRewardedAdMethod.Invoke();
}

void AdController::ShowMaxAppOpen(const std::string& placement) {
  if (!DravelRemoteConfig::Use_AppOpen_Ad) return;
  // Uses the flag up: after an interstitial closes, the first resume is skipped here and the next
  // one may show an ad, if the time cap allows it.
  if (AdConstants::IsAdWasShowing) {
    AdConstants::IsAdWasShowing = false;
    return;
  }
  if (Now() < appOpenCappingTime + Seconds(DravelRemoteConfig::adDelayTime_sdk)) {
    Log::Info("----- Not Showing App Open Ad due to Time Capping. ------");
    return;
  }
  if (!shouldDisplayAds() || ids.AppOpenAdUnitId_MAX.empty() || !isSdkInitialized) return;
  if (MediationSdk::IsAppOpenAdReady(ids.AppOpenAdUnitId_MAX)) {
    if (auto* a = Analytics()) a->AdAnalysis(AdType::OPEN_AD_MAX);
    // Raised before the show, because closing this ad can itself look like a resume, which would
    // otherwise ask for another one.
    AdConstants::IsAdWasShowing = true;
    MediationSdk::ShowAppOpenAd(ids.AppOpenAdUnitId_MAX, placement);
    return;
  }
  Log::Info("Load App Open Ad");
  // Loads for a later resume. The ad is not shown on arrival, except in the splash case handled by
  // the loaded callback.
  LoadAppOpen();
}

void AdController::OnApplicationPause(bool paused) {
  // Only the return to the app matters; going to the background does nothing.
  if (paused) return;
  Log::Info("=============> Calling App Open Ads <===============");
  ShowMaxAppOpen("AppOpenOnResume");
}

void AdController::ShowBannerAd(BannerAdTypes type, const std::string& placement) {
  // useBannerAd switches off the MREC here as well as the plain banners.
  if (!shouldDisplayAds() || !useBannerAd) return;
  if (type == BannerAdTypes::NATIVE)
    ShowMRec(placement);
  else if (type == BannerAdTypes::BANNER || type == BannerAdTypes::ADAPTIVE)
    ShowBanner(placement);
}

// Has no preference check, unlike ShowBannerAd, so banners can still be taken down after ads were
// turned off.
void AdController::HideBannerAd(BannerAdTypes type) {
  if (type == BannerAdTypes::NATIVE)
    HideMRec();
  else if (type == BannerAdTypes::BANNER || type == BannerAdTypes::ADAPTIVE)
    HideBanner();
}

void AdController::ShowBanner(const std::string& placement) {
  Log::Info("-------- Showing Banner ad --------");
  // Makes IsBannerAdAvailable answer no until a banner handler reports back.
  isBannerAdisbeingLoaded = true;
  for (const std::string* id : {&ids.BannerAdUnitId, &secondBannerId}) {
    if (id->empty()) continue;
    MediationSdk::SetBannerPlacement(*id, placement);
    MediationSdk::ShowBanner(*id);
  }
}

void AdController::HideBanner() {
  // Lowered so that ToggleBannerVisibility, run when a full-screen ad closes, does not bring back
  // a banner that was hidden deliberately.
  isBannerAdShowing = false;
  Log::Info("-------- Hiding Banner ad --------");
  for (const std::string* id : {&ids.BannerAdUnitId, &secondBannerId})
    if (!id->empty()) MediationSdk::HideBanner(*id);
}

void AdController::ShowMRec(const std::string& placement) {
  if (ids.MRECBannerAdUnitId.empty()) return;
  // Both flags wait for the loaded handler, so the MREC does not count as available until the SDK
  // reports a load.
  isMRECBannerAdisbeingLoaded = true;
  isMRECBannerAdShowing = false;
  Log::Warning("$$Tag: Showing MRec " + placement);
  MediationSdk::SetMRecPlacement(ids.MRECBannerAdUnitId, placement);
  MediationSdk::ShowMRec(ids.MRECBannerAdUnitId);
}

void AdController::HideMRec() {
  isMRECBannerAdShowing = false;
  if (!ids.MRECBannerAdUnitId.empty()) MediationSdk::HideMRec(ids.MRECBannerAdUnitId);
}

// Hides banners around a full-screen ad and restores them afterwards. It calls the SDK directly
// and leaves isBannerAdShowing alone: HideBanner would clear it, and the later call with true
// would then stop at the first line.
void AdController::ToggleBannerVisibility(bool show) {
  if (!useBannerAd || !shouldDisplayAds() || !isBannerAdShowing) return;
  for (const std::string* id : {&ids.BannerAdUnitId, &secondBannerId}) {
    if (id->empty()) continue;
    if (show)
      MediationSdk::ShowBanner(*id);
    else
      MediationSdk::HideBanner(*id);
  }
}

void AdController::UpdateGameSound(bool status) {
  Log::Info(std::string("-------- Game Sound => ") + (status ? "ON" : "OFF") + " --------");
  // The controller mutes nothing itself; the listeners have to act on the status.
  updateGameSoundMethod.Invoke(status);
}

void AdController::UpdateGame_Sounds_Banners(bool status) {
  UpdateGameSound(status);
  ToggleBannerVisibility(status);
}

void AdController::NoAdAvailable() {
  Log::Info("-------- No Rewarded Ad Available --------");
  // The result is kept in a member instead of being dropped when this call returns.
  alert = Engine::Vendor::NativeAlert::Show("Try Later", "Ad is Not Available right now.", "Ok");
  noRewardedVideoMethod.Invoke();
}

void AdController::PromptRateMenu(bool) {
  if (!shouldDisplayRateMenu()) return;
  // The MREC goes first, so it does not cover the review dialog that the listeners open. It is not
  // shown again here.
  HideMRec();
  reviewDialogMethod.Invoke();
}

void AdController::OnRemoteConfigFetched(const std::map<std::string, std::string>& values) {
  // Passes the values on unchanged; the controller reads none of them here.
  onRemoteConfigSuccess.Invoke(values);
}

}  // namespace Game::Ads
