#pragma once
// The project's sound recipes (content/data/sounds/sounds.json): oscillators, seeded noise,
// envelopes, pitch sweeps, filters and note lists, layered and rendered sample by sample.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace SoundBake {

enum class Wave { Sine, Square, Saw, Triangle, Noise };
enum class FilterType { None, Lowpass, Highpass };

struct Envelope {
  float attack = 0, decay = 0, sustain = 1, release = 0;  // seconds, and a level for sustain
};

struct Note {
  double beat = 0, beats = 1;
  float frequency = 440;
  float gain = 1;
};

struct Layer {
  Wave wave = Wave::Sine;
  float frequency = 440;
  float sweepTo = 0;                        // a frequency reached at the layer's end, exponentially; 0: none
  float vibratoRate = 0, vibratoDepth = 0;  // Hz, Hz
  float tremoloRate = 0, tremoloDepth = 0;  // Hz, 0..1
  float gain = 1;
  float start = 0, length = 0;  // seconds; length 0: to the end of the sound
  std::optional<Envelope> envelope;
  FilterType filter = FilterType::None;
  float cutoff = 1000, cutoffTo = 0;  // Hz; cutoffTo 0: fixed
  int poles = 2;
  // Music: the envelope plays once per note at the note's frequency.
  double bpm = 0;
  double repeatBeats = 0;  // 0: the list plays once
  std::vector<Note> notes;
};

enum class FileFormat { Wav, Ogg };

// What a recipe file may ask for: far beyond the project's sounds, and bounded so that reading and
// baking any file ends soon.
struct RecipeLimits {
  static constexpr std::uint64_t kMaxFileBytes = 4 << 20;
  static constexpr std::size_t kMaxNameLength = 64;
  static constexpr std::size_t kMaxLayers = 64;
  static constexpr std::size_t kMaxNotes = 4096;       // in one layer's list
  static constexpr double kMaxBeats = 100000;          // a note's start and length, a list's repeat
  static constexpr double kMinRepeatBeats = 0.0625;    // a list repeats every sixteenth of a beat at most
  static constexpr std::int64_t kMaxVoices = 1 << 20;  // layers and note passes of one sound
  // Layer and note frames rendered for the whole file.
  static constexpr std::int64_t kMaxRenderedFrames = std::int64_t{1} << 30;
};

struct SoundRecipe {
  std::string name;  // the file is audio/<name>.wav or .ogg
  FileFormat format = FileFormat::Wav;
  double length = 0;  // seconds, exact
  int rate = 22050;
  std::uint64_t seed = 1;
  float peak = 0.9f;
  bool loop = false;
  std::vector<Layer> layers;

  std::int64_t Frames() const;
  std::string FileName() const { return name + (format == FileFormat::Wav ? ".wav" : ".ogg"); }
};

// Every recipe of a recipe file; nothing, with the first fault, when one is malformed or asks for
// more than RecipeLimits.
std::optional<std::vector<SoundRecipe>> ParseRecipes(std::string_view json, std::string& error);
// Mono samples, -peak..peak. The same recipe gives the same samples.
std::vector<float> Synthesize(const SoundRecipe& recipe);
// The file bytes (WAV 16-bit or Ogg Vorbis).
std::optional<std::string> Bake(const SoundRecipe& recipe, std::string& error);

}  // namespace SoundBake
