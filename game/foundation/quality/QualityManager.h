#pragma once
// Stand-in for the graphics quality manager: only the game's quality level, read from the
// engine's level (the game's Low..Ultra are the engine's levels 6..9).
namespace Game::GlobalComponent {

class QualityManager {
 public:
  static constexpr int FirstGameLevel = 6;
  static constexpr int HighestGameLevel = 3;

  // 0 (Low) .. 3 (Ultra); engine levels below the game's read as Low, above as Ultra.
  static int QualityLvl();
};

}  // namespace Game::GlobalComponent
