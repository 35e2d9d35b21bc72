#pragma once
// The quiet controller of a pedestrian: it walks the lanes of the sidewalk graph, taking the next
// segment at each lane end and turning back when it has stood blocked too long.
//
// Stand-in until the characters' walk lands: the character is moved toward its move point at a
// walking pace instead of by its walk animation, and nothing blocks it.
#include <memory>
#include <optional>

#include "engine/core/math/Vector.h"
#include "game/city/population/BaseNPC.h"

namespace Game::Traffic {
struct RoadPoint;
}

namespace Game::Character {

class PedestrianHumanoidController : public BaseControllerNPC {
 public:
  static constexpr float StayTimeout = 4;
  static constexpr float RouteCheckTime = 0.5f;

  float StoppingDistance = 1;
  // The walking pace, m/s, standing in for the walk animation's root motion.
  float WalkSpeed = 1.4f;
  Engine::Vector3 MovePoint;
  bool isMoving = false;
  std::shared_ptr<Traffic::RoadPoint> currentFromPoint;
  std::shared_ptr<Traffic::RoadPoint> currentToPoint;
  int currentLine = 1;
  float stayingTime = 0;

  bool IsMoving() const { return isMoving; }
  // Walks the sidewalk lane `line` from `fromPoint` toward `toPoint`.
  void InitPedestrianPath(std::shared_ptr<Traffic::RoadPoint> fromPoint, std::shared_ptr<Traffic::RoadPoint> toPoint,
                          int line);

  // Without a path yet, starts at the nearest sidewalk point of the character's sector.
  void Init(BaseNPC* controlledNPC) override;
  void DeInit() override;

  // One route check, as the timer runs it.
  void CheckRoute();

 protected:
  void Awake() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  void RecalculateMovePoint();

  std::optional<GlobalComponent::SlowUpdateProc> slowUpdateProc;
};

}  // namespace Game::Character
