#pragma once
// The game scene loaded on a 1280 x 720 screen, with pointer events, two frames in.
#include "content/scenes/Scenes.h"
#include "engine/core/Scene.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"
#include "tests/support/TestWorld.h"

namespace ContentTests {

struct GameSceneWorld {
  Engine::Testing::TestWorld tw;
  GameSceneWorld() {
    Engine::Screen::SetResolution(1280, 720, false);
    tw.world().GetSystem<Engine::EventSystem>();
    Content::Install(tw.world());
    Engine::SceneManager::LoadScene("Game");
    tw.Frames(2);
  }
};

}  // namespace ContentTests
