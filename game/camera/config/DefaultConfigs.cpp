#include "game/camera/config/DefaultConfigs.h"

#include <initializer_list>
#include <string>

namespace Game::Character {

namespace {

// The over-the-shoulder aim: the look-at point beside and above the waist, the camera nearer.
constexpr Engine::Vector3 kAimShoulder{0.7f, 0.35f, 0};
constexpr float kAimDistance = 3.4f;
// The car camera's distance and its look down, in degrees.
constexpr float kCarDistance = 6;
constexpr float kCarPitch = 12;

// A table written as the defaults read: one line per key, in order.
class TableBuilder {
 public:
  TableBuilder& Range(const char* key, float value, float min, float max) {
    table_[key] = std::make_unique<RangeParam>(value, min, max);
    return *this;
  }
  TableBuilder& Vec3(const char* key, Engine::Vector3 v) {
    table_[key] = std::make_unique<Vector3Param>(v);
    return *this;
  }
  TableBuilder& Vec2(const char* key, Engine::Vector2 v) {
    table_[key] = std::make_unique<Vector2Param>(v);
    return *this;
  }
  TableBuilder& Bool(const char* key, bool v) {
    table_[key] = std::make_unique<BoolParam>(v);
    return *this;
  }
  ParamTable Take() { return std::move(table_); }

 private:
  ParamTable table_;
};

ParamTable Copy(const ParamTable& source) {
  ParamTable copy;
  for (const auto& [key, param] : source) copy[key] = param->Clone();
  return copy;
}

// "Default" and the modes that copy it, each with a list of range values of their own.
struct ModeChange {
  const char* key;
  float value;
};

void AddModes(OrderedTable<ParamTable>& params, ParamTable defaults,
              std::initializer_list<std::pair<const char*, std::initializer_list<ModeChange>>> modes) {
  params["Default"] = std::move(defaults);
  for (const auto& [name, changes] : modes) {
    ParamTable table = Copy(*params.Find("Default"));
    for (const ModeChange& change : changes) static_cast<RangeParam&>(**table.Find(change.key)).value = change.value;
    params[name] = std::move(table);
  }
}

}  // namespace

void DefaultConfig::LoadDefault() {
  Params.Clear();
  Transitions.Clear();
  BuildTables();
  for (auto& [mode, table] : Params) Transitions[mode] = DefaultTransitionTime;
  Deserialize(DefaultConfigPath());
  Config::LoadDefault();
}

namespace {
// The keys every following camera reads, "FOV" to "DeadZone"; the flight table has no
// "DefaultYRotation".
TableBuilder& FollowKeys(TableBuilder& b, float fov, bool withDefaultYRotation) {
  b.Range("FOV", fov, 20, 100)
      .Range("Distance", 2, 0, 10)
      .Range("RotationSpeedX", 8, 0, 10)
      .Range("RotationSpeedY", 5, 0, 10)
      .Range("RotationYMax", 80, 0, 80)
      .Range("RotationYMin", -80, -80, 0)
      .Vec3("TargetOffset", {0, 0, 0})
      .Range("FollowCoef", 1, 0, 10)
      .Range("Spring", 0, 0, 1);
  if (withDefaultYRotation) b.Range("DefaultYRotation", 0, -80, 80);
  return b.Range("AutoYRotation", 0, 0, 1).Vec2("DeadZone", {0, 0});
}
}  // namespace

void ThirdPersonConfig::BuildTables() {
  TableBuilder b;
  ParamTable defaults = FollowKeys(b, 60, true).Bool("Orthographic", false).Take();
  const ModeChange still{"FollowCoef", 0};
  AddModes(Params, std::move(defaults),
           {{"Crouch", {}},
            {"Aim", {{"FOV", 40}, still, {"Distance", kAimDistance}}},
            {"Sprint", {}},
            {"Ragdoll", {}},
            {"MeleeAim", {{"FOV", 40}, still}},
            {"WallClimb", {still}},
            {"BigFoot", {still}},
            {"MechSpider", {still}},
            {"SuperFly", {still}},
            {"SuperFlySprint", {still}},
            {"SuperFlyNearWalls", {still, {"RotationYMax", 50}, {"RotationYMin", -50}}}});
  // Aiming looks over the right shoulder, so the hero stands aside of what the crosshair finds.
  static_cast<Vector3Param&>(**Params.Find("Aim")->Find("TargetOffset")).value = kAimShoulder;
}

namespace {
// The automatic-turn keys the vehicle and flight tables share, after their "DeadZone".
TableBuilder& AutoTurnKeys(TableBuilder& b) {
  return b.Range("WhenRotateSpeed", 20, 0, 300)
      .Range("SpeedRollback", 0.03f, 0.001f, 1)
      .Range("AutoResetTimeout", 1, 0, 360)
      .Range("AutoTurnMinSpeed", 5, 0.1f, 720)
      .Range("AutoTurnMaxSpeed", 180, 1, 720)
      .Range("AutoTurnAcceleration", 1.1f, 1, 10)
      .Bool("AutoReset", true)
      .Bool("Orthographic", false);
}
}  // namespace

namespace {
ParamTable FollowTable(float fov, bool withDefaultYRotation) {
  TableBuilder b;
  return AutoTurnKeys(FollowKeys(b, fov, withDefaultYRotation)).Take();
}
}  // namespace

void CarConfig::BuildTables() {
  ParamTable defaults = FollowTable(65, true);
  // Far enough behind to see a car whole, and looking down past its roof at the road ahead.
  static_cast<RangeParam&>(**defaults.Find("Distance")).value = kCarDistance;
  static_cast<RangeParam&>(**defaults.Find("DefaultYRotation")).value = kCarPitch;
  AddModes(Params, std::move(defaults),
           {{"Bike", {{"FOV", 67}}}, {"Tank", {{"FOV", 69}}}, {"Helicopter", {{"FOV", 71}}}, {"Bus", {{"FOV", 71}}}});
}

void FlyConfig::BuildTables() { AddModes(Params, FollowTable(60, false), {{"Glide", {}}}); }

void FPSConfig::BuildTables() {
  AddModes(Params,
           TableBuilder()
               .Range("FOV", 60, 20, 100)
               .Range("RotationSpeedX", 8, 0, 10)
               .Range("RotationSpeedY", 5, 0, 10)
               .Range("RotationYMax", 80, 0, 80)
               .Range("RotationYMin", -80, -80, 0)
               .Vec3("TargetOffset", {0, 0, 0})
               .Bool("Orthographic", false)
               .Bool("HideTarget", true)
               .Take(),
           {{"Crouch", {}}});
}

void DeadConfig::BuildTables() {
  AddModes(Params,
           TableBuilder()
               .Range("FOV", 60, 20, 100)
               .Range("Distance", 2, 0, 10)
               .Range("RotationSpeed", 0.5f, -10, 10)
               .Range("Angle", 50, 0, 80)
               .Vec3("TargetOffset", {0, 0, 0})
               .Bool("Collision", true)
               .Bool("Orthographic", false)
               .Take(),
           {});
}

}  // namespace Game::Character
