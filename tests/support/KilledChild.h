#pragma once
// Crash tests: a forked child repeats some durable work, reporting each number it has finished
// through a pipe, and is killed with SIGKILL at a chosen moment; the parent then checks what
// survived against what was reported.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <vector>

#include "engine/core/Log.h"

namespace TestSupport {

// Runs `work(report)` in a child for `delayMicros` and kills it; `reported` receives every number the
// child passed to `report`, in order. The work never returns; it exits with a status of its own on a
// failure, which fails the test. Call through ASSERT_NO_FATAL_FAILURE.
template <class Work>
void RunAndKill(useconds_t delayMicros, Work work, std::vector<int>& reported) {
  reported.clear();
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeEnds[0]);
    Engine::Log::SetConsole(false);
    auto report = [&](int n) {
      if (write(pipeEnds[1], &n, sizeof n) != sizeof n) _exit(4);
    };
    work(report);
    _exit(5);
  }
  close(pipeEnds[1]);
  usleep(delayMicros);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  for (int n; read(pipeEnds[0], &n, sizeof n) == sizeof n;) reported.push_back(n);
  close(pipeEnds[0]);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself with " << WEXITSTATUS(status);
}

}  // namespace TestSupport
