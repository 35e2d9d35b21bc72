// Hostile files where the game reads its content and its data folder: each is refused with one
// error line naming it and the reason, and the game plays on with what it uses instead, within
// bounded time and memory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/storage/DataFolder.h"
#include "tests/support/RunVantage.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using TestSupport::FinishVantage;
using TestSupport::Ran;
using TestSupport::StartVantage;
using TestSupport::TempDir;

namespace {

// Address sanitizer reserves terabytes of address space, so the memory limit holds only without it.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::uint64_t kAddressSpace = 0;
#else
// The limit is 3,221,225,472 bytes. That is more than a signed or unsigned 32-bit shift of 3 could
// hold, so the literal must stay 64 bits wide.
constexpr std::uint64_t kAddressSpace = 3ull << 30;
#endif

// An unreadable file comes back as empty text, so the failure shows up at the caller: City then
// finds nothing to replace, and the Ogg case fails its size check.
std::string ReadText(const fs::path& file) { return Engine::ReadWholeFile(file).value_or(""); }
// Parent folders are made first because a run's data folder starts empty. Binary mode keeps each
// byte as given, the NUL of one city case included, and the temporary stream closes with the
// statement, so the file is complete before the game starts.
void WriteText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// The real city file with one piece of it replaced.
std::function<void(const fs::path&, const fs::path&)> City(std::string from, std::string to) {
  // The strings move into the closure because it runs long after City has returned. The second
  // argument, the data folder, is unused: this edit touches the copied content only.
  return [from = std::move(from), to = std::move(to)](const fs::path& content, const fs::path&) {
    const fs::path file = content / "data/city/city.json";
    std::string text = ReadText(file);
    const auto at = text.find(from);
    // Only the first match is replaced, and it must exist: if the real city file changes its
    // wording, the case fails here and names the piece it looked for.
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    WriteText(file, text);
  };
}

// The serialized camera tables: every value a typed wrapper, every table a typed map.
std::string CameraFile(const std::string& distance) {
  // The type entry goes into both the inner and the outer table. It is a raw string, so the
  // backtick and quotes reach the file unchanged.
  const std::string map = R"("$type":"System.Collections.Generic.Dictionary`2[[System.String],[System.Object]]")";
  const auto single = [](const std::string& v) { return R"({"$content":)" + v + R"(,"$type":"System.Single"})"; };
  // With "NaN" as the distance the list reads "Range", NaN, 0, 10, each number in its own typed
  // wrapper. The distance goes in as raw text, which is how a value that is not legal JSON gets
  // there.
  const std::string range = R"({"$content":[{"$content":"Range","$type":"System.String"},)" + single(distance) + "," +
                            single("0") + "," + single("10") + R"(],"$type":"System.Object[]"})";
  return R"({"Aim":{"Distance":)" + range + "," + map + "}," + map + "}";
}

// One case: make spoils the run's own copies before the game starts, and the other fields say what
// the finished run must show. The error is matched as a part of the line, so it may leave out a
// varying tail such as an offset.
struct Hostile {
  const char* name;
  std::function<void(const fs::path& content, const fs::path& data)> make;
  int status;
  std::string error;    // the one error line; "{data}" stands for the data folder
  std::string instead;  // what the run says it uses instead, if not in the error line
};

// Replaces the first "{data}" only, six characters long, and returns text without one unchanged. A
// caller whose text may hold several has to repeat it.
std::string Replaced(std::string text, const std::string& data) {
  if (auto at = text.find("{data}"); at != std::string::npos) text.replace(at, 6, data);
  return text;
}

}  // namespace

// Works in two passes: the first prepares and starts a game for each case, the second collects
// them in the same order. Both index cases and runs alike, so each case must add exactly one run.
TEST(HostileFiles, EachIsRefusedWithOneErrorAndTheGamePlaysOnWithinBoundedTimeAndMemory) {
  const char* source = std::getenv("VANTAGE_SOURCE_DIR");
  if (!source) GTEST_SKIP() << "VANTAGE_SOURCE_DIR is set by ctest";
  const fs::path sourceContent = fs::path(source) / "content";
  const std::string demo = (sourceContent / "data/input/demo.txt").string();
  // A refused city file leaves a city without buildings, and the city cases look for this text in
  // the run's error output.
  const std::string emptyCity = "0 buildings";
  const std::vector<Hostile> cases{
      {"settings nested 200 000 deep",
       City(R"("settings": {"defaultPlayers": 1})",
            R"("settings": {"d": )" + std::string(200000, '[') + std::string(200000, ']') + "}"),
       0, R"(City: city.json: places[0].settings: "d" nests deeper than 32 levels)", emptyCity},
      {"a FIFO at the ads ids",
       [](const fs::path&, const fs::path& data) {
         fs::create_directories(data / "ads");
         // Opening a FIFO to read normally blocks until something opens it to write, and nothing
         // does here. A game that opened it without checking the file type would hang until the
         // time limit.
         ASSERT_EQ(::mkfifo((data / "ads/ids.json").c_str(), 0600), 0);
       },
       0, "Ads: cannot read {data}/ads/ids.json: it is not a regular file; the built-in ids are used", ""},
      {"a camera file in a symlink loop",
       [](const fs::path&, const fs::path& data) {
         fs::create_directories(data / "Resources");
         // The two links name each other, and relative targets resolve in the links' own folder,
         // so following either never reaches a file.
         fs::create_symlink("loop", data / "Resources/ThirdPersonConfig.json");
         fs::create_symlink("ThirdPersonConfig.json", data / "Resources/loop");
       },
       0,
       "{data}/Resources/ThirdPersonConfig.json: cannot be read: Too many levels of symbolic links; the built-in "
       "camera parameters are used",
       ""},
      {"a NaN camera distance",
       [](const fs::path&, const fs::path& data) {
         WriteText(data / "Resources/ThirdPersonConfig.json", CameraFile("NaN"));
       },
       0,
       "{data}/Resources/ThirdPersonConfig.json: Aim.Distance: a number that is not finite or beyond a float's "
       "range; the built-in camera parameters are used",
       ""},
      {"200 000 camera modes",
       [](const fs::path&, const fs::path& data) {
         std::string text = "{";
         // Each entry takes 29 bytes plus the digits of its number, about 6.9 million bytes in
         // all, which is well over the 4,194,304-byte cap.
         for (int i = 0; i < 200000; ++i) text += "\"Mode " + std::to_string(i) + " of a hostile file\":{},";
         WriteText(data / "Resources/ThirdPersonConfig.json", text + "\"Last\":{}}");
       },
       0,
       "{data}/Resources/ThirdPersonConfig.json: cannot be read: it is larger than the 4194304-byte cap for such a "
       "file; the built-in camera parameters are used",
       ""},
      {"lamps every nanometre", City(R"("lampSpacing": 40)", R"("lampSpacing": 1e-9)"), 0,
       "City: city.json: furniture.lampSpacing: 1e-09 is outside 5..8000", emptyCity},
      {"a millimetre lot", City(R"("lot": [25, 45])", R"("lot": [0.001, 0.001])"), 0,
       "City: city.json: districts[0].buildings.lot[0]: 0.001 is outside 4..8000", emptyCity},
      {"an unknown ad script entry with a terminal escape",
       [](const fs::path&, const fs::path& data) {
         // The doubled backslashes write JSON escapes, so the file holds plain characters and the
         // control characters appear only once the name is decoded. The error must show "?" for
         // that name.
         WriteText(data / "vendor/ads.json", "{\"bann\\u001b[2J\\ner\": {}}");
       },
       0, R"(Ad simulation: vendor/ads.json is not a valid script (unknown entry "?")", "the default script runs"},
      {"a NUL byte in the city file", City(R"("seed": 1,)", std::string("\"seed\": 1,\0", 11)), 0,
       "City: city.json: a NUL byte at offset", emptyCity},
      {"a cut-off Ogg clip",
       [](const fs::path& content, const fs::path&) {
         const std::string whole = ReadText(fs::path(VANTAGE_BUILD_CONTENT) / "audio/menu_music.ogg");
         // The built clip must be longer than the cut, or substr would return it whole and the
         // case would test nothing.
         ASSERT_GT(whole.size(), 20000u);
         WriteText(content / "audio/menu_music.ogg", whole.substr(0, 20000));
       },
       0, "audio: audio/menu_music.ogg: truncated: the end of the stream, which gives its length, is missing", ""},
      {"a NaN mixer volume",
       [](const fs::path& content, const fs::path&) {
         // The N of NaN is the 42nd byte of this text, so the position in the expected error
         // counts from one. Changing the text before it moves that number.
         WriteText(content / "data/sounds/mixer.json", R"({"groups": [{"name": "Master", "volume": NaN}]})");
       },
       0, "audio: data/sounds/mixer.json: byte 42: not a finite number; no mixer groups", ""},
      {"50 000 sectors a side", City(R"("sectorsPerSide": 10)", R"("sectorsPerSide": 50000)"), 0,
       "City: city.json: sectorsPerSide: 50000 is outside 1..100", emptyCity},
      {"two billion trees", City(R"("trees": 160)", R"("trees": 2e9)"), 0,
       "City: city.json: parks[0].trees: 2000000000 is outside 0..1000", emptyCity},
      {"a lock file that cannot be opened",
       [](const fs::path&, const fs::path& data) {
         fs::create_directories(data);
         // The link names itself, so opening it fails. This is the one case that expects a status
         // other than 0, yet it too must simulate its six seconds.
         fs::create_symlink("vantage.lock", data / "vantage.lock");
       },
       3, "PreferenceStore: cannot read {data}/preferences.sqlite",
       "another game is using the data folder {data} ({data}/vantage.lock cannot be opened: Too many levels of "
       "symbolic links); this run reads its preferences and saves nothing"},
  };

  // The runs go side by side: each is a whole game start.
  struct Run {
    // Held through a pointer so that a Run can move into the vector while the folder object stays
    // where it is, alive until the test ends.
    std::unique_ptr<TempDir> dir;
    fs::path data;
    pid_t pid = -1;
  };
  std::vector<Run> runs;
  for (const Hostile& c : cases) {
    SCOPED_TRACE(c.name);
    Run run{std::make_unique<TempDir>(), {}, -1};
    const fs::path content = *run.dir / "content";
    run.data = *run.dir / "data";
    // Each run gets its own copy, so a case can spoil it without touching the source tree or the
    // other runs. The copy must come before make, which edits files in it.
    fs::copy(sourceContent, content, fs::copy_options::recursive);
    fs::create_directories(run.data);
    c.make(content, run.data);
    TestSupport::RunSettings settings{{"VANTAGE_CONTENT_DIR=" + content.string()}, kAddressSpace};
    run.pid = StartVantage(
        *run.dir, {"--headless", "--verbose", "--seconds", "6", "--input", demo, "--data-dir", run.data.string()},
        settings);
    runs.push_back(std::move(run));
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Hostile& c = cases[i];
    SCOPED_TRACE(c.name);
    // The runs are awaited in turn though they started together, so a later one has already been
    // running while the earlier ones were collected.
    Ran r = FinishVantage(*runs[i].dir, runs[i].pid, std::chrono::seconds(120));
    ASSERT_NE(r.status, -1) << "the run hung\n" << r.err;
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    // Matches the "--seconds 6" given at the start: the game must have played to its end, not
    // merely exited with the right status.
    EXPECT_NE(r.out.find("simulated 6.00 s"), std::string::npos) << r.out << r.err;
    std::istringstream lines(r.err);
    std::vector<std::string> errors;
    for (std::string line; std::getline(lines, line);)
      if (line.starts_with("[error]")) errors.push_back(line);
    const std::string data = runs[i].data.string();
    // Must be an ASSERT, since the checks below read errors[0]. A second error line fails the case
    // as much as none.
    ASSERT_EQ(errors.size(), 1u) << r.err;
    EXPECT_NE(errors[0].find(Replaced(c.error, data)), std::string::npos) << errors[0];
    // Printable ASCII only, so a raw escape or line break taken from a hostile file cannot pass
    // into the log unnoticed.
    for (char ch : errors[0]) EXPECT_TRUE(ch >= ' ' && ch <= '~') << errors[0];
    if (!c.instead.empty()) {
      // Replaced handles one mark a call and the lock case holds two, hence the loop. The text is
      // sought in the whole error output because it need not stand on the error line.
      std::string instead = c.instead;
      while (instead.find("{data}") != std::string::npos) instead = Replaced(instead, data);
      EXPECT_NE(r.err.find(instead), std::string::npos) << instead << "\n" << r.err;
    }
  }
}
