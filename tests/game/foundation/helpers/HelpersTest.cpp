/*
 * Checks three small helpers: emptying a transform, copying poses between two hierarchies, and
 * handing out a table of patterns. The first two tests build small object trees inside a
 * TestWorld, which has to exist before the first object is created and which steps the frames. The
 * copy test gives its two trees different child orders, so that pairing by index and pairing by
 * name lead to different results. The last test needs no world, because it only compares strings.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "game/foundation/helpers/ExtensionMethods.h"
#include "game/foundation/helpers/Utils.h"
#include "game/foundation/helpers/Variants.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;

TEST(ExtensionMethods, DestroyChildrensEmptiesTheTransformAtOnceAndTheObjectsGoAtTheEndOfTheFrame) {
  TestWorld tw;
  auto* list = GameObject::Create("List");
  // Held as a Ref because the test asks about this row after its destruction: the Ref then reads
  // as false, while a raw pointer would dangle.
  Ref<GameObject> row = GameObject::Create("Row0", list->transform());
  GameObject::Create("Row1", list->transform());
  ExtensionMethods::DestroyChildrens(list->transform());
  // The count is already 0 before a frame has run, so a caller can refill the list in the same
  // frame without meeting the old rows.
  EXPECT_EQ(list->transform()->ChildCount(), 0);
  tw.Frames(1);
  EXPECT_FALSE(row);
  // The second argument is a layer number, not a mask: 9 is found in the mask made of layers 5 and
  // 9.
  EXPECT_TRUE(ExtensionMethods::LayerInMask(LayerMask::Of(5) | LayerMask::Of(9), 9));
  EXPECT_FALSE(ExtensionMethods::LayerInMask(LayerMask::Of(5), 6));
}

// ---- transform copy -----------------------------------------------------------------------------

TEST(CopyTransforms, PairsChildrenByIndexWhenNamesMatchElseByNameAndSkipsTheRest) {
  TestWorld tw;
  auto* sample = GameObject::Create("Sample");
  auto* door = GameObject::Create("Door", sample->transform());
  auto* wheel = GameObject::Create("Wheel", sample->transform());
  auto* bolt = GameObject::Create("Bolt", wheel->transform());
  auto* extra = GameObject::Create("Antenna", sample->transform());
  sample->transform()->SetLocalScale({2, 2, 2});
  door->transform()->SetLocalEulerAngles({0, 80, 0});
  wheel->transform()->SetLocalPosition({1, 0, 2});
  bolt->transform()->SetLocalPosition({0, 0.3f, 0});
  extra->transform()->SetLocalPosition({9, 9, 9});

  // The car's children in another order, and without the antenna.
  auto* car = GameObject::Create("Car");
  // Wheel is child 0 here but child 1 in the sample, so the index pairs it with Door and the name
  // has to decide. Bolt is child 0 under both wheels and matches by index, one level further down.
  auto* carWheel = GameObject::Create("Wheel", car->transform());
  auto* carBolt = GameObject::Create("Bolt", carWheel->transform());
  auto* carDoor = GameObject::Create("Door", car->transform());
  auto* carSeat = GameObject::Create("Seat", car->transform());
  carSeat->transform()->SetLocalPosition({0, 1, 0});

  Game::GlobalComponent::Utils::CopyTransforms(sample->transform(), car->transform());
  EXPECT_EQ(car->transform()->LocalScale(), Vector3(2, 2, 2));
  EXPECT_EQ(carDoor->transform()->LocalRotation(), door->transform()->LocalRotation());
  EXPECT_EQ(carWheel->transform()->LocalPosition(), Vector3(1, 0, 2));
  EXPECT_EQ(carBolt->transform()->LocalPosition(), Vector3(0, 0.3f, 0));
  EXPECT_EQ(carSeat->transform()->LocalPosition(), Vector3(0, 1, 0));
  // A null source must be tolerated; the call has no result to check, it only has to come back.
  Game::GlobalComponent::Utils::CopyTransforms(nullptr, car->transform());
}

// ---- the pattern table --------------------------------------------------------------------------

TEST(Variants, EachCallGivesAFreshCopyOfTheNinePatternsInOrder) {
  auto a = Game::GlobalComponent::Variants::variantsCopy();
  ASSERT_EQ(a.size(), 9u);
  EXPECT_EQ(a.front(), "agggtaaa|tttaccct");
  EXPECT_EQ(a[4], "agg[act]taaa|ttta[agt]cct");
  EXPECT_EQ(a.back(), "agggtaa[cgt]|[acg]ttaccct");
  a[0] = "changed";
  EXPECT_EQ(Game::GlobalComponent::Variants::variantsCopy()[0], "agggtaaa|tttaccct");
}
