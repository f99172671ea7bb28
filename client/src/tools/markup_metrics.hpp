#pragma once
// The tools' names for the shared sizes and colours of marks (one implementation, in the shared
// library, which the settings and the painters read too).
#include "shared/src/markup_metrics/markup_metrics.hpp"

namespace client::tools {

using Vec2 = std::array<float, 2>;

using shared::markup_metrics::decimate_contour;
using shared::markup_metrics::multiply_paint_rgb;
using shared::markup_metrics::normalize_voice;
using shared::markup_metrics::segment_distance;
using shared::markup_metrics::smooth_contour;
using shared::markup_metrics::text_box;
using shared::markup_metrics::text_hit;
using shared::markup_metrics::TextBox;
using shared::markup_metrics::voice_color;
using shared::markup_metrics::voice_hit;
using shared::markup_metrics::voice_label;
using shared::markup_metrics::voice_visible;

}  // namespace client::tools
