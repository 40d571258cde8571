/*
 * Decides which mediation SDK callers reach, and turns error codes and served ads into log text.
 * One process-wide pointer holds the installed SDK; while it is null, calls go to the simulated
 * network.
 */
#include "platform/mediation/MediationSdk.h"

#include <fmt/format.h>

#include "engine/core/ProcessState.h"
#include "platform/mediation/SimulatedMediationSdk.h"

namespace mediation {

namespace {
MediationSdk* installed = nullptr;
// A phone build installs its SDK around its runs, as the executable installs its other outside services.
engine::StateRegistrar resetInstalled(engine::StateScope::Host, "MediationSdk", [] { installed = nullptr; });
}  // namespace

std::string_view ToString(ErrorCode code) {
  switch (code) {
    case ErrorCode::Unspecified: return "Unspecified";
    case ErrorCode::NoFill: return "NoFill";
    case ErrorCode::NoNetwork: return "NoNetwork";
    case ErrorCode::NetworkTimeout: return "NetworkTimeout";
    case ErrorCode::InvalidAdUnitId: return "InvalidAdUnitId";
    case ErrorCode::AdDisplayFailed: return "AdDisplayFailed";
    case ErrorCode::FullscreenAdNotReady: return "FullscreenAdNotReady";
    case ErrorCode::FullscreenAdAlreadyShowing: return "FullscreenAdAlreadyShowing";
  }
  // Reached only by a value outside the enumerators, since each of them returns above.
  return "Unspecified";
}

std::string AdInfo::Description() const {
  return fmt::format("(adUnitId: {}, networkName: {}, placement: {}, revenue: {:.6f})", adUnitIdentifier, networkName,
                     placement, revenue);
}

// The pointer is read on each call, so a later Install does not affect a reference a caller
// already holds.
MediationSdk& MediationSdk::Current() { return installed ? *installed : SimulatedMediationSdk::Instance(); }

void MediationSdk::Install(MediationSdk* sdk) { installed = sdk; }

}  // namespace mediation
