/*
 * Checks which components take part in the hook loops and which stay out, first at compile time
 * through detail::kInheritsFrameHooks and then by stepping a world. The small components count
 * their own hook calls, so the counters show whether the loops still reach them after a passive
 * one has joined the same object.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;

namespace {

struct Plain : Component {
  int value = 0;
  void Awake() override { ++value; }
};
struct Stepper : Component {
  int updates = 0;
  void Update() override { ++updates; }
};
// The override is private: it still counts as the component's own hook.
class Hidden : public Component {
 public:
  int late = 0;

 private:
  void LateUpdate() override { ++late; }
};
// Declares no hook itself; the override inherited from Stepper must still keep it in the loops.
struct Derived : Stepper {};
struct Quitter : Component {
  bool quit = false;
  void OnApplicationQuit() override { quit = true; }
};

}  // namespace

TEST(PassiveComponents, OnlyComponentsWithoutFrameHooksLeaveTheLoopsAndTheRestStillStep) {
  static_assert(detail::kInheritsFrameHooks<Plain>);
  static_assert(!detail::kInheritsFrameHooks<Stepper>);
  static_assert(!detail::kInheritsFrameHooks<Hidden>);
  static_assert(!detail::kInheritsFrameHooks<Derived>);
  // The quit hook counts as well, though it overrides no update.
  static_assert(!detail::kInheritsFrameHooks<Quitter>);
  TestWorld tw;
  GameObject* go = GameObject::Create("o");
  auto* plain = go->AddComponent<Plain>();
  auto* stepper = go->AddComponent<Stepper>();
  auto* hidden = go->AddComponent<Hidden>();
  auto* derived = go->AddComponent<Derived>();
  auto* quitter = go->AddComponent<Quitter>();
  tw.Frames(3);
  EXPECT_EQ(plain->value, 1) << "a passive component still wakes";
  EXPECT_TRUE(plain->IsActiveAndEnabled());
  EXPECT_EQ(stepper->updates, 3);
  EXPECT_EQ(hidden->late, 3);
  EXPECT_EQ(derived->updates, 3);
  // Disabling and enabling a passive one is harmless.
  plain->SetEnabled(false);
  tw.Frames(1);
  plain->SetEnabled(true);
  tw.Frames(1);
  EXPECT_TRUE(plain->IsActiveAndEnabled());
  // Three frames, one with plain disabled and one with it enabled again: 3 + 1 + 1 = 5.
  EXPECT_EQ(stepper->updates, 5);
  tw.world().ApplicationQuit();
  EXPECT_TRUE(quitter->quit);
}
