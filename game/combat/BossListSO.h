#pragma once
#include <memory>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/content/Template.h"

// The ordered boss templates: level 5 gets the first, level 10 the second, and so on, round again
// after the last.
class BossListSO : public engine::Asset {
 public:
  std::vector<std::shared_ptr<engine::Template>> bossList;
};
