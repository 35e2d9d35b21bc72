/*
 * Gives each object a process-wide id and a shared life record that its destructor marks dead.
 */
#include "engine/core/Object.h"

#include <atomic>

namespace Engine {
namespace {
std::atomic<int> g_nextInstanceId{1};
}

Object::Object() : instanceId_(g_nextInstanceId++), life_(std::make_shared<ObjectLife>()) {}

Object::~Object() { life_->alive = false; }

std::string Object::ToString() const { return "Object"; }

}  // namespace Engine
