#pragma once
// SIGTERM and SIGINT as a request to quit, as a phone's "close app": the frame loop ends and the
// application's quit hooks (which save) run. The handlers reset themselves, so a second signal
// ends a run that hangs in its quit.
namespace Engine {

class QuitSignals {
 public:
  static void Install();
  // The signal that asked to quit, or 0.
  static int Requested();
  // Forgets a request (tests).
  static void Clear();
};

}  // namespace Engine
