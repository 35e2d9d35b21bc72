#pragma once
// The general object: null, or a shared reference to a value of a serializable type together
// with that value's runtime type. It is what a general-object slot holds and what the JSON
// wrapper's untyped reading returns. Copies share the value, as references do; boxing a plain
// value copies it once.
#include "game/foundation/serialization/Serializable.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace Game::GlobalComponent {

class GeneralObject {
 public:
  GeneralObject() noexcept = default;
  GeneralObject(std::nullptr_t) noexcept {}
  // An instance of `type` (its complete object).
  GeneralObject(std::shared_ptr<void> instance, const SerialType& type) noexcept;
  // Shares a record instance, typed by its registered runtime type.
  template <class R>
  GeneralObject(const std::shared_ptr<R>& instance);

  GeneralObject(const GeneralObject&) = default;
  GeneralObject(GeneralObject&&) noexcept = default;
  GeneralObject& operator=(const GeneralObject&) = default;
  GeneralObject& operator=(GeneralObject&&) noexcept = default;
  // Deep chains of objects are released one level at a time, never by recursion.
  ~GeneralObject();

  // A value as a general object: records and containers are copied into a new instance,
  // shared pointers are shared, and text becomes a std::string.
  template <class T>
  static GeneralObject Box(T value);
  // As Box, but a plain value is referenced, not copied: valid only while the value lives.
  template <class T>
  static GeneralObject View(const T& value);

  bool IsNull() const noexcept { return type_ == nullptr; }
  explicit operator bool() const noexcept { return type_ != nullptr; }
  const SerialType* Type() const noexcept { return type_; }
  void* Address() const noexcept { return instance_.get(); }
  const std::shared_ptr<void>& Instance() const noexcept { return instance_; }

  // The value as a T: its exact type, or for records a type it derives from; else null.
  template <class T>
  T* As() const;
  template <class T>
  bool Is() const {
    return As<T>() != nullptr;
  }
  template <class T>
  std::shared_ptr<T> Shared() const;
  // The value of a bool, number or string; nothing for other types and for null.
  std::optional<PrimitiveValue> Primitive() const;

 private:
  std::shared_ptr<void> instance_;
  const SerialType* type_ = nullptr;
};

namespace serial_detail {
// Values that become general objects without a copy of their own: objects, null, shared and
// weak pointers, and text (always a new std::string).
template <class U>
inline constexpr bool IsBoxedAsIs = std::is_same_v<U, GeneralObject> || std::is_null_pointer_v<U> ||
                                    IsSharedPtr<U>::value || IsWeakPtr<U>::value ||
                                    (std::is_convertible_v<const U&, std::string_view> &&
                                     !std::is_same_v<U, std::string>);
template <class U>
GeneralObject BoxAsIs(const U& value);
}  // namespace serial_detail

template <class R>
GeneralObject::GeneralObject(const std::shared_ptr<R>& instance) {
  static_assert(serial_detail::IsRecord<std::remove_cv_t<R>>,
                "only shared pointers to registered records are boxed by reference; use GeneralObject::Box");
  const PointerType::Target target = serial_detail::ResolveInstance<R>(instance.get());
  if (!target.object) return;
  instance_ = std::shared_ptr<void>(instance, target.object);
  type_ = target.type;
}

template <class T>
GeneralObject GeneralObject::Box(T value) {
  using U = std::remove_cv_t<T>;
  if constexpr (serial_detail::IsBoxedAsIs<U>) {
    return serial_detail::BoxAsIs<U>(value);
  } else {
    return GeneralObject(std::make_shared<U>(std::move(value)), TypeOf<U>());
  }
}

template <class T>
GeneralObject GeneralObject::View(const T& value) {
  using U = std::remove_cv_t<T>;
  if constexpr (serial_detail::IsBoxedAsIs<U>) {
    return serial_detail::BoxAsIs<U>(value);
  } else if constexpr (serial_detail::IsRecord<U>) {
    // A polymorphic record passed by reference to its base is viewed as its runtime type.
    const PointerType::Target target = serial_detail::ResolveInstance<U>(&value);
    return GeneralObject(std::shared_ptr<void>(std::shared_ptr<void>(), target.object), *target.type);
  } else {
    return GeneralObject(std::shared_ptr<void>(std::shared_ptr<void>(), const_cast<U*>(&value)), TypeOf<U>());
  }
}

template <class T>
T* GeneralObject::As() const {
  if (!type_) return nullptr;
  const SerialType& wanted = TypeOf<T>();
  if (type_ == &wanted) return static_cast<T*>(instance_.get());
  if (type_->Kind() == TypeKind::Record && wanted.Kind() == TypeKind::Record) {
    return static_cast<T*>(static_cast<const RecordType*>(type_)->UpcastTo(wanted, instance_.get()));
  }
  return nullptr;
}

template <class T>
std::shared_ptr<T> GeneralObject::Shared() const {
  T* p = As<T>();
  return p ? std::shared_ptr<T>(instance_, p) : nullptr;
}

namespace serial_detail {

template <class U>
GeneralObject BoxAsIs(const U& value) {
  if constexpr (std::is_same_v<U, GeneralObject>) {
    return value;
  } else if constexpr (std::is_null_pointer_v<U>) {
    return GeneralObject();
  } else if constexpr (IsSharedPtr<U>::value) {
    return GeneralObject(value);
  } else if constexpr (IsWeakPtr<U>::value) {
    return GeneralObject(value.lock());
  } else {
    return GeneralObject(std::make_shared<std::string>(std::string_view(value)), TypeOf<std::string>());
  }
}

}  // namespace serial_detail

}  // namespace Game::GlobalComponent
