#pragma once
// A camera behaviour's parameter store: named parameter modes of typed parameters, a transition
// time per mode, and a live table that blends from the values at the last switch to the current
// mode's stored values. Camera modes read the live values; gameplay switches the mode by name.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "game/camera/config/Params.h"

namespace Game::Character {

// A live read of a missing key, or a read of a parameter of another kind.
class ConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Config : public Engine::Component {
 public:
  using OnTransitMode = std::function<void(const std::string& mode, float t)>;
  using OnTransitionStart = std::function<void(const std::string& oldMode, const std::string& newMode)>;

  static constexpr float DefaultTransitionTime = 0.25f;

  OrderedTable<ParamTable> Params;
  OrderedTable<float> Transitions;
  // The parameter file kept among the text resources, loaded on first need.
  std::optional<std::string> ResourceAsset;
  OnTransitMode TransitCallback;
  OnTransitionStart TransitionStartCallback;
  int ModeIndex = 0;

  // The store kind's name ("ThirdPersonConfig"), which names its parameter file.
  virtual const char* KindName() const = 0;

  // The folder of the parameter files: "Resources/" inside the data folder.
  static std::string ResourceDir();
  static std::string ResourceDirRel() { return "Config/"; }
  std::string DefaultConfigPath() const;

  // Builds the tables; every kind ends with the base part, which puts the store at rest in
  // "Default".
  virtual void LoadDefault();
  void Awake() override { LoadDefault(); }
  void Update() override { BlendStep(); }

  static void CopyParams(const ParamTable& source, ParamTable& destination);
  // False, changing nothing, for a name no mode has or the current one.
  bool SetCameraMode(std::string_view name);
  const std::string& GetCurrentMode() const { return currentMode; }
  // How far the blend into the mode has come: min(time since the switch / its transition time, 1).
  float GetTransitionTime(std::string_view mode) const;
  // One step of the blend; the active camera mode runs it once more each frame.
  void BlendStep();
  // A copy of "Default" with the default transition time; an existing name is an error.
  void AddMode(std::string_view name);
  void DeleteMode(std::string_view name);
  void RefreshResourceAsset();
  void EnableLiveGUI(bool enable) { enableLiveGUI = enable; }
  bool LiveGUIEnabled() const { return enableLiveGUI; }

  // Live reads throw ConfigError for a missing key; stored reads answer as the table says.
  float GetFloat(std::string_view key) const;
  float GetFloat(std::string_view mode, std::string_view key) const;
  float GetFloatMin(std::string_view key) const;
  float GetFloatMin(std::string_view mode, std::string_view key) const;
  float GetFloatMax(std::string_view key) const;
  float GetFloatMax(std::string_view mode, std::string_view key) const;
  Engine::Vector3 GetVector3(std::string_view key) const;
  Engine::Vector3 GetVector3(std::string_view mode, std::string_view key) const;
  Engine::Vector3 GetVector3Direct(std::string_view key) const;
  Engine::Vector2 GetVector2(std::string_view key) const;
  Engine::Vector2 GetVector2(std::string_view mode, std::string_view key) const;
  bool GetBool(std::string_view key) const;
  bool GetBool(std::string_view mode, std::string_view key) const;
  std::optional<std::string> GetString(std::string_view key) const;
  std::optional<std::string> GetString(std::string_view mode, std::string_view key) const;
  // The same text without a copy, for reads every frame; empty for a missing key. Valid until the
  // store is next written.
  std::string_view GetStringView(std::string_view key) const;
  // The option at the stored index; none for an index outside the options.
  std::optional<std::string> GetSelection(std::string_view key) const;
  std::optional<std::string> GetSelection(std::string_view mode, std::string_view key) const;
  bool IsFloat(std::string_view key) const { return currParams.Contains(key); }
  bool IsVector3(std::string_view key) const { return currParams.Contains(key); }
  bool IsBool(std::string_view key) const;

  // Setters write stored tables only and never add entries.
  void SetFloat(std::string_view mode, std::string_view key, float value);
  void SetVector3(std::string_view mode, std::string_view key, Engine::Vector3 value);
  void SetVector2(std::string_view mode, std::string_view key, Engine::Vector2 value);
  void SetString(std::string_view mode, std::string_view key, std::string value);
  void SetBool(std::string_view mode, std::string_view key, bool value);
  void SetSelection(std::string_view mode, std::string_view key, int index);
  void SetSelection(std::string_view mode, std::string_view key, std::string_view option);

  void Serialize(const std::string& path) const;
  // The file at the path, else the text resource; what it does not name keeps its default. A file
  // that cannot be read (not a regular file, no permission, over 4 MiB) or holds a bad entry is
  // refused whole with one error naming it and the reason, and the tables stay as they were.
  void Deserialize(const std::string& path);

  const ParamTable& LiveParams() const { return currParams; }

 protected:
  std::string currentMode;
  float transitionTime = 0;
  ParamTable currParams;
  ParamTable oldParams;
  bool enableLiveGUI = false;

 private:
  const Param* Stored(std::string_view mode, std::string_view key) const;
  Param* Stored(std::string_view mode, std::string_view key);
  const Param& Live(std::string_view key) const;
  bool ApplyFile(const std::string& text, const std::string& source);
};

}  // namespace Game::Character
