/*
 * Checks that an Animator finds the bones of a model, poses them from clips and bends them by IK.
 * MakeBody builds a skeleton under one of two naming schemes and puts an Animator with avatar and
 * controller on its root; the tests then step the world and read the bone transforms back. For IK,
 * a Reacher on the same root sets its goals from the callback during each step. When a model is
 * replaced under a living animator, Rebind has to follow before the new bones can be used.
 */
#include <gtest/gtest.h>

#include <array>

#include "engine/animation/AnimationLibrary.h"
#include "engine/animation/RigModel.h"
#include "tests/engine/animation/AnimationTestSupport.h"
#include "tests/support/TestWorld.h"

namespace Engine::Testing {
namespace {

constexpr float kStep = 0.02f;

// The state has no clip, so the bones stay at rest unless IK moves them. The IK tests need ikPass,
// since they count on the callback running for this layer.
const std::string kStill = R"({"layers": [{"name": "Base Layer", "ikPass": true,
    "stateMachine": {"default": "Still", "states": [{"name": "Still"}]}}]})";

// Raw pointers that own nothing: letting a Body go out of scope leaves its object in the world.
struct Body {
  GameObject* root;
  Animator* animator;
};

// The model is built before the animator is set up, so the bones are already there when it looks
// for them.
Body MakeBody(RigNaming naming, std::shared_ptr<const AnimatorController> controller) {
  auto rig = AnimationLibrary::GetAvatar("humanoid");
  GameObject* root = GameObject::Create("Body");
  BuildRigModel(*rig, root->transform(), naming, false);
  auto* a = root->AddComponent<Animator>();
  a->SetAvatar(rig);
  a->SetRuntimeAnimatorController(std::move(controller));
  return {root, a};
}

// Takes JSON text and resolves clips through TestClip. With no controller given, this overload is
// the one chosen and the body stands still.
Body MakeBody(RigNaming naming, const std::string& controller = kStill) {
  return MakeBody(naming, TestController(controller));
}

// The game's own humanoid clips, which move most bones.
std::shared_ptr<const AnimatorController> LibraryController(const std::string& text) {
  // "walk" here is the library's clip, not TestClip's, which moves the left upper leg alone.
  return ParseController(text, "controllers/test.json",
                         [](const std::string& n) { return AnimationLibrary::GetClip(n); });
}

const std::string kLibraryWalk = R"({"layers": [{"name": "Base Layer", "stateMachine": {"default": "Walk",
    "states": [{"name": "Walk", "clip": "walk"}]}}]})";
// Mixes a full layer, a masked one at weight 0.6 and an additive one at 0.5, so its blending takes
// other paths than the plain walk's.
const std::string kLibraryLayered = R"({"layers": [
    {"name": "Base Layer", "stateMachine": {"default": "Run", "states": [{"name": "Run", "clip": "run"}]}},
    {"name": "UpperBody", "weight": 0.6, "mask": ["Spine"], "stateMachine": {"default": "Idle",
      "states": [{"name": "Idle", "clip": "idle"}]}},
    {"name": "Nod", "weight": 0.5, "additive": true, "mask": ["Head"], "stateMachine": {"default": "Walk",
      "states": [{"name": "Walk", "clip": "walk"}]}}]})";

// Compares exactly, without tolerance, so the smallest difference in blending shows. Zero and
// minus zero still count as equal, and a NaN never matches.
bool SameBits(const std::array<Quaternion, kHumanBoneCount>& a, const std::array<Quaternion, kHumanBoneCount>& b) {
  for (std::size_t h = 0; h < a.size(); ++h)
    if (a[h].x != b[h].x || a[h].y != b[h].y || a[h].z != b[h].z || a[h].w != b[h].w) return false;
  return true;
}

// Indexed by HumanBone number. A bone the model lacks keeps the array's initial value, so two
// bodies lacking the same bone still compare equal.
std::array<Quaternion, kHumanBoneCount> LocalPose(const Animator& a) {
  std::array<Quaternion, kHumanBoneCount> pose{};
  for (int h = 0; h < kHumanBoneCount; ++h)
    if (const Transform* t = a.GetBoneTransform(static_cast<HumanBone>(h)))
      pose[static_cast<std::size_t>(h)] = t->LocalRotation();
  return pose;
}

TEST(AnimatorBones, FoundOnBothNamingSchemes) {
  TestWorld tw;
  struct Case {
    RigNaming naming;
    const char* hips;
    const char* rightHand;
    const char* leftForeArm;
  };
  for (const Case c : {Case{RigNaming::Rig, "hips", "hand.R", "forearm.L"},
                       Case{RigNaming::Alias, "mixamorig:Hips", "mixamorig:RightHand", "mixamorig:LeftForeArm"}}) {
    Body b = MakeBody(c.naming);
    ASSERT_TRUE(b.animator->isInitialized());
    ASSERT_TRUE(b.animator->GetBoneTransform(HumanBone::Hips));
    EXPECT_EQ(b.animator->GetBoneTransform(HumanBone::Hips)->Name(), c.hips);
    EXPECT_EQ(b.animator->GetBoneTransform(HumanBone::RightHand)->Name(), c.rightHand);
    // The arm bones as hand IK reads them, by number.
    EXPECT_EQ(b.animator->GetBoneTransform(static_cast<HumanBone>(15))->Name(), c.leftForeArm);
    // The rig has no eye bones; asking for one gives null rather than an error.
    EXPECT_EQ(b.animator->GetBoneTransform(HumanBone::LeftEye), nullptr);
  }
  Body plain = MakeBody(RigNaming::Rig);
  // Compares transforms, not names: the mapped hand must be the very object at this path.
  EXPECT_EQ(plain.root->transform()->Find("metarig/hips/spine/chest/shoulder.R/upper_arm.R/forearm.R/hand.R"),
            plain.animator->GetBoneTransform(HumanBone::RightHand));
}

TEST(AnimatorBones, RebindFindsTheBonesOfASwitchedModel) {
  TestWorld tw;
  Body b = MakeBody(RigNaming::Rig);
  // Removing the top of the skeleton takes all bones below it along, and at once, so the next line
  // can already see the loss.
  DestroyImmediate(b.root->transform()->Find("metarig")->gameObject());
  EXPECT_EQ(b.animator->GetBoneTransform(HumanBone::Head), nullptr);  // the old bones are gone
  BuildRigModel(*b.animator->avatar(), b.root->transform(), RigNaming::Alias, false);
  b.animator->Rebind();
  ASSERT_TRUE(b.animator->GetBoneTransform(HumanBone::Head));
  // The prefixed name proves that the head comes from the new model.
  EXPECT_EQ(b.animator->GetBoneTransform(HumanBone::Head)->Name(), "mixamorig:Head");
  // A copied avatar fits another animator too.
  auto* other = GameObject::Create("Other");
  BuildRigModel(*b.animator->avatar(), other->transform(), RigNaming::Rig, false);
  auto* a2 = other->AddComponent<Animator>();
  a2->SetAvatar(b.animator->avatar());
  // Both animators hold one avatar, yet this one must find the head of its own model, with the
  // plain name.
  EXPECT_EQ(a2->GetBoneTransform(HumanBone::Head)->Name(), "head");
}

TEST(AnimatorBones, HumanoidClipsPlayOnBothSchemes) {
  TestWorld tw;
  const std::string walk = OneLayer("", R"({"name": "Walk", "clip": "walk"})", "Walk");
  Body a = MakeBody(RigNaming::Rig, walk), b = MakeBody(RigNaming::Alias, walk);
  // 0.24 s, which is between the test clip's keys of 0 degrees at 0 s and 30 degrees at 0.5 s.
  tw.Frames(12, kStep);
  const Quaternion ra = a.animator->GetBoneTransform(HumanBone::LeftUpperLeg)->LocalRotation();
  const Quaternion rb = b.animator->GetBoneTransform(HumanBone::LeftUpperLeg)->LocalRotation();
  // Without this check, two legs that never moved would pass as equal.
  EXPECT_FALSE(ra == Quaternion::Identity());
  EXPECT_TRUE(ra == rb);
}

TEST(AnimatorBones, ABoneDestroyedWhilePlayingIsLeftOutAndTheOthersMoveOn) {
  TestWorld tw;
  Body b = MakeBody(RigNaming::Rig, LibraryController(kLibraryWalk));
  tw.Frames(5, kStep);
  DestroyImmediate(b.animator->GetBoneTransform(HumanBone::LeftLowerLeg)->gameObject());
  EXPECT_EQ(b.animator->GetBoneTransform(HumanBone::LeftFoot), nullptr);  // went with it
  Transform* rightLeg = b.animator->GetBoneTransform(HumanBone::RightUpperLeg);
  Transform* leftLeg = b.animator->GetBoneTransform(HumanBone::LeftUpperLeg);
  // Taken after the bone is destroyed, so any change from here on was made without it.
  const Quaternion right = rightLeg->LocalRotation(), left = leftLeg->LocalRotation();
  tw.Frames(5, kStep);
  EXPECT_FALSE(rightLeg->LocalRotation() == right);
  EXPECT_FALSE(leftLeg->LocalRotation() == left);
}

// Blending scratch is shared between animators: one body's pose must not depend on the bodies
// stepped before it.
TEST(AnimatorBones, ABodyTakesTheSamePoseAloneAndInACrowd) {
  std::array<Quaternion, kHumanBoneCount> alone{}, crowded{};
  {
    TestWorld tw;
    Body b = MakeBody(RigNaming::Rig, LibraryController(kLibraryWalk));
    // 0.34 s of play. The second world must run the same number of frames, or the poses would
    // differ by time alone.
    tw.Frames(17, kStep);
    alone = LocalPose(*b.animator);
  }
  {
    TestWorld tw;
    Body layered = MakeBody(RigNaming::Alias, LibraryController(kLibraryLayered));
    // Stands between two layered bodies, so one of them is stepped before it whichever way the
    // walk runs.
    Body b = MakeBody(RigNaming::Rig, LibraryController(kLibraryWalk));
    Body after = MakeBody(RigNaming::Rig, LibraryController(kLibraryLayered));
    tw.Frames(17, kStep);
    crowded = LocalPose(*b.animator);
    // Shows that the neighbours really hold another pose; if they did not, a leak between bodies
    // could go unnoticed.
    EXPECT_FALSE(SameBits(LocalPose(*layered.animator), crowded));
    EXPECT_TRUE(SameBits(LocalPose(*after.animator), LocalPose(*layered.animator)));
  }
  EXPECT_FALSE(alone[static_cast<std::size_t>(HumanBone::LeftUpperLeg)] == Quaternion::Identity());
  EXPECT_TRUE(SameBits(alone, crowded));
}

// Sets IK goals from outside, as a game component would.
class Reacher : public Component, public AnimatorIKReceiver {
 public:
  // World positions, filled in by the test before a step and read by the callback during it.
  Vector3 goal, hint, look;
  bool useHint = false, useLook = false;
  int calls = 0;
  // Sends everything again at each call, because a goal does not last beyond its pass. The left
  // hand goal is set in every case; hint and look-at only on request.
  void OnAnimatorIK(int layer) override {
    ++calls;
    auto* a = GetComponent<Animator>();
    EXPECT_EQ(layer, 0);
    a->SetIKPosition(AvatarIKGoal::LeftHand, goal);
    a->SetIKPositionWeight(AvatarIKGoal::LeftHand, 1);
    if (useHint) {
      a->SetIKHintPosition(AvatarIKHint::LeftElbow, hint);
      a->SetIKHintPositionWeight(AvatarIKHint::LeftElbow, 1);
    }
    if (useLook) {
      a->SetLookAtPosition(look);
      // The look-at test reads these five back in the same order. The first is 0 again after a
      // pass without this call.
      a->SetLookAtWeight(1, 0, 1, 0, 0);
    }
  }
};

TEST(AnimatorIK, TheHandReachesAReachableGoal) {
  TestWorld tw;
  Body b = MakeBody(RigNaming::Rig);
  auto* reacher = b.root->AddComponent<Reacher>();
  Transform* shoulder = b.animator->GetBoneTransform(HumanBone::LeftUpperArm);
  // Read once for all three goals: no clip moves the body, so the shoulder stays where it is.
  const Vector3 s = shoulder->Position();
  // The offsets are about 0.42, 0.37 and 0.42 m long, within the arm's 0.57 m.
  for (const Vector3 offset : {Vector3{0, -0.3f, 0.3f}, Vector3{-0.2f, 0.1f, 0.3f}, Vector3{0.1f, -0.4f, -0.1f}}) {
    reacher->goal = s + offset;
    reacher->useHint = true;
    reacher->hint = s + Vector3{-0.3f, -0.2f, -0.3f};
    tw.Frames(1, kStep);
    const Vector3 hand = b.animator->GetBoneTransform(HumanBone::LeftHand)->Position();
    EXPECT_LT(Vector3::Distance(hand, reacher->goal), 1e-4f) << offset;
  }
  // One call per frame, as there is one layer and one frame for each goal.
  EXPECT_EQ(reacher->calls, 3);
}

TEST(AnimatorIK, AGoalOutOfReachGetsAStraightArm) {
  TestWorld tw;
  Body b = MakeBody(RigNaming::Rig);
  auto* reacher = b.root->AddComponent<Reacher>();
  const Vector3 s = b.animator->GetBoneTransform(HumanBone::LeftUpperArm)->Position();
  // About 3.7 m away, far beyond the arm's length.
  reacher->goal = s + Vector3{-2, 1, 3};
  tw.Frames(1, kStep);
  const Vector3 elbow = b.animator->GetBoneTransform(HumanBone::LeftLowerArm)->Position();
  const Vector3 hand = b.animator->GetBoneTransform(HumanBone::LeftHand)->Position();
  const Vector3 want = (reacher->goal - s).Normalized();
  // The dot product of unit vectors is the cosine of their angle, so this allows about a quarter
  // of a degree. Elbow and hand must both lie on the line to the goal.
  EXPECT_GT(Vector3::Dot((elbow - s).Normalized(), want), 1 - 1e-5f);
  EXPECT_GT(Vector3::Dot((hand - s).Normalized(), want), 1 - 1e-5f);
  EXPECT_NEAR(Vector3::Distance(hand, s), 0.57f, 1e-3f);  // upper arm 0.3 and forearm 0.27
}

TEST(AnimatorIK, LookAtTurnsTheHeadToThePoint) {
  TestWorld tw;
  Body b = MakeBody(RigNaming::Rig);
  auto* reacher = b.root->AddComponent<Reacher>();
  // The callback always sets a hand goal, so it is put where the hand already is and gives the arm
  // no work.
  reacher->goal = b.animator->GetBoneTransform(HumanBone::LeftHand)->Position();
  reacher->useLook = true;
  Transform* head = b.animator->GetBoneTransform(HumanBone::Head);
  reacher->look = head->Position() + Vector3{3, 1, 2};
  tw.Frames(1, kStep);
  const Vector3 facing = head->Forward();
  // Allows about 1.8 degrees, measured from the head's position after the step.
  EXPECT_GT(Vector3::Dot(facing, (reacher->look - head->Position()).Normalized()), 0.9995f);
  EXPECT_EQ(b.animator->GetLookAtPosition(), reacher->look);
  EXPECT_EQ(b.animator->GetLookAtWeights(), (std::array<float, 5>{1, 0, 1, 0, 0}));
  // The goals hold for one pass: without new calls the head goes back to the pose.
  b.root->GetComponent<Reacher>()->SetEnabled(false);
  tw.Frames(1, kStep);
  // Identity is the rest pose here, since the state has no clip.
  EXPECT_TRUE(head->LocalRotation() == Quaternion::Identity());
  EXPECT_EQ(b.animator->GetLookAtWeights()[0], 0);
}

}  // namespace
}  // namespace Engine::Testing
