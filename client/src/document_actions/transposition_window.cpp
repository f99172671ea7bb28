#include "client/src/document_actions/transposition_window.hpp"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <chrono>

#include <fmt/format.h>

#include "client/src/theme/draw.hpp"
#include "client/src/theme/icons.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/dropdown.hpp"
#include "client/src/theme/frames.hpp"
#include "score_reader/src/staff_marks/transposition.hpp"

namespace client::document_actions {

namespace {

namespace st = score_reader::transposition;

constexpr float kWidth = 300;
constexpr float kPadX = 20;  // the window's inner margin left and right
// How long a frame of the window may spend drawing pages in the new key to count their bars.
constexpr auto kCountingBudget = std::chrono::milliseconds(8);
constexpr float kChipHeight = 34;

st::KeySignature key_of(std::int8_t fifths) { return st::KeySignature{fifths}; }

int clamp_semitones(int s) { return std::clamp(s, -12, 12); }

// A chip that can be shown disabled; true when clicked while enabled.
bool chip_button(const char* label, float width, bool enabled, bool on = false) {
  ImGui::BeginDisabled(!enabled);
  const bool clicked = theme::toggle_chip_sized(label, on, width).clicked;
  ImGui::EndDisabled();
  return clicked && enabled;
}

void space(float points) { theme::extra_gap(points); }

// Texts given no colour of their own take the toolkit's default text colour, the style's label
// text (lighter than the palette's `text` in the dark theme).
theme::Color32 plain_text() { return theme::label_text(theme::active_theme()); }

// The pages box: the label, the field with its ring while focused, the "All pages" chip and the
// error or label under them. True when the text was edited or emptied.
bool pages_box(std::string& text, const std::optional<std::string>& error, const std::string& label) {
  const theme::Tokens tk = theme::tokens();
  theme::label({"Pages", 15, plain_text(), theme::serif_font(15).family});
  space(4);
  const theme::Response field = theme::sized_field(theme::FontId{13, theme::Family::Proportional}, theme::FieldEditor{"##transpose_pages", text, "All pages (e.g. 1, 3-5)"}, theme::style_fields, 208, 32, 12);
  if (ImGui::IsItemActive()) {
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    ImGui::GetWindowDrawList()->AddRect(ImVec2(a.x - 2, a.y - 2), ImVec2(b.x + 2, b.y + 2),
                                        theme::to_toolkit(tk.accent), 14, 0, 2);
  }
  ImGui::SameLine(0, 8);
  std::string trimmed = text;
  trimmed.erase(0, trimmed.find_first_not_of(" \t"));
  trimmed.erase(trimmed.find_last_not_of(" \t") + 1);
  bool changed = field.changed;
  if (theme::toggle_chip_sized("All pages", trimmed.empty(), 84).fancy_tooltip("Transpose every page of the score").clicked &&
      !text.empty()) {
    text.clear();
    changed = true;
  }
  space(4);
  if (error)
    theme::label({*error, 12, tk.danger});
  else
    theme::label({label, 12, tk.text_muted});
  return changed;
}

}  // namespace

TranspositionInterval interval_between(std::int8_t from_fifths, std::int8_t to_fifths) {
  const st::TranspositionInterval i = key_of(from_fifths).interval_to(key_of(to_fifths));
  return i;
}

std::int8_t key_moved_by(std::int8_t fifths, TranspositionInterval interval) {
  if (interval.semitones == 0) return fifths;
  return key_of(fifths).transposed_by(interval).fifths;
}

std::string key_name(std::int8_t fifths) { return key_of(fifths).name(); }

std::vector<theme::DropdownItem<st::KeySignature>> key_choices(std::int8_t printed_fifths) {
  std::vector<theme::DropdownItem<st::KeySignature>> keys;
  for (int f = -6; f <= 6; ++f) {
    std::string name = key_name(static_cast<std::int8_t>(f));
    if (f == printed_fifths) name += " \u00B7 as printed";
    keys.push_back(theme::DropdownItem<st::KeySignature>::Choice(std::move(name), key_of(static_cast<std::int8_t>(f))));
  }
  return keys;
}

TranspositionView transposition_view(Transposition& t, TransposeEngine& engine, const TranspositionInputs& in) {
  if (in.refresh)
    in.refresh();
  else
    refresh_transposition(t, engine, in);
  TranspositionView v;
  v.interval = t.interval;
  v.has_reading = in.reading != nullptr;
  v.page_count = in.reading ? in.reading->page_count : 0;
  v.reading_has_pages = v.page_count > 0;
  if (v.reading_has_pages) {
    if (in.reading->pages) v.printed_key = engine.printed_key(*in.reading->pages);
    if (v.printed_key) v.shown_key = key_moved_by(*v.printed_key, t.interval);
    // The bars in doubt are the bar fixer's; those left as printed are counted over the pages
    // drawn in the new key.
    if (in.doubts) v.doubts = in.doubts(t.pages);
    if (t.interval.semitones != 0 && t.reading) {
      // Each page is drawn in the new key once and kept; a frame draws those not drawn yet for as
      // long as the budget lasts (at least one), so that the window never holds a frame for the
      // whole score. The sum is shown every frame, a page not drawn yet counting 0 until it is.
      const auto until = std::chrono::steady_clock::now() + kCountingBudget;
      bool drew = false;
      for (std::size_t page = 0; page < in.reading->page_count; ++page) {
        if (!t.page_cache.contains({page, t.interval})) {
          // Only a page of the choice is drawn.
          if (!t.pages.contains(page)) continue;
          if (drew && std::chrono::steady_clock::now() >= until) {
            v.counting = true;
            continue;
          }
          drew = true;
        }
        if (auto drawn = in.page ? in.page(page) : transposed_page(t, engine, in, page))
          v.left_as_printed += drawn->tints.size();
      }
    }
  }
  v.pages_text = t.pages_text;
  v.pages_error = t.pages_error;
  v.pages_label = t.pages.label();
  v.can_export_pdf = !t.pages_error && (t.interval.semitones != 0 || t.pages.pages.has_value());
  v.status = t.status;
  return v;
}

TranspositionChoices draw_transposition_window(const TranspositionView& v) {
  TranspositionChoices c;
  c.flats = v.interval.prefer_flats;
  c.pages_text = v.pages_text;
  const theme::Tokens tk = theme::tokens();
  const theme::WindowFrame frame = theme::modal_frame_for(theme::active_theme());
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(vp->WorkPos.x + vp->WorkSize.x - 16, vp->WorkPos.y + 72), ImGuiCond_Always,
                          ImVec2(1, 0));
  // In a low window the card stops 16 points above the bottom and scrolls, so that its last row
  // (Back to original, Close) can still be reached.
  ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(FLT_MAX, std::max(vp->WorkSize.y - 72 - 16, 120.0f)));
  // The theme's modal frame (fill, outline, rounding and shadow), 20 points inside it left and
  // right and 16 above and below.
  theme::push_side_frame(frame, {kPadX, 16});
  ImGui::Begin("Transpose", nullptr,
               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
  theme::pop_side_frame();
  {
    const ImVec2 wp = ImGui::GetWindowPos(), ws = ImGui::GetWindowSize();
    theme::paint_window_frame({{wp.x, wp.y}, {wp.x + ws.x, wp.y + ws.y}}, frame);
  }

  // Header: the title and the close button at the right end.
  theme::label({"Transpose", 22, tk.text, theme::serif_font(22).family});
  // The close button ends where the content ends (the line's start plus its width).
  ImGui::SameLine(kPadX + kWidth - 34);
  if (theme::icon_button_sized(theme::icon_close, tk.text_muted, 34).clicked) c.close = true;
  space(8);
  theme::rule();
  space(12);

  if (!v.has_reading) {
    theme::label({"Reading the score\u2026", 13.5f, plain_text()});
  } else if (!v.reading_has_pages) {
    theme::label({"No notation could be read in this PDF, so it cannot be transposed.", 13.5f, plain_text()}, kWidth);
  } else {
    if (v.printed_key && v.shown_key) {
      theme::eyebrow("Key");
      space(4);
      const auto keys = key_choices(*v.printed_key);
      // Any entry picked sets the key, the one already shown too: at a flats-spelt interval it
      // takes the interval back to the key's own spelling.
      if (const auto picked = theme::dropdown_choice("transpose_key", std::nullopt, key_of(*v.shown_key), keys, kWidth))
        c.picked_key = picked->fifths;
      space(16);
    }
    theme::eyebrow("Interval");
    space(4);
    if (chip_button("\u22121", 44, v.interval.semitones > -12)) c.step = -1;
    ImGui::SameLine();
    const float middle = 212 - 2 * ImGui::GetStyle().ItemSpacing.x;
    const std::string label = semitones_label(v.interval.semitones);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(middle, kChipHeight));
    const theme::Vec2 text = theme::measure_text(label, 22, theme::serif_font(22).family);
    ImGui::SetCursorScreenPos(ImVec2(at.x + (middle - text.x) / 2, at.y + (kChipHeight - text.y) / 2));
    theme::label({label, 22, plain_text(), theme::serif_font(22).family});
    ImGui::SetCursorScreenPos(ImVec2(at.x + middle + ImGui::GetStyle().ItemSpacing.x, at.y));
    if (chip_button("+1", 44, v.interval.semitones < 12)) c.step = +1;
    const std::string name = interval_name(v.interval.semitones);
    const theme::Vec2 name_size = theme::measure_text(name, 12.5f);
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, (kWidth - name_size.x) / 2));
    theme::label({name, 12.5f, plain_text()});

    space(16);
    theme::eyebrow("Instrument");
    space(4);
    for (std::size_t i = 0; i < std::size(kInstrumentChips); ++i) {
      const InstrumentChip& chip = kInstrumentChips[i];
      if (i % 2 == 1) ImGui::SameLine(0, 8);
      if (i == 2) space(4);
      if (theme::toggle_chip_sized(chip.label, v.interval.semitones == chip.semitones, 146).clicked)
        c.instrument = chip.semitones;
    }
    space(4);
    space(16);
    theme::fancy_checkbox(c.flats, {"Prefer flats", 13, tk.text});
    space(16);
    if (pages_box(c.pages_text, v.pages_error, v.pages_label)) c.pages_changed = true;
    if (!v.doubts.bars.empty()) {
      space(12);
      theme::label({doubtful_bars_notice(v.doubts.bars.size(), v.doubts.total), 12, plain_text()}, kWidth);
      space(4);
      if (chip_button("Fix the first doubtful bar", kWidth, true)) c.fix_first_doubtful = true;
    } else if (v.left_as_printed > 0) {
      space(8);
      theme::label({left_as_printed_notice(v.left_as_printed), 12, plain_text()}, kWidth);
      space(4);
      if (chip_button("Fix the first bar left as printed", kWidth, true)) c.fix_first_left_as_printed = true;
    }
    space(16);
    {
      theme::ButtonSpec b;
      b.label = {"Export transposed PDF\u2026", 13, theme::Color32{255, 255, 255, 255}};
      b.fill = theme::Color32{0x1C, 0x69, 0xC4, 255};
      b.outline = theme::Color32{0x2D, 0x82, 0xE6, 255};
      b.rounding = 17;
      b.min_size = {kWidth, kChipHeight};
      ImGui::BeginDisabled(!v.can_export_pdf);
      if (theme::add(b).clicked && v.can_export_pdf) c.export_pdf = true;
      ImGui::EndDisabled();
    }
    space(4);
    if (chip_button("Export MusicXML\u2026", kWidth, !v.pages_error))
      c.export_format = score_reader::musicxml::ExportFormat::MusicXml;
    space(4);
    if (chip_button("Export compressed MusicXML (.mxl)\u2026", kWidth, !v.pages_error))
      c.export_format = score_reader::musicxml::ExportFormat::Mxl;
    if (v.status) {
      space(4);
      theme::label({*v.status, 12, plain_text()}, kWidth);
    }
  }
  space(16);
  theme::rule();
  space(12);
  if (chip_button("Back to original", 0, v.interval.semitones != 0 || v.interval.prefer_flats)) c.back_to_original = true;
  // "Close" ends at the content's right edge, however wide its label is drawn.
  ImGui::SameLine(ImGui::GetCursorPosX() + kWidth - theme::toggle_chip_width("Close"));
  if (chip_button("Close", 0, true)) c.close = true;
  ImGui::End();
  return c;
}

void apply_transposition_choices(Transposition& t, const TranspositionView& view, const TranspositionChoices& c,
                                 const TranspositionWindowActions& actions) {
  const bool flats_at_start = t.interval.prefer_flats;
  if (c.picked_key && view.printed_key) t.interval = interval_between(*view.printed_key, *c.picked_key);
  if (c.pages_changed) {
    if (actions.set_pages)
      actions.set_pages(c.pages_text);
    else
      set_transposition_pages(t, c.pages_text, view.page_count);
  }
  if (c.back_to_original) t.interval = {};
  if (c.step != 0) t.interval.semitones = static_cast<std::int8_t>(clamp_semitones(t.interval.semitones + c.step));
  if (c.instrument) t.interval.semitones = static_cast<std::int8_t>(clamp_semitones(*c.instrument));
  if (c.flats != flats_at_start) t.interval.prefer_flats = c.flats;
  if (c.export_pdf && actions.export_pdf) actions.export_pdf();
  if (c.export_format && actions.export_musicxml) actions.export_musicxml(*c.export_format);
  if (c.close) t.open = false;
  if (c.fix_first_doubtful && actions.fix_first_doubtful_bar) actions.fix_first_doubtful_bar();
  if (c.fix_first_left_as_printed && actions.fix_first_bar_left_as_printed) actions.fix_first_bar_left_as_printed();
}

}  // namespace client::document_actions
