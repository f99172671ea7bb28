// CPU time of one frame of the options bar with no renderer: the settings pill with the chords
// tool's badge and the chord builder open below it (root, 29 kinds, nine alterations, modes,
// bass and the text field), the tip pill, and the bottom bar's page and room pills. The
// reference draws the same windows with the toolkit's own plain buttons, as many as the bar has
// controls, in the same process and state; the two alternate frame by frame. Prints the medians
// with their spread and the ratio of each pair.
// The islands' rectangles live in the toolkit's memory of the context, and the bottom bar reads
// what it shows from a host of the application's operations (here one whose keys do nothing, as
// the pointer clicks none of them).
#include <time.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/measure.hpp"
#include "client/src/ui/toolbar/options_bar.hpp"
#include "client/src/ui/toolbar/rows_gui.hpp"
#include "client/src/theme/style.hpp"
#include "bench/support/headless_gui.hpp"
#include "imgui.h"

namespace {

using namespace client::ui::toolbar;
using client::theme::AppTheme;

using bench::thread_cpu_ms;

struct Headless : bench::HeadlessGui {
  explicit Headless(AppTheme theme) : HeadlessGui(theme, {1280, 800}, {200, 120}) {}  // over the builder
};

struct Ledger : TipLedger {
  std::vector<std::string> deck = {"\U0001f4a1 Pick a chord, then click the score to stamp it", "Second tip"};
  bool tip_bar_open_here() const override { return true; }
  std::vector<std::string> tip_deck() const override { return deck; }
};

// The chords tool's own row: its badge, the builder button and the quick chords.
struct Services : BarServices {
  Ledger ledger;
  TipLedger& tips() override { return ledger; }
  void set_colour_setting(std::string_view, Rgba8) override {}
  void set_size_setting(std::string_view, float) override {}
  void tool_row(Row& row, ToolRow, uint8_t, const std::optional<std::string>&, BarContext&) override {
    draw_badge(row, "C\u2077 Chords", client::theme::rgb(0x94, 0x55, 0x17), false);
    draw_separator(row);
    for (const char* q : {"Builder \u23f7", "maj", "m", "7", "maj7", "m7", "dim", "sus4"}) draw_segment(row, q, false);
  }
};

// The bottom bar's host: the view below, and keys that no frame of the bench clicks.
struct BottomHost : BottomBarHost {
  BarContext* bar = nullptr;
  BottomBarView shown;
  BarContext& context() override { return *bar; }
  const BottomBarView& view() const override { return shown; }
  void step_page(bool) override {}
  void go_to_page(uint32_t) override {}
  void toggle_page_view_mode() override {}
  void toggle_room_metronome_mute() override {}
  void set_audition_peer_muted(bool) override {}
  void crown_presenter() override {}
  void stand_down_as_presenter() override {}
  void trigger_share_room() override {}
};

struct BarFrame {
  BarContext ctx;
  OptionsBarState state;
  Services services;
  ChordBuilderState builder{true, "Cmaj7/G", std::nullopt};
  shared::chord_symbol::Chord chord;
  BottomHost bottom;
  explicit BarFrame(ImGuiContext* gui) {
    ctx.tool = ToolType::Chords;
    ctx.board = {{0, 26}, {1280, 800}};
    ctx.gui = gui;
    bottom.bar = &ctx;
    state.random = [](uint32_t) { return 0u; };
    bottom.shown.input.page_count = 12;
    bottom.shown.page_index = 3;
  }
  void run() {
    client::ui::chrome::begin_frame(ctx.gui);
    render_options_bar(ctx, state, services);
    const auto bar = client::ui::chrome::rect_of(ctx.gui, "settings_pill");
    builder.open = true;
    draw_chord_builder(builder, chord, {bar ? bar->min.x : 12, bar ? bar->max.y + 6 : 80}, nullptr, false);
    render_bottom_bar(bottom, ctx.gui);
  }
};

// The same windows at the same places with the toolkit's plain buttons, one a control.
void reference_frame() {
  auto window = [](const char* name, ImVec2 at, ImVec2 pivot, int buttons, int per_line) {
    ImGui::SetNextWindowPos(at, ImGuiCond_Always, pivot);
    ImGui::Begin(name, nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoMove);
    for (int i = 0; i < buttons; ++i) {
      ImGui::PushID(i);
      ImGui::Button("maj7");
      if ((i + 1) % per_line != 0) ImGui::SameLine();
      ImGui::PopID();
    }
    ImGui::End();
  };
  window("ref_bar", ImVec2(12, 38), ImVec2(0, 0), 10, 10);
  window("ref_tip", ImVec2(12, 80), ImVec2(0, 0), 4, 4);
  window("ref_builder", ImVec2(12, 120), ImVec2(0, 0), 67, 12);
  window("ref_page", ImVec2(12, 788), ImVec2(0, 1), 5, 5);
  window("ref_room", ImVec2(1268, 788), ImVec2(1, 1), 3, 3);
}

}  // namespace

int main() {
  Headless h(AppTheme::SonataGold);
  BarFrame bar(h.ctx);
  for (int i = 0; i < 60; ++i) {  // settle sizes, animations and caches on both sides
    h.frame([&] { bar.run(); });
    h.frame(reference_frame);
  }
  // What each side hands the renderer, so the comparison can be read.
  h.frame([&] { bar.run(); });
  const int ours_vertices = ImGui::GetDrawData()->TotalVtxCount;
  h.frame(reference_frame);
  const int ref_vertices = ImGui::GetDrawData()->TotalVtxCount;
  std::printf("vertices a frame: options bar %d, reference %d\n", ours_vertices, ref_vertices);
  bench::Paired p;
  for (int run = 0; run < 400; ++run) {
    double ours = 0, ref = 0;
    for (int side = 0; side < 2; ++side) {
      const bool bar_now = (side == 0) == (run % 2 == 0);
      const double t0 = thread_cpu_ms();
      if (bar_now)
        h.frame([&] { bar.run(); });
      else
        h.frame(reference_frame);
      (bar_now ? ours : ref) = thread_cpu_ms() - t0;
    }
    p.add(ours, ref);
  }
  std::printf("options bar frame (chord builder open, tip pill, bottom bar), CPU ms: %s\n",
              bench::show(bench::spread(p.ours), 3).c_str());
  std::printf("plain-button reference frame, CPU ms: %s\n", bench::show(bench::spread(p.ref), 3).c_str());
  std::printf("ratio options bar / reference: %s (400 alternating runs, median [min-max])\n",
              bench::show(p.ratio(), 2).c_str());
  return 0;
}
