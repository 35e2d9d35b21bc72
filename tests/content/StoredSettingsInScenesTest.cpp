#include <gtest/gtest.h>

#include "content/scenes/Scenes.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/storage/PreferenceStore.h"
#include "game/characters/player/PlayerInfoManager.h"
#include "game/foundation/profile/BaseProfile.h"
#include "game/ui/menus/SyncStoredData.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;

TEST(StoredSettingsInScenes, TheGameSceneAppliesTheStoredQualityAndFarClip) {
  ScopedPrefs prefs;
  BaseProfile::StoreValue(8, "QualityLevel");
  BaseProfile::StoreValue(320, "FarClipPlane");
  TestWorld tw;
  Content::Install(tw.world());
  SceneManager::LoadScene(Content::kSplashScene);
  tw.Frames(1);
  ASSERT_NE(Game::Character::PlayerInfoManager::Instance(), nullptr);
  for (int i = 0; i < 600 && SceneManager::GetActiveScene()->Name() != "Menu"; ++i) tw.Frames(1);
  // The menu's migration is off, so it writes no version key.
  EXPECT_NE(FindObjectOfType<SyncStoredData>(), nullptr);
  for (int i = 0; i < 600 && SceneManager::GetActiveScene()->Name() != "Game"; ++i) tw.Frames(1);
  ASSERT_EQ(SceneManager::GetActiveScene()->Name(), "Game");
  tw.Frames(1);
  EXPECT_FALSE(Prefs::HasKey("VersionKey"));
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 8);
  EXPECT_EQ(QualitySettings::LevelName(), "High");
  ASSERT_NE(Camera::Main(), nullptr);
  EXPECT_EQ(Camera::Main()->FarClipPlane(), 320.0f);
  EXPECT_EQ(tw.log().Count(LogLevel::Warning), 0);
}
