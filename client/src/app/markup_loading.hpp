#pragma once
// The pill that tells a room participant whether the room's markups are still arriving. The
// application's member `render_markup_loading_pill` (app/app.hpp) draws it over this.
#include <optional>

#include "client/src/chrome_frame/chrome_frame.hpp"

namespace client::app::markup_loading {

// In a room only: downloading, then "up to date" for 1.5 s fading out by 1.8 s (the finish time
// is forgotten after that).
std::optional<chrome_frame::LoadingPill> markup_loading_pill(bool in_room, bool downloading,
                                                             std::optional<double>& finished_at, double now_s);

}  // namespace client::app::markup_loading
