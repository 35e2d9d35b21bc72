#pragma once
// Stand-in looks for the characters and demo props of the game scene, which have no models yet,
// so a window shows them: capsules for the hero, the walkers and the patrol agent, and primitives
// over the physics yard's bodies. The city brings its own meshes, sun and fog.

namespace Engine {
class Scene;
}

namespace Content {

// Dresses the objects of the scene; call once it is built.
void AddPlaceholderLooks(Engine::Scene& scene);

}  // namespace Content
