#pragma once
// The ears: the transform of the one enabled listener. A second one warns and is ignored.
#include "engine/core/Component.h"

namespace Engine {

class AudioSystem;

class AudioListener : public Component {
 public:
  // The overall volume of the current world's sound, 0..1.
  static float Volume();
  static void SetVolume(float volume);

  void OnEnable() override;
  void OnDisable() override;

 private:
  AudioSystem* system_ = nullptr;
};

}  // namespace Engine
