// The vantage program itself: what it refuses, with which exit status and message, and how it quits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/InputScript.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/FolderLock.h"
#include "engine/storage/PreferenceStore.h"
#include "tests/support/RunVantage.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using TestSupport::FinishVantage;
using TestSupport::Ran;
using TestSupport::StartVantage;
using TestSupport::TempDir;

namespace {

void Write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

}  // namespace

TEST(CommandLine, RefusesBadArgumentsAndScriptsWithAReasonAndItsExitStatus) {
  TempDir dir;
  const std::string d = dir.Path().string();
  Write(dir / "extra.txt", "1 key down W X\n");
  Write(dir / "finger.txt", "1 touch tap 12 50% 50%\n");
  Write(dir / "last-finger.txt", "1 touch tap 9 50% 50%\n");
  Write(dir / "bom.txt",
        "\xEF\xBB\xBF"
        "1 key press Return\n");
  Write(dir / "big.txt", std::string(Engine::InputScript::MaxBytes + 1, '\n'));
  Write(dir / "a-file", "not a folder");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string text;  // in stdout or stderr
  };
  const std::string data = d + "/data";
  const Case cases[] = {
      {{"--help"}, 0, "exit status: 0 done, 2 bad command line"},
      {{"--no-such-option"}, 2, "unknown option '--no-such-option'"},
      {{"--seconds"}, 2, "--seconds needs a value (N)"},
      {{"--seconds", "inf"}, 2, "--seconds needs a number of seconds from 0 to 31536000"},
      {{"--seconds", "nan"}, 2, "--seconds needs a number of seconds"},
      {{"--seconds", "1e300"}, 2, "--seconds needs a number of seconds"},
      {{"--seconds", "31536001"}, 2, "--seconds needs a number of seconds"},
      {{"--seconds", "-1"}, 2, "--seconds needs a number of seconds"},
      {{"--seconds", "2x"}, 2, "--seconds needs a number of seconds"},
      {{"--seed", "seven"}, 2, "--seed needs a whole number"},
      {{"--input", ""}, 2, "--input needs a file name"},
      {{"--data-dir", ""}, 2, "--data-dir needs a folder name"},
      {{"--input", d}, 2, "cannot read " + d + ": Is a directory"},
      {{"--input", d + "/missing.txt"}, 2, "cannot read " + d + "/missing.txt: No such file or directory"},
      {{"--input", d + "/big.txt"}, 2, "longer than 1 MiB, the most an input script may be"},
      {{"--input", "/dev/zero"}, 2, "longer than 1 MiB"},
      {{"--input", d + "/extra.txt"}, 2, "line 1: extra word 'X' after 'key down'"},
      {{"--input", d + "/finger.txt"}, 2, "finger 12 is beyond the 10 touches a device reports"},
      {{"--input", d + "/last-finger.txt", "--seconds", "2", "--data-dir", data}, 0, "simulated 2.00 s"},
      {{"--input", d + "/bom.txt", "--seconds", "0.5", "--data-dir", data}, 0, "simulated 0.50 s, 30 frames"},
      {{"--seconds", "31536000", "--seed", "3", "--help"}, 0, "usage: vantage"},
      {{"--seconds", "1", "--data-dir", d + "/a-file"},
       3,
       "nothing was saved: the preference store could not be opened"},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += " '" + a + "'";
    Ran r = FinishVantage(dir, StartVantage(dir, c.args));
    EXPECT_EQ(r.status, c.status) << shown << "\n" << r.out << r.err;
    EXPECT_NE((r.out + r.err).find(c.text), std::string::npos) << shown << " gave:\n" << r.out << r.err;
    // A refusal runs nothing.
    if (c.status == 2) {
      EXPECT_EQ(r.out.find("simulated"), std::string::npos) << shown;
    }
  }
}

// The input script is the one file the player names: a pipe serves as well as a file.
TEST(CommandLine, AnInputScriptMayComeThroughAPipe) {
  TempDir dir;
  const fs::path fifo = dir / "script.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  pid_t pid = StartVantage(dir, {"--input", fifo.string(), "--seconds", "0.5", "--data-dir", (dir / "data").string()});
  {
    std::ofstream writer(fifo);  // opens once the game opens its end
    writer << "0.1 key press Return\n";
  }
  Ran r = FinishVantage(dir, pid);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("simulated 0.50 s"), std::string::npos) << r.out << r.err;
}

TEST(CommandLine, ASecondGameOnTheSameFolderReadsItAndSaysNothingWasSaved) {
  TempDir dir;
  const std::string data = (dir / "data").string();
  {
    Ran first = FinishVantage(dir, StartVantage(dir, {"--seconds", "6", "--data-dir", data}));
    ASSERT_EQ(first.status, 0) << first.out << first.err;
  }
  Engine::FolderLock held(data);
  ASSERT_EQ(held.GetState(), Engine::FolderLock::State::Held);
  Ran second = FinishVantage(dir, StartVantage(dir, {"--seconds", "6", "--data-dir", data}));
  EXPECT_EQ(second.status, 3);
  EXPECT_NE(second.err.find("another game is using the data folder " + data), std::string::npos) << second.err;
  EXPECT_NE(second.out.find("nothing was saved: the preferences were read-only this run"), std::string::npos)
      << second.out;
}

// The run's environment has neither of OpenAL's log variables: the sound libraries keep their own
// lines to themselves, and the console says in one line what became of the sound, whether or not
// this machine has a sound card.
TEST(CommandLine, TheSoundLibrariesOwnLinesStayOffTheConsole) {
  TempDir dir;
  Ran r = FinishVantage(dir, StartVantage(dir, {"--headless", "--audio", "openal", "--seconds", "0.5", "--data-dir",
                                                (dir / "data").string()}));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::istringstream lines(r.out + r.err);
  int outcome = 0;
  for (std::string line; std::getline(lines, line);) {
    EXPECT_FALSE(line.starts_with("ALSA lib")) << line;
    EXPECT_FALSE(line.starts_with("AL lib")) << line;
    outcome += line.find("audio: OpenAL device") != std::string::npos ||
               line.find("audio: no OpenAL device") != std::string::npos;
  }
  EXPECT_EQ(outcome, 1) << r.err;
}

// A FIFO in place of a file the game reads from its data folder used to hold the start up for good
// with no word. Each is refused at once with an error naming it and the reason, and the run goes
// on with the reader's defaults to its end, saved (exit status 0).
TEST(CommandLine, AFifoInPlaceOfADataFileGivesAnErrorAndTheRunGoesOn) {
  const char* source = std::getenv("VANTAGE_SOURCE_DIR");
  if (!source) GTEST_SKIP() << "VANTAGE_SOURCE_DIR is set by ctest";
  const std::string demo = std::string(source) + "/content/data/input/demo.txt";
  TempDir dir;
  // A first run reaches the game scene and caches its navmesh, whose file name holds a hash.
  const fs::path seed = dir / "seed";
  Ran first = FinishVantage(dir, StartVantage(dir, {"--seconds", "6", "--input", demo, "--data-dir", seed.string()}));
  ASSERT_EQ(first.status, 0) << first.out << first.err;
  std::string navmesh;
  for (const auto& e : fs::directory_iterator(seed / "navmesh"))
    if (e.path().extension() == ".bin") navmesh = "navmesh/" + e.path().filename().string();
  ASSERT_FALSE(navmesh.empty());
  struct Case {
    std::string file;   // in the data folder
    std::string error;  // "{path}" stands for the file's full path
  };
  const Case cases[] = {
      {"ads/ids.json", "Ads: cannot read {path}: it is not a regular file; the built-in ids are used"},
      {"vendor/ads.json",
       "Ad simulation: vendor/ads.json cannot be read (it is not a regular file); the default script runs"},
      {"device-id", "LinuxDevice: cannot read {path}: it is not a regular file; making a new device id"},
      {navmesh, "navmesh: Game: cannot read the cache {path}: it is not a regular file; baking again"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path data = dir / ("data-" + std::to_string(n++));
    fs::copy(seed, data, fs::copy_options::recursive);
    fs::remove(data / Engine::FolderLock::FileName);
    fs::remove(data / c.file);
    fs::create_directories((data / c.file).parent_path());
    ASSERT_EQ(::mkfifo((data / c.file).c_str(), 0600), 0);
    Ran r = FinishVantage(dir, StartVantage(dir, {"--seconds", "6", "--input", demo, "--data-dir", data.string()}),
                          std::chrono::seconds(60));
    ASSERT_NE(r.status, -1) << "the run hung\n" << r.err;
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("simulated 6.00 s"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("[error]"), std::string::npos) << r.err;
    std::string error = c.error;
    if (auto at = error.find("{path}"); at != std::string::npos) error.replace(at, 6, (data / c.file).string());
    EXPECT_NE(r.err.find(error), std::string::npos) << error << "\n" << r.err;
  }
}

TEST(CommandLine, TermAndIntQuitThroughTheQuitHooks) {
  for (int signal : {SIGTERM, SIGINT}) {
    TempDir dir;
    const fs::path data = dir / "data";
    pid_t pid = StartVantage(dir, {"--seconds", "100000", "--data-dir", data.string()});
    // The store is open (and the handlers long installed) once its file exists.
    const fs::path store = data / Engine::PreferenceStore::DefaultFileName;
    for (int i = 0; i < 1000 && !fs::exists(store); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(pid, signal);
    Ran r = FinishVantage(dir, pid);
    EXPECT_EQ(r.status, 0) << "signal " << signal << "\n" << r.err;
    EXPECT_NE(r.out.find("state hash"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("quitting on signal " + std::to_string(signal)), std::string::npos) << r.err;
    // The quit hooks ran: the counters' save at quit logged nothing wrong and the store is whole.
    EXPECT_EQ(r.err.find("[error]"), std::string::npos) << r.err;
    EXPECT_FALSE(Engine::PreferenceStore::Open(store)->IsInMemory());
  }
}
