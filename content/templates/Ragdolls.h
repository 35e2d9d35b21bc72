#pragma once
// The humanoid ragdoll built from the humanoid rig (bones named as humanoid models name them, so a
// model's pose copies onto it bone by bone), and the pooled wake-up controller's template.
#include "content/templates/Mannequin.h"
#include "engine/core/Forward.h"

namespace Content {

inline constexpr const char* kRagdollWakeUperTemplate = "RagdollWakeUper";

// An inactive ragdoll: the rig's bones under a root of that name, drawn as the mannequin in the
// palette (the hero's unless given), with bodies, capsules and joints on the main bones. Null when
// the rig cannot be read.
Engine::GameObject* BuildHumanoidRagdoll(const char* name, const MannequinPalette& palette = kHeroPalette);
void RegisterRagdollTemplates(Engine::World& world);

}  // namespace Content
