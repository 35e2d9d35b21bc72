#pragma once
// Tests of read-only folders and full disks. The tests run as root in CI, which ignores permission
// bits, so the conditions are made real in a forked child inside a private mount namespace: a
// read-only bind mount, or a small tmpfs. The child's work returns "" on success or what went wrong.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"

namespace TestSupport {

// Makes `folder` read-only (remount of a bind mount of itself) in this process only.
inline std::string MountReadOnly(const std::filesystem::path& folder) {
  if (mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
      mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
    return std::string("SKIP: cannot bind-mount read-only: ") + std::strerror(errno);
  return {};
}

// Mounts a tmpfs of `bytes` over `folder` in this process only.
inline std::string MountSmallTmpfs(const std::filesystem::path& folder, std::size_t bytes) {
  std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  if (mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
    return std::string("SKIP: cannot mount a tmpfs: ") + std::strerror(errno);
  return {};
}

// Runs `work` in a child with a private mount namespace. A result starting with "SKIP:" skips the
// test (no namespaces allowed here); any other non-empty result fails it.
template <class Work>
void RunWithPrivateMounts(Work work) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeEnds[0]);
    Engine::Log::SetConsole(false);
    std::string result;
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      result = std::string("SKIP: no private mount namespace: ") + std::strerror(errno);
    else
      result = work();
    if (write(pipeEnds[1], result.data(), result.size()) < 0) _exit(4);
    _exit(0);
  }
  close(pipeEnds[1]);
  std::string result;
  char buffer[512];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) result.append(buffer, static_cast<size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child ended with status " << status;
  if (result.rfind("SKIP:", 0) == 0) GTEST_SKIP() << result;
  EXPECT_EQ(result, "") << result;
}

}  // namespace TestSupport
