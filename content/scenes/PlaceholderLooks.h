#pragma once
// Stand-in looks for the demo characters and props of the game scene that have no models yet, so a
// window shows them: the walkers as the mannequin in the pedestrians' colours, a capsule for the
// patrol agent, and primitives over the physics yard's bodies. The city brings its own meshes, sun
// and fog; the hero its mannequin.

namespace Engine {
class Scene;
}

namespace Content {

// Dresses the objects of the scene; call once it is built.
void AddPlaceholderLooks(Engine::Scene& scene);

}  // namespace Content
