/*
 * Decides whether the PDF export dialog opens, which sections it shows and what its switches mean
 * for the export. open_pdf_export builds the starting state from the two counts, and the other
 * functions only read that state. The audio and tape outcomes are separate: export_choice does not
 * report the tape, so a caller must also ask prints_tape.
 */
#include "client/src/chrome/pdf_export_dialog.hpp"

#include <fmt/format.h>

namespace client::chrome {

std::optional<PdfExportDialogState> open_pdf_export(uint64_t audio, uint64_t tape) {
  // With neither audio nor tape there is nothing to ask, so no dialog state is made. Audio 0 and
  // tape 3 start as {0, 3, 0, false, false}.
  if (audio == 0 && tape == 0) return std::nullopt;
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
  // include_qr counts only while the audio section is shown.
  return s.audio_section == 1 && s.include_qr ? PdfExportChoice::ExportWithAudioQr : PdfExportChoice::Export;
}

bool prints_tape(const PdfExportDialogState& s) { return s.tape_count != 0 && s.include_tape; }

}  // namespace client::chrome
