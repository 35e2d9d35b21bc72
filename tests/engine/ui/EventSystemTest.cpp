/*
 * Feeds touch and mouse input to the UI event system and checks which widgets receive which
 * pointer events, and in what order. A test places widgets by rectangle through UiFixture, queues
 * input, and calls Frame to have it processed. Recorder widgets append entries such as "A:Down" to
 * one shared journal, which tests compare and then clear so that each step is judged alone. Other
 * tests count button clicks or ask which widget is topmost at a point.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/ui/Selectable.h"
#include "tests/engine/ui/UiFixture.h"

using namespace Engine;
using Engine::Testing::PointerRecorder;
using Engine::Testing::UiFixture;

using Journal = std::vector<std::string>;

TEST(EventSystem, ADragAcrossTwoWidgetsSendsEnterDownDragExitEnterUpDropEndDragExitInOrder) {
  UiFixture ui;
  ui.Recorder("A", {100, 100, 200, 100});
  ui.Recorder("B", {400, 100, 200, 100});

  ui.input().TouchDown(0, {150, 150});
  ui.Frame();
  // The drag is prepared at the press, before any movement; BeginDrag waits until the finger has
  // moved far enough.
  EXPECT_EQ(ui.journal, (Journal{"A:Enter", "A:Down", "A:InitDrag"}));
  ui.journal.clear();

  ui.input().TouchMove(0, {155, 150});  // under the drag threshold
  ui.Frame();
  EXPECT_TRUE(ui.journal.empty());

  // 50 units from the press at x = 150, where the previous move was only 5. BeginDrag and the
  // first Drag arrive in the same frame.
  ui.input().TouchMove(0, {200, 150});
  ui.Frame();
  EXPECT_EQ(ui.journal, (Journal{"A:BeginDrag", "A:Drag"}));
  ui.journal.clear();

  ui.input().TouchMove(0, {450, 150});
  ui.Frame();
  // Hover follows the finger from A to B, but Drag stays with A, where the drag began.
  EXPECT_EQ(ui.journal, (Journal{"A:Exit", "B:Enter", "A:Drag"}));
  ui.journal.clear();

  ui.Frame();  // holding still: no drag
  EXPECT_TRUE(ui.journal.empty());

  ui.input().TouchUp(0, {450, 150});
  ui.Frame();
  // The release goes to A, which took the press, while B beneath the finger gets Drop. No Click
  // follows a drag.
  EXPECT_EQ(ui.journal, (Journal{"A:Up", "B:Drop", "A:EndDrag", "B:Exit"}));
}

TEST(EventSystem, ATapClicksAndEventsGoToTheNearestHandlerUpTheHierarchy) {
  UiFixture ui;
  PointerRecorder* panel = ui.Recorder("Panel", {0, 0, 500, 500});
  // The third argument makes the icon a child of the panel. The icon is what the ray hits, so the
  // panel hears the events only through the hierarchy.
  ui.Widget("Icon", {10, 10, 50, 50}, panel->GetComponent<RectTransform>());  // an image with no handlers
  ui.Tap({20, 20});
  // Enter goes to every object of the chain that handles it; down, up and click bubble to the panel.
  EXPECT_EQ(ui.journal,
            (Journal{"Panel:Enter", "Panel:Down", "Panel:InitDrag", "Panel:Up", "Panel:Click", "Panel:Exit"}));
}

TEST(EventSystem, TopmostTargetWinsAndNonRaycastImagesAreSkipped) {
  UiFixture ui;
  auto* back = ui.Widget("Back", {0, 0, 400, 400});
  ui.Widget("Front", {100, 100, 100, 100});
  auto* child = ui.Widget("Child", {10, 10, 20, 20}, back->rectTransform());
  auto* glass = ui.Widget("Glass", {0, 0, 1000, 500});
  glass->raycastTarget = false;
  ui.Frame();

  EXPECT_EQ(ui.TopAt({150, 150}), "Front");  // a later sibling covers an earlier one
  EXPECT_EQ(ui.TopAt({15, 15}), "Child");    // a child covers its parent
  EXPECT_EQ(ui.TopAt({300, 300}), "Back");
  EXPECT_EQ(ui.TopAt({800, 300}), "");  // only the glass, which takes no rays

  // With the child's graphic disabled, the same point falls through to the parent behind it.
  child->SetEnabled(false);
  EXPECT_EQ(ui.TopAt({15, 15}), "Back");
  // Deactivating the parent object leaves nothing at this point that takes rays, since the glass
  // still has its raycastTarget off.
  back->gameObject()->SetActive(false);
  EXPECT_EQ(ui.TopAt({15, 15}), "");
  // The glass was added after Front, so once it takes rays it covers Front at (150, 150).
  glass->raycastTarget = true;
  EXPECT_EQ(ui.TopAt({150, 150}), "Glass");
}

TEST(EventSystem, AHigherSortingOrderCanvasIsHitFirst) {
  UiFixture ui;
  ui.Widget("Low", {0, 0, 100, 100});
  RectTransform* top = RectTransform::Create("TopCanvas");
  auto* topCanvas = top->gameObject()->AddComponent<Canvas>();
  // The second canvas is created without a parent and gets a raycaster of its own.
  top->gameObject()->AddComponent<GraphicRaycaster>();
  ui.Widget("High", {0, 0, 100, 100}, top);
  // This canvas was made after the fixture's, yet at -1 it loses to "Low" and at 1 it wins, so the
  // sorting order decides and not creation order.
  topCanvas->sortingOrder = -1;
  EXPECT_EQ(ui.TopAt({50, 50}), "Low");
  topCanvas->sortingOrder = 1;
  EXPECT_EQ(ui.TopAt({50, 50}), "High");
}

TEST(EventSystem, ACanvasGroupWithBlocksRaycastsOffLetsRaysThroughItsSubtree) {
  UiFixture ui;
  int belowClicks = 0, aboveClicks = 0;
  auto* below = ui.Widget<Button>("Below", {0, 0, 300, 300});
  below->gameObject()->AddComponent<Image>();
  below->onClick.Add([&] { ++belowClicks; });
  RectTransform* popup = ui.Place("Popup", {0, 0, 300, 300});
  auto* group = popup->gameObject()->AddComponent<CanvasGroup>();
  popup->gameObject()->AddComponent<Image>();
  auto* above = ui.Widget<Button>("Above", {0, 0, 100, 100}, popup);
  above->gameObject()->AddComponent<Image>();
  above->onClick.Add([&] { ++aboveClicks; });

  // (50, 50) lies inside Below, Popup and Above. Switching the group off takes both Popup and its
  // child Above out of the way, so the click lands on Below.
  group->blocksRaycasts = false;
  ui.Tap({50, 50});
  EXPECT_EQ(belowClicks, 1);
  EXPECT_EQ(aboveClicks, 0);

  // A nested group that ignores its parents takes rays again.
  auto* inner = above->gameObject()->AddComponent<CanvasGroup>();
  // Only Above leaves the parent group's rule; Popup's own image stays under it.
  inner->ignoreParentGroups = true;
  ui.Tap({50, 50});
  EXPECT_EQ(aboveClicks, 1);
  EXPECT_EQ(belowClicks, 1);
  // Outside Above, which ends at 100, but inside Popup and Below.
  ui.Tap({200, 200});  // the popup's own image is still see-through
  EXPECT_EQ(belowClicks, 2);
}

TEST(EventSystem, ButtonsClickOnlyWhenInteractableAndReleasedOverThemUndragged) {
  UiFixture ui;
  int clicks = 0;
  auto* button = ui.Widget<Button>("Play", {100, 100, 100, 50});
  button->gameObject()->AddComponent<Image>();
  button->onClick.Add([&] { ++clicks; });

  ui.Tap({150, 125});
  EXPECT_EQ(clicks, 1);

  button->interactable = false;
  ui.Tap({150, 125});
  EXPECT_EQ(clicks, 1);
  button->interactable = true;
  // The group sits on the canvas, so the button is blocked by an ancestor while its own
  // interactable flag is true.
  auto* group = ui.canvasRect->gameObject()->AddComponent<CanvasGroup>();
  group->interactable = false;
  ui.Tap({150, 125});
  EXPECT_EQ(clicks, 1);
  // Restored so that, in the last part, only the place of release can be what prevents the click.
  group->interactable = true;

  // Pressed on the button and released off it: no click.
  ui.input().TouchDown(0, {150, 125});
  ui.Frame();
  ui.input().TouchUp(0, {600, 400});
  ui.Frame();
  // One more frame without input, so a click delivered late would still be counted.
  ui.Frame();
  EXPECT_EQ(clicks, 1);
}

TEST(EventSystem, EachFingerIsItsOwnPointer) {
  UiFixture ui;
  int left = 0, right = 0;
  auto* a = ui.Widget<Button>("Left", {0, 0, 200, 200});
  a->gameObject()->AddComponent<Image>();
  a->onClick.Add([&] { ++left; });
  auto* b = ui.Widget<Button>("Right", {600, 0, 200, 200});
  b->gameObject()->AddComponent<Image>();
  b->onClick.Add([&] { ++right; });

  ui.input().TouchDown(0, {50, 50});
  ui.input().TouchDown(1, {650, 50});
  ui.Frame();
  EXPECT_TRUE(a->IsPressed());
  EXPECT_TRUE(b->IsPressed());
  EXPECT_TRUE(ui.events().IsPointerOverGameObject(0));
  // Releasing finger 1 must click only the right button and leave finger 0's press on the left one
  // untouched.
  ui.input().TouchUp(1, {650, 50});
  ui.Frame();
  EXPECT_EQ(right, 1);
  EXPECT_EQ(left, 0);
  EXPECT_TRUE(a->IsPressed());
  ui.input().TouchUp(0, {50, 50});
  ui.Frame();
  EXPECT_EQ(left, 1);
}

TEST(EventSystem, TheMouseHoversPressesAndScrollsAsPointerMinusOne) {
  UiFixture ui;
  ui.Recorder("A", {0, 0, 200, 200});
  ui.Frame();
  EXPECT_TRUE(ui.journal.empty());  // no mouse reported yet

  ui.input().MoveMouse({50, 50});
  ui.Frame();
  EXPECT_EQ(ui.journal, (Journal{"A:Enter"}));
  ui.journal.clear();
  // The mouse has the pointer id -1, which keeps it apart from the touch ids used in these tests,
  // such as 0 and 1.
  ASSERT_NE(ui.events().Pointer(-1), nullptr);

  // Press and release are queued before a single frame, and neither may be lost. Two frames run
  // before the journal is read, and the scroll is expected between Down and Up.
  ui.input().PressMouseButton(0);
  ui.input().ReleaseMouseButton(0);
  ui.input().ScrollMouse({0, 1});
  ui.Frame();
  ui.Frame();
  EXPECT_EQ(ui.journal, (Journal{"A:Down", "A:InitDrag", "A:Scroll", "A:Up", "A:Click"}));
  ui.journal.clear();

  ui.input().MoveMouse({500, 400});
  ui.Frame();
  EXPECT_EQ(ui.journal, (Journal{"A:Exit"}));
}

namespace {

// Passes presses and clicks through to whatever lies below it, as a tutorial overlay does.
class PassThrough : public Component,
                    public IPointerDownHandler,
                    public IPointerUpHandler,
                    public IPointerClickHandler {
 public:
  // Holds what the last forwarded press reached, so the test can check the receivers. Releases and
  // clicks are forwarded without being recorded.
  std::vector<Ref<GameObject>> pressed;
  void OnPointerDown(PointerEventData& d) override {
    pressed = EventSystem::Current()->ForwardToObjectsBelow(gameObject(), d, PointerEventKind::Down);
  }
  // The release needs forwarding of its own; without it the button below would stay pressed.
  void OnPointerUp(PointerEventData& d) override {
    EventSystem::Current()->ForwardToObjectsBelow(gameObject(), d, PointerEventKind::Up);
  }
  void OnPointerClick(PointerEventData& d) override {
    EventSystem::Current()->ForwardToObjectsBelow(gameObject(), d, PointerEventKind::Click);
  }
};

class Thrower : public Component, public IPointerDownHandler {
 public:
  void OnPointerDown(PointerEventData&) override { throw std::runtime_error("boom"); }
};

}  // namespace

TEST(EventSystem, AnOverlayCanForwardAPressToTheControlsBelowIt) {
  UiFixture ui;
  int clicks = 0;
  auto* button = ui.Widget<Button>("Target", {100, 100, 100, 100});
  button->gameObject()->AddComponent<Image>();
  button->onClick.Add([&] { ++clicks; });
  RectTransform* overlay = ui.Place("Overlay", {0, 0, 1000, 500});
  overlay->gameObject()->AddComponent<Image>();
  auto* pass = overlay->gameObject()->AddComponent<PassThrough>();
  ui.Widget<Text>("Hint", {100, 100, 300, 50}, overlay);  // the overlay's own text is not forwarded to

  ui.input().TouchDown(0, {150, 150});
  ui.Frame();
  // Exactly one receiver: the button. Neither the overlay nor its child text counts as lying
  // below.
  ASSERT_EQ(pass->pressed.size(), 1u);
  EXPECT_EQ(pass->pressed[0].Get(), button->gameObject());
  EXPECT_TRUE(button->IsPressed());
  ui.input().TouchUp(0, {150, 150});
  ui.Frame();
  EXPECT_FALSE(button->IsPressed());
  EXPECT_EQ(clicks, 1);
}

TEST(EventSystem, AHandlerThatThrowsIsLoggedAndTheFrameGoesOn) {
  UiFixture ui;
  auto* rec = ui.Recorder("A", {0, 0, 100, 100});
  // The thrower shares its object with the recorder, so the exception comes up while events are
  // being sent to that same object.
  rec->gameObject()->AddComponent<Thrower>();
  ui.Tap({50, 50});
  EXPECT_TRUE(ui.tw.log().Contains(LogLevel::Error, "OnPointerDown on 'A': boom"));
  // Looks for the click alone, which comes after the failed press, and so shows that later events
  // still arrive.
  EXPECT_NE(std::find(ui.journal.begin(), ui.journal.end(), "A:Click"), ui.journal.end());
}

TEST(EventSystem, APointerDataKeptByAHandlerFollowsThePointer) {
  UiFixture ui;
  struct Keeper : Component, IPointerDownHandler {
    // Shared ownership lets the data outlive the handler call that received it.
    std::shared_ptr<PointerEventData> kept;
    void OnPointerDown(PointerEventData& d) override { kept = d.Keep(); }
  };
  auto* k = ui.Place("Pad", {0, 0, 500, 500})->gameObject()->AddComponent<Keeper>();
  k->gameObject()->AddComponent<Image>();
  // Uses finger 4 so that the pointerId check below cannot pass on a default of 0.
  ui.input().TouchDown(4, {10, 10});
  ui.Frame();
  ASSERT_TRUE(k->kept);
  ui.input().TouchMove(4, {40, 30});
  ui.Frame();
  // The kept data is the live object, so its position follows the later move to (40, 30) while
  // pressPosition stays at (10, 10).
  EXPECT_EQ(k->kept->position, Vector2(40, 30));
  EXPECT_EQ(k->kept->pointerId, 4);
  EXPECT_EQ(k->kept->pressPosition, Vector2(10, 10));
}
