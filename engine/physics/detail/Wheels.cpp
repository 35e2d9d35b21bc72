// The wheel model: a ray per wheel finds the ground, a spring and damper hold the body up, and a
// slip-limited tyre pushes it along and keeps it from sliding sideways. Forces go into the body's
// accumulators, so they apply in this step like any other force.
#include <algorithm>
#include <cmath>

#include "engine/physics/detail/Internal.h"

namespace Engine::detail {
namespace {

// Rolling resistance as a share of the load: what slows a coasting car on the flat.
constexpr float kRolling = 0.015f;
// Cap on the wheel's spin beyond rolling, rad/s.
constexpr float kMaxSpin = 300.0f;

struct Probe {
  WheelCollider* wheel = nullptr;
  WheelState* state = nullptr;
  Vector3 top, up;
  bool hit = false;
  RaycastHit ground;
};

using WheelGroups = std::vector<std::pair<Rigidbody*, std::vector<Probe>>>;

// The body as every wheel on it sees it this step.
struct BodyFrame {
  Vector3 com;
  float invMass = 0;
  const btMatrix3x3* invI = nullptr;
  Vector3 gravity;
  bool applies = false;  // kinematic bodies take no wheel forces
  float share = 1;       // each grounded wheel carries this share of the body

  // The mass the body shows to a push at a point along a direction.
  float EffectiveMass(Vector3 point, Vector3 dir) const {
    Vector3 arm = Vector3::Cross(point - com, dir);
    float k = invMass + Vector3::Dot(arm, FromBt(*invI * ToBt(arm)));
    return k > 0 ? 1.0f / k : 0.0f;
  }
};

// What the tyre solver found for one grounded wheel.
struct Contact {
  Vector3 point, normal, fwd, side;
  float extension = 0;
  float load = 0;
  float vLong = 0;
  float slipSide = 0;
  float fLong = 0;
  float fSide = 0;
  bool spinning = false;
  bool locked = false;
};

// Stage 1: the live wheels, grouped by their body in the order the bodies first appear. A wheel
// without a body hangs at full travel, with one warning.
WheelGroups GroupByBody(const std::vector<WheelCollider*>& wheels) {
  WheelGroups groups;
  for (WheelCollider* w : wheels) {
    ColliderState* st = PhysicsAccess::State(*w);
    WheelState* ws = PhysicsAccess::Wheel(*w).get();
    if (!st || !ws || !w->IsActiveAndEnabled()) continue;
    if (!st->body) {
      ws->grounded = false;
      ws->extension = w->SuspensionDistance();
      if (!ws->warnedNoBody) Log::Warning("WheelCollider '{0}' needs a Rigidbody on its object or a parent", w->Name());
      ws->warnedNoBody = true;
      continue;
    }
    auto g = std::find_if(groups.begin(), groups.end(), [&](auto& e) { return e.first == st->body; });
    if (g == groups.end()) {
      groups.push_back({st->body, {}});
      g = groups.end() - 1;
    }
    Probe p;
    p.wheel = w;
    p.state = ws;
    g->second.push_back(p);
  }
  return groups;
}

// Stage 2: a sleeping body stays asleep unless a wheel has motor torque or a new steer angle.
bool WakeForInputs(Rigidbody& body, btRigidBody& rb, const std::vector<Probe>& probes) {
  bool inputs = false;
  for (const Probe& p : probes)
    inputs = inputs || p.wheel->MotorTorque() != 0 || std::fabs(p.wheel->SteerAngle() - p.state->lastSteer) > 1e-4f;
  if (!rb.isActive() && !body.IsKinematic()) {
    if (!inputs) return false;  // a parked car sleeps with its wheels as they were
    rb.activate(true);
  }
  return true;
}

// Stage 3: one ray per wheel down its -up; returns how many found ground.
int CastRays(WorldImpl& world, Rigidbody* body, std::vector<Probe>& probes, std::vector<RaycastHit>& hits) {
  int grounded = 0;
  for (Probe& p : probes) {
    WheelCollider& w = *p.wheel;
    Transform* t = w.transform();
    Quaternion rot = t->Rotation();
    p.up = rot * Vector3::Up();
    p.top = t->TransformPoint(w.Center());
    QueryFilter f;
    f.mask = world.layerMatrix[static_cast<std::size_t>(w.gameObject()->Layer())];
    f.triggers = false;
    f.ignoreBody = body;
    world.RayAll(Ray(p.top, -p.up), w.SuspensionDistance() + w.Radius(), f, hits, true);
    p.hit = !hits.empty();
    if (p.hit) {
      p.ground = hits.front();
      ++grounded;
    }
  }
  return grounded;
}

// Stage 4: the body's mass and frame for the solver.
BodyFrame FrameOf(const WorldImpl& world, Rigidbody& body, btRigidBody& rb, int grounded) {
  rb.updateInertiaTensor();
  BodyFrame frame;
  frame.com = FromBt(rb.getCenterOfMassPosition());
  frame.invMass = rb.getInvMass();
  frame.invI = &rb.getInvInertiaTensorWorld();
  frame.gravity = body.UseGravity() ? world.gravity : Vector3{};
  frame.applies = !body.IsKinematic();
  frame.share = grounded > 0 ? 1.0f / static_cast<float>(grounded) : 1.0f;
  return frame;
}

float WheelInertia(const WheelCollider& w) { return 0.5f * w.WheelMass() * std::max(w.Radius() * w.Radius(), 1e-4f); }

// Stage 5a: free in the air the motor spins the wheel up, the brake and the bearing slow it.
void SpinInTheAir(const WheelCollider& w, WheelState& ws, float dt) {
  float inertia = WheelInertia(w);
  ws.grounded = false;
  ws.extension = w.SuspensionDistance();
  ws.omega += w.MotorTorque() / inertia * dt;
  ws.omega = Mathf::MoveTowards(ws.omega, 0, w.BrakeTorque() / inertia * dt);
  ws.omega *= std::max(0.0f, 1.0f - 0.1f * dt);
  ws.omega = Mathf::Clamp(ws.omega, -kMaxSpin, kMaxSpin);
  ws.spin = Mathf::Repeat(ws.spin + ws.omega * Mathf::Rad2Deg * dt, 360.0f);
}

// Stage 5b: suspension load, then the tyre forces along and across within one friction circle.
Contact SolveTyre(const Probe& p, const BodyFrame& frame, const btRigidBody& rb, float dt) {
  const WheelCollider& w = *p.wheel;
  const RaycastHit& hit = p.ground;
  float r = w.Radius();
  float travel = w.SuspensionDistance();
  Contact c;
  c.normal = hit.normal;
  c.point = hit.point;
  Vector3 n = c.normal;
  Vector3 point = c.point;
  c.extension = Mathf::Clamp(hit.distance - r, 0.0f, travel);
  float compression = travel - c.extension;

  Vector3 ground = hit.rigidbody ? hit.rigidbody->GetPointVelocity(point) : Vector3{};
  Vector3 v = FromBt(rb.getVelocityInLocalPoint(ToBt(point - frame.com))) - ground;
  float closing = Vector3::Dot(v, -p.up);  // the suspension compresses at this rate

  // Suspension: spring and damper, the damper never overshooting within the step.
  float mUp = frame.EffectiveMass(point, p.up) * frame.share;
  float dampCap = mUp * std::fabs(closing) / dt;
  float load = w.Spring() * compression + Mathf::Clamp(w.Damper() * closing, -dampCap, dampCap);
  if (hit.distance < r) load += mUp * std::max(0.0f, closing) / dt;  // bottomed out: stop sinking
  load = std::max(0.0f, load);
  c.load = load;

  // Tyre axes on the ground plane: forward as steered, sideways to its right.
  Quaternion steer = Quaternion::AngleAxis(w.SteerAngle(), p.up);
  Vector3 heading = steer * (w.transform()->Rotation() * Vector3::Forward());
  Vector3 fwd = (heading - n * Vector3::Dot(heading, n)).Normalized();
  if (fwd.SqrMagnitude() == 0) fwd = Vector3::Cross(Vector3::Right(), n).Normalized();
  Vector3 side = Vector3::Cross(n, fwd);
  c.fwd = fwd;
  c.side = side;
  float vLong = Vector3::Dot(v, fwd);
  float vSide = Vector3::Dot(v, side);
  c.vLong = vLong;
  float mLong = frame.EffectiveMass(point, fwd) * frame.share;
  float mSide = frame.EffectiveMass(point, side) * frame.share;

  // Along the tyre: the drive, against it the brake and rolling resistance, which may at most bring
  // the contact to rest (gravity's pull along the slope included) and never push it back.
  const WheelFrictionCurve& fc = w.ForwardFriction();
  const WheelFrictionCurve& sc = w.SidewaysFriction();
  float drive = w.MotorTorque() / std::max(r, 1e-3f);
  float resistMax = w.BrakeTorque() / std::max(r, 1e-3f) + kRolling * load;
  float predicted = vLong + Vector3::Dot(frame.gravity, fwd) * dt;
  float resist = Mathf::Clamp(-predicted * mLong / dt - drive, -resistMax, resistMax);
  float fLong = drive + resist;
  float gripLong = load * fc.extremumValue * fc.stiffness;
  if (std::fabs(fLong) > gripLong) {
    if (std::fabs(drive) > std::fabs(resist))
      c.spinning = true;
    else
      c.locked = w.BrakeTorque() > 0;
    fLong = fLong > 0 ? gripLong : -gripLong;
  }

  // Across the tyre: cancel the sideways slide, within the grip the slip allows.
  float slipSide = vSide / std::max(std::fabs(vLong), 1.0f);
  float gripSide = load * sc.Evaluate(slipSide);
  float fSide = Mathf::Clamp(-(vSide + Vector3::Dot(frame.gravity, side) * dt) * mSide / dt, -gripSide, gripSide);
  c.slipSide = slipSide;

  // One friction circle for both.
  float gripMax = load * std::max(fc.extremumValue * fc.stiffness, sc.extremumValue * sc.stiffness);
  float total = std::sqrt(fLong * fLong + fSide * fSide);
  if (total > gripMax && total > 0) {
    fLong *= gripMax / total;
    fSide *= gripMax / total;
  }
  c.fLong = fLong;
  c.fSide = fSide;
  return c;
}

// Stage 5c: the wheel's spin follows the ground unless it spins up or locks; the hit is recorded
// for GetGroundHit.
void SpinOnTheGround(const WheelCollider& w, WheelState& ws, const Contact& c, Collider* collider, float dt) {
  float r = w.Radius();
  if (c.locked) {
    ws.omega = 0;
  } else if (c.spinning) {
    ws.omega += (w.MotorTorque() - c.fLong * r) / WheelInertia(w) * dt;
    float rolling = c.vLong / std::max(r, 1e-3f);
    ws.omega = Mathf::Clamp(ws.omega, rolling - kMaxSpin, rolling + kMaxSpin);
  } else {
    ws.omega = c.vLong / std::max(r, 1e-3f);
  }
  ws.spin = Mathf::Repeat(ws.spin + ws.omega * Mathf::Rad2Deg * dt, 360.0f);

  ws.grounded = true;
  ws.extension = c.extension;
  ws.hit.point = c.point;
  ws.hit.normal = c.normal;
  ws.hit.forwardDir = c.fwd;
  ws.hit.sidewaysDir = c.side;
  ws.hit.force = c.load;
  ws.hit.forwardSlip = (ws.omega * r - c.vLong) / std::max(std::fabs(c.vLong), 1.0f);
  ws.hit.sidewaysSlip = c.slipSide;
  ws.hit.collider = collider;
}

// Stage 5d: suspension at the contact along the wheel's up; tyre forces at the wheel's centre, which
// keeps the roll they cause close to a real car's. A dynamic body underneath takes the reaction.
void PushBodies(BodyState& bs, const Probe& p, const Contact& c, const BodyFrame& frame) {
  Vector3 suspension = p.up * c.load;
  Vector3 tyre = c.fwd * c.fLong + c.side * c.fSide;
  Vector3 centre = c.point + c.normal * p.wheel->Radius();
  bs.force += suspension + tyre;
  bs.torque += Vector3::Cross(c.point - frame.com, suspension) + Vector3::Cross(centre - frame.com, tyre);
  if (Rigidbody* other = p.ground.rigidbody; other && !other->IsKinematic()) {
    if (BodyState* os = PhysicsAccess::State(*other)) {
      Vector3 oc = FromBt(os->body->getCenterOfMassPosition());
      os->force -= suspension + tyre;
      os->torque -= Vector3::Cross(c.point - oc, suspension + tyre);
      os->wakeRequested = true;
    }
  }
}

}  // namespace

void WorldImpl::UpdateWheels(float dt) {
  if (wheels.empty()) return;
  WheelGroups groups = GroupByBody(wheels);
  std::vector<RaycastHit> hits;
  for (auto& [body, probes] : groups) {
    BodyState* bs = PhysicsAccess::State(*body);
    btRigidBody& rb = *bs->body;
    if (!WakeForInputs(*body, rb, probes)) continue;
    const int grounded = CastRays(*this, body, probes, hits);
    const BodyFrame frame = FrameOf(*this, *body, rb, grounded);
    for (Probe& p : probes) {
      p.state->lastSteer = p.wheel->SteerAngle();
      if (!p.hit) {
        SpinInTheAir(*p.wheel, *p.state, dt);
        continue;
      }
      const Contact c = SolveTyre(p, frame, rb, dt);
      SpinOnTheGround(*p.wheel, *p.state, c, p.ground.collider, dt);
      if (frame.applies) PushBodies(*bs, p, c, frame);
    }
  }
}

}  // namespace Engine::detail
