/*
 * Ties Dear ImGui's OpenGL back end to DebugOverlay, with _ready as the shared state. NewFrame
 * sets it once initialisation succeeds and tries again after a failure, Draw does nothing before
 * that, and Release clears it so that a later NewFrame can start over.
 */
#include "engine/render/gl/GlOverlayRenderer.h"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

namespace engine {

GlOverlayRenderer::GlOverlayRenderer() { DebugOverlay::AddBackend(this); }

GlOverlayRenderer::~GlOverlayRenderer() { DebugOverlay::RemoveBackend(this); }

void GlOverlayRenderer::NewFrame() {
  if (!_ready) _ready = ImGui_ImplOpenGL3_Init("#version 330 core");
  // Makes the font texture the first time.
  if (_ready) ImGui_ImplOpenGL3_NewFrame();
}

void GlOverlayRenderer::Release() {
  if (_ready) ImGui_ImplOpenGL3_Shutdown();
  _ready = false;
}

int GlOverlayRenderer::Draw() {
  ImDrawData* data = DebugOverlay::drawData();
  if (!data || !_ready) return 0;
  ImGui_ImplOpenGL3_RenderDrawData(data);
  int calls = 0;
  for (int i = 0; i < data->CmdListsCount; ++i) calls += data->CmdLists[i]->CmdBuffer.Size;
  return calls;
}

}  // namespace engine
