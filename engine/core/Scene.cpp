/*
 * Answers scene and template calls by forwarding them to the current World, which holds the
 * registrations. Queries such as IsRegistered, GetActiveScene and Has start from World::Current()
 * and give an empty answer when there is none, while registration, loading, instantiation and the
 * event accessors go through World::Require(). The load calls by name and by index meet in one
 * helper that finds the entry and queues the request, so a true or non-null result means accepted,
 * not finished. A Scene's own queries are built on ForEachObject, which skips destroyed objects.
 */
#include "engine/core/Scene.h"

#include <type_traits>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/detail/WorldAccess.h"

namespace Engine {

// Defined here because destroying the owned unique_ptr entries needs the complete GameObject type,
// which the header only declares.
Scene::~Scene() = default;

std::vector<GameObject*> Scene::GetRootGameObjects() const {
  std::vector<GameObject*> roots;
  ForEachObject([&](GameObject* go) {
    if (!go->transform()->Parent()) roots.push_back(go);
  });
  return roots;
}

std::vector<GameObject*> Scene::Objects() const {
  std::vector<GameObject*> all;
  ForEachObject([&](GameObject* go) { all.push_back(go); });
  return all;
}

std::size_t Scene::ObjectCount() const {
  // Counted by visiting, since objects_ can still hold null entries for destroyed objects and its
  // size would be too high.
  std::size_t n = 0;
  ForEachObject([&](GameObject*) { ++n; });
  return n;
}

void SceneManager::Register(std::string name, int buildIndex, Builder builder) {
  World::Require().RegisterScene(std::move(name), buildIndex, std::move(builder));
}

bool SceneManager::IsRegistered(std::string_view name) {
  World* w = World::Current();
  return w && detail::WorldAccess::FindSceneEntry(*w, name);
}

namespace {

// Looks the scene up and queues its load; an unknown scene is refused with a log line.
template <class Key>
std::shared_ptr<AsyncOperation> RequestLoad(Key key, LoadSceneMode mode, bool background) {
  World& w = World::Require();
  const auto* entry = detail::WorldAccess::FindSceneEntry(w, key);
  if (!entry) {
    // Key is an int or a string_view; the branch is chosen at compile time, so each form gets its
    // own wording.
    if constexpr (std::is_same_v<Key, int>) {
      Log::Error("Scene with build index {0} couldn't be loaded because it is not registered", key);
    } else {
      Log::Error("Scene '{0}' couldn't be loaded because it is not registered", key);
    }
    return nullptr;
  }
  return detail::WorldAccess::RequestLoad(w, *entry, mode, background);
}

}  // namespace

bool SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
  return RequestLoad(name, mode, false) != nullptr;
}

bool SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
  return RequestLoad(buildIndex, mode, false) != nullptr;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
  return RequestLoad(name, mode, true);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
  return RequestLoad(buildIndex, mode, true);
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
  World& w = World::Require();
  // The lookup passes over the persistent scene, so asking for that one by name is refused as not
  // loaded.
  Scene* s = GetSceneByName(name);
  if (!s) {
    Log::Error("Scene '{0}' couldn't be unloaded because it is not loaded", name);
    return nullptr;
  }
  return detail::WorldAccess::RequestUnload(w, s);
}

Scene* SceneManager::GetActiveScene() {
  World* w = World::Current();
  return w ? w->ActiveScene() : nullptr;
}

bool SceneManager::SetActiveScene(Scene* scene) { return World::Require().SetActiveScene(scene); }

Scene* SceneManager::GetSceneByName(std::string_view name) {
  World* w = World::Current();
  if (!w) return nullptr;
  // When two loaded scenes share a name, the one earlier in the list is returned.
  for (Scene* s : w->LoadedScenes())
    if (s->Name() == name && s != w->PersistentScene()) return s;
  return nullptr;
}

int SceneManager::SceneCount() {
  World* w = World::Current();
  return w ? static_cast<int>(w->LoadedScenes().size()) - 1 : 0;
}

Scene* SceneManager::GetSceneAt(int index) {
  World* w = World::Current();
  // Valid indices run from 0 to SceneCount() - 1. With three entries in the loaded list the count
  // is 2, so 0 and 1 are accepted and 2 gives null.
  if (!w || index < 0 || index >= SceneCount()) return nullptr;
  return w->LoadedScenes()[static_cast<std::size_t>(index)];
}

Event<Scene&>& SceneManager::SceneUnloaded() { return World::Require().sceneUnloaded; }
Event<Scene&, LoadSceneMode>& SceneManager::SceneLoaded() { return World::Require().sceneLoaded; }
Event<Scene*, Scene*>& SceneManager::ActiveSceneChanged() { return World::Require().activeSceneChanged; }

void Templates::Register(std::string name, Recipe recipe) {
  World::Require().RegisterTemplate(std::move(name), std::move(recipe));
}

bool Templates::Has(std::string_view name) {
  World* w = World::Current();
  return w && detail::WorldAccess::FindRecipe(*w, name);
}

std::vector<std::string> Templates::Names() {
  World* w = World::Current();
  return w ? detail::WorldAccess::TemplateNames(*w) : std::vector<std::string>{};
}

GameObject* Templates::Prototype(std::string_view name) {
  return detail::WorldAccess::Prototype(World::Require(), name);
}

GameObject* Templates::Instantiate(std::string_view name, Transform* parent) {
  // The null pointers tell the callee that no position or rotation was given.
  return detail::WorldAccess::InstantiateTemplate(World::Require(), name, nullptr, nullptr, parent);
}

GameObject* Templates::Instantiate(std::string_view name, Vector3 position, Quaternion rotation, Transform* parent) {
  // The pointers refer to this call's own parameters, so they are valid only until it returns.
  return detail::WorldAccess::InstantiateTemplate(World::Require(), name, &position, &rotation, parent);
}

GameObject* Templates::Instantiate(const GameObject* original, Vector3 position, Quaternion rotation,
                                   Transform* parent) {
  // Only the template name is taken from the original, so changes made to that object since it was
  // built don't carry over to the new one. Null is tested first because the name is read through
  // the pointer.
  if (!original || original->TemplateName().empty()) {
    Log::Error("Instantiate: '{0}' is not made from a template; only template based objects can be copied",
               original ? original->Name() : std::string("null"));
    return nullptr;
  }
  return Instantiate(original->TemplateName(), position, rotation, parent);
}

GameObject* Templates::Instantiate(const GameObject* original, Transform* parent) {
  if (!original || original->TemplateName().empty()) {
    Log::Error("Instantiate: '{0}' is not made from a template; only template based objects can be copied",
               original ? original->Name() : std::string("null"));
    return nullptr;
  }
  return Instantiate(original->TemplateName(), parent);
}

}  // namespace Engine
