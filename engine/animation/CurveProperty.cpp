/*
 * Writes one animated value onto an object: an axis of its local transform, its CanvasGroup alpha
 * or its active flag. Transform vectors are read, changed in one component and written back whole.
 */
#include "engine/animation/AnimationData.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"

namespace Engine {

void ApplyCurveProperty(GameObject* go, CurveProperty p, float v) {
  Transform* t = go->transform();
  switch (p) {
    case CurveProperty::PositionX:
    case CurveProperty::PositionY:
    case CurveProperty::PositionZ: {
      Vector3 lp = t->LocalPosition();
      // The difference is the axis index (PositionY gives 1), so X, Y and Z must stay consecutive
      // in the enum; rotation and scale rely on this too.
      lp[static_cast<int>(p) - static_cast<int>(CurveProperty::PositionX)] = v;
      t->SetLocalPosition(lp);
      break;
    }
    case CurveProperty::RotationX:
    case CurveProperty::RotationY:
    case CurveProperty::RotationZ: {
      Vector3 e = t->LocalEulerAngles();
      e[static_cast<int>(p) - static_cast<int>(CurveProperty::RotationX)] = v;
      t->SetLocalEulerAngles(e);
      break;
    }
    case CurveProperty::ScaleX:
    case CurveProperty::ScaleY:
    case CurveProperty::ScaleZ: {
      Vector3 s = t->LocalScale();
      s[static_cast<int>(p) - static_cast<int>(CurveProperty::ScaleX)] = v;
      t->SetLocalScale(s);
      break;
    }
    case CurveProperty::Alpha:
      if (auto* g = go->GetComponent<CanvasGroup>()) g->alpha = v;
      break;
    case CurveProperty::Active:
      // Values from 0.5 up mean active; SetActive runs only on a change.
      if (go->ActiveSelf() != (v >= 0.5f)) go->SetActive(v >= 0.5f);
      break;
  }
}

}  // namespace Engine
