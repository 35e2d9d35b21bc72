#pragma once
// The simulated ad networks behind both ad SDKs: one per world. Loads, countdowns and alerts run
// on real time (time scale 0 stops none of them); every callback is queued and raised at the start
// of the next frame on the main thread, never inside the call that caused it. What is on show is
// drawn on an overlay canvas above every scene (AdOverlay).
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/core/math/Geometry.h"
#include "engine/vendor/AdScript.h"
#include "engine/vendor/AdTypes.h"

namespace Engine::Vendor {

class AdOverlay;

class AdSimulation : public WorldSystem {
 public:
  // One ad unit (or one banner view of the second SDK).
  struct Unit {
    std::string id;
    AdFormat format = AdFormat::Banner;
    bool created = false;  // banners and MRECs: a view exists
    bool loading = false;
    float loadLeft = 0;
    bool ready = false;  // loaded and not yet shown (full-screen) or loaded (views)
    bool shown = false;  // views: asked to be visible
    std::string placement;
    AdViewPosition position = AdViewPosition::BottomCenter;
    std::optional<Vector2> customPosition;  // density-independent, from the top-left
    float width = 320;
    Color background{0, 0, 0, 0};
    std::size_t nextOutcome = 0;
    int loadsStarted = 0;
    int loadsFailed = 0;
    // Where the second SDK's banner view sends its events; empty for mediation units.
    std::function<void(int, const ErrorInfo&, double)> viewEvent;
  };

  struct FullScreen {
    std::string unitId;
    AdFormat format = AdFormat::Interstitial;
    std::string placement;
    AdInfo info;
    float left = 0;  // countdown
    bool clicked = false;
    bool closable = false;
    bool rewardSent = false;
  };

  struct Alert {
    int id = 0;
    std::string title, message, button;
    std::function<void()> dismissed;
    float shownFor = 0;
  };

  // An alert nobody answers closes itself after this long in an unattended run.
  static constexpr float UnattendedAlertSeconds = 2;
  static constexpr int OverlaySortingOrder = 30000;

  explicit AdSimulation(World& world);
  ~AdSimulation() override;

  // The current world's simulation, made on first use.
  static AdSimulation& Current();
  // Unattended runs (headless, replays of fixed frames) have nobody to press a close button: a
  // full-screen ad closes when its countdown ends (a tap on it is only a click), and alerts close by
  // themselves. Process-wide and on until the program says a player is there (a played window).
  static void SetUnattended(bool unattended);
  static bool Unattended();

  // The script; the first use reads AdScript::Load().
  const AdScript& Script();
  void SetScript(AdScript script);

  // Mediation SDK.
  void Initialize(const std::string& sdkKey);
  bool IsInitialized() const { return initialized_; }
  Event<>& SdkInitialized() { return sdkInitialized_; }
  AdCallbacks& Callbacks(AdFormat format) { return callbacks_[static_cast<std::size_t>(format)]; }
  void SetConsent(bool hasUserConsent) { consent_ = hasUserConsent; }
  void SetDoNotSell(bool doNotSell) { doNotSell_ = doNotSell; }
  std::optional<bool> Consent() const { return consent_; }
  std::optional<bool> DoNotSell() const { return doNotSell_; }
  void SetExtraParameter(const std::string& key, const std::string& value);
  std::string ExtraParameter(const std::string& key) const;
  void ShowMediationDebugger();
  bool DebuggerShown() const { return debuggerShown_; }

  // Banners and MRECs: created once, they load themselves; shown while asked and loaded.
  void CreateView(AdFormat format, const std::string& unitId, AdViewPosition position,
                  std::optional<Vector2> custom = std::nullopt);
  void LoadView(const std::string& unitId);
  void SetViewPlacement(const std::string& unitId, const std::string& placement);
  void SetViewWidth(const std::string& unitId, float width);
  void SetViewBackground(const std::string& unitId, Color color);
  void ShowView(const std::string& unitId);
  void HideView(const std::string& unitId);
  void DestroyView(const std::string& unitId);
  // The view's height in pixels, 0 when it has none.
  float ViewHeight(const std::string& unitId) const;

  // Interstitials, rewarded and app-open ads.
  void Load(AdFormat format, const std::string& unitId);
  bool IsReady(const std::string& unitId) const;
  void Show(AdFormat format, const std::string& unitId, const std::string& placement);

  // The second SDK's banner views: registered under a unit id of their own, with their events
  // (ViewEvent kinds), which reach them queued like every callback.
  enum ViewEvent : int { ViewLoaded = 0, ViewLoadFailed = 1, ViewOpened = 2, ViewClosed = 3, ViewPaid = 4 };
  std::string RegisterMobileAdsView(const std::string& adUnitId,
                                    std::function<void(int, const ErrorInfo&, double)> onEvent);

  // Native alerts with one button.
  int ShowAlert(std::string title, std::string message, std::string button, std::function<void()> dismissed);
  void DismissAlert();

  // What the player does on the overlay (its buttons call these; tests may too).
  // The close button: only once the countdown has ended.
  bool CloseFullScreen();
  // A tap on the ad itself.
  void ClickFullScreen();
  void ClickView(const std::string& unitId);

  // What is on show, for the overlay and tests.
  const Unit* FindUnit(const std::string& unitId) const;
  const std::optional<FullScreen>& OpenFullScreen() const { return fullScreen_; }
  const std::vector<Alert>& Alerts() const { return alerts_; }
  const std::map<std::string, Unit>& Units() const { return units_; }
  std::size_t QueuedCallbacks() const { return queue_.size(); }

  void BeginFrame() override;

 private:
  // Queued for the start of the next frame.
  void Post(std::function<void()> call);
  Unit* Find(const std::string& unitId);
  Unit& Make(AdFormat format, const std::string& unitId);
  void StartLoad(Unit& unit);
  void PostView(const Unit& unit, int kind, ErrorInfo error = {});
  void FinishLoad(Unit& unit);
  AdInfo InfoFor(const Unit& unit, const std::string& placement);
  void FailDisplay(AdFormat format, const std::string& unitId, ErrorInfo error, AdInfo info);
  void Advance(float seconds);
  void CloseNow();
  AdOverlay& Overlay();

  World& world_;
  std::optional<AdScript> script_;
  bool initialized_ = false;
  bool initializing_ = false;
  Event<> sdkInitialized_;
  std::array<AdCallbacks, AdFormatCount> callbacks_;
  std::optional<bool> consent_, doNotSell_;
  std::map<std::string, std::string> extras_;
  bool debuggerShown_ = false;
  std::map<std::string, Unit> units_;
  std::optional<FullScreen> fullScreen_;
  std::vector<Alert> alerts_;
  int nextAlert_ = 1;
  int nextView_ = 1;
  std::vector<std::function<void()>> queue_;
  std::unique_ptr<AdOverlay> overlay_;
};

}  // namespace Engine::Vendor
