// The chrome's timeline bar and the room's participant toast, as the chrome's frame draws them.
#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

#include "imgui.h"

#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/ui/chrome/rail_gui.hpp"
#include "client/src/chrome_frame/chrome_frame.hpp"
#include "client/src/document_actions/timeline.hpp"
#include "client/src/history/history.hpp"
#include "client/src/theme/style.hpp"
#include "platform/src/shell/app.hpp"

namespace client::chrome_frame {

// The participant toast beside the room pill (the bottom right of the board before it is drawn).
void render_participant_toast(ChromeState& s, const Deps& d, platform::shell::Frame& f) {
  bool pressed = false;
  for (int b = 0; b < ImGuiMouseButton_COUNT; ++b) pressed = pressed || ImGui::IsMouseClicked(b);
  const Rect free = rail_free_area(board_area(f), false, f.fullscreen());
  // The toast's age is read on the toolkit's input clock, which its start was stamped on.
  const ParticipantFrame pf = participant_toast_frame(s.participant, std::holds_alternative<model::mode::Room>(*d.mode),
                                                      pressed, ImGui::GetTime(), rect_of(ImGui::GetCurrentContext(), "room_pill"), free);
  if (!s.participant || !pf.draw) return;
  toast::show(ImGui::GetCurrentContext(), *s.participant, pf.anchor.x, pf.anchor.y);
  if (pf.repaint_after) f.request_repaint_after(std::chrono::milliseconds(static_cast<int>(*pf.repaint_after * 1000)));
}

void render_timeline_bar(ChromeState&, const Deps& d, platform::shell::Frame& f) {
  document_actions::RehearsalTimeline& t = *d.timeline;
  if (!t.open) return;
  const AppTheme th = theme::active_theme();
  // The free area itself: the bar stands on the line of the page controls' pills, between them,
  // and narrow windows lift it over them (timeline_bar_anchor).
  const Rect free = board_area(f);
  const TimelineBarAction a = ui::chrome::render_timeline_bar(
      ImGui::GetCurrentContext(), {free, &t.index, t.scrubber.cutoff, t.scrubber.playing, t.scrubber.speed}, th);
  using K = TimelineBarAction::Kind;
  switch (a.kind) {
    case K::None: break;
    case K::Start: t.scrubber.to_start(t.index); break;
    case K::Back:
    case K::Forward: {
      // The mark the step takes away or brings back, whose place the board then shows.
      const document_actions::TimelineEntry* target = a.kind == K::Back
                                                          ? t.index.step_backward_target(t.scrubber.cutoff)
                                                          : t.index.step_forward_target(t.scrubber.cutoff);
      const std::optional<document_actions::MarkAnchor> anchor = target ? target->anchor : std::nullopt;
      if (a.kind == K::Back)
        t.scrubber.step_backward(t.index);
      else
        t.scrubber.step_forward(t.index);
      d->apply_timeline_lock();
      if (anchor) d->show_place(anchor->page_index, anchor->point[0], anchor->point[1]);
      break;
    }
    case K::Play: t.scrubber.toggle_play(t.index); break;
    case K::Present: t.scrubber.scrub_to(t.index, t.index.stamps.size()); break;
    case K::Scrub: t.scrubber.scrub_to(t.index, static_cast<std::size_t>(a.count)); break;
    case K::Speed: t.scrubber.speed = ui::next_speed(t.scrubber.speed); break;
    case K::Close: d->close_timeline(); break;
  }
  if (a.kind != K::None) f.request_repaint();
}

void render_timeline_banner(ChromeState&, const Deps& d, platform::shell::Frame& f) {
  document_actions::RehearsalTimeline& t = *d.timeline;
  if (!t.open || !t.scrubber.cutoff) return;
  const Rect free = board_area(f);
  // The banner's "Return to Present" closes the timeline, as its close key does.
  if (ui::chrome::render_timeline_banner(ImGui::GetCurrentContext(), t.index, t.scrubber.cutoff, free,
                                     theme::active_theme())) {
    d->close_timeline();
    f.request_repaint();
  }
}

void run_timeline(ChromeState& s, const Deps& d, platform::shell::Frame& f) {
  document_actions::RehearsalTimeline& t = *d.timeline;
  platform::crdt::Doc* doc = d->annotations();
  s.timeline_open = t.open && doc;
  if (!s.timeline_open) {
    s.timeline_past = false;
    s.score_filter.cutoff_ms.reset();
    return;
  }
  // The bar, the lock after it whatever the bar did, then the banner of the moment that leaves,
  // and, when its answer closed the timeline, the lock once more.
  d->render_timeline_bar(f);
  d->apply_timeline_lock();
  const bool open_before_banner = t.open;
  d->render_timeline_banner(f);
  if (open_before_banner && !t.open) d->apply_timeline_lock();
  s.timeline_open = t.open;
  s.timeline_past = t.open && t.scrubber.cutoff.has_value();
  s.score_filter.cutoff_ms = t.open ? t.scrubber.cutoff : std::nullopt;
}

}  // namespace client::chrome_frame
