#pragma once
// The two moderation windows: the report window (a reason, an optional note, send) and the block
// question. Immediate mode: called every frame while open, they keep nothing and return an
// outcome code: 0 send or block, 1 close, cancel or done, 2 nothing this frame.
#include <cstdint>
#include <string_view>

#include "client/src/sync/moderation.hpp"
#include "client/src/theme/app_theme.hpp"
#include "client/src/theme/color.hpp"

namespace client::ui::moderation {

struct DialogColors {
  theme::Color32 ink, body, muted, danger, line, accent, accent_pressed, field, block_fill, block_outline;
};
DialogColors dialog_colors(theme::AppTheme theme);

// The labels of the five reasons, in their order.
std::string_view reason_label(sync::moderation::ReportReason reason);

uint8_t report_window(sync::moderation::ReportDialog& dialog);
uint8_t block_question(std::string_view name);

}  // namespace client::ui::moderation
