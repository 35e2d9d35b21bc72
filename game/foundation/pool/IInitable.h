#pragma once

namespace Game::GlobalComponent {

// A component of a pooled object that learns when its object is lent and returned.
class IInitable {
 public:
  virtual ~IInitable() = default;
  // Each time the object is lent.
  virtual void Init() = 0;
  // Each time the object is returned.
  virtual void DeInit() = 0;
};

}  // namespace Game::GlobalComponent
