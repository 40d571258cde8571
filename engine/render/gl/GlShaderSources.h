#pragma once

namespace engine::gl_shaders {

// GLSL 3.30 core sources of the window back end's programs. Colours arrive as authored (sRGB); the lit
// shader lights in linear space and writes sRGB back, everything else blends as authored.
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kRibbonVertex;
extern const char* const kRibbonFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace engine::gl_shaders
