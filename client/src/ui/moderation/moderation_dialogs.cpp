/*
 * Draws the two moderation windows, one for reporting and one for confirming a block, in colours
 * picked for the active theme. Both share begin_dialog for their place and frame, and both are
 * called again each frame while they are open. They answer with a number: 0 when the user
 * confirms, 1 when the window should close and 2 while there is no answer yet. Nothing is sent or
 * blocked here; the caller acts on the answer. The chosen reason and the note are kept in the
 * caller's ReportDialog, whose sent, sending and error fields decide what the report window shows.
 */
#include "client/src/ui/moderation/moderation_dialogs.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#include "client/src/bidi/bidi.hpp"
#include "client/src/theme/icons.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/draw.hpp"

namespace client::ui::moderation {

namespace t = client::theme;
namespace mod = client::sync::moderation;
using t::rgb;

// The colours are given by position, so each list must follow the order of DialogColors' fields. A
// field added in the middle would shift the colours after it in all four lists.
DialogColors dialog_colors(t::AppTheme theme) {
  switch (theme) {
    case t::AppTheme::DarkRosewood:
      return {rgb(0xF2, 0xDD, 0xB8), rgb(0xED, 0xE4, 0xD6), rgb(0x96, 0x8E, 0x84), rgb(0xD6, 0x6A, 0x54),
              rgb(0x5A, 0x4A, 0x38), rgb(0xD2, 0xA0, 0x5C), rgb(0xE8, 0xB6, 0x65), rgb(0x14, 0x11, 0x10),
              rgb(0x14, 0x11, 0x10), rgb(0x2E, 0x27, 0x21)};
    case t::AppTheme::IvoryWhite:
      return {rgb(0x12, 0x12, 0x14), rgb(0x1C, 0x1C, 0x1F), rgb(0x58, 0x58, 0x5D), rgb(0xC0, 0x32, 0x22),
              rgb(0xD2, 0xD2, 0xD7), rgb(0x56, 0x56, 0x5A), rgb(0x76, 0x76, 0x7C), rgb(0xE2, 0xE2, 0xE6),
              rgb(0xFF, 0xFF, 0xFF), rgb(0xD2, 0xD2, 0xD7)};
    case t::AppTheme::Nocturn:
      return {rgb(0x0E, 0x1A, 0x2A), rgb(0x14, 0x22, 0x34), rgb(0x4A, 0x5E, 0x76), rgb(0xCC, 0x34, 0x34),
              rgb(0xCC, 0xDA, 0xEA), rgb(0x1C, 0x69, 0xC4), rgb(0x2D, 0x82, 0xE6), rgb(0xDE, 0xE8, 0xF2),
              rgb(0xF8, 0xFB, 0xFF), rgb(0xCC, 0xDA, 0xEA)};
    // These two themes share the list after the switch, which also serves a value outside the
    // enum.
    case t::AppTheme::SonataGold:
    case t::AppTheme::Spruce: break;
  }
  return {rgb(0x1C, 0x15, 0x0D), rgb(0x27, 0x1F, 0x17), rgb(0x63, 0x55, 0x46), rgb(0xB8, 0x2E, 0x1E),
          rgb(0xD8, 0xC8, 0xB0), rgb(0x94, 0x55, 0x17), rgb(0xBA, 0x77, 0x28), rgb(0xE5, 0xDA, 0xC8),
          rgb(0xFA, 0xF5, 0xED), rgb(0xD8, 0xC8, 0xB0)};
}

// The return after the switch covers a number outside the enum, which reads like Other.
std::string_view reason_label(mod::ReportReason reason) {
  switch (reason) {
    case mod::ReportReason::Harassment: return "Harassment or bullying";
    case mod::ReportReason::Inappropriate: return "Sexual, violent or hateful content";
    case mod::ReportReason::Spam: return "Spam or scam";
    case mod::ReportReason::Impersonation: return "Pretending to be someone else";
    case mod::ReportReason::Other: return "Something else";
  }
  return "Something else";
}

namespace {

constexpr float kWidth = 360;

ImU32 u32(t::Color32 c) { return t::to_toolkit(c); }

// The window: no title bar, fixed in the middle of the screen, in front of every other window.
bool begin_dialog(const char* id) {
  const ImGuiIO& io = ImGui::GetIO();
  // The pivot of one half puts the window's middle, not its corner, on the middle of the screen.
  // It is set each frame, so the window stays centred when its height or the screen changes.
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x / 2, io.DisplaySize.y / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  // The width of the content is fixed and a height of 0 leaves it to the rows, so the window grows
  // when an error line appears.
  ImGui::SetNextWindowContentSize(ImVec2(kWidth, 0));
  const theme::WindowFrame f = theme::modal_frame_for(t::active_theme());
  ImGui::PushStyleColor(ImGuiCol_WindowBg, u32(t::opaque(f.fill)));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(f.margin_left, f.margin_top));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, f.rounding);
  const bool open =
      ImGui::Begin(id, nullptr,
                   ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                       ImGuiWindowFlags_NoMove | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
  // Begin has taken these values, so they are popped before any content and the callers have
  // nothing of this to undo.
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor();
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  // Both callers draw on without looking at this result. ImGui wants End after Begin whatever
  // Begin returned, so an early return in a caller would still have to call it.
  return open;
}

void headline(std::string_view text, const DialogColors& c) {
  theme::label({client::bidi::bidi_reshape(text), 18, c.ink, t::Family::Proportional, false, true});
}

bool frameless(std::string_view text, const DialogColors& c) {
  return theme::add(theme::ButtonSpec{{std::string(text), 14, c.muted}, t::kTransparent, t::kTransparent, 0, 0, {0, 0}, {4, 4}})
      .clicked;
}

// Cuts the note to its first 500 characters (code points).
void limit_note(std::string& note) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < note.size(); ++i) {
    // In UTF-8 a byte of the form 10xxxxxx continues a character, so it isn't counted and the cut
    // never lands inside one.
    if ((static_cast<unsigned char>(note[i]) & 0xc0) == 0x80) continue;
    // True at the first byte of the 501st character. With 501 two-byte characters that is i =
    // 1000, and the note keeps its first 1000 bytes, which are 500 whole characters.
    if (chars++ == 500) {
      note.resize(i);
      return;
    }
  }
}

}  // namespace

uint8_t report_window(mod::ReportDialog& dialog) {
  const DialogColors c = dialog_colors(t::active_theme());
  // Stays 2 unless a button below changes it. The close icon, "Done" and "Cancel" all give 1.
  uint8_t outcome = 2;
  begin_dialog("moderation_report_window");
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 12);
  ImGui::PushStyleColor(ImGuiCol_FrameBg, u32(c.field));
  ImGui::PushStyleColor(ImGuiCol_Border, u32(c.line));
  headline(mod::report_title(dialog.target), c);
  ImGui::SameLine(kWidth - 28);
  if (theme::icon_button_sized(t::icon_close, c.muted, 28).clicked) outcome = 1;
  // Once the report is sent, the form gives way to the thanks, and closing is the one thing left
  // to do.
  if (dialog.sent) {
    theme::extra_gap(8);
    theme::label({"Thanks for telling us. We review every report.", 13, c.muted});
    theme::extra_gap(16);
    if (theme::primary_sized("Done", {0, 0}, 12, 27, 12).clicked) outcome = 1;
  } else {
    theme::extra_gap(12);
    theme::eyebrow("What's wrong?");
    theme::extra_gap(4);
    // The reasons are made from their numbers, so ReportReason must run from 0 to 4 without gaps,
    // and a new reason needs a higher bound here. The labels also serve as the radio buttons' ids
    // and must differ from one another.
    for (uint8_t i = 0; i < 5; ++i) {
      const auto reason = static_cast<mod::ReportReason>(i);
      ImGui::PushStyleColor(ImGuiCol_Text, u32(c.body));
      if (ImGui::RadioButton(std::string(reason_label(reason)).c_str(), dialog.reason == reason))
        dialog.reason = reason;
      ImGui::PopStyleColor();
    }
    theme::extra_gap(12);
    theme::eyebrow("Anything else? (optional)");
    theme::extra_gap(4);
    // The height is three lines of 13-point text at 1.4 line spacing plus 16, which makes 70.6
    // points.
    theme::sized_field(theme::FontId{13, t::Family::Proportional}, theme::FieldEditor{"##moderation_note", dialog.note, "", true}, theme::style_fields, kWidth, 3 * 13 * 1.4f + 16, 8);
    // Trimmed in every frame right after the field, so a long paste is cut before the caller sees
    // the note.
    limit_note(dialog.note);
    if (dialog.error) {
      theme::extra_gap(4);
      theme::label({*dialog.error, 12, c.danger});
    }
    theme::extra_gap(16);
    // A report needs a reason, while the note may be empty. While one is being sent the button is
    // disabled, which prevents a second send, but "Cancel" still works.
    const bool enabled = dialog.reason.has_value() && !dialog.sending;
    ImGui::BeginDisabled(!enabled);
    const bool send = theme::primary_sized(dialog.sending ? "Sending…" : "Send Report", {0, 0}, 12, 27, 12).clicked;
    ImGui::EndDisabled();
    if (send && enabled) outcome = 0;
    ImGui::SameLine(0, 4);
    if (frameless("Cancel", c)) outcome = 1;
  }
  // Pushed after Begin, these must be popped before End, because ImGui expects a window's style
  // stacks to be balanced when it closes.
  ImGui::PopStyleColor(2);
  ImGui::PopStyleVar();
  ImGui::End();
  return outcome;
}

// Returns 0 for "Block", 1 for "Cancel" and 2 while neither has been clicked. It keeps no state,
// so the caller must pass the name again each frame.
uint8_t block_question(std::string_view name) {
  const DialogColors c = dialog_colors(t::active_theme());
  uint8_t outcome = 2;
  begin_dialog("moderation_block_question");
  headline("Block " + std::string(name) + "?", c);
  theme::extra_gap(8);
  theme::label({"You won't see " + std::string(name) +
                "'s comments, text, voice notes or drawings, and they can't invite you to rooms. They aren't told. "
                "You can unblock them in Preferences.",
            13, c.muted},
           kWidth);
  theme::extra_gap(16);
  if (theme::add(theme::chip("Block", theme::ChipStyle{c.block_fill, c.danger, c.block_outline, 14})).clicked) outcome = 0;
  ImGui::SameLine(0, 4);
  if (frameless("Cancel", c)) outcome = 1;
  ImGui::End();
  return outcome;
}

}  // namespace client::ui::moderation
