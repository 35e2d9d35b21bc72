#include "app/soundbake/SoundRecipe.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/audio/SoundFile.h"

namespace SoundBake {

using nlohmann::json;

namespace {

constexpr double kTau = 2 * std::numbers::pi;

// Reading errors carry the place they were found.
struct Fault {
  std::string text;
};

double Number(const json& j, const char* key, double fallback, double lo, double hi, const std::string& where) {
  if (!j.contains(key)) return fallback;
  if (!j[key].is_number()) throw Fault{fmt::format("{}: \"{}\" must be a number", where, key)};
  double v = j[key].get<double>();
  if (!(v >= lo && v <= hi)) throw Fault{fmt::format("{}: \"{}\" must be within {} and {}", where, key, lo, hi)};
  return v;
}

// "A4" is 440 Hz; sharps with '#', flats with 'b'; a number is taken as Hz.
float NoteFrequency(const json& j, const std::string& where) {
  if (j.is_number()) return j.get<float>();
  if (!j.is_string()) throw Fault{where + ": a note is a name such as \"C4\" or a frequency"};
  const std::string s = j.get<std::string>();
  static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (s.size() < 2 || s[0] < 'A' || s[0] > 'G') throw Fault{where + ": bad note \"" + s + "\""};
  int semitone = kSemitone[s[0] - 'A'];
  std::size_t at = 1;
  if (s[at] == '#')
    semitone++, at++;
  else if (s[at] == 'b')
    semitone--, at++;
  if (at + 1 != s.size() || s[at] < '0' || s[at] > '8') throw Fault{where + ": bad note \"" + s + "\""};
  int midi = 12 * (s[at] - '0' + 1) + semitone;
  return static_cast<float>(440.0 * std::pow(2.0, (midi - 69) / 12.0));
}

Wave ParseWave(const std::string& s, const std::string& where) {
  if (s == "sine") return Wave::Sine;
  if (s == "square") return Wave::Square;
  if (s == "saw") return Wave::Saw;
  if (s == "triangle") return Wave::Triangle;
  if (s == "noise") return Wave::Noise;
  throw Fault{where + ": unknown wave \"" + s + "\""};
}

Layer ParseLayer(const json& j, const std::string& where) {
  if (!j.is_object()) throw Fault{where + ": a layer is an object"};
  Layer l;
  l.wave = ParseWave(j.value("wave", std::string("sine")), where);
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
      throw Fault{where + ": unknown filter \"" + type + "\""};
    l.cutoff = static_cast<float>(Number(f, "cutoff", 1000, 1, 20000, where));
    l.cutoffTo = static_cast<float>(Number(f, "cutoffTo", 0, 0, 20000, where));
    l.poles = static_cast<int>(Number(f, "poles", 2, 1, 4, where));
  }
  if (j.contains("notes")) {
    const json& n = j["notes"];
    l.bpm = Number(n, "bpm", 0, 1, 1000, where);
    if (l.bpm <= 0) throw Fault{where + ": notes need a \"bpm\""};
    l.repeatBeats = Number(n, "repeat", 0, 0, 10000, where);
    if (!n.contains("list") || !n["list"].is_array()) throw Fault{where + ": notes need a \"list\""};
    for (const json& e : n["list"]) {
      // [beat, beats, note] or [beat, beats, note, gain]
      if (!e.is_array() || e.size() < 3 || !e[0].is_number() || !e[1].is_number())
        throw Fault{where + ": a note is [beat, beats, note] or [beat, beats, note, gain]"};
      Note note;
      note.beat = e[0].get<double>();
      note.beats = e[1].get<double>();
      note.frequency = NoteFrequency(e[2], where);
      note.gain = e.size() > 3 && e[3].is_number() ? e[3].get<float>() : 1.0f;
      if (note.beat < 0 || note.beats <= 0) throw Fault{where + ": a note needs a beat >= 0 and a length > 0"};
      l.notes.push_back(note);
    }
  }
  return l;
}

SoundRecipe ParseRecipe(const json& j, std::size_t index) {
  std::string where = fmt::format("sound {}", index + 1);
  if (!j.is_object()) throw Fault{where + ": a sound is an object"};
  SoundRecipe r;
  r.name = j.value("name", std::string());
  if (r.name.empty() || !std::all_of(r.name.begin(), r.name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
      }))
    throw Fault{where + ": \"name\" must be lower-case letters, digits and _"};
  where = "sound \"" + r.name + "\"";
  std::string format = j.value("format", std::string("wav"));
  if (format == "wav")
    r.format = FileFormat::Wav;
  else if (format == "ogg")
    r.format = FileFormat::Ogg;
  else
    throw Fault{where + ": \"format\" is \"wav\" or \"ogg\""};
  if (!j.contains("length")) throw Fault{where + ": needs a \"length\" in seconds"};
  r.length = Number(j, "length", 0, 0.001, Engine::SoundLimits::kMaxSeconds, where);
  r.rate = static_cast<int>(
      Number(j, "rate", 22050, Engine::SoundLimits::kMinFrequency, Engine::SoundLimits::kMaxFrequency, where));
  r.seed = static_cast<std::uint64_t>(Number(j, "seed", 1, 0, 1e15, where));
  r.peak = static_cast<float>(Number(j, "peak", 0.9, 0.01, 1, where));
  r.loop = j.value("loop", false);
  if (!j.contains("layers") || !j["layers"].is_array() || j["layers"].empty())
    throw Fault{where + ": needs a list of \"layers\""};
  for (std::size_t i = 0; i < j["layers"].size(); ++i)
    r.layers.push_back(ParseLayer(j["layers"][i], fmt::format("{}, layer {}", where, i + 1)));
  return r;
}

// xorshift64*: the same seed gives the same noise on every machine.
struct Noise {
  std::uint64_t state;
  explicit Noise(std::uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {
    if (!state) state = 1;
  }
  float Next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    std::uint64_t v = state * 0x2545F4914F6CDD1Dull;
    return static_cast<float>(static_cast<double>(v >> 11) / static_cast<double>(1ull << 53) * 2 - 1);
  }
};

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
  const double left = length - t;
  if (e.release > 0 && left < e.release) level *= std::max(0.0, left / e.release);
  return level;
}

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
      return 4 * std::abs(frac - 0.5) - 1;
    case Wave::Noise:
      return noise.Next();
  }
  return 0;
}

// One voice of a layer over [from, from + frames): a whole layer, or one note of it.
void RenderVoice(const Layer& l, float frequency, float gain, std::int64_t from, std::int64_t frames, int rate,
                 Noise& noise, std::vector<double>& out) {
  const double seconds = static_cast<double>(frames) / rate;
  double phase = 0;
  double low[4] = {0, 0, 0, 0};
  for (std::int64_t i = 0; i < frames; ++i) {
    const std::int64_t at = from + i;
    if (at < 0 || at >= static_cast<std::int64_t>(out.size())) continue;
    const double t = static_cast<double>(i) / rate;
    const double u = seconds > 0 ? t / seconds : 0;
    double f = l.sweepTo > 0 ? frequency * std::pow(l.sweepTo / frequency, u) : frequency;
    // Vibrato and tremolo run on the sound's time, so loops meet at their seam.
    const double soundT = static_cast<double>(at) / rate;
    if (l.vibratoRate > 0) f += l.vibratoDepth * std::sin(kTau * l.vibratoRate * soundT);
    double v = WaveAt(l.wave, phase, noise);
    phase += std::max(0.0, f) / rate;
    if (l.filter != FilterType::None) {
      const double cutoff = l.cutoffTo > 0 ? l.cutoff * std::pow(l.cutoffTo / l.cutoff, u) : l.cutoff;
      const double g = 1 - std::exp(-kTau * std::min(cutoff, rate * 0.45) / rate);
      double x = v;
      for (int p = 0; p < l.poles; ++p) {
        low[p] += g * (x - low[p]);
        x = low[p];
      }
      v = l.filter == FilterType::Lowpass ? x : v - x;
    }
    double amp = gain * EnvelopeAt(l.envelope, t, seconds);
    if (l.tremoloRate > 0) amp *= 1 - l.tremoloDepth * (0.5 - 0.5 * std::cos(kTau * l.tremoloRate * soundT));
    out[static_cast<std::size_t>(at)] += v * amp;
  }
}

}  // namespace

std::int64_t SoundRecipe::Frames() const { return std::llround(length * rate); }

std::optional<std::vector<SoundRecipe>> ParseRecipes(std::string_view text, std::string& error) {
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("sounds") || !doc["sounds"].is_array()) {
    error = "expected an object with a \"sounds\" list";
    return std::nullopt;
  }
  std::vector<SoundRecipe> out;
  try {
    for (std::size_t i = 0; i < doc["sounds"].size(); ++i) {
      out.push_back(ParseRecipe(doc["sounds"][i], i));
      for (std::size_t k = 0; k + 1 < out.size(); ++k)
        if (out[k].name == out.back().name) throw Fault{"sound \"" + out.back().name + "\" is defined twice"};
    }
  } catch (const Fault& f) {
    error = f.text;
    return std::nullopt;
  } catch (const json::exception& e) {
    error = e.what();
    return std::nullopt;
  }
  return out;
}

std::vector<float> Synthesize(const SoundRecipe& r) {
  const std::int64_t total = r.Frames();
  std::vector<double> mix(static_cast<std::size_t>(total), 0.0);
  for (std::size_t li = 0; li < r.layers.size(); ++li) {
    const Layer& l = r.layers[li];
    Noise noise(r.seed * 1000 + li);
    const std::int64_t start = std::llround(l.start * r.rate);
    if (l.notes.empty()) {
      const std::int64_t frames = l.length > 0 ? std::llround(l.length * r.rate) : total - start;
      RenderVoice(l, l.frequency, l.gain, start, frames, r.rate, noise, mix);
      continue;
    }
    const double beatSeconds = 60.0 / l.bpm;
    const double span = l.repeatBeats > 0 ? l.repeatBeats : 0;
    for (double base = 0;; base += span) {
      if (base * beatSeconds * r.rate >= static_cast<double>(total)) break;
      for (const Note& n : l.notes) {
        const std::int64_t from = start + std::llround((base + n.beat) * beatSeconds * r.rate);
        const std::int64_t frames = std::llround(n.beats * beatSeconds * r.rate);
        RenderVoice(l, n.frequency, l.gain * n.gain, from, frames, r.rate, noise, mix);
      }
      if (span <= 0) break;
    }
  }
  double peak = 0;
  for (double v : mix) peak = std::max(peak, std::abs(v));
  const double scale = peak > 0 ? r.peak / peak : 0;
  std::vector<float> out(mix.size());
  for (std::size_t i = 0; i < mix.size(); ++i) out[i] = static_cast<float>(mix[i] * scale);
  return out;
}

std::optional<std::string> Bake(const SoundRecipe& recipe, std::string& error) {
  std::vector<float> samples = Synthesize(recipe);
  return Engine::EncodeSound(
      samples, 1, recipe.rate,
      recipe.format == FileFormat::Wav ? Engine::SoundFileFormat::Wav16 : Engine::SoundFileFormat::OggVorbis, error);
}

}  // namespace SoundBake
