/*
 * Checks what an Animator does as frames pass: state time, root motion, blend weights, parameters,
 * layers, clip events and culling. Each test writes a small controller as JSON, sets the animator
 * up, steps the world and reads the result back from the animator or its object. Expected values
 * are worked out from frame count times step and from the small test clips, so changing either
 * shifts many of them. Warning counts cover everything logged in a test's own world up to that
 * point.
 */
#include <gtest/gtest.h>

#include "engine/animation/AnimationLibrary.h"
#include "engine/animation/RigModel.h"
#include "engine/render/Camera.h"
#include "tests/engine/animation/AnimationTestSupport.h"
#include "tests/support/TestWorld.h"

namespace Engine::Testing {
namespace {

// Fifty frames make a second, the length of the walk clip. The physics test also counts on one
// frame holding one physics step of this size.
constexpr float kStep = 0.02f;
// With a clip of 1 s and no speed change, the state's normalised time equals the seconds played.
const std::string kWalkOnly = OneLayer("", R"({"name": "Walk", "clip": "walk"})", "Walk");

TEST(AnimatorTime, NormalisedTimeGrowsOverLoops) {
  TestWorld tw;
  Animator* a = AnimatedObject(kWalkOnly);
  tw.Frames(125, kStep);  // 2.5 s of a 1 s loop
  const AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
  // The time is not wrapped at the end of a loop: 125 x 0.02 s gives 2.5, two whole loops and half
  // of the third.
  EXPECT_NEAR(info.normalizedTime, 2.5f, 1e-3f);
  EXPECT_FLOAT_EQ(info.length, 1.0f);
  EXPECT_TRUE(info.loop);
}

TEST(AnimatorTime, TimeScaleZeroStopsNormalButNotUnscaledTime) {
  TestWorld tw;
  Animator* normal = AnimatedObject(kWalkOnly, "Normal");
  Animator* unscaled = AnimatedObject(kWalkOnly, "Panel");
  unscaled->updateMode = AnimatorUpdateMode::UnscaledTime;
  // Scaled frame time is now 0. The 50 frames add nothing to the normal animator but a full
  // second, one loop, to the unscaled one.
  Time::SetTimeScale(0);
  tw.Frames(50, kStep);
  EXPECT_FLOAT_EQ(normal->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
  EXPECT_NEAR(unscaled->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.0f, 1e-3f);
}

TEST(AnimatorTime, SpeedAndItsMultiplierScaleTheState) {
  TestWorld tw;
  Animator* a =
      AnimatedObject(OneLayer(R"({"name": "Mult", "type": "float", "default": 1})",
                              R"({"name": "Walk", "clip": "walk", "speed": 2, "speedParameter": "Mult"})", "Walk"));
  // Three factors multiply: the animator's own speed, the state's speed of 2 and the parameter,
  // whose default of 1 would leave the others as they are.
  a->speed = 0.5f;
  a->SetFloat("Mult", 3);
  tw.Frames(10, kStep);  // 0.2 s x 0.5 x 2 x 3
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.6f, 1e-4f);
  // Reports the parameter's part alone, not the product of all three factors.
  EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).speedMultiplier, 3.0f);
}

// ---- root motion ----

const std::string kWalkBlend = OneLayer(R"({"name": "Forward", "type": "float"})",
                                        R"({"name": "Move", "blendTree": {"type": "1D", "parameter": "Forward",
                   "children": [{"clip": "idle", "threshold": 0}, {"clip": "walk", "threshold": 1}]}})",
                                        "Move");

TEST(AnimatorRootMotion, MovesAlongTheHeadingEachPhysicsStep) {
  struct Case {
    float forward;
    float metresPerStep;
  };
  // The walk moves 1.5 m/s and idle stands still, so at 0.5 the blend gives 0.75 m/s, or 0.015 m
  // in a step of 0.02 s.
  for (const Case c : {Case{1.0f, 0.03f}, Case{0.5f, 0.015f}, Case{0.0f, 0.0f}}) {
    TestWorld tw;
    Animator* a = AnimatedObject(kWalkBlend);
    a->updateMode = AnimatorUpdateMode::AnimatePhysics;
    a->applyRootMotion = true;
    a->transform()->SetEulerAngles({0, 90, 0});  // heading along +x
    a->SetFloat("Forward", c.forward);
    // One frame on its own, because deltaPosition covers the last step only. The nine frames
    // further down bring the total to ten.
    tw.Frames(1, kStep);
    EXPECT_NEAR(a->deltaPosition().x, c.metresPerStep, 1e-6f) << c.forward;
    // The clip moves along its own z; after the turn of 90 degrees none of that may be left on the
    // world's z.
    EXPECT_NEAR(a->deltaPosition().z, 0, 1e-6f);
    EXPECT_NEAR(a->velocity().x, c.metresPerStep / kStep, 1e-4f);
    tw.Frames(9, kStep);
    EXPECT_NEAR(a->transform()->Position().x, 10 * c.metresPerStep, 1e-5f) << c.forward;
  }
}

// Receives the root motion in the animator's place. It records the movement without applying it,
// so the object should stay put.
class TakesRootMotion : public Component, public AnimatorMoveReceiver {
 public:
  int calls = 0;
  Vector3 seen;
  // Adds up the steps, since each call sees the movement of its own step only.
  void OnAnimatorMove() override {
    ++calls;
    seen += GetComponent<Animator>()->deltaPosition();
  }
};

TEST(AnimatorRootMotion, OnAnimatorMoveTakesItOver) {
  TestWorld tw;
  Animator* a = AnimatedObject(kWalkOnly);
  a->applyRootMotion = true;
  auto* taker = a->gameObject()->AddComponent<TakesRootMotion>();
  tw.Frames(10, kStep);
  EXPECT_EQ(taker->calls, 10);
  // Ten steps of 0.03 m, along z because the object is not turned.
  EXPECT_NEAR(taker->seen.z, 0.3f, 1e-5f);
  // Stays at the origin although applyRootMotion is on: with a receiver present, moving the object
  // is left to the receiver.
  EXPECT_EQ(a->transform()->Position(), Vector3::Zero());
}

// ---- blend trees ----

TEST(AnimatorBlendTrees, WeightsSumToOneAtEverySamplePoint) {
  TestWorld tw;
  Animator* one = AnimatedObject(kWalkBlend);
  Animator* two =
      AnimatedObject(OneLayer(R"({"name": "X", "type": "float"}, {"name": "Y", "type": "float"})",
                              R"({"name": "Move", "blendTree": {"type": "2D", "parameterX": "X", "parameterY": "Y",
                   "children": [{"clip": "idle", "position": [0, 0]}, {"clip": "walk", "position": [0, 1]},
                                {"clip": "long", "position": [1, 0]}, {"clip": "once", "position": [-1, 0]},
                                {"clip": "walk", "position": [0, -1]}]}})",
                              "Move"));
  // Adds up the weights of the clips that the state lists as playing.
  auto sum = [](const std::vector<AnimatorClipInfo>& infos) {
    float s = 0;
    for (const auto& i : infos) s += i.weight;
    return s;
  };
  // Goes past the outermost children on both sides, so values outside the tree are covered too.
  // Steps of 0.25 are exact in binary, so the sweep lands exactly on the children at -1, 0 and 1.
  // No frame is run between changes: the weights must follow the parameters at once.
  for (float x = -1.5f; x <= 1.5f; x += 0.25f) {
    one->SetFloat("Forward", x);
    EXPECT_NEAR(sum(one->GetCurrentAnimatorClipInfo(0)), 1.0f, 1e-5f) << x;
    for (float y = -1.5f; y <= 1.5f; y += 0.25f) {
      two->SetFloat("X", x);
      two->SetFloat("Y", y);
      EXPECT_NEAR(sum(two->GetCurrentAnimatorClipInfo(0)), 1.0f, 1e-5f) << x << ", " << y;
    }
  }
  one->SetFloat("Forward", 0.25f);
  const auto infos = one->GetCurrentAnimatorClipInfo(0);
  ASSERT_EQ(infos.size(), 2u);
  // A quarter of the way from idle at 0 to walk at 1, listed in the children's order.
  EXPECT_NEAR(infos[0].weight, 0.75f, 1e-6f);
  EXPECT_NEAR(infos[1].weight, 0.25f, 1e-6f);
  // On a child's own position, that child alone plays.
  two->SetFloat("X", 1);
  two->SetFloat("Y", 0);
  const auto at = two->GetCurrentAnimatorClipInfo(0);
  // Children without weight are left out of the list, not listed with 0.
  ASSERT_EQ(at.size(), 1u);
  // Can compare pointers because TestClip hands out the same object for the same name.
  EXPECT_EQ(at[0].clip, TestClip("long"));
}

TEST(AnimatorBlendTrees, ChildrenPlayInStepAndTheTreeTakesTheirMeanLength) {
  TestWorld tw;
  Animator* a = AnimatedObject(OneLayer(R"({"name": "F", "type": "float", "default": 0.5})",
                                        R"({"name": "Move", "blendTree": {"type": "1D", "parameter": "F",
                   "children": [{"clip": "walk", "threshold": 0}, {"clip": "long", "threshold": 1}]}})",
                                        "Move"));
  // Equal weights on a 1 s and a 2 s clip: 0.5 x 1 + 0.5 x 2 = 1.5 s. It holds before any frame
  // has run.
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).length, 1.5f, 1e-5f);
  tw.Frames(75, kStep);  // 1.5 s: one pass of the tree
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.0f, 1e-3f);
}

// ---- parameters ----

TEST(AnimatorParameters, DampedSetFloatFollowsTheCriticallyDampedFormula) {
  TestWorld tw;
  Animator* a = AnimatedObject(OneLayer(R"({"name": "F", "type": "float"})", R"({"name": "A", "clip": "idle"})", "A"));
  // One step of 0.02 s toward 1 over 0.1 s, from rest, by hand:
  // omega = 20, x = 0.4, decay = 1 / (1 + x + 0.48 x^2 + 0.235 x^3), out = 1 - (1 + omega dt) decay.
  const double x = 0.4, decay = 1.0 / (1 + x + 0.48 * x * x + 0.235 * x * x * x);
  // The arguments are target, smoothing time and time step. Here decay is about 0.6703, so the
  // value after this call is about 0.0616.
  a->SetFloat("F", 1, 0.1f, 0.02f);
  EXPECT_NEAR(a->GetFloat("F"), 1 - 1.4 * decay, 1e-6);
  // Later steps carry the velocity: compare with the core smoothing step by step.
  float value = static_cast<float>(1 - 1.4 * decay), velocity = static_cast<float>(20 * 0.4 * decay);
  // The animator keeps the velocity between calls by itself, while SmoothDamp updates the local
  // one, which starts at about 5.36. The upper bound checks that the value never overshoots its
  // target.
  for (int i = 0; i < 20; ++i) {
    a->SetFloat("F", 1, 0.1f, 0.02f);
    value = Mathf::SmoothDamp(value, 1, velocity, 0.1f, 0.02f);
    EXPECT_NEAR(a->GetFloat("F"), value, 1e-6f);
    EXPECT_LE(a->GetFloat("F"), 1.0f);
  }
  a->SetFloat("F", 0.25f);  // undamped: at once
  EXPECT_FLOAT_EQ(a->GetFloat("F"), 0.25f);
}

TEST(AnimatorParameters, UnknownOrMistypedNamesWarnOnceAndReadZero) {
  TestWorld tw;
  Animator* a = AnimatedObject(OneLayer(R"({"name": "F", "type": "float"})", R"({"name": "A", "clip": "idle"})", "A"));
  a->SetFloat("Missing", 1);
  a->SetFloat("Missing", 2);
  // F exists but as a float, so for a bool call it counts as missing and gets a warning of its
  // own.
  a->SetBool("F", true);
  EXPECT_FLOAT_EQ(a->GetFloat("Missing"), 0);
  // One for "Missing", however often it is written or read, and one for F used as a bool.
  EXPECT_EQ(tw.log().Count(LogLevel::Warning), 2);
  EXPECT_TRUE(tw.log().Contains("there is no float parameter \"Missing\""));
  EXPECT_TRUE(tw.log().Contains("there is no bool parameter \"F\""));
}

TEST(AnimatorParameters, ASwappedControllerStartsFromItsDefaults) {
  TestWorld tw;
  const std::string text =
      OneLayer(R"({"name": "F", "type": "float", "default": 0.5})", R"({"name": "A", "clip": "idle"})", "A");
  Animator* a = AnimatedObject(text);
  a->SetFloat("F", 3);
  tw.Frames(10, kStep);
  // The same text parsed again gives a new controller object. The value 3 and the 0.2 s already
  // played must not carry over to it.
  a->SetRuntimeAnimatorController(TestController(text));
  EXPECT_FLOAT_EQ(a->GetFloat("F"), 0.5f);
  EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
  a->SetRuntimeAnimatorController(nullptr);
  EXPECT_FALSE(a->isInitialized());
  tw.Frames(2, kStep);  // no crash without a controller
}

TEST(AnimatorLayers, WeightsByIndexAndName) {
  TestWorld tw;
  Animator* a = AnimatedObject(R"({"layers": [
      {"name": "Base Layer", "stateMachine": {"default": "A", "states": [{"name": "A", "clip": "idle"}]}},
      {"name": "Upper", "weight": 0.25, "mask": ["Spine"], "stateMachine": {"default": "W", "states": [{"name": "W", "clip": "walk"}]}}]})");
  EXPECT_EQ(a->GetLayerIndex("Upper"), 1);
  // An unknown layer name gives -1, not an error.
  EXPECT_EQ(a->GetLayerIndex("Nope"), -1);
  EXPECT_FLOAT_EQ(a->GetLayerWeight(1), 0.25f);
  // Weights are limited to 1, so 2 is stored as 1.
  a->SetLayerWeight(1, 2);
  EXPECT_FLOAT_EQ(a->GetLayerWeight(1), 1);
  // The base layer cannot be faded out: its weight still reads 1 after this.
  a->SetLayerWeight(0, 0);
  EXPECT_FLOAT_EQ(a->GetLayerWeight(0), 1);
  // A state can be asked for by layer and state name joined with a dot.
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(1).IsName("Upper.W"));
}

// ---- events ----

TEST(AnimatorEvents, OncePerPassAndPerLoopAndUnknownNamesWarnOnce) {
  TestWorld tw;
  Animator* looping = AnimatedObject(kWalkOnly, "Looping");
  Animator* once = AnimatedObject(OneLayer("", R"({"name": "O", "clip": "once"})", "O"), "Once");
  std::vector<std::string> steps;
  // Registered before the first frame, or the event at time 0 would be missed.
  AnimationEventHandlers::On(looping->gameObject()).Register("Step", [&](const AnimationEvent& e) {
    steps.push_back(e.stringParameter);
  });
  // Stops one frame short of 2 s, where the next loop's first event is due, so the count does not
  // hang on rounding there.
  tw.Frames(99, kStep);  // 1.98 s: events at 0, 0.5, 1 and 1.5
  EXPECT_EQ(steps, (std::vector<std::string>{"left", "right", "left", "right"}));
  EXPECT_EQ(tw.log().Count(LogLevel::Warning), 1);  // "Once" has no handler: one warning for three seconds
  EXPECT_TRUE(tw.log().Contains("no handler for the clip event \"Once\""));
  int onceCalls = 0;
  AnimationEventHandlers::On(once->gameObject()).Register("Once", [&](const AnimationEvent&) { ++onceCalls; });
  // Runs on to 3.98 s: the loop adds events at 2, 2.5, 3 and 3.5, which makes eight. The other
  // clip passed its event at 0.5 s, before its handler was registered.
  tw.Frames(100, kStep);
  EXPECT_EQ(onceCalls, 0);  // a clip that does not loop passes its event once only
  EXPECT_EQ(steps.size(), 8u);
}

// ---- culling ----

struct CullCase {
  // What an animator out of view is expected to keep doing in this mode.
  AnimatorCullingMode mode;
  // timeMoves also stands for clip events and root motion, which the test expects to go on or stop
  // together with time.
  bool timeMoves, bonesMove;
};

class CullingTest : public ::testing::TestWithParam<CullCase> {};

TEST_P(CullingTest, OutOfViewKeepsWhatTheModeKeeps) {
  TestWorld tw;
  auto rig = AnimationLibrary::GetAvatar("humanoid");
  ASSERT_TRUE(rig);
  auto* camera = GameObject::Create("Camera")->AddComponent<Camera>();
  camera->transform()->SetPosition({0, 1, -5});
  GameObject* body = GameObject::Create("Body");
  body->transform()->SetPosition({0, 0, -50});  // behind the camera
  BuildRigModel(*rig, body->transform());
  auto* a = body->AddComponent<Animator>();
  a->SetAvatar(rig);
  a->SetRuntimeAnimatorController(TestController(kWalkOnly));
  a->cullingMode = GetParam().mode;
  a->applyRootMotion = true;
  int steps = 0;
  AnimationEventHandlers::On(body).Register("Step", [&](const AnimationEvent&) { ++steps; });
  // Makes sure the body really is out of view, or the checks below would say nothing about
  // culling.
  EXPECT_FALSE(a->IsVisible());
  Transform* leg = a->GetBoneTransform(HumanBone::LeftUpperLeg);
  ASSERT_TRUE(leg);
  // Taken before any frame, as the pose to compare with both out of view and in view.
  const Quaternion rest = leg->LocalRotation();
  tw.Frames(10, kStep);  // 0.2 s: the leg is well into its swing
  const bool moved = !(leg->LocalRotation() == rest);
  EXPECT_EQ(moved, GetParam().bonesMove);
  // The first Step event is at time 0, so 0.2 s is enough to see one. Root motion would have
  // brought the body from -50 to about -49.7 by now.
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime > 0, GetParam().timeMoves);
  EXPECT_EQ(steps > 0, GetParam().timeMoves);
  EXPECT_EQ(body->transform()->Position().z > -50, GetParam().timeMoves);
  // In view, every mode animates the bones.
  body->transform()->SetPosition({0, 0, 5});
  EXPECT_TRUE(a->IsVisible());
  // Time stood still under CullCompletely, so that mode reaches 0.1 s here and the others 0.3 s.
  // Either way the leg is between its keys at 0 and 0.5 s and away from rest.
  tw.Frames(5, kStep);
  EXPECT_FALSE(leg->LocalRotation() == rest);
}

// CullUpdateTransforms is the one mode where the two flags differ: time, events and movement go on
// while the bones stay as they are.
INSTANTIATE_TEST_SUITE_P(Modes, CullingTest,
                         ::testing::Values(CullCase{AnimatorCullingMode::AlwaysAnimate, true, true},
                                           CullCase{AnimatorCullingMode::CullUpdateTransforms, true, false},
                                           CullCase{AnimatorCullingMode::CullCompletely, false, false}));

}  // namespace
}  // namespace Engine::Testing
