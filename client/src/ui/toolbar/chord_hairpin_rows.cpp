#include "client/src/ui/toolbar/chord_hairpin_rows.hpp"

#include <array>

#include "client/src/ui/toolbar/rows.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/dropdown.hpp"
#include "imgui.h"

namespace client::ui::toolbar {

namespace cs = shared::chord_symbol;
namespace hg = shared::hairpin_guide;

namespace {

void divider(ui::toolbar::Row& row) { ui::toolbar::draw_separator(row); }

// The five pen colours as swatches; the picked one, when clicked.
std::optional<Rgba> swatches(ui::toolbar::Row& row, const Rgba& shown) {
  std::optional<Rgba> out;
  const float spacing = row.spacing;
  row.spacing = 4;
  for (const auto& e : pen_palette())
    if (ui::toolbar::draw_swatch(row, e.color, to_bytes(shown) == e.color).fancy_tooltip(e.name).clicked)
      out = to_rgba(e.color);
  row.spacing = spacing;
  return out;
}

}  // namespace

uint8_t chord_size_index(float size) { return static_cast<uint8_t>(cs::nearest(size)); }

std::string chord_play_tooltip(bool room_host, AuditionAudience audience) {
  if (room_host && audience != AuditionAudience::JustMe) return "Hear this chord, played to the room";
  return "Hear this chord. Only you hear it.";
}

ChordRowReport show_chords_row(ui::toolbar::Row& row, const ChordRowValues& v) {
  ChordRowReport r;
  row.spacing = 3;
  // The tool's badge, lit while the row shows a selected stamp.
  ui::toolbar::draw_badge(row, "C\u2077 Chords", ui::toolbar::row_accent(theme::active_theme()), v.stamp_selected);
  divider(row);
  r.builder = ui::toolbar::draw_segment(row, v.chord_label + " ⏷", v.builder_open)
                  .fancy_tooltip(v.stamp_selected ? "Edit this chord in the builder"
                                                  : "Build the chord the next click stamps")
                  .clicked;
  row.space(4);
  struct Quick {
    std::string_view label, tip;
  };
  static constexpr std::array<Quick, 7> kQuick = {{
      {"Maj", "Major triad on this root"},
      {"Min", "Minor triad on this root"},
      {"Triad", "Keep the quality, drop the 7th and extensions"},
      {"Dim", "Diminished triad on this root"},
      {"Dom7", "Dominant seventh on this root"},
      {"7th", "Add the 7th that fits this quality (maj7, m7, dim7, 7sus4)"},
      {"Phryg", "Minor triad tagged Phrygian (sounds its ♭2)"},
  }};
  for (std::size_t i = 0; i < kQuick.size(); ++i)
    if (ui::toolbar::draw_segment(row, kQuick[i].label, false).fancy_tooltip(kQuick[i].tip).clicked)
      r.quick = static_cast<cs::QuickChord>(i);
  divider(row);
  if (ui::toolbar::draw_segment(row, "maj7", v.style == cs::NotationStyle::Standard)
          .fancy_tooltip("Standard spelling: Cmaj7, Dm7, Bm7♭5, Cdim")
          .clicked)
    r.style = cs::NotationStyle::Standard;
  if (ui::toolbar::draw_segment(row, "Δ7", v.style == cs::NotationStyle::Symbolic)
          .fancy_tooltip("Symbols: CΔ7, D-7, Bø7, C°")
          .clicked)
    r.style = cs::NotationStyle::Symbolic;
  row.space(4);
  static constexpr std::array<Quick, 3> kSizes = {
      {{"S", "Compact chord symbols"}, {"M", "Standard size"}, {"L", "Prominent chord symbols"}}};
  const uint8_t shown = chord_size_index(v.size);
  for (uint8_t i = 0; i < 3; ++i)
    if (ui::toolbar::draw_segment(row, kSizes[i].label, shown == i).fancy_tooltip(kSizes[i].tip).clicked)
      r.size_index = i;
  divider(row);
  r.color = swatches(row, v.color);
  row.spacing = 4;
  if (v.stamp_selected) {
    divider(row);
    r.play = ui::toolbar::draw_segment(row, v.playing ? "■ Stop" : "▶ Play", v.playing)
                 .fancy_tooltip(chord_play_tooltip(v.room_host, v.audience))
                 .clicked;
    if (v.room_host) {
      static constexpr std::array<std::string_view, 3> kLines = {"Only you hear the chord",
                                                                 "The room hears the chord; this device stays silent",
                                                                 "The room and you hear the chord"};
      std::vector<ui::toolbar::OptionEntry<AuditionAudience>> entries;
      for (AuditionAudience a : {AuditionAudience::JustMe, AuditionAudience::Room, AuditionAudience::Both})
        entries.push_back({std::string(audience_label(a)), a == v.audience, a});
      r.audience = ui::toolbar::segment_dropdown_tip<AuditionAudience>(
          row, "chords_audience", std::string(audience_label(v.audience)) + " ⏷", false,
          std::string(kLines[static_cast<std::size_t>(v.audience)]), std::move(entries));
    }
  }
  return r;
}

HairpinRowResult show_hairpin_row(ui::toolbar::Row& row, HairpinArmed& a, hg::HairpinKind shown_kind) {
  HairpinRowResult r;
  // 3 points between controls and none between lines.
  row.spacing = 3;
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(3, 0));
  struct Kind {
    hg::HairpinKind kind;
    std::string_view label, tip;
  };
  static constexpr std::array<Kind, 3> kKinds = {{
      {hg::HairpinKind::Crescendo, "< Crescendo", "Closed at the start of the drag, open at its end"},
      {hg::HairpinKind::Decrescendo, "> Decrescendo", "Open at the start of the drag, closed at its end"},
      {hg::HairpinKind::Arrow, "Arrow", "A line with a head at the end of the drag"},
  }};
  for (const Kind& k : kKinds)
    if (ui::toolbar::draw_segment(row, k.label, shown_kind == k.kind).fancy_tooltip(k.tip).clicked)
      r.kind_picked = k.kind;
  row.space(4);
  if (ui::toolbar::draw_segment(row, "Dashed", a.dashed).fancy_tooltip("Draw the line dashed").clicked) {
    a.dashed = !a.dashed;
    r.changed = true;
  }
  row.space(4);
  divider(row);
  if (auto c = swatches(row, a.color)) {
    a.color = *c;
    r.changed = true;
  }
  row.spacing = 4;
  row.place(theme::kColorButtonSize.x, theme::kColorButtonSize.y);
  theme::Color32 drawing = ui::toolbar::drawing_from_bytes(to_bytes(a.color));
  if (theme::color_picker_button("hairpin_guide_any_colour", drawing, theme::AlphaMode::Editable)) {
    a.color = to_rgba(ui::toolbar::bytes_from_drawing(drawing));
    r.changed = true;
  }
  row.space(6);
  r.changed |= ui::toolbar::draw_slider_sized(row, "Weight", a.width, 1.0f, 8.0f, 44);
  if (shown_kind != hg::HairpinKind::Arrow)
    r.changed |= ui::toolbar::draw_slider_sized(row, "Aperture", a.aperture, 6.0f, 32.0f, 44);
  ImGui::PopStyleVar();
  return r;
}

namespace {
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
        target.selected = updated;
        changed = true;
      }
    }
  }
  if (r.changed) {
    save_hairpin_keys(a, history);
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
