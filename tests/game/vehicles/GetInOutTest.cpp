/*
 * Exercises how a car borrows a controller and an interior when the player gets in, and gives them
 * back after the player gets out. The tests lend a car from a VehicleWorld, step the simulation,
 * enter or leave through the hub, then read the car's state and the log. During a ride the wheels
 * replace the simple model and the substrate collider. On exit the controller moves from
 * controller to oldController and stays there for the interior's GetOutAnimationTime, so the waits
 * are step counts worked out from that time and kStep.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/WheelCollider.h"
#include "game/camera/collision/ViewCollision.h"
#include "game/vehicles/VehicleStatus.h"
#include "game/vehicles/controllers/CarController.h"
#include "game/vehicles/controllers/VehicleSpecific.h"
#include "tests/game/vehicles/VehicleTestSupport.h"

using namespace Engine;
using namespace Game::Vehicle;
using namespace Game::Vehicle::Testing;
using Game::Character::Faction;

TEST(GetInOut, TheControllerIsLentForTheDriveAndReturnedAfterTheDoorAnimation) {
  VehicleWorld w;
  DrivableCar* car = w.LendCar();
  w.Steps(2);
  // The idle look is asserted before entry, so that the swap checked afterwards is a real change
  // and not the state the car started in.
  ASSERT_TRUE(car->SimpleModel->ActiveSelf());
  ASSERT_TRUE(car->VehicleSubstrateColider->ActiveSelf());
  ASSERT_FALSE(car->Wheels->ActiveSelf());

  w.hub->InstantEnterVehicle(car);
  ASSERT_TRUE(w.hub->inVehicle);
  auto* controller = dynamic_cast<CarController*>(car->controller.Get());
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->transform()->Parent(), car->transform());
  EXPECT_TRUE(controller->IsInitialized);
  EXPECT_NE(controller->VehicleSpecific.Get(), nullptr);
  EXPECT_FALSE(car->SimpleModel->ActiveSelf());
  EXPECT_FALSE(car->VehicleSubstrateColider->ActiveSelf());
  EXPECT_TRUE(car->Wheels->ActiveSelf());
  EXPECT_EQ(car->GetVehicleStatus()->Faction, Faction::Player);
  EXPECT_NE(car->GetVehicleStatus()->GetComponent<Game::Character::IgnoreCollision>(), nullptr);
  EXPECT_TRUE(w.log().Contains("GameEventManager: GetIntoVehicleEvent 'Car(Clone)'"));
  // Seated: a child of the car with its own step at rest.
  EXPECT_EQ(w.hero->transform()->Parent(), car->transform());
  EXPECT_FALSE(w.player->Enabled());

  w.Steps(10);
  w.hub->InstantExitVehicle();
  EXPECT_EQ(car->controller.Get(), nullptr);
  // The exit clears controller at once but keeps the same object in oldController, so the car can
  // still finish its door animation with it.
  EXPECT_EQ(car->oldController.Get(), controller);
  EXPECT_EQ(car->GetVehicleStatus()->Faction, Faction::NoneFaction);
  EXPECT_EQ(car->CurrentDriver.Get(), nullptr);
  EXPECT_EQ(w.hero->transform()->Parent(), nullptr);
  EXPECT_TRUE(w.player->Enabled());
  EXPECT_FALSE(w.log().Contains("GetOutVehicleEvent"));
  // The interior's door animation runs for its get-out time before the controller goes back.
  const float getOut = dynamic_cast<CarSpecific*>(car->VehicleSpecificPrefab.Get())->GetOutAnimationTime;
  // Two steps short of the animation time the controller must still be held, and four steps later
  // it must be gone. If getOut / kStep were 50, the two checks would fall at steps 48 and 52.
  w.Steps(static_cast<int>(getOut / kStep) - 2);
  EXPECT_EQ(car->oldController.Get(), controller);
  EXPECT_TRUE(car->Wheels->ActiveSelf());
  w.Steps(4);
  EXPECT_EQ(car->oldController.Get(), nullptr);
  // Giving the controller back also resets it: it is uninitialised, inactive and without an
  // interior, so the next car does not inherit this one's.
  EXPECT_FALSE(controller->IsInitialized);
  EXPECT_FALSE(controller->gameObject()->ActiveInHierarchy());
  EXPECT_EQ(controller->VehicleSpecific.Get(), nullptr);
  EXPECT_TRUE(car->SimpleModel->ActiveSelf());
  EXPECT_TRUE(car->VehicleSubstrateColider->ActiveSelf());
  EXPECT_FALSE(car->Wheels->ActiveSelf());
  EXPECT_TRUE(w.log().Contains("GameEventManager: GetOutVehicleEvent 'Car(Clone)'"));
  EXPECT_EQ(car->GetVehicleStatus()->GetComponent<Game::Character::IgnoreCollision>(), nullptr);
}

TEST(GetInOut, EntryWaitsForTheDoorLockToClearAtHalfTheGetOutTime) {
  VehicleWorld w;
  DrivableCar* car = w.LendCar();
  w.Steps(2);
  car->OpenVehicleDoor(VehicleDoor::LeftDoor, true);
  ASSERT_NE(car->vehicleSpecific.Get(), nullptr);
  EXPECT_TRUE(car->whileDoorOpenLock);
  EXPECT_FALSE(car->SimpleModel->ActiveSelf());
  EXPECT_FALSE(car->IsAbleToEnter());
  const float getOut = dynamic_cast<CarSpecific*>(car->VehicleSpecificPrefab.Get())->GetOutAnimationTime;
  // The cast truncates, so two extra steps put this check past the halfway point while the
  // interior is still out. The same wait again passes the full time: with 50 steps in all, the
  // checks fall at 27 and 54.
  w.Steps(static_cast<int>(getOut * 0.5f / kStep) + 2);
  EXPECT_FALSE(car->whileDoorOpenLock);
  EXPECT_NE(car->vehicleSpecific.Get(), nullptr);
  w.Steps(static_cast<int>(getOut * 0.5f / kStep) + 2);
  EXPECT_EQ(car->vehicleSpecific.Get(), nullptr);
  EXPECT_TRUE(w.log().Contains("Returing to pool"));
  EXPECT_TRUE(car->SimpleModel->ActiveSelf());
  EXPECT_TRUE(car->IsAbleToEnter());
}

TEST(GetInOut, ABodyWithoutAControllerTemplateCannotBeDriven) {
  VehicleWorld w;
  DrivableCar* car = w.LendCar();
  // The template is removed after the car was lent, so Init has to run again to meet the empty
  // reference. Drive then has nothing to borrow and leaves controller null.
  car->VehicleControllerPrefab.Reset();
  car->Init();
  EXPECT_TRUE(w.log().Contains(LogLevel::Error, "Car(Clone) DrivableVehicle is missing VehicleControllerPrefab"));
  car->Drive(w.driver);
  EXPECT_EQ(car->controller.Get(), nullptr);
}

TEST(GetInOut, AnInteriorThatIsNoCarInteriorLeavesTheEngineSilent) {
  VehicleWorld w;
  DrivableCar* car = w.LendCar();
  GameObject* plain = GameObject::Create("PlainInterior");
  // A bare VehicleSpecific replaces the car interior before entry. The controller still
  // initialises, but its carSpecific stays null and the engine source gets no clip.
  car->VehicleSpecificPrefab = plain->AddComponent<VehicleSpecific>();
  w.Steps(1);
  w.hub->InstantEnterVehicle(car);
  ASSERT_TRUE(w.hub->inVehicle);
  auto* controller = dynamic_cast<CarController*>(car->controller.Get());
  ASSERT_NE(controller, nullptr);
  EXPECT_TRUE(controller->IsInitialized);
  EXPECT_EQ(controller->carSpecific.Get(), nullptr);
  EXPECT_EQ(controller->EngineAudioSource->Clip(), nullptr);
  EXPECT_FALSE(controller->EngineAudioSource->IsPlaying());
  // Without a car interior there is no door animation: the controller goes back at once.
  w.hub->InstantExitVehicle();
  EXPECT_EQ(car->oldController.Get(), nullptr);
}

TEST(GetInOut, AControllerLentAgainStartsFromRestAsANewOneDid) {
  VehicleWorld w;
  DrivableCar* parked = w.LendCar({30, 0.05f, 0});
  DrivableCar* fast = w.LendCar();
  w.Steps(5);
  const float getOut = dynamic_cast<CarSpecific*>(parked->VehicleSpecificPrefab.Get())->GetOutAnimationTime;
  // Waits five steps beyond the animation time, so the controller is back before the next car asks
  // for one.
  auto returned = [&] { w.Steps(static_cast<int>(getOut / kStep) + 5); };
  // What a new controller shows in a car entered at rest, after a moment without throttle.
  struct AtRest {
    int gear;
    float gearEffect, averageSpeed, pitch;
    std::string clip;
  };
  auto atRest = [&](CarController* c) {
    w.Steps(10);
    // The values are copied out, the clip as its name, because later rides change them on this
    // same controller.
    const AudioClip* clip = c->EngineAudioSource->Clip().get();
    return AtRest{c->currGear, c->gearEffect, c->averageSpeed, c->EngineAudioSource->Pitch(), clip ? clip->Name() : ""};
  };
  w.hub->InstantEnterVehicle(parked);
  auto* controller = dynamic_cast<CarController*>(parked->controller.Get());
  ASSERT_NE(controller, nullptr);
  const AtRest fresh = atRest(controller);
  ASSERT_EQ(fresh.clip, "car_engine_low");
  w.hub->InstantExitVehicle();
  returned();

  // A fast drive in the other car, left in a high gear with the engine's high clip.
  w.hub->InstantEnterVehicle(fast);
  // The same pointer shows that the controller was reused. With a different one, the comparison at
  // the end would say nothing about leftovers.
  ASSERT_EQ(fast->controller.Get(), controller);
  w.Throttle(1);
  for (int i = 0; i < 400; ++i) {
    // 80 km/h is about 22.2 m/s. The velocity is set again before each of the 400 steps, so the
    // speed holds while the gear climbs and the clip changes.
    fast->GetMainRigidbody()->SetVelocity(fast->transform()->Forward() * (80 / 3.6f));
    w.Steps(1);
  }
  ASSERT_GE(controller->currGear, 4);
  ASSERT_EQ(controller->EngineAudioSource->Clip()->Name(), "car_engine_high");
  w.hub->InstantExitVehicle();
  // The throttle belongs to the world and not to the car, so it has to return to zero or the next
  // ride would not begin at rest.
  w.Throttle(0);
  returned();

  w.hub->InstantEnterVehicle(parked);
  ASSERT_EQ(parked->controller.Get(), controller);
  const AtRest again = atRest(controller);
  EXPECT_EQ(again.gear, fresh.gear);
  EXPECT_FLOAT_EQ(again.gearEffect, fresh.gearEffect);
  EXPECT_NEAR(again.averageSpeed, fresh.averageSpeed, 0.01f);
  EXPECT_NEAR(again.pitch, fresh.pitch, 1e-3f);
  EXPECT_EQ(again.clip, fresh.clip);
  EXPECT_TRUE(controller->EngineAudioSource->IsPlaying());
  // Wheel spin from the fast drive must not carry over; a wheel within 1 rpm counts as still.
  for (auto& wheel : controller->wheels) EXPECT_NEAR(wheel->Rpm(), 0, 1);
}
