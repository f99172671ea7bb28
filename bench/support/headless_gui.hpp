#pragma once
// What the benchmarks of the window's parts share: a toolkit context without a window, themed
// and with its glyph atlas built, that runs one frame around a body; and the processor time of
// the calling thread, which leaves out time spent waiting for a processor.
#include <ctime>

#include "client/src/theme/style.hpp"
#include "imgui.h"

namespace bench {

inline double thread_cpu_ms() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

class HeadlessGui {
 public:
  // `mouse`: where the pointer rests each frame (over the part measured, so hover paths run).
  HeadlessGui(client::theme::AppTheme theme, ImVec2 display, ImVec2 mouse) : mouse_(mouse) {
    ctx = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = display;
    io.DeltaTime = 1.0f / 60.0f;
    client::theme::apply_style(ctx, theme);
    unsigned char* px = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&px, &w, &h);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(1));
  }
  ~HeadlessGui() { ImGui::DestroyContext(ctx); }
  HeadlessGui(const HeadlessGui&) = delete;
  HeadlessGui& operator=(const HeadlessGui&) = delete;

  template <class F>
  void frame(F&& body) {
    ImGui::SetCurrentContext(ctx);
    ImGui::GetIO().MousePos = mouse_;
    ImGui::NewFrame();
    client::theme::begin_frame_bookkeeping();
    body();
    ImGui::Render();
  }

  ImGuiContext* ctx = nullptr;

 private:
  ImVec2 mouse_;
};

}  // namespace bench
