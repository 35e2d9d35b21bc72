#pragma once
// The per-level record of stars and availability, kept in the profile store.
#include <string>
#include <string_view>

class LevelInfo {
 public:
  int StarsCount() const { return _starsCount; }
  void SetStarsCount(int stars) { _starsCount = stars; }
  bool IsAvailable() const { return _isAvailable; }
  void SetIsAvailable(bool available) { _isAvailable = available; }

 private:
  int _starsCount = 0;
  bool _isAvailable = false;
};

class LevelsProfile {
 public:
  LevelsProfile() = delete;

  // A level never stored reads as locked with 0 stars, and both keys are then stored.
  static LevelInfo GetLevelInfo(int level);
  static void SetLevelInfo(int level, const LevelInfo& info);
  // "LevelInfo_" + level + "_" + param.
  static std::string GetLevelId(int level, std::string_view param);
};
