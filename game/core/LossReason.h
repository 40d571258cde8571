#pragma once
#include <string_view>

// Why a level was lost, as the fail screen says it.
enum class LossReason { EnemyReachedYou, RocketHitYou };

constexpr std::string_view LossReasonText(LossReason reason) {
  return reason == LossReason::RocketHitYou ? "A rocket hit you" : "An enemy reached you";
}
