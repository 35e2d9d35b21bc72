/*
 * Loads a world's mixer groups from JSON and works out the volume a group ends up with. Load
 * parses the text, checks each entry and passes it to Define, which appends to the same list that
 * Find searches. A group points at its parent, which has to be in the list already, so the chain
 * upwards ends and cannot loop. A refusal comes back as false or null with a reason string.
 */
#include "engine/audio/AudioMixerGroup.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"

namespace Engine {

namespace {

// NaN, Infinity and numbers beyond a double are not JSON, so the parser refuses the whole text; the
// reason names the number, the likely slip of whoever wrote the file, and where it stands.
bool NonFiniteWord(std::string_view text, std::size_t at) {
  auto wordChar = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.';
  };
  // The reported byte can fall inside a word, so the range grows both ways to cover it; the min
  // keeps an offset past the end within the text.
  std::size_t begin = std::min(at, text.size()), end = begin;
  while (begin > 0 && wordChar(text[begin - 1])) --begin;
  while (end < text.size() && wordChar(text[end])) ++end;
  // Signs and case are dropped, so "-Infinity" is compared as "infinity".
  std::string word;
  for (char c : text.substr(begin, end - begin))
    if (c != '-' && c != '+') word.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return word == "nan" || word == "inf" || word == "infinity";
}

std::optional<nlohmann::json> ParseMixerText(std::string_view text, std::string& reason) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    // Turns the parser's count from 1 into an index, without letting a 0 wrap round; the messages
    // add the 1 back.
    const std::size_t at = e.byte > 0 ? e.byte - 1 : 0;
    reason = NonFiniteWord(text, at) ? fmt::format("byte {}: not a finite number", at + 1)
                                     : fmt::format("byte {}: not valid JSON", at + 1);
  } catch (const nlohmann::json::out_of_range&) {
    reason = "a number too large to be finite, so not a finite number";
  } catch (const nlohmann::json::exception&) {
    reason = "not valid JSON";
  }
  return std::nullopt;
}

}  // namespace

AudioMixerGroup* AudioMixerGroup::Find(std::string_view name) {
  AudioSystem* system = AudioSystem::Current();
  AudioMixerGroup* group = system ? system->Mixer().Find(name) : nullptr;
  if (!group) Log::Warning("audio: no mixer group \"{0}\"", std::string(name));
  return group;
}

// NaN and infinity become 0, as std::clamp would let NaN through.
void AudioMixerGroup::SetVolume(float volume) { volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0; }

// Multiplied afresh on each call, so a change to a parent is heard at once: 0.5 under a parent at
// 0.8 gives 0.4.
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
    reason = "group \"" + NameForLog(name) + "\" is defined twice";
    return nullptr;
  }
  AudioMixerGroup* up = nullptr;
  if (!parent.empty() && !(up = Find(parent))) {
    reason = "group \"" + NameForLog(name) + "\" names parent \"" + NameForLog(parent) +
             "\", which is not defined before it";
    return nullptr;
  }
  // Each group has its own allocation, so pointers held by children and callers survive the
  // vector's growth. SetVolume then applies the clamp that the constructor does not.
  groups_.push_back(std::make_unique<AudioMixerGroup>(std::move(name), 1.0f, up));
  groups_.back()->SetVolume(volume);
  return groups_.back().get();
}

bool AudioMixer::Load(std::string_view json, std::string& reason) {
  auto doc = ParseMixerText(json, reason);
  if (!doc) return false;
  if (!doc->is_object() || !doc->contains("groups") || !(*doc)["groups"].is_array()) {
    reason = "expected an object with a \"groups\" list";
    return false;
  }
  // A refused file adds none of its groups.
  const std::size_t before = groups_.size();
  // Children stand after their parents, so cutting the tail never leaves an earlier group with a
  // dangling parent.
  auto refuse = [&] {
    groups_.resize(before);
    return false;
  };
  for (const auto& g : (*doc)["groups"]) {
    if (!g.is_object() || !g.contains("name") || !g["name"].is_string()) {
      reason = "every group needs a \"name\"";
      return refuse();
    }
    const std::string name = g["name"].get<std::string>();
    float volume = 1;
    if (g.contains("volume")) {
      const auto& v = g["volume"];
      // Define would quietly clamp 1.5 to 1, so the range is checked here, where it can be
      // reported.
      if (!v.is_number() || !(v.get<double>() >= 0 && v.get<double>() <= 1)) {
        reason = "the volume of \"" + NameForLog(name) + "\" is not a number from 0 to 1";
        return refuse();
      }
      volume = v.get<float>();
    }
    std::string parent = g.contains("parent") && g["parent"].is_string() ? g["parent"].get<std::string>() : "";
    if (!Define(name, volume, parent, reason)) return refuse();
  }
  return true;
}

}  // namespace Engine
