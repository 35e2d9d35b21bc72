/*
 * Holds a scene object's state, owns its components and answers typed queries about them.
 * AddComponent builds the component, fills in its per-type data and passes ownership to Attach;
 * the look-ups then search components_, or follow the transform to children and parents. The
 * Component templates at the end forward to the owning object and are defined here because they
 * need the complete GameObject type.
 */
#pragma once
// Scene objects: a name, a tag, a layer, an active flag, a transform and components.
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Lookups.h"
#include "engine/core/Transform.h"

namespace Engine {

class Scene;

class GameObject final : public Object {
 public:
  // Made in the scene being built, or else the active scene.
  static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
  ~GameObject() override;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int Layer() const { return layer_; }
  // Out-of-range layers are refused with a log line.
  void SetLayer(int layer);

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  Transform* transform() const { return transform_; }
  Scene* GetScene() const { return scene_; }
  // The template this object is an instance or the prototype of; empty for plain objects.
  const std::string& TemplateName() const { return templateName_; }
  bool IsTemplatePrototype() const { return isPrototype_; }
  std::string ToString() const override;

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    // Taken before the move into Attach, which leaves owned empty.
    T* raw = owned.get();
    // These two are set while T is still known: Attach gets only a Component pointer and a
    // type_info, from which it could not name a template for T.
    owned->passive_ = detail::kInheritsFrameHooks<T>;
    owned->lookups_ = &detail::TypeLookupsOf<T>::record;
    Attach(std::move(owned), typeid(T));
    return raw;
  }

  template <class T>
  T* GetComponent() const {
    // The exact type wins over list order. With components [Derived, Base], GetComponent<Base>
    // returns the second, although GetComponents<Base> lists Derived first. An interface that does
    // not derive from Component skips this pass, because the static_cast would not compile for it.
    if constexpr (std::is_base_of_v<Component, T>) {
      // Exact type first: a pointer compare per component, no cast.
      for (auto& c : components_)
        if (c->type_ == &typeid(T)) return static_cast<T*>(c.get());
    }
    // Reached when no component is exactly T: the first one that derives from T or implements it
    // is the answer.
    for (auto& c : components_)
      if (auto* p = dynamic_cast<T*>(c.get())) return p;
    return nullptr;
  }
  template <class T>
  bool TryGetComponent(T*& out) const {
    // Written on a miss too, so a pointer the caller had in out is replaced by null.
    out = GetComponent<T>();
    return out != nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* p = dynamic_cast<T*>(c.get())) out.push_back(p);
    return out;
  }
  // Depth first, this object included.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    // An inactive object ends the search of its whole branch, not only of its own components.
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* p = GetComponent<T>()) return p;
    for (int i = 0; i < transform_->ChildCount(); ++i)
      if (auto* p = transform_->GetChild(i)->gameObject()->GetComponentInChildren<T>(includeInactive)) return p;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    // One vector is passed down the whole recursion, so results come out parent first, then each
    // child's branch in child order.
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  // This object, then its parents up to the root.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const {
    for (const Transform* t = transform_; t; t = t->Parent()) {
      const GameObject* go = t->gameObject();
      // Skips only this object and goes on upwards, unlike the child searches, which stop. An
      // inactive object under an active parent can therefore still get the parent's component.
      if (!includeInactive && !go->activeInHierarchy_) continue;
      if (auto* p = go->GetComponent<T>()) return p;
    }
    return nullptr;
  }

  // A reference to the live list: adding or removing components while iterating over it can
  // invalidate the iterators.
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  // The first active object with the name in any loaded scene; "a/b/c" walks a path from a root.
  static GameObject* Find(std::string_view nameOrPath);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
  static GameObject* FindWithTag(std::string_view tag);

 private:
  friend class World;
  friend class Scene;
  friend class Transform;
  GameObject(std::string name, Scene* scene);

  void Attach(std::unique_ptr<Component> component, const std::type_info& type);
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
      if (auto* p = dynamic_cast<T*>(c.get())) out.push_back(p);
    for (int i = 0; i < transform_->ChildCount(); ++i)
      transform_->GetChild(i)->gameObject()->CollectInChildren<T>(out, includeInactive);
  }

  std::string name_;
  std::string tag_{"Untagged"};
  std::string templateName_;
  int layer_ = 0;
  bool activeSelf_ = true;
  // The flag that the child and parent searches test; activeSelf_ plays no part in them.
  bool activeInHierarchy_ = true;
  bool isPrototype_ = false;
  bool destroyPending_ = false;
  bool awaitingActivation_ = false;
  std::size_t sceneIndex_ = 0;
  Scene* scene_ = nullptr;
  Transform* transform_ = nullptr;
  // Sole owner of the components, so raw pointers handed out by AddComponent and the look-ups last
  // only as long as the entry here. The order counts, since searches return the first match.
  std::vector<std::unique_ptr<Component>> components_;
};

// gameObject_ is dereferenced without a null check, so it must be set before a component uses this
// or the forwards below. AddComponent runs the component's constructor before it calls Attach.
template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
  return gameObject_->GetComponentInParent<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponents() const {
  return gameObject_->GetComponents<T>();
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return gameObject_->GetComponentsInChildren<T>(includeInactive);
}

}  // namespace Engine
