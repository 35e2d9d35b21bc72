/*
 * Walks a pedestrian along sidewalk lanes. A path is a from point, a to point and a lane number,
 * from which RecalculateMovePoint derives the spot to walk to. Update moves the character toward
 * that spot each frame and records in isMoving whether it is still on its way; CheckRoute, run
 * from the fixed step every half second, reads that flag and picks the next segment. The path
 * comes from InitPedestrianPath or, failing that, from Init.
 */
#include "game/city/population/PedestrianHumanoidController.h"

#include <algorithm>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Quaternion.h"
#include "game/city/traffic/RoadPoint.h"
#include "game/city/traffic/TrafficManager.h"

namespace Game::Character {

using Engine::Vector3;
using Traffic::TrafficManager;

void PedestrianHumanoidController::Awake() {
  slowUpdateProc.emplace([this] { CheckRoute(); }, RouteCheckTime);
}

void PedestrianHumanoidController::FixedUpdate() {
  if (slowUpdateProc) slowUpdateProc->ProceedOnFixedUpdate();
}

void PedestrianHumanoidController::Init(BaseNPC* controlledNPC) {
  BaseControllerNPC::Init(controlledNPC);
  // Until a path sets another target the character's own position is the target, so it stands
  // still.
  if (controlledNPC) MovePoint = controlledNPC->transform()->Position();
  if (currentFromPoint) return;
  const TrafficManager* traffic = TrafficManager::Find();
  if (!traffic || !controlledNPC) return;
  currentFromPoint = traffic->FindClosestPedestrianPoint(controlledNPC->transform()->Position());
  if (!currentFromPoint) return;
  // Lanes are numbered from 1, hence the added one; the lower limit of 1 keeps the range from
  // being empty when a point reports no lanes.
  currentLine = Engine::Random::Shared().Range(0, std::max(1, currentFromPoint->LineCount)) + 1;
  currentToPoint = TrafficManager::BestDestinationPoint(*currentFromPoint);
  RecalculateMovePoint();
}

// Init keeps a path it finds, so the points are dropped here; a controller lent again then starts
// near its new character.
void PedestrianHumanoidController::DeInit() {
  currentFromPoint.reset();
  currentToPoint.reset();
  isMoving = false;
  BaseControllerNPC::DeInit();
}

void PedestrianHumanoidController::InitPedestrianPath(std::shared_ptr<Traffic::RoadPoint> fromPoint,
                                                      std::shared_ptr<Traffic::RoadPoint> toPoint, int line) {
  currentFromPoint = std::move(fromPoint);
  currentToPoint = std::move(toPoint);
  currentLine = line;
  RecalculateMovePoint();
}

// Has to follow every change of the points or the lane, as MovePoint is not derived anywhere else
// on the path. Without a traffic manager or either point, the former target stays.
void PedestrianHumanoidController::RecalculateMovePoint() {
  const TrafficManager* traffic = TrafficManager::Find();
  if (!traffic || !currentFromPoint || !currentToPoint) return;
  Vector3 start, end;
  traffic->CalcTargetSidewalkPoint(*currentFromPoint, *currentToPoint, currentLine, start, end);
  MovePoint = end;
  stayingTime = 0;
}

void PedestrianHumanoidController::Update() {
  BaseNPC* npc = CurrentControlledNpc.Get();
  if (!IsInited || !npc) return;
  Engine::Transform* body = npc->transform();
  Vector3 to = MovePoint - body->Position();
  // Height is ignored, so the character keeps its own height and faces level.
  to.y = 0;
  const float distance = to.Magnitude();
  isMoving = distance > StoppingDistance;
  // Leaving here also keeps a zero distance out of the division below, as long as StoppingDistance
  // is not negative.
  if (!isMoving) return;
  const Vector3 dir = to / distance;
  // At 1.4 m/s and a 0.02 s frame the step is 0.028 m; the minimum stops a long frame from
  // overshooting the target.
  const float step = std::min(distance, WalkSpeed * Engine::Time::DeltaTime());
  body->SetPositionAndRotation(body->Position() + dir * step, Engine::Quaternion::LookRotation(dir));
}

void PedestrianHumanoidController::CheckRoute() {
  if (!IsInited || !currentFromPoint) return;
  // Uses the flag from the latest Update, so a walker that reaches a lane end waits for the next
  // check before it sets off again.
  if (!isMoving) {
    TrafficManager::GetNextRoute(currentFromPoint, currentToPoint, currentLine);
    RecalculateMovePoint();
  }
  if (stayingTime > StayTimeout) {
    std::swap(currentFromPoint, currentToPoint);
    RecalculateMovePoint();
  }
  stayingTime = isMoving ? 0 : stayingTime + (slowUpdateProc ? slowUpdateProc->DeltaTime() : RouteCheckTime);
}

}  // namespace Game::Character
