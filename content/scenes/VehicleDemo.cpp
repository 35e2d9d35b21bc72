#include "content/scenes/VehicleDemo.h"

#include <string>
#include <vector>

#include "content/scenes/Placeholders.h"
#include "content/scenes/Slab.h"
#include "content/settings/ProjectLayers.h"
#include "content/templates/Car.h"
#include "content/ui/Icons.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Selectable.h"
#include "game/camera/CameraManager.h"
#include "game/camera/modes/CameraMode.h"
#include "game/characters/player/Player.h"
#include "game/characters/player/PlayerInteractionsManager.h"
#include "game/characters/sensors/CharacterSensor.h"
#include "game/characters/stats/StatsList.h"
#include "game/foundation/managers/GameManager.h"
#include "game/foundation/pool/PoolManager.h"
#include "game/foundation/serialization/Serializable.h"
#include "game/vehicles/DrivableCar.h"
#include "game/vehicles/controllers/CarController.h"
#include "game/vehicles/standins/PointSoundManager.h"

namespace Content {

using namespace Engine;
using Game::Character::PlayerInteractionsManager;
using Game::Vehicle::DrivableVehicle;

namespace {

// Where the parked cars stand, in the hero's start frame: one where the demo walk's sprint ends,
// nose to the south; one beside the start, nose forward, at the foot of the road's straight; and
// one with a wall at its left door beside the straight, where the drive's jump out lands.
struct Parking {
  Vector3 at;
  float yaw;
};
constexpr Parking kParkedCars[3] = {{{17.8f, 0.05f, -6}, 180}, {{-6.5f, 0.05f, 1}, 0}, {{-3.2f, 0.05f, 103}, 180}};
constexpr int kWalledCar = 2;
// The wall stands this far left of the walled car's middle: inside its get-out reach.
constexpr float kDoorWallSide = 1.3f;
// The reach of the hero's vehicle sensor.
constexpr float kSensorRadius = 2.5f;
// Round both parked cars, its top under the plaza and the road beside it.
struct Area {
  Vector3 center, size;
};
constexpr Area kWalkArea{{6, -0.55f, -2}, {40, 0.5f, 24}};

Button* FindButton(const std::vector<Button*>& buttons, const char* name, const char* panel) {
  for (Button* button : buttons)
    if (button->gameObject()->Name() == name && button->transform()->Parent() &&
        button->transform()->Parent()->gameObject()->Name() == panel)
      return button;
  return nullptr;
}

// The get-in button on the ground panel and the get-out button on the car panel.
void WireButtons(PlayerInteractionsManager* hub) {
  const std::vector<Button*> buttons = FindObjectsOfType<Button>(true);
  Button* in = FindButton(buttons, "GetInButton", "OnGroundControls");
  Button* out = FindButton(buttons, "GetOutButton", "Car");
  if (!in || !out) return;
  Ref<PlayerInteractionsManager> ref = hub;
  in->onClick.Add([ref] {
    if (PlayerInteractionsManager* h = ref.Get()) h->GetIntoVehicle();
  });
  out->onClick.Add([ref] {
    if (PlayerInteractionsManager* h = ref.Get()) h->GetOutFromVehicle(false);
  });
  in->gameObject()->AddComponent<ButtonKey>();
  out->gameObject()->AddComponent<ButtonKey>();
  hub->GetInVehicleButton = in->gameObject();
  hub->GetOutVehicleButton = out->gameObject();
  // The get-in button shows a car for a car, a door for the rest; every get-out shows the way out.
  auto& faces = hub->GetInSprites;
  faces.Car = ButtonSprite(Icon::Car);
  for (auto* kind : {&faces.Motorbike, &faces.Bicycle, &faces.Tank, &faces.Copter, &faces.Mech, &faces.Boat,
                     &faces.BoatGetIn, &faces.AnimalGetIn})
    *kind = ButtonSprite(Icon::DoorIn);
  faces.BoatGetOut = faces.AnimalGetOut = ButtonSprite(Icon::DoorOut);
  if (Game::Managers::GameManager* game = Game::Managers::GameManager::instance()) {
    game->getinBtn = in;
    game->carGetOutSprite = game->bikeGetOutSprite = ButtonSprite(Icon::DoorOut);
  }
}

void HeroSensor(GameObject* hero) {
  auto* player = hero->GetComponent<Game::Character::Player>();
  if (!player) return;
  GameObject* go = GameObject::Create("CharacterSensor", hero->transform());
  go->SetLayer(Layer::PlayerSensor);
  go->transform()->SetLocalPosition({0, 1, 0});
  auto* sphere = go->AddComponent<SphereCollider>();
  sphere->SetRadius(kSensorRadius);
  sphere->SetIsTrigger(true);
  player->CharacterSensor = go->AddComponent<Game::Character::CharacterSensor>();
  player->BlockedLayerMask = Masks::Of({Layer::SimpleStaticObject, Layer::ComplexStaticObject});
  // The player's driving upgrades, level 0 to 5.
  using Game::Character::Stats::StatsList;
  player->stats.upgradeValues.push_back(
      {"DrivingMaxSpeed", StatsList::DrivingMaxSpeed, {1, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f}});
  player->stats.upgradeValues.push_back(
      {"CarAcceleration", StatsList::CarAcceleration, {1, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f}});
}

const char* ModeName(Game::Character::Modes::Type type) {
  for (const auto& [name, value] : Game::GlobalComponent::SerialEnum<Game::Character::Modes::Type>::Members())
    if (value == type) return name;
  return "?";
}

}  // namespace

void ButtonKey::Update() {
  if (!Input::GetKeyDown(key)) return;
  if (auto* button = GetComponent<Button>(); button && button->IsActiveAndEnabled()) button->onClick.Invoke();
}

void DrivingMonitor::Update() {
  if (Time::GameTime() < nextLog_) return;
  nextLog_ = Time::GameTime() + logEvery;
  const PlayerInteractionsManager* watched = hub.Get();
  if (!watched) return;
  const DrivableVehicle* chosen = watched->LastDrivableVehicle.Get();
  const Game::Character::CameraManager* cameras = Game::Character::CameraManager::Instance();
  const Game::Character::CameraMode* mode = cameras ? cameras->GetCurrentCameraMode() : nullptr;
  const Transform* target = mode ? mode->Target.Get() : nullptr;
  Log::Info("Player inVehicle {0}, car '{1}', camera {2} on '{3}'", watched->inVehicle,
            chosen ? chosen->gameObject()->Name() : "", mode ? ModeName(mode->Type()) : "none",
            target ? target->gameObject()->Name() : "");
  DrivableVehicle* car = watched->inVehicle ? watched->LastDrivableVehicle.Get() : nullptr;
  if (!car) return;
  const auto* controller =
      car->controller ? dynamic_cast<const Game::Vehicle::CarController*>(car->controller.Get()) : nullptr;
  const Vector3 at = car->transform()->Position();
  Log::Info("Driving '{0}': {1:.1f} km/h, gear {2} at ({3:.1f}, {4:.1f}, {5:.1f})", car->gameObject()->Name(),
            car->Speed(), controller ? controller->currGear : 0, at.x, at.y, at.z);
}

void BuildVehicleDemo(GameObject* hero) {
  auto* sounds = GameObject::Create("PointSoundManager")->AddComponent<Game::GlobalComponent::PointSoundManager>();
  using Game::GlobalComponent::TypeOfSound;
  sounds->Sounds = {{TypeOfSound::CarHit, AudioClip::Load("audio/hit")},
                    {TypeOfSound::StrongCarHit, AudioClip::Load("audio/car_crash")},
                    {TypeOfSound::CarHitCar, AudioClip::Load("audio/car_crash")},
                    {TypeOfSound::CarHitHuman, AudioClip::Load("audio/hit")}};

  PlayerInteractionsManager* hub = PlayerInteractionsManager::Instance();
  if (!hub) hub = GameObject::Create("PlayerInteractionsManager")->AddComponent<PlayerInteractionsManager>();
  WireButtons(hub);
  HeroSensor(hero);

  auto& pool = Game::GlobalComponent::PoolManager::Instance();
  const Transform* start = hero->transform();
  for (int i = 0; i < 3; ++i) {
    const Quaternion rotation = start->Rotation() * Quaternion::Euler(0, kParkedCars[i].yaw, 0);
    GameObject* car =
        pool.GetFromPool(Templates::Prototype(kCarTemplate), start->TransformPoint(kParkedCars[i].at), rotation);
    if (!car) continue;
    car->SetName("ParkedCar" + std::to_string(i + 1));
    if (auto* body = car->GetComponent<DrivableVehicle>()) body->carName = car->Name();
    if (i == kWalledCar)
      Slab("DoorWall", car->transform()->TransformPoint({-kDoorWallSide, 1, 0}), {0.3f, 2, 4}, rotation)
          ->SetLayer(Layer::SimpleStaticObject);
  }
  // The walk to a car's door plans on the navigation mesh, which bakes only this layer: an unseen
  // floor under the ground round the parked cars gives it one there.
  GameObject* pad = GameObject::Create("ParkingWalkArea");
  pad->transform()->SetPositionAndRotation(start->TransformPoint(kWalkArea.center), start->Rotation());
  pad->AddComponent<BoxCollider>()->SetSize(kWalkArea.size);
  pad->SetLayer(Layer::Default);
  hub->gameObject()->AddComponent<DrivingMonitor>()->hub = hub;
}

}  // namespace Content
