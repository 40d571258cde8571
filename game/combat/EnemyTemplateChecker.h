#pragma once
#include <string>

namespace engine {
class Template;
}

// The rules an enemy figure must follow for its enemy to initialise, checked by `--check-content` over
// every template in the enemies folder: a body spine, at most one tracked balloon per body part, the
// head balloon among them, and the looks its kind draws from (six heads and the appearance data for a
// classic enemy, the head controller with three heads and colours for a phase-2 one).
class EnemyTemplateChecker {
 public:
  static constexpr const char* kFolder = "Enemies";

  // Throws engine::ContentError naming the file and the first broken rule.
  static void CheckAll();
  static void Check(const engine::Template& figure);
};
