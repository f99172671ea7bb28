#pragma once
// A headless frame loop for widget tests: one toolkit context with the theme installed, frames
// driven at a fixed time step, scripted pointer and key input.
#include <functional>

#include "imgui.h"

#include "client/src/theme/draw.hpp"
#include "client/src/theme/fonts.hpp"
#include "client/src/theme/style.hpp"

namespace client::theme::testing {

// How many vertices of the last frame within the box from `min` to `max` carry the colour `c`
// (leaving out those of the draw list `apart`, when given).
inline int vertices_in(Color32 c, ImVec2 min, ImVec2 max, const ImDrawList* apart = nullptr) {
  const ImU32 want = to_toolkit(c);
  int n = 0;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int l = 0; l < data->CmdListsCount; ++l)
    if (data->CmdLists[l] != apart)
      for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
        if (v.col == want && v.pos.x >= min.x && v.pos.y >= min.y && v.pos.x < max.x && v.pos.y < max.y) ++n;
  return n;
}

class Harness {
 public:
  // `full_fonts`: the system CJK faces and emoji too (slow to build; one test needs them).
  explicit Harness(AppTheme theme = AppTheme::SonataGold, ImVec2 size = {1280, 800}, bool full_fonts = false) {
    // One glyph atlas per kind for every test context of the process.
    static ImFontAtlas* lean = new ImFontAtlas();
    static ImFontAtlas* full = new ImFontAtlas();
    use_lean_fonts(!full_fonts);
    ctx_ = ImGui::CreateContext(full_fonts ? full : lean);
    ImGui::SetCurrentContext(ctx_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = size;
    io.DeltaTime = 1.0f / 60.0f;
    for (int k = 0; k < ImGuiKey_COUNT; ++k) io.KeyMap[k] = k;
    apply_style(ctx_, theme);
    unsigned char* px = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&px, &w, &h);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(1));
  }
  ~Harness() { ImGui::DestroyContext(ctx_); }
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  // Runs one frame with `body` inside a full-screen window.
  void frame(const std::function<void()>& body, float dt = 1.0f / 60.0f) {
    ImGui::SetCurrentContext(ctx_);
    ImGui::GetIO().DeltaTime = dt;
    ImGui::NewFrame();
    begin_frame_bookkeeping();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("harness", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus);
    body();
    ImGui::End();
    if (before_render) before_render();
    ImGui::Render();
  }
  // Run once all of a frame is drawn, just before it is rendered (as the program's last passes).
  std::function<void()> before_render;
  void move(ImVec2 p) { ImGui::GetIO().MousePos = p; }
  void press(bool down = true) { ImGui::GetIO().MouseDown[0] = down; }
  // A click takes two frames: the press, then the release.
  void click(ImVec2 p, const std::function<void()>& body) {
    move(p);
    press(true);
    frame(body);
    press(false);
    frame(body);
  }
  // The same with the secondary button.
  void right_click(ImVec2 p, const std::function<void()>& body) {
    move(p);
    ImGui::GetIO().MouseDown[1] = true;
    frame(body);
    ImGui::GetIO().MouseDown[1] = false;
    frame(body);
  }
  void key(ImGuiKey k, bool down) { ImGui::GetIO().KeysDown[k] = down; }
  // A key press for one frame, then its release.
  void tap(ImGuiKey k, const std::function<void()>& body) {
    key(k, true);
    frame(body);
    key(k, false);
    frame(body);
  }
  ImGuiContext* context() const { return ctx_; }

 private:
  ImGuiContext* ctx_ = nullptr;
};

}  // namespace client::theme::testing
