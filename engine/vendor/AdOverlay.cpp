/*
 * Draws the state of the ad simulation as UI objects and sends taps back to it. Build makes one
 * canvas with a full-screen panel and an alert box, both hidden at first; ViewFor adds a box for a
 * banner or MREC when it first becomes visible. Sync then copies the simulation's state onto these
 * objects, so nothing here decides what is on show. A tap changes the simulation through sim_, and
 * the picture follows at the next Sync.
 */
#include "engine/vendor/AdOverlay.h"

#include <fmt/format.h>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/device/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/vendor/AdSimulation.h"

namespace Engine::Vendor {
namespace {

RectTransform* Box(const std::string& name, Transform* parent, Color color) {
  RectTransform* rect = RectTransform::Create(name, parent);
  rect->gameObject()->AddComponent<Image>()->color = color;
  return rect;
}

// The text fills its parent and takes no raycasts, so a tap on the words reaches the box beneath,
// which carries the AdTapTarget.
Text* Label(const std::string& name, Transform* parent, int size, Color color, TextAnchor anchor) {
  RectTransform* rect = RectTransform::Create(name, parent);
  rect->Stretch();
  auto* text = rect->gameObject()->AddComponent<Text>();
  text->fontSize = size;
  text->color = color;
  text->alignment = anchor;
  text->raycastTarget = false;
  return text;
}

// Sync uses the result as both anchor and pivot, which puts the matching corner or edge of the
// view on that of the canvas: {1, 1} sets the view's top right corner in the canvas's top right
// corner. A value outside the enum falls back to bottom centre.
Vector2 AnchorOf(AdViewPosition p) {
  switch (p) {
    case AdViewPosition::TopLeft:
      return {0, 1};
    case AdViewPosition::TopCenter:
      return {0.5f, 1};
    case AdViewPosition::TopRight:
      return {1, 1};
    case AdViewPosition::Centered:
      return {0.5f, 0.5f};
    case AdViewPosition::CenterLeft:
      return {0, 0.5f};
    case AdViewPosition::CenterRight:
      return {1, 0.5f};
    case AdViewPosition::BottomLeft:
      return {0, 0};
    case AdViewPosition::BottomCenter:
      return {0.5f, 0};
    case AdViewPosition::BottomRight:
      return {1, 0};
  }
  return {0.5f, 0};
}

constexpr Color kPanel{0.08f, 0.09f, 0.12f, 1};
constexpr Color kAccent{0.98f, 0.78f, 0.2f, 1};
constexpr Color kLight{0.95f, 0.95f, 0.95f, 1};

}  // namespace

AdOverlay::AdOverlay(AdSimulation& simulation) : sim_(simulation) {}

// Order matters among the children: later siblings are drawn over earlier ones, so the alert, made
// after the full-screen panel, covers it.
void AdOverlay::Build() {
  RectTransform* root = RectTransform::Create("AdOverlay");
  GameObject* go = root->gameObject();
  go->AddComponent<Canvas>()->sortingOrder = AdSimulation::OverlaySortingOrder;
  go->AddComponent<GraphicRaycaster>();
  // The canvas has to outlive scene changes, because Sync builds again only when canvas_ is empty
  // and keeps using the references stored here.
  DontDestroyOnLoad(go);
  canvas_ = go;

  RectTransform* full = Box("FullScreenAd", root->transform(), kPanel);
  full->Stretch();
  full->gameObject()->AddComponent<AdTapTarget>()->onTap = [this] { sim_.ClickFullScreen(); };
  fullScreen_ = full->gameObject();
  title_ = Label("Format", full->transform(), 64, kAccent, TextAnchor::MiddleCenter);
  // The label is stretched over the panel, so this moves its whole rectangle: the format sits 90
  // above the middle, the placement in the middle and the countdown 80 below.
  title_->rectTransform()->SetAnchoredPosition({0, 90});
  placement_ = Label("Placement", full->transform(), 30, kLight, TextAnchor::MiddleCenter);
  countdown_ = Label("Countdown", full->transform(), 30, kLight, TextAnchor::MiddleCenter);
  countdown_->rectTransform()->SetAnchoredPosition({0, -80});
  RectTransform* close = Box("Close", full->transform(), kAccent);
  // Anchor and pivot are both the top right corner, so the offset of -24, -24 leaves a margin of
  // 24 to the right of and above the 140 x 64 button.
  close->SetAnchors({1, 1}, {1, 1});
  close->SetPivot({1, 1});
  close->SetSizeDelta({140, 64});
  close->SetAnchoredPosition({-24, -24});
  close->gameObject()->AddComponent<AdTapTarget>()->onTap = [this] { sim_.CloseFullScreen(); };
  Label("Label", close->transform(), 30, Color::Black(), TextAnchor::MiddleCenter)->text = "Close";
  closeButton_ = close->gameObject();
  // Hidden until Sync finds an open full-screen ad.
  full->gameObject()->SetActive(false);

  RectTransform* alert = Box("Alert", root->transform(), Color(0.2f, 0.2f, 0.24f, 0.98f));
  alert->SetSizeDelta({520, 240});
  alert->gameObject()->AddComponent<AdTapTarget>();  // modal: taps stop here
  alert_ = alert->gameObject();
  alertTitle_ = Label("Title", alert->transform(), 34, kLight, TextAnchor::UpperCenter);
  alertTitle_->rectTransform()->SetAnchoredPosition({0, -20});
  alertMessage_ = Label("Message", alert->transform(), 26, kLight, TextAnchor::MiddleCenter);
  RectTransform* ok = Box("Button", alert->transform(), kAccent);
  ok->SetAnchors({0.5f, 0}, {0.5f, 0});
  ok->SetPivot({0.5f, 0});
  ok->SetSizeDelta({200, 56});
  ok->SetAnchoredPosition({0, 20});
  ok->gameObject()->AddComponent<AdTapTarget>()->onTap = [this] { sim_.DismissAlert(); };
  alertButton_ = Label("Label", ok->transform(), 28, Color::Black(), TextAnchor::MiddleCenter);
  alert->gameObject()->SetActive(false);
}

// Returns the view's objects, building them on the first request. Each new view goes to sibling
// index 0, so it also lies under the views made before it.
AdOverlay::View& AdOverlay::ViewFor(const std::string& unitId) {
  // The lookup inserts an empty entry for a new id; its null root is what tells that the objects
  // still have to be made.
  View& view = views_[unitId];
  if (view.root) return view;
  RectTransform* rect = Box("AdView", canvas_->transform(), Color(0.15f, 0.3f, 0.55f, 1));
  // The id is captured by value because the handler runs long after the caller's string may be
  // gone.
  rect->gameObject()->AddComponent<AdTapTarget>()->onTap = [this, unitId] { sim_.ClickView(unitId); };
  view.root = rect->gameObject();
  view.label = Label("Label", rect->transform(), 16, kLight, TextAnchor::MiddleCenter);
  // Views go under the full-screen ad and the alert.
  rect->transform()->SetSiblingIndex(0);
  return view;
}

// Needs no notice of single changes: it first drops views whose unit is gone, then updates the
// rest, the full-screen ad and the alert from the current state.
void AdOverlay::Sync() {
  if (!canvas_) Build();
  const bool test = sim_.Script().testMode;
  // Erasing invalidates the iterator, so the loop continues from the one erase returns and steps
  // forward itself only when the view stays.
  for (auto it = views_.begin(); it != views_.end();) {
    const AdSimulation::Unit* unit = sim_.FindUnit(it->first);
    if (!unit) {
      if (GameObject* go = it->second.root.Get()) Destroy(go);
      it = views_.erase(it);
    } else {
      ++it;
    }
  }
  // Sizes and custom positions are density-independent and are multiplied by this, with 1 as the
  // least. At density 2 a banner 320 wide becomes 640 x 100.
  const float density = std::max(1.0f, Device::ScreenDensity());
  for (const auto& [id, unit] : sim_.Units()) {
    if (IsFullScreen(unit.format)) continue;
    const bool visible = unit.shown && unit.ready;
    // A unit that has never been visible gets no objects; one that already has them goes on, so
    // that it can be hidden.
    if (!visible && !views_.count(id)) continue;
    View& view = ViewFor(id);
    view.root->SetActive(visible);
    if (!visible) continue;
    auto* rect = view.root->GetComponent<RectTransform>();
    const bool mrec = unit.format == AdFormat::MRec;
    const Vector2 size = mrec ? Vector2{300 * density, 250 * density} : Vector2{unit.width * density, 50 * density};
    rect->SetSizeDelta(size);
    // Custom positions count down from the top left while the canvas counts up, hence the minus:
    // {10, 20} at density 2 becomes {20, -40}.
    if (unit.customPosition) {
      rect->SetAnchors({0, 1}, {0, 1});
      rect->SetPivot({0, 1});
      rect->SetAnchoredPosition({unit.customPosition->x * density, -unit.customPosition->y * density});
    } else {
      const Vector2 a = AnchorOf(unit.position);
      rect->SetAnchors(a, a);
      rect->SetPivot(a);
      rect->SetAnchoredPosition({0, 0});
    }
    view.label->text = fmt::format("{} {} | {}", test ? "Test Ad" : sim_.Script().For(unit.format).network,
                                   AdFormatTitle(unit.format), unit.placement);
  }

  const auto& full = sim_.OpenFullScreen();
  fullScreen_->SetActive(full.has_value());
  if (full) {
    title_->text = test ? fmt::format("Test Ad: {}", AdFormatTitle(full->format))
                        : fmt::format("{} ad", AdFormatTitle(full->format));
    placement_->text =
        fmt::format("{} | {}", full->placement.empty() ? "(no placement)" : full->placement, full->info.networkName);
    // Rounded up, so 2.1 seconds left reads "Closes in 3" and the text does not reach 0 while time
    // remains.
    countdown_->text = full->closable ? (full->format == AdFormat::Rewarded && full->rewardSent ? "Reward earned" : "")
                                      : fmt::format("Closes in {}", static_cast<int>(std::ceil(full->left)));
    closeButton_->SetActive(full->closable);
  }

  const auto& alerts = sim_.Alerts();
  // One alert shows at a time, the oldest; the others wait until it is dismissed.
  alert_->SetActive(!alerts.empty());
  if (!alerts.empty()) {
    alertTitle_->text = alerts.front().title;
    alertMessage_->text = alerts.front().message;
    alertButton_->text = alerts.front().button;
  }
}

}  // namespace Engine::Vendor
