#pragma once
// Scenes: registered builders loaded by name or build index, in the background and additively.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"

namespace Engine {

class GameObject;
class World;

enum class LoadSceneMode { Single, Additive };

class Scene {
 public:
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  const std::string& Name() const { return name_; }
  int BuildIndex() const { return buildIndex_; }
  int Handle() const { return handle_; }
  bool IsLoaded() const { return loaded_; }
  std::vector<GameObject*> GetRootGameObjects() const;
  // Every live object of the scene, roots and children, in creation order.
  std::vector<GameObject*> Objects() const;
  std::size_t ObjectCount() const;
  // Visits live objects by index, so the visitor may create or destroy objects as it goes.
  template <class F>
  void ForEachObject(F&& f) const {
    for (std::size_t i = 0; i < objects_.size(); ++i)
      if (GameObject* go = objects_[i].get()) f(go);
  }

 private:
  friend class World;
  friend class GameObject;
  friend class Transform;
  Scene(std::string name, int buildIndex, int handle)
      : name_(std::move(name)), buildIndex_(buildIndex), handle_(handle) {}

  std::string name_;
  int buildIndex_;
  int handle_;
  bool loaded_ = true;
  // Owned objects; null entries are destroyed ones awaiting compaction at the end of the frame.
  std::vector<std::unique_ptr<GameObject>> objects_;
};

// A background scene load. Progress holds at 0.9 until activation is allowed.
class AsyncOperation {
 public:
  float Progress() const { return progress_; }
  bool IsDone() const { return done_; }
  bool AllowSceneActivation() const { return allowActivation_; }
  void SetAllowSceneActivation(bool allow) { allowActivation_ = allow; }
  const std::string& SceneName() const { return sceneName_; }
  Event<AsyncOperation&> completed;

 private:
  friend class World;
  std::string sceneName_;
  LoadSceneMode mode_ = LoadSceneMode::Single;
  bool unload_ = false;
  float progress_ = 0;
  bool done_ = false;
  bool allowActivation_ = true;
};

// Static reads and requests on the current world's scenes.
class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;

  static void Register(std::string name, int buildIndex, Builder builder);
  static bool IsRegistered(std::string_view name);
  // Take effect at the start of the next frame. Unknown names are refused with a log line.
  static bool LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  static bool LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  // Null, with a log line, for an unknown name.
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name,
                                                        LoadSceneMode mode = LoadSceneMode::Single);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  static std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name);

  static Scene* GetActiveScene();
  static bool SetActiveScene(Scene* scene);
  static Scene* GetSceneByName(std::string_view name);
  static int SceneCount();
  static Scene* GetSceneAt(int index);
  // Raised in this order for a single load: unloaded for each old scene, then loaded.
  static Event<Scene&>& SceneUnloaded();
  static Event<Scene&, LoadSceneMode>& SceneLoaded();
  static Event<Scene*, Scene*>& ActiveSceneChanged();
};

}  // namespace Engine
