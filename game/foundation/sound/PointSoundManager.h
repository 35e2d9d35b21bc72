#pragma once
// Stand-in until positional sound lands: the scene's one-shot player of clips at a point.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/math/Vector.h"

namespace Engine {
class AudioClip;
}

namespace Game::GlobalComponent {

class PointSoundManager : public Engine::Component {
 public:
  float Volume = 1;
  int played = 0;  // stand-in: clips started, for whoever checks that a sound went out

  // The registered manager; logs "PointSoundManager is no initialized" and gives null without one.
  static PointSoundManager* Instance();

  void Play3DSoundOnPoint(Engine::Vector3 position, std::shared_ptr<Engine::AudioClip> clip);

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace Game::GlobalComponent
