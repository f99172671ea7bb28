#include "client/src/ui/toolbar/rows_gui.hpp"

#include "client/src/ui/toolbar/dispatch.hpp"

#include <algorithm>
#include <any>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "imgui.h"
#include "imgui_internal.h"

#include "base/src/fields.hpp"
#include "client/src/canvas/painter/dials.hpp"
#include "client/src/tools/magic_pen.hpp"
#include "client/src/tools/tool_type.hpp"
#include "client/src/ui/toolbar/card_window.hpp"
#include "client/src/frame/keyboard_owner.hpp"
#include "client/src/theme/base_controls.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/icons.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/dropdown.hpp"
#include "client/src/theme/toolkit_bridge.hpp"
#include "shared/src/chord_symbol/parse.hpp"

namespace client::ui::toolbar {

using theme::Vec2;

namespace {

using theme::hex;
using theme::vv;


bool enter_pressed() {
  return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
         ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
}


}  // namespace

// ---------------------------------------------------------------------------------------------
// Staff

void draw_staff_badge(Row& row, bool selected_bar) {
  draw_badge(row, "Staff", row_accent(theme::active_theme()), selected_bar);
  draw_separator(row);
}

namespace {
// Lets the field's text grow as it is typed: the toolkit asks for room, the string makes it.
int grow_text(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    auto* text = static_cast<std::string*>(data->UserData);
    text->resize(static_cast<std::size_t>(data->BufTextLen));
    data->Buf = text->data();
  }
  return 0;
}

// A field's text in a family at a size, with the field's margins of 4 by 2.
class FieldText {
 public:
  FieldText(theme::Family family, float size) : font_(family, size) {
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4, 2));
  }
  ~FieldText() { ImGui::PopStyleVar(); }
  FieldText(const FieldText&) = delete;
  FieldText& operator=(const FieldText&) = delete;

 private:
  theme::SizedFont font_;
};

// A one-line text field of the given width on a text of any length.
void text_field(const char* id, const char* hint, std::string& text, float width) {
  ImGui::SetNextItemWidth(width);
  // The toolkit writes its terminating zero into the string's own, past its last character.
  ImGui::InputTextWithHint(id, hint, text.data(), text.size() + 1, ImGuiInputTextFlags_CallbackResize, grow_text,
                           &text);
}

// A one-line text field of the given width in 12-point proportional text, margins 4 by 2, on a
// text of any length; true on the frame it lost the focus with Enter.
bool twelve_point_field(Row& row, const char* id, const char* hint, std::string& text, float width) {
  const FieldText font(theme::Family::Proportional, 12);
  row.place(width, ImGui::GetFrameHeight());
  text_field(id, hint, text, width);
  return ImGui::IsItemDeactivated() && enter_pressed();
}

// One card's content: a single row 26 points tall, its controls centred on the row's middle.
Row card_row() {
  Row row;
  row.height = 26;
  return row;
}
}  // namespace

bool staff_time_field_shown() {
  if (!ImGui::GetCurrentContext()) return false;
  const ImGuiWindow* w = ImGui::FindWindowByName("##staff_time_field");
  return w && (w->WasActive || w->Active);
}

TimeFieldResult draw_staff_time_field(TimeFieldState& field, Vec2 at) {
  TimeFieldResult out;
  if (!field.open) return out;
  begin_card("##staff_time_field", at);
  Row row = card_row();
  draw_caption(row, "Time signature");
  const bool enter = twelve_point_field(row, "##staff_time_text", "5/4", field.text, 56);
  const bool valid = time_field_can_set(field.text);
  Response set = segment_if(row, "Set", false, valid);
  set.fancy_tooltip("Use this time signature");
  Response done = draw_segment(row, "Done", false);
  done.fancy_tooltip("Close");
  row.end();  // the caption centres on the field from the next frame on
  end_card();
  // The field closes on Escape also while a dialog has the keyboard: one press closes both.
  const bool escape = frame::escape_pressed();
  if (set.clicked || enter) {
    if (auto t = sb::TimeSig::parse(field.text)) {
      out.commit = t;
      field.open = false;
    } else if (escape) {
      field.open = false;
    }
  } else if (done.clicked || escape) {
    field.open = false;
  }
  out.closed = !field.open;
  return out;
}

int note_card_delta(NoteCardAction a) {
  switch (a) {
    case NoteCardAction::StepUp: return 1;
    case NoteCardAction::StepDown: return -1;
    case NoteCardAction::OctaveUp: return 7;
    case NoteCardAction::OctaveDown: return -7;
    default: return 0;
  }
}

namespace {

struct StepChipColors {
  Color32 fill, icon, outline;
};
StepChipColors step_chip_colors(AppTheme t) {
  static constexpr StepChipColors k[] = {{hex(0x141110), hex(0x968E84), hex(0x5A4A38)},
                                         {hex(0xFFFFFF), hex(0x58585D), hex(0xD2D2D7)},
                                         {hex(0xFAF5ED), hex(0x635546), hex(0xD8C8B0)},
                                         {hex(0xFAF5ED), hex(0x635546), hex(0xD8C8B0)},
                                         {hex(0xF8FBFF), hex(0x4A5E76), hex(0xCCDAEA)}};
  return k[theme::theme_index(t)];
}

// A chip's rectangle in the temporary memory, a value a corner: the left edge under the id itself,
// the other three under ids made from it.
uint32_t corner_id(uint32_t id, int corner) { return corner == 0 ? id : ImHashData(&corner, sizeof corner, id); }
void record_chip_rect(uint32_t id, Rect r) {
  const float corners[4] = {r.min.x, r.min.y, r.max.x, r.max.y};
  for (int k = 0; k < 4; ++k) theme::temp_set(corner_id(id, k), corners[k]);
}

// A pill-shaped 28×22 chip with the move icon, up or down, one step or an octave.
bool step_chip(Row& row, bool up, bool octave, std::string_view tooltip, bool enabled) {
  row.place(28, 22);
  if (!enabled) ImGui::BeginDisabled();
  const Vec2 at = vv(ImGui::GetCursorScreenPos());
  ImGui::PushID(row.count++);
  const bool clicked = ImGui::InvisibleButton("##step", ImVec2(28, 22));
  const bool hovered = ImGui::IsItemHovered();
  ImGui::PopID();
  const Rect r = Rect::from_size(at, {28, 22});
  const uint32_t id = ImGui::GetID(tooltip.data(), tooltip.data() + tooltip.size());
  const float hover = theme::animate_bool(id, hovered, theme::kHoverAnimationTime);
  const StepChipColors c = step_chip_colors(theme::active_theme());
  ImDrawList* d = ImGui::GetWindowDrawList();
  theme::paint(d, theme::RectShape{r, 11, theme::scale_linear(c.fill, 1 - 0.12f * hover), {1, c.outline}});
  // The icon square: centred, its side the chip's height less 6.
  const Vec2 m = r.center();
  const float side = r.height() - 6;
  theme::paint(d, paint_move(Rect{{m.x - side / 2, m.y - side / 2}, {m.x + side / 2, m.y + side / 2}}, up, octave, c.icon));
  if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  Response resp;
  resp.rect = r;
  resp.hovered = hovered;
  resp.fancy_tooltip(tooltip);
  record_chip_rect(ImGui::GetID(("bar_fixer_button" + std::string(tooltip)).c_str()), r);
  if (!enabled) ImGui::EndDisabled();
  return clicked && enabled;
}

}  // namespace

NoteCardAction draw_staff_note_card(const NoteCardView& v, Vec2 at) {
  NoteCardAction act = NoteCardAction::None;
  begin_card("##staff_note_card", at);
  Row row = card_row();
  row.spacing = 3;
  draw_caption(row, "Note " + std::to_string(v.number) + " of " + std::to_string(v.count) + " \u00b7 " + v.title);
  row.space(6);
  if (step_chip(row, true, false, "One step higher", v.head_selected)) act = NoteCardAction::StepUp;
  if (step_chip(row, false, false, "One step lower", v.head_selected)) act = NoteCardAction::StepDown;
  if (step_chip(row, true, true, "An octave higher", v.head_selected)) act = NoteCardAction::OctaveUp;
  if (step_chip(row, false, true, "An octave lower", v.head_selected)) act = NoteCardAction::OctaveDown;
  row.space(4);
  struct Seg {
    const char* label;
    const char* tip;
    bool enabled;
    NoteCardAction action;
  };
  const Seg segs[] = {{"Flip stem", "Turn the stem the other way: up or down", v.has_stem, NoteCardAction::FlipStem},
                      {"Earlier", "Move it one place earlier", v.number > 1, NoteCardAction::Earlier},
                      {"Later", "Move it one place later", v.number < v.count, NoteCardAction::Later},
                      {"Delete", "Delete this note (Delete)", true, NoteCardAction::Delete},
                      {"Done", "Close the card (Esc)", true, NoteCardAction::Done}};
  for (const Seg& s : segs) {
    Response r = segment_if(row, s.label, false, s.enabled);
    r.fancy_tooltip(s.tip);
    if (r.clicked) act = s.action;
  }
  row.end();
  end_card();
  return act;
}

// ---------------------------------------------------------------------------------------------
// Chord builder

std::string chord_kind_tooltip(cs::ChordKind kind) {
  const cs::KindFacts& f = cs::facts(kind);
  const std::string_view name = base::enum_names<cs::ChordKind>()[static_cast<std::size_t>(kind)];
  return std::string(name) + " (written " + std::string(f.standard_text) + " or " + std::string(f.symbolic_text) +
         ")";
}

std::pair<std::string_view, bool> alteration_chip(const cs::Chord& chord, cs::Alteration a) {
  if (!cs::allows(chord.kind, a)) return {"Not on this kind of chord", false};
  if (!chord.toggled(a)) return {"Clashes with an alteration already on", false};
  return {"Add or take off", true};
}

cs::Chord with_bass_letter(const cs::Chord& chord, cs::Letter letter) {
  cs::Chord c = chord;
  const cs::Accidental acc = chord.bass ? chord.bass->accidental : cs::Accidental::Natural;
  c.bass = cs::Pitch{letter, acc};
  return c;
}

float chip_row_height() { return theme::measure_text("Ag", 11).y; }

namespace {

Color32 glyph_colour(AppTheme t, bool marked, bool enabled) {
  static constexpr Color32 on[] = {hex(0xF5E1B4), hex(0xFFFFFF), hex(0xFFFFFF), hex(0xFFFFFF), hex(0xFFFFFF)};
  static constexpr Color32 off[] = {hex(0xA89A88), hex(0x121214), hex(0x1C150D), hex(0x1C150D), hex(0x0E1A2A)};
  Color32 c = (marked ? on : off)[theme::theme_index(t)];
  if (!enabled) c = {uint8_t(c.r * 0.4f), uint8_t(c.g * 0.4f), uint8_t(c.b * 0.4f), 0x66};
  return c;
}

// A segment of two blanks with a music glyph painted larger over it.
Response draw_glyph_segment(Row& row, std::string_view glyph, bool marked, bool enabled) {
  Response r = segment_if(row, "  ", marked, enabled);
  const Vec2 gs = theme::measure_text(glyph, 15);
  theme::draw_text(ImGui::GetWindowDrawList(), {r.rect.center().x - gs.x / 2, r.rect.center().y - gs.y / 2}, glyph,
                   15, glyph_colour(theme::active_theme(), marked, enabled));
  return r;
}

// One line of the builder: a line of chip text and a segment's margins above and below it, never
// less than a segment's least height.
float builder_row_height() { return std::max(chip_row_height() + 2 * button_margin().y, 19.0f); }

// The label cell of a builder row: 84 points wide and one row tall, its caption centred on it.
void label_cell(std::string_view text) {
  const Vec2 at = vv(ImGui::GetCursorScreenPos());
  const float h = builder_row_height();
  ImGui::Dummy(ImVec2(84, h));
  const Vec2 ts = theme::measure_text(text, 12);
  theme::draw_text(ImGui::GetWindowDrawList(), {at.x, at.y + (h - ts.y) / 2}, text, 12,
                   caption_color(theme::active_theme()));
  note_traced(text, Rect::from_size(at, {84, h}), false, theme::kTransparent);
  ImGui::SameLine(0, 0);
}

// The content cell beside a row's label: its lines wrap back to the cell's own left edge.
Row content_row(float right) {
  Row r;
  r.spacing = 3;
  r.wrap_at = right;
  r.wrap_from = ImGui::GetCursorScreenPos().x;
  return r;
}

// One labelled line of the builder: the label cell, and the content cell beside it to draw into.
Row builder_row(std::string_view label, float right) {
  label_cell(label);
  return content_row(right);
}

}  // namespace

ChordBuilderResult draw_chord_builder(ChordBuilderState& state, const cs::Chord& chord, Vec2 at,
                                      const ChordReader& reader, bool editing_a_stamp) {
  ChordBuilderResult out;
  if (!state.open) return out;
  cs::Chord work = chord;
  bool chips = false;
  begin_card("##chord_builder", at);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(3, 4));
  const float right = ImGui::GetCursorScreenPos().x + 560;
  static constexpr std::string_view kLetters[] = {"C", "D", "E", "F", "G", "A", "B"};
  static constexpr std::string_view kGlyphs[] = {"\u266e", "\u266f", "\u266d"};
  {
    Row row = builder_row("Root", right);
    for (int i = 0; i < 7; ++i) {
      Response r = draw_segment(row, kLetters[i], int(work.root.letter) == i);
      r.fancy_tooltip("The chord's root");
      if (r.clicked) {
        work.root.letter = cs::Letter(i);
        chips = true;
      }
    }
    row.space(6);
    for (int i = 0; i < 3; ++i) {
      Response r = draw_glyph_segment(row, kGlyphs[i], int(work.root.accidental) == i, true);
      r.fancy_tooltip("The root's accidental");
      if (r.clicked) {
        work.root.accidental = cs::Accidental(i);
        chips = true;
      }
    }
  }
  {
    Row row = builder_row("Chord", right);
    for (std::size_t i = 0; i < base::enum_count<cs::ChordKind>(); ++i) {
      const auto kind = cs::ChordKind(i);
      Response r = draw_segment(row, cs::chip_label(kind), work.kind == kind);
      r.fancy_tooltip(chord_kind_tooltip(kind));
      if (r.clicked) {
        work = work.with_kind(kind);
        chips = true;
      }
    }
  }
  {
    Row row = builder_row("Alter", right);
    for (std::size_t i = 0; i < base::enum_count<cs::Alteration>(); ++i) {
      const auto a = cs::Alteration(i);
      const auto [tip, enabled] = alteration_chip(work, a);
      const bool on = std::find(work.alterations.begin(), work.alterations.end(), a) != work.alterations.end();
      Response r = segment_if(row, cs::alteration_text(a), on, enabled);
      r.fancy_disabled_tooltip(tip);
      r.fancy_tooltip(tip);
      if (r.clicked)
        if (auto t = work.toggled(a)) {
          work = *t;
          chips = true;
        }
    }
  }
  {
    Row row = builder_row("Mode", right);
    if (draw_segment(row, "None", !work.mode).fancy_tooltip("No modal tag").clicked) {
      work.mode.reset();
      chips = true;
    }
    const char* tip = "Tag the chord with its mode; it sounds the mode's colour";
    if (draw_segment(row, "Phrygian", work.mode == cs::ChordMode::Phrygian).fancy_tooltip(tip).clicked) {
      work.mode = cs::ChordMode::Phrygian;
      chips = true;
    }
    if (draw_segment(row, "Phrygian dominant", work.mode == cs::ChordMode::PhrygianDominant).fancy_tooltip(tip).clicked) {
      work.mode = cs::ChordMode::PhrygianDominant;
      chips = true;
    }
  }
  {
    Row row = builder_row("Bass", right);
    if (draw_segment(row, "None", !work.bass).fancy_tooltip("Root position").clicked) {
      work.bass.reset();
      chips = true;
    }
    for (int i = 0; i < 7; ++i) {
      const std::string label = "/" + std::string(kLetters[i]);
      Response r = draw_segment(row, label, work.bass && int(work.bass->letter) == i);
      r.fancy_tooltip("A slash bass under the chord");
      if (r.clicked) {
        work = with_bass_letter(work, cs::Letter(i));
        chips = true;
      }
    }
    row.space(6);
    for (int i = 0; i < 3; ++i) {
      Response r = draw_glyph_segment(row, kGlyphs[i], work.bass && int(work.bass->accidental) == i, work.bass.has_value());
      r.fancy_tooltip("The bass's accidental");
      if (r.clicked && work.bass) {
        work.bass->accidental = cs::Accidental(i);
        chips = true;
      }
    }
  }
  {
    Row row = builder_row("Type a chord", right);
    if (twelve_point_field(row, "##chord_text", "G7\u266d9/B", state.text, 160)) out.text_committed = true;
    std::optional<cs::ChordError> error;
    if (reader && !state.text.empty()) reader(state.text, &error);
    if (error) {
      const std::string sentence = cs::parse::chord_error_text(*error);
      if (!sentence.empty()) {
        static constexpr Color32 kSecondary[] = {hex(0x968E84), hex(0x58585D), hex(0x635546), hex(0x635546),
                                                 hex(0x4A5E76)};
        const Vec2 size = theme::measure_text(sentence, 12);
        row.place(size.x, size.y);
        const Response shown = theme::label({sentence, 12, kSecondary[theme::theme_index(theme::active_theme())]});
        note_traced(sentence, shown.rect, false, theme::kTransparent);
      }
    }
    row.space(8);
    const char* tip = editing_a_stamp ? "Close the builder; the chord keeps every change"
                                      : "Close the builder; the next click stamps this chord";
    if (draw_segment(row, "Done", false).fancy_tooltip(tip).clicked) out.close = true;
  }
  ImGui::PopStyleVar();
  end_card();
  if (frame::escape_pressed()) out.close = true;
  if (chips) out.chips = work;
  if (out.close) {
    state.open = false;
    state.editing.reset();
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Masking tape

std::string peek_tooltip(bool enabled) {
  std::string s = "Click: uncover every tape slowly, left to right, for everyone. Hold " +
                  std::to_string(kPeekHoldMs / 1000) + "s: show everything at once";
  if (!enabled) s += " (the room's host only)";
  return s;
}

std::string mask_all_tooltip(bool enabled) {
  std::string s = "Put every tape back down, for everyone";
  if (!enabled) s += " (the room's host only)";
  return s;
}

PeekResult peek_all_press(const Response& peek, shared::masking_tape::HoldToPeek& hold, uint64_t now_ms) {
  const ImGuiIO& io = ImGui::GetIO();
  const bool inside = ImGui::IsMousePosValid() && peek.rect.contains(vv(io.MousePos));  // edges included
  if (hold.pressed_at) {
    const uint64_t elapsed = now_ms > *hold.pressed_at ? now_ms - *hold.pressed_at : 0;
    if (inside && io.MouseDown[ImGuiMouseButton_Left]) {
      theme::request_repaint();
      if (elapsed >= kPeekHoldMs && !hold.fired) {
        hold.fired = true;
        return PeekResult::ShowAll;
      }
      return PeekResult::None;
    }
    const bool fired = hold.fired;
    hold = {};
    if (!inside) return PeekResult::None;  // slid off: cancelled
    if (fired) return PeekResult::None;
    return elapsed >= kPeekHoldMs ? PeekResult::ShowAll : PeekResult::UncoverSlowly;
  }
  if (peek.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
    hold = {now_ms, false};
    theme::request_repaint();
    return PeekResult::None;
  }
  // Every press of the pointer on the control starts a hold, so a click with the pointer over it is
  // the release of a hold cancelled by sliding off and back: only a click the pointer did not make
  // (the keyboard's) uncovers here.
  return peek.clicked && !inside ? PeekResult::UncoverSlowly : PeekResult::None;
}

MaskOptionsResult draw_masking_tape_options(Row& row, MaskOptions& o, bool peek_enabled,
                                            shared::masking_tape::HoldToPeek& hold, uint64_t now_ms) {
  using shared::masking_tape::MaskShape;
  using shared::masking_tape::TapeStyle;
  MaskOptionsResult out;
  if (draw_segment(row, "Strip", o.shape == MaskShape::Strip)
          .fancy_tooltip("A level strip: fingerings, string numbers, lyrics")
          .clicked &&
      o.shape != MaskShape::Strip) {
    o.shape = MaskShape::Strip;
    out.changed = true;
  }
  if (draw_segment(row, "Box", o.shape == MaskShape::Box).fancy_tooltip("A dragged box: a bar, a system, a chord").clicked &&
      o.shape != MaskShape::Box) {
    o.shape = MaskShape::Box;
    out.changed = true;
  }
  draw_separator(row);
  static constexpr std::string_view kLooks[] = {"Ivory", "Graphite", "White"};
  std::vector<OptionEntry<TapeStyle>> looks;
  for (int i = 0; i < 3; ++i) looks.push_back({std::string(kLooks[i]), int(o.look) == i, TapeStyle(i)});
  if (auto pick = segment_dropdown(row, "masking_tape_style", std::string(kLooks[int(o.look)]) + " \u23f7", true,
                                   std::move(looks))) {
    if (*pick != o.look) out.changed = true;
    o.look = *pick;
  }
  const uint32_t shown = shared::masking_tape::clamp_flash_ms(o.flash_ms);
  std::vector<OptionEntry<uint32_t>> flashes;
  for (uint32_t ms : {0u, 1000u, 2000u, 3000u}) flashes.push_back({shared::masking_tape::flash_label(ms), shown == ms, ms});
  if (auto pick = segment_dropdown(row, "masking_tape_flash", flash_chip_label(o.flash_ms), shown != 0,
                                   std::move(flashes))) {
    if (*pick != o.flash_ms) out.changed = true;
    o.flash_ms = *pick;
  }
  draw_separator(row);
  if (!peek_enabled) ImGui::BeginDisabled();
  Response peek = draw_segment(row, "Peek All", false);
  peek.fancy_tooltip(peek_tooltip(peek_enabled));
  peek.fancy_disabled_tooltip(peek_tooltip(peek_enabled));
  if (peek_enabled) {
    out.peek = peek_all_press(peek, hold, now_ms);
    if (hold.pressed_at) {
      static constexpr Color32 kFill[] = {hex(0xD2A05C), hex(0x56565A), hex(0x945517), hex(0x945517), hex(0x1C69C4)};
      const Color32 f = kFill[theme::theme_index(theme::active_theme())];
      const Rect bar{peek.rect.min, {peek.rect.min.x + peek.rect.width() * hold.progress(now_ms), peek.rect.max.y}};
      theme::paint(ImGui::GetWindowDrawList(), theme::RectShape{bar, 4, theme::from_unmultiplied(f.r, f.g, f.b, 115), {}});
    }
  }
  Response mask = draw_segment(row, "Mask All", false);
  mask.fancy_tooltip(mask_all_tooltip(peek_enabled));
  mask.fancy_disabled_tooltip(mask_all_tooltip(peek_enabled));
  if (mask.clicked && peek_enabled) out.mask_all = true;
  if (!peek_enabled) ImGui::EndDisabled();
  return out;
}

// ---------------------------------------------------------------------------------------------
// Audition tempo stepper

namespace {

struct StepperColours {
  Color32 text, dim, fill, outline;
};
// By theme, in AppTheme order: the capsule text enabled and disabled (also the " BPM" unit), and
// the pill's fill and outline.
StepperColours stepper_colours(AppTheme th) {
  static constexpr StepperColours k[] = {{hex(0xF2DDB8), hex(0x968E84), hex(0x1A1613), hex(0x5A4A38)},
                                         {hex(0x121214), hex(0x58585D), hex(0xFFFFFF), hex(0xD2D2D7)},
                                         {hex(0x1C150D), hex(0x635546), hex(0xFAF5ED), hex(0xD8C8B0)},
                                         {hex(0x1C150D), hex(0x635546), hex(0xFAF5ED), hex(0xD8C8B0)},
                                         {hex(0x0E1A2A), hex(0x4A5E76), hex(0xF8FBFF), hex(0xCCDAEA)}};
  return k[theme::theme_index(th)];
}
// The audition green: dark for DarkRosewood, light for every other theme.
StepperColours audition_green(AppTheme th) {
  if (th == AppTheme::DarkRosewood) return {hex(0xCCE6D2), {}, hex(0x1C261F), hex(0x96BEA0)};
  return {hex(0x225438), {}, hex(0xEAF3EC), hex(0x46805C)};
}

constexpr const char* kTempoFieldId = "audition_tempo";
// The typed tempo: 42 points of text with margins of 4 either side (and 2 above and below).
constexpr float kTypedTextWidth = 42, kTypedMargin = 4;
constexpr float kTypedFieldWidth = kTypedTextWidth + 2 * kTypedMargin;
constexpr float kUnitSpacing = 0.6f;
float unit_width() {
  float w = 0;
  for (char c : std::string_view(" BPM")) w += theme::measure_text(std::string_view(&c, 1), 8.5f).x + kUnitSpacing;
  return w;
}

// A frameless capsule button: its text at 12 points, at least 18 by 18.
Response capsule_button(std::string_view label, bool enabled, const StepperColours& c, float cy) {
  const Vec2 ts = theme::measure_text(label, 12);
  const Vec2 size{std::max(18.0f, ts.x + 4), 18};
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::SetCursorScreenPos(ImVec2(at.x, cy - size.y / 2));
  ImGui::PushID(label.data(), label.data() + label.size());
  ImGui::BeginDisabled(!enabled);
  const bool pressed = ImGui::InvisibleButton("##capsule", ImVec2(size.x, size.y));
  ImGui::EndDisabled();
  ImGui::PopID();
  Response r;
  r.rect = {vv(ImGui::GetItemRectMin()), vv(ImGui::GetItemRectMax())};
  r.hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled);
  r.enabled = enabled;
  r.clicked = enabled && pressed;
  theme::draw_text(ImGui::GetWindowDrawList(), {r.rect.center().x - ts.x / 2, cy - ts.y / 2}, label, 12,
                   enabled ? c.text : c.dim);
  note_traced(label, r.rect, false, theme::kTransparent);
  ImGui::SetCursorScreenPos(ImVec2(r.rect.max.x, at.y));
  return r;
}

// The draggable and typeable number between "−" and "+", `width` wide and centred on `cy`, at
// the cursor; `typing` is its memory of the text while it is typed. The new tempo when it changed
// it this frame.
std::optional<uint16_t> tempo_field(uint16_t bpm, std::any& typing, float width, float cy, const StepperColours& c,
                                    const StepperColours& green) {
  std::optional<uint16_t> out;
  const std::string* editing = std::any_cast<std::string>(&typing);
  const std::string number = std::to_string(bpm);
  const Vec2 ns = theme::measure_text(number, 12, theme::Family::Monospace);
  const float unit = unit_width();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const Vec2 fat = vv(ImGui::GetCursorScreenPos());
  ImGui::PushID(kTempoFieldId);
  if (editing) {
    std::string typed = *editing;
    ImGui::SetCursorScreenPos(ImVec2(fat.x, cy - 9));
    {
      const FieldText font(theme::Family::Monospace, 11);
      if (!ImGui::IsAnyItemActive()) ImGui::SetKeyboardFocusHere();
      text_field("##typed", "", typed, kTypedFieldWidth);
    }
    note_traced("audition_tempo_typed", {vv(ImGui::GetItemRectMin()), vv(ImGui::GetItemRectMax())}, true,
                theme::kTransparent);
    typing = typed;  // kept for the next frame while the edit goes on
    const bool escape = frame::escape_pressed();
    const bool ended = ImGui::IsItemDeactivated() || (ImGui::IsMouseClicked(0) && !ImGui::IsItemHovered());
    if (escape) {
      typing.reset();
    } else if (ended || enter_pressed()) {
      // A typed number is reported only when it changes the tempo.
      if (const auto t = typed_tempo(typed); t && *t != bpm) out = *t;
      typing.reset();
    }
  } else {
    ImGui::SetCursorScreenPos(ImVec2(fat.x, cy - 9));
    ImGui::InvisibleButton("##drag", ImVec2(width, 18));
    const bool hovered = ImGui::IsItemHovered();
    const bool active = ImGui::IsItemActive();
    const Rect box{vv(ImGui::GetItemRectMin()), vv(ImGui::GetItemRectMax())};
    // (start tempo, horizontal movement accumulated since): set when the drag starts, the frame's
    // movement added on every dragged frame, so that dragging back to the start gives the start.
    std::any& drag = theme::temp_slot(nullptr, ImGui::GetID("drag"));
    using DragState = std::array<float, 2>;
    if (ImGui::IsItemActivated()) {
      drag = DragState{float(bpm), 0};
    } else if (active) {
      if (!std::any_cast<DragState>(&drag)) drag = DragState{float(bpm), 0};
      std::any_cast<DragState&>(drag)[1] += ImGui::GetIO().MouseDelta.x;
    }
    if (active) {
      const DragState& d = std::any_cast<const DragState&>(drag);
      const uint16_t next = dragged_tempo(uint16_t(d[0]), d[1]);
      if (next != bpm) out = next;
    }
    if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
    if (hovered && ImGui::IsMouseDoubleClicked(0)) typing = number;
    if (hovered || active) theme::paint(dl, theme::RectShape{box, 3, green.fill, {1, green.outline}});
    float x = box.center().x - (ns.x + unit) / 2;
    theme::draw_text(dl, {x, cy - ns.y / 2}, number, 12, green.text, theme::Family::Monospace);
    x += ns.x;
    for (char ch : std::string_view(" BPM")) {
      const std::string_view g(&ch, 1);
      const Vec2 gs = theme::measure_text(g, 8.5f);
      theme::draw_text(dl, {x, cy - gs.y / 2}, g, 8.5f, c.dim);
      x += gs.x + kUnitSpacing;
    }
    Response r;
    r.rect = box;
    r.hovered = hovered;
    r.fancy_tooltip("The base tempo, before the speed. Drag sideways, or double-click to type");
    note_traced(kTempoFieldId, box, hovered || active, green.fill);
  }
  ImGui::PopID();
  return out;
}

}  // namespace

bool tempo_field_typing(const char* window) {
  if (!ImGui::GetCurrentContext()) return false;
  // The window may be one the toolkit has not drawn for a minute, which has given back its id
  // stack: the field's id is made from the window's own id, the stack's base that the field is
  // drawn on, which the window keeps.
  const ImGuiWindow* w = ImGui::FindWindowByName(window);
  return w && std::any_cast<std::string>(&theme::temp_slot(nullptr, ImGui::GetIDWithSeed(kTempoFieldId, nullptr, w->ID)));
}

std::optional<uint16_t> tempo_stepper(Row& row, uint16_t bpm) {
  std::optional<uint16_t> out;
  // The field's memory: the text while it is typed, the drag while it is dragged.
  std::any& typing = theme::temp_slot(nullptr, ImGui::GetID(kTempoFieldId));
  const std::string* editing = std::any_cast<std::string>(&typing);
  const AppTheme th = theme::active_theme();
  const StepperColours c = stepper_colours(th), green = audition_green(th);
  const std::string number = std::to_string(bpm);
  const Vec2 ns = theme::measure_text(number, 12, theme::Family::Monospace);
  const float unit = unit_width();
  const float field_w = editing ? kTypedFieldWidth : ns.x + unit + 10;
  const float minus_w = std::max(18.0f, theme::measure_text("\u2212", 12).x + 4);
  const float plus_w = std::max(18.0f, theme::measure_text("+", 12).x + 4);
  const float width = 3 + minus_w + field_w + plus_w + 3, height = 20;
  row.place(width, height);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float cy = at.y + height / 2;
  // The pill: no shadow, corners of 10, 3 points of margin left and right; its items touch.
  const Rect pill{{at.x, cy - 9}, {at.x + width, cy + 9}};
  ImDrawList* dl = ImGui::GetWindowDrawList();
  theme::paint(dl, theme::RectShape{pill, 10, c.fill, {1, c.outline}});
  ImGui::SetCursorScreenPos(ImVec2(at.x + 3, at.y));
  if (capsule_button("\u2212", can_step_down(bpm), c, cy).fancy_tooltip("Slower").clicked) out = stepped_audition_bpm(bpm, -1);
  const Vec2 fat = vv(ImGui::GetCursorScreenPos());
  if (const auto t = tempo_field(bpm, typing, field_w, cy, c, green)) out = t;
  ImGui::SetCursorScreenPos(ImVec2(fat.x + field_w, at.y));
  if (capsule_button("+", can_step_up(bpm), c, cy).fancy_tooltip("Faster").clicked) out = stepped_audition_bpm(bpm, +1);
  // The row goes on after the pill.
  ImGui::SetCursorScreenPos(at);
  ImGui::Dummy(ImVec2(width, height));
  return out;
}

// ---------------------------------------------------------------------------------------------
// Magic pen

namespace {

// The names the Dial Tools panel gives its tools; "?" for a tool the dial cannot offer.
std::string_view dial_tool_name(ToolType t) {
  switch (t) {
    case ToolType::Eraser: return "Eraser";
    case ToolType::Text: return "Text";
    case ToolType::Comment: return "Comment";
    case ToolType::Audio: return "Audio";
    case ToolType::Mover: return "Mover";
    case ToolType::Ligado: return "Ligado";
    case ToolType::NotationStamp: return "Notation";
    case ToolType::Barre: return "Barre";
    case ToolType::ZorvStamp: return "ZORV";
    case ToolType::LhStamp: return "LH";
    case ToolType::StringStamp: return "String";
    case ToolType::FretboardDiagram: return "Fretboard";
    default: return "?";
  }
}

}  // namespace

// The glyph the dial itself draws for the tool (the fretboard is drawn, not written) and the
// tool's key letter; a tool outside the dial's catalogue has only the "?".
DialToolFace dial_tool_face(ToolType t) {
  const std::string_view name = dial_tool_name(t);
  if (name == "?") return {"?", {}, {}};
  const tools::ToolCatalogueRow* row = tools::catalogue_row(t);
  return {canvas::painter::tool_glyph(t), name, row ? row->key : std::string_view()};
}

namespace {

// One tool's row of the Dial Tools panel: at least 240 points wide and 24 tall, the icon near the
// left edge, the name 42 points in, the letter right-aligned 6 points from the right edge; a
// hover background and the pointing hand; lighter text for a tool that is off the dial.
Response draw_dial_tool_row(ToolType tool, bool on) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float w = std::max(240.0f, ImGui::GetContentRegionAvail().x);
  ImGui::PushID(static_cast<int>(tool));
  Response out;
  out.clicked = ImGui::InvisibleButton("dial_tool_row", ImVec2(w, 24));
  out.hovered = ImGui::IsItemHovered();
  ImGui::PopID();
  out.rect = {{at.x, at.y}, {at.x + w, at.y + 24}};
  if (out.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  const AppTheme th = theme::active_theme();
  const theme::Tokens& tk = theme::tokens();
  const bool rosewood = th == AppTheme::DarkRosewood;
  const theme::Color32 ink = rosewood ? (on ? hex(0xF2DDB8) : hex(0x968E84)) : (on ? tk.text_strong : tk.text_muted);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  if (out.hovered) theme::paint(dl, theme::RectShape{out.rect, 5, rosewood ? hex(0x2A231D) : tk.surface_alt, {}});
  const float cy = out.rect.center().y;
  const DialToolFace face = dial_tool_face(tool);
  const Rect box = Rect::from_size({out.rect.min.x + 8, cy - 7}, {14, 14});
  if (tool == ToolType::FretboardDiagram) {
    theme::paint_icon(theme::icon_fretboard, box, ink);
  } else {
    const Vec2 g = theme::measure_text(face.icon, 12.5f);
    theme::draw_text(dl, {box.center().x - g.x / 2, cy - g.y / 2}, face.icon, 12.5f, ink);
  }
  const std::string_view name = face.name;
  if (!name.empty()) {
    const Vec2 n = theme::measure_text(name, 11.5f);
    theme::draw_text(dl, {out.rect.min.x + 42, cy - n.y / 2}, name, 11.5f, ink);
  }
  if (!face.letter.empty()) {
    const Vec2 l = theme::measure_text(face.letter, 10);
    theme::draw_text(dl, {out.rect.max.x - 6 - l.x, cy - l.y / 2}, face.letter, 10, ink);
  }
  note_traced(name, out.rect, on, theme::kTransparent);
  return out;
}

struct DialToolsOutcome {
  std::optional<std::vector<ToolType>> dial;
  bool refused = false;
};

// The floating panel of the dial's tools under the segment that opened it: what a click in it
// asked for this frame, a new list of tools or a refusal (the list would become empty). A click
// outside it or Escape closes it.
DialToolsOutcome draw_dial_tools_panel(MagicPenBase& b, const Rect& opener) {
  namespace mp = tools::magic_pen;
  // Its own frame: margins 10 × 8, corners of 8, the theme's outline and panel fill (its own
  // darker brown in DarkRosewood), and a shadow 6 points down softened over 16 points; items 6
  // apart across and 4 down.
  const AppTheme th = theme::active_theme();
  const theme::Tokens& tk = theme::tokens();
  const theme::WindowFrame frame{10,
                                   10,
                                   8,
                                   8,
                                   0,
                                   8,
                                   {1, tk.border},
                                   {0, 6},
                                   16,
                                   0,
                                   theme::rgba(0, 0, 0, th == AppTheme::DarkRosewood ? 0x96 : 0x1E),
                                   th == AppTheme::DarkRosewood ? hex(0x1A1613) : theme::panel_fill(th)};
  // Under the segment's left edge, moved left as far as the window needs to hold it whole (the
  // width its content took the frame before): in a narrow window it would run past the right
  // edge and cut off its letters.
  float left = opener.min.x;
  if (const ImGuiWindow* last = ImGui::FindWindowByName("##magic_pen_dial_tools_panel")) {
    const float drawn = last->DC.CursorMaxPos.x - last->DC.CursorStartPos.x;  // its content last frame
    const float width = std::max(last->Size.x, drawn + 2 * frame.margin_left);
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    if (width > 2 * frame.margin_left)
      left = std::max(vp->WorkPos.x + 8, std::min(left, vp->WorkPos.x + vp->WorkSize.x - 8 - width));
  }
  ImGui::SetNextWindowPos(ImVec2(left, opener.max.y + 4));
  theme::push_side_frame(frame, {frame.margin_left, frame.margin_top});
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 4));
  ImGui::Begin("##magic_pen_dial_tools_panel", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize |
                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoNav);
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  {
    const ImVec2 wp = ImGui::GetWindowPos(), ws = ImGui::GetWindowSize();
    theme::paint_window_frame({{wp.x, wp.y}, {wp.x + ws.x, wp.y + ws.y}}, frame);
  }
  const int group_count = b.guitar_group ? 3 : 2;
  const auto shown = [&](const mp::CatalogEntry& e) { return static_cast<int>(e.group) < group_count; };
  const auto on_dial = [&](ToolType t) { return std::find(b.dial.begin(), b.dial.end(), t) != b.dial.end(); };
  // At most one outcome a frame: a new list, or a refusal (the list would become empty).
  std::optional<std::vector<ToolType>> next;
  bool refused = false;
  const auto take = [&](std::optional<std::vector<ToolType>> list) {
    if (list)
      next = std::move(list);
    else
      refused = true;
  };
  Row top;
  top.spacing = 6;
  if (draw_segment(top, "Select All", false).clicked) {
    std::vector<ToolType> all = b.dial;
    for (const auto& e : mp::catalog())
      if (shown(e) && !on_dial(e.tool)) all.push_back(e.tool);
    take(mp::in_catalog_order(all));
  }
  if (draw_segment(top, "Deselect All", false).clicked)
    take(b.dial.size() < 2 ? std::nullopt : std::optional(mp::deselect_all(b.dial)));
  Row groups;
  groups.spacing = 6;
  static constexpr std::string_view kGroupSegments[] = {"General Tools", "Music Tools", "Guitar Tools"};
  for (int g = 0; g < group_count; ++g) {
    const auto group = static_cast<mp::DialGroup>(g);
    bool all_on = true;
    for (const auto& e : mp::catalog())
      if (e.group == group && !on_dial(e.tool)) all_on = false;
    if (draw_segment(groups, kGroupSegments[g], all_on).clicked) take(mp::toggle_group(b.dial, group));
  }
  for (int g = 0; g < group_count; ++g) {
    theme::extra_gap(2);
    ImGui::Separator();
    const auto group = static_cast<mp::DialGroup>(g);
    theme::label({std::string(mp::group_label(group)), 11, caption_color(theme::active_theme())});
    theme::extra_gap(1);
    for (const auto& e : mp::catalog()) {
      if (e.group != group) continue;
      const bool on = on_dial(e.tool);
      if (draw_dial_tool_row(e.tool, on).clicked) take(mp::set_enabled(b.dial, e.tool, !on));
    }
  }
  const ImVec2 wp = ImGui::GetWindowPos(), ws = ImGui::GetWindowSize();
  const Rect panel{{wp.x, wp.y}, {wp.x + ws.x, wp.y + ws.y}};
  ImGui::End();
  ImGui::PopStyleVar();
  theme::pop_side_frame();
  DialToolsOutcome out;
  out.refused = refused;
  out.dial = std::move(next);
  const ImGuiIO& io = ImGui::GetIO();
  const bool outside = io.MouseClicked[0] && !panel.contains(vv(io.MousePos)) && !opener.contains(vv(io.MousePos));
  if (outside || frame::escape_pressed()) b.panel_open = false;
  return out;
}

}  // namespace

MagicPenBaseResult draw_magic_pen_base(Row& row, MagicPenBase& b) {
  MagicPenBaseResult out;
  draw_badge(row, "\u2728 Magic Pen", kBadgeGold, false);
  draw_separator(row);
  draw_caption(row, "Color");
  if (draw_color_choice_rgba(row, ink_palette(), b.colour)) out.ink_changed = true;
  row.space(6);
  if (draw_slider_sized(row, "Thickness", b.thickness, {1, 40}, 76)) out.ink_changed = true;
  row.space(6);
  // The panel's open flag lives in the toolkit's memory of this window, so it outlasts the frame.
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID panel_id = ImGui::GetID("magic_pen_dial_tools");
  b.panel_open = storage->GetBool(panel_id, false);
  // The count is the application's, of the tools the dial offers now: without the guitar rail
  // its tools drop out.
  const std::string label = "Dial Tools \u00b7 " + std::to_string(b.offered) + " \u23f7";
  Response seg = draw_segment(row, label, b.panel_open);
  if (seg.clicked) {
    b.panel_open = !b.panel_open;
    theme::request_repaint();
  }
  if (b.panel_open) {
    DialToolsOutcome panel = draw_dial_tools_panel(b, seg.rect);
    if (panel.refused) out.refused = true;
    if (panel.dial) {
      b.dial = *panel.dial;
      out.dial = std::move(panel.dial);
    }
  }
  storage->SetBool(panel_id, b.panel_open);
  row.space(6);
  if (draw_check_segment(row, "Straight Line", b.straight).clicked) b.straight = !b.straight;
  return out;
}

}  // namespace client::ui::toolbar
