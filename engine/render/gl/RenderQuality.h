#pragma once
#include <string>
#include <string_view>

namespace engine {

// How much the OpenGL back end spends per pixel: multisampling of the frame and the size of the sun's
// shadow map. A software renderer (Mesa's llvmpipe on CI and on machines without a GPU) shades every
// sample on the CPU, so it gets a cheaper default; the settings "render_msaa" (0, 2, 4 or 8; 0 and 1
// mean none) and "render_shadow_size" (0 for no shadows, else a power of two from 256 to 4096)
// override the choice either way, and "auto" (or no entry) keeps it.
struct RenderQuality {
  int msaaSamples = 4;    // 1: no multisampling
  int shadowSize = 2048;  // texels along each side of the shadow map; 0: no shadows
  bool software = false;

  // True for renderer names of Mesa's CPU rasterisers (llvmpipe, softpipe, swrast).
  static bool IsSoftwareRenderer(std::string_view renderer);
  // The default for the renderer, then the settings on top. A setting that is not one of the
  // accepted values is a warning naming where it came from, and the default stays.
  static RenderQuality Choose(std::string_view renderer);
  // "no multisampling, 1024 shadow map" and the like, for the start-up log line.
  std::string Describe() const;
};

}  // namespace engine
