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

}  // namespace

void WorldImpl::UpdateWheels(float dt) {
  if (wheels.empty()) return;
  // Wheels grouped by their body, in the order the bodies first appear.
  std::vector<std::pair<Rigidbody*, std::vector<Probe>>> groups;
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

  std::vector<RaycastHit> hits;
  for (auto& [body, probes] : groups) {
    BodyState* bs = PhysicsAccess::State(*body);
    btRigidBody& rb = *bs->body;
    bool inputs = false;
    for (Probe& p : probes)
      inputs = inputs || p.wheel->MotorTorque() != 0 || std::fabs(p.wheel->SteerAngle() - p.state->lastSteer) > 1e-4f;
    if (!rb.isActive() && !body->IsKinematic()) {
      if (!inputs) continue;  // a parked car sleeps with its wheels as they were
      rb.activate(true);
    }

    int grounded = 0;
    for (Probe& p : probes) {
      WheelCollider& w = *p.wheel;
      Transform* t = w.transform();
      Quaternion rot = t->Rotation();
      p.up = rot * Vector3::Up();
      p.top = t->TransformPoint(w.Center());
      QueryFilter f;
      f.mask = layerMatrix[static_cast<std::size_t>(w.gameObject()->Layer())];
      f.triggers = false;
      f.ignoreBody = body;
      RayAll(Ray(p.top, -p.up), w.SuspensionDistance() + w.Radius(), f, hits, true);
      p.hit = !hits.empty();
      if (p.hit) {
        p.ground = hits.front();
        ++grounded;
      }
    }

    rb.updateInertiaTensor();
    Vector3 com = FromBt(rb.getCenterOfMassPosition());
    float invMass = rb.getInvMass();
    const btMatrix3x3& invI = rb.getInvInertiaTensorWorld();
    // The mass the body shows to a push at a point along a direction.
    auto effectiveMass = [&](Vector3 point, Vector3 dir) {
      Vector3 arm = Vector3::Cross(point - com, dir);
      float k = invMass + Vector3::Dot(arm, FromBt(invI * ToBt(arm)));
      return k > 0 ? 1.0f / k : 0.0f;
    };
    Vector3 g = body->UseGravity() ? gravity : Vector3{};
    bool applies = !body->IsKinematic();
    float share = grounded > 0 ? 1.0f / static_cast<float>(grounded) : 1.0f;

    for (Probe& p : probes) {
      WheelCollider& w = *p.wheel;
      WheelState& ws = *p.state;
      float r = w.Radius();
      float travel = w.SuspensionDistance();
      float inertia = 0.5f * w.WheelMass() * std::max(r * r, 1e-4f);
      ws.lastSteer = w.SteerAngle();
      if (!p.hit) {
        ws.grounded = false;
        ws.extension = travel;
        // Free in the air: the motor spins it up, the brake and the bearing slow it.
        ws.omega += w.MotorTorque() / inertia * dt;
        ws.omega = Mathf::MoveTowards(ws.omega, 0, w.BrakeTorque() / inertia * dt);
        ws.omega *= std::max(0.0f, 1.0f - 0.1f * dt);
        ws.omega = Mathf::Clamp(ws.omega, -kMaxSpin, kMaxSpin);
        ws.spin = Mathf::Repeat(ws.spin + ws.omega * Mathf::Rad2Deg * dt, 360.0f);
        continue;
      }
      const RaycastHit& hit = p.ground;
      Vector3 n = hit.normal;
      Vector3 point = hit.point;
      float extension = Mathf::Clamp(hit.distance - r, 0.0f, travel);
      float compression = travel - extension;

      Vector3 ground = hit.rigidbody ? hit.rigidbody->GetPointVelocity(point) : Vector3{};
      Vector3 v = FromBt(rb.getVelocityInLocalPoint(ToBt(point - com))) - ground;
      float closing = Vector3::Dot(v, -p.up);  // the suspension compresses at this rate

      // Suspension: spring and damper, the damper never overshooting within the step.
      float mUp = effectiveMass(point, p.up) * share;
      float dampCap = mUp * std::fabs(closing) / dt;
      float load = w.Spring() * compression + Mathf::Clamp(w.Damper() * closing, -dampCap, dampCap);
      if (hit.distance < r) load += mUp * std::max(0.0f, closing) / dt;  // bottomed out: stop sinking
      load = std::max(0.0f, load);

      // Tyre axes on the ground plane: forward as steered, sideways to its right.
      Quaternion steer = Quaternion::AngleAxis(w.SteerAngle(), p.up);
      Vector3 heading = steer * (w.transform()->Rotation() * Vector3::Forward());
      Vector3 fwd = (heading - n * Vector3::Dot(heading, n)).Normalized();
      if (fwd.SqrMagnitude() == 0) fwd = Vector3::Cross(Vector3::Right(), n).Normalized();
      Vector3 side = Vector3::Cross(n, fwd);
      float vLong = Vector3::Dot(v, fwd);
      float vSide = Vector3::Dot(v, side);
      float mLong = effectiveMass(point, fwd) * share;
      float mSide = effectiveMass(point, side) * share;

      // Along the tyre: the drive, against it the brake and rolling resistance, which may at most bring
      // the contact to rest (gravity's pull along the slope included) and never push it back.
      const WheelFrictionCurve& fc = w.ForwardFriction();
      const WheelFrictionCurve& sc = w.SidewaysFriction();
      float drive = w.MotorTorque() / std::max(r, 1e-3f);
      float resistMax = w.BrakeTorque() / std::max(r, 1e-3f) + kRolling * load;
      float predicted = vLong + Vector3::Dot(g, fwd) * dt;
      float resist = Mathf::Clamp(-predicted * mLong / dt - drive, -resistMax, resistMax);
      float fLong = drive + resist;
      float gripLong = load * fc.extremumValue * fc.stiffness;
      bool spinning = false, locked = false;
      if (std::fabs(fLong) > gripLong) {
        if (std::fabs(drive) > std::fabs(resist))
          spinning = true;
        else
          locked = w.BrakeTorque() > 0;
        fLong = fLong > 0 ? gripLong : -gripLong;
      }

      // Across the tyre: cancel the sideways slide, within the grip the slip allows.
      float slipSide = vSide / std::max(std::fabs(vLong), 1.0f);
      float gripSide = load * sc.Evaluate(slipSide);
      float fSide = Mathf::Clamp(-(vSide + Vector3::Dot(g, side) * dt) * mSide / dt, -gripSide, gripSide);

      // One friction circle for both.
      float gripMax = load * std::max(fc.extremumValue * fc.stiffness, sc.extremumValue * sc.stiffness);
      float total = std::sqrt(fLong * fLong + fSide * fSide);
      if (total > gripMax && total > 0) {
        fLong *= gripMax / total;
        fSide *= gripMax / total;
      }

      // The wheel's spin follows the ground unless it spins up or locks.
      if (locked) {
        ws.omega = 0;
      } else if (spinning) {
        ws.omega += (w.MotorTorque() - fLong * r) / inertia * dt;
        float rolling = vLong / std::max(r, 1e-3f);
        ws.omega = Mathf::Clamp(ws.omega, rolling - kMaxSpin, rolling + kMaxSpin);
      } else {
        ws.omega = vLong / std::max(r, 1e-3f);
      }
      ws.spin = Mathf::Repeat(ws.spin + ws.omega * Mathf::Rad2Deg * dt, 360.0f);

      ws.grounded = true;
      ws.extension = extension;
      ws.hit.point = point;
      ws.hit.normal = n;
      ws.hit.forwardDir = fwd;
      ws.hit.sidewaysDir = side;
      ws.hit.force = load;
      ws.hit.forwardSlip = (ws.omega * r - vLong) / std::max(std::fabs(vLong), 1.0f);
      ws.hit.sidewaysSlip = slipSide;
      ws.hit.collider = hit.collider;

      if (!applies) continue;
      // Suspension at the contact along the wheel's up; tyre forces at the wheel's centre, which keeps
      // the roll they cause close to a real car's.
      Vector3 suspension = p.up * load;
      Vector3 tyre = fwd * fLong + side * fSide;
      Vector3 centre = point + n * r;
      bs->force += suspension + tyre;
      bs->torque += Vector3::Cross(point - com, suspension) + Vector3::Cross(centre - com, tyre);
      if (Rigidbody* other = hit.rigidbody; other && !other->IsKinematic()) {
        if (BodyState* os = PhysicsAccess::State(*other)) {
          Vector3 oc = FromBt(os->body->getCenterOfMassPosition());
          os->force -= suspension + tyre;
          os->torque -= Vector3::Cross(point - oc, suspension + tyre);
          os->wakeRequested = true;
        }
      }
    }
  }
}

}  // namespace Engine::detail
