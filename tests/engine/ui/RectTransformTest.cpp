/*
 * Checks how anchors, pivot, size and offsets turn into screen rectangles, and how the anchored
 * values read back after a change of parent, position or resolution. Most tests place rects on the
 * fixture's 1000 x 500 canvas, run UpdateLayout and compare ScreenRect with numbers worked out by
 * hand. The remaining checks cover the canvas scaler, hits on a rotated rect and a canvas below a
 * plain object.
 */
#include <gtest/gtest.h>

#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "tests/engine/ui/UiFixture.h"

using namespace Engine;
using Engine::Testing::TestWorld;
using Engine::Testing::UiFixture;

namespace {

// Compares within a thousandth of a pixel, as the rectangles come from float arithmetic. The text
// in what tells a failing table row apart from the others.
void ExpectRect(Rect got, Rect want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-3) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3) << what;
  EXPECT_NEAR(got.width, want.width, 1e-3) << what;
  EXPECT_NEAR(got.height, want.height, 1e-3) << what;
}

}  // namespace

TEST(RectTransform, AnchorsPivotSizeAndPositionResolveToScreenRectangles) {
  struct Case {
    const char* name;
    // The size is the span between the anchors plus sizeDelta, and the pivot lies at the anchor
    // point plus anchored. For "stretched with insets" the size is 1000 - 40 by 500 - 60 = 960 x
    // 440, the pivot is at (490, 240), and half the size less gives the corner (10, 20).
    Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchored;
    Rect screen;
  };
  // The canvas is 1000 x 500 at scale 1.
  const Case cases[] = {
      {"lower-left corner", {0, 0}, {0, 0}, {0, 0}, {100, 50}, {10, 20}, {10, 20, 100, 50}},
      {"upper-right corner, pivot there", {1, 1}, {1, 1}, {1, 1}, {100, 50}, {-10, -20}, {890, 430, 100, 50}},
      {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}, {400, 200, 200, 100}},
      {"centre, pivot at the top", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 1}, {200, 100}, {0, 0}, {400, 150, 200, 100}},
      {"stretched with insets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -60}, {-10, -10}, {10, 20, 960, 440}},
      {"stretched tall, fixed width", {0.5f, 0}, {0.5f, 1}, {0.5f, 0.5f}, {200, -100}, {0, 0}, {400, 50, 200, 400}},
  };
  for (const auto& c : cases) {
    // A fresh fixture for each row keeps a rect of one case from affecting the next.
    UiFixture ui;
    RectTransform* rt = RectTransform::Create("R", ui.canvasRect);
    rt->SetAnchors(c.anchorMin, c.anchorMax);
    rt->SetPivot(c.pivot);
    rt->SetSizeDelta(c.sizeDelta);
    rt->SetAnchoredPosition(c.anchored);
    ui.canvas->UpdateLayout();
    ExpectRect(rt->ScreenRect(), c.screen, c.name);
    EXPECT_EQ(rt->AnchoredPosition(), c.anchored) << c.name;
  }
}

TEST(RectTransform, OffsetsAreTheCornersFromTheAnchors) {
  UiFixture ui;
  RectTransform* rt = RectTransform::Create("R", ui.canvasRect);
  rt->Stretch();
  rt->SetOffsetMin({10, 20});
  rt->SetOffsetMax({-30, -40});
  ui.canvas->UpdateLayout();
  ExpectRect(rt->ScreenRect(), {10, 20, 960, 440}, "insets");
  EXPECT_EQ(rt->OffsetMin(), Vector2(10, 20));
  EXPECT_EQ(rt->OffsetMax(), Vector2(-30, -40));
  // The size delta is the maximum offset less the minimum: -30 - 10 = -40 and -40 - 20 = -60.
  EXPECT_EQ(rt->SizeDelta(), Vector2(-40, -60));
}

TEST(RectTransform, ACanvasScalerMatchingWidthAndHeightScalesEverything) {
  UiFixture ui;
  Screen::SetResolution(1280, 720, false);
  auto* scaler = ui.canvasRect->gameObject()->AddComponent<CanvasScaler>();
  scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = {1920, 1080};
  // Both ratios are 2/3 here (1280 / 1920 and 720 / 1080), so any blend of them gives the same
  // scale.
  scaler->matchWidthOrHeight = 0.5f;
  RectTransform* rt = RectTransform::Create("Button", ui.canvasRect);
  rt->SetSizeDelta({300, 150});
  ui.canvas->UpdateLayout();
  EXPECT_NEAR(ui.canvas->ScaleFactor(), 2.0f / 3.0f, 1e-5);
  EXPECT_EQ(ui.canvasRect->Size(), Vector2(1920, 1080));
  // The rect keeps the centred anchors it was created with. 300 x 150 units become 200 x 100
  // pixels around (640, 360), which puts the corner at (540, 310).
  ExpectRect(rt->ScreenRect(), {540, 310, 200, 100}, "scaled centre");

  // Matching only the width of a wider screen.
  scaler->matchWidthOrHeight = 0;
  Screen::SetResolution(3840, 1080, false);
  ui.canvas->UpdateLayout();
  // The width ratio is 3840 / 1920 = 2 and the height ratio 1080 / 1080 = 1; a match of 0 takes
  // the width's.
  EXPECT_NEAR(ui.canvas->ScaleFactor(), 2.0f, 1e-5);
  scaler->screenMatchMode = CanvasScaler::ScreenMatchMode::Expand;
  // Expand takes the smaller ratio, 1. No layout runs in between, so ScaleFactor has to reflect
  // the new mode when it is read.
  EXPECT_NEAR(ui.canvas->ScaleFactor(), 1.0f, 1e-5);
}

TEST(RectTransform, AnAnchoredCornerFollowsTheScreenWhenItResizes) {
  UiFixture ui;
  RectTransform* rt = ui.Place("Corner", {0, 0, 50, 50});
  // Place has pinned the rect to the lower-left corner; anchors, pivot and position are all
  // replaced to pin it to the upper right.
  rt->SetAnchors({1, 1}, {1, 1});
  rt->SetPivot({1, 1});
  rt->SetAnchoredPosition({-10, -10});
  ui.canvas->UpdateLayout();
  ExpectRect(rt->ScreenRect(), {940, 440, 50, 50}, "before");
  Screen::SetResolution(800, 600, false);
  ui.canvas->UpdateLayout();
  // The corner follows the new size: 800 - 10 - 50 = 740 and 600 - 10 - 50 = 540.
  ExpectRect(rt->ScreenRect(), {740, 540, 50, 50}, "after");
  EXPECT_EQ(rt->AnchoredPosition(), Vector2(-10, -10));
}

TEST(RectTransform, MovingTheTransformDirectlyIsReadBackAsAnAnchoredPosition) {
  UiFixture ui;
  RectTransform* base = ui.Place("Base", {100, 100, 200, 200});
  RectTransform* thumb = RectTransform::Create("Thumb", base);
  ui.canvas->UpdateLayout();
  EXPECT_EQ(thumb->transform()->Position(), Vector3(200, 200, 0));  // the base's centre
  // A stick puts its thumb under the finger in screen space...
  thumb->transform()->SetPosition({230, 160, 0});
  // ...and reads the offset back in the base's space.
  EXPECT_EQ(thumb->AnchoredPosition(), Vector2(30, -40));
  // The thumb was given no size, so this also relies on the 100 x 100 a new rect has: 230 - 50 =
  // 180 and 160 - 50 = 110.
  ExpectRect(thumb->ScreenRect(), {180, 110, 100, 100}, "thumb");
}

TEST(RectTransform, ReparentingWithoutKeepingTheWorldPlaceKeepsTheAnchoredPlace) {
  UiFixture ui;
  RectTransform* left = ui.Place("Left", {0, 0, 200, 200});
  RectTransform* right = ui.Place("Right", {600, 0, 200, 200});
  RectTransform* item = ui.Place("Item", {10, 10, 20, 20}, left);
  ui.canvas->UpdateLayout();
  ExpectRect(item->ScreenRect(), {10, 10, 20, 20}, "in left");
  // With false the anchored position (10, 10) is kept and now counts from the right panel's corner
  // at x = 600.
  item->SetParent(right, false);
  ExpectRect(item->ScreenRect(), {610, 10, 20, 20}, "in right");
  item->SetParent(left, true);
  ExpectRect(item->ScreenRect(), {610, 10, 20, 20}, "world place kept");
  // With true the screen place is kept, so the anchored position has to change: the left panel
  // starts at 0, which makes x 610.
  EXPECT_EQ(item->AnchoredPosition(), Vector2(610, 10));
}

TEST(RectTransform, ARotatedRectHitsOnlyInsideItsTurnedOutline) {
  UiFixture ui;
  RectTransform* wheel = ui.Place("Wheel", {400, 150, 200, 200});
  // The turn goes about the pivot. Moving it to the middle needs a new anchored position, (400 +
  // 100, 150 + 100), to leave the square where it was.
  wheel->SetPivot({0.5f, 0.5f});
  wheel->SetAnchoredPosition({500, 250});
  wheel->transform()->SetLocalEulerAngles({0, 0, 45});
  ui.canvas->UpdateLayout();
  EXPECT_TRUE(wheel->ContainsScreenPoint({500, 250}));
  EXPECT_TRUE(wheel->ContainsScreenPoint({500, 385}));   // the diamond's top corner reaches 141 up
  EXPECT_FALSE(wheel->ContainsScreenPoint({590, 340}));  // a corner of the unturned square
  Rect bounds = wheel->ScreenRect();
  // ScreenRect of a turned rect is the upright box around its corners, so its width is the
  // diagonal, about 282.8.
  EXPECT_NEAR(bounds.width, 200 * std::sqrt(2.0f), 1e-2);
}

TEST(RectTransform, ARootCanvasUnderAPlainObjectStillCoversTheScreen) {
  TestWorld tw;
  Screen::SetResolution(640, 480, false);
  auto* ui = GameObject::Create("UI");
  // The offset parent would shift the canvas by 5 if a root canvas took its place from the object
  // above it.
  ui->transform()->SetPosition({5, 5, 5});
  RectTransform* c = RectTransform::Create("Canvas", ui->transform());
  auto* canvas = c->gameObject()->AddComponent<Canvas>();
  RectTransform* r = RectTransform::Create("R", c);
  r->Stretch();
  canvas->UpdateLayout();
  ExpectRect(r->ScreenRect(), {0, 0, 640, 480}, "full screen");
  EXPECT_TRUE(canvas->IsRootCanvas());
}
