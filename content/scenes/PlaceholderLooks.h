#pragma once
// Stand-in looks for the placeholder game scene, so a window shows what is there until the demo
// city brings its own models: primitives over the colliders, buildings on the city blocks,
// capsules for the hero and the walkers, a ground and a sun.

namespace Engine {
class Scene;
}

namespace Content {

// Dresses the objects of the scene; call once it is built.
void AddPlaceholderLooks(Engine::Scene& scene);

}  // namespace Content
