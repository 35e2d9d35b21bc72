#pragma once
// Base of everything the engine owns, and the weak handle that reads as absent once it is gone.
#include <memory>
#include <string>
#include <type_traits>

namespace Engine {

// Shared between an object and the handles to it; outlives the object.
struct ObjectLife {
  bool alive = true;
};

class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  int GetInstanceID() const { return instanceId_; }
  // False from the moment the object is torn down; handles read absent from then on.
  bool IsAlive() const { return life_->alive; }
  const std::shared_ptr<ObjectLife>& Life() const { return life_; }

  // "name (Type)", as logs show objects.
  virtual std::string ToString() const;

 protected:
  Object();
  void MarkDead() { life_->alive = false; }

 private:
  int instanceId_;
  std::shared_ptr<ObjectLife> life_;
};

// A weak handle. Keep these, not raw pointers, across frames.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT: null converts implicitly, as with pointers
  Ref(T* p) : ptr_(p) {   // NOLINT: pointers convert implicitly
    if (p) life_ = LifeOf(p);
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : ptr_(other.Raw()), life_(other.LifeHandle()) {}  // NOLINT

  T* Get() const { return life_ && life_->alive ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  void Reset() {
    ptr_ = nullptr;
    life_.reset();
  }

  // Same object, whether alive or not.
  friend bool operator==(const Ref& a, const Ref& b) { return a.ptr_ == b.ptr_ && a.life_ == b.life_; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
  friend bool operator==(const Ref& a, const T* p) { return a.Get() == p; }

  T* Raw() const { return ptr_; }
  const std::shared_ptr<ObjectLife>& LifeHandle() const { return life_; }

 private:
  static std::shared_ptr<ObjectLife> LifeOf(T* p) {
    if constexpr (std::is_base_of_v<Object, T>) {
      return static_cast<const Object*>(p)->Life();
    } else {
      // Interfaces reach their object through the dynamic type.
      const auto* o = dynamic_cast<const Object*>(p);
      return o ? o->Life() : nullptr;
    }
  }

  T* ptr_ = nullptr;
  std::shared_ptr<ObjectLife> life_;
};

// True when the pointer is null or its object has been torn down, for code that holds plain pointers
// within a frame.
template <class T>
bool IsAbsent(const Ref<T>& r) {
  return !r;
}

}  // namespace Engine
