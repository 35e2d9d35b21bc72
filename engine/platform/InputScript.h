#pragma once
// A timed list of input events for headless runs. Text, one event per line:
//
//   # comment
//   <seconds> key down <KeyCode name>
//   <seconds> key up <KeyCode name>
//
// Seconds are real time since start-up; events fire in the first frame at or after their time.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Input.h"

namespace Engine {

struct ScriptedInputEvent {
  double time = 0;
  std::string device;  // "key"
  std::string action;  // "down", "up"
  std::vector<std::string> args;
  int line = 0;
};

class InputScript : public InputSource {
 public:
  // Parses the whole text; on a bad line returns nothing and sets error to "line N: reason".
  static std::optional<InputScript> Parse(std::string_view text, std::string& error);
  static std::optional<InputScript> Load(const std::string& path, std::string& error);

  const std::vector<ScriptedInputEvent>& Events() const { return events_; }
  void Poll(double realtime, InputSystem& input) override;

 private:
  std::vector<ScriptedInputEvent> events_;
  std::size_t next_ = 0;
};

}  // namespace Engine
