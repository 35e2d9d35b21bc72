/*
 * Exercises sliders, toggles, input fields, scroll views, layout groups and images, through their
 * setters and through simulated touches and keys. Each test builds its widgets on the fixture's
 * canvas, acts on them, runs frames or UpdateLayout, and compares values, rectangles and the list
 * of events its listeners collected. The event lists matter as much as the values: they show which
 * changes notify, in what order, and which stay silent.
 */
#include <gtest/gtest.h>

#include "engine/ui/InputField.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "tests/engine/ui/UiFixture.h"

using namespace Engine;
using Engine::Testing::UiFixture;

TEST(Slider, WholeNumbersRoundAndTheValueStaysWithinItsRange) {
  UiFixture ui;
  auto* s = ui.Widget<Slider>("Volume", {0, 0, 1000, 40});
  // Without a graphic the touches further down would pass through the slider.
  s->gameObject()->AddComponent<Image>();
  std::vector<float> seen;
  s->onValueChanged.Add([&](float v) { seen.push_back(v); });
  s->SetMaxValue(10);
  s->SetWholeNumbers(true);

  s->SetValue(3.6f);
  EXPECT_EQ(s->Value(), 4);
  s->SetValue(4.2f);  // rounds to the same value: no event
  s->SetValue(42);
  EXPECT_EQ(s->Value(), 10);
  EXPECT_FLOAT_EQ(s->NormalizedValue(), 1);
  s->SetValueWithoutNotify(-3);
  EXPECT_EQ(s->Value(), 0);
  // Just two of the four calls notify: 3.6 rounds to 4 and 42 is clamped to 10. The -3 is clamped
  // to 0 but was set without notice.
  EXPECT_EQ(seen, (std::vector<float>{4, 10}));

  // A press at a third of the track, then a drag to 0.78 of it.
  ui.input().TouchDown(0, {333, 20});
  ui.Frame();
  // The slider spans the full 1000 pixels, so x = 333 means 3.33 on the range 0 to 10, rounded to
  // 3; x = 780 gives 7.8 and so 8.
  EXPECT_EQ(s->Value(), 3);
  ui.input().TouchMove(0, {780, 20});
  ui.Frame();
  EXPECT_EQ(s->Value(), 8);
  ui.input().TouchUp(0);
  ui.Frame();

  s->SetMaxValue(5);  // the range shrinks under the value
  EXPECT_EQ(s->Value(), 5);
  // Shrinking the range moved the value from 8 to 5, and that counts as a change and notifies too.
  EXPECT_EQ(seen, (std::vector<float>{4, 10, 3, 8, 5}));
}

TEST(Slider, TheFillAndHandleFollowTheValueAlongItsDirection) {
  UiFixture ui;
  auto* s = ui.Widget<Slider>("Bar", {0, 0, 200, 20});
  RectTransform* fill = RectTransform::Create("Fill", s->rectTransform());
  RectTransform* handle = RectTransform::Create("Handle", s->rectTransform());
  s->fillRect = fill;
  s->handleRect = handle;
  s->SetDirection(Slider::Direction::RightToLeft);
  s->SetValue(0.25f);
  // From right to left the fill hangs on the right edge: a value of 0.25 covers 0.75 to 1. The
  // handle gets 0.75 for both x anchors, the place where the fill ends.
  EXPECT_EQ(fill->AnchorMin(), Vector2(0.75f, 0));
  EXPECT_EQ(fill->AnchorMax(), Vector2(1, 1));
  EXPECT_EQ(handle->AnchorMin(), Vector2(0.75f, 0));
  EXPECT_EQ(handle->AnchorMax(), Vector2(0.75f, 1));
}

TEST(ToggleGroup, KeepsOneToggleOnAndClicksSwitchBetweenThem) {
  UiFixture ui;
  auto* group = ui.canvasRect->gameObject()->AddComponent<ToggleGroup>();
  std::vector<Toggle*> toggles;
  std::vector<std::string> log;
  for (int i = 0; i < 3; ++i) {
    auto* t = ui.Widget<Toggle>("T" + std::to_string(i), {static_cast<float>(i) * 100, 0, 80, 80});
    t->gameObject()->AddComponent<Image>();
    // The state is set before the toggle joins the group, and the listener comes last, so the
    // set-up leaves the log empty.
    t->SetIsOnWithoutNotify(i == 0);
    t->SetGroup(group);
    t->onValueChanged.Add([&log, i](bool on) { log.push_back(std::to_string(i) + (on ? "+" : "-")); });
    toggles.push_back(t);
  }
  // The toggles are 80 wide and 100 apart, so x = 150 falls on the second one.
  ui.Tap({150, 40});
  // The order is part of the check: the old toggle reports off before the new one reports on.
  EXPECT_EQ(log, (std::vector<std::string>{"0-", "1+"}));
  EXPECT_EQ(group->ActiveToggles(), std::vector<Toggle*>{toggles[1]});
  log.clear();
  ui.Tap({150, 40});  // the only one on cannot be switched off
  EXPECT_TRUE(toggles[1]->IsOn());
  EXPECT_TRUE(log.empty());

  group->allowSwitchOff = true;
  ui.Tap({150, 40});
  EXPECT_FALSE(group->AnyTogglesOn());
  EXPECT_EQ(log, std::vector<std::string>{"1-"});
}

TEST(Toggle, ItsCheckMarkShowsOnlyWhileOn) {
  UiFixture ui;
  auto* t = ui.Widget<Toggle>("Sound", {0, 0, 50, 50});
  auto* mark = ui.Widget<Image>("Check", {0, 0, 50, 50}, t->rectTransform());
  t->graphic = mark;
  t->SetIsOn(false);
  // Read straight after SetIsOn with no frame in between, so the mark has to switch at once and
  // not fade.
  EXPECT_EQ(mark->rendererAlpha, 0);
  t->SetIsOn(true);
  EXPECT_EQ(mark->rendererAlpha, 1);
}

TEST(InputField, ContentTypesAcceptOnlyTheirCharacters) {
  using CT = InputField::ContentType;
  struct Case {
    CT type;
    const char* typed;
    const char* kept;
  };
  const Case cases[] = {
      {CT::Standard, "Hi, there!", "Hi, there!"},   {CT::IntegerNumber, "-12a-3.5", "-1235"},
      {CT::DecimalNumber, "-1.2.3x", "-1.23"},      {CT::Pin, "-12 34", "1234"},
      {CT::Alphanumeric, "ab_C 9!", "abC9"},        {CT::Name, " jOHN  o'neil1", "John O'neil"},
      {CT::EmailAddress, "@me..x@y.z", "me.x@y.z"},
  };
  // Filtering depends on what has been kept so far. The integer "-12a-3.5" keeps the leading minus
  // but loses the later one, the letter and the point. The address loses an @ at its start and the
  // second of two dots, yet keeps the @ further on. A name loses its leading blank, merges double
  // blanks and gets a capital at the start of each word.
  for (const auto& c : cases) {
    UiFixture ui;
    auto* f = ui.Widget<InputField>("F", {0, 0, 100, 30});
    // The type has to be set first, as SetText is what applies the filter here.
    f->SetContentType(c.type);
    f->SetText(c.typed);
    EXPECT_EQ(f->GetText(), c.kept) << c.typed;
  }
}

TEST(InputField, TypingWhileFocusedEditsUpToTheLimitAndReturnEndsTheEdit) {
  UiFixture ui;
  auto* f = ui.Widget<InputField>("Name", {0, 0, 300, 40});
  f->gameObject()->AddComponent<Image>();
  auto* label = ui.Widget<Text>("Label", {0, 0, 300, 40}, f->rectTransform());
  label->raycastTarget = false;
  auto* hint = ui.Widget<Text>("Hint", {0, 0, 300, 40}, f->rectTransform());
  f->textComponent = label;
  f->placeholder = hint;
  f->SetCharacterLimit(5);
  std::vector<std::string> changes, ends;
  f->onValueChanged.Add([&](const std::string& t) { changes.push_back(t); });
  f->onEndEdit.Add([&](const std::string& t) { ends.push_back(t); });

  // Text typed while nothing has focus must be dropped, not saved up; otherwise it would appear
  // after the tap.
  ui.input().TypeText("ignored");  // not focused yet
  ui.Frame();
  EXPECT_EQ(f->GetText(), "");
  EXPECT_TRUE(hint->Enabled());

  ui.Tap({50, 20});
  EXPECT_TRUE(f->IsFocused());
  ui.input().TypeText("Hello world");
  ui.Frame();
  // The limit of 5 cuts the typed text short; the characters that fit are kept instead of the
  // whole input being refused.
  EXPECT_EQ(f->GetText(), "Hello");
  EXPECT_EQ(label->text, "Hello");
  // The hint is disabled as soon as there is text.
  EXPECT_FALSE(hint->Enabled());
  ui.input().PressKey(KeyCode::Backspace);
  ui.Frame();
  EXPECT_EQ(f->GetText(), "Hell");
  // Backspace is let go before Return goes down, so the next frame has nothing more to delete.
  ui.input().ReleaseKey(KeyCode::Backspace);
  ui.input().PressKey(KeyCode::Return);
  ui.Frame();
  EXPECT_FALSE(f->IsFocused());
  // Text typed in one frame makes one change, not one for each character, and Return adds none.
  EXPECT_EQ(changes, (std::vector<std::string>{"Hello", "Hell"}));
  EXPECT_EQ(ends, std::vector<std::string>{"Hell"});
}

TEST(InputField, PressingElsewhereEndsTheEditAndPasswordsAreMasked) {
  UiFixture ui;
  auto* f = ui.Widget<InputField>("Pin", {0, 0, 300, 40});
  f->gameObject()->AddComponent<Image>();
  auto* label = ui.Widget<Text>("Label", {0, 0, 10, 10}, f->rectTransform());
  label->raycastTarget = false;
  f->textComponent = label;
  f->SetContentType(InputField::ContentType::Pin);
  int ends = 0;
  f->onEndEdit.Add([&](const std::string&) { ++ends; });
  ui.Tap({50, 20});
  ui.input().TypeText("1234");
  ui.Frame();
  // Masking affects the label alone, one star for each character; GetText below still returns the
  // digits.
  EXPECT_EQ(label->text, "****");
  ui.Tap({800, 400});  // empty screen
  // The press lands outside the 300 x 40 field, which takes the focus away and ends the edit once,
  // as Return would.
  EXPECT_FALSE(f->IsFocused());
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(f->GetText(), "1234");
}

TEST(ScrollRect, DraggingMovesTheContentWithinTheViewport) {
  UiFixture ui;
  auto* scroll = ui.Widget<ScrollRect>("List", {100, 100, 200, 200});
  scroll->gameObject()->AddComponent<Image>();
  RectTransform* content = RectTransform::Create("Content", scroll->GetComponent<RectTransform>());
  // Anchor and pivot sit at the top left, so y = 0 shows the top of the list and a growing y
  // scrolls down.
  content->SetAnchors({0, 1}, {0, 1});
  content->SetPivot({0, 1});
  content->SetSizeDelta({200, 1000});
  content->SetAnchoredPosition({0, 0});
  scroll->content = content;
  // With this off the content's x stays 0 whatever the finger does.
  scroll->horizontal = false;
  std::vector<Vector2> seen;
  scroll->onValueChanged.Add([&](Vector2 v) { seen.push_back(v); });
  EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 1);  // at the top

  // Drag up by 300: the content rises 300, the threshold's first pixels included.
  ui.input().TouchDown(0, {200, 150});
  ui.Frame();
  ui.input().TouchMove(0, {200, 450});
  ui.Frame();
  EXPECT_EQ(content->AnchoredPosition(), Vector2(0, 300));
  // The content is 1000 high in a view of 200, which leaves 800 to travel. The position runs from
  // 1 at the top to 0 at the bottom, so 300 gives 0.625.
  EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 1 - 300.0f / 800.0f, 1e-4);
  // Far beyond the end: clamped to the bottom.
  ui.input().TouchMove(0, {200, 2000});
  ui.Frame();
  EXPECT_EQ(content->AnchoredPosition(), Vector2(0, 800));
  ui.input().TouchUp(0);
  ui.Frame();
  // One event for each of the two moves; neither the press nor the release adds one.
  EXPECT_EQ(seen.size(), 2u);

  scroll->SetVerticalNormalizedPosition(1);
  EXPECT_EQ(content->AnchoredPosition(), Vector2(0, 0));
}

TEST(Layout, AVerticalGroupStacksChildrenAndAFitterSizesItToThem) {
  UiFixture ui;
  // The height of 10 is a placeholder that the fitter must replace.
  RectTransform* list = ui.Place("List", {0, 0, 300, 10});
  list->SetAnchors({0, 1}, {0, 1});
  list->SetPivot({0, 1});
  list->SetAnchoredPosition({0, 0});
  auto* group = list->gameObject()->AddComponent<VerticalLayoutGroup>();
  // The order is left, right, top, bottom: the first row starts 20 down, and the width left for
  // rows is 300 - 10 - 10 = 280.
  group->padding = {10, 10, 20, 5};
  group->spacing = 4;
  group->childControlWidth = group->childControlHeight = true;
  // With this on, rows could grow beyond their preferred heights and the offsets below would no
  // longer hold.
  group->childForceExpandHeight = false;
  auto* fitter = list->gameObject()->AddComponent<ContentSizeFitter>();
  fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  std::vector<RectTransform*> rows;
  for (float h : {30.0f, 50.0f, 40.0f}) {
    RectTransform* row = RectTransform::Create("Row", list);
    row->gameObject()->AddComponent<LayoutElement>()->preferredHeight = h;
    rows.push_back(row);
  }
  // An inactive child must take neither a row nor a gap; counting it would add at least one more
  // spacing to the height.
  RectTransform* hidden = RectTransform::Create("Hidden", list);
  hidden->gameObject()->SetActive(false);
  ui.canvas->UpdateLayout();

  EXPECT_FLOAT_EQ(list->Size().y, 20 + 30 + 4 + 50 + 4 + 40 + 5);
  // Each top is the one before plus that row's height and the gap: 20 + 30 + 4 = 54, then 54 + 50
  // + 4 = 108.
  const float tops[] = {20, 54, 108};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    Rect r = rows[i]->ScreenRect();
    EXPECT_NEAR(500 - r.YMax(), tops[i], 1e-3) << i;  // measured down from the screen's top
    EXPECT_NEAR(r.x, 10, 1e-3) << i;
    EXPECT_NEAR(r.width, 280, 1e-3) << i;
  }
}

TEST(Layout, AGridFillsRowsOfCellsAndAHorizontalGroupShareSpareRoom) {
  UiFixture ui;
  RectTransform* grid = ui.Place("Levels", {0, 0, 340, 400});
  auto* g = grid->gameObject()->AddComponent<GridLayoutGroup>();
  g->cellSize = {100, 50};
  // Three cells and two gaps need 3 * 100 + 2 * 20 = 340, exactly the grid's width, so a strict
  // comparison would wrongly drop to two columns.
  g->spacing = {20, 10};
  std::vector<RectTransform*> cells;
  for (int i = 0; i < 5; ++i) cells.push_back(RectTransform::Create("Cell", grid));
  ui.canvas->UpdateLayout();
  // Three columns fit in 340: cell 3 starts the second row.
  EXPECT_EQ(cells[3]->ScreenRect(), Rect(0, 400 - 110, 100, 50));
  EXPECT_EQ(cells[2]->ScreenRect(), Rect(240, 400 - 50, 100, 50));
  // Five cells make two rows: 50 + 10 + 50 = 110.
  EXPECT_FLOAT_EQ(g->PreferredSize().y, 110);

  RectTransform* bar = ui.Place("Bar", {0, 0, 300, 40});
  auto* h = bar->gameObject()->AddComponent<HorizontalLayoutGroup>();
  h->childControlWidth = h->childControlHeight = true;
  auto* a = RectTransform::Create("A", bar);
  a->gameObject()->AddComponent<LayoutElement>()->preferredWidth = 100;
  auto* b = RectTransform::Create("B", bar);
  b->gameObject()->AddComponent<LayoutElement>()->preferredWidth = 50;
  ui.canvas->UpdateLayout();
  // The preferred widths take 150 of the 300. The other 150 is split evenly, not in proportion, so
  // the children get 100 + 75 and 50 + 75.
  EXPECT_EQ(a->ScreenRect(), Rect(0, 0, 175, 40));
  EXPECT_EQ(b->ScreenRect(), Rect(175, 0, 125, 40));
}

TEST(Image, FillClampsNativeSizeFollowsTheSpriteAndAspectIsKept) {
  UiFixture ui;
  auto* img = ui.Widget<Image>("Icon", {0, 0, 300, 100});
  img->SetFillAmount(1.5f);
  EXPECT_EQ(img->FillAmount(), 1);
  img->SetFillAmount(-1);
  EXPECT_EQ(img->FillAmount(), 0);

  // The sprite covers a 64 x 32 part of a square texture, so the checks below would fail if the
  // texture's size were used.
  img->sprite = Sprite::Create(std::make_shared<Texture2D>(128, 128, "atlas"), {64, 0, 64, 32});
  img->preserveAspect = true;
  img->rectTransform()->SetPivot({0.5f, 0.5f});
  // The height of 100 is the tighter limit and allows a width of 200. The rectangle is relative to
  // the pivot, hence the negative corner.
  EXPECT_EQ(img->DrawingRect(), Rect(-100, -50, 200, 100));  // 2:1 in a 3:1 box, centred
  img->SetNativeSize();
  EXPECT_EQ(img->rectTransform()->Size(), Vector2(64, 32));
  EXPECT_EQ(LayoutUtility::PreferredSize(img->rectTransform()), Vector2(64, 32));
}
