/*
 * Draws the hairpin options and carries one frame's edits into the settings and the document.
 * show_hairpin_row writes its edits straight into the armed values, except the kind, which it only
 * reports, so apply_hairpin_result has to run afterwards on the same armed values. That second
 * step saves first and rewrites a hairpin second, so a rewrite the guard refuses still leaves the
 * new values armed and saved.
 */
#include "client/src/ui/toolbar/hairpin_guide_options.hpp"

#include "client/src/ui/toolbar/rows.hpp"
#include "client/src/theme/style.hpp"
#include "imgui.h"

namespace client::ui::toolbar {

namespace hg = shared::hairpin_guide;

HairpinRowResult show_hairpin_row(ui::toolbar::Row& row, HairpinArmed& a, hg::HairpinKind shown_kind) {
  HairpinRowResult r;
  // 3 points between controls and none between lines.
  row.set_item_spacing(3, 0);
  struct Kind {
    hg::HairpinKind kind;
    std::string_view label, tip;
  };
  static constexpr std::array<Kind, 3> kKinds = {{
      {hg::HairpinKind::Crescendo, "< Crescendo", "Closed at the start of the drag, open at its end"},
      {hg::HairpinKind::Decrescendo, "> Decrescendo", "Open at the start of the drag, closed at its end"},
      {hg::HairpinKind::Arrow, "Arrow", "A line with a head at the end of the drag"},
  }};
  // Clicking the segment that is already lit still reports a pick.
  for (const Kind& k : kKinds)
    if (ui::toolbar::draw_segment(row, k.label, shown_kind == k.kind).fancy_tooltip(k.tip).clicked)
      r.kind_picked = k.kind;
  row.space(4);
  if (ui::toolbar::draw_segment(row, "Dashed", a.dashed).fancy_tooltip("Draw the line dashed").clicked) {
    a.dashed = !a.dashed;
    r.changed = true;
  }
  row.space(4);
  draw_separator(row);
  if (auto c = pen_swatches(row, a.color)) {
    a.color = *c;
    r.changed = true;
  }
  row.spacing = 4;
  row.place(theme::kColorButtonSize.x, theme::kColorButtonSize.y);
  // The armed colour is converted back only when the picker reports a change, so an untouched
  // colour never makes the round trip.
  theme::Color32 drawing = ui::toolbar::drawing_from_bytes(to_bytes(a.color));
  if (theme::color_picker_button("hairpin_guide_any_colour", drawing, theme::AlphaMode::Editable)) {
    a.color = to_rgba(ui::toolbar::bytes_from_drawing(drawing));
    r.changed = true;
  }
  row.space(6);
  r.changed |= ui::toolbar::draw_slider_sized(row, "Weight", a.width, {1.0f, 8.0f}, 44);
  // The arrow gets no aperture slider, but the armed aperture keeps its value for the other kinds.
  if (shown_kind != hg::HairpinKind::Arrow)
    r.changed |= ui::toolbar::draw_slider_sized(row, "Aperture", a.aperture, {6.0f, 32.0f}, 44);
  return r;
}

namespace {
// Clamps the armed values before copying them, so the settings and the rewrite that follows hold
// the same numbers.
void save_hairpin_keys(HairpinArmed& a, history::HistoryManager& history) {
  a.width = hg::clamp_width(a.width);
  a.aperture = hg::clamp_aperture(a.aperture);
  history::HistoryConfig& c = history.config;
  c.last_hairpin_guide_kind = a.kind;
  c.last_hairpin_guide_style = hg::HairpinStyle{a.dashed};
  c.last_hairpin_guide_color = a.color;
  c.last_hairpin_guide_width = a.width;
  c.last_hairpin_guide_aperture = a.aperture;
  history.save();
}
}  // namespace

bool apply_hairpin_result(HairpinArmed& a, const HairpinRowResult& r, HairpinTarget& target,
                          std::optional<tools::SelectedItem>& last_placed, history::HistoryManager& history,
                          const MarkGuard& guard, const std::function<void(const hg::HairpinGuideData&)>& write) {
  bool changed = false;
  if (r.kind_picked) {
    a.kind = *r.kind_picked;
    last_placed.reset();
    target.last_placed.reset();
    save_hairpin_keys(a, history);
    if (target.selected) {
      hg::HairpinGuideData updated = *target.selected;
      updated.kind = a.kind;
      if (rewrite_mark(guard, *target.selected, updated, write)) {
        // The block below starts from this copy; left stale, it would write the old kind back.
        target.selected = updated;
        changed = true;
      }
    }
  }
  if (r.changed) {
    save_hairpin_keys(a, history);
    // A reference, so the assignment after a successful write updates whichever member was chosen.
    // The selected hairpin wins over the last placed one.
    auto& in_hand = target.selected ? target.selected : target.last_placed;
    if (in_hand) {
      hg::HairpinGuideData updated = *in_hand;
      updated.style = hg::HairpinStyle{a.dashed};
      updated.color = a.color;
      updated.width = a.width;
      updated.aperture = a.aperture;
      if (rewrite_mark(guard, *in_hand, updated, write)) {
        in_hand = updated;
        changed = true;
      }
    }
  }
  return changed;
}

}  // namespace client::ui::toolbar
