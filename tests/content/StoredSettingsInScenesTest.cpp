/*
 * Checks that stored settings reach the engine when scenes start. One test seeds the store and
 * lets the game go from splash through menu to game; the other writes raw text under one key at a
 * time and runs just the settings loader beside a camera. Both write the preferences before the
 * first frame, since the settings are read at start-up. ScopedPrefs is declared before the world,
 * so it is destroyed after it.
 */
#include <gtest/gtest.h>

#include "content/scenes/Scenes.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/storage/PreferenceStore.h"
#include "game/characters/player/PlayerInfoManager.h"
#include "game/foundation/profile/BaseProfile.h"
#include "game/foundation/profile/SystemSettingsLoader.h"
#include "game/ui/menus/SyncStoredData.h"
#include "tests/support/LogFilters.h"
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
  // The scenes move on by themselves. The bound of 600 frames, ten seconds, turns a scene that
  // never changes into a failed check further down instead of an endless loop.
  for (int i = 0; i < 600 && SceneManager::GetActiveScene()->Name() != "Menu"; ++i) tw.Frames(1);
  // The menu's migration is off, so it writes no version key.
  EXPECT_NE(FindObjectOfType<SyncStoredData>(), nullptr);
  for (int i = 0; i < 600 && SceneManager::GetActiveScene()->Name() != "Game"; ++i) tw.Frames(1);
  ASSERT_EQ(SceneManager::GetActiveScene()->Name(), "Game");
  // The scene's components get a frame to run before their effects are read.
  tw.Frames(1);
  EXPECT_FALSE(Prefs::HasKey("VersionKey"));
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 8);
  EXPECT_EQ(QualitySettings::LevelName(), "High");
  ASSERT_NE(Camera::Main(), nullptr);
  EXPECT_EQ(Camera::Main()->FarClipPlane(), 320.0f);
  EXPECT_EQ(TestSupport::WarningsBesidesFirstStart(tw.log()), 0);
}

TEST(StoredSettingsInScenes, ASettingOutsideItsRangeReadsAsUnreadableAndItsDefaultIsStored) {
  // One stored text and what should follow from it. A row also lists the settings it does not
  // touch, which stay at 7, 200, 1 and 1, so a bad value that disturbed its neighbours would show.
  struct Case {
    const char* key;
    const char* stored;  // the text in the store
    int quality;         // what the engine and camera get
    float farClip;
    float sound, music;
    const char* storedAfter;  // "" when the stored text stays
  };
  // The rows sit round the limits. Quality 9 is kept, while 42 and -1 fall back to 7; far clip
  // 100000 is kept, while 100001, 0 and -5 become 200; a volume of 0 is valid, while -0.5, 1.5 and
  // 1e300 become 1. The replacement keeps the number's type tag, so a Double stays a Double.
  const Case cases[] = {
      {"QualityLevel", R"({"$content":42,"$type":"System.Int32"})", 7, 200, 1, 1,
       R"({"$content":7,"$type":"System.Int32"})"},
      {"QualityLevel", R"({"$content":-1,"$type":"System.Int32"})", 7, 200, 1, 1,
       R"({"$content":7,"$type":"System.Int32"})"},
      {"QualityLevel", R"({"$content":9,"$type":"System.Int32"})", 9, 200, 1, 1, ""},
      {"FarClipPlane", R"({"$content":-5,"$type":"System.Int32"})", 7, 200, 1, 1,
       R"({"$content":200,"$type":"System.Int32"})"},
      {"FarClipPlane", R"({"$content":0,"$type":"System.Int32"})", 7, 200, 1, 1,
       R"({"$content":200,"$type":"System.Int32"})"},
      {"FarClipPlane", R"({"$content":100001,"$type":"System.Int32"})", 7, 200, 1, 1,
       R"({"$content":200,"$type":"System.Int32"})"},
      {"FarClipPlane", R"({"$content":100000,"$type":"System.Int32"})", 7, 100000, 1, 1, ""},
      {"SoundVolume", R"({"$content":1e300,"$type":"System.Double"})", 7, 200, 1, 1,
       R"({"$content":1.0,"$type":"System.Double"})"},
      {"SoundVolume", R"({"$content":-0.5,"$type":"System.Double"})", 7, 200, 1, 1,
       R"({"$content":1.0,"$type":"System.Double"})"},
      {"SoundVolume", R"({"$content":0.0,"$type":"System.Double"})", 7, 200, 0, 1, ""},
      {"MusicVolume", R"({"$content":1.5,"$type":"System.Single"})", 7, 200, 1, 1,
       R"({"$content":1.0,"$type":"System.Single"})"},
      {"MusicVolume", R"({"$content":0.25,"$type":"System.Single"})", 7, 200, 1, 0.25f, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.stored);
    ScopedPrefs prefs;
    Prefs::SetString(c.key, c.stored);
    TestWorld tw;
    Content::Install(tw.world());  // the project's quality levels
    // No row expects level 0, so a loader that did nothing would fail the quality check.
    QualitySettings::SetQualityLevel(0);
    GameObject* camera = GameObject::Create("Camera");
    camera->SetTag(Camera::MainCameraTag);
    camera->AddComponent<Camera>();
    GameObject::Create("SystemSettings")->AddComponent<Game::GlobalComponent::SystemSettingsLoader>();
    tw.Frames(1);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), c.quality);
    EXPECT_EQ(Camera::Main()->FarClipPlane(), c.farClip);
    EXPECT_EQ(BaseProfile::SoundVolume(), c.sound);
    EXPECT_EQ(BaseProfile::MusicVolume(), c.music);
    // Compared as exact text, so a good value must not even be rewritten in another format.
    EXPECT_EQ(Prefs::GetString(c.key), *c.storedAfter ? c.storedAfter : c.stored);
    // One debug line for an unreadable value, none for a good one, and nothing louder.
    EXPECT_EQ(tw.log().Contains(LogLevel::Debug, std::string("Stored ") + c.key), *c.storedAfter != '\0');
    EXPECT_EQ(tw.log().Count(LogLevel::Warning), 0);
  }
}
