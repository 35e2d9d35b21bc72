/*
 * Records SIGTERM or SIGINT in one process-wide flag that the caller polls.
 */
#include "engine/platform/QuitSignals.h"

#include <csignal>

namespace Engine {
namespace {

volatile std::sig_atomic_t requested = 0;

void OnSignal(int signal) { requested = signal; }

}  // namespace

void QuitSignals::Install() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // Each signal resets by itself: a second SIGINT ends the process, while a first SIGTERM is still
  // caught.
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

int QuitSignals::Requested() { return requested; }

void QuitSignals::Clear() { requested = 0; }

}  // namespace Engine
