/*
 * Builds game objects around a transform, attaches components to them and searches the loaded
 * scenes by name, path or tag. Each object owns its components, the transform first among them.
 * Changes to the active flag or the component list are stored first and then handed to the current
 * world to reconcile; searches return only objects active in the hierarchy.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/detail/WorldAccess.h"

namespace Engine {

// The transform is set up by hand instead of through Attach, so no reconcile runs during
// construction, and it counts as awakened from the start.
GameObject::GameObject(std::string name, Scene* scene) : name_(std::move(name)), scene_(scene) {
  auto t = std::unique_ptr<Transform>(new Transform());
  t->gameObject_ = this;
  t->type_ = &typeid(Transform);
  t->lookups_ = &detail::TypeLookupsOf<Transform>::record;
  t->awakened_ = true;
  transform_ = t.get();
  components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
  return World::Require().CreateObject(std::move(name), parent);
}

void GameObject::SetLayer(int layer) {
  if (layer < 0 || layer >= kLayerCount) {
    Log::Error("A game object can only be in one layer. The layer needs to be in the range [0...31]: {0} on '{1}'",
               layer, name_);
    return;
  }
  layer_ = layer;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (World* w = World::Current()) detail::WorldAccess::Reconcile(*w, this);
}

std::string GameObject::ToString() const { return name_ + " (GameObject)"; }

void GameObject::Attach(std::unique_ptr<Component> component, const std::type_info& type) {
  Component* c = component.get();
  c->gameObject_ = this;
  c->type_ = &type;
  components_.push_back(std::move(component));
  // Needs lookups_ set by the caller beforehand. Remembered look-ups are dropped before the world
  // reconciles, so a hook run from there does not get a stale answer.
  detail::ForgetLookupsFor(*c->lookups_, *c);
  if (World* w = World::Current()) detail::WorldAccess::ReconcileComponent(*w, c);
}

// A plain name matches at any depth; a slash anywhere ties the first part to a root object.
// "/A/B/C" gives first "A" and rest "B/C", which is then searched from A's transform.
GameObject* GameObject::Find(std::string_view nameOrPath) {
  World* w = World::Current();
  if (!w || nameOrPath.empty()) return nullptr;
  bool rootOnly = nameOrPath.front() == '/';
  if (rootOnly) nameOrPath.remove_prefix(1);
  auto slash = nameOrPath.find('/');
  std::string_view first = nameOrPath.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view{} : nameOrPath.substr(slash + 1);
  bool isPath = slash != std::string_view::npos || rootOnly;
  for (Scene* s : w->LoadedScenes()) {
    GameObject* found = nullptr;
    s->ForEachObject([&](GameObject* go) {
      // The walk cannot be stopped early, so later objects are skipped once one is found. A root
      // whose path fails leaves found null, and the next root of that name is tried.
      if (found || go->name_ != first) return;
      if (isPath && go->transform_->Parent()) return;
      if (rest.empty()) {
        if (go->activeInHierarchy_) found = go;
        return;
      }
      Transform* t = go->transform_->Find(rest);
      if (t && t->gameObject()->activeInHierarchy_) found = t->gameObject();
    });
    if (found) return found;
  }
  return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  if (World* w = World::Current())
    for (Scene* s : w->LoadedScenes())
      s->ForEachObject([&](GameObject* go) {
        if (go->activeInHierarchy_ && go->tag_ == tag) out.push_back(go);
      });
  return out;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
  auto all = FindGameObjectsWithTag(tag);
  return all.empty() ? nullptr : all.front();
}

}  // namespace Engine
