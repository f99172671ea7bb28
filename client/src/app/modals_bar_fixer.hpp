#pragma once
// What the bar fixer's dialog files read of the others, gathered for each call by the one
// dialogs' file that sees the whole application (modals_calls.cpp).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "client/src/corrections/card.hpp"
#include "client/src/frame/frame_step.hpp"
#include "client/src/theme/app_theme.hpp"
#include "client/src/tools/tool_type.hpp"
#include "shared/src/bar_fixer/session.hpp"
#include "shared/src/glyph_overrides/repair_views.hpp"
#include "shared/src/note_name/note_name_format.hpp"

namespace client::canvas::overlays {
struct BarFixerPage;
struct FixesPage;
}  // namespace client::canvas::overlays

namespace client::app {

struct BarFixerState;

// What the fixer's page layers read: the tool in hand, the reading of the score in view (none
// before), the theme, the read-only host the session's fixes are gathered through, the bars and
// notes the user confirmed by ear, how note names are written; the read score's SHA-256 and the
// confirming account, asked for only where a page shows the bars in doubt; and what the repair
// tools show of a page.
struct BarFixerPageInputs {
  tools::ToolType tool = tools::ToolType::None;
  std::shared_ptr<const shared::bar_fixer::Pages> reading;
  theme::AppTheme theme = theme::AppTheme::DarkRosewood;
  shared::bar_fixer::FixerHost* view = nullptr;
  const std::set<std::string>* confirmed = nullptr;
  shared::note_name::NoteNameFormat note_format = shared::note_name::NoteNameFormat::Scientific;
  std::function<std::string()> reading_hash;
  std::function<std::string()> owner;
  std::function<const std::vector<shared::glyph_overrides::UnknownGlyph>&(std::size_t page)> unknown_glyphs;
  std::function<const std::map<std::string, std::vector<shared::glyph_overrides::Box>>&(std::size_t page)> font_boxes;
  std::function<std::vector<shared::glyph_overrides::SystemHandle>(std::size_t page)> system_handles;
};

// What the fixer's card reads of the others besides its session: the read-only host, the fonts
// of the page in view (asked for only in the Fonts mode), whether its bar's audition plays (which
// moves the audition on) and how long it lasts, the audition's speed and how note names are
// written, the stored fixes, and whether the board is still scrolling to a page.
struct BarFixerCardInputs {
  shared::bar_fixer::FixerHost* view = nullptr;
  std::function<const std::vector<shared::glyph_overrides::ScoreFont>&()> fonts;
  std::function<bool()> playing;
  std::function<float()> playing_secs;
  float speed = 1.0f;
  shared::note_name::NoteNameFormat note_format = shared::note_name::NoteNameFormat::Scientific;
  std::shared_ptr<const std::vector<shared::score_patch::ScorePatch>> patches;
  bool scrolling = false;
};

// What the fixer's upkeep reads before the dialogs draw: the tool in hand, the document shown,
// and where the score's reading is.
struct BarFixerFrameInputs {
  tools::ToolType tool = tools::ToolType::None;
  std::uint64_t document_generation = 0;
  bool reading_running = false;
  bool read = false;
};

namespace modals {

// The fixer's upkeep: its session dropped when another document shows, its audition moved on
// (`stop_player` lets go of a finished one), and the repaints these ask for.
void bar_fixer_frame(BarFixerState& bf, const BarFixerFrameInputs& in, const std::function<void()>& stop_player,
                     platform::shell::Frame& f);

// The stored fixes painted on a page and the dots of the bars carrying them; none without fixes.
std::optional<canvas::overlays::FixesPage> bar_fix_page(BarFixerState& bf, const BarFixerPageInputs& in,
                                                        std::uint16_t page);
// The fixer's working view of a page while its session has a bar (or its repair tool's marks).
std::optional<canvas::overlays::BarFixerPage> bar_fixer_page(BarFixerState& bf, const BarFixerPageInputs& in,
                                                             std::uint16_t page);

}  // namespace modals
}  // namespace client::app
