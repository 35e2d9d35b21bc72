// soundbake: renders the sound recipes into WAV and Ogg Vorbis files, at build time.
//   soundbake --recipes content/data/sounds/sounds.json --out build/content/audio [--stamp FILE]
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/soundbake/SoundRecipe.h"
#include "engine/storage/DataFolder.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  std::string recipes, out, stamp;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    std::string* target = a == "--recipes" ? &recipes : a == "--out" ? &out : a == "--stamp" ? &stamp : nullptr;
    // Covers both an unknown option and one that ends the command line without its value.
    if (!target || i + 1 >= argc) {
      std::fprintf(stderr, "usage: soundbake --recipes FILE --out DIR [--stamp FILE]\n");
      return 2;
    }
    *target = argv[++i];
  }
  if (recipes.empty() || out.empty()) {
    std::fprintf(stderr, "usage: soundbake --recipes FILE --out DIR [--stamp FILE]\n");
    return 2;
  }
  std::string error;
  // The size limit, 4194304 bytes, is handed to the reader, so it applies before any parsing.
  auto text = Engine::ReadWholeFile(recipes, &error, SoundBake::RecipeLimits::kMaxFileBytes);
  if (!text) {
    std::fprintf(stderr, "soundbake: cannot read %s: %s; nothing was baked\n", recipes.c_str(),
                 error.empty() ? "No such file or directory" : error.c_str());
    return 1;
  }
  auto list = SoundBake::ParseRecipes(*text, error);
  if (!list) {
    std::fprintf(stderr, "soundbake: %s: %s; nothing was baked\n", recipes.c_str(), error.c_str());
    return 1;
  }
  std::error_code ec;
  // Passing ec keeps this call from throwing; a folder that already exists is not an error.
  fs::create_directories(out, ec);
  int written = 0;
  // The whole list has been parsed by now, so a malformed recipe writes nothing. A failure inside
  // this loop leaves the files already written in place.
  for (const auto& recipe : *list) {
    auto bytes = SoundBake::Bake(recipe, error);
    if (!bytes) {
      std::fprintf(stderr, "soundbake: %s: %s\n", recipe.name.c_str(), error.c_str());
      return 1;
    }
    fs::path file = fs::path(out) / recipe.FileName();
    // Unchanged files keep their time stamps; a file longer than the new bytes is no copy of them.
    if (Engine::ReadWholeFile(file, nullptr, bytes->size()) == *bytes) continue;
    if (!Engine::WriteFileAtomically(file, *bytes, &error)) {
      std::fprintf(stderr, "soundbake: cannot write %s: %s\n", file.c_str(), error.c_str());
      return 1;
    }
    ++written;
  }
  std::printf("soundbake: %zu sounds in %s, %d written\n", list->size(), out.c_str(), written);
  // Written last, so the stamp appears only after the loop has finished without a failure, and
  // also when no sound had changed.
  if (!stamp.empty() && !Engine::WriteFileAtomically(stamp, "baked\n", &error)) {
    std::fprintf(stderr, "soundbake: cannot write %s: %s\n", stamp.c_str(), error.c_str());
    return 1;
  }
  return 0;
}
