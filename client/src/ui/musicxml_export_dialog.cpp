#include "client/src/ui/musicxml_export_dialog.hpp"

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

namespace client::ui::musicxml_export_dialog {

std::string_view source_explanation(uint8_t source) {
  return source == 0 ? "Your bar fixes and confirmed bars are written, and count as verified."
                     : "Only what the reader read. Your fixes stay in the score.";
}

std::string_view mode_explanation(uint8_t mode) {
  switch (mode) {
    case 0: return "Export only when enough bars qualify; the others become rests.";
    case 1:
      return "Always export; unverified bars carry a note above the staff, a numbered mark (?1, ?2) to Find them by, "
             "and red notes.";
    default:
      return "Write every bar the reader made anything of, checked or not, at your own risk. Only a bar with nothing "
             "read is a rest. A small note over the first bar lists the bars in doubt.";
  }
}

std::string split_label(std::size_t movements) {
  return fmt::format("{} movements. One file a movement, its bars numbered from 1.", movements);
}

}  // namespace client::ui::musicxml_export_dialog

namespace client::ui::musicxml_export_dialog {

namespace {

using dialog_kit::gap;
using dialog_kit::title_row;
using dialog_kit::fit;
using dialog_kit::kGrey;

// One chip an option, in a row that goes on below when the next chip would pass the dialog's
// edge; the chip of the current value is drawn selected; a click on another value stores it and
// sets the frame's `changed`.
template <class T>
void chips(std::span<const ChipOption<T>> options, T& current, bool& changed, std::vector<theme::Rect>& drawn) {
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  for (std::size_t i = 0; i < options.size(); ++i) {
    // A chip is its 13-point label with 10 points on either side.
    const float width = theme::measure_text(options[i].label, 13).x + 20;
    if (i && ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x + width <= right) ImGui::SameLine();
    ImGui::PushID(static_cast<int>(i));
    const theme::Response chip = theme::toggle_chip(options[i].label, current == options[i].value);
    drawn.push_back(chip.rect);
    if (chip.clicked) changed |= choose(current, options[i].value);
    ImGui::PopID();
  }
}

// A scanned document's notice: its two lines on the rail's fill, inside a red hairline, 12 points
// in from every edge.
void notice_panel(const theme::Tokens& tk, float width) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 top = ImGui::GetCursorScreenPos();
  // The panel is sized by its text but painted under it.
  dl->ChannelsSplit(2);
  dl->ChannelsSetCurrent(1);
  ImGui::SetCursorScreenPos({top.x + 12, top.y + 12});
  ImGui::BeginGroup();
  theme::label({"Scanned Document Notice: This sheet music is a scanned raster image. Tessaline's high-precision "
                  "recognition engine converts digital vector scores. Scanned bitmap PDFs cannot be converted to "
                  "MusicXML or MIDI without errors or hallucinations at this time.",
                  13, tk.text},
                 width - 24);
  gap(8);
  theme::label({"Tip: For best results, use digital vector sheet music from IMSLP, LilyPond, MuseScore, or music "
                  "publishers.",
                  12, tk.text_muted},
                 width - 24);
  ImGui::EndGroup();
  const float bottom = ImGui::GetItemRectMax().y + 12;
  dl->ChannelsSetCurrent(0);
  theme::paint(dl, theme::RectShape{{{top.x, top.y}, {top.x + width, bottom}}, 8, tk.field, {1, tk.danger}});
  dl->ChannelsMerge();
  ImGui::SetCursorScreenPos(top);
  ImGui::Dummy(ImVec2(width, bottom - top.y));
}

// The precision slider, 80 to 100, 376 points wide with no value text: its rail filled in the
// accent left of the handle; the handle in the rail's colour at rest, lit while hovered or dragged.
theme::Rect precision_slider(int& precision, bool enabled) {
  const theme::Tokens tk = theme::tokens();
  const bool rosewood = theme::active_theme() == theme::AppTheme::DarkRosewood;
  const theme::Color32 rail = rosewood ? theme::rgb(0x3A, 0x31, 0x27) : tk.track;
  const theme::Color32 lit = rosewood ? theme::rgb(0x48, 0x3D, 0x30) : tk.accent_bright;
  ImGuiStorage* remembered = ImGui::GetStateStorage();
  const ImGuiID hover_key = ImGui::GetID("musicxml_precision_hovered");
  const bool hovered = remembered->GetBool(hover_key, false);
  ImGui::PushStyleColor(ImGuiCol_FrameBg, theme::to_toolkit(rail));
  ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, theme::to_toolkit(rail));
  ImGui::PushStyleColor(ImGuiCol_FrameBgActive, theme::to_toolkit(rail));
  ImGui::PushStyleColor(ImGuiCol_SliderGrab, theme::to_toolkit(hovered && enabled ? lit : rail));
  ImGui::PushStyleColor(ImGuiCol_SliderGrabActive, theme::to_toolkit(lit));
  ImGui::BeginDisabled(!enabled);
  // 376 points, less when the body is narrower, so that the percentage still fits beside it.
  ImGui::SetNextItemWidth(std::min(376.0f, ImGui::GetContentRegionAvail().x - 44));
  ImGui::SliderInt("##musicxml_precision", &precision, 80, 100, "");
  ImGui::EndDisabled();
  ImGui::PopStyleColor(5);
  remembered->SetBool(hover_key, ImGui::IsItemHovered() || ImGui::IsItemActive());
  // The filled part: from the rail's left end to the handle, which the toolkit keeps 2 points in
  // from the rail's ends and makes, for a slider of whole numbers, one 21st of the rail long.
  const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
  const ImGuiStyle& style = ImGui::GetStyle();
  const float inner = hi.x - lo.x - 4;
  const float grab = std::min(std::max(inner / 21.0f, style.GrabMinSize), inner);
  const float t = static_cast<float>(std::clamp(precision, 80, 100) - 80) / 20.0f;
  const float handle = lo.x + 2 + t * (inner - grab);
  if (handle > lo.x) {
    theme::Color32 fill = tk.accent;
    // Faded as the toolkit fades a disabled slider: every channel of the premultiplied colour.
    if (!enabled) {
      const float k = style.DisabledAlpha;
      fill = {theme::round_channel(fill.r * k), theme::round_channel(fill.g * k), theme::round_channel(fill.b * k),
              theme::round_channel(fill.a * k)};
    }
    theme::paint(ImGui::GetWindowDrawList(),
                 theme::RectShape{{{lo.x, lo.y}, {handle, hi.y}}, style.FrameRounding, fill, {}});
  }
  return {{lo.x, lo.y}, {hi.x, hi.y}};
}

void bar_list(const theme::Tokens& tk, const char* id, const char* title, const std::vector<LeftOutBar>& rows,
              std::optional<MusicXmlExportChoice>& choice) {
  if (rows.empty()) return;
  gap(16);
  ImGui::SetNextItemOpen(false, ImGuiCond_FirstUseEver);
  // In the dialog's own type and colours: the toolkit's heading is the selection's accent with the
  // window's dark text on it, in a larger type than the rest of the dialog.
  const ListHeadingColours colours = list_heading_colours(tk);
  ImGui::PushStyleColor(ImGuiCol_Header, theme::to_toolkit(colours.fill));
  ImGui::PushStyleColor(ImGuiCol_HeaderHovered, theme::to_toolkit(colours.hovered));
  ImGui::PushStyleColor(ImGuiCol_HeaderActive, theme::to_toolkit(colours.hovered));
  ImGui::PushStyleColor(ImGuiCol_Text, theme::to_toolkit(colours.text));
  ImGui::PushFont(theme::font_for(theme::Family::Proportional, 13));
  const bool open = ImGui::CollapsingHeader(fmt::format("{} ({})###{}", title, rows.size(), id).c_str());
  ImGui::PopFont();
  ImGui::PopStyleColor(4);
  if (!open) return;
  theme::label({"Click a bar to fix it in the Bar Fixer.", 12, kGrey});
  gap(4);
  ImGui::BeginChild(id, ImVec2(0, std::min(132.0f, 18.0f * static_cast<float>(rows.size()))));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    // A long reason goes on to the next line instead of past the dialog's edge.
    const auto r = theme::label({fmt::format("{}  {}", rows[i].heading, rows[i].reason), 12, tk.text},
                                ImGui::GetContentRegionAvail().x);
    if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    if (r.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) choice = FixBar{rows[i]};
    ImGui::PopID();
  }
  ImGui::EndChild();
}
}  // namespace

ListHeadingColours list_heading_colours(const theme::Tokens& tk) { return {tk.field, tk.surface_alt, tk.text}; }

std::optional<MusicXmlExportChoice> render(
    MusicXmlExportDialogState& s, const std::function<DialogView(const DialogRequest&)>& refresh, MusicXmlLayout* layout) {
  theme::shield("musicxml_export_dialog_shield");
  if (frame::escape_for("Export score")) return Cancel{};
  std::optional<MusicXmlExportChoice> choice;
  // The content is 440 points wide, inside the modal frame's margins.
  const theme::WindowFrame frame = theme::modal_frame_for(theme::active_theme());
  if (!theme::begin_modal_window("musicxml_export_dialog", {440 + frame.margin_left + frame.margin_right, 0})) return choice;
  MusicXmlLayout drawn;
  const theme::Tokens tk = theme::tokens();
  bool changed = false;
  if (title_row("Export Score")) choice = Cancel{};
  gap(16);
  theme::rule();
  gap(16);
  // The body scrolls when the screen is too short for it, so that the buttons below stay inside
  // the window: it is as tall as it was last drawn, at most what the screen leaves.
  ImGuiStorage* remembered = ImGui::GetStateStorage();
  const ImGuiID body_key = ImGui::GetID("musicxml_body_height");
  const float natural = remembered->GetFloat(body_key, 480);
  constexpr float kFooter = 24 + 44 + 24;
  const float room = ImGui::GetIO().DisplaySize.y - ImGui::GetCursorPosY() - kFooter - 40;
  ImGui::BeginChild("musicxml_body", ImVec2(0, std::max(std::min(natural, room), 120.0f)), false);
  if (s.view.scanned) {
    notice_panel(tk, fit(440));
  } else {
    theme::section_eyebrow("Format");
    gap(8);
    chips<ExportFormat>(kFormatChips, s.request.format, changed, drawn.chips);
    if (s.view.offers_split) {
      gap(8);
      if (theme::toggle_chip("Split movements into separate files", s.request.split_movements).clicked) {
        s.request.split_movements = !s.request.split_movements;
        changed = true;
      }
      gap(4);
      theme::label({split_label(s.view.movement_names.size()), 12, kGrey});
    }
    gap(16);
    theme::section_eyebrow("Source");
    gap(8);
    chips<uint8_t>(kSourceChips, s.request.source, changed, drawn.chips);
    gap(4);
    theme::label({std::string(source_explanation(s.request.source)), 12, kGrey}, fit(440));
    gap(16);
    theme::section_eyebrow("Pages");
    gap(8);
    changed |= theme::sized_field(theme::FontId{13, theme::Family::Proportional}, theme::FieldEditor{"##musicxml_pages", s.request.pages, "All pages"}, theme::style_fields, fit(440), 32, 12)
                   .changed;
    gap(4);
    if (s.view.page_error)
      theme::label({*s.view.page_error, 12, tk.danger});
    else
      theme::label({"Leave empty for every page, or list the music's pages, like 4-10, 12.", 12, kGrey}, fit(440));
    gap(16);
    theme::section_eyebrow("Precision");
    gap(8);
    int precision = s.request.precision_percent;
    const theme::Rect slider = precision_slider(precision, s.view.precision_applies);
    drawn.precision = slider;
    if (precision != s.request.precision_percent) {
      s.request.precision_percent = static_cast<uint8_t>(precision);
      changed = true;
    }
    if (s.view.precision_applies) {
      ImGui::SameLine();
      const theme::Color32 percent = theme::active_theme() == theme::AppTheme::DarkRosewood ? tk.accent_bright : tk.accent;
      theme::label(
          {fmt::format("{}%", s.request.precision_percent), 13, percent, theme::Family::Proportional, false, true});
    }
    gap(4);
    theme::label({s.view.summary, 13, tk.text}, fit(440));
    gap(16);
    theme::section_eyebrow("If a bar falls short");
    gap(8);
    chips<uint8_t>(kModeChips, s.request.mode, changed, drawn.chips);
    gap(4);
    theme::label({std::string(mode_explanation(s.request.mode)), 12, s.request.mode == 2 ? tk.danger : kGrey},
                 fit(440));
    if (s.view.warning) {
      gap(8);
      theme::label({*s.view.warning, 12, tk.danger}, fit(440));
    }
    bar_list(tk, "musicxml_left_out", "Bars left out", s.view.left_out, choice);
    bar_list(tk, "musicxml_flagged", "Bars written in doubt", s.view.flagged, choice);
  }
  remembered->SetFloat(body_key, ImGui::GetCursorPosY());
  ImGui::EndChild();
  gap(24);
  dialog_kit::row_from_right(theme::secondary_compact_width("Cancel") + 8 +
                               theme::primary_large_width(s.view.button_label));
  const auto cancel = theme::secondary_compact("Cancel");
  drawn.cancel = cancel.rect;
  if (cancel.clicked) choice = Cancel{};
  ImGui::SameLine(0, 8);
  ImGui::BeginDisabled(!s.view.can_export);
  const auto go = theme::primary_large(s.view.button_label);
  drawn.export_button = go.rect;
  if (go.clicked && s.view.can_export) choice = Export{};
  ImGui::EndDisabled();
  theme::end_modal();
  if (layout) *layout = drawn;
  if (changed) {
    s.view = refresh(s.request);
    theme::request_repaint();
  }
  return choice;
}

}  // namespace client::ui::musicxml_export_dialog
