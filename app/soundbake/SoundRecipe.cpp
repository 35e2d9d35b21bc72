/*
 * Turns a JSON text of sound recipes into checked SoundRecipe values, and renders such a value
 * into samples and encoded file bytes. ParseRecipes goes down through sounds, layers and notes;
 * the readers throw a Fault at the first bad value, and it catches them so that callers see an
 * empty result and a text. Synthesize adds the voices into one buffer of doubles and scales the
 * sum to the recipe's peak. ForEachVoice lists the voices both for CheckWork's cost limit and for
 * rendering, so the two agree. The renderer relies on ranges the readers enforce, such as a
 * frequency of at least 1.
 */
#include "app/soundbake/SoundRecipe.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include "engine/audio/SoundFile.h"
#include "engine/core/Log.h"

namespace SoundBake {

using nlohmann::json;

namespace {

constexpr double kTau = 2 * std::numbers::pi;
constexpr double kMaxBeats = RecipeLimits::kMaxBeats;
constexpr double kMinRepeatBeats = RecipeLimits::kMinRepeatBeats;
constexpr std::size_t kMaxNotes = RecipeLimits::kMaxNotes;
constexpr std::size_t kMaxLayers = RecipeLimits::kMaxLayers;
constexpr std::size_t kMaxNameLength = RecipeLimits::kMaxNameLength;

// Reading errors carry the place they were found.
struct Fault {
  // Reaches the caller of ParseRecipes unchanged, so it has to name the sound or layer itself.
  std::string text;
};

// The fallback is returned without a range check, so a caller can pass one outside lo..hi to
// recognise a missing member, as ParseLayer does with "bpm".
double Number(const json& j, const char* key, double fallback, double lo, double hi, const std::string& where) {
  if (!j.contains(key)) return fallback;
  if (!j[key].is_number()) throw Fault{fmt::format("{}: \"{}\" must be a number", where, key)};
  double v = j[key].get<double>();
  // Written as a negated "inside" test so that a NaN, which fails both comparisons, would be
  // refused too.
  if (!(v >= lo && v <= hi)) throw Fault{fmt::format("{}: \"{}\" must be within {} and {}", where, key, lo, hi)};
  return v;
}

// A value of a list, checked as Number checks a member.
double Element(const json& j, const char* what, double lo, double hi, const std::string& where) {
  if (!j.is_number()) throw Fault{fmt::format("{}: a note's {} must be a number", where, what)};
  const double v = j.get<double>();
  if (!(v >= lo && v <= hi)) throw Fault{fmt::format("{}: a note's {} must be within {} and {}", where, what, lo, hi)};
  return v;
}

// "A4" is 440 Hz; sharps with '#', flats with 'b'; a number is taken as Hz.
float NoteFrequency(const json& j, const std::string& where) {
  if (j.is_number()) return static_cast<float>(Element(j, "frequency", 1, 20000, where));
  if (!j.is_string()) throw Fault{where + ": a note is a name such as \"C4\" or a frequency"};
  const std::string s = j.get<std::string>();
  // Semitones above the C of the same octave, indexed by letter, which is why A and B stand at 9
  // and 11 and C at 0.
  static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (s.size() < 2 || s[0] < 'A' || s[0] > 'G') throw Fault{where + ": bad note \"" + Engine::NameForLog(s) + "\""};
  int semitone = kSemitone[s[0] - 'A'];
  std::size_t at = 1;
  if (s[at] == '#')
    semitone++, at++;
  else if (s[at] == 'b')
    semitone--, at++;
  // Exactly one octave digit must remain. The length is compared first, so for "A#", where at is
  // already 2, s[at] is not read.
  if (at + 1 != s.size() || s[at] < '0' || s[at] > '8')
    throw Fault{where + ": bad note \"" + Engine::NameForLog(s) + "\""};
  // "A4" gives 12 * 5 + 9 = 69, the 440 Hz reference below; "C4" gives 60, about 261.6 Hz. The
  // octave belongs to the letter, so "Cb4" is 59, one semitone below C4, and "B#4" is 72, the same
  // as C5.
  int midi = 12 * (s[at] - '0' + 1) + semitone;
  return static_cast<float>(440.0 * std::pow(2.0, (midi - 69) / 12.0));
}

Wave ParseWave(const std::string& s, const std::string& where) {
  if (s == "sine") return Wave::Sine;
  if (s == "square") return Wave::Square;
  if (s == "saw") return Wave::Saw;
  if (s == "triangle") return Wave::Triangle;
  if (s == "noise") return Wave::Noise;
  throw Fault{where + ": unknown wave \"" + Engine::NameForLog(s) + "\""};
}

Layer ParseLayer(const json& j, const std::string& where) {
  if (!j.is_object()) throw Fault{where + ": a layer is an object"};
  Layer l;
  l.wave = ParseWave(j.value("wave", std::string("sine")), where);
  // The lower bound of 1 matters beyond taste: RenderVoice divides by the frequency when it
  // sweeps, and by the cutoff in the same way.
  l.frequency = static_cast<float>(Number(j, "frequency", 440, 1, 20000, where));
  l.sweepTo = static_cast<float>(Number(j, "sweepTo", 0, 0, 20000, where));
  l.gain = static_cast<float>(Number(j, "gain", 1, 0, 4, where));
  l.start = static_cast<float>(Number(j, "start", 0, 0, 600, where));
  l.length = static_cast<float>(Number(j, "length", 0, 0, 600, where));
  if (j.contains("vibrato")) {
    l.vibratoRate = static_cast<float>(Number(j["vibrato"], "rate", 0, 0, 100, where));
    l.vibratoDepth = static_cast<float>(Number(j["vibrato"], "depth", 0, 0, 10000, where));
  }
  if (j.contains("tremolo")) {
    l.tremoloRate = static_cast<float>(Number(j["tremolo"], "rate", 0, 0, 100, where));
    l.tremoloDepth = static_cast<float>(Number(j["tremolo"], "depth", 0, 0, 1, where));
  }
  if (j.contains("envelope")) {
    const json& e = j["envelope"];
    Envelope env;
    env.attack = static_cast<float>(Number(e, "attack", 0, 0, 600, where));
    env.decay = static_cast<float>(Number(e, "decay", 0, 0, 600, where));
    env.sustain = static_cast<float>(Number(e, "sustain", 1, 0, 1, where));
    env.release = static_cast<float>(Number(e, "release", 0, 0, 600, where));
    l.envelope = env;
  }
  if (j.contains("filter")) {
    const json& f = j["filter"];
    std::string type = f.value("type", std::string("lowpass"));
    if (type == "lowpass")
      l.filter = FilterType::Lowpass;
    else if (type == "highpass")
      l.filter = FilterType::Highpass;
    else
      throw Fault{where + ": unknown filter \"" + Engine::NameForLog(type) + "\""};
    l.cutoff = static_cast<float>(Number(f, "cutoff", 1000, 1, 20000, where));
    l.cutoffTo = static_cast<float>(Number(f, "cutoffTo", 0, 0, 20000, where));
    // A fraction is cut off, so 2.7 becomes 2. The upper bound of 4 is the size of RenderVoice's
    // low array; raise both together.
    l.poles = static_cast<int>(Number(f, "poles", 2, 1, 4, where));
  }
  if (j.contains("notes")) {
    const json& n = j["notes"];
    // The fallback 0 lies below the allowed 1..1000, so the test on the next line can only mean
    // that "bpm" is missing.
    l.bpm = Number(n, "bpm", 0, 1, 1000, where);
    if (l.bpm <= 0) throw Fault{where + ": notes need a \"bpm\""};
    l.repeatBeats = Number(n, "repeat", 0, 0, kMaxBeats, where);
    // A repeat of next to nothing would start the list again at every sample.
    if (l.repeatBeats > 0 && l.repeatBeats < kMinRepeatBeats)
      throw Fault{fmt::format("{}: \"repeat\" is 0 (none) or at least {} beat", where, kMinRepeatBeats)};
    if (!n.contains("list") || !n["list"].is_array()) throw Fault{where + ": notes need a \"list\""};
    // Tested before the loop, so an overlong list is refused without reading its notes.
    if (n["list"].size() > kMaxNotes) throw Fault{fmt::format("{}: more than {} notes", where, kMaxNotes)};
    for (const json& e : n["list"]) {
      // [beat, beats, note] or [beat, beats, note, gain]
      if (!e.is_array() || e.size() < 3 || e.size() > 4 || !e[0].is_number() || !e[1].is_number())
        throw Fault{where + ": a note is [beat, beats, note] or [beat, beats, note, gain]"};
      Note note;
      note.beat = e[0].get<double>();
      note.beats = e[1].get<double>();
      if (!(note.beat >= 0 && note.beat <= kMaxBeats && note.beats > 0 && note.beats <= kMaxBeats))
        throw Fault{fmt::format("{}: a note needs a beat from 0 to {} and a length above 0, up to {}", where, kMaxBeats,
                                kMaxBeats)};
      note.frequency = NoteFrequency(e[2], where);
      note.gain = e.size() > 3 ? static_cast<float>(Element(e[3], "gain", 0, 4, where)) : 1.0f;
      l.notes.push_back(note);
    }
  }
  return l;
}

// Faults name the sound by its place in the list, counted from 1, until its name has been checked;
// from then on they use the name.
SoundRecipe ParseRecipe(const json& j, std::size_t index) {
  std::string where = fmt::format("sound {}", index + 1);
  if (!j.is_object()) throw Fault{where + ": a sound is an object"};
  SoundRecipe r;
  r.name = j.value("name", std::string());
  // The name becomes a file name through FileName, and this alphabet has no slash or dot that
  // could lead out of the output folder.
  if (r.name.empty() || r.name.size() > kMaxNameLength || !std::all_of(r.name.begin(), r.name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
      }))
    throw Fault{fmt::format("{}: \"name\" must be lower-case letters, digits and _, at most {} of them", where,
                            kMaxNameLength)};
  where = "sound \"" + r.name + "\"";
  std::string format = j.value("format", std::string("wav"));
  if (format == "wav")
    r.format = FileFormat::Wav;
  else if (format == "ogg")
    r.format = FileFormat::Ogg;
  else
    throw Fault{where + ": \"format\" is \"wav\" or \"ogg\""};
  // Length has no default. Testing for it here means the fallback 0 in the next call is not used.
  if (!j.contains("length")) throw Fault{where + ": needs a \"length\" in seconds"};
  r.length = Number(j, "length", 0, 0.001, Engine::SoundLimits::kMaxSeconds, where);
  r.rate = static_cast<int>(
      Number(j, "rate", 22050, Engine::SoundLimits::kMinFrequency, Engine::SoundLimits::kMaxFrequency, where));
  // The seed passes through a double, which holds whole numbers exactly up to 2^53, about 9e15;
  // the limit of 1e15 keeps whole seeds unchanged.
  r.seed = static_cast<std::uint64_t>(Number(j, "seed", 1, 0, 1e15, where));
  r.peak = static_cast<float>(Number(j, "peak", 0.9, 0.01, 1, where));
  r.loop = j.value("loop", false);
  if (!j.contains("layers") || !j["layers"].is_array() || j["layers"].empty())
    throw Fault{where + ": needs a list of \"layers\""};
  if (j["layers"].size() > kMaxLayers) throw Fault{fmt::format("{}: more than {} layers", where, kMaxLayers)};
  for (std::size_t i = 0; i < j["layers"].size(); ++i)
    r.layers.push_back(ParseLayer(j["layers"][i], fmt::format("{}, layer {}", where, i + 1)));
  return r;
}

// xorshift64*: the same seed gives the same noise on every machine.
struct Noise {
  std::uint64_t state;
  explicit Noise(std::uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {
    // A state of 0 would stay 0 through the shifts, and Next would return -1 forever.
    if (!state) state = 1;
  }
  float Next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    std::uint64_t v = state * 0x2545F4914F6CDD1Dull;
    // The top 53 bits, as many as a double holds exactly, are scaled to 0..1 and then to -1..1. A
    // shifted value of 2^52 gives 0.5 and so a sample of 0.
    return static_cast<float>(static_cast<double>(v >> 11) / static_cast<double>(1ull << 53) * 2 - 1);
  }
};

// Level at t seconds into a voice of the given length. With attack 0.1, decay 0.2 and sustain 0.5,
// t = 0.2 is halfway through the decay and gives 0.75. A zero attack or decay makes its branch
// unreachable for t >= 0, so neither division meets a zero.
double EnvelopeAt(const std::optional<Envelope>& env, double t, double length) {
  if (!env) return 1;
  const Envelope& e = *env;
  double level;
  if (t < e.attack)
    level = t / e.attack;
  else if (t < e.attack + e.decay)
    level = 1 - (1 - e.sustain) * (t - e.attack) / e.decay;
  else
    level = e.sustain;
  // The release is taken from the end of the voice, not added after it, and multiplies whatever
  // level was reached. A voice too short to finish its attack therefore still fades out.
  const double left = length - t;
  if (e.release > 0 && left < e.release) level *= std::max(0.0, left / e.release);
  return level;
}

// The phase counts cycles, not radians, so its fraction is the place within one period. Noise
// ignores it.
double WaveAt(Wave wave, double phase, Noise& noise) {
  const double frac = phase - std::floor(phase);
  switch (wave) {
    case Wave::Sine:
      return std::sin(kTau * frac);
    case Wave::Square:
      return frac < 0.5 ? 1 : -1;
    case Wave::Saw:
      return 2 * frac - 1;
    case Wave::Triangle:
      // Starts at the top: fractions 0, 0.25 and 0.5 give 1, 0 and -1.
      return 4 * std::abs(frac - 0.5) - 1;
    case Wave::Noise:
      // Takes one value from the generator per call, so a noise voice's samples depend on how many
      // frames its layer has rendered before.
      return noise.Next();
  }
  return 0;
}

// One voice of a layer over [from, from + frames): a whole layer, or one note of it.
void RenderVoice(const Layer& l, float frequency, float gain, std::int64_t from, std::int64_t frames, int rate,
                 Noise& noise, std::vector<double>& out) {
  // The full length, including frames cut off by the end of the sound, so that clipping a voice
  // does not squeeze its envelope or sweep.
  const double seconds = static_cast<double>(frames) / rate;
  double phase = 0;
  // Filter memory, one value per pole. It starts at zero for each voice, so notes do not ring into
  // each other.
  double low[4] = {0, 0, 0, 0};
  // Only the frames inside the sound: those before and after it change nothing, not even the noise.
  const std::int64_t size = static_cast<std::int64_t>(out.size());
  const std::int64_t first = std::clamp<std::int64_t>(-from, 0, frames);
  // In a sound of 1000 frames, a voice of 300 starting at 900 stops at i = 100. This bound also
  // keeps the index into out below its size.
  const std::int64_t last = std::clamp<std::int64_t>(size - from, first, frames);
  for (std::int64_t i = first; i < last; ++i) {
    const std::int64_t at = from + i;
    const double t = static_cast<double>(i) / rate;
    const double u = seconds > 0 ? t / seconds : 0;
    // An exponential sweep covers equal ratios in equal times: from 400 to 1600 Hz it is at 800 Hz
    // when u is 0.5.
    double f = l.sweepTo > 0 ? frequency * std::pow(l.sweepTo / frequency, u) : frequency;
    // Vibrato and tremolo run on the sound's time, so loops meet at their seam.
    const double soundT = static_cast<double>(at) / rate;
    if (l.vibratoRate > 0) f += l.vibratoDepth * std::sin(kTau * l.vibratoRate * soundT);
    double v = WaveAt(l.wave, phase, noise);
    // Phase is summed frame by frame because f may change; computing it as f * t would make the
    // wave jump. Vibrato deeper than the frequency can turn f negative, and the phase then stands
    // still instead of running backwards.
    phase += std::max(0.0, f) / rate;
    if (l.filter != FilterType::None) {
      const double cutoff = l.cutoffTo > 0 ? l.cutoff * std::pow(l.cutoffTo / l.cutoff, u) : l.cutoff;
      // Share of the remaining distance a pole moves per frame. At a rate of 22050, a cutoff of
      // 1000 gives about 0.25. The cutoff is capped at 0.45 of the rate, 9922.5 Hz here.
      const double g = 1 - std::exp(-kTau * std::min(cutoff, rate * 0.45) / rate);
      double x = v;
      // Each pole smooths the output of the one before it, so more poles cut more steeply. The
      // highpass below is what this chain takes away from the input.
      for (int p = 0; p < l.poles; ++p) {
        low[p] += g * (x - low[p]);
        x = low[p];
      }
      v = l.filter == FilterType::Lowpass ? x : v - x;
    }
    double amp = gain * EnvelopeAt(l.envelope, t, seconds);
    // The factor is 1 at the start of the sound and falls to 1 - depth half a period later; a
    // depth of 0.4 swings between 1 and 0.6.
    if (l.tremoloRate > 0) amp *= 1 - l.tremoloDepth * (0.5 - 0.5 * std::cos(kTau * l.tremoloRate * soundT));
    out[static_cast<std::size_t>(at)] += v * amp;
  }
}

// The frames of a voice that fall inside a sound of `total` frames.
std::int64_t FramesInside(std::int64_t from, std::int64_t frames, std::int64_t total) {
  // With a total of 1000, a voice of 300 frames from 900 counts 100. One that starts past the end
  // gives a negative difference, which becomes 0.
  return std::max<std::int64_t>(0, std::min(from + frames, total) - std::max<std::int64_t>(from, 0));
}

// Every voice of the recipe, in the order they are mixed: a layer as a whole, or one note of one
// pass through its list. voice(layer index, layer, frequency, gain, first frame, frames).
template <class Voice>
void ForEachVoice(const SoundRecipe& r, Voice voice) {
  const std::int64_t total = r.Frames();
  // A layer's voices come one after another without another layer's between them. Synthesize
  // depends on this, since it seeds the noise anew when the layer index changes.
  for (std::size_t li = 0; li < r.layers.size(); ++li) {
    const Layer& l = r.layers[li];
    const std::int64_t start = std::llround(l.start * r.rate);
    // A layer with notes takes pitch and duration from them, and its own frequency and length are
    // not used; start still shifts the whole list.
    if (l.notes.empty()) {
      const std::int64_t frames = l.length > 0 ? std::llround(l.length * r.rate) : total - start;
      voice(li, l, l.frequency, l.gain, start, frames);
      continue;
    }
    const double beatSeconds = 60.0 / l.bpm;
    const double span = l.repeatBeats > 0 ? l.repeatBeats : 0;
    for (double base = 0;; base += span) {
      // At 120 bpm a repeat of 4 beats lasts 2 s, so a 5 s sound gets passes at 0, 2 and 4 s. The
      // layer's start is not counted here, so late passes may be listed with no frames inside the
      // sound.
      if (base * beatSeconds * r.rate >= static_cast<double>(total)) break;
      for (const Note& n : l.notes) {
        // Rounded from the note's position in beats, not from the previous note's end, so rounding
        // errors do not add up over a long list.
        const std::int64_t from = start + std::llround((base + n.beat) * beatSeconds * r.rate);
        const std::int64_t frames = std::llround(n.beats * beatSeconds * r.rate);
        voice(li, l, n.frequency, l.gain * n.gain, from, frames);
      }
      // Without a repeat, base would stay 0 and the loop would not end.
      if (span <= 0) break;
    }
  }
}

// Refuses a recipe whose voices or rendering work would run far beyond any sound of the project:
// the count of voices is known from the numbers alone, before any is listed.
void CheckWork(const SoundRecipe& r, const std::string& where, std::int64_t& work) {
  const double total = static_cast<double>(r.Frames());
  double voices = 0;
  for (const Layer& l : r.layers) {
    if (l.notes.empty()) {
      voices += 1;
      continue;
    }
    const double spanFrames = l.repeatBeats * 60.0 / l.bpm * r.rate;
    // An upper estimate of the passes ForEachVoice makes: 3 for a 5 s sound with a 2 s repeat, but
    // 4 for a 6 s one, where the loop makes 3.
    const double passes = spanFrames > 0 ? std::floor(total / spanFrames) + 1 : 1;
    voices += passes * static_cast<double>(l.notes.size());
  }
  if (voices > static_cast<double>(RecipeLimits::kMaxVoices))
    throw Fault{fmt::format("{}: its notes and repeats make more than {} voices", where, RecipeLimits::kMaxVoices)};
  ForEachVoice(r, [&](std::size_t, const Layer&, float, float, std::int64_t from, std::int64_t frames) {
    // Added to the caller's running sum, so the limit below applies to the file so far, not to
    // this sound alone.
    work += FramesInside(from, frames, r.Frames());
  });
  if (work > RecipeLimits::kMaxRenderedFrames)
    throw Fault{fmt::format("{}: the sounds so far would render more than {} voice frames", where,
                            RecipeLimits::kMaxRenderedFrames)};
}

}  // namespace

// Both the mix buffer and the voice bounds use this rounding, so they agree on the size; 0.5 s at
// 22050 is 11025 frames.
std::int64_t SoundRecipe::Frames() const { return std::llround(length * rate); }

std::optional<std::vector<SoundRecipe>> ParseRecipes(std::string_view text, std::string& error) {
  // The last argument turns exceptions off, so malformed text comes back as a discarded value,
  // tested next.
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("sounds") || !doc["sounds"].is_array()) {
    error = "expected an object with a \"sounds\" list";
    return std::nullopt;
  }
  std::vector<SoundRecipe> out;
  std::set<std::string> names;
  std::int64_t work = 0;
  try {
    for (std::size_t i = 0; i < doc["sounds"].size(); ++i) {
      out.push_back(ParseRecipe(doc["sounds"][i], i));
      // Names must differ even between formats: a WAV and an Ogg sound may not share one.
      if (!names.insert(out.back().name).second) throw Fault{"sound \"" + out.back().name + "\" is defined twice"};
      CheckWork(out.back(), "sound \"" + out.back().name + "\"", work);
    }
  } catch (const Fault& f) {
    error = f.text;
    return std::nullopt;
  } catch (const json::exception& e) {
    // Raised by the json library, for instance by value() when "name" is a number; this text does
    // not name the sound.
    error = e.what();
    return std::nullopt;
  }
  return out;
}

std::vector<float> Synthesize(const SoundRecipe& r) {
  std::vector<double> mix(static_cast<std::size_t>(r.Frames()), 0.0);
  // Each layer's noise runs on through its notes.
  std::size_t noiseLayer = SIZE_MAX;
  Noise noise(0);
  ForEachVoice(
      r, [&](std::size_t li, const Layer& l, float frequency, float gain, std::int64_t from, std::int64_t frames) {
        if (li != noiseLayer) {
          noiseLayer = li;
          // There are at most 64 layers, so multiplying by 1000 keeps seeds and layers apart: seed
          // 2, layer index 3 gives 2003. The largest seed gives about 1e18, which fits in 64 bits.
          noise = Noise(r.seed * 1000 + li);
        }
        RenderVoice(l, frequency, gain, from, frames, r.rate, noise, mix);
      });
  double peak = 0;
  for (double v : mix) peak = std::max(peak, std::abs(v));
  // The loudest sample lands on the recipe's peak, so gains only balance the voices against one
  // another. A mix peaking at 2.5 with a peak of 0.9 is scaled by 0.36. A silent mix gets 0
  // instead of a division by zero.
  const double scale = peak > 0 ? r.peak / peak : 0;
  std::vector<float> out(mix.size());
  for (std::size_t i = 0; i < mix.size(); ++i) out[i] = static_cast<float>(mix[i] * scale);
  return out;
}

std::optional<std::string> Bake(const SoundRecipe& recipe, std::string& error) {
  std::vector<float> samples = Synthesize(recipe);
  // One channel; a failure to encode is passed on with EncodeSound's own error text.
  return Engine::EncodeSound(
      samples, 1, recipe.rate,
      recipe.format == FileFormat::Wav ? Engine::SoundFileFormat::Wav16 : Engine::SoundFileFormat::OggVorbis, error);
}

}  // namespace SoundBake
