/*
 * Passes a component's requests to its game object, which answers for name, tag and transform, and
 * to the current world, which handles routines and delayed calls. The world is looked up afresh on
 * each request and reached through WorldAccess. With no current world, delayed calls are dropped
 * and queries answer false; only StartRoutine logs the lack.
 */
#include "engine/core/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/detail/WorldAccess.h"

namespace Engine {

Component::~Component() = default;

// The owner is set on attachment, so these four must not be called from a derived constructor,
// where gameObject_ is still null.
Transform* Component::transform() const { return gameObject_->transform(); }
const std::string& Component::Name() const { return gameObject_->Name(); }
const std::string& Component::Tag() const { return gameObject_->Tag(); }
bool Component::CompareTag(std::string_view tag) const { return gameObject_->CompareTag(tag); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (World* w = World::Current()) detail::WorldAccess::ReconcileComponent(*w, this);
}

std::string Component::TypeName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  // The demangler returns a malloc'd buffer, hence std::free as the deleter; on failure the
  // mangled name is used.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

std::string Component::ToString() const { return Name() + " (" + TypeName() + ")"; }

RoutineHandle Component::StartRoutine(Routine routine) {
  World* w = World::Current();
  if (!w) {
    Log::Error("StartRoutine on '{0}': no world is running", Name());
    return {};
  }
  return detail::WorldAccess::StartRoutine(*w, this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
  if (World* w = World::Current()) detail::WorldAccess::StopRoutine(*w, this, handle);
}

void Component::StopAllRoutines() {
  if (World* w = World::Current()) detail::WorldAccess::StopAllRoutines(*w, this);
}

// A rate of -1 marks a single call; InvokeRepeating rejects rates of 0 or less, so it cannot pass
// that mark.
void Component::Invoke(std::string name, float delay, std::function<void()> call) {
  if (World* w = World::Current())
    detail::WorldAccess::AddInvoke(*w, this, std::move(name), delay, -1.0f, std::move(call));
}

void Component::InvokeRepeating(std::string name, float delay, float rate, std::function<void()> call) {
  if (rate <= 0.0f) {
    Log::Error("InvokeRepeating '{0}' on '{1}': the repeat rate must be above 0, not {2}", name, Name(), rate);
    return;
  }
  if (World* w = World::Current())
    detail::WorldAccess::AddInvoke(*w, this, std::move(name), delay, rate, std::move(call));
}

// The final false selects by name, so an empty name here does not mean all calls, as the overload
// below does.
void Component::CancelInvoke(std::string_view name) {
  if (World* w = World::Current()) detail::WorldAccess::CancelInvokes(*w, this, name, false);
}

void Component::CancelInvoke() {
  if (World* w = World::Current()) detail::WorldAccess::CancelInvokes(*w, this, {}, true);
}

bool Component::IsInvoking(std::string_view name) const {
  World* w = World::Current();
  return w && detail::WorldAccess::IsInvoking(*w, this, name, false);
}

bool Component::IsInvoking() const {
  World* w = World::Current();
  return w && detail::WorldAccess::IsInvoking(*w, this, {}, true);
}

// Rethrows to learn the exception's type. Returning normally sends the routine to its final
// suspend point instead of throwing into whoever resumed it.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error("A routine stopped on an error: {0}", e.what());
  } catch (...) {
    Log::Error("A routine stopped on an unknown error");
  }
}

}  // namespace Engine
