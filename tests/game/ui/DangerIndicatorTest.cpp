/*
 * Walks one banner through its cycle: it registers as the instance, shows its text object on
 * Activate, ignores a second text while shown, and takes new text only after Deactivate.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/hud/DangerIndicator.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;
using Game::UI::DangerIndicator;

TEST(DangerIndicator, ShowsOnceAndHidesOnlyWhenShown) {
  TestWorld tw;
  EXPECT_EQ(DangerIndicator::Instance(), nullptr);
  auto* banner = GameObject::Create("DangerIndicator")->AddComponent<DangerIndicator>();
  auto* text = RectTransform::Create("Text", banner->transform())->gameObject()->AddComponent<Text>();
  // Starts hidden, so that seeing it active later proves Activate switched it on.
  text->gameObject()->SetActive(false);
  banner->text = text;
  tw.Frames(1);
  EXPECT_EQ(DangerIndicator::Instance(), banner);

  banner->Activate("Too high");
  EXPECT_TRUE(banner->isActive);
  EXPECT_TRUE(text->gameObject()->ActiveSelf());
  EXPECT_EQ(text->text, "Too high");
  // While shown, a second text does not replace the first.
  banner->Activate("Other");
  EXPECT_EQ(text->text, "Too high");
  banner->Deactivate();
  EXPECT_FALSE(banner->isActive);
  EXPECT_FALSE(text->gameObject()->ActiveSelf());
  // The same text that was ignored above is accepted now that the banner is hidden.
  banner->Activate("Other");
  EXPECT_EQ(text->text, "Other");
}
