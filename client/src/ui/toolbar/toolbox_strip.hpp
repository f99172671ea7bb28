#pragma once
// The toolbox strip across the top of the window: its colours, the zoom field's value and look,
// and the small pill badge. The strip's contents (menus, title, document keys) are the strip
// body's; here is the frame it is drawn in.
#include <functional>
#include <optional>
#include <string_view>

#include "client/src/ui/chrome/islands.hpp"
#include "client/src/ui/toolbar/widgets.hpp"

namespace client::ui::toolbar {

struct StripColors {
  Color32 fill, border, field, accent, secondary, muted;
};
StripColors strip_colors(AppTheme theme);

// The row the strip body is drawn in: the panel's whole width inside its margins and kStripRowHeight
// from the top of its content, the controls centred on the row's middle line.
using chrome::kStripHeight;
using chrome::kStripMarginY;
using chrome::kStripRowHeight;
inline constexpr int kZoomMinPercent = 20, kZoomMaxPercent = 500;

// A typed or dragged percentage kept in the field's range, 20..500; the zoom it becomes is that
// percentage over 100, so 20 % is a zoom of 0.2, below the zoom keys' floor of 0.25.
int clamp_zoom_percent(long long percent);
inline float zoom_factor(int percent) { return float(percent) / 100.0f; }

// Draws the strip panel (nothing in full screen) and runs `body` with its row; returns the strip's
// rectangle, none in full screen. The board area starts below it.
std::optional<Rect> render_toolbox(bool full_screen, const std::function<void(const Rect& row)>& body);

// The zoom field; true when the user changed the percentage (kept in 20..500).
bool strip_zoom(int& percent);

}  // namespace client::ui::toolbar
