#pragma once
// The menu scene's canvas: a Play button in the middle of the screen.

namespace Content {

// Builds the canvas in the scene being built.
void BuildMenuCanvas();

}  // namespace Content
