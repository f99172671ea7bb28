/*
 * Answers the router's small questions without drawing anything. The results depend on the
 * arguments alone; what must last between calls, the card's placement and the list of muted rooms,
 * belongs to the caller and is changed in place. decide_pdf_export leans on qr_export_gate, and
 * mute_erase_question fills the list that erase_question_muted searches.
 */
#include "client/src/modal_router/results.hpp"

#include <algorithm>

namespace client::modal_router {

QrExportGate qr_export_gate(bool headless, bool export_waiting) {
  if (headless) return QrExportGate::Headless;
  if (export_waiting) return QrExportGate::StillWaiting;
  return QrExportGate::Go;
}

PdfExportDecision decide_pdf_export(ui::export_dialog::PdfExportChoice choice, bool tape_choice, std::size_t tape_count,
                                    bool headless, bool export_waiting) {
  PdfExportDecision d;
  // A tick left over from a document with tape has no effect when the count is 0.
  d.include_masking_tape = tape_count != 0 && tape_choice;
  switch (choice) {
    case ui::export_dialog::PdfExportChoice::Cancel: break;
    case ui::export_dialog::PdfExportChoice::Export: d.next = PdfExportNext::PlainExport; break;
    case ui::export_dialog::PdfExportChoice::ExportWithAudioQr:
      // Only the audio QR export passes the gate; a plain export goes ahead even while another is
      // waiting. Headless leaves Nothing, without a toast.
      switch (qr_export_gate(headless, export_waiting)) {
        case QrExportGate::Headless: break;
        case QrExportGate::StillWaiting: d.next = PdfExportNext::StillPreparingToast; break;
        case QrExportGate::Go: d.next = PdfExportNext::QrExport; break;
      }
      break;
  }
  return d;
}

std::string clip_verdict_note(std::string_view note) {
  std::size_t chars = 0, i = 0;
  while (i < note.size()) {
    // Tested before the next character is read, so a note of exactly 500 characters leaves the
    // loop and is returned whole, while one of 501 is cut.
    if (chars == kVerdictNoteLimit) return std::string(note.substr(0, i));
    // Step over one UTF-8 sequence: a lead byte and its continuation bytes.
    ++i;
    while (i < note.size() && (static_cast<unsigned char>(note[i]) & 0xC0) == 0x80) ++i;
    ++chars;
  }
  return std::string(note);
}

std::string_view reading_failure_name(int code) {
  static constexpr std::string_view kNames[] = {
      "unknown_glyph", "grace_or_cue",  "harmonic",  "no_clef", "stray_accidental", "unread_note", "tuplet",
      "ottava",        "does_not_fill", "ambiguous", "empty",   "tab_disagrees",    "unpitched"};
  // Thirteen names make 0 to 12 the valid codes; their order is the code.
  if (code < 0 || code >= static_cast<int>(std::size(kNames))) return {};
  return kNames[code];
}

std::optional<ScreenRect> place_card(CardPlacement& p, bool scroll_pending, const std::optional<ScreenRect>& bar) {
  if (!p.requested || scroll_pending || !bar) return std::nullopt;
  const ScreenRect r = *bar;
  // The first frame only records the rectangle. An equal one in the next placed frame ends the
  // request, yet is still returned that time.
  const bool settled = p.previous && p.previous->x0 == r.x0 && p.previous->y0 == r.y0 && p.previous->x1 == r.x1 &&
                       p.previous->y1 == r.y1;
  if (settled) {
    p.requested = false;
    p.previous.reset();
  } else {
    p.previous = r;
  }
  return r;
}

bool mute_erase_question(std::vector<std::string>& muted_rooms, ModeKind mode, const std::string& room_code,
                         bool remember) {
  if (!remember || mode != ModeKind::Room) return false;
  if (std::find(muted_rooms.begin(), muted_rooms.end(), room_code) != muted_rooms.end()) return false;
  muted_rooms.push_back(room_code);
  return true;
}

bool erase_question_muted(const std::vector<std::string>& muted_rooms, ModeKind mode, const std::string& room_code) {
  return mode == ModeKind::Room && std::find(muted_rooms.begin(), muted_rooms.end(), room_code) != muted_rooms.end();
}

}  // namespace client::modal_router
