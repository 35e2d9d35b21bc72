#pragma once
// Runs the vantage program itself for the tests in tests/app: its output goes to files in a test's
// folder, and the default data folder is inside that folder too, so no run touches the real one.
// Needs VANTAGE_BINARY, which the build defines for those tests.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/storage/DataFolder.h"
#include "tests/support/TempDir.h"

namespace TestSupport {

struct Ran {
  int status = -1;  // exit status, or 128 + signal; -1 when the run was killed as hung
  std::string out, err;
};

struct RunSettings {
  std::vector<std::string> env;         // added to the run's small environment, "NAME=value"
  std::uint64_t addressSpaceBytes = 0;  // a memory limit for the run when not 0
};

inline pid_t StartVantage(const TempDir& dir, const std::vector<std::string>& args, const RunSettings& settings = {}) {
  std::vector<std::string> env{"XDG_DATA_HOME=" + (dir / "xdg").string(), "HOME=" + dir.Path().string()};
  env.insert(env.end(), settings.env.begin(), settings.env.end());
  // Everything the child needs is made before the fork: after it, only system calls.
  std::vector<char*> argv{const_cast<char*>(VANTAGE_BINARY)}, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string out = (dir / "stdout").string(), err = (dir / "stderr").string();
  const rlimit limit{settings.addressSpaceBytes, settings.addressSpaceBytes};
  pid_t pid = ::fork();
  if (pid == 0) {
    int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0) ::_exit(126);
    if (settings.addressSpaceBytes && ::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
    ::execve(VANTAGE_BINARY, argv.data(), envp.data());
    ::_exit(127);
  }
  EXPECT_GT(pid, 0) << "fork failed";
  return pid;
}

// Waits for the run. With a limit, a run still going after it is killed and reported as hung
// (status -1), so a run that would wait for good fails the test instead of holding it up.
inline Ran FinishVantage(const TempDir& dir, pid_t pid, std::optional<std::chrono::seconds> limit = std::nullopt) {
  Ran r;
  int status = 0;
  if (limit) {
    const auto deadline = std::chrono::steady_clock::now() + *limit;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        r.err = Engine::ReadWholeFile(dir / "stderr").value_or("");
        return r;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  } else {
    ::waitpid(pid, &status, 0);
  }
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = Engine::ReadWholeFile(dir / "stdout").value_or("");
  r.err = Engine::ReadWholeFile(dir / "stderr").value_or("");
  return r;
}

}  // namespace TestSupport
