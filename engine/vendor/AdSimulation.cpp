/*
 * Keeps the state of each ad unit, the one open full-screen ad and the waiting alerts, and moves
 * them on in real time. Calls from the SDK side change that state at once but put their answers in
 * queue_ through Post. BeginFrame takes the queue, lets Advance run the timers, raises the taken
 * callbacks and then has the overlay redraw. What Advance or a callback posts therefore waits for
 * the following frame. Queued calls carry copies of ids and ad info, so they still work when the
 * unit or ad is gone.
 */
#include "engine/vendor/AdSimulation.h"

#include <fmt/format.h>

#include <atomic>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/vendor/AdOverlay.h"

namespace Engine::Vendor {
namespace {

// Shared by all worlds, and atomic so that threads can read and set it without a lock.
std::atomic<bool> g_unattended{true};

std::string_view LoadErrorText(int code) { return code == ErrorCode::NoFill ? "No fill" : "Load failed"; }

}  // namespace

// The name that InfoFor puts in AdInfo for callbacks; logs and the overlay use AdFormatTitle. Both
// banner formats give "BANNER", so it cannot tell them apart.
std::string_view AdFormatName(AdFormat format) {
  switch (format) {
    case AdFormat::Banner:
    case AdFormat::MobileAdsBanner:
      return "BANNER";
    case AdFormat::MRec:
      return "MREC";
    case AdFormat::Interstitial:
      return "INTER";
    case AdFormat::Rewarded:
      return "REWARDED";
    case AdFormat::AppOpen:
      return "APPOPEN";
  }
  return "?";
}

std::string_view AdFormatTitle(AdFormat format) {
  switch (format) {
    case AdFormat::Banner:
    case AdFormat::MobileAdsBanner:
      return "Banner";
    case AdFormat::MRec:
      return "MREC";
    case AdFormat::Interstitial:
      return "Interstitial";
    case AdFormat::Rewarded:
      return "Rewarded";
    case AdFormat::AppOpen:
      return "App open";
  }
  return "?";
}

// Splits the formats in two: these take the single full-screen slot and earn revenue when shown,
// the others are drawn as views and earn it when they fill. A new full-screen format must be added
// here.
bool IsFullScreen(AdFormat format) {
  return format == AdFormat::Interstitial || format == AdFormat::Rewarded || format == AdFormat::AppOpen;
}

AdSimulation::AdSimulation(World& world) : world_(world) {}
// Defined here because the header only declares AdOverlay, and unique_ptr needs the complete type
// to delete it.
AdSimulation::~AdSimulation() = default;

AdSimulation& AdSimulation::Current() { return World::Require().GetSystem<AdSimulation>(); }
void AdSimulation::SetUnattended(bool unattended) { g_unattended = unattended; }
bool AdSimulation::Unattended() { return g_unattended; }

// A script set before the first use keeps the file from being read at all.
const AdScript& AdSimulation::Script() {
  if (!script_) script_ = AdScript::Load();
  return *script_;
}
// Takes effect at the next read of the script; a load or countdown already running keeps the time
// it started with.
void AdSimulation::SetScript(AdScript script) { script_ = std::move(script); }

void AdSimulation::Post(std::function<void()> call) { queue_.push_back(std::move(call)); }

// Repeated calls are ignored, also while the first is still waiting. An empty key sets neither
// flag, so a later call with a key can still start it.
void AdSimulation::Initialize(const std::string& sdkKey) {
  if (initialized_ || initializing_) return;
  if (sdkKey.empty()) {
    Log::Error("Ad simulation: the mediation SDK needs an SDK key; it does not start");
    return;
  }
  initializing_ = true;
  Script();
  Post([this] {
    // The flags change before the event so that its listeners see IsInitialized return true. Until
    // this runs, in the next frame, it returns false.
    initialized_ = true;
    initializing_ = false;
    sdkInitialized_.Invoke();
  });
}

void AdSimulation::SetExtraParameter(const std::string& key, const std::string& value) { extras_[key] = value; }

// An unknown key and one set to an empty string give the same answer.
std::string AdSimulation::ExtraParameter(const std::string& key) const {
  auto it = extras_.find(key);
  return it == extras_.end() ? std::string() : it->second;
}

void AdSimulation::ShowMediationDebugger() {
  debuggerShown_ = true;
  std::string units;
  for (const auto& [id, unit] : units_) units += std::string(" ") + std::string(AdFormatTitle(unit.format));
  Log::Info("Ad simulation: mediation debugger: initialized {0}, {1} units:{2}", initialized_, units_.size(), units);
}

// Null for an unknown id. The pointer stays valid while other units come and go, as map nodes do
// not move, but not after the unit itself is erased.
AdSimulation::Unit* AdSimulation::Find(const std::string& unitId) {
  auto it = units_.find(unitId);
  return it == units_.end() ? nullptr : &it->second;
}

const AdSimulation::Unit* AdSimulation::FindUnit(const std::string& unitId) const {
  auto it = units_.find(unitId);
  return it == units_.end() ? nullptr : &it->second;
}

// Finds the unit or adds it. An empty id marks a new one, so callers must not pass an empty id. An
// existing unit keeps its first format, whatever is passed now.
AdSimulation::Unit& AdSimulation::Make(AdFormat format, const std::string& unitId) {
  Unit& unit = units_[unitId];
  if (unit.id.empty()) {
    unit.id = unitId;
    unit.format = format;
  }
  return unit;
}

// The result is a copy made now; a later change of script or placement does not alter callbacks
// already queued.
AdInfo AdSimulation::InfoFor(const Unit& unit, const std::string& placement) {
  const FormatScript& f = Script().For(unit.format);
  return AdInfo{unit.id, std::string(AdFormatName(unit.format)), f.network, placement, f.revenue};
}

// A load under way is not restarted, so two requests in a row share one delay and one answer. A
// view that is already filled stays ready while it reloads.
void AdSimulation::StartLoad(Unit& unit) {
  if (unit.loading) return;
  unit.loading = true;
  unit.loadLeft = Script().For(unit.format).loadDelay;
  ++unit.loadsStarted;
}

// Settles ready at once and queues the answer, so IsReady can be true a frame before the loaded
// callback arrives.
void AdSimulation::FinishLoad(Unit& unit) {
  unit.loading = false;
  const FormatScript& f = Script().For(unit.format);
  int code = 0;
  if (!Script().testMode) {
    // Each unit walks the list on its own: with outcomes 0, 7 its loads fill, fail with 7, fill,
    // and so on. Test mode always fills and does not move the position. The empty check avoids a
    // modulo by zero for a script set from code.
    code = f.outcomes.empty() ? 0 : f.outcomes[unit.nextOutcome % f.outcomes.size()];
    ++unit.nextOutcome;
  }
  // Copied because DestroyView may erase the unit before the queued callbacks run.
  const std::string id = unit.id;
  const AdFormat format = unit.format;
  if (code != 0) {
    ++unit.loadsFailed;
    // A failed reload also takes down a view that was filled before, since the overlay draws only
    // ready ones.
    unit.ready = false;
    ErrorInfo error{code, std::string(LoadErrorText(code))};
    // Units with a viewEvent report there and not to the format's shared callbacks.
    if (unit.viewEvent) {
      PostView(unit, ViewLoadFailed, error);
      return;
    }
    Post([this, format, id, error] { Callbacks(format).loadFailed.Invoke(id, error); });
    return;
  }
  unit.ready = true;
  if (unit.viewEvent) {
    PostView(unit, ViewLoaded);
    PostView(unit, ViewPaid);
    return;
  }
  AdInfo info = InfoFor(unit, unit.placement);
  Post([this, format, id, info] { Callbacks(format).loaded.Invoke(id, info); });
  // A view earns its impression when it fills.
  if (!IsFullScreen(format)) Post([this, format, id, info] { Callbacks(format).revenuePaid.Invoke(id, info); });
}

// For an id that exists, this moves the view and keeps its placement and whether it is shown; the
// mediation formats also start another load.
void AdSimulation::CreateView(AdFormat format, const std::string& unitId, AdViewPosition position,
                              std::optional<Vector2> custom) {
  if (unitId.empty()) {
    Log::Error("Ad simulation: a {0} needs an ad unit id", AdFormatTitle(format));
    return;
  }
  Unit& unit = Make(format, unitId);
  unit.created = true;
  unit.position = position;
  unit.customPosition = custom;
  if (format == AdFormat::MRec) unit.width = 300;
  // Mediation views load themselves; the second SDK's wait for their request.
  if (format != AdFormat::MobileAdsBanner) StartLoad(unit);
}

// Does nothing until CreateView has run for the id.
void AdSimulation::LoadView(const std::string& unitId) {
  if (Unit* unit = Find(unitId); unit && unit->created) StartLoad(*unit);
}

// These setters ignore unknown ids, so they have to come after the unit exists.
void AdSimulation::SetViewPlacement(const std::string& unitId, const std::string& placement) {
  if (Unit* unit = Find(unitId)) unit->placement = placement;
}
void AdSimulation::SetViewWidth(const std::string& unitId, float width) {
  // NaN fails both comparisons and is ignored along with zero, negative and huge widths.
  if (Unit* unit = Find(unitId); unit && width > 0 && width < 100000) unit->width = width;
}
void AdSimulation::SetViewBackground(const std::string& unitId, Color color) {
  if (Unit* unit = Find(unitId)) unit->background = color;
}

// May be called before the load ends: shown records the wish, and the view appears once ready is
// true as well.
void AdSimulation::ShowView(const std::string& unitId) {
  Unit* unit = Find(unitId);
  if (!unit || !unit->created || unit->shown) return;
  unit->shown = true;
  Log::Info("Ad simulation: show {0} at \"{1}\"{2}", AdFormatTitle(unit->format), unit->placement,
            unit->ready ? "" : " (shown once loaded)");
}

// The ad stays loaded, so a later ShowView brings it back without a new load.
void AdSimulation::HideView(const std::string& unitId) {
  Unit* unit = Find(unitId);
  if (!unit || !unit->shown) return;
  unit->shown = false;
  Log::Info("Ad simulation: hide {0} at \"{1}\"", AdFormatTitle(unit->format), unit->placement);
}

// A load still running ends here without an answer. The overlay removes its objects when it next
// finds the id missing.
void AdSimulation::DestroyView(const std::string& unitId) {
  if (Unit* unit = Find(unitId); unit && unit->shown)
    Log::Info("Ad simulation: hide {0} at \"{1}\"", AdFormatTitle(unit->format), unit->placement);
  units_.erase(unitId);
}

// Hidden or unloaded views have a height too; being created is what counts.
float AdSimulation::ViewHeight(const std::string& unitId) const {
  const Unit* unit = FindUnit(unitId);
  if (!unit || !unit->created) return 0;
  return unit->format == AdFormat::MRec ? 250.0f : 50.0f;
}

// An answer comes through the callbacks even for an empty id, for which no unit is made.
void AdSimulation::Load(AdFormat format, const std::string& unitId) {
  if (unitId.empty()) {
    Post([this, format] {
      Callbacks(format).loadFailed.Invoke("", ErrorInfo{ErrorCode::InvalidAdUnit, "Invalid ad unit id"});
    });
    return;
  }
  Unit& unit = Make(format, unitId);
  // This path takes no entry from the outcome list and does not count as a started load.
  if (unit.ready) {
    // Already loaded: the SDK answers as for a fresh load.
    AdInfo info = InfoFor(unit, "");
    Post([this, format, unitId, info] { Callbacks(format).loaded.Invoke(unitId, info); });
    return;
  }
  StartLoad(unit);
}

bool AdSimulation::IsReady(const std::string& unitId) const {
  const Unit* unit = FindUnit(unitId);
  return unit && unit->ready;
}

void AdSimulation::FailDisplay(AdFormat format, const std::string& unitId, ErrorInfo error, AdInfo info) {
  Log::Info("Ad simulation: {0} at \"{1}\" failed to display: {2} ({3})", AdFormatTitle(format), info.placement,
            error.code, error.message);
  Post([this, format, unitId, error, info] { Callbacks(format).displayFailed.Invoke(unitId, error, info); });
}

// Each refusal is reported through displayFailed. The order of the checks matters: when another ad
// is open, the requested one stays ready for a later try.
void AdSimulation::Show(AdFormat format, const std::string& unitId, const std::string& placement) {
  Unit* unit = Find(unitId);
  // An unknown unit still needs info for its failure callback, so it is built from the arguments
  // with no network and zero revenue.
  AdInfo info = unit ? InfoFor(*unit, placement) : AdInfo{unitId, std::string(AdFormatName(format)), "", placement, 0};
  if (fullScreen_) {
    FailDisplay(format, unitId, {ErrorCode::FullScreenAlreadyShowing, "Another ad is showing"}, info);
    return;
  }
  if (!unit || !unit->ready) {
    FailDisplay(format, unitId, {ErrorCode::AdNotReady, "Ad not ready"}, info);
    return;
  }
  // Spent before the display error is checked, so an ad that fails to display has to be loaded
  // again.
  unit->ready = false;
  const FormatScript& f = Script().For(format);
  if (f.displayError != 0) {
    FailDisplay(format, unitId, {f.displayError, "Display failed"}, info);
    return;
  }
  // The values follow the order of FullScreen's members: time left, clicked, closable, reward
  // sent. A countdown of 0 makes the ad closable from the start.
  fullScreen_ = FullScreen{unitId, format, placement, info, f.countdown, false, f.countdown <= 0, false};
  Log::Info("Ad simulation: show {0} at \"{1}\" ({2} s)", AdFormatTitle(format), placement, f.countdown);
  // Both events share one queued call, so they arrive in the same frame with displayed first.
  Post([this, format, unitId, info] {
    Callbacks(format).displayed.Invoke(unitId, info);
    Callbacks(format).revenuePaid.Invoke(unitId, info);
  });
}

// Call only for units with a viewEvent; calling an empty std::function throws. The function and
// the revenue are copied now, so the event arrives even if the view is destroyed first.
void AdSimulation::PostView(const Unit& unit, int kind, ErrorInfo error) {
  Post([call = unit.viewEvent, kind, error, revenue = Script().For(unit.format).revenue] {
    call(kind, error, revenue);
  });
}

// The counter keeps views of one ad unit apart: "a" registered twice gives "a#1" and "a#2". The
// unit is not created yet; CreateView and then LoadView with the returned id bring it up.
std::string AdSimulation::RegisterMobileAdsView(const std::string& adUnitId,
                                                std::function<void(int, const ErrorInfo&, double)> onEvent) {
  const std::string id = fmt::format("{}#{}", adUnitId, nextView_++);
  Unit& unit = Make(AdFormat::MobileAdsBanner, id);
  unit.viewEvent = std::move(onEvent);
  return id;
}

int AdSimulation::ShowAlert(std::string title, std::string message, std::string button,
                            std::function<void()> dismissed) {
  const int id = nextAlert_++;
  // Logged before the strings are moved into the alert.
  Log::Info("Ad simulation: alert \"{0}\": \"{1}\" [{2}]", title, message, button);
  alerts_.push_back(Alert{id, std::move(title), std::move(message), std::move(button), std::move(dismissed), 0});
  return id;
}

// The alert leaves the list before its callback is queued, so the next one is already in front
// when the callback runs.
void AdSimulation::DismissAlert() {
  if (alerts_.empty()) return;
  Alert alert = std::move(alerts_.front());
  alerts_.erase(alerts_.begin());
  Log::Info("Ad simulation: alert \"{0}\" dismissed", alert.title);
  if (alert.dismissed) Post(std::move(alert.dismissed));
}

// False when no ad is open or its countdown still runs.
bool AdSimulation::CloseFullScreen() {
  if (!fullScreen_ || !fullScreen_->closable) return false;
  CloseNow();
  return true;
}

// Needs an open ad; both callers check. The slot is freed at once, so another Show can succeed
// before the hidden callback is raised.
void AdSimulation::CloseNow() {
  FullScreen shown = std::move(*fullScreen_);
  fullScreen_.reset();
  Log::Info("Ad simulation: close {0} at \"{1}\"", AdFormatTitle(shown.format), shown.placement);
  Post([this, shown] { Callbacks(shown.format).hidden.Invoke(shown.unitId, shown.info); });
}

// Each tap counts as a click and leaves the ad open, whether or not the countdown has ended.
void AdSimulation::ClickFullScreen() {
  if (!fullScreen_) return;
  fullScreen_->clicked = true;
  Log::Info("Ad simulation: {0} at \"{1}\" clicked", AdFormatTitle(fullScreen_->format), fullScreen_->placement);
  Post([this, format = fullScreen_->format, id = fullScreen_->unitId, info = fullScreen_->info] {
    Callbacks(format).clicked.Invoke(id, info);
  });
}

// Clicks count only on a view that is both shown and loaded.
void AdSimulation::ClickView(const std::string& unitId) {
  Unit* unit = Find(unitId);
  if (!unit || !unit->shown || !unit->ready) return;
  Log::Info("Ad simulation: {0} at \"{1}\" clicked", AdFormatTitle(unit->format), unit->placement);
  if (unit->viewEvent) {
    // The second SDK's banner opens and closes its full-screen page.
    PostView(*unit, ViewOpened);
    PostView(*unit, ViewClosed);
    return;
  }
  AdInfo info = InfoFor(*unit, unit->placement);
  Post([this, format = unit->format, unitId, info] { Callbacks(format).clicked.Invoke(unitId, info); });
}

// FinishLoad only posts, so no callback can add or erase units while this loop walks the map.
void AdSimulation::Advance(float seconds) {
  for (auto& [id, unit] : units_) {
    if (!unit.loading) continue;
    // With a delay of 0.5 and frames of 0.2 seconds the load ends in the third frame and is
    // answered in the fourth. A delay of 0 still waits for the next Advance.
    unit.loadLeft -= seconds;
    if (unit.loadLeft <= 0) FinishLoad(unit);
  }
  if (fullScreen_) {
    FullScreen& f = *fullScreen_;
    f.left = std::max(0.0f, f.left - seconds);
    if (f.left <= 0 && !f.closable) {
      f.closable = true;
      Log::Info("Ad simulation: {0} at \"{1}\" can be closed", AdFormatTitle(f.format), f.placement);
    }
    // Separate from the step above because an ad with no countdown is closable without passing
    // through it. rewardSent keeps the reward to one per showing.
    if (f.closable && f.format == AdFormat::Rewarded && !f.rewardSent && Script().For(f.format).rewardGranted) {
      f.rewardSent = true;
      Log::Info("Ad simulation: reward granted at \"{0}\"", f.placement);
      Post([this, id = f.unitId, info = f.info] {
        Callbacks(AdFormat::Rewarded).receivedReward.Invoke(id, Reward{}, info);
      });
    }
    // Must stay last: CloseNow empties fullScreen_, which f refers to, and the reward has to be
    // queued ahead of hidden.
    if (f.closable && Unattended()) CloseNow();
  }
  if (!alerts_.empty() && Unattended()) {
    // Only the front alert ages, so three alerts raised together close one after another, each
    // after at least 2 seconds in front.
    alerts_.front().shownFor += seconds;
    if (alerts_.front().shownFor >= UnattendedAlertSeconds) DismissAlert();
  }
}

// Made on first need, so a run that shows nothing creates no overlay.
AdOverlay& AdSimulation::Overlay() {
  if (!overlay_) overlay_ = std::make_unique<AdOverlay>(*this);
  return *overlay_;
}

void AdSimulation::BeginFrame() {
  // What was asked during the last frame is answered now, in the order it was asked.
  std::vector<std::function<void()>> due;
  // The swap leaves queue_ empty for new posts, so a callback that posts again neither disturbs
  // the loop below nor runs in this frame.
  due.swap(queue_);
  // Runs before the callbacks, so a load started inside one does not have this frame's time taken
  // off its delay.
  Advance(world_.GetTime().unscaledDeltaTime);
  for (auto& call : due) call();
  // Once the overlay exists it is synced in each frame, even with nothing on show, since that is
  // how closed ads and alerts disappear.
  bool anything = fullScreen_ || !alerts_.empty();
  for (const auto& [id, unit] : units_) anything = anything || (unit.shown && unit.ready);
  if (anything || overlay_) Overlay().Sync();
}

}  // namespace Engine::Vendor
