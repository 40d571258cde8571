#include "engine/core/FrameStats.h"

#include "engine/core/ProcessState.h"

namespace engine {
namespace {
StateRegistrar reset(StateScope::Run, "FrameStats", &FrameStats::Reset);
}  // namespace
}  // namespace engine
