/*
 * Loads animation data by name and keeps every outcome in process-wide maps, one each for rigs,
 * clips and controllers. The getters share one template that looks in the map first, then checks
 * the name, loads the text, parses it and stores the result, null included. Parsing a controller
 * calls back for its clips, so loading one also fills the clip map.
 */
#include "engine/animation/AnimationLibrary.h"

#include <map>
#include <string>

#include "engine/core/Log.h"
#include "engine/storage/TextResources.h"

namespace Engine {
namespace {

// std::less<> lets find take a string_view without building a string for each lookup.
template <class T>
using Cache = std::map<std::string, std::shared_ptr<const T>, std::less<>>;

struct Caches {
  Cache<Avatar> avatars;
  Cache<AnimationClip> clips;
  Cache<AnimatorController> controllers;
};

Caches& Shared() {
  static Caches caches;
  return caches;
}

// Plain names only, so a name from data can never reach outside its folder.
bool IsPlainName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
  return true;
}

template <class T, class Parse>
std::shared_ptr<const T> Get(Cache<T>& cache, std::string_view folder, std::string_view name, Parse parse) {
  // A null found here is an earlier failure; it is returned at once, so the error is not logged
  // again until Clear.
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  const std::string file = std::string(folder) + "/" + std::string(name) + ".json";
  std::shared_ptr<const T> result;
  std::string error;
  if (!IsPlainName(name)) {
    Log::Error("Animation data: \"{0}\" is not a plain file name", NameForLog(name));
  } else if (auto text = TextResources::Load("data/animation/" + file, AnimationLibrary::MaxFileBytes, &error)) {
    try {
      result = parse(*text, file);
    } catch (const AnimationDataError& e) {
      Log::Error("Animation data: {0}", e.what());
    }
  } else if (!error.empty()) {
    Log::Error("Animation data: {0}; it counts as missing", error);
  } else {
    Log::Error("Animation data: {0}: file not found", file);
  }
  cache.emplace(std::string(name), result);
  return result;
}

}  // namespace

std::shared_ptr<const Avatar> AnimationLibrary::GetAvatar(std::string_view name) {
  return Get(Shared().avatars, "rigs", name, ParseAvatar);
}

std::shared_ptr<const AnimationClip> AnimationLibrary::GetClip(std::string_view name) {
  return Get(Shared().clips, "clips", name, ParseClip);
}

std::shared_ptr<const AnimatorController> AnimationLibrary::GetController(std::string_view name) {
  return Get(Shared().controllers, "controllers", name, [](std::string_view text, const std::string& file) {
    return ParseController(text, file, [](const std::string& clip) { return GetClip(clip); });
  });
}

// Drops only the library's own references; data still held by a shared_ptr elsewhere lives on
// unchanged.
void AnimationLibrary::Clear() { Shared() = Caches{}; }

}  // namespace Engine
