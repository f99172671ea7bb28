// The toolbox window picture's scene: the strip's content and every tool's row below it, one row
// a line.
#include "client/tests/toolbox_screens_scene.hpp"

#include "client/src/ui/toolbar/widgets.hpp"
#include "client/src/ui/toolbar/audition_options.hpp"
#include "client/src/ui/toolbar/basic_rows.hpp"
#include "client/src/ui/toolbar/chords_options.hpp"
#include "client/src/ui/toolbar/hairpin_guide_options.hpp"
#include "client/src/ui/toolbar/piano_guide_options.hpp"
#include "client/src/ui/toolbar/piano_interactive_options.hpp"
#include "client/src/ui/toolbar/masking_tape_options.hpp"
#include "client/src/ui/toolbar/piano_stamp_options.hpp"
#include "client/src/ui/toolbar/staff_options.hpp"
#include "client/src/ui/toolbar/toolbox_gui.hpp"
#include "client/src/ui/toolbar/violin_rows.hpp"
#include "imgui.h"

namespace toolbox_screens {

using namespace client::ui::toolbar;
using client::ui::chrome::Rect;
using client::theme::AppTheme;

namespace {

// One row a line, 36 points apart, below the strip.
template <class F>
void line(int index, F&& body) {
  // Row 0 starts at y = 40 and row 15, the last one drawn below, at 40 + 36 × 15 = 580, within the
  // window height of 640. A seventeenth row would start at 616 and have only 24 points left, so
  // the height would have to grow with it.
  ImGui::SetCursorScreenPos({10.0f, 40.0f + 36.0f * float(index)});
  client::ui::toolbar::Row row;
  body(row);
}

}  // namespace

// Builds one complete window per call, from begin_frame to End. The calls below fix the vertical
// order, so a row added in the middle moves all rows after it and changes the pictures in every
// theme.
void draw_scene(ImGuiContext* gui, StripState& strip, AppTheme th) {
  // Puts the pointer far outside the window before the frame begins, so that no control is drawn
  // hovered and the pictures do not depend on where the mouse is.
  ImGui::GetIO().MousePos = ImVec2(-1000, -1000);
  client::ui::chrome::begin_frame(gui);
  // Position and size apply to the next Begin, so both must be set before it.
  ImGui::SetNextWindowPos({0, 0});
  ImGui::SetNextWindowSize({float(kWidth), float(kHeight)});
  ImGui::Begin("toolbox_screens", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground);
  // Writes to the caller's strip state, which is kept between calls; the input below only points
  // to it. Setting the theme on each call keeps the strip in step with the rows.
  strip.theme = th;
  StripInput in;
  in.state = &strip;
  in.menus.menu.mode = client::ui::chrome::AppMode::LocalDocument;
  in.menus.menu.document_open = true;
  show_toolbox_content(gui, in, Rect{{10, 3}, {float(kWidth) - 10, 23}}, th);
  int n = 0;
  InkValues ink;
  ink.color = {0x1c, 0x42, 0x96, 255};
  // The counter goes up as each row is drawn, so rows can be added or moved without renumbering.
  line(n++, [&](auto& row) { show_ink_row(row, client::tools::ToolType::Pen, ink); });
  line(n++, [&](auto& row) { show_stamp_row(row, client::tools::ToolType::ZorvStamp, {{0xc4, 0x28, 0x28, 255}, 30}); });
  line(n++, [&](auto& row) { show_fretboard_row(row, {}); });
  line(n++, [&](auto& row) { show_piano_mark_row(row, true, 3, {{0xc8, 0x78, 0x00, 255}, 24}); });
  line(n++, [&](auto& row) { show_piano_keyboard_row(row, {}, false, true); });
  HarmonicCopy harmonic;
  line(n++, [&](auto& row) { show_violin_harmonic_row(row, harmonic, th); });
  FingerboardArmed board;
  line(n++, [&](auto& row) { show_violin_fingerboard_row(row, board, false, true); });
  StaffShown staff;
  line(n++, [&](auto& row) { show_staff_row(row, staff); });
  ChordRowValues chord;
  chord.chord_label = "Cmaj7";
  line(n++, [&](auto& row) { show_chords_row(row, chord); });
  AuditionValues audition;
  audition.can_play = true;
  line(n++, [&](auto& row) { show_audition_row(row, audition, th); });
  PianoGuideValues guide;
  line(n++, [&](auto& row) { show_piano_guide_row(row, shared::piano_guide::PianoGuideKind::PedalLine, guide); });
  line(n++, [&](auto& row) { show_piano_stamp_row(row, false, true, {0x1b, 0x8a, 0x3a, 255}, {}); });
  TapeControls tape;
  shared::masking_tape::HoldToPeek hold;
  // A hidden playback is supplied so that the play controls appear in the picture; without one the
  // row ends after the shared tape controls.
  line(n++, [&](auto& row) {
    show_masking_tape_row(row, tape, true, hold, 0, HiddenPlayback{"t", false, PlaybackInstrument::Piano},
                          PlayNotesLimit::Full, shared::score_audio::choice::Auto{});
  });
  ViolinGuideValues violin_guide;
  line(n++, [&](auto& row) { show_violin_guide_row(row, shared::violin_guide::ViolinGuideKind::BowRuler, violin_guide); });
  line(n++, [&](auto& row) {
    show_violin_stamp_row(row, ViolinStampFamily::Bow, ViolinSymbol::UpBow, {{0x3a, 0x3a, 0x3c, 255}, 20});
  });
  HairpinArmed hairpin;
  line(n++, [&](auto& row) { show_hairpin_row(row, hairpin, hairpin.kind); });
  ImGui::End();
}

}  // namespace toolbox_screens
