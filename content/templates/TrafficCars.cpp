/*
 * Registers the templates for traffic and police: painted cars, bare driver objects and driver
 * figures with a status. The cars share BuildPaintedCar, which takes the city's car with a plain
 * DrivableCar as its body and sets a paint and a name on it; the police car gains a siren on top.
 * Nothing here seats a driver in a car, as they are separate templates.
 */
#include "content/templates/TrafficCars.h"

#include <memory>
#include <string>

#include "content/templates/Car.h"
#include "engine/core/GameObject.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "game/characters/factions/Faction.h"
#include "game/vehicles/DrivableCar.h"
#include "game/vehicles/DriverStatus.h"
#include "game/vehicles/standins/Autopilot.h"
#include "game/vehicles/standins/VehicleStandIns.h"

namespace Content {

using namespace Engine;
using Game::Character::Faction;
using Game::Vehicle::DrivableVehicle;

namespace {

// A car's template name and its paint; the name also becomes the car's carName and part of its
// material's name.
struct Livery {
  const char* name;
  Color paint;
};
// Apart from the parked cars' red, blue and yellow, so a traffic car is told from a demo one.
constexpr Livery kCivilianLiveries[] = {{kTrafficCarTemplates[0], Color(0.55f, 0.08f, 0.12f)},
                                        {kTrafficCarTemplates[1], Color(0.16f, 0.42f, 0.22f)},
                                        {kTrafficCarTemplates[2], Color(0.62f, 0.64f, 0.66f)}};
constexpr Livery kPoliceLivery{kPoliceCarTemplate, Color(0.1f, 0.12f, 0.2f)};

// The city's car in one paint: its body takes that paint each time it is lent.
GameObject* BuildPaintedCar(const Livery& livery) {
  // BuildCarWithBody leaves the kind of body to this callback, which adds it to the root; the
  // lookup below then finds it there through its base type.
  GameObject* go = BuildCarWithBody([](GameObject* root) { return root->AddComponent<Game::Vehicle::DrivableCar>(); });
  auto* car = go->GetComponent<DrivableVehicle>();
  auto paint = Material::Create("Standard");
  paint->SetName(std::string("Body ") + livery.name);
  paint->SetColor(livery.paint);
  // Replaces the whole list, leaving this paint as the one choice.
  car->BodyMaterials = {paint};
  car->carName = livery.name;
  return go;
}

// Makes an object that carries nothing but the component C, for drivers that need no figure or
// status.
template <class C>
GameObject* BuildPlain(const char* name) {
  auto* go = GameObject::Create(name);
  go->AddComponent<C>();
  return go;
}

// The status sits on a child object while the driver sits on the root, so the driver is given a
// pointer to it. The faction passed in is stored on that status.
GameObject* BuildDriverFigure(const char* name, Faction faction) {
  auto* go = GameObject::Create(name);
  auto* driver = go->AddComponent<Game::Vehicle::DummyDriver>();
  auto* status = GameObject::Create("Status", go->transform())->AddComponent<Game::Vehicle::DriverStatus>();
  status->Faction = faction;
  status->Health.Setup(100, 100);
  driver->DriverStatus = status;
  return go;
}

}  // namespace

void RegisterTrafficCarTemplates(World& world) {
  // Capturing by reference holds here because livery refers to an element of a constant array with
  // static storage, not to a copy local to the loop.
  for (const Livery& livery : kCivilianLiveries)
    world.RegisterTemplate(livery.name, [&livery] { return BuildPaintedCar(livery); });
  world.RegisterTemplate(kPoliceCarTemplate, [] {
    GameObject* go = BuildPaintedCar(kPoliceLivery);
    // Added to the finished car's root, so the police car otherwise matches the civilian ones
    // apart from paint and name.
    go->AddComponent<Game::Vehicle::PoliceSiren>();
    return go;
  });
  world.RegisterTemplate(kTrafficDriverTemplate,
                         [] { return BuildPlain<Game::Vehicle::TrafficDriver>(kTrafficDriverTemplate); });
  world.RegisterTemplate(kPoliceAutopilotTemplate,
                         [] { return BuildPlain<Game::Vehicle::Autopilot>(kPoliceAutopilotTemplate); });
  world.RegisterTemplate(kCivilianDriverTemplate,
                         [] { return BuildDriverFigure(kCivilianDriverTemplate, Faction::Civilian); });
  world.RegisterTemplate(kPoliceDriverTemplate,
                         [] { return BuildDriverFigure(kPoliceDriverTemplate, Faction::Police); });
}

}  // namespace Content
