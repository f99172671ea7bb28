#pragma once
// What the router does with the answers of the export, verdict, bar-fixer and erase dialogs,
// where the decision is the router's own rather than the called operation's.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/ui/export_dialog.hpp"
#include "client/src/modal_router/router.hpp"

namespace client::modal_router {

// Export with audio QR codes: whether to go on, or why not.
enum class QrExportGate { Go, Headless, StillWaiting };
QrExportGate qr_export_gate(bool headless, bool export_waiting);
inline constexpr const char* kStillPreparing = "Still preparing the last export.";

// The answer of the PDF export dialog: the masking-tape choice counts only when the document had
// tape when the dialog opened; then a plain export, an export with audio QR codes, or the toast
// that one is still being prepared.
enum class PdfExportNext { Nothing, PlainExport, QrExport, StillPreparingToast };
struct PdfExportDecision {
  bool include_masking_tape = false;
  PdfExportNext next = PdfExportNext::Nothing;
};
PdfExportDecision decide_pdf_export(ui::export_dialog::PdfExportChoice choice, bool tape_choice, std::size_t tape_count,
                                    bool headless, bool export_waiting);

// The verdict note keeps its first 500 characters (code points, never a split character).
inline constexpr std::size_t kVerdictNoteLimit = 500;
std::string clip_verdict_note(std::string_view note);

// The name of a bar reading's failure by its code; empty for an unknown code.
std::string_view reading_failure_name(int code);

// Placing the bar-fixer card beside its bar: the card follows the bar's rectangle until it is
// the same in two frames in a row.
struct CardPlacement {
  bool requested = false;
  std::optional<ScreenRect> previous;
};
// The rectangle the card is given this frame, if any.
std::optional<ScreenRect> place_card(CardPlacement& p, bool scroll_pending, const std::optional<ScreenRect>& bar);

// The erase question's "don't ask again in this room": the room code joins the muted list once.
// Returns true when the list changed.
bool mute_erase_question(std::vector<std::string>& muted_rooms, ModeKind mode, const std::string& room_code,
                         bool remember);
// Whether the question is skipped in this room.
bool erase_question_muted(const std::vector<std::string>& muted_rooms, ModeKind mode, const std::string& room_code);

}  // namespace client::modal_router
