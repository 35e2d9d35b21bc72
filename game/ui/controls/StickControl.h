#pragma once
// The sticks and pads that a car panel switches on and off as a group (the thumb stick and the
// floating pad). An on-screen control component of that kind implements this as well.

namespace Game::UI {

class IStickControl {
 public:
  virtual ~IStickControl() = default;
};

}  // namespace Game::UI
