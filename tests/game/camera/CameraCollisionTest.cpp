/*
 * Checks how the camera is kept out of walls: the collision service casts from a point back toward
 * the camera and answers how far away the camera may stand. The fixture puts a camera, its
 * parameter store and the service on one object and wakes them together, since the service takes
 * its settings from that store. Tests then place walls at known distances and call either one
 * named algorithm or the whole ProcessCollision. Transparent objects do not stop a cast but are
 * reported to a manager that fades them, and that fade advances only as frames run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/storage/DataFolder.h"
#include "game/camera/CameraManager.h"
#include "game/camera/collision/CameraCollision.h"
#include "game/camera/collision/CollisionConfig.h"
#include "game/camera/collision/TransparencyManager.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using namespace Game::Character;
using Engine::Testing::TestWorld;
using Class = ViewCollision::CollisionClass;

namespace {

// A camera with the collision service and its store, and walls to put in the way.
class CollisionTest : public ::testing::Test {
 protected:
  // The data folder is set before the store exists, so waking it finds an empty temporary folder
  // instead of real parameter files. Activation is suspended while the three components are added,
  // so none of them wakes before its neighbours are there; the single frame then lets them start.
  CollisionTest() {
    DataFolder::SetPath(dir_.Path());
    tw_.world().SuspendActivation();
    auto* object = GameObject::Create("Main Camera");
    camera_ = object->AddComponent<Camera>();
    config_ = object->AddComponent<CollisionConfig>();
    service_ = object->AddComponent<CameraCollision>();
    tw_.world().ResumeActivation();
    tw_.Frames(1);
  }
  // Runs before the members are destroyed, so the path is cleared while the temporary folder still
  // exists.
  ~CollisionTest() override { DataFolder::SetPath({}); }

  // A wall across the z axis, 10 m wide and high, whose face toward the origin is at the given z.
  GameObject* WallAt(float z, const char* name = "Wall") {
    // The cube is 0.1 m thick and placed by its centre, so the centre goes half a thickness
    // further out: for z = -3 it sits at -3.05 and the near face at exactly -3.
    GameObject* wall = CreatePrimitive(PrimitiveType::Cube);
    wall->SetName(name);
    wall->transform()->SetPosition({0, 0, z + (z < 0 ? -0.05f : 0.05f)});
    wall->transform()->SetLocalScale({10, 10, 0.1f});
    wall->AddComponent<BoxCollider>();
    return wall;
  }
  // The cast runs against d: with d = {0, 0, 1} it meets the walls at negative z. The name must be
  // a known algorithm, because GetCollisionAlgorithm answers null for others and the result is
  // used unchecked.
  float Algorithm(const char* name, Vector3 p, Vector3 d, float distance) {
    return service_->GetCollisionAlgorithm(name)->Process(p, d, distance);
  }

  // Declared before the world, so it is destroyed after it and the folder outlives the components
  // that use it.
  TestSupport::TempDir dir_;
  TestWorld tw_;
  Camera* camera_ = nullptr;
  CollisionConfig* config_ = nullptr;
  CameraCollision* service_ = nullptr;
};

// The keys are compared as a list, so their order counts as well as their names.
TEST_F(CollisionTest, TheStoreHoldsItsSixteenKeysInBothModes) {
  std::vector<std::string> keys;
  for (const auto& [key, param] : *config_->Params.Find("Default")) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"MinDistance", "ReturnSpeed", "ClipSpeed", "IgnoreCollisionTag",
                                            "TransparentCollisionTag", "TargetSphereRadius", "RaycastTolerance",
                                            "TargetClipSpeed", "ReturnTargetSpeed", "SphereCastRadius",
                                            "SphereCastTolerance", "CollisionAlgorithm", "ConeRadius", "ConeSegments",
                                            "HeadOffset", "NearClipPlane"}));
  EXPECT_EQ(config_->Params.Find("Transformer")->Size(), 16u);
  EXPECT_EQ(config_->GetSelection("CollisionAlgorithm"), "Simple");
  EXPECT_FLOAT_EQ(service_->GetHeadOffset(), 1.6f);
  EXPECT_FLOAT_EQ(camera_->NearClipPlane(), 0.01f);
  EXPECT_EQ(service_->GetCollisionAlgorithm("Other"), nullptr);
}

// The wall at 1 m would shorten the distance, but a disabled service returns the wanted 1.99 and
// fraction 1 untouched. The near plane is still set from that distance: 0.07 at 1.99 and 0.01 at
// 2.0, so 2.0 already belongs to the far side.
TEST_F(CollisionTest, SwitchedOffItAnswersTheWantedDistanceAndTheNearPlaneStillFollows) {
  service_->Enable(false);
  WallAt(-1);
  auto [fraction, distance] = service_->ProcessCollision({0, 0, 0}, {0, 0, 0.5f}, {0, 0, 1}, 1.99f);
  EXPECT_FLOAT_EQ(fraction, 1);
  EXPECT_FLOAT_EQ(distance, 1.99f);
  EXPECT_FLOAT_EQ(camera_->NearClipPlane(), 0.07f);
  service_->ProcessCollision({0, 0, 0}, {0, 0, 0.5f}, {0, 0, 1}, 2.0f);
  EXPECT_FLOAT_EQ(camera_->NearClipPlane(), 0.01f);
}

TEST_F(CollisionTest, TheTargetFractionStopsAtAWallBetweenHeadAndTarget) {
  // ProcessCollision takes the look-at point first and the head second. The fraction applies to
  // the stretch between them, not to the camera distance, which is left unchecked here.
  WallAt(0.8f);
  // Head at 0, look-at point 1.2 m on: the wall at 0.8 m less the 0.5 m sphere is a quarter of it.
  auto [fraction, distance] = service_->ProcessCollision({0, 0, 1.2f}, {0, 0, 0}, {0, 0, -1}, 3);
  EXPECT_NEAR(fraction, 0.25f, 1e-3);
  (void)distance;
}

TEST_F(CollisionTest, TheSimpleCastStopsShortOfAWallAndNeverBelowTheMinimum) {
  // The cast keeps 0.5 m clear of the face: wanting 5 m gives 3 - 0.5 = 2.5. Wanting 2 m gives 2,
  // since the wall lies beyond it.
  WallAt(-3);
  EXPECT_NEAR(Algorithm("Simple", {0, 0, 0}, {0, 0, 1}, 5), 2.5f, 1e-3);
  EXPECT_FLOAT_EQ(Algorithm("Simple", {0, 0, 0}, {0, 0, 1}, 2), 2);  // beyond the wanted distance
  // A fresh world leaves the wall at -3 behind and needs its own camera, store and service, set up
  // in the same order as in the fixture. The Algorithm helper would still ask the fixture's
  // service, so the new one is called directly.
  TestWorld tw;
  DataFolder::SetPath(dir_.Path());
  tw.world().SuspendActivation();
  auto* object = GameObject::Create("Main Camera");
  object->AddComponent<Camera>();
  object->AddComponent<CollisionConfig>();
  auto* near = object->AddComponent<CameraCollision>();
  tw.world().ResumeActivation();
  // 0.6 - 0.5 leaves only 0.1 m, which is raised to the 0.5 m minimum.
  WallAt(-0.6f);
  EXPECT_FLOAT_EQ(near->GetCollisionAlgorithm("Simple")->Process({0, 0, 0}, {0, 0, 1}, 5), 0.5f);
}

// Spherical has to match the simple cast to within 2 cm. Volumetric is only held to a range: at
// least the 0.5 m minimum and strictly shorter than the simple cast's 2.5 m.
TEST_F(CollisionTest, TheSphericalAndVolumetricCastsStopAtTheSameWall) {
  WallAt(-3);
  EXPECT_NEAR(Algorithm("Spherical", {0, 0, 0}, {0, 0, 1}, 5), 2.5f, 0.02f);
  const float volumetric = Algorithm("Volumetric", {0, 0, 0}, {0, 0, 1}, 5);
  EXPECT_GE(volumetric, 0.5f);
  EXPECT_LT(volumetric, 2.5f);
  // More cone segments than rays: the extra ones are not cast.
  config_->SetFloat("Default", "ConeSegments", 12);
  // SetFloat writes the stored table; a frame has to run before the store's live values can follow
  // it.
  tw_.Frames(1);
  const float twelve = Algorithm("Volumetric", {0, 0, 0}, {0, 0, 1}, 5);
  config_->SetFloat("Default", "ConeSegments", 10);
  tw_.Frames(1);
  EXPECT_FLOAT_EQ(twelve, Algorithm("Volumetric", {0, 0, 0}, {0, 0, 1}, 5));
}

TEST_F(CollisionTest, CollisionClassesTakeTheFirstRuleThatMatches) {
  struct Case {
    const char* name;
    bool trigger;
    const char* tag;
    int ignoreModes;  // -1: no IgnoreCollision; 0: for every mode; 1: for another mode only
    bool transparent;
    Class expected;
  };
  // Rows that satisfy several rules pin their order. The trigger row also has the Player tag, an
  // IgnoreCollision and a TransparentCollision, yet reads as Trigger; the row ignored everywhere
  // is transparent too, yet reads as Ignore.
  for (const Case& c : std::vector<Case>{
           {"plain", false, "Untagged", -1, false, Class::Collision},
           {"trigger", true, "Player", 0, true, Class::Trigger},
           {"player tag", false, "Player", -1, false, Class::Ignore},
           {"ignored everywhere", false, "Untagged", 0, true, Class::Ignore},
           {"ignored in another mode", false, "Untagged", 1, false, Class::Collision},
           {"transparent component", false, "Untagged", -1, true, Class::IgnoreTransparent},
           {"transparent tag", false, "CameraTransparent", -1, false, Class::IgnoreTransparent},
       }) {
    GameObject* o = GameObject::Create(c.name);
    o->SetTag(c.tag);
    auto* box = o->AddComponent<BoxCollider>();
    box->SetIsTrigger(c.trigger);
    if (c.ignoreModes >= 0) {
      auto* ignore = o->AddComponent<IgnoreCollision>();
      // Left alone, the component applies in every mode. Listing only Fly limits it to that mode,
      // which is not the current one, so the collider still blocks.
      if (c.ignoreModes == 1) ignore->NeededCameraMods = {Modes::Type::Fly};
    }
    if (c.transparent) o->AddComponent<TransparentCollision>();
    EXPECT_EQ(service_->GetCollisionClass(*box), c.expected) << c.name;
  }
}

TEST_F(CollisionTest, TriggersAndThePlayerDoNotStopTheCameraButGlassFadesAndComesBack) {
  // All three objects lie within the wanted 5 m and none shortens it: the trigger, the player's
  // body and the glass are passed in turn.
  GameObject* trigger = WallAt(-1, "Trigger");
  trigger->GetComponent<BoxCollider>()->SetIsTrigger(true);
  WallAt(-1.5f, "PlayerBody")->SetTag("Player");
  GameObject* glass = WallAt(-2, "Glass");
  glass->SetTag("CameraTransparent");
  auto material = Material::Create("Standard");
  glass->GetComponent<MeshRenderer>()->SetMaterial(material);
  EXPECT_FLOAT_EQ(Algorithm("Simple", {0, 0, 0}, {0, 0, 1}, 5), 5);

  // Reported every frame for a second: it settles at half alpha.
  for (int i = 0; i < 60; ++i) {
    // The cast itself is what reports the glass, so it must be repeated each frame; a frame
    // without a report lets the alpha start back.
    Algorithm("Simple", {0, 0, 0}, {0, 0, 1}, 5);
    tw_.Frames(1);
  }
  EXPECT_NEAR(TransparencyManager::GetAlpha(*glass), 0.5f, 0.01f);
  // Just past the last report it is still faded; then it returns to its own alpha and is let go.
  tw_.Seconds(0.05f);
  EXPECT_LT(TransparencyManager::GetAlpha(*glass), 0.55f);
  tw_.Seconds(2);
  EXPECT_FLOAT_EQ(TransparencyManager::GetAlpha(*glass), 1);
  EXPECT_TRUE(TransparencyManager::Instance().Objects().empty());

  // A single report and five frames leave the glass partly faded. Quitting then has to restore its
  // own alpha at once, with no further frame to do it in.
  Algorithm("Simple", {0, 0, 0}, {0, 0, 1}, 5);
  tw_.Frames(5);
  EXPECT_LT(TransparencyManager::GetAlpha(*glass), 1);
  tw_.world().ApplicationQuit();
  EXPECT_FLOAT_EQ(TransparencyManager::GetAlpha(*glass), 1);
}

}  // namespace
