// The count-in island: its start or stop segment, the start bar's and the tempo's steppers with
// their captions, and the "This Page" segment, in the look of the option rows and the metronome
// bar.
#include <array>
#include <optional>
#include <string>

#include "imgui.h"

#include "client/src/audio/metronome_bar.hpp"
#include "client/src/chrome_frame/chrome_frame.hpp"
#include "client/src/ui/toolbar/widgets.hpp"

namespace client::chrome_frame {

CountInReport show_count_in(ImGuiContext* gui, Vec2 corner, bool running, bool mic, uint32_t start_bar,
                            std::optional<uint32_t> first_bar, uint16_t bpm, AppTheme th) {
  CountInReport rep;
  using K = CountInReport::Kind;
  // A caption 4 points further than the row's 3, then its stepper; the keys' rectangles are
  // recorded under `name` followed by "-" and "+".
  const auto stepper = [&](const char* caption, uint32_t value, const char* help, const std::string& name) {
    ImGui::SameLine(0, 3 + 4);
    audio::bar_caption(caption, th);
    std::array<Rect, 2> keys{};
    const int step = audio::bar_stepper(std::to_string(value), help, th, &keys);
    note_rect(gui, name + "-", keys[0]);
    note_rect(gui, name + "+", keys[1]);
    return step;
  };
  show_island(gui, "count_in", Pivot::RightTop, corner, 1, th, [&] {
    ui::toolbar::Row row;
    row.spacing = 3;
    if (running) {
      if (ui::toolbar::draw_segment(row, "\u25A0 Stop", false).fancy_tooltip("Stop following from the count-in.").clicked)
        rep.kind = K::Stop;
    } else {
      ImGui::BeginDisabled(!mic);
      theme::Response start = ui::toolbar::draw_segment(row, "\u25B6 Count In", mic);
      start.fancy_tooltip(
          "Counts 3, 2, 1, Go on a drum at the tempo set. Start playing on Go, from the bar set: the highlight "
          "follows you from there.");
      note_rect(gui, "count_in:start", start.rect);
      if (start.clicked) rep.kind = K::Start;
      ImGui::EndDisabled();
    }
    if (const int step = stepper("From bar", start_bar, "bar: start further back or on", "count_in:bar"))
      rep = {K::StartBar, int64_t{start_bar} + step};
    if (first_bar) {
      theme::Response page = ui::toolbar::draw_segment(row, "This Page", false);
      page.fancy_tooltip("Start from the first bar of the page you are on.");
      if (page.clicked) rep = {K::StartBar, *first_bar};
    }
    if (const int step = stepper("BPM", bpm, "tempo: the count-in's quarter notes a minute", "count_in:bpm"))
      rep = {K::Tempo, tempo_after_step(bpm, step)};
  });
  return rep;
}

}  // namespace client::chrome_frame
