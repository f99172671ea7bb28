// CPU time of one frame of the widget sample screen (every themed widget, right-to-left fields,
// an open dropdown, wood in Spruce) with no renderer, and the ratio to a reference frame of the
// toolkit's own plain buttons and texts in the same run.
#include <time.h>

#include <benchmark/benchmark.h>

#include "imgui.h"

#include "tests/theme_screens/sample.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/wood.hpp"

namespace {

using namespace client::theme;

double thread_cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

struct Headless {
  ImGuiContext* ctx;
  explicit Headless(AppTheme theme) {
    ctx = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1280, 800);
    io.DeltaTime = 1.0f / 60.0f;
    apply_style(ctx, theme);
    unsigned char* px = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&px, &w, &h);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(1));
  }
  ~Headless() { ImGui::DestroyContext(ctx); }
  // `wood`: run the end-of-frame wood pass as the application does (it acts in Spruce only).
  template <class F>
  void frame(F&& body, bool wood = true) {
    ImGui::SetCurrentContext(ctx);
    ImGui::GetIO().MousePos = ImVec2(300, 450);  // over a field: hover paths run too
    ImGui::NewFrame();
    begin_frame_bookkeeping();
    body();
    if (wood) wood::woodwork(ctx);
    ImGui::Render();
  }
};

void reference_frame() {
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
  ImGui::Begin("reference", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
  for (int i = 0; i < 60; ++i) {
    ImGui::PushID(i);
    ImGui::Button("Button");
    ImGui::SameLine();
    ImGui::Text("Plain text label %d", i);
    ImGui::PopID();
  }
  ImGui::End();
}

void BM_SampleScreenFrame(benchmark::State& state) {
  Headless h(static_cast<AppTheme>(state.range(0)));
  SampleState s;
  for (int i = 0; i < 30; ++i) h.frame([&] { sample_screen(s); });  // settle the entrance and caches
  double sample_total = 0, reference_total = 0;
  for (auto _ : state) {
    double t0 = thread_cpu_seconds();
    h.frame([&] { sample_screen(s); });
    double t1 = thread_cpu_seconds();
    h.frame(reference_frame, false);  // the toolkit's own look, never wooden
    double t2 = thread_cpu_seconds();
    sample_total += t1 - t0;
    reference_total += t2 - t1;
    state.SetIterationTime(t1 - t0);
  }
  const double n = double(state.iterations());
  state.counters["sample_ms"] = sample_total / n * 1e3;
  state.counters["reference_ms"] = reference_total / n * 1e3;
  state.counters["ratio"] = reference_total > 0 ? sample_total / reference_total : 0;
  state.SetLabel(std::string(app_theme_name(static_cast<AppTheme>(state.range(0)))));
}
BENCHMARK(BM_SampleScreenFrame)->DenseRange(0, 4)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
