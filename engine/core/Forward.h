#pragma once
// For headers that only derive from Component or hold Ref<T> handles: the component base and the
// handles, with the rest of the core declared. Sources include World.h, GameObject.h or Transform.h
// for what they call; headers stay light and do not drag the whole world along.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {

class World;
class Scene;
class GameObject;
class Transform;

}  // namespace Engine
