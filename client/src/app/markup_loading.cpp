// The room's markup-loading pill, and the application's member that draws it.
#include "client/src/app/markup_loading.hpp"

#include <algorithm>
#include <variant>

#include "client/src/app/app.hpp"
#include "client/src/app/chrome_calls.hpp"
#include "client/src/sync/room_link.hpp"
#include "client/src/sync/room_session.hpp"
#include "platform/src/shell/app.hpp"

namespace client::app::markup_loading {

using chrome_frame::LoadingPill;

// Tests run in order of priority: outside a room nothing shows and the finish time is left alone,
// and a running download hides any earlier finish time without clearing it. The finish time must
// come from the same clock as now_s; one slightly ahead counts as zero elapsed.
std::optional<LoadingPill> markup_loading_pill(bool in_room, bool downloading, std::optional<double>& finished_at,
                                               double now_s) {
  if (!in_room) return std::nullopt;
  if (downloading) return LoadingPill{"Downloading markups & audio notes\u2026", 0xE8B665, 1.0f, true};
  if (!finished_at) return std::nullopt;
  const double t = std::max(0.0, now_s - *finished_at);
  if (t <= 1.5) return LoadingPill{"\u2713 Score annotations up to date", 0xA7C878, 1.0f, false};
  if (t <= 1.8) {
    // f falls linearly from 1 to 0 over the last 0.3 s and is squared, so at t = 1.65 f is 0.5 and
    // the pill gets 0.25.
    const double f = 1.0 - (t - 1.5) / 0.3;
    return LoadingPill{"\u2713 Score annotations up to date", 0xA7C878, static_cast<float>(f * f), false};
  }
  // Cleared through the reference, so later frames stop at the empty check above.
  finished_at.reset();
  return std::nullopt;
}

}  // namespace client::app::markup_loading

namespace client::app {

void PdfViewerApp::render_markup_loading_pill(platform::shell::Frame& f) {
  if (!chrome || !room) return;
  const bool in_room = std::holds_alternative<mode::Room>(mode);
  const bool downloading = in_room && room->link->awaiting_deferred_markups;
  // The link's own finish time is passed, so the pill's reset lands in the room's state.
  chrome_frame::draw_markup_loading_pill(
      *chrome, markup_loading::markup_loading_pill(in_room, downloading, room->link->markups_finished_at, f.time()), f);
}

}  // namespace client::app
