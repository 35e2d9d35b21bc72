#pragma once
// A timed list of input events for headless runs. Text, one event per line:
//
//   # comment (to the end of the line)
//   <seconds> key down <KeyCode name>
//   <seconds> key up <KeyCode name>
//   <seconds> key press <KeyCode name>            down, and up again in the next frame
//   <seconds> key type <text>                     the rest of the line as typed characters
//   <seconds> touch down <finger> <x> <y>
//   <seconds> touch move <finger> <x> <y>
//   <seconds> touch up <finger> [<x> <y>]
//   <seconds> touch cancel <finger>
//   <seconds> touch tap <finger> <x> <y>          down, and up in the next frame
//   <seconds> touch drag <finger> <x0> <y0> <x1> <y1> <duration>
//   <seconds> mouse move <x> <y>
//   <seconds> mouse down <button>                 left, right, middle, or 0, 1, 2
//   <seconds> mouse up <button>
//   <seconds> mouse click <button> [<x> <y>]      (moves first when given a point)
//   <seconds> mouse drag <button> <x0> <y0> <x1> <y1> <duration>
//   <seconds> mouse scroll <dy> [<dx>]
//
// Seconds are real time since start-up; events fire in the first frame at or after their time, in
// the order of their times (lines with equal times keep their order). A drag presses at its start
// point, moves in a straight line over its duration (one step per frame) and lets go at its end
// point. Points are screen pixels from the bottom-left corner, or a percentage of the screen's width
// (x) and height (y) such as "50%". Finger ids are whole numbers from 0 to MaxFingers - 1. A UTF-8
// byte-order mark at the start is skipped; a script is at most MaxBytes long.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Input.h"

namespace Engine {

struct ScriptedInputEvent {
  double time = 0;
  std::string device;  // "key", "touch", "mouse"
  std::string action;  // "down", "up", "press", "type", "move", "cancel", "tap", "drag", "click", "scroll"
  std::vector<std::string> args;
  int line = 0;
};

class InputScript : public InputSource {
 public:
  // Phones report up to ten touches at once; a finger id beyond that is a mistake in the script.
  static constexpr int MaxFingers = 10;
  // Hours of scripted play fit in a few kilobytes; this only stops endless or mistaken files.
  static constexpr std::size_t MaxBytes = 1024 * 1024;

  // Parses the whole text; on a bad line returns nothing and sets error to "line N: reason".
  static std::optional<InputScript> Parse(std::string_view text, std::string& error);
  // Reads a regular file of at most MaxBytes, opened without blocking; "cannot read FILE: reason"
  // when it cannot (a FIFO or a device is refused, as is a longer file, with the cap in the reason).
  static std::optional<InputScript> Load(const std::string& path, std::string& error);

  const std::vector<ScriptedInputEvent>& Events() const { return events_; }
  void Poll(double realtime, InputSystem& input) override;

 private:
  struct Drag {
    bool touch = true;
    int id = 0;  // finger or mouse button
    Vector2 from, to;
    double start = 0, duration = 0;
  };
  void Fire(const ScriptedInputEvent& e, InputSystem& input);

  std::vector<ScriptedInputEvent> events_;
  std::size_t next_ = 0;
  std::vector<Drag> drags_;
};

}  // namespace Engine
