#pragma once
// Named mixer groups ("Master", "Music", "Effects"), defined by content; a source's group scales it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class AudioMixerGroup {
 public:
  AudioMixerGroup(std::string name, float volume, AudioMixerGroup* parent)
      : name_(std::move(name)), volume_(volume), parent_(parent) {}

  // The current world's group of that name; null (logged) when the mixer has none.
  static AudioMixerGroup* Find(std::string_view name);

  const std::string& Name() const { return name_; }
  float Volume() const { return volume_; }
  // Clamped to 0..1.
  void SetVolume(float volume);
  AudioMixerGroup* Parent() const { return parent_; }
  // Its own volume times its parents'.
  float EffectiveVolume() const;

 private:
  std::string name_;
  float volume_;
  AudioMixerGroup* parent_;
};

// A world's groups. Content defines them in data/sounds/mixer.json:
//   {"groups": [{"name": "Master", "volume": 1}, {"name": "Music", "parent": "Master"}]}
class AudioMixer {
 public:
  AudioMixerGroup* Find(std::string_view name) const;
  // A new group; a parent must be defined first. Null with the reason when refused.
  AudioMixerGroup* Define(std::string name, float volume, std::string_view parent, std::string& reason);
  // A mixer file names a handful of groups.
  static constexpr std::uint64_t kMaxFileBytes = 64u << 10;

  // Adds the groups of a mixer file; false with the reason, adding none, at the first bad entry.
  // A volume is a number from 0 to 1.
  bool Load(std::string_view json, std::string& reason);
  const std::vector<std::unique_ptr<AudioMixerGroup>>& Groups() const { return groups_; }

 private:
  std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
};

}  // namespace Engine
