/*
 * Keeps each level's availability and stars as two separate profile values, read and written under
 * keys that GetLevelId builds.
 */
#include "game/foundation/profile/LevelsProfile.h"

#include "game/foundation/profile/BaseProfile.h"
#include "game/foundation/profile/ProfileKeys.h"

LevelInfo LevelsProfile::GetLevelInfo(int level) {
  LevelInfo info;
  info.SetIsAvailable(BaseProfile::ResolveValue(GetLevelId(level, ProfileKeys::LevelInfoIsAvailable), false));
  info.SetStarsCount(BaseProfile::ResolveValue(GetLevelId(level, ProfileKeys::LevelInfoStarsCount), 0));
  return info;
}

void LevelsProfile::SetLevelInfo(int level, const LevelInfo& info) {
  BaseProfile::StoreValue(info.IsAvailable(), GetLevelId(level, ProfileKeys::LevelInfoIsAvailable));
  BaseProfile::StoreValue(info.StarsCount(), GetLevelId(level, ProfileKeys::LevelInfoStarsCount));
}

// Level 3 with the stars parameter gives "LevelInfo_3_LevelInfo.StarsCount"; changing this format
// would leave records already stored under the old keys unread.
std::string LevelsProfile::GetLevelId(int level, std::string_view param) {
  std::string id = ProfileKeys::LevelInfoPrefix;
  id += std::to_string(level);
  id += '_';
  id += param;
  return id;
}
