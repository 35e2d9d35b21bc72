#pragma once
// The game scene's on-screen controls and typed-input path: the controls canvas at
// "UI/Canvas/Game/Controls" with one panel per kind of play (the character's on-foot and flying
// sub-panels first), and the input manager with the third-person preset under the camera root.

namespace Content {

// Builds them in the scene being built.
void BuildGameControls();

}  // namespace Content
