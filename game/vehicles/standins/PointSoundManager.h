#pragma once
// Stand-in until the point sound service lands: plays a one-shot clip at a world point, by clip or
// by kind of sound, and the drivers' shouts after a crash (logged only).
#include <map>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/math/Vector.h"

namespace Engine {
class AudioClip;
}

namespace Game::GlobalComponent {

enum class TypeOfSound { CarHit = 0, StrongCarHit = 1, CarHitCar = 2, CarHitHuman = 3, RopeShoot = 12 };

class PointSoundManager : public Engine::Component {
 public:
  // The scene's manager, or null: without one the vehicles play no sounds.
  static PointSoundManager* Instance();

  std::map<TypeOfSound, std::shared_ptr<Engine::AudioClip>> Sounds;
  bool DriverReactions = true;
  // Raised for each sound of a kind that is played, with the point.
  Engine::Event<TypeOfSound, Engine::Vector3> SoundPlayed;

  void PlaySoundAtPoint(Engine::Vector3 point, TypeOfSound type, float volume = 1);
  void PlaySoundAtPoint(Engine::Vector3 point, const std::shared_ptr<Engine::AudioClip>& clip, float volume = 1);
  // A clip at the point at the manager's volume (the weapons' hit sounds).
  void Play3DSoundOnPoint(Engine::Vector3 point, const std::shared_ptr<Engine::AudioClip>& clip) {
    PlaySoundAtPoint(point, clip);
  }
  // A driver's shout after a crash, after the delay.
  void PlayRandomDriverReaction(Engine::Vector3 point, float delay);

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace Game::GlobalComponent
