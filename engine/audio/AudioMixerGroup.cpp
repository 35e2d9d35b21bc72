#include "engine/audio/AudioMixerGroup.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"

namespace Engine {

AudioMixerGroup* AudioMixerGroup::Find(std::string_view name) {
  AudioSystem* system = AudioSystem::Current();
  AudioMixerGroup* group = system ? system->Mixer().Find(name) : nullptr;
  if (!group) Log::Warning("audio: no mixer group \"{0}\"", std::string(name));
  return group;
}

void AudioMixerGroup::SetVolume(float volume) { volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0; }

float AudioMixerGroup::EffectiveVolume() const {
  float v = volume_;
  for (const AudioMixerGroup* p = parent_; p; p = p->parent_) v *= p->volume_;
  return v;
}

AudioMixerGroup* AudioMixer::Find(std::string_view name) const {
  for (const auto& g : groups_)
    if (g->Name() == name) return g.get();
  return nullptr;
}

AudioMixerGroup* AudioMixer::Define(std::string name, float volume, std::string_view parent, std::string& reason) {
  if (name.empty()) {
    reason = "a group needs a name";
    return nullptr;
  }
  if (Find(name)) {
    reason = "group \"" + name + "\" is defined twice";
    return nullptr;
  }
  AudioMixerGroup* up = nullptr;
  if (!parent.empty() && !(up = Find(parent))) {
    reason = "group \"" + name + "\" names parent \"" + std::string(parent) + "\", which is not defined before it";
    return nullptr;
  }
  groups_.push_back(std::make_unique<AudioMixerGroup>(std::move(name), 1.0f, up));
  groups_.back()->SetVolume(volume);
  return groups_.back().get();
}

bool AudioMixer::Load(std::string_view json, std::string& reason) {
  auto doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("groups") || !doc["groups"].is_array()) {
    reason = "expected an object with a \"groups\" list";
    return false;
  }
  for (const auto& g : doc["groups"]) {
    if (!g.is_object() || !g.contains("name") || !g["name"].is_string()) {
      reason = "every group needs a \"name\"";
      return false;
    }
    float volume = 1;
    if (g.contains("volume")) {
      if (!g["volume"].is_number()) {
        reason = "the volume of \"" + g["name"].get<std::string>() + "\" is not a number";
        return false;
      }
      volume = g["volume"].get<float>();
    }
    std::string parent = g.contains("parent") && g["parent"].is_string() ? g["parent"].get<std::string>() : "";
    if (!Define(g["name"].get<std::string>(), volume, parent, reason)) return false;
  }
  return true;
}

}  // namespace Engine
