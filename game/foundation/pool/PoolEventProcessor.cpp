#include "game/foundation/pool/PoolEventProcessor.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "engine/core/Log.h"

namespace Game::GlobalComponent {

PoolEventProcessor::PoolEvent::PoolEvent(Callback callback)
    : invoker_(&CallCallable), callable_(std::make_shared<const Callback>(std::move(callback))) {}

void PoolEventProcessor::PoolEvent::CallCallable(const PoolEvent& e, Engine::GameObject* go) {
  if (*e.callable_) (*e.callable_)(go);
}

void PoolEventProcessor::PoolEvent::operator()(Engine::GameObject* poolingObject) const {
  // A target that is an engine object and has been destroyed has nothing left to call.
  if (hasTarget_ && targetLife_ && !targetLife_->alive) return;
  if (invoker_) invoker_(*this, poolingObject);
}

bool PoolEventProcessor::PoolEvent::operator==(const PoolEvent& other) const {
  return invoker_ == other.invoker_ && target_ == other.target_ && callable_ == other.callable_;
}

void PoolEventProcessor::Add(Engine::GameObject* poolingObject, PoolEvent poolEvent) {
  auto& list = beforeReturnToPoolEvent[poolingObject->GetInstanceID()];
  if (std::find(list.begin(), list.end(), poolEvent) == list.end()) list.push_back(std::move(poolEvent));
}

void PoolEventProcessor::RunBeforeReturn(Engine::GameObject* poolingObject) {
  auto found = beforeReturnToPoolEvent.find(poolingObject->GetInstanceID());
  if (found == beforeReturnToPoolEvent.end() || found->second.empty()) return;
  const Engine::Ref<Engine::GameObject> object = poolingObject;
  const std::string name = poolingObject->Name();
  // A callback may register more on this object; the list is re-read at every step.
  auto& list = found->second;
  for (auto i = static_cast<std::ptrdiff_t>(list.size()) - 1; i >= 0; --i) {
    i = std::min(i, static_cast<std::ptrdiff_t>(list.size()) - 1);
    // Nothing is left to hand the rest if a callback destroyed the object outright.
    if (i < 0 || !object) break;
    PoolEvent call = list[static_cast<std::size_t>(i)];
    try {
      call(poolingObject);
    } catch (const std::exception& e) {
      // Native exceptions carry no stack trace; the object names where it came from.
      Engine::Log::Error("{0}\n  in a before-return callback of '{1}'", e.what(), name);
    } catch (...) {
      Engine::Log::Error("unknown exception\n  in a before-return callback of '{0}'", name);
    }
  }
  list.clear();
}

}  // namespace Game::GlobalComponent
