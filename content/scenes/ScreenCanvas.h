#pragma once
// The screen-space canvas every placeholder UI hangs from: scaled from one reference layout.
#include <string>

#include "engine/ui/RectTransform.h"

namespace Content {

// The layout is drawn for this screen and scaled to others.
inline constexpr Engine::Vector2 kReferenceResolution{1280, 720};

// A canvas with its scaler and raycaster, under parent when given.
Engine::RectTransform* CreateScreenCanvas(std::string name, Engine::Transform* parent = nullptr);

}  // namespace Content
