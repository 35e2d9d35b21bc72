#pragma once
// The one policy for a component hook that throws: the error is logged as
// "<Type>.<Hook> on '<object>': <what>" and the caller goes on with the next component. The world,
// the physics callbacks and the UI event system all call hooks through here.
#include <exception>
#include <string_view>
#include <utility>

#include "engine/core/Component.h"

namespace Engine {

// Logs a hook that failed; "?" stands for the object of a component already destroyed.
void LogFailedHook(const Component& c, std::string_view hook, const std::exception& e);

template <class F>
void CallHook(Component* c, std::string_view hook, F&& f) {
  try {
    std::forward<F>(f)();
  } catch (const std::exception& e) {
    LogFailedHook(*c, hook, e);
  }
}

}  // namespace Engine
