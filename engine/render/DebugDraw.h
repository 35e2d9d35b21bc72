#pragma once
// Lines that show what the code aims at, drawn over the frame by a window backend. They are kept
// only while the world's debug lines are switched on (vantage --debug-lines), so the calls cost
// nothing in a normal run.
#include "engine/core/math/Geometry.h"
#include "engine/core/math/Vector.h"

namespace Engine {

struct DebugLine {
  Vector3 start, end;
  Color color;
  float until = 0;  // game time after which the line goes; drawn at least once
  bool depthTest = true;
};

class Debug {
 public:
  // A line for duration seconds of game time, or for the next frame with 0; hidden behind what
  // stands in front of it unless depthTest is off.
  static void DrawLine(Vector3 start, Vector3 end, Color color = Color::White(), float duration = 0,
                       bool depthTest = true);
};

}  // namespace Engine
