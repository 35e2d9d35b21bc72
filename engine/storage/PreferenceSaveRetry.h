#pragma once
// The frame loop's part in saving preferences: a save that failed (the file locked by another
// writer, a full disk) is tried again at the end of a frame once its retry interval has passed, so
// pending changes reach the disk even when no later save comes.
#include "engine/core/World.h"
#include "engine/storage/PreferenceStore.h"

namespace Engine {

class PreferenceSaveRetry : public WorldSystem {
 public:
  explicit PreferenceSaveRetry(World&) {}
  void EndFrame() override { Prefs::Current().RetryFailedSave(); }
};

}  // namespace Engine
