#include "engine/platform/HeadlessRunner.h"

#include <fmt/format.h>

#include "engine/platform/RunSession.h"

namespace Engine {

std::string RunSummary::ToString() const {
  return fmt::format(
      "vantage: simulated {:.2f} s, {} frames, {} fixed steps, wall {:.3f} s, {} live objects, scene {}, "
      "backend {}, state hash {:016x}",
      simulatedSeconds, frames, fixedSteps, wallSeconds, liveObjects, activeScene.empty() ? "-" : activeScene,
      backend.empty() ? "-" : backend, stateHash);
}

RunSummary HeadlessRunner::Run(const HeadlessOptions& options, const Setup& setup) {
  RunSession session(options, setup);
  const std::int64_t frames = session.FixedFrameCount();
  for (std::int64_t i = 0; i < frames; ++i) session.GetWorld().Step(options.frameSeconds);
  return session.Finish(static_cast<double>(frames) * options.frameSeconds);
}

}  // namespace Engine
