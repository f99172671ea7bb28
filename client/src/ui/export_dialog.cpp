/*
 * Decides whether a PDF export needs a dialog, draws that dialog once a frame and turns its
 * checkboxes into a choice. The counts given at opening fix which sections appear, and the
 * checkboxes write straight into the same state between frames. Audio codes are reported through
 * the returned choice, while the tape setting stays in the state and is read separately with
 * prints_tape.
 */
#include "client/src/ui/export_dialog.hpp"

#include <algorithm>
#include <span>
#include <string>
#include <fmt/format.h>

#include "client/src/frame/keyboard_owner.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/toolkit_bridge.hpp"
#include "client/src/ui/dialog_kit.hpp"
#include "client/src/theme/controls.hpp"
#include "imgui.h"

namespace client::ui::export_dialog {

std::optional<PdfExportDialogState> open_pdf_export(uint64_t audio, uint64_t tape) {
  if (audio == 0 && tape == 0) return std::nullopt;
  // Codes start ticked when there is audio, tape always starts unticked: 2 audio and 0 tapes give
  // {2, 0, 1, true, false}.
  return PdfExportDialogState{audio, tape, static_cast<uint8_t>(audio > 0 ? 1 : 0), audio > 0, false};
}

bool shows_tape_section(const PdfExportDialogState& s) { return s.tape_count != 0; }
bool shows_audio_section(const PdfExportDialogState& s) { return s.audio_section == 1; }

std::string tape_explanation(uint64_t n) {
  const std::string count = n == 1 ? std::string("1 tape") : fmt::format("{} tapes", n);
  return count +
         " on this score. Left off, the score prints clean; turn it on for a practice copy with the tape in place.";
}

std::string audio_explanation(uint64_t n) {
  const std::string count = n == 1 ? std::string("1 audio demo") : fmt::format("{} audio demos", n);
  return count +
         " on this score. Anyone who scans a code hears it, without signing in. Pages with a code get a slightly wider "
         "margin.";
}

PdfExportChoice export_choice(const PdfExportDialogState& s) {
  // The section must be shown as well as the box ticked, so a leftover include_qr cannot ask for
  // codes on a score without audio.
  return s.audio_section == 1 && s.include_qr ? PdfExportChoice::ExportWithAudioQr : PdfExportChoice::Export;
}

bool prints_tape(const PdfExportDialogState& s) { return s.tape_count != 0 && s.include_tape; }

}  // namespace client::ui::export_dialog

namespace client::ui::export_dialog {

using dialog_kit::fit;
using dialog_kit::gap;
using dialog_kit::kGrey;
using dialog_kit::title_row;

std::optional<PdfExportChoice> render(PdfExportDialogState& s) {
  theme::shield("export_dialog_shield");
  // Escape leaves before the window is begun, so this path has no end_modal to match.
  if (frame::escape_for("Export PDF")) return PdfExportChoice::Cancel;
  std::optional<PdfExportChoice> choice;
  // The content is 400 points wide, inside the modal frame's margins.
  const theme::WindowFrame frame = theme::modal_frame_for(theme::active_theme());
  if (!theme::begin_modal_window("export_dialog", {400 + frame.margin_left + frame.margin_right, 0})) return choice;
  const theme::Tokens tk = theme::tokens();
  // The choice is only recorded here, because the rest of the window must still be drawn and
  // end_modal reached.
  if (title_row("Export to PDF")) choice = PdfExportChoice::Cancel;
  gap(16);
  theme::rule();
  gap(16);
  if (shows_tape_section(s)) {
    theme::section_eyebrow("MASKING TAPE");
    gap(8);
    theme::fancy_checkbox(s.include_tape, {"Include masking tape", 13, tk.text});
    gap(4);
    theme::label({tape_explanation(s.tape_count), 12, kGrey}, fit(400));
    // Separates the two sections, so it is added only when the audio section follows.
    if (shows_audio_section(s)) gap(16);
  }
  if (shows_audio_section(s)) {
    theme::section_eyebrow("AUDIO");
    gap(8);
    theme::fancy_checkbox(s.include_qr, {"Include audio QR codes in the margins", 13, tk.text});
    gap(4);
    theme::label({audio_explanation(s.audio_count), 12, kGrey}, fit(400));
  }
  gap(24);
  // The 8 is the space between the buttons and must match the SameLine below, or the row no longer
  // ends at the right edge.
  dialog_kit::row_from_right(theme::secondary_compact_width("Cancel") + 8 + theme::primary_large_width("Export"));
  if (theme::secondary_compact("Cancel").clicked) choice = PdfExportChoice::Cancel;
  ImGui::SameLine(0, 8);
  if (theme::primary_large("Export").clicked) choice = export_choice(s);
  theme::end_modal();
  return choice;
}

}  // namespace client::ui::export_dialog
