/*
 * Builds the View menu as plain row values from a ViewContext, without drawing anything or running
 * a command. walk_view_menu fixes the order: it hands its own runs of rows to the walker and,
 * between them, names the pieces the walker has to supply. The builders for page layout, highlight
 * bar, transposition, timeline, fingerings and voice layers are separate functions that the walk
 * does not call, so a row added to one of them does not appear in the walk's own runs. The
 * fingering functions also turn clicks into a new filter value and tell whether it needs storing.
 */
#include "client/src/ui/chrome/view_menu.hpp"

#include "client/src/theme/icons.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "client/src/ui/chrome/menu_commands.hpp"
#include "shared/src/markup_metrics/markup_metrics.hpp"
#include "shared/src/score_transpose/texts.hpp"

namespace client::ui::chrome {

namespace {

// The keys of the row's command, as the context names them.
std::string row_keys(const ViewContext& c, ViewAction a) {
  return std::string(menu_label(c.menu.key_rows, a));
}

MenuRow entry(std::string label, std::string shortcut = "", bool enabled = true) {
  MenuRow r;
  r.label = std::move(label);
  r.shortcut = std::move(shortcut);
  r.enabled = enabled;
  return r;
}

ViewRow vrow(MenuRow r, ViewAction a, std::string hover = "", uint8_t index = 0) {
  return ViewRow{std::move(r), a, index, std::move(hover)};
}

// A separator is disabled and carries ViewAction::None, so it stands for no command even if its
// position is picked.
ViewRow vseparator() {
  MenuRow r;
  r.separator = true;
  r.enabled = false;
  return ViewRow{r, ViewAction::None, 0, ""};
}
}  // namespace

std::string score_view_title(uint8_t v) {
  // The clamp keeps the index inside the four names: a value of 7 reads as 3, "Clean Score".
  return "Score View: " + std::string(kViewFilterNames[std::min<uint8_t>(v, 3)]);
}
std::string recency_title(uint8_t r) {
  return "Filter Markups by Recency: " + std::string(kRecencyNames[std::min<uint8_t>(r, 3)]);
}

std::vector<MenuRow> filter_rows(std::span<const std::string_view> names, uint8_t current) {
  std::vector<MenuRow> out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    MenuRow r = entry(std::string(names[i]));
    // A current value past the last name leaves every row unselected.
    r.selected = i == current;
    out.push_back(std::move(r));
  }
  return out;
}

FingeringFilter FingeringFilter::from_stored(int64_t v) {
  // Anything outside the three bits, negatives included, gives the empty filter and is not masked
  // down: 5 means left hand and strings, but 9 means nothing is hidden, not left hand alone.
  if (v < 0 || v > 7) return {};
  return {(v & 1) != 0, (v & 2) != 0, (v & 4) != 0};
}

std::string fingering_title(const FingeringFilter& f) {
  return f.any() ? "Printed Fingerings: Covered" : "Printed Fingerings";
}

std::vector<MenuRow> fingering_rows(const FingeringFilter& f, bool has_vector) {
  std::vector<MenuRow> out;
  // The note and its separator come first, so without vector fingerings the three toggles start at
  // position 2 instead of 0. They stay enabled, and code that maps a position to a click has to
  // allow for the shift.
  if (!has_vector) {
    MenuRow note = entry("No vector fingerings detected on this score", "", false);
    note.note = true;
    out.push_back(note);
    MenuRow sep;
    sep.separator = true;
    out.push_back(sep);
  }
  for (auto [label, on] :
       {std::pair{"Hide Left Hand (1\u20134, 0)", f.left}, std::pair{"Hide Right Hand (p, i, m, a, c)", f.right},
        std::pair{"Hide String Numbers (\u2460\u2013\u2465)", f.strings}}) {
    MenuRow r = entry(label);
    r.ticked = on;
    r.stays_open = true;
    out.push_back(r);
  }
  MenuRow sep;
  sep.separator = true;
  out.push_back(sep);
  // Each of the two is enabled only when it would change something; with one or two bits set, both
  // are.
  MenuRow hide = entry("Hide All", "", !f.all());
  hide.stays_open = true;
  MenuRow show = entry("Show All", "", f.any());
  show.stays_open = true;
  out.push_back(hide);
  out.push_back(show);
  return out;
}

// Works on a copy and returns it, so the caller's filter changes only when the result is assigned.
FingeringFilter clicked(FingeringFilter f, FingeringClick c) {
  switch (c) {
    case FingeringClick::Left: f.left = !f.left; break;
    case FingeringClick::Right: f.right = !f.right; break;
    case FingeringClick::Strings: f.strings = !f.strings; break;
    case FingeringClick::HideAll:
      if (!f.all()) f = {true, true, true};
      break;
    case FingeringClick::ShowAll:
      if (f.any()) f = {};
      break;
  }
  return f;
}

std::optional<uint8_t> fingering_to_store(const FingeringFilter& now, int64_t stored) {
  // The comparison uses the raw stored number, not the filter read from it: a stored 9 reads as
  // the empty filter, whose byte 0 differs from 9, so 0 is returned and replaces the bad value.
  if (stored == now.byte()) return std::nullopt;
  return now.byte();
}

Color32 voice_layer_color(uint8_t voice, AppTheme theme) {
  static constexpr Color32 kDark[] = {theme::rgb(0xFF, 0x6B, 0x6B), theme::rgb(0x4D, 0x96, 0xFF),
                                      theme::rgb(0xFF, 0xD9, 0x3D)};
  static constexpr Color32 kLight[] = {theme::rgb(0xB9, 0x2D, 0x2D), theme::rgb(0x19, 0x5F, 0xC3),
                                       theme::rgb(0xA0, 0x5F, 0x0F)};
  // Clamping before the subtraction keeps voice 0 from wrapping to a huge index: 0 gives the first
  // colour, 7 the third.
  const std::size_t i = std::clamp<std::size_t>(voice, 1, 3) - 1;
  // Only DarkRosewood takes the bright set; every other theme gets the darker inks, so a new dark
  // theme would need its own case here.
  return theme == AppTheme::DarkRosewood ? kDark[i] : kLight[i];
}

std::vector<MenuRow> voice_layer_rows(std::optional<uint8_t> solo, AppTheme theme) {
  std::vector<MenuRow> rows;
  MenuRow all = entry("Show All");
  all.selected = !solo;
  rows.push_back(all);
  for (uint8_t v = 1; v <= 3; ++v) {
    MenuRow r = entry(std::string(shared::markup_metrics::voice_label(v)) + " Only");
    // An empty solo equals no voice number, so with "Show All" selected none of these rows is.
    r.selected = solo == v;
    r.ink = voice_layer_color(v, theme);
    rows.push_back(r);
  }
  return rows;
}

std::string transpose_label(int8_t n) {
  if (n == 0) return "Transpose\u2026";
  // The amount as the transposition window writes it.
  return fmt::format("Transpose\u2026 ({})", shared::transposition_session::semitones_label(n));
}

std::vector<ViewRow> page_view_rows(const ViewContext& c) {
  std::vector<ViewRow> m;
  // Holds why "Two Pages" cannot be chosen. Following is tested first, so its text wins when the
  // room's gate applies too; the gate counts only while single pages are shown.
  std::optional<std::string> reason;
  if (c.following)
    reason = "Following the presenter's page layout.";
  else if (c.mode_shown == PageViewMode::Single && c.two_page_gate_forbids)
    reason =
        "Two-Page presentation is unavailable because one or more viewers are on a phone or do not support "
        "side-by-side view.";
  // A click on the layout already shown does nothing, and the menu stays open.
  MenuRow single = entry("Single Page", "", !c.following);
  // In Book mode neither layout row is selected.
  single.selected = c.mode_shown == PageViewMode::Single;
  single.stays_open = single.selected;
  m.push_back(vrow(single, single.selected ? ViewAction::None : ViewAction::SinglePage,
                   single.enabled ? "" : reason.value_or("")));
  // While two pages are already shown the gate gives no reason, so this row stays enabled unless
  // following, though its click does nothing.
  MenuRow two = entry("Two Pages", row_keys(c, ViewAction::TwoPages), !c.following && !reason);
  two.selected = c.mode_shown == PageViewMode::TwoPage;
  two.stays_open = two.selected;
  m.push_back(vrow(two, two.selected ? ViewAction::None : ViewAction::TwoPages, two.enabled ? "" : reason.value_or("")));
  // Pairing matters only with two pages side by side, so the entry is disabled in other layouts,
  // yet its tick still shows the flag.
  MenuRow cover = entry("Cover Page Alone", "", c.mode_shown == PageViewMode::TwoPage && !c.following);
  cover.ticked = c.cover_page;
  cover.stays_open = true;
  m.push_back(vrow(cover, ViewAction::CoverPageAlone,
                   cover.enabled ? ""
                   : c.following ? "Following the presenter's page layout."
                                 : "Pairs pages after a lone first page, as in a printed book."));
  return m;
}

std::vector<ViewRow> highlight_bar_rows(const ViewContext& c) {
  MenuRow hl = entry("Highlight Bar Being Played (Experimental)", "", c.reading == ReadingState::Readable);
  // The tick needs a readable score as well as the setting: with highlight_bar on and the notation
  // still being read, the row is disabled and unticked.
  hl.ticked = c.reading == ReadingState::Readable && c.highlight_bar;
  return {vrow(hl, ViewAction::HighlightBar,
               c.reading == ReadingState::NotYet       ? "Reading the score's notation\u2026"
               : c.reading == ReadingState::NoNotation ? "This score has no notation the app can read (a scan, or "
                                                         "no music), so the bar being played cannot be followed."
                                                       : "")};
}

std::vector<ViewRow> transposition_rows(const ViewContext& c) {
  if (!c.transposition_available) return {};
  return {vrow(entry(transpose_label(c.semitones), row_keys(c, ViewAction::Transpose), c.menu.document_open),
               ViewAction::Transpose,
               "Show the score in another key, or for a Bb, Eb or F instrument. The PDF is not changed.")};
}

std::vector<ViewRow> timeline_rows(const ViewContext& c) {
  // An open timeline keeps the entry enabled even with no pages, so it can still be closed.
  MenuRow tl = entry("Rehearsal Timeline Scrubber\u2026", row_keys(c, ViewAction::TimelineScrubber),
                     c.has_pages || c.timeline_open);
  tl.ticked = c.timeline_open;
  return {vrow(tl, ViewAction::TimelineScrubber)};
}

// Every run after the first starts with its own separator, except the tapes' rows, which share a
// group with the pieces around them.
void walk_view_menu(const ViewContext& c, ViewMenuWalk& walk) {
  const MenuContext& mc = c.menu;
  std::vector<ViewRow> m;
  MenuRow zoom_in = entry("Zoom In", row_keys(c, ViewAction::ZoomIn));
  zoom_in.icon = {"", theme::icon_plus};
  m.push_back(vrow(zoom_in, ViewAction::ZoomIn));
  MenuRow zoom_out = entry("Zoom Out", row_keys(c, ViewAction::ZoomOut));
  zoom_out.icon = {"", theme::icon_minus};
  m.push_back(vrow(zoom_out, ViewAction::ZoomOut));
  m.push_back(vrow(entry("Reset Zoom", row_keys(c, ViewAction::ResetZoom)), ViewAction::ResetZoom));
  m.push_back(vseparator());
  walk.rows(m);
  walk.piece(ViewPiece::PageView);

  m = {vseparator()};
  // Cropping needs pages, and either a local document or the host's role in a room; a guest never
  // gets it.
  const bool may_crop = (mc.mode == AppMode::LocalDocument || (mc.in_room() && mc.host)) && c.has_pages;
  m.push_back(vrow(entry("Crop & Rotate Margins\u2026", row_keys(c, ViewAction::CropAndRotate), may_crop),
                   ViewAction::CropAndRotate,
                   may_crop ? "" : "Only the room host can crop and rotate document margins."));
  walk.rows(m);
  walk.piece(ViewPiece::ScoreMap);

  m = {vseparator()};
  static constexpr const char* kSecondary[] = {"Guitar Tools", "Music Tools", "Violin Tools", "Piano Tools",
                                               "My Favorites"};
  for (uint8_t i = 0; i < 5; ++i) {
    MenuRow r = entry(kSecondary[i]);
    // With no secondary toolbar open the optional is empty and equals no index, so nothing is
    // ticked. The same index travels in the row, since all five share one action.
    r.ticked = c.secondary_toolbar == i;
    r.stays_open = true;
    m.push_back(vrow(r, ViewAction::SecondaryToolbar, "", i));
  }
  for (auto [label, on, action] : {std::tuple{"Notation Toolbar", c.notation_toolbar, ViewAction::NotationToolbar},
                                   std::tuple{"Tool Settings", c.tool_settings, ViewAction::ToolSettings},
                                   std::tuple{"Tip Bar", c.tip_bar, ViewAction::TipBar},
                                   std::tuple{"Metronome", c.metronome, ViewAction::Metronome},
                                   std::tuple{"Page Controls", c.page_controls, ViewAction::PageControls}}) {
    MenuRow r = entry(label);
    r.ticked = on;
    r.stays_open = true;
    m.push_back(vrow(r, action));
  }
  m.push_back(vrow(entry("Reset Toolbar Positions"), ViewAction::ResetToolbarPositions,
                   "Put every toolbar back in its usual place."));
  walk.rows(m);
  walk.piece(ViewPiece::HighlightBar);

  walk.rows({vseparator()});
  walk.piece(ViewPiece::ScoreFilters);
  walk.piece(ViewPiece::Fingerings);
  walk.piece(ViewPiece::Transposition);
  // The separator above was sent on its own, so m still holds the toolbar rows and must be
  // emptied, or they would be sent twice.
  m.clear();
  if (c.has_masking_tapes) {
    // While a past moment is shown nobody can change the tapes; otherwise it takes the host in a
    // room, or anyone outside one.
    const bool may_mask = !mc.timeline_past && (!mc.in_room() || mc.host);
    m.push_back(vrow(entry("Peek All", "", may_mask), ViewAction::PeekAll));
    m.push_back(vrow(entry("Mask All", "", may_mask), ViewAction::MaskAll));
  }
  walk.rows(m);
  walk.piece(ViewPiece::VoiceLayers);

  m = {vseparator()};
  MenuRow cp = entry("Comments Panel", row_keys(c, ViewAction::CommentsPanel));
  cp.ticked = c.comments_panel;
  cp.stays_open = true;
  m.push_back(vrow(cp, ViewAction::CommentsPanel));
  MenuRow fs = entry("Fullscreen", row_keys(c, ViewAction::Fullscreen));
  fs.ticked = c.fullscreen;
  m.push_back(vrow(fs, ViewAction::Fullscreen));
  if (mc.in_room()) m.push_back(vrow(entry("Connected Users"), ViewAction::ConnectedUsers));
  walk.rows(m);
}

}  // namespace client::ui::chrome
