/*
 * Steps the world by one constant frame length, never waiting for real time to pass, then has the
 * session close the run and hand back its totals. The session comes first because it supplies both
 * the world and the frame count.
 */
#include "engine/platform/HeadlessRunner.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/platform/QuitSignals.h"
#include "engine/platform/RunSession.h"

namespace Engine {

std::string RunSummary::ToString() const {
  return fmt::format(
             "vantage: simulated {:.2f} s, {} frames, {} fixed steps, wall {:.3f} s, {} live objects, scene {}, "
             "backend {}, state hash {:016x}",
             simulatedSeconds, frames, fixedSteps, wallSeconds, liveObjects, activeScene.empty() ? "-" : activeScene,
             backend.empty() ? "-" : backend, stateHash) +
         (notSaved.empty() ? "" : "; " + notSaved);
}

RunSummary HeadlessRunner::Run(const HeadlessOptions& options, const Setup& setup) {
  RunSession session(options, setup);
  const std::int64_t frames = session.FixedFrameCount();
  std::int64_t ran = 0;
  for (; ran < frames && !QuitSignals::Requested(); ++ran) session.GetWorld().Step(options.frameSeconds);
  if (int signal = QuitSignals::Requested())
    Log::Warning("Headless run: quitting on signal {0} after {1} frames", signal, ran);
  // Time comes from the frames really stepped: stopped after 90 frames of 1/60 s, the run reports
  // 1.5 s.
  return session.Finish(static_cast<double>(ran) * options.frameSeconds);
}

}  // namespace Engine
