#pragma once
// The violin harmonic and violin fingerboard rows: their controls edit a working copy of the
// armed values and report what changed or was picked; the options bar applies the report.
#include <cstdint>
#include <optional>
#include <string>

#include "client/src/ui/toolbar/widgets.hpp"
#include "client/src/ui/toolbar/basic_rows.hpp"
#include "shared/src/violin_fingerboard/fingerboard_options.hpp"
#include "shared/src/violin_harmonic/harmonic_style.hpp"

namespace client::ui::toolbar {

// ---------------------------------------------------------------------------------------------
// Violin harmonic row.

struct HarmonicCopy {
  shared::violin_harmonic::HarmonicStyle style;
  Rgba color{0, 0, 0, 255};
  bool changed = false;
};
std::string_view touch_label(shared::violin_harmonic::TouchInterval t);  // "Touch 8ve", ...
std::string string_label(shared::violin_harmonic::ViolinString s);      // "String: G", ...
// The colour of the stopped pitch's name.
theme::Color32 pitch_name_colour(std::optional<theme::AppTheme> theme);
// A semitone down (-1) or up (+1), within 55..96; a step at the edge keeps the pitch and still
// counts as a change.
void step_stopped_pitch(HarmonicCopy& copy, int direction);

void show_violin_harmonic_row(ui::toolbar::Row& row, HarmonicCopy& copy, theme::AppTheme theme);

// ---------------------------------------------------------------------------------------------
// Violin fingerboard row.

using shared::violin_fingerboard::BowedInstrument;
using shared::violin_fingerboard::FingerboardPreset;

std::string_view preset_entry(FingerboardPreset p);   // "1st Pos · High 2"
std::string_view preset_button(FingerboardPreset p);  // "1st Hi 2"
std::string instrument_entry(BowedInstrument i);      // "Violin (G D A E)"
std::string_view instrument_name(BowedInstrument i);

struct FingerboardArmed {
  float scale = 1.0f;
  Rgba color{58, 58, 60, 255};
  BowedInstrument instrument = BowedInstrument::Violin;
  FingerboardPreset preset = FingerboardPreset::FirstHigh2;
};
struct FingerboardOutputs {
  std::optional<FingerboardPreset> preset_pick;
  std::optional<BowedInstrument> instrument_pick;
  bool style_changed = false;
  bool edit_grid = false;
};
// Edits the armed scale and colour in place; picks go to the outputs.
FingerboardOutputs show_violin_fingerboard_row(ui::toolbar::Row& row, FingerboardArmed& armed, bool editor_open,
                                               bool diagram_in_hand);

}  // namespace client::ui::toolbar

#include "shared/src/violin_guide/violin_guide.hpp"
#include "shared/src/violin_stamp/violin_stamp.hpp"

namespace client::ui::toolbar {

// ---------------------------------------------------------------------------------------------
// Violin guide row (shift lines and bow rulers).

struct ViolinGuideValues {
  shared::violin_guide::ViolinGuideStyle style;
  Rgba color{58, 58, 60, 255};
  float width = 1.5f;
  bool changed = false;
};
// The kind's own controls are the options bar's `ruler_controls` and `shift_controls`.
void show_violin_guide_row(ui::toolbar::Row& row, shared::violin_guide::ViolinGuideKind kind, ViolinGuideValues& v);

// ---------------------------------------------------------------------------------------------
// Violin stamp row.

using shared::violin_stamp::ViolinStampFamily;
using shared::violin_stamp::ViolinSymbol;
// The symbols of a family in segment order.
std::vector<ViolinSymbol> family_symbols(ViolinStampFamily f);
std::string_view symbol_tooltip(ViolinSymbol s);  // the chip label, "½ Pos." for the half position
struct ViolinStampReport {
  std::optional<ViolinSymbol> symbol_picked;
  StampReport style;
};
ViolinStampReport show_violin_stamp_row(ui::toolbar::Row& row, ViolinStampFamily family, ViolinSymbol shown,
                                        StampValues armed);
// A pick arms the symbol of its own family only.
void arm_violin_symbol(std::array<ViolinSymbol, 4>& armed, ViolinSymbol picked);

}  // namespace client::ui::toolbar
