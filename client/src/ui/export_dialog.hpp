#pragma once
// The PDF export dialog's model: what it shows for a score's audio notes and masking tape, and the
// choice the Export button makes.
#include <cstdint>
#include <optional>
#include <string>

namespace client::ui::export_dialog {

struct PdfExportDialogState {
  uint64_t audio_count = 0;
  uint64_t tape_count = 0;
  uint8_t audio_section = 0;
  bool include_qr = false;
  bool include_tape = false;
};

enum class PdfExportChoice : uint8_t { Export = 0, ExportWithAudioQr = 1, Cancel = 2 };

// None when the score has neither audio notes nor tape: the export starts at once.
std::optional<PdfExportDialogState> open_pdf_export(uint64_t audio_count, uint64_t tape_count);
bool shows_tape_section(const PdfExportDialogState& s);
bool shows_audio_section(const PdfExportDialogState& s);
std::string tape_explanation(uint64_t tapes);
std::string audio_explanation(uint64_t audio);
PdfExportChoice export_choice(const PdfExportDialogState& s);
// Whether the export prints the tape, set for any choice.
bool prints_tape(const PdfExportDialogState& s);

// In the toolkit: the shield and the window, drawn once a frame; the choice, if any.
std::optional<PdfExportChoice> render(PdfExportDialogState& state);

}  // namespace client::ui::export_dialog
