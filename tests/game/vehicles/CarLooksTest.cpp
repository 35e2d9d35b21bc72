/*
 * Checks what a car looks like: that its body pieces, glass, lamps and wheels exist with sensible
 * meshes and materials, and that the wheel looks follow the simulated wheels. The first test walks
 * the object tree by name, for the body, the driven wheels and the parked model, and then enters
 * the car to reach the doors and brake lights. The second drives and steers, comparing each look
 * with the pose its WheelCollider reports. The small helpers above the tests turn a named piece
 * into its mesh, material or paint membership.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "game/vehicles/controllers/CarController.h"
#include "game/vehicles/controllers/VehicleSpecific.h"
#include "tests/game/vehicles/VehicleTestSupport.h"

using namespace Engine;
using namespace Game::Vehicle;
using namespace Game::Vehicle::Testing;

namespace {

// The driven wheels and the parked model share these names. The sixth letter, F or R, tells front
// from rear and is used for that below.
const char* const kWheelNames[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};

// The strongest channel, so an upper bound on it limits all three, while a lower bound asks for
// just one bright channel.
float Brightest(Color c) { return std::max({c.r, c.g, c.b}); }

// Returns null for a missing transform or filter, so a lost piece shows up as a failed check and
// not a crash. The pointer is borrowed; the filter's mesh has to outlive its use.
const Mesh* MeshOf(const Transform* t) {
  const auto* filter = t ? t->GetComponent<MeshFilter>() : nullptr;
  return filter ? filter->sharedMesh().get() : nullptr;
}

const Material* MaterialOf(const Transform* t) {
  const auto* renderer = t ? t->GetComponent<MeshRenderer>() : nullptr;
  return renderer ? renderer->sharedMaterial().get() : nullptr;
}

// Compares renderer identity, not colour: a piece belongs to the paint if it is listed in
// BodyRenderers, the list that ChangeBodyColor is given.
bool Painted(DrivableCar* car, const Transform* piece) {
  const auto* renderer = piece->GetComponent<Renderer>();
  return std::any_of(car->BodyRenderers.begin(), car->BodyRenderers.end(),
                     [&](const auto& r) { return r.Get() == renderer; });
}

// The tyre and the rim of a wheel's look lie on their side: their length (the cylinder's y) runs
// along the car's axle.
void ExpectOnItsSide(const Transform* look, const Transform* car) {
  for (const char* part : {"Tyre", "Rim"}) {
    SCOPED_TRACE(part);
    const Transform* t = look->Find(part);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(MeshOf(t), nullptr);
    EXPECT_GT(MeshOf(t)->TriangleCount(), 0);
    // The absolute value accepts a cylinder pointing to either side; 1 means parallel to the axle.
    EXPECT_NEAR(std::abs(Vector3::Dot(t->Up(), car->Right())), 1, 1e-3f);
  }
  // Reached once both parts were found, since a failed ASSERT above leaves this function. It does
  // not stop the calling test.
  EXPECT_LT(look->Find("Rim")->LocalScale().x, look->Find("Tyre")->LocalScale().x);
}

}  // namespace

TEST(CarLooks, TheBodyHasAPaintedHullAndCabinGlassLampsBumpersAndFourWheelsWithNoColliderAmongThem) {
  VehicleWorld w;
  DrivableCar* car = w.LendCar();
  w.Steps(2);
  const Transform* body = car->transform()->Find("BodyLook");
  ASSERT_NE(body, nullptr);
  // Must hold before the next line, where a -1 cast to size_t would become a huge index.
  ASSERT_GE(car->bodyMaterialIndex, 0);
  const Color paint = car->BodyMaterials.at(static_cast<std::size_t>(car->bodyMaterialIndex))->color();
  enum class Kind { Paint, Glass, Lamp, Trim };
  const struct {
    const char* name;
    Kind kind;
  } pieces[] = {{"Hull", Kind::Paint},         {"Sills", Kind::Paint},      {"Cabin", Kind::Paint},
                {"Windscreen", Kind::Glass},   {"RearWindow", Kind::Glass}, {"SideWindowsL", Kind::Glass},
                {"SideWindowsR", Kind::Glass}, {"HeadlightL", Kind::Lamp},  {"HeadlightR", Kind::Lamp},
                {"TailLightL", Kind::Lamp},    {"TailLightR", Kind::Lamp},  {"FrontBumper", Kind::Trim},
                {"RearBumper", Kind::Trim},    {"Grille", Kind::Trim}};
  for (const auto& p : pieces) {
    SCOPED_TRACE(p.name);
    const Transform* t = body->Find(p.name);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(MeshOf(t), nullptr);
    EXPECT_GT(MeshOf(t)->TriangleCount(), 0);
    const Material* m = MaterialOf(t);
    ASSERT_NE(m, nullptr);
    const float glow = Brightest(m->GetColor("_EmissionColor"));
    // Checked both ways: painted pieces must be listed, and glass, lamps and trim must not be, or
    // a repaint would cover them.
    EXPECT_EQ(Painted(car, t), p.kind == Kind::Paint);
    switch (p.kind) {
      case Kind::Paint:
        EXPECT_FLOAT_EQ(m->color().r, paint.r);
        EXPECT_FLOAT_EQ(m->color().g, paint.g);
        EXPECT_FLOAT_EQ(m->color().b, paint.b);
        break;
      case Kind::Glass:
        EXPECT_LT(Brightest(m->color()), 0.15f);
        EXPECT_EQ(glow, 0);
        break;
      case Kind::Lamp:
        EXPECT_GT(glow, 0.3f);
        break;
      case Kind::Trim:
        EXPECT_LT(Brightest(m->color()), 0.2f);
        EXPECT_EQ(glow, 0);
        break;
    }
  }
  // The headlights at the front and the tail lights at the back, beyond the hull.
  EXPECT_GT(body->Find("HeadlightL")->LocalPosition().z, body->Find("Hull")->LocalScale().z * 0.5f);
  // Both values are local to BodyLook, so where the car stands does not matter.
  EXPECT_LT(body->Find("TailLightR")->LocalPosition().z, -body->Find("Hull")->LocalScale().z * 0.5f);

  // The cabin's and the windows' faces look out of the cabin, each pane the way of its face.
  const Mesh* cabin = MeshOf(body->Find("Cabin"));
  // The panes' vertices are compared with this point as they are, with no transform between, so
  // the cabin and window meshes have to share one local space.
  const Vector3 middle = cabin->bounds().center;
  const struct {
    const char* name;
    // A zero vector, as for the cabin, skips the direction check, because its faces look several
    // ways.
    Vector3 facing;
  } faces[] = {{"Cabin", {}},
               {"Windscreen", {0, 1, 1}},
               {"RearWindow", {0, 1, -1}},
               {"SideWindowsL", {-1, 0, 0}},
               {"SideWindowsR", {1, 0, 0}}};
  for (const auto& f : faces) {
    SCOPED_TRACE(f.name);
    const Mesh* mesh = MeshOf(body->Find(f.name));
    const auto& v = mesh->Vertices();
    const auto& tri = mesh->Triangles();
    for (std::size_t i = 0; i + 2 < tri.size(); i += 3) {
      const Vector3 a = v[static_cast<std::size_t>(tri[i])], b = v[static_cast<std::size_t>(tri[i + 1])],
                    c = v[static_cast<std::size_t>(tri[i + 2])];
      // Wound clockwise seen from the front, as the engine's meshes are.
      const Vector3 normal = Vector3::Cross(b - a, c - a);
      // The vector from the cabin's middle to the triangle's centre points outwards, so a positive
      // product means the face does too. A flipped winding turns the sign.
      EXPECT_GT(Vector3::Dot(normal, (a + b + c) / 3 - middle), 0) << "triangle " << i / 3;
      // Above 0.5 means within 60 degrees of the given direction, which leaves room for the slope
      // of the screens.
      if (f.facing != Vector3{}) {
        EXPECT_GT(Vector3::Dot(normal.Normalized(), f.facing.Normalized()), 0.5f);
      }
    }
  }

  // Four wheel looks for the drive and four for the parked car, none of them touching the physics.
  for (const char* name : kWheelNames) {
    SCOPED_TRACE(name);
    const Transform* wheel = car->Wheels->transform()->Find(name);
    ASSERT_NE(wheel, nullptr);
    const Transform* driven = wheel->Find("WheelLook");
    ASSERT_NE(driven, nullptr);
    ExpectOnItsSide(driven, car->transform());
    const Transform* parked = car->SimpleModel->transform()->Find(name);
    ASSERT_NE(parked, nullptr);
    ExpectOnItsSide(parked, car->transform());
    // Where the wheel stands, on the ground the parked car stands on.
    EXPECT_NEAR(parked->LocalPosition().x, wheel->LocalPosition().x, 1e-4f);
    EXPECT_NEAR(parked->LocalPosition().z, wheel->LocalPosition().z, 1e-4f);
    // A centre one radius up puts the bottom of the tyre at the model's zero height.
    EXPECT_NEAR(parked->LocalPosition().y, wheel->GetComponent<WheelCollider>()->Radius(), 1e-4f);
  }
  // Passing true includes inactive objects, so a collider on a hidden look is found as well.
  for (const Transform* looks : {body, static_cast<const Transform*>(car->SimpleModel->transform())})
    EXPECT_TRUE(looks->GetComponentsInChildren<Collider>(true).empty());
  // The search starts at WheelLook because the wheel above it carries the WheelCollider, which
  // belongs there.
  for (const char* name : kWheelNames)
    EXPECT_TRUE(
        car->Wheels->transform()->Find(name)->Find("WheelLook")->GetComponentsInChildren<Collider>(true).empty());

  // Lent with the controller, the doors take the body's paint and the brake lights glow.
  w.hub->InstantEnterVehicle(car);
  // Entering comes last, after the checks on the body and the parked model; the interior with its
  // doors is reached through the controller.
  auto* controller = dynamic_cast<CarController*>(car->controller.Get());
  ASSERT_NE(controller, nullptr);
  const CarSpecific* interior = controller->carSpecific.Get();
  ASSERT_NE(interior, nullptr);
  ASSERT_EQ(interior->BodyRenderers.size(), 2u);
  for (const auto& door : interior->BodyRenderers) {
    ASSERT_TRUE(door);
    EXPECT_FLOAT_EQ(door->sharedMaterial()->color().r, paint.r);
    EXPECT_FLOAT_EQ(door->sharedMaterial()->color().b, paint.b);
  }
  ASSERT_EQ(interior->Taillights.size(), 2u);
  for (const auto& light : interior->Taillights)
    EXPECT_GT(Brightest(MaterialOf(light->transform()->Find("Lamp"))->GetColor("_EmissionColor")), 0.5f);
}

TEST(CarLooks, TheWheelLooksRollWithTheWheelsAndTheFrontOnesSteerWithTheInput) {
  VehicleWorld w;
  DrivableCar* car = w.LendCar();
  w.Steps(5);
  w.hub->InstantEnterVehicle(car);
  ASSERT_TRUE(w.hub->inVehicle);
  w.Steps(10);
  struct WheelAndLook {
    const WheelCollider* wheel;
    const Transform* look;
    bool front;
  };
  std::vector<WheelAndLook> wheels;
  for (const char* name : kWheelNames) {
    const Transform* t = car->Wheels->transform()->Find(name);
    ASSERT_NE(t, nullptr);
    wheels.push_back({t->GetComponent<WheelCollider>(), t->Find("WheelLook"), name[5] == 'F'});
    ASSERT_NE(wheels.back().look, nullptr);
  }
  const Transform* body = car->transform();
  // Compares position to a millimetre and rotation to half a degree. It is run at rest, after
  // rolling and after each steering input.
  auto expectOnTheirWheels = [&] {
    for (const auto& wl : wheels) {
      Vector3 at;
      Quaternion turned;
      wl.wheel->GetWorldPose(at, turned);
      EXPECT_LT(Vector3::Distance(wl.look->Position(), at), 1e-3f);
      EXPECT_LT(Quaternion::Angle(wl.look->Rotation(), turned), 0.5f);
    }
  };
  expectOnTheirWheels();

  // Coasting at 20 km/h, each look turns forward (its top toward the nose) by the distance over the
  // wheel's radius.
  Rigidbody* rb = car->GetMainRigidbody();
  rb->SetVelocity(body->Forward() * (20 / 3.6f));
  // These steps come before the counting starts, giving the wheels time to take up the speed of
  // the ground.
  w.Steps(5);
  const float radius = wheels.front().wheel->Radius();
  std::vector<float> rolled(wheels.size(), 0);
  // The angle lies between -180 and 180 and jumps at the ends, so the loop adds up small
  // differences instead of subtracting the first reading from the last.
  auto roll = [&](const Transform* look) { return Vector3::SignedAngle(body->Up(), look->Up(), body->Right()); };
  std::vector<float> last;
  for (const auto& wl : wheels) last.push_back(roll(wl.look));
  float travelled = 0;
  for (int frame = 0; frame < 25; ++frame) {
    const Vector3 from = body->Position();
    w.Steps(1);
    // Projected on the nose, so bobbing on the springs does not count as distance.
    travelled += Vector3::Dot(body->Position() - from, body->Forward());
    for (std::size_t i = 0; i < wheels.size(); ++i) {
      const float now = roll(wheels[i].look);
      // Right as long as a wheel turns less than half a turn per step. At 5.56 m/s a step covers
      // 0.11 m, which would take a radius under 4 cm to break.
      rolled[i] += Mathf::DeltaAngle(last[i], now);
      last[i] = now;
    }
  }
  // Without any loss 25 steps would cover about 2.8 m. The floor keeps the expected angle, and the
  // tolerance taken from it, from shrinking to nothing.
  ASSERT_GT(travelled, 2);
  // Distance over radius is the angle in radians. With a radius of 0.35, for example, 2.5 m gives
  // 7.14 rad or 409 degrees, more than a full turn.
  const float expected = travelled / radius * Mathf::Rad2Deg;
  for (float r : rolled) EXPECT_NEAR(r, expected, 0.1f * expected);
  expectOnTheirWheels();

  // Steered, the front looks turn their axle by the steer angle; the rear ones stay square.
  for (const float input : {1.0f, -1.0f, 0.0f}) {
    SCOPED_TRACE(input);
    w.Steer(input);
    w.Steps(2);
    for (const auto& wl : wheels) {
      // Measured on the look's right axis, the axle, which rolling leaves in place, so steering is
      // read apart from the roll.
      const float steer = Vector3::SignedAngle(body->Right(), wl.look->Right(), body->Up());
      // Rear looks must read 0 for all three inputs. Ending on input 0 also shows the front ones
      // coming back to straight.
      EXPECT_NEAR(steer, wl.front ? input * CarController::SteerMaxAngle : 0, 0.5f);
    }
    expectOnTheirWheels();
  }
}
