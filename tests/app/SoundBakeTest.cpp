/*
 * Checks the sound recipes from the text that describes them to the samples they give. Recipes are
 * parsed from the content's list or from text in the test, then baked to bytes, synthesized to
 * samples, or compared with the clips the build has already baked. The parser reports a refusal
 * through an error string, which the tests match by a part of its wording. The expected sample
 * numbers follow from rate, tempo and length, so changing a recipe here means working them out
 * again.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/soundbake/SoundRecipe.h"
#include "engine/audio/AudioClip.h"
#include "engine/storage/TextResources.h"

using namespace SoundBake;

namespace {

// A failed load or parse is recorded as a test failure, yet an empty list is returned so the
// caller goes on. EXPECT is used because ASSERT cannot return from a function that gives a value.
std::vector<SoundRecipe> ContentRecipes() {
  auto text = Engine::TextResources::Load("data/sounds/sounds.json");
  EXPECT_TRUE(text);
  std::string error;
  auto recipes = ParseRecipes(text.value_or(""), error);
  EXPECT_TRUE(recipes) << error;
  return recipes.value_or(std::vector<SoundRecipe>{});
}

// The pointer leads into the caller's list, so it holds only while that list lives and is not
// changed. It is null when no recipe has the name.
const SoundRecipe* Named(const std::vector<SoundRecipe>& list, std::string_view name) {
  for (const auto& r : list)
    if (r.name == name) return &r;
  return nullptr;
}

TEST(SoundBake, ARecipeGivesTheSameWavBytesTwice) {
  auto recipes = ContentRecipes();
  const SoundRecipe* step = Named(recipes, "footstep");
  ASSERT_NE(step, nullptr);
  std::string error;
  auto first = Bake(*step, error), second = Bake(*step, error);
  ASSERT_TRUE(first && second) << error;
  EXPECT_EQ(*first, *second);
  // A copy with only the seed changed, so any difference in the bytes comes from the seed.
  SoundRecipe reseeded = *step;
  reseeded.seed += 1;
  EXPECT_NE(*Bake(reseeded, error), *first);  // the noise follows the seed
}

TEST(SoundBake, EveryBakedRecipeDecodesToItsDeclaredLength) {
  auto recipes = ContentRecipes();
  // These names must exist in the content. The loop below covers whatever recipes the list holds,
  // so alone it would pass with one of them missing.
  for (const char* name :
       {"footstep", "hit", "explosion", "klaxon", "engine_loop", "siren", "click", "menu_music", "ambience"})
    EXPECT_NE(Named(recipes, name), nullptr) << name;
  for (const auto& r : recipes) {
    SCOPED_TRACE(r.name);
    // The files the build baked into its content folder.
    auto clip = Engine::AudioClip::Load("audio/" + r.FileName());
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Samples(), r.Frames());
    EXPECT_EQ(clip->Frequency(), r.rate);
    EXPECT_NEAR(clip->Length(), r.length, 1e-4);
    float peak = 0;
    for (float s : clip->Data()) peak = std::max(peak, std::abs(s));
    // The peak is bounded loosely, from half the recipe's peak up to full scale, so a silent or
    // badly quiet clip fails while small differences after decoding do not.
    EXPECT_GT(peak, 0.5f * r.peak);
    EXPECT_LE(peak, 1.0f);
  }
}

TEST(SoundBake, SynthesisFollowsTheRecipe) {
  std::string error;
  auto list = ParseRecipes(R"({"sounds": [
      {"name": "a", "length": 0.5, "rate": 8000, "peak": 0.5, "layers": [{"wave": "square", "frequency": 100}]},
      {"name": "b", "length": 1, "rate": 8000, "layers": [
        {"wave": "sine", "notes": {"bpm": 120, "repeat": 1, "list": [[0, 0.5, "A4"]]}}]}]})",
                           error);
  ASSERT_TRUE(list) << error;
  auto square = Synthesize((*list)[0]);
  // Half a second at 8000 samples a second is 4000 samples.
  ASSERT_EQ(square.size(), 4000u);
  // One period is 8000 / 100 = 80 samples, so sample 10 lies in the high first 40 and sample 50 in
  // the low second 40.
  EXPECT_FLOAT_EQ(square[10], 0.5f);   // first half of a 100 Hz period
  EXPECT_FLOAT_EQ(square[50], -0.5f);  // second half
  // A0.5-beat note every beat at 120 bpm: sound in the first quarter second, silence in the second.
  auto notes = Synthesize((*list)[1]);
  // The root mean square over samples from up to but not including to. The range must not be
  // empty, as its length is the divisor.
  auto rms = [&](std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += notes[i] * notes[i];
    return std::sqrt(sum / static_cast<double>(to - from));
  };
  // At 120 bpm a beat is 0.5 s, or 4000 samples, so the half-beat note fills samples 0 to 1999 and
  // the repeat of one beat starts it again at 4000.
  EXPECT_GT(rms(0, 2000), 0.3);
  // Exactly zero, not just quiet: no part of a note may spill past its end.
  EXPECT_EQ(rms(2000, 4000), 0);
  EXPECT_GT(rms(4000, 6000), 0.3);  // repeated
}

TEST(SoundBake, MalformedRecipesAreRefusedWithTheirFault) {
  // Each pair is a recipe text and a part of its fault. The voice case has 600 s at 1000 bpm,
  // which is 10,000 beats, or 160,000 repeats of 8 notes: 1,280,000 voices against a cap of
  // 1,048,576. In the frame case each layer takes 600 x 96,000 = 57,600,000 frames, so nineteen
  // layers already pass the cap.
  const std::pair<const char*, const char*> cases[] = {
      {R"([])", "\"sounds\" list"},
      {R"({"sounds": [{"name": "Bad Name", "length": 1, "layers": [{}]}]})", "lower-case"},
      {R"({"sounds": [{"name": "x", "layers": [{}]}]})", "needs a \"length\""},
      {R"({"sounds": [{"name": "x", "length": 1}]})", "\"layers\""},
      {R"({"sounds": [{"name": "x", "length": 1, "layers": [{"wave": "hum"}]}]})", "unknown wave"},
      {R"({"sounds": [{"name": "x", "length": 1, "layers": [{"notes": {"bpm": 90, "list": [[0, 1, "H2"]]}}]}]})",
       "bad note"},
      {R"({"sounds": [{"name": "x", "length": 700, "layers": [{}]}]})", "\"length\" must be within"},
      {R"({"sounds": [{"name": "x", "length": 1, "format": "mp3", "layers": [{}]}]})", "\"format\""},
      {R"({"sounds": [{"name": "x", "length": 1, "layers": [{}]}, {"name": "x", "length": 1, "layers": [{}]}]})",
       "defined twice"},
      // Numbers in note lists are bounded as every other number is.
      {R"({"sounds": [{"name": "x", "length": 1, "layers": [{"notes": {"bpm": 90, "list": [[0, 1e300, "A4"]]}}]}]})",
       "a note needs a beat from 0 to 100000 and a length above 0"},
      {R"({"sounds": [{"name": "x", "length": 1, "layers": [{"notes": {"bpm": 90, "list": [[1e300, 1, "A4"]]}}]}]})",
       "a note needs a beat from 0"},
      {R"({"sounds": [{"name": "x", "length": 1, "layers": [{"notes": {"bpm": 90, "list": [[0, 1, 1e300]]}}]}]})",
       "a note's frequency must be within 1 and 20000"},
      {R"({"sounds": [{"name": "x", "length": 1, "layers": [{"notes": {"bpm": 90, "list": [[0, 1, "A4", 1e300]]}}]}]})",
       "a note's gain must be within 0 and 4"},
      {R"({"sounds": [{"name": "x", "length": 1, "layers": [{"notes": {"bpm": 90, "list": [[0, 1, "A4", "loud"]]}}]}]})",
       "a note's gain must be a number"},
      // A repeat of next to nothing would start the list again at every sample, for ever.
      {R"({"sounds": [{"name": "x", "length": 1, "layers": [{"notes": {"bpm": 90, "repeat": 1e-300, "list": [[0, 1, "A4"]]}}]}]})",
       "\"repeat\" is 0 (none) or at least 0.0625 beat"},
      {R"({"sounds": [{"name": "x", "length": 600, "layers": [{"notes": {"bpm": 1000, "repeat": 0.0625, "list": [
           [0, 1, "A4"], [0, 1, "A4"], [0, 1, "A4"], [0, 1, "A4"], [0, 1, "A4"], [0, 1, "A4"], [0, 1, "A4"], [0, 1, "A4"]]}}]}]})",
       "more than 1048576 voices"},
      {R"({"sounds": [{"name": "x", "length": 600, "rate": 96000, "layers": [{}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}]}]})",
       "would render more than 1073741824 voice frames"},
      // Names from the file reach the fault as themselves only when they are plain.
      {R"({"sounds": [{"name": "x", "length": 1, "layers": [{"wave": "\u001b[2J"}]}]})", "unknown wave \"?\""},
      {R"({"sounds": [{"name": "x", "length": 1, "layers": [{"notes": {"bpm": 90, "list": [[0, 1, "Z\u001b"]]}}]}]})",
       "bad note \"?\""},
  };
  for (const auto& [text, fault] : cases) {
    SCOPED_TRACE(text);
    std::string error;
    EXPECT_FALSE(ParseRecipes(text, error));
    EXPECT_NE(error.find(fault), std::string::npos) << error;
  }
  // Too long a name, too many layers or notes.
  const std::string longName =
      R"({"sounds": [{"name": ")" + std::string(65, 'a') + R"(", "length": 1, "layers": [{}]}]})";
  std::string layers, notes;
  // 65 layers and 4097 notes are each one over their cap. The first item goes without a comma so
  // the lists stay valid JSON and the count is what gets refused.
  for (int i = 0; i < 65; ++i) layers += i ? ", {}" : "{}";
  for (int i = 0; i < 4097; ++i) notes += i ? ", [0, 1, \"A4\"]" : "[0, 1, \"A4\"]";
  const std::pair<std::string, const char*> sized[] = {
      {longName, "at most 64 of them"},
      {R"({"sounds": [{"name": "x", "length": 1, "layers": [)" + layers + "]}]}", "more than 64 layers"},
      {R"({"sounds": [{"name": "x", "length": 1, "layers": [{"notes": {"bpm": 90, "list": [)" + notes + "]}}]}]}",
       "more than 4096 notes"},
  };
  for (const auto& [text, fault] : sized) {
    std::string error;
    // The fault labels a failure here, because the text itself can run to thousands of notes.
    EXPECT_FALSE(ParseRecipes(text, error)) << fault;
    EXPECT_NE(error.find(fault), std::string::npos) << error;
  }
}

// Notes far outside the sound take no time: only the frames inside it are rendered.
TEST(SoundBake, NotesOutsideTheSoundAreSilentAndCheap) {
  std::string error;
  auto list = ParseRecipes(R"({"sounds": [{"name": "a", "length": 0.5, "rate": 8000, "layers": [
      {"wave": "sine", "notes": {"bpm": 60, "list": [[0, 100000, "A4"], [99999, 100000, "A4"]]}}]}]})",
                           error);
  ASSERT_TRUE(list) << error;
  // At 60 bpm a beat is one second, so the first note covers the whole half second and the second
  // starts 99,999 s in, far past the end. Work that grew with note length would take 100,000 s of
  // samples for each.
  auto samples = Synthesize((*list)[0]);
  ASSERT_EQ(samples.size(), 4000u);
  float peak = 0;
  for (float v : samples) peak = std::max(peak, std::abs(v));
  // The recipe gives no peak, so this also fixes the level used without one at 0.9.
  EXPECT_NEAR(peak, 0.9f, 1e-4f);
}

}  // namespace
