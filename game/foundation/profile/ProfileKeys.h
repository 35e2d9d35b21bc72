#pragma once
// The keys the foundation keeps in the preference store, with their kinds and defaults. Profile
// keys hold JSON text written through BaseProfile; plain keys sit directly in the store's int,
// float or string slot. Other subsystems keep their keys beside their own code.
namespace ProfileKeys {

// ---- profile values

// Engine quality level, 6 to 9 (int). Read back, a level the engine does not have is unreadable.
inline constexpr const char* QualityLevel = "QualityLevel";
inline constexpr int QualityLevelDefault = 7;
// Camera far clip and fog end distance in metres (int). Read back, only FarClipPlaneLowest to
// FarClipPlaneHighest counts: beyond the near clip, and far beyond any city.
inline constexpr const char* FarClipPlane = "FarClipPlane";
inline constexpr int FarClipPlaneDefault = 200;
inline constexpr int FarClipPlaneLowest = 1;
inline constexpr int FarClipPlaneHighest = 100000;
// Traffic vehicle density, 3 or 4 (int).
inline constexpr const char* MaxCountVehicles = "MaxCountVehicles";
inline constexpr int MaxCountVehiclesDefault = 4;
// Pedestrian density, 2 or 3 (int).
inline constexpr const char* MaxCountPedestrians = "MaxCountPedestrians";
inline constexpr int MaxCountPedestriansDefault = 3;
// Sound volume, stored as a double. Volumes are fractions from 0 (silent) to 1 (full); read back,
// anything else is unreadable.
inline constexpr const char* SoundVolume = "SoundVolume";
inline constexpr double SoundVolumeDefault = 1.0;
// Music volume, stored as a float.
inline constexpr const char* MusicVolume = "MusicVolume";
inline constexpr float MusicVolumeDefault = 1.0f;
// The first-run performance test has ended or was skipped (bool).
inline constexpr const char* PerformanceDetected = "PerformanceDetected";
inline constexpr bool PerformanceDetectedDefault = false;
// Tutorial hints are switched off (bool).
inline constexpr const char* SkipTraining = "OlaaaChiccaa";
inline constexpr bool SkipTrainingDefault = false;
// A level's keys are LevelInfoPrefix + level + "_" + one of the two parameters:
// unlocked (bool, default false) and stars earned (int, default 0).
inline constexpr const char* LevelInfoPrefix = "LevelInfo_";
inline constexpr const char* LevelInfoIsAvailable = "LevelInfo.isAvaiable";
inline constexpr const char* LevelInfoStarsCount = "LevelInfo.StarsCount";

// ---- plain values

// The far clip passed with the last quality change (int).
inline constexpr const char* CamFar = "CamFar";
// Effect and music volume of the menu sound player (float, default 1).
inline constexpr const char* SfxVolume = "SFX_VOLUME";
inline constexpr const char* MenuMusicVolume = "MUSIC_VOLUME";
inline constexpr float MenuVolumeDefault = 1.0f;
// Version of the stored data (string).
inline constexpr const char* VersionKey = "VersionKey";
// The device's original resolution and the reduced one chosen by the frame-rate adjuster (int).
inline constexpr const char* GotOriginals = "GotOriginals";
inline constexpr const char* OriginalResolutionWidth = "OriginalResolutionWidth";
inline constexpr const char* OriginalResolutionHeight = "OriginalResolutionHeight";
inline constexpr const char* ScreenResolutionWidth = "ScreenResolutionWidth";
inline constexpr const char* ScreenResolutionHeight = "ScreenResolutionHeight";
inline constexpr const char* ScreenResolutionCounter = "ScreenResolutionCounter";

}  // namespace ProfileKeys
