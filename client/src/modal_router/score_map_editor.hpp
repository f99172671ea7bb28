#pragma once
// The part-map editor: the page with its systems and instrument bands, lines dragged to fit the
// staves, bands given to instruments, instruments added and renamed, undo and redo, and the
// window that shows the analysis while it runs. The decisions are pure functions; `render` and
// `render_progress` draw them.
#include <cstdint>
#include <map>
#include <utility>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "client/src/document_actions/score_map.hpp"
#include "client/src/theme/app_theme.hpp"
#include "client/src/theme/color.hpp"
#include "client/src/theme/controls.hpp"

namespace client::modal_router::score_map_ui {

namespace sm = shared::score_map;

struct Boundary {
  std::uint32_t system = 0, upper_band = 0;
  bool operator==(const Boundary&) const = default;
};
struct EdgeHandle {
  std::uint32_t system = 0;
  sm::Edge edge = sm::Edge::Top;
  bool operator==(const EdgeHandle&) const = default;
};
struct HeaderTop {
  std::uint32_t system = 0;
  bool operator==(const HeaderTop&) const = default;
};
using Handle = std::variant<Boundary, EdgeHandle, HeaderTop>;
// Stable and unique per handle of a page ("Edge { system: 1, edge: Top }").
std::string handle_text(const Handle& h);

struct HandleLine {
  Handle handle;
  float at = 0;  // y of a horizontal line, x of a vertical one
  bool horizontal = true;
  float from = 0, to = 0;
  bool operator==(const HandleLine&) const = default;
};
std::vector<HandleLine> handles(std::uint32_t system, const sm::SystemMap& s);

// The band a click at the normalised point (x, y) selects: in the first system holding x whose
// band holds y, the first such band; none between systems or bands.
std::optional<std::pair<std::uint32_t, std::uint32_t>> band_at(const sm::PageMap& page, float x, float y);
// A band's label: the instrument's abbreviation, else its name, "?" for an unknown instrument.
std::string band_label(const sm::ScoreMap& map, std::uint16_t id);

// The edit a drag of `h` to `value` (clamped to 0..1) makes on page `page`.
sm::edit::ScoreMapEdit drag_edit(std::uint32_t page, const Handle& h, float value);

// The band's colour for an instrument, premultiplied in linear light (alpha 46).
theme::Color32 band_color(std::uint16_t id);

// The editor's secondary buttons in the active theme's colours: neutral (13-point text) or danger
// (14-point text).
theme::ChipStyle chip_colors(theme::AppTheme t, bool danger);

// The texts being typed into an instrument's row, by instrument id, kept between frames.
struct NameDraft {
  std::string name, abbrev;
  bool operator==(const NameDraft&) const = default;
};
using NameDrafts = std::map<std::uint16_t, NameDraft>;

// What a row does with its drafts this frame: a field was left (`left`) or one of them holds the
// focus (`focused`). Commit when a field was left with changed texts; revert when the texts
// changed under a row nobody is typing in (an undo, for example).
enum class DraftStep { Keep, Commit, Revert };
DraftStep draft_step(const sm::Instrument& now, const NameDraft& d, bool left, bool focused);

// The "Merge" list of an instrument: the heading, then every other instrument by name.
struct MergeRow {
  std::string label;
  std::optional<std::uint16_t> into;  // none: the heading
};
std::vector<MergeRow> merge_rows(const sm::ScoreMap& map, std::uint16_t id);

// The marking "Add Marking" places above system `system` of page `page`.
sm::edit::AddMarking new_marking(std::uint32_t page, std::uint32_t system, const sm::SystemMap& s);

// "Page 2 of 5 · 3 systems · check this page"; `review` tells whether the notice is shown.
struct StepperLabel {
  std::string text;
  bool review = false;
};
StepperLabel stepper_label(const document_actions::ScoreMapEditor& e);
void step_page(document_actions::ScoreMapEditor& e, int delta);

bool save_enabled(const document_actions::ScoreMapEditor& e);
void undo(document_actions::ScoreMapEditor& e);
void redo(document_actions::ScoreMapEditor& e);
// "Instrument N" for the next instrument added from the panel.
std::string next_instrument_name(const sm::ScoreMap& map);

// What the window was asked for this frame.
inline constexpr std::uint8_t kKeepOpen = 255, kClose = 0, kSave = 1, kRemove = 2;

struct PageView {
  std::uint64_t texture = 0;  // 0 without one
  float width = 612, height = 792;
  bool stored_map = false;
};

// The instrument list and the selected band's panel, 320 points wide; edits go through `apply`.
void side_panel(document_actions::ScoreMapEditor& e);

// Draws the editor for one frame.
std::uint8_t render(document_actions::ScoreMapEditor& e, const PageView& view);
// Draws the analysis window; Cancel or Escape lets the job go and sets its cancel flag.
void render_progress(std::optional<document_actions::AnalysisJob>& job);

}  // namespace client::modal_router::score_map_ui
