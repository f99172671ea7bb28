/*
 * Draws the option rows for the violin tools, one function per row, using the shared toolbar
 * widgets. The harmonic and guide rows edit the values passed by reference and raise their changed
 * flag; the fingerboard row edits scale and colour in place but returns preset and instrument
 * picks, and the stamp row works on its own copy and returns it in a report. The rows keep no
 * state between frames, so the caller has to carry the values over and act on the flags and picks.
 * Small lookup functions turn enum values into labels and depend on the enums' order.
 */
#include "client/src/ui/toolbar/violin_rows.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "client/src/ui/toolbar/instrument_rows.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/dropdown.hpp"
#include "imgui.h"
#include "shared/src/violin_fingerboard/fingerboard_layout.hpp"
#include "shared/src/violin_harmonic/violin_harmonic.hpp"

namespace client::ui::toolbar {

namespace vh = shared::violin_harmonic;

std::string_view touch_label(vh::TouchInterval t) {
  switch (t) {
    case vh::TouchInterval::Octave: return "Touch 8ve";
    case vh::TouchInterval::Fifth: return "Touch 5th";
    case vh::TouchInterval::Fourth: return "Touch 4th";
    case vh::TouchInterval::MajorThird: return "Touch M3";
  }
  // Reached for a value outside the four enumerators, which is then labelled as an octave.
  return "Touch 8ve";
}

std::string string_label(vh::ViolinString s) {
  static constexpr std::array<std::string_view, 4> k = {"G", "D", "A", "E"};
  // The remainder keeps the index inside the four names whatever the value: 5 would give "D".
  return "String: " + std::string(k[static_cast<std::size_t>(s) % 4]);
}

theme::Color32 pitch_name_colour(std::optional<theme::AppTheme> th) {
  // One colour per theme in theme_index order; a caller without a theme gets the SonataGold entry.
  static constexpr theme::Color32 k[] = {theme::rgb(0xf5, 0xe1, 0xb4), theme::rgb(0x12, 0x12, 0x14),
                                         theme::rgb(0x1c, 0x15, 0x0d), theme::rgb(0x1c, 0x15, 0x0d),
                                         theme::rgb(0x0e, 0x1a, 0x2a)};
  return k[theme::theme_index(th.value_or(theme::AppTheme::SonataGold))];
}

void step_stopped_pitch(HarmonicCopy& c, int direction) {
  // The flag is raised without comparing old and new pitch, so callers see a change even when the
  // step had no room to move.
  c.style.stopped_pitch = vh::Pitch::stepped(c.style.stopped_pitch, direction);
  c.changed = true;
}

void show_violin_harmonic_row(ui::toolbar::Row& row, HarmonicCopy& c, theme::AppTheme th) {
  row.set_item_spacing(3, 0);
  // Read before the clicks, so both segments are painted from the same state in the frame of a
  // switch; the new choice lights up in the next frame. Clicking the segment that is already lit
  // also counts as a change.
  const bool natural = c.style.harmonic_type == vh::HarmonicType::Natural;
  if (ui::toolbar::draw_segment(row, "Natural", natural).clicked) {
    c.style.harmonic_type = vh::HarmonicType::Natural;
    c.changed = true;
  }
  if (ui::toolbar::draw_segment(row, "Artificial", !natural).clicked) {
    c.style.harmonic_type = vh::HarmonicType::Artificial;
    c.changed = true;
  }
  row.space(4);
  ui::toolbar::draw_separator(row);
  // Drawn as selected at all times because it shows a current value that a click moves on, not an
  // on and off state.
  if (ui::toolbar::draw_segment(row, touch_label(c.style.touch_interval), true)
          .fancy_tooltip("Where the finger touches, above the stopped note: click for the next")
          .clicked) {
    c.style.touch_interval = vh::next(c.style.touch_interval);
    c.changed = true;
  }
  row.space(4);
  // The type as it stands after this frame's clicks, so a switch shows its controls at once.
  if (c.style.harmonic_type == vh::HarmonicType::Natural) {
    if (ui::toolbar::draw_segment(row, string_label(c.style.string), false)
            .fancy_tooltip("The open string: click for the next")
            .clicked) {
      c.style.string = vh::next(c.style.string);
      c.changed = true;
    }
  } else {
    ui::toolbar::draw_caption(row, "Note:");
    if (ui::toolbar::draw_segment(row, "‹", false).fancy_tooltip("A semitone down").clicked) step_stopped_pitch(c, -1);
    // The name is read after the down arrow has been handled, so a step down shows at once, while
    // a step up shows in the next frame. It is measured at size 11, the same as the label below,
    // so that the space the row sets aside fits the text drawn.
    const theme::Vec2 name = theme::measure_text(vh::Pitch::name(c.style.stopped_pitch), 11);
    row.place(name.x, name.y);
    theme::label({vh::Pitch::name(c.style.stopped_pitch), 11, pitch_name_colour(th), theme::Family::Proportional,
                  false, true});
    if (ui::toolbar::draw_segment(row, "›", false).fancy_tooltip("A semitone up").clicked) step_stopped_pitch(c, +1);
  }
  row.space(4);
  if (ui::toolbar::draw_segment(row, "Sounding pitch", c.style.show_sounding_pitch)
          .fancy_tooltip("A small badge naming the pitch that actually sounds")
          .clicked) {
    c.style.show_sounding_pitch = !c.style.show_sounding_pitch;
    c.changed = true;
  }
  row.space(4);
  ui::toolbar::draw_separator(row);
  // The |= evaluates its right side even when the flag is already set. With || the palette would
  // not be drawn in a frame where an earlier control had changed.
  c.changed |= palette_and_picker(row, pen_palette(), "violin_harmonic_any_colour", c.color);
}

std::string_view preset_entry(FingerboardPreset p) {
  // Indexed directly by the enum value, so the order must match FingerboardPreset, and
  // preset_button below needs the same order for its shorter names.
  static constexpr std::array<std::string_view, 6> k = {"1st Pos · High 2", "1st Pos · Low 2", "1st Pos · Low 1",
                                                        "1st Pos · High 3", "3rd Pos",         "5th Pos"};
  return k[static_cast<std::size_t>(p)];
}
std::string_view preset_button(FingerboardPreset p) {
  static constexpr std::array<std::string_view, 6> k = {"1st Hi 2", "1st Lo 2", "1st Lo 1",
                                                        "1st Hi 3", "3rd Pos",  "5th Pos"};
  return k[static_cast<std::size_t>(p)];
}
std::string_view instrument_name(BowedInstrument i) {
  static constexpr std::array<std::string_view, 3> k = {"Violin", "Viola", "Cello"};
  return k[static_cast<std::size_t>(i)];
}
std::string instrument_entry(BowedInstrument i) {
  static constexpr std::array<std::string_view, 3> strings = {"G D A E", "C G D A", "C G D A"};
  return fmt::format("{} ({})", instrument_name(i), strings[static_cast<std::size_t>(i)]);
}

FingerboardOutputs show_violin_fingerboard_row(ui::toolbar::Row& row, FingerboardArmed& a, bool editor_open,
                                               bool diagram_in_hand) {
  FingerboardOutputs out;
  row.set_item_spacing(3, 0);
  // The segment is disabled while the editor is open or no diagram is in hand, but it is still
  // drawn, so the row keeps its width; the open editor shows as the lit state.
  ImGui::BeginDisabled(editor_open || !diagram_in_hand);
  out.edit_grid =
      ui::toolbar::draw_segment(row, "Edit Grid ⏷", editor_open)
          .fancy_tooltip("Open the grid over the diagram: tap a cell for a finger, beside two for a bracket")
          .clicked;
  ImGui::EndDisabled();
  row.space(4);
  std::vector<ui::toolbar::OptionEntry<FingerboardPreset>> presets;
  // The count has to match the number of presets and of names in preset_entry and preset_button;
  // the same holds for the three instruments below.
  for (int i = 0; i < 6; ++i) {
    const auto p = static_cast<FingerboardPreset>(i);
    presets.push_back({std::string(preset_entry(p)), p == a.preset, p});
  }
  out.preset_pick = ui::toolbar::segment_dropdown_tip<FingerboardPreset>(
      row, "violin_fingerboard_presets", "Preset: " + std::string(preset_button(a.preset)) + " ⏷", false,
      std::nullopt, std::move(presets));
  row.space(4);
  std::vector<ui::toolbar::OptionEntry<BowedInstrument>> instruments;
  for (int i = 0; i < 3; ++i) {
    const auto b = static_cast<BowedInstrument>(i);
    instruments.push_back({instrument_entry(b), b == a.instrument, b});
  }
  out.instrument_pick = ui::toolbar::segment_dropdown_tip<BowedInstrument>(
      row, "violin_fingerboard_instrument", std::string(instrument_name(a.instrument)) + " ⏷", false, std::nullopt,
      std::move(instruments));
  row.space(4);
  if (ui::toolbar::draw_segment(row, "Scale: " + shared::violin_fingerboard::scale_label(a.scale), false)
          .fancy_tooltip("Click for the next size")
          .clicked) {
    // Scale is changed in the armed values straight away, unlike the preset and instrument, which
    // stay as they are here and travel back as picks.
    a.scale = shared::violin_fingerboard::next_scale(a.scale);
    out.style_changed = true;
  }
  row.space(4);
  ui::toolbar::draw_separator(row);
  out.style_changed |= palette_and_picker(row, pen_palette(), "violin_fingerboard_any_colour", a.color);
  return out;
}

}  // namespace client::ui::toolbar

namespace client::ui::toolbar {

namespace vg = shared::violin_guide;
namespace vs = shared::violin_stamp;

void show_violin_guide_row(ui::toolbar::Row& row, shared::violin_guide::ViolinGuideKind kind, ViolinGuideValues& v) {
  row.set_item_spacing(3, 0);
  // Any kind other than BowRuler gets the shift controls. Just one of the two calls runs, and it
  // runs whatever the flag already holds.
  v.changed |= kind == shared::violin_guide::ViolinGuideKind::BowRuler ? ui::toolbar::ruler_controls(row, v.style)
                                                 : ui::toolbar::shift_controls(row, v.style);
  row.space(4);
  ui::toolbar::draw_separator(row);
  v.changed |= palette_and_picker(row, pen_palette(), "violin_guide_any_colour", v.color);
  row.spacing = 4;
  row.space(6);
  v.changed |= ui::toolbar::draw_slider_sized(row, "Weight", v.width, {0.5f, 6.0f}, 76);
}

std::vector<ViolinSymbol> family_symbols(ViolinStampFamily f) {
  // Half-open ranges of ViolinSymbol values per family: 5, 8, 8 and 6 symbols, 27 in all. The
  // second family, for example, yields values 5 to 12. A symbol inserted into the enum shifts the
  // ranges after it, so this table must be changed along with it.
  static constexpr std::array<std::pair<int, int>, 4> kRanges = {{{0, 5}, {5, 13}, {13, 21}, {21, 27}}};
  const auto [lo, hi] = kRanges[static_cast<std::size_t>(f)];
  std::vector<ViolinSymbol> out;
  for (int i = lo; i < hi; ++i) out.push_back(static_cast<ViolinSymbol>(i));
  return out;
}

std::string_view symbol_tooltip(ViolinSymbol s) {
  return s == ViolinSymbol::HalfPosition ? "½ Pos." : vs::chip_label(s);
}

ViolinStampReport show_violin_stamp_row(ui::toolbar::Row& row, ViolinStampFamily family, ViolinSymbol shown,
                                        StampValues armed) {
  ViolinStampReport r;
  row.set_item_spacing(3, 0);
  // The lit segment follows `shown`, not the click, so a pick appears lit once the caller passes
  // it back.
  for (ViolinSymbol s : family_symbols(family))
    if (ui::toolbar::draw_segment(row, vs::chip_label(s), s == shown).fancy_tooltip(symbol_tooltip(s)).clicked)
      r.symbol_picked = s;
  row.space(4);
  ui::toolbar::draw_separator(row);
  r.style.changed = palette_and_picker(row, pen_palette(), "violin_stamp_any_colour", armed.color);
  row.spacing = 4;
  row.space(6);
  r.style.changed |= ui::toolbar::draw_slider_sized(row, "Size", armed.size, {10, 120}, 76);
  // Copied last, after the palette and the slider have had their chance to edit `armed`; taken
  // earlier, the report would carry the old values next to a raised flag.
  r.style.values = armed;
  return r;
}

void arm_violin_symbol(std::array<ViolinSymbol, 4>& armed, ViolinSymbol picked) {
  // The slot is found from the picked symbol itself, so the caller need not pass the family, and
  // the other three slots keep their symbols.
  armed[static_cast<std::size_t>(vs::family(picked))] = picked;
}

}  // namespace client::ui::toolbar
