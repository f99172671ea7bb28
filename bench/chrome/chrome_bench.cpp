// CPU time of one frame of the board chrome with no renderer: the guitar tool rail (grip, toolbox
// keys, hub keys with their corners, undo and redo), the notation toolbar with nine marks, the
// timeline bar, the toasts and the chord layer's tests of the frame. The reference draws the same windows with the
// toolkit's own plain buttons, as many as the chrome has keys, in the same process and state; the two alternate frame
// by frame. Prints the medians with their spread and the ratio of each pair.
// The islands' rectangles, the board's motion and the dim live in the toolkit's memory of the
// context, so the chrome's frame clears and fills that memory where it once filled a registry of
// its own; the timeline bar reads the document's rehearsal index (sixty pen strokes here).
#include <time.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/measure.hpp"
#include "client/src/app/app.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/ui/chrome/chords.hpp"
#include "client/src/ui/chrome/gui.hpp"
#include "client/src/ui/chrome/notation_toolbar.hpp"
#include "client/src/ui/chrome/rail_gui.hpp"
#include "client/src/ui/chrome/toast.hpp"
#include "client/src/theme/style.hpp"
#include "bench/support/headless_gui.hpp"
#include "imgui.h"

namespace {

using namespace client::ui::chrome;
using client::theme::AppTheme;

using bench::thread_cpu_ms;

struct Headless : bench::HeadlessGui {
  explicit Headless(AppTheme theme) : HeadlessGui(theme, {1280, 800}, {30, 400}) {}  // over the rail
};

struct ChromeFrame {
  double now = 100;
  // Sixty pen strokes a second apart, shown at the live present.
  client::ui::RehearsalTimelineIndex timeline = [] {
    std::vector<shared::rehearsal_timeline::TimelineEntry> strokes;
    for (int i = 0; i < 60; ++i) {
      auto e = shared::rehearsal_timeline::TimelineEntry::for_located_mark("strokes_map", "stroke", std::nullopt);
      e.id = "stroke" + std::to_string(i);
      e.at_ms = 1'700'000'000'000 + uint64_t(i) * 1000;
      strokes.push_back(std::move(e));
    }
    return client::ui::RehearsalTimelineIndex::make(std::move(strokes));
  }();
  NotationToolbarItems items = [] {
    NotationToolbarItems n;
    for (auto s : {NotationSymbol::Accent, NotationSymbol::Tenuto, NotationSymbol::Fermata, NotationSymbol::Marcato,
                   NotationSymbol::Trill})
      n.add(s);
    return n;
  }();
  PendingToast toast{"Saved", 99.5};
  RailPositions positions;
  NotationToolbarState notation;
  std::optional<ParticipantToast> participant = ParticipantToast{"Ana joined the stand", std::nullopt, 99.0};
  // The keyboard's rows as the application collects them from its features.
  std::vector<client::frame::commands::Row> key_rows = [] {
    const auto app = client::app::PdfViewerApp::new_sandboxed();
    const auto rows = app->frame_slots.key_rows();
    return std::vector<client::frame::commands::Row>(rows.begin(), rows.end());
  }();

  void run(ImGuiContext* gui) {
    now += 1.0 / 60;
    const AppTheme th = AppTheme::SonataGold;
    // The keys' tests of the frame over two presses: the commands' table and the notation
    // toolbar's keys.
    namespace sh = platform::shell;
    sh::KeyEvent save{sh::Key::S, true, false, {}};
    save.modifiers.ctrl = save.modifiers.command = true;
    std::vector<sh::KeyEvent> presses{save, sh::KeyEvent{sh::Key::K, true, false, {}}};
    client::frame::commands::Commands commands;
    client::frame::commands::read_keys(presses, {}, key_rows, commands);
    ChordInput in{{KeyPress{sh::Key::K, {}}}, false};
    notation_toolbar_keys(in, {false, false, true, false});
    begin_frame(gui);
    // The board moves every frame, so the chrome stays dimmed.
    note_board_position(gui, 0, static_cast<float>(now));
    set_scrolling(gui);
    const Rect fa{{0, 20}, {1280, 800}};
    render_timeline_bar(gui, {fa, &timeline, std::nullopt, false, 0}, th);
    generic_toast_frame(toast, now);
    participant_toast_frame(participant, true, false, now, rect_of(gui, "room_pill"), fa);
    RailInput rail_in;
    rail_in.free_area = fa;
    rail_in.screen = Rect{{0, 0}, {1280, 800}};
    rail_in.rail = 0;  // the guitar rail: toolbox keys, three hubs, undo and redo
    rail_in.current = client::tools::ToolType::Pen;
    rail_in.positions = &positions;
    const RailOutput rail = show_tool_rail(gui, rail_in, th);
    show_notation_toolbar(gui, items, notation, {rail.rail.max.x + 8, rail.rail.min.y}, now, th);
    if (auto m = generic_toast_frame(toast, now)) toast::show(gui, *m);
  }
};

// The same windows at the same places with the toolkit's plain buttons, one a key.
void reference_frame() {
  auto window = [](const char* name, ImVec2 at, ImVec2 pivot, int buttons, bool row) {
    ImGui::SetNextWindowPos(at, ImGuiCond_Always, pivot);
    ImGui::Begin(name, nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoMove);
    for (int i = 0; i < buttons; ++i) {
      ImGui::PushID(i);
      ImGui::Button("K", ImVec2(36, 36));
      if (row) ImGui::SameLine();
      ImGui::PopID();
    }
    ImGui::End();
  };
  window("ref_timeline", ImVec2(640, 788), ImVec2(0.5f, 1), 8, true);
  window("ref_rail", ImVec2(12, 400), ImVec2(0, 0.5f), 14, false);
  window("ref_notation", ImVec2(64, 150), ImVec2(0, 0), 12, false);
  ImGui::SetNextWindowPos(ImVec2(640, 300));
  ImGui::Begin("ref_toast", nullptr,
               ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                   ImGuiWindowFlags_NoInputs);
  ImGui::TextUnformatted("Saved");
  ImGui::End();
}

}  // namespace

int main() {
  Headless h(AppTheme::SonataGold);
  ChromeFrame chrome;
  for (int i = 0; i < 60; ++i) {  // settle sizes, animations and caches on both sides
    h.frame([&] { chrome.run(h.ctx); });
    h.frame(reference_frame);
  }
  bench::Paired p;
  for (int run = 0; run < 400; ++run) {
    // Alternate which side goes first so that neither always follows the other.
    double ours = 0, ref = 0;
    for (int side = 0; side < 2; ++side) {
      const bool chrome_now = (side == 0) == (run % 2 == 0);
      const double t0 = thread_cpu_ms();
      if (chrome_now)
        h.frame([&] { chrome.run(h.ctx); });
      else
        h.frame(reference_frame);
      (chrome_now ? ours : ref) = thread_cpu_ms() - t0;
    }
    p.add(ours, ref);
  }
  std::printf("chrome frame, CPU ms: %s\n", bench::show(bench::spread(p.ours), 3).c_str());
  std::printf("plain-button reference frame, CPU ms: %s\n", bench::show(bench::spread(p.ref), 3).c_str());
  std::printf("ratio chrome / reference: %s (400 alternating runs, median [min-max])\n",
              bench::show(p.ratio(), 2).c_str());
  return 0;
}
