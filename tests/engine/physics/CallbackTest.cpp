/*
 * Drives a small physics world step by step and checks which collision and trigger callbacks the
 * objects hear, how often and in what order. Recorders append text lines such as
 * "Ball:CollisionEnter:Ground" to one journal per test, so the order across objects can be
 * compared as well. OnEnter changes or throws from inside a callback, to test the dispatch while
 * its pairs are in use. The last groups cover the layer matrix, pairs ignored one by one, compound
 * bodies and sensors. Step counts assume 0.02 s a step, so 50 steps are one second of falling.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "tests/engine/physics/PhysicsTestSupport.h"

using namespace Engine;
using namespace Engine::Testing;

namespace {

// Recorders on different objects share the caller's journal by address, which is what puts their
// lines into one order. The recorder is returned so that a test can read its stored collisions,
// set its label or disable it.
ContactRecorder* Record(GameObject* go, std::vector<std::string>& journal, bool stay = true) {
  auto* r = go->AddComponent<ContactRecorder>();
  r->journal = &journal;
  r->recordStay = stay;
  return r;
}

// Matches whole lines only, so the object, the event and the other side must all agree.
int Count(const std::vector<std::string>& journal, const std::string& entry) {
  return static_cast<int>(std::count(journal.begin(), journal.end(), entry));
}

// The journal without its stay lines, and without repeats in a row.
std::vector<std::string> Outline(const std::vector<std::string>& journal) {
  std::vector<std::string> out;
  for (const std::string& e : journal)
    if (e.find("Stay") == std::string::npos) out.push_back(e);
  return out;
}

// Does something to the other side when a contact or trigger begins.
struct OnEnter : Component {
  // Set after AddComponent and before the first contact; a component left alone destroys the other
  // object.
  enum class Act { Destroy, DestroyImmediate, DisableCollider, Deactivate, Throw } act = Act::Destroy;
  void Do(GameObject* other, Collider* otherCollider) {
    switch (act) {
      case Act::Destroy:
        Engine::Destroy(other);
        break;
      case Act::DestroyImmediate:
        Engine::DestroyImmediate(other);
        break;
      case Act::DisableCollider:
        // Only the collider that was touched is switched off; its object and body stay active.
        otherCollider->SetEnabled(false);
        break;
      case Act::Deactivate:
        other->SetActive(false);
        break;
      case Act::Throw:
        // Leaves the callback by an exception, which the code that dispatches callbacks has to
        // catch and log.
        throw std::runtime_error("handler failed");
    }
  }
  // Both kinds of event end in the same action, so one component serves solid and trigger cases.
  void OnCollisionEnter(const Collision& c) override { Do(c.gameObject(), c.collider()); }
  void OnTriggerEnter(Collider& other) override { Do(other.gameObject(), &other); }
};

}  // namespace

TEST(CollisionCallbacks, EnterStayAndExitFireOnceEachInOrderOnBothSides) {
  PhysicsTestWorld w;
  std::vector<std::string> journal;
  GameObject* ground = MakeGround();
  GameObject* ball = MakeSphere({0, 3, 0}, 0.5f, 1, "Ball");
  Record(ground, journal);
  Record(ball, journal);
  // The ball drops 2.5 m before it touches, about 0.71 s or 36 steps, which leaves some 24 steps
  // of contact for the stays.
  w.Steps(60);
  // Lifts the ball away in one jump, so the contact ends by separation with both objects still
  // alive.
  ball->GetComponent<Rigidbody>()->SetPosition({0, 10, 0});
  w.Steps(2);
  EXPECT_EQ(Outline(journal), (std::vector<std::string>{"Ground:CollisionEnter:Ball", "Ball:CollisionEnter:Ground",
                                                        "Ground:CollisionExit:Ball", "Ball:CollisionExit:Ground"}));
  EXPECT_GT(Count(journal, "Ball:CollisionStay:Ground"), 5);
  // Stays come only between the enter and the exit.
  auto enter = std::find(journal.begin(), journal.end(), "Ball:CollisionEnter:Ground");
  auto exit = std::find(journal.begin(), journal.end(), "Ball:CollisionExit:Ground");
  // The two ranges are the journal before the enter and from the exit on; a stay in either would
  // be out of order.
  EXPECT_EQ(std::count(journal.begin(), enter, "Ball:CollisionStay:Ground"), 0);
  EXPECT_EQ(std::count(exit, journal.end(), "Ball:CollisionStay:Ground"), 0);
}

TEST(CollisionCallbacks, ContactsCarryPointNormalImpulseAndRelativeVelocityFromEachSide) {
  PhysicsTestWorld w;
  std::vector<std::string> journal;
  GameObject* ground = MakeGround();
  GameObject* ball = MakeSphere({0, 3, 0}, 0.5f, 2, "Ball");
  auto* g = Record(ground, journal, false);
  auto* b = Record(ball, journal, false);
  // One second is enough for the impact at about 0.71 s. With stays off, the lists should hold the
  // single enter of each side.
  w.Steps(50);
  ASSERT_EQ(b->collisions.size(), 1u);
  ASSERT_EQ(g->collisions.size(), 1u);
  const Collision& seenByBall = b->collisions[0];
  const Collision& seenByGround = g->collisions[0];
  EXPECT_EQ(seenByBall.collider(), ground->GetComponent<BoxCollider>());
  // The ground has a collider but no body, so the ball's side gets null here and must identify the
  // other side by its collider.
  EXPECT_EQ(seenByBall.rigidbody(), nullptr);
  EXPECT_EQ(seenByGround.rigidbody(), ball->GetComponent<Rigidbody>());
  EXPECT_EQ(seenByGround.transform(), ball->transform());
  ASSERT_GE(seenByBall.ContactCount(), 1);
  ContactPoint p = seenByBall.GetContact(0);
  EXPECT_NEAR(p.point.y, 0, 0.1f);    // it met the ground 0.14 m per step
  EXPECT_NEAR(p.normal.y, 1, 1e-3f);  // from the other side toward this one
  EXPECT_EQ(p.thisCollider, ball->GetComponent<SphereCollider>());
  // The sign is compared exactly: both sides must be given the same contact, turned round, not two
  // separate calculations.
  EXPECT_EQ(seenByGround.GetContact(0).normal.y, -p.normal.y);
  EXPECT_EQ(seenByGround.GetContact(0).thisCollider, ground->GetComponent<BoxCollider>());
  // It fell 2.5 m: about 7 m/s as it met the ground; both sides see the bodies closing in.
  float impactBall = Vector3::Dot(seenByBall.RelativeVelocity(), p.normal);
  float impactGround = Vector3::Dot(seenByGround.RelativeVelocity(), seenByGround.GetContact(0).normal);
  EXPECT_NEAR(impactBall, 7.0f, 0.3f);
  EXPECT_NEAR(impactGround, impactBall, 1e-4f);
  // Stopping 2 kg from 7 m/s takes about 14; the limit of 12 leaves room for the solver.
  EXPECT_GT(seenByBall.Impulse().y, 2 * 6.0f);  // at least stopping 2 kg from 6 m/s
  EXPECT_NEAR(seenByGround.Impulse().y, -seenByBall.Impulse().y, 1e-3f);
  // An index past the end gives an empty contact and a logged error, so a handler can go on.
  EXPECT_EQ(seenByBall.GetContact(99).thisCollider, nullptr);
  EXPECT_TRUE(w.log().Contains(LogLevel::Error, "Collision.GetContact: index 99"));
}

TEST(CollisionCallbacks, ChildCollidersReportToTheirObjectAndTheBodysObject) {
  PhysicsTestWorld w;
  std::vector<std::string> journal;
  MakeGround();
  GameObject* car = GameObject::Create("Car");
  car->transform()->SetPosition({0, 2, 0});
  car->AddComponent<Rigidbody>();
  GameObject* bumper = GameObject::Create("Bumper", car->transform());
  // The collider is on the child and the body on the parent. One touch is reported to both
  // objects, first to the one with the collider.
  bumper->AddComponent<BoxCollider>();
  Record(car, journal, false)->label = "Car";
  Record(bumper, journal, false)->label = "Bumper";
  // The box falls 1.5 m, about 28 steps, and then rests. The rest of the 60 steps would show a
  // second enter if one were sent.
  w.Steps(60);
  EXPECT_EQ(journal, (std::vector<std::string>{"Bumper:CollisionEnter:Ground", "Car:CollisionEnter:Ground"}));
}

TEST(TriggerCallbacks, EnterStayAndExitFireOnceEachForBothSides) {
  PhysicsTestWorld w;
  std::vector<std::string> journal;
  GameObject* zone = MakeBox({0, 0, 0}, {4, 2, 4}, 0, "Zone");
  zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
  GameObject* ball = MakeSphere({0, 3, 0}, 0.5f, 1, "Ball");
  Record(zone, journal);
  Record(ball, journal);
  // There is no ground, so the ball falls right through. It touches the zone with its centre at y
  // = 1.5 and leaves it at y = -1.5, at about steps 28 and 48.
  w.Steps(80);
  EXPECT_EQ(Outline(journal), (std::vector<std::string>{"Zone:TriggerEnter:Ball", "Ball:TriggerEnter:Zone",
                                                        "Zone:TriggerExit:Ball", "Ball:TriggerExit:Zone"}));
  EXPECT_GT(Count(journal, "Zone:TriggerStay:Ball"), 2);
  // Both sides must hear the same number of stays, as each step in the zone is reported to the
  // pair and not to one side.
  EXPECT_EQ(Count(journal, "Zone:TriggerStay:Ball"), Count(journal, "Ball:TriggerStay:Zone"));
}

TEST(TriggerCallbacks, NeedABodyOnOneSideWhichMayBeKinematic) {
  PhysicsTestWorld w;
  std::vector<std::string> journal;
  GameObject* zone = MakeBox({0, 0, 0}, {2, 2, 2}, 0, "Zone");
  zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
  Record(zone, journal);
  // Lies inside the zone from the start. With no body on either side, the overlap must stay
  // silent.
  MakeBox({0, 0, 0}, {1, 1, 1}, 0, "StaticInside");
  GameObject* mover = MakeBox({5, 0, 0}, {1, 1, 1}, 1, "Mover");
  mover->GetComponent<Rigidbody>()->SetIsKinematic(true);
  w.Steps(2);
  EXPECT_TRUE(journal.empty());
  // The mover goes from x = 5 into the zone. Being kinematic, it is moved by the test and not by
  // forces, yet it counts as the body that a trigger needs.
  mover->GetComponent<Rigidbody>()->MovePosition({0, 0, 0});
  w.Steps(2);
  EXPECT_EQ(Outline(journal), (std::vector<std::string>{"Zone:TriggerEnter:Mover"}));
}

TEST(CollisionCallbacks, KinematicAgainstStaticMakesNoContacts) {
  PhysicsTestWorld w;
  std::vector<std::string> journal;
  GameObject* wall = MakeBox({0, 0, 0}, {2, 2, 2}, 0, "Wall");
  Record(wall, journal);
  GameObject* mover = MakeBox({5, 0, 0}, {1, 1, 1}, 1, "Mover");
  mover->GetComponent<Rigidbody>()->SetIsKinematic(true);
  for (int i = 0; i < 20; ++i) {
    // Moves 0.25 m a step from x = 5 to 0. The half widths add up to 1.5, so from the 15th step,
    // at 1.25, the boxes truly overlap and the silence is not due to a gap.
    mover->GetComponent<Rigidbody>()->MovePosition({5 - 0.25f * static_cast<float>(i + 1), 0, 0});
    w.Steps(1);
  }
  EXPECT_TRUE(journal.empty());
}

struct DestroyCase {
  const char* name;
  OnEnter::Act act;
  bool trigger;
};

// Each case runs the one test body below with its own action, once against solid ground and once
// with the ground as a trigger.
class ChangedInsideEnter : public ::testing::TestWithParam<DestroyCase> {};

// The other side is destroyed, switched off or deactivated from inside the enter callback: the side
// that remains hears one enter and then one exit, and nothing breaks.
TEST_P(ChangedInsideEnter, SurvivorHearsOneExitAfterItsEnter) {
  PhysicsTestWorld w;
  std::vector<std::string> journal;
  GameObject* ground = MakeGround();
  if (GetParam().trigger) ground->GetComponent<BoxCollider>()->SetIsTrigger(true);
  // The actor first, the recorder after it, so the recorder is still waiting for its enter when the
  // change happens.
  ground->AddComponent<OnEnter>()->act = GetParam().act;
  Record(ground, journal);
  GameObject* ball = MakeSphere({0, 1, 0}, 0.5f, 1, "Ball");
  Record(ball, journal);
  // The ball falls 0.5 m and touches after about 16 steps. The long rest of the run gives a wrong
  // second enter or a late exit time to appear.
  w.Steps(60);
  std::string kind = GetParam().trigger ? "Trigger" : "Collision";
  std::vector<std::string> outline = Outline(journal);
  int enters = Count(journal, "Ground:" + kind + "Enter:Ball");
  int exits = Count(journal, "Ground:" + kind + "Exit:Ball");
  // The recorder may or may not hear the enter, as the change comes first. What must hold is the
  // pairing: no exit without an enter, and no enter left open.
  EXPECT_LE(enters, 1);
  EXPECT_EQ(exits, enters);
  if (enters == 1) {
    auto e = std::find(journal.begin(), journal.end(), "Ground:" + kind + "Enter:Ball");
    auto x = std::find(journal.begin(), journal.end(), "Ground:" + kind + "Exit:Ball");
    EXPECT_LT(e, x);
  }
  EXPECT_EQ(Count(journal, "Ground:" + kind + "Stay:Ball"), 0);
  // Whatever the ball's side heard, its exits never outnumber its enters.
  EXPECT_LE(Count(journal, "Ball:" + kind + "Exit:Ground"), Count(journal, "Ball:" + kind + "Enter:Ground"));
  // A pair left behind would still refer to the side that was destroyed or switched off.
  EXPECT_EQ(w.physics().ContactPairCount(), 0u);
}

// Four actions, each solid and trigger, give eight cases; Throw has a test of its own. The names
// become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ChangedInsideEnter,
                         ::testing::Values(DestroyCase{"Destroy", OnEnter::Act::Destroy, false},
                                           DestroyCase{"DestroyImmediate", OnEnter::Act::DestroyImmediate, false},
                                           DestroyCase{"DisableCollider", OnEnter::Act::DisableCollider, false},
                                           DestroyCase{"Deactivate", OnEnter::Act::Deactivate, false},
                                           DestroyCase{"TriggerDestroy", OnEnter::Act::Destroy, true},
                                           DestroyCase{"TriggerDestroyImmediate", OnEnter::Act::DestroyImmediate, true},
                                           DestroyCase{"TriggerDisableCollider", OnEnter::Act::DisableCollider, true},
                                           DestroyCase{"TriggerDeactivate", OnEnter::Act::Deactivate, true}),
                         [](const ::testing::TestParamInfo<DestroyCase>& p) { return std::string(p.param.name); });

TEST(CollisionCallbacks, DestroyedOnEnterTheRecorderStillHearsBothInOrder) {
  PhysicsTestWorld w;
  std::vector<std::string> journal;
  GameObject* ground = MakeGround();
  Record(ground, journal);  // the recorder first this time: it hears the enter before the destroy
  // The ball is destroyed at once, while the pair is still being reported. The exit must still
  // reach the ground and must name the ball.
  ground->AddComponent<OnEnter>()->act = OnEnter::Act::DestroyImmediate;
  MakeSphere({0, 1, 0}, 0.5f, 1, "Ball");
  w.Steps(30);
  EXPECT_EQ(journal, (std::vector<std::string>{"Ground:CollisionEnter:Ball", "Ground:CollisionExit:Ball"}));
}

TEST(CollisionCallbacks, DisabledColliderReportsExitToBothSidesAndReentersWhenBack) {
  PhysicsTestWorld w;
  std::vector<std::string> journal;
  GameObject* ground = MakeGround();
  GameObject* ball = MakeSphere({0, 0.5f, 0}, 0.5f, 1, "Ball");
  // Holds the ball where it touches the ground. Free to move, it would start to fall while its
  // collider is off, and the return would no longer test the same contact.
  ball->GetComponent<Rigidbody>()->SetConstraints(RigidbodyConstraints::FreezePosition);
  Record(ground, journal, false);
  Record(ball, journal, false);
  w.Steps(3);
  ball->GetComponent<SphereCollider>()->SetEnabled(false);
  w.Steps(3);
  // Switching the collider back on without moving anything must count as a new contact, so the
  // enter is sent again.
  ball->GetComponent<SphereCollider>()->SetEnabled(true);
  w.Steps(3);
  EXPECT_EQ(journal, (std::vector<std::string>{"Ground:CollisionEnter:Ball", "Ball:CollisionEnter:Ground",
                                               "Ground:CollisionExit:Ball", "Ball:CollisionExit:Ground",
                                               "Ground:CollisionEnter:Ball", "Ball:CollisionEnter:Ground"}));
}

TEST(CollisionCallbacks, AHandlerThatThrowsIsLoggedAndOthersStillHear) {
  PhysicsTestWorld w;
  std::vector<std::string> journal;
  GameObject* ground = MakeGround();
  ground->AddComponent<OnEnter>()->act = OnEnter::Act::Throw;
  Record(ground, journal, false);
  MakeSphere({0, 1, 0}, 0.5f, 1, "Ball");
  w.Steps(30);
  // The recorder comes after the component that throws, so its line shows that the exception ended
  // that one handler and not the whole dispatch.
  EXPECT_EQ(journal, (std::vector<std::string>{"Ground:CollisionEnter:Ball"}));
  EXPECT_TRUE(w.log().Contains(LogLevel::Error, "OnCollisionEnter on 'Ground': handler failed"));
}

TEST(CollisionCallbacks, RestingPairsGoQuietWithoutAnExit) {
  PhysicsTestWorld w;
  std::vector<std::string> journal;
  MakeGround();
  GameObject* crate = MakeBox({0, 0.5f, 0}, {1, 1, 1}, 1, "Crate");
  Record(crate, journal);
  w.Steps(200);
  // The quiet below counts only if the body really sleeps; without this check, a crate still awake
  // would blur the reason for a failure.
  ASSERT_TRUE(crate->GetComponent<Rigidbody>()->IsSleeping());
  std::size_t before = journal.size();
  w.Steps(20);
  // A sleeping pair sends no stays and no exit, yet it is still counted as touching. Code that
  // took a missing stay for a separation would break this.
  EXPECT_EQ(journal.size(), before);
  EXPECT_EQ(Count(journal, "Crate:CollisionExit:Ground"), 0);
  EXPECT_EQ(w.physics().ContactPairCount(), 1u);
}

TEST(LayerMatrix, IgnoredLayersAndPairsPassThroughEachOther) {
  PhysicsTestWorld w;
  std::vector<std::string> journal;
  GameObject* ground = MakeGround();
  ground->SetLayer(9);
  GameObject* ball = MakeSphere({0, 1, 0}, 0.5f, 1, "Ball");
  ball->SetLayer(8);
  Record(ball, journal);
  Physics::IgnoreLayerCollision(8, 9);
  // Set as (8, 9) and asked as (9, 8): the matrix is symmetric, whichever layer is named first.
  // The pair (8, 8) shows that other entries are left alone.
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 8));
  EXPECT_FALSE(w.physics().LayerCollisionMask(8).Contains(9));
  w.Steps(40);
  // In 40 steps a free fall covers about 3.1 m, which takes the ball from y = 1 to about -2.1,
  // well below the surface.
  EXPECT_LT(ball->transform()->Position().y, 0);
  EXPECT_TRUE(journal.empty());
  // Queries do not follow the matrix, only their mask.
  EXPECT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::Down(), Physics::Infinity, LayerMask::Of(9)));

  // The layers collide again, so in the next drop only the ignored pair of colliders can let the
  // ball through.
  Physics::IgnoreLayerCollision(8, 9, false);
  auto* rb = ball->GetComponent<Rigidbody>();
  rb->SetPosition({0, 1, 0});
  // The position alone is not enough: the ball would keep the speed of the last fall and start the
  // next drop with it.
  rb->SetVelocity({});
  Physics::IgnoreCollision(ball->GetComponent<SphereCollider>(), ground->GetComponent<BoxCollider>());
  EXPECT_TRUE(Physics::GetIgnoreCollision(ground->GetComponent<BoxCollider>(), ball->GetComponent<SphereCollider>()));
  w.Steps(40);
  EXPECT_LT(ball->transform()->Position().y, 0);

  Physics::IgnoreCollision(ball->GetComponent<SphereCollider>(), ground->GetComponent<BoxCollider>(), false);
  rb->SetPosition({0, 1, 0});
  rb->SetVelocity({});
  w.Steps(40);
  EXPECT_NEAR(ball->transform()->Position().y, 0.5f, 0.02f);
  // The journal covers all three drops, so one enter in total also proves that the two ignored
  // ones reported nothing.
  EXPECT_EQ(Count(journal, "Ball:CollisionEnter:Ground"), 1);
}

TEST(LayerMatrix, CompoundPartsFollowTheMatrixOneByOne) {
  PhysicsTestWorld w;
  MakeGround()->SetLayer(9);
  GameObject* root = GameObject::Create("Body");
  root->transform()->SetPosition({0, 2, 0});
  root->AddComponent<Rigidbody>();
  GameObject* ghost = GameObject::Create("Ghost", root->transform());
  ghost->SetLayer(8);
  ghost->AddComponent<BoxCollider>()->SetSize({1, 3, 1});  // reaches lowest
  GameObject* solid = GameObject::Create("Solid", root->transform());
  // The ghost reaches 1.5 below the root and this box only 0.5. If the ghost held the body upright
  // on the ground, this box would hang at y = 1.5 and not rest at 0.5.
  solid->transform()->SetLocalPosition({2, 0, 0});
  solid->AddComponent<BoxCollider>();
  Physics::IgnoreLayerCollision(8, 9);
  w.Steps(120);
  // The body rests on its layer-0 part; the taller layer-8 part sinks into the ground.
  EXPECT_NEAR(solid->transform()->Position().y, 0.5f, 0.05f);
}

TEST(CollisionCallbacks, ACapsuleResizedEveryStepKeepsItsContact) {
  PhysicsTestWorld w;
  std::vector<std::string> journal;
  MakeGround();
  GameObject* hero = GameObject::Create("Hero");
  hero->transform()->SetPosition({0, 0.05f, 0});
  auto* capsule = hero->AddComponent<CapsuleCollider>();
  capsule->SetRadius(0.3f);
  capsule->SetHeight(1.8f);
  // A centre at half the height puts the capsule's lowest point at the object's origin, so the
  // object's y can be read as the height of the feet.
  capsule->SetCenter({0, 0.9f, 0});
  auto* rb = hero->AddComponent<Rigidbody>();
  rb->SetMass(70);
  // Rotation about x and z is locked so that the capsule cannot tip over; turning about y stays
  // free.
  rb->SetConstraints(RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ);
  Record(hero, journal, false);
  w.Steps(30);
  // Crouching: the capsule shrinks toward 0.6 of its height, its centre following, as a character
  // controller does it, a little each step.
  for (int i = 0; i < 40; ++i) {
    // The last pass, i = 39, gives 1.8 - 0.702 = 1.098, about 0.61 of the full height.
    float h = 1.8f - 0.018f * static_cast<float>(i);
    capsule->SetHeight(h);
    // Must follow the height at each change. With the old centre, a shorter capsule would lift off
    // the ground and lose the contact.
    capsule->SetCenter({0, h * 0.5f, 0});
    // Only the sideways speed is forced. The vertical speed is handed back as it was, so gravity
    // and the ground still decide it.
    rb->SetVelocity({1, rb->Velocity().y, 0});
    w.Steps(1);
  }
  // A resize that dropped and remade the contact would show here as extra exits and enters.
  EXPECT_EQ(journal, (std::vector<std::string>{"Hero:CollisionEnter:Ground"}));
  EXPECT_NEAR(hero->transform()->Position().y, 0, 0.02f);
  // 40 steps at 1 m/s make 0.8 m; the lower limit allows for friction.
  EXPECT_GT(hero->transform()->Position().x, 0.6f);
}

TEST(TriggerCallbacks, ATriggerOnAMovingBodySensesStaticThingsAndTellsTheBody) {
  PhysicsTestWorld w;
  std::vector<std::string> journal;
  MakeGround();
  MakeBox({0, 0.5f, 8}, {1, 1, 1}, 0, "Cone");
  GameObject* car = MakeBox({0, 0.5f, 0}, {1.8f, 1, 4}, 1000, "Car");
  car->GetComponent<Rigidbody>()->SetConstraints(RigidbodyConstraints::FreezeRotation);
  GameObject* driver = GameObject::Create("Driver", car->transform());
  auto* sensor = driver->AddComponent<BoxCollider>();
  sensor->SetIsTrigger(true);
  sensor->SetSize({1.5f, 0.5f, 2});
  // The car reaches 2 m forward and the sensor covers 2 to 4 m. It spans y from 0.25 to 0.75, so
  // it clears the ground while the car rests.
  sensor->SetCenter({0, 0, 3});
  Record(driver, journal, false);
  Record(car, journal, false);
  // The car also records its own collision with the ground, so only the trigger lines are picked
  // out for comparison.
  auto triggers = [&journal] {
    std::vector<std::string> out;
    for (const std::string& e : journal)
      if (e.find("Trigger") != std::string::npos) out.push_back(e);
    return out;
  };
  w.Steps(5);
  // The driver has no body of its own; its collider belongs to the body of the parent, and so the
  // car hears the trigger too.
  EXPECT_EQ(sensor->attachedRigidbody(), car->GetComponent<Rigidbody>());
  EXPECT_TRUE(triggers().empty());  // neither its own car nor the ground under it
  for (int i = 0; i < 55; ++i) {
    // The speed is set again before each step, since friction would slow the car. 55 steps at 0.08
    // m make 4.4 m: the sensor's front reaches 8.4, past the cone's near face at 7.5, while the
    // bumper stops at 6.4.
    car->GetComponent<Rigidbody>()->SetVelocity({0, 0, 4});
    w.Steps(1);
  }
  // The sensor, 1 m ahead of the bumper, reaches the cone first; the car has not touched it.
  EXPECT_EQ(triggers(), (std::vector<std::string>{"Driver:TriggerEnter:Cone", "Car:TriggerEnter:Cone"}));
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "Car:CollisionEnter:Cone"), 0);
}

TEST(CollisionCallbacks, DisabledComponentsHearThemToo) {
  PhysicsTestWorld w;
  std::vector<std::string> journal;
  MakeGround();
  GameObject* ball = MakeSphere({0, 1, 0}, 0.5f, 1, "Ball");
  // Only the recorder is disabled, not the ball or its collider, so the contact itself happens as
  // usual. Handlers that should be silent while disabled have to check that themselves.
  Record(ball, journal, false)->SetEnabled(false);
  w.Steps(30);
  EXPECT_EQ(journal, (std::vector<std::string>{"Ball:CollisionEnter:Ground"}));
}
