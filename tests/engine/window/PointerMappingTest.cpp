/*
 * Checks the mapping from top-left window points to bottom-left screen pixels, at equal and at
 * doubled pixel density.
 */
#include <gtest/gtest.h>

#include "engine/window/PointerMapping.h"

using namespace engine;

namespace {

TEST(PointerMappingTest, WindowPointsBecomeBottomLeftScreenPixels) {
  const Vector2 size{720, 1280};
  EXPECT_EQ(WindowToScreenPoint({0, 0}, size, size), Vector2(0.5f, 1279.5f)) << "top-left pixel";
  EXPECT_EQ(WindowToScreenPoint({719, 1279}, size, size), Vector2(719.5f, 0.5f)) << "bottom-right pixel";
  // A high-density display: twice the pixels per window point.
  EXPECT_EQ(WindowToScreenPoint({0, 0}, size, {1440, 2560}), Vector2(1, 2559));
  // Point 360, 640 gives (360 + 0.5) * 2 = 721 and (1280 - 640.5) * 2 = 1279.
  EXPECT_EQ(WindowToScreenPoint({360, 640}, size, {1440, 2560}), Vector2(721, 1279));
}

}  // namespace
