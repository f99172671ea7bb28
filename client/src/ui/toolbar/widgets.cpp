/*
 * Supplies the controls of the toolbar's option rows and the layout that sets them side by side. A
 * control measures itself, calls Row::place to move the cursor, then senses input, paints and
 * notes itself for the trace; values are edited through references and a return value reports the
 * click or change. Row keeps widths and line heights in the ImGui window's storage, so what is
 * measured in one frame places the controls in the next. Dropdowns and the colour popup share the
 * theme's single open-popup id, which means opening one closes another. The longer functions at
 * the end build the metric ruler's rows from these parts.
 */
#include "client/src/ui/toolbar/widgets.hpp"
#include "client/src/theme/base_controls.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "imgui.h"
#include "imgui_internal.h"

#include "client/src/frame/keyboard_owner.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/icons.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/src/theme/item.hpp"
#include "client/src/theme/dropdown.hpp"
#include "client/src/theme/toolkit_bridge.hpp"
#include "shared/src/markup_metrics/markup_metrics.hpp"
#include "shared/src/ruler_audio/ruler_audio.hpp"
#include "base/src/whole_numbers.hpp"

namespace client::ui::toolbar {

using theme::Family;
using theme::RectShape;
using theme::Stroke;
using theme::Vec2;

Vec2 button_margin() {
  const ImVec2 p = ImGui::GetStyle().FramePadding;
  return {p.x, p.y};
}

namespace {

using theme::hex;

using theme::iv;
using theme::vv;
using theme::dl;

// The option rows' standard control height.
constexpr float kControlHeight = 20;

// This theme has its colours written out in the functions below, while the others go through
// row_palette; the test picks between the two paths.
bool rosewood(AppTheme t) { return t == AppTheme::DarkRosewood; }
AppTheme now() { return theme::active_theme(); }

bool tracing = false;
// A static inside a function is built on first use, so the store exists whenever the first control
// is noted.
std::vector<TracedItem>& trace_store() {
  static std::vector<TracedItem> items;
  return items;
}
// Costs one test while tracing is off. While it is on, records of successive frames pile up until
// set_trace clears them or the caller empties the vector it gets from trace().
void note(std::string_view label, Rect r, bool selected, Color32 fill) {
  if (tracing) trace_store().push_back({std::string(label), r, selected, fill});
}

// Callers pass id 0 and click = false for items that just take up space or show a tooltip.
Response sense(uint32_t id, Vec2 size, bool click = true) { return theme::allocate_item(id, size, click); }

uint32_t row_id(Row& row, std::string_view label) {
  // The running count goes into the id, so two segments with the same label in one row, such as
  // two minus signs, stay apart. It also means that a control added or dropped earlier in the row
  // changes the ids of those after it.
  ImGui::PushID(row.count++);
  uint32_t id = ImGui::GetID(label.data(), label.data() + label.size());
  ImGui::PopID();
  return id;
}

Vec2 text_size(std::string_view text, float size) { return theme::measure_text(text, size); }



// The floating popup area: top-left at `at`, kept inside the screen, above everything.
bool begin_floating(const char* name, Vec2 at) {
  ImGuiWindow* prev = ImGui::FindWindowByName(name);
  ImVec2 display = ImGui::GetIO().DisplaySize;
  ImVec2 pos = iv(at);
  // The size is known from the previous frame, so a popup opening for the first time is placed
  // unclamped and pulled inside the screen in the next frame. A popup 200 wide asked to open at x
  // = 700 on an 800-wide display ends up at 600. If it is larger than the screen, the outer max
  // wins and its top left corner stays visible.
  if (prev) {
    pos.x = std::max(0.0f, std::min(pos.x, display.x - prev->Size.x));
    pos.y = std::max(0.0f, std::min(pos.y, display.y - prev->Size.y));
  }
  ImGui::SetNextWindowPos(pos);
  // Popped in end_floating, so the two functions must be called as a pair. That holds even when
  // this one returns false, since ImGui wants an End for each Begin.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(6, 6));
  bool shown = ImGui::Begin(name, nullptr,
                            ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                                ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoFocusOnAppearing |
                                ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoNav);
  // Runs in each frame the popup is drawn, so a window clicked meanwhile does not cover it.
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  return shown;
}
Rect end_floating() {
  // The rectangle is taken before End, after which the current window is the one around the popup.
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  Rect r{vv(w->Pos), vv(w->Pos) + vv(w->Size)};
  ImGui::End();
  ImGui::PopStyleVar();
  return r;
}

// The segment painted with an optional minimum width (list entries are stretched).
// The list marker " ⏷" that ends a dropdown's label is painted as a small triangle: the text
// faces do not all carry the character.
constexpr std::string_view kListMarker = " \u23f7";
// Room added to the label's width for the triangle and the gap before it.
constexpr float kMarkerWidth = 10;

Response segment_sized(Row& row, std::string_view label, bool selected, float min_width, float text_pt = 11) {
  AppTheme th = now();
  const bool marker = label.size() >= kListMarker.size() && label.substr(label.size() - kListMarker.size()) == kListMarker;
  const std::string_view text = marker ? label.substr(0, label.size() - kListMarker.size()) : label;
  Vec2 ts = text_size(text, text_pt);
  if (marker) ts.x += kMarkerWidth;
  const Vec2 margin = button_margin();
  // The height comes out at kControlHeight or more, growing with larger text. In width, a label 12
  // wide with margins of 5 needs 22 and is raised to 30, or further to min_width for list entries.
  Vec2 size{std::max({30.0f, ts.x + 2 * margin.x, min_width}), std::max({19.0f, ts.y + 2 * margin.y, kControlHeight})};
  row.place(size.x, size.y);
  // The id is made from the full label with its marker. A label that changes with the chosen value
  // therefore changes the id as well.
  Response r = sense(row_id(row, label), size);
  ControlColors c = segment_colors(th, selected);
  if (r.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  // A segment scrolled out of view skips the painting, but it has already taken its place in the
  // row and is still noted for the trace.
  if (ImGui::IsRectVisible(iv(r.rect.min), iv(r.rect.max))) {
    // The theme's button feedback: the frame grows while hovered or pressed; its place and the
    // label stay.
    const Rect frame =
        r.hovered || r.held ? r.rect.expand(theme::kHoverExpansion, theme::kHoverExpansion) : r.rect;
    theme::paint(dl(), RectShape{frame, 4, c.fill, {1, c.outline}});
    const float x = r.rect.center().x - ts.x / 2, y = r.rect.center().y;
    if (!text.empty()) theme::draw_text(dl(), {x, y - ts.y / 2}, text, text_pt, c.text);
    if (marker) {
      // With ts.x including the 10 for the marker, the triangle spans from 7 to 0 points before
      // the right end, which leaves a gap of 3 after the text.
      const float mx = x + ts.x - 3.5f;
      dl()->AddTriangleFilled(ImVec2(mx - 3.5f, y - 2), ImVec2(mx + 3.5f, y - 2), ImVec2(mx, y + 2.5f),
                              theme::to_toolkit(c.text));
    }
  }
  note(label, r.rect, selected, c.fill);
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Row and palette

// The width each control of a wrapping row took in the last frame, kept in the window's storage
// under the row's key (made from where the row begins) and the control's place in the row.
void Row::remember_last_width() const {
  // Nothing has been placed yet in a wrapping row, so there is no width to store.
  if (!place_x) return;
  // CursorPosPrevLine.x is the right edge of the item just drawn, so the difference is what the
  // control really took up, including one whose width the caller did not know.
  const float width = std::max(0.0f, ImGui::GetCurrentWindow()->DC.CursorPosPrevLine.x - *place_x);
  // `placed` must still be the number of the control just drawn; place therefore calls this before
  // it counts on.
  ImGui::GetStateStorage()->SetFloat(ImHashData(&placed, sizeof placed, key), width);
}

namespace {
// The key under which a line's tallest control is remembered.
ImGuiID line_key(unsigned row_key, unsigned line) { return ImHashData(&line, sizeof line, row_key ^ 0x6c696e65u); }
}  // namespace

// The largest of the height set on the row, the tallest control seen on this line in the last
// frame, and the tallest so far in this one. The middle one lets the first controls of a line be
// centred against a taller one that comes later.
float Row::line_height() const { return std::max({height, remembered, tallest}); }

void Row::open_line() {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  line_top = w->DC.CursorPos.y;
  line_bottom = line_top;
  tallest = 0;
  // Kept so that settle can rebuild the window's content height from before this line, without the
  // extra that moved-down controls added.
  max_y_before = w->DC.CursorMaxPos.y;
  // Zero when this line has not been drawn before; the first frame then centres against what it
  // has met so far.
  remembered = ImGui::GetStateStorage()->GetFloat(line_key(key, line), 0);
}

// Puts the toolkit's line back on this row's line: the controls were moved down inside it, and
// the toolkit would otherwise take the last one's top as the line's and its bottom as too low.
void Row::settle() {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  // A control of unknown height was put at the line's top: the toolkit measured it.
  if (last_unknown) line_bottom = std::max(line_bottom, w->DC.CursorPosPrevLine.y + w->DC.PrevLineSize.y);
  // The line is at least line_height tall, and taller when a control reached below that.
  const float extent = std::max(line_bottom, line_top + line_height()) - line_top;
  // SameLine goes back to CursorPosPrevLine and takes PrevLineSize as the line's height, so these
  // two decide where the next control starts.
  w->DC.CursorPosPrevLine.y = line_top;
  w->DC.PrevLineSize.y = extent;
  w->DC.CurrLineSize.y = 0;
  // With the line's top at 100, an extent of 20 and item spacing of 4, the next line starts at
  // 124. A `down` of zero or more replaces the item spacing.
  w->DC.CursorPos.y = IM_FLOOR(line_top + extent + (down >= 0 ? down : ImGui::GetStyle().ItemSpacing.y));
  w->DC.CursorMaxPos.y = std::max(max_y_before, line_top + extent);
}

// Keeps the line's tallest control for the next frame; a change is drawn again at once.
void Row::close_line() {
  // Stored just when it differs, so a steady row asks for no repaint; repainting without this test
  // would go on for ever.
  if (tallest != remembered) {
    ImGui::GetStateStorage()->SetFloat(line_key(key, line), tallest);
    theme::request_repaint();
  }
  // Moves on even when nothing was stored, because the line number is part of the key under which
  // the next line is remembered.
  ++line;
}

void Row::place(float width, float item_height) {
  // The key is made once, where the row begins. Rounding the origin keeps it the same under shifts
  // that round to the same point; a row that really moves starts with nothing remembered.
  if (!started) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float origin[2] = {std::round(at.x), std::round(at.y)};
    key = ImHashData(origin, sizeof origin, ImGui::GetID("option_row"));
  }
  if (wrap_at > 0) {
    // Stores the width of the control before this one, as its right edge is known only now that it
    // has been drawn.
    remember_last_width();
    // A width of zero or less means unknown: last frame's width for the same place in the row
    // stands in for it. Both branches count `placed` up, or later controls would read the widths
    // of others.
    if (width <= 0) width = ImGui::GetStateStorage()->GetFloat(ImHashData(&++placed, sizeof placed, key), 0);
    else ++placed;
  }
  if (started) {
    // Has to come before SameLine, which would otherwise carry on from the top of a control that
    // was centred lower down.
    settle();
    ImGui::SameLine(0, spacing + pending);
    // With wrap_at = 300, a cursor at 270 and a width of 40, the control would reach 310 and goes
    // to a new line. An unknown width counts as at least one point.
    if (wrap_at > 0 && ImGui::GetCursorScreenPos().x + std::max(width, 1.0f) > wrap_at) {
      // The order matters: the old line is stored under its own number, NewLine moves the cursor
      // down, and open_line then reads the new top. A gap asked for before the break is dropped,
      // not carried to the new line.
      close_line();
      ImGui::NewLine();
      if (wrap_from > 0) ImGui::GetCurrentWindow()->DC.CursorPos.x = wrap_from;
      open_line();
    }
  } else {
    // SameLine cannot make a gap before the first control, so an empty item of that width does it.
    if (pending > 0) {
      ImGui::Dummy(ImVec2(pending, 0));
      ImGui::SameLine(0, 0);
    }
    line = 0;
    open_line();
  }
  started = true;
  pending = 0;
  // The start of the control about to be drawn, which remember_last_width measures from.
  if (wrap_at > 0) place_x = ImGui::GetCursorScreenPos().x;
  // Centred on the line, to whole points (within half a point of the line's middle).
  const float lh = line_height();
  // A control of unknown height is treated as filling the line, which puts it at the line's top;
  // settle then uses the height ImGui measured.
  const float h = item_height > 0 ? item_height : lh;
  // A 20-point control on a 28-point line moves down 4. One taller than the line so far gets 0
  // rather than rising above the line's top, and close_line has the frame drawn again with the new
  // height.
  const float top = line_top + std::max(0.0f, std::round((lh - h) / 2));
  ImGui::GetCurrentWindow()->DC.CursorPos.y = top;
  line_bottom = std::max(line_bottom, top + h);
  // Unknown heights are left out, since counting the assumed line height would feed the line's own
  // height back into it.
  if (item_height > 0) tallest = std::max(tallest, item_height);
  last_unknown = item_height <= 0;
}

// Call after the last control: it stores that control's width and the last line's height, which
// place does just when a further control or line follows. A row without controls is left alone.
void Row::end() {
  if (!started) return;
  if (wrap_at > 0) remember_last_width();
  settle();
  close_line();
}

RowPalette row_palette(AppTheme theme) {
  const theme::Tokens& t = theme::tokens_for(theme);
  // Filled by position, so the order of the tokens must follow the member order of RowPalette.
  return {t.surface, t.surface_alt, t.field, t.accent, t.accent_bright, t.on_accent, t.text_strong, t.text_muted,
          t.border};
}

Color32 spruce_correct(AppTheme theme, Color32 fill) {
  // Replaces two exact fills for the Spruce theme and passes other colours through. It compares
  // the full colour value, so a change to either token makes its rule stop matching.
  if (theme != AppTheme::Spruce) return fill;
  if (fill == hex(0x945517)) return hex(0x935618);
  if (fill == hex(0xFAF5ED)) return hex(0xEADBC0);
  return fill;
}

// Colours are listed as fill, outline, text. The Spruce correction comes last and touches the fill
// alone.
ControlColors segment_colors(AppTheme theme, bool selected) {
  ControlColors c;
  if (rosewood(theme)) {
    c = selected ? ControlColors{hex(0x4A3A20), hex(0xDCBE8C), hex(0xF5E1B4)}
                 : ControlColors{hex(0x26211B), hex(0x3A3229), hex(0xA89A88)};
  } else {
    RowPalette p = row_palette(theme);
    c = selected ? ControlColors{p.accent, p.accent_edge, p.on_accent} : ControlColors{p.surface, p.border, p.text};
  }
  c.fill = spruce_correct(theme, c.fill);
  return c;
}

ControlColors check_segment_colors(AppTheme theme, bool ticked, bool hovered) {
  ControlColors c = segment_colors(theme, ticked);
  // Hovering lifts an unticked segment; a ticked one keeps its selected colours under the pointer.
  if (!ticked && hovered) {
    if (rosewood(theme)) {
      c.fill = hex(0x302921);
      c.outline = hex(0x50463A);
    } else {
      RowPalette p = row_palette(theme);
      c.fill = theme == AppTheme::Spruce ? hex(0xF0E3CB) : p.raised;
      c.outline = p.accent;
    }
  }
  return c;
}

ControlColors badge_colors(AppTheme theme, bool lit, Color32 accent) {
  // The caller's accent is used for one case, the outline of a lit badge in DarkRosewood; the
  // other themes take the palette's accent instead.
  if (rosewood(theme))
    return lit ? ControlColors{hex(0x2A231A), accent, hex(0xEBCD96)}
               : ControlColors{hex(0x211C17), hex(0x3C3228), hex(0xDCBE8C)};
  RowPalette p = row_palette(theme);
  return lit ? ControlColors{p.accent, p.accent_edge, p.on_accent} : ControlColors{p.surface, p.border, p.text};
}

ControlColors barre_chip_colors(AppTheme theme, bool selected) {
  if (rosewood(theme))
    return selected ? ControlColors{hex(0xD2A05C), hex(0xE8B665), hex(0x261A0E)}
                    : ControlColors{hex(0x141110), hex(0x5A4A38), hex(0x968E84)};
  RowPalette p = row_palette(theme);
  // An unselected chip uses the muted text colour, where a segment uses the normal one.
  return selected ? ControlColors{p.accent, p.accent_edge, p.on_accent} : ControlColors{p.surface, p.border, p.muted};
}

Color32 caption_color(AppTheme theme) { return rosewood(theme) ? hex(0xDCBE8C) : row_palette(theme).text; }

std::string pct_text(float value) {
  // Rounds to the nearest whole percent with halves away from zero: 0.125 gives 12.5 and so "13%".
  long v = std::lround(double(value) * 100.0);
  return std::to_string(v) + "%";
}

std::string sized_text(float value) { return std::to_string(std::lround(double(value))); }

float slider_value_at(float fraction, float lo, float hi, float step) {
  float f = std::clamp(fraction, 0.0f, 1.0f);
  double v = lo + double(hi - lo) * f;
  // Steps are counted from lo, not from zero. For 10 to 120 in steps of 1, a fraction of 0.25
  // gives 37.5, which is 27.5 steps, rounded to 28, so the result is 38.
  if (step > 0) v = lo + std::round((v - lo) / step) * step;
  // The last step can land past the end: from 0.5 to 6 in steps of 1, a fraction of 1 rounds to 6
  // steps and 6.5, which is cut to 6. Sorting the limits keeps the clamp valid when lo is the
  // larger.
  return std::clamp(float(v), std::min(lo, hi), std::max(lo, hi));
}

void set_trace(bool on) {
  tracing = on;
  // Cleared on switching off as well as on, so read the records before turning the trace off.
  trace_store().clear();
}
std::vector<TracedItem>& trace() { return trace_store(); }
void note_traced(std::string_view label, Rect rect, bool selected, Color32 fill) { note(label, rect, selected, fill); }
const TracedItem* traced(std::string_view label) {
  auto& items = trace_store();
  // Searches from the newest record back, so a label noted in several frames gives its latest
  // state. The pointer goes into the vector and is invalid once the store is cleared or has to
  // grow.
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    if (it->label == label) return &*it;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Controls

Response draw_segment(Row& row, std::string_view label, bool selected) {
  return segment_sized(row, label, selected, 0);
}

Response segment_if(Row& row, std::string_view label, bool selected, bool enabled) {
  if (!enabled) ImGui::BeginDisabled();
  Response r = draw_segment(row, label, selected);
  if (!enabled) {
    ImGui::EndDisabled();
    // Whatever the sensing reports, a segment that is not enabled does not pass on a click.
    r.clicked = false;
  }
  return r;
}

Response draw_button(Row& row, std::string_view label, float text_pt) {
  return segment_sized(row, label, false, 0, text_pt);
}

Response draw_check_segment(Row& row, std::string_view label, bool ticked) {
  AppTheme th = now();
  Vec2 ts = text_size(label, 11);
  row.place(ts.x + 31, kControlHeight);
  // Sensed before the colours are chosen, because they depend on the hover. The width is 24 up to
  // the text, the text, and 7 after it.
  Response r = sense(row_id(row, label), {ts.x + 31, kControlHeight});
  // Out of view, a check segment returns before it is noted, so unlike a plain segment it leaves
  // no trace record.
  if (!ImGui::IsRectVisible(iv(r.rect.min), iv(r.rect.max))) return r;
  ControlColors c = check_segment_colors(th, ticked, r.hovered);
  theme::paint(dl(), RectShape{r.rect, 4, c.fill, {1, c.outline}});
  float x = r.rect.min.x + 13, y = r.rect.center().y;
  if (ticked) {
    // The tick is two strokes meeting at its lowest point, in the text colour; unticked, a small
    // ring takes the same spot.
    theme::paint(dl(), theme::LineShape{{x - 4.5f, y}, {x - 1.5f, y + 3}, {1.6f, c.text}});
    theme::paint(dl(), theme::LineShape{{x - 1.5f, y + 3}, {x + 4.5f, y - 3.5f}, {1.6f, c.text}});
  } else {
    Color32 ring = rosewood(th) ? hex(0x645A50) : row_palette(th).border;
    theme::paint(dl(), theme::CircleShape{{x, y}, 3.5f, theme::kTransparent, {1, ring}});
  }
  if (!label.empty()) theme::draw_text(dl(), {r.rect.min.x + 24, y - ts.y / 2}, label, 11, c.text);
  note(label, r.rect, ticked, c.fill);
  return r;
}

void draw_caption(Row& row, std::string_view text) {
  // Measured at the size the label is drawn with, so that the row centres the real text height.
  const Vec2 ts = text_size(text, 12);
  row.place(ts.x, ts.y);
  const Response r = theme::label({std::string(text), 12, caption_color(now())});
  note(text, r.rect, false, theme::kTransparent);
}

void draw_value_label(Row& row, std::string_view text) {
  const Vec2 ts = text_size(text, 11);
  row.place(ts.x, ts.y);
  AppTheme th = now();
  const Response r = theme::label({std::string(text), 11, rosewood(th) ? hex(0xF5E1B4) : row_palette(th).text});
  note(text, r.rect, false, theme::kTransparent);
}

void draw_badge(Row& row, std::string_view text, Color32 accent, bool lit) {
  ControlColors c = badge_colors(now(), lit, accent);
  Vec2 ts = text_size(text, 12);
  // The extra 16 and 7 are the margins, 8 at each side and 3.5 above and below, as used for the
  // text position.
  row.place(ts.x + 16, ts.y + 7);
  Response r = sense(0, {ts.x + 16, ts.y + 7}, false);
  theme::paint(dl(), RectShape{r.rect, 5, c.fill, {1, c.outline}});
  theme::draw_text(dl(), {r.rect.min.x + 8, r.rect.min.y + 3.5f}, text, 12, c.text);
  note(text, r.rect, lit, c.fill);
}

BadgeGalleys badge_galleys(Color32 colour) {
  const auto galley = [](std::string text, float pt, Color32 c) {
    const Vec2 size = text_size(text, pt);
    return BadgeGalley{theme::TextShape{{}, {0, 0}, std::move(text), pt, theme::Family::Proportional, c}, size};
  };
  BadgeGalleys g{galley("Audition", 10, colour), galley("Exp", 7, hex(0x342006))};
  // From the left: 15 before the word, 2 between word and chip, 5 of padding in the chip and 3
  // after it. With a word 40 wide and "Exp" 12 wide that is 77. The same numbers place the parts
  // in paint_audition_badge_compact and must change together.
  g.width = g.word.size.x + 15 + 2 + g.exp.size.x + 5 + 3;
  return g;
}

Rect reserve_audition_badge(Row& row, std::string_view tooltip) {
  // Laid out in white only to be measured.
  const Vec2 size{badge_galleys(hex(0xFFFFFF)).width, 18};
  row.place(size.x, size.y);
  Response r = sense(0, size, false);
  r.fancy_tooltip(tooltip);
  return r.rect;
}

Rect paint_audition_badge_compact(Rect reserved, float cy) {
  // The audition green: a dark set for DarkRosewood, a light one for the other themes.
  const bool dark = now() == AppTheme::DarkRosewood;
  const Color32 text = dark ? hex(0xCCE6D2) : hex(0x225438);
  const Color32 fill = dark ? hex(0x1C261F) : hex(0xEAF3EC);
  const Color32 outline = dark ? hex(0x96BEA0) : hex(0x46805C);
  const Color32 chip = hex(0xF0B242);
  const BadgeGalleys g = badge_galleys(text);
  const Vec2 word = g.word.size, exp = g.exp.size;
  const float w = g.width;
  // From the reservation just the left edge is used; the height comes from cy, so the caller
  // decides the line on which the badge is centred.
  const float left = reserved.min.x;
  const Rect plate{{left, cy - 9}, {left + w, cy + 9}};
  theme::Shapes sh;
  sh.push_back(RectShape{plate, 9, fill, {0.75f, outline}});
  theme::icon_audition(sh, Rect{{left + 3, cy - 5}, {left + 13, cy + 5}}, outline);
  // With a word 40 wide and "Exp" 12 wide, the chip runs from 57 to 74 after the left edge, 3
  // short of the plate's end at 77.
  const float chip_left = left + 15 + word.x + 2;
  const Rect chip_rect{{chip_left, cy - 6}, {chip_left + exp.x + 5, cy + 6}};
  sh.push_back(RectShape{chip_rect, 6, chip, {}});
  // The plate, icon and chip go down in one batch before the two texts, which would be covered if
  // they came first.
  theme::paint(dl(), sh);
  theme::draw_text(dl(), {left + 15, cy - word.y / 2}, g.word.text.text, g.word.text.size, g.word.text.color);
  theme::draw_text(dl(), {chip_rect.center().x - exp.x / 2, cy - exp.y / 2}, g.exp.text.text, g.exp.text.size,
                   g.exp.text.color);
  note("audition_badge", plate, false, fill);
  return plate;
}

void draw_separator(Row& row) {
  draw_rule(row);
  row.space(2);
}

void draw_rule(Row& row) {
  row.space(2);
  row.place(6);
  // The rule takes the height of the line as known so far, including the one remembered from the
  // last frame, so it reaches as high as controls that follow it.
  Response r = sense(0, {6, row.line_height()}, false);
  const ImGuiStyle& st = ImGui::GetStyle();
  // Half a point past a whole one centres a 1-point line on a pixel column, which keeps it sharp
  // at a scale of 1.
  float x = std::round(r.rect.center().x) + 0.5f;
  dl()->AddLine(ImVec2(x, r.rect.min.y), ImVec2(x, r.rect.max.y), ImGui::GetColorU32(ImGuiCol_Separator),
                std::max(1.0f, st.FrameBorderSize));
  note("separator", r.rect, false, theme::kTransparent);
}

namespace {

bool framed_slider(Row& row, std::string_view label, float& value, float lo, float hi, float width, float step,
                   bool pct) {
  AppTheme th = now();
  bool rw = rosewood(th);
  RowPalette p = row_palette(th);
  // The text is made before input is handled, so during a drag the number trails the handle by one
  // frame.
  std::string shown = pct ? pct_text(value) : sized_text(value);
  Vec2 ls = text_size(label, 11), vs = text_size(shown, 11);
  const float track_h = 18;
  float inner_h = std::max({ls.y, vs.y, track_h});
  // With a label 30 wide, a track of 76 and a value 24 wide this is 8 + 30 + 7 + 76 + 7 + 24 + 8 =
  // 160. The frame widens and narrows with the value's text.
  float w = 8 + ls.x + 7 + width + 7 + vs.x + 8;
  row.place(w, inner_h + 4);
  // The count and the label together keep "##slider" distinct among the sliders of a row; both are
  // popped at the end.
  ImGui::PushID(row.count++);
  ImGui::PushID(label.data(), label.data() + label.size());
  Vec2 origin = vv(ImGui::GetCursorScreenPos());
  Rect frame = Rect::from_size(origin, {w, inner_h + 4});
  // The whole frame is laid out as one item without an id; the track inside is added later with
  // its own id and no second ItemSize, so it takes input without moving the cursor.
  ImGui::ItemSize(ImRect(iv(frame.min), iv(frame.max)));
  ImGui::ItemAdd(ImRect(iv(frame.min), iv(frame.max)), 0);
  theme::paint(dl(), RectShape{frame, 5, rw ? hex(0x211C17) : p.surface, {1, rw ? hex(0x3C3228) : p.border}});
  float cy = frame.center().y;
  theme::draw_text(dl(), {frame.min.x + 8, cy - ls.y / 2}, label, 11, rw ? hex(0xC6AA7E) : p.muted);
  Rect track{{frame.min.x + 8 + ls.x + 7, cy - track_h / 2}, {frame.min.x + 8 + ls.x + 7 + width, cy + track_h / 2}};
  uint32_t id = ImGui::GetID("##slider");
  ImRect tb(iv(track.min), iv(track.max));
  bool hovered = false, held = false;
  bool changed = false;
  if (ImGui::ItemAdd(tb, id)) {
    // PressedOnClick makes the track respond as the button goes down, so a press on the rail
    // brings the handle there at once and the drag goes on from it.
    ImGui::ButtonBehavior(tb, id, &hovered, &held, ImGuiButtonFlags_PressedOnClick);
    if (held && width > 0) {
      const float handle_r = 6;
      float usable = std::max(1.0f, width - 2 * handle_r);
      // The handle's centre travels between 6 points from each end of the track. For a width of 76
      // that leaves 64, so a pointer 38 points in gives (38 - 6) / 64 = 0.5.
      float f = (ImGui::GetIO().MousePos.x - (track.min.x + handle_r)) / usable;
      float v = slider_value_at(f, lo, hi, step);
      // Holding still, or moving within one step, reports no change.
      if (v != value) {
        value = v;
        changed = true;
      }
    }
  }
  // An empty or reversed range would divide by zero or turn the slider round; the handle rests at
  // the left instead.
  float f = hi > lo ? std::clamp((value - lo) / (hi - lo), 0.0f, 1.0f) : 0.0f;
  const float handle_r = 6;
  float hx = track.min.x + handle_r + f * std::max(0.0f, width - 2 * handle_r);
  Color32 rail = rw ? hex(0x3A3127) : p.rail;
  Color32 lifted = rw ? hex(0x483D30) : p.raised;
  Color32 fill = rw ? hex(0xC4984E) : p.accent;
  Rect rail_rect{{track.min.x, cy - 2}, {track.max.x, cy + 2}};
  theme::paint(dl(), RectShape{rail_rect, 2, rail, {}});
  theme::paint(dl(), RectShape{{rail_rect.min, {hx, rail_rect.max.y}}, 2, fill, {}});
  theme::paint(dl(), theme::CircleShape{{hx, cy}, handle_r, (hovered || held) ? lifted : rail, {1, p.border}});
  if (shown.size())
    theme::draw_text(dl(), {track.max.x + 7, cy - vs.y / 2}, shown, 11, rw ? hex(0xEBCD96) : p.text);
  ImGui::PopID();
  ImGui::PopID();
  // The trace gets the track, not the frame, so a recorded rectangle is the part that takes the
  // drag.
  note(label, track, held, fill);
  return changed;
}

}  // namespace

bool draw_slider_pct(Row& row, std::string_view label, float& value, SliderRange range) {
  // Steps of 0.01 match the whole percents shown beside the track.
  return framed_slider(row, label, value, range.start, range.end, 76, 0.01f, true);
}

bool draw_slider_sized(Row& row, std::string_view label, float& value, SliderRange range, float width) {
  return framed_slider(row, label, value, range.start, range.end, width, 1, false);
}

// ---------------------------------------------------------------------------------------------
// Segment dropdown

bool dropdown_open(std::string_view list_id) {
  // GetID mixes in the current ID stack, so this has to be asked in the same ID scope in which the
  // dropdown is drawn.
  return theme::open_popup() == ImGui::GetID(list_id.data(), list_id.data() + list_id.size());
}

namespace detail {

std::optional<std::size_t> run_segment_dropdown(Row& row, std::string_view list_id, std::string_view label,
                                                bool selected, const std::optional<std::string>& tooltip,
                                                const std::vector<EntrySpec>& entries) {
  uint32_t id = ImGui::GetID(list_id.data(), list_id.data() + list_id.size());
  // Remembered before the segment is handled: the click handler needs the old state to toggle, and
  // an open list hides the tooltip.
  bool was_open = theme::open_popup() == id;
  Response seg = draw_segment(row, label, selected);
  if (tooltip && !was_open) seg.fancy_tooltip(*tooltip);
  if (seg.clicked) {
    theme::set_open_popup(was_open ? std::nullopt : std::optional<uint32_t>(id));
    theme::request_repaint();
  }
  std::optional<std::size_t> chosen;
  if (theme::open_popup() == id) {
    theme::popup_shown();
    // The list is as wide as the segment or its widest entry with margins, and the entries are
    // stretched to that width.
    float width = seg.rect.width();
    for (const auto& e : entries) width = std::max(width, text_size(e.label, 11).x + 2 * button_margin().x);
    char name[48];
    // The id in the name gives each list a window of its own, so begin_floating finds the size of
    // the right one.
    std::snprintf(name, sizeof name, "##segment_list_%08x", id);
    // The list's card is the theme's popup frame, as the toolkit's own lists: the window itself
    // draws no background or edge of its own.
    ImGui::PushStyleColor(ImGuiCol_WindowBg, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    begin_floating(name, {seg.rect.min.x, seg.rect.max.y});
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    theme::draw_popup_frame({vv(w->Pos), {w->Pos.x + w->Size.x, w->Pos.y + w->Size.y}}, 10);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 3));
    Row list;
    // Clearing `started` makes place treat the entry as a row's first control, so it skips
    // SameLine and starts on a new line. The index in the ID stack keeps entries with equal labels
    // apart.
    for (std::size_t i = 0; i < entries.size(); ++i) {
      ImGui::PushID(int(i));
      list.started = false;  // one entry a line
      if (segment_sized(list, entries[i].label, entries[i].selected, width).clicked) chosen = i;
      ImGui::PopID();
    }
    // Comes off before end_floating, which pops one style variable and expects its own window
    // padding on top.
    ImGui::PopStyleVar();
    end_floating();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
    // The segment's own rectangle is left out, as its click was dealt with above; otherwise the
    // click that opens the list would close it in the same frame. A click inside the list but
    // beside the entries closes it as well.
    bool outside = theme::clicked_now() && !seg.rect.contains(vv(ImGui::GetIO().MousePos));
    if (frame::escape_pressed() || outside) theme::set_open_popup(std::nullopt);
  }
  if (chosen) {
    theme::set_open_popup(std::nullopt);
    theme::request_repaint();
  }
  // Empty in frames without a pick; the index refers to `entries` as passed in this call.
  return chosen;
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Colour choice

const std::vector<InkEntry>& ink_palette() {
  static const std::vector<InkEntry> p = {{"Graphite", {0x3A, 0x3A, 0x3C, 255}},
                                          {"Ink blue", {0x1C, 0x42, 0x96, 255}},
                                          {"Red", {0xC4, 0x28, 0x28, 255}},
                                          {"Gold", {0xB8, 0x86, 0x0B, 255}},
                                          {"Green", {0x1B, 0x8A, 0x3A, 255}}};
  return p;
}

Rgba8 bytes_from_drawing(Color32 c) {
  float a = c.a / 255.0f;
  auto ch = [&](uint8_t v) {
    float l = theme::linear_from_srgb(v);
    // Color32 holds the channels multiplied by alpha, and they are divided back in linear light.
    // At alpha 0 there is nothing to divide by, so the channels pass as they are.
    if (c.a != 0) l /= a;
    return theme::srgb_from_linear(l);
  };
  return {ch(c.r), ch(c.g), ch(c.b), c.a};
}

Color32 drawing_from_bytes(Rgba8 c) { return theme::from_unmultiplied(c.r, c.g, c.b, c.a); }

bool preset_matches(Rgba8 preset, Rgba8 colour) {
  // Alpha is ignored, so a half-transparent red still marks the red preset as chosen; with_preset
  // likewise keeps the colour's own alpha when a preset is picked.
  return preset.r == colour.r && preset.g == colour.g && preset.b == colour.b;
}

Rgba8 with_preset(Rgba8 colour, Rgba8 preset) { return {preset.r, preset.g, preset.b, colour.a}; }

Stroke swatch_outline(AppTheme theme, bool chosen) {
  // Both tables follow theme_index, one entry per theme. The chosen swatch differs in width as
  // well as in colour.
  static constexpr Color32 on[] = {hex(0xDCBE8C), hex(0x56565A), hex(0x945517), hex(0x945517), hex(0x1C69C4)};
  static constexpr Color32 off[] = {hex(0x3C3228), hex(0xD2D2D7), hex(0xD8C8B0), hex(0xD8C8B0), hex(0xCCDAEA)};
  std::size_t i = theme::theme_index(theme);
  return chosen ? Stroke{2, on[i]} : Stroke{1, off[i]};
}

Response draw_swatch(Row& row, Rgba8 colour, bool chosen) {
  row.place(18, 18);
  char label[16];
  // The label carries red, green and blue without alpha and is part of the id, so the id changes
  // when the shown colour does.
  std::snprintf(label, sizeof label, "swatch%02x%02x%02x", colour.r, colour.g, colour.b);
  Response r = sense(row_id(row, label), {18, 18});
  theme::paint(dl(), RectShape{r.rect.shrink(2), 3, drawing_from_bytes(colour), {}});
  theme::paint(dl(), RectShape{r.rect.shrink(1), 4, theme::kTransparent, swatch_outline(now(), chosen)});
  if (r.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  note(label, r.rect, chosen, drawing_from_bytes(colour));
  return r;
}

namespace {

// The presets on one line, 4 points apart; true when one was clicked.
bool preset_line(Row& row, const std::vector<InkEntry>& palette, Rgba8& colour) {
  // The caller's spacing is put back at the end, so the controls after the palette are not drawn
  // closer or wider apart.
  float saved = row.spacing;
  row.spacing = 4;
  bool changed = false;
  for (const auto& e : palette) {
    // Shown opaque; the alpha of the edited colour is not part of a preset.
    Rgba8 shown{e.color.r, e.color.g, e.color.b, 255};
    Response r = draw_swatch(row, shown, preset_matches(e.color, colour));
    r.fancy_tooltip(e.name);
    if (r.clicked) {
      // Written at once, so the swatches after this one are already compared with the new colour.
      colour = with_preset(colour, e.color);
      changed = true;
    }
  }
  row.spacing = saved;
  return changed;
}

}  // namespace

bool draw_color_choice_rgba(Row& row, const std::vector<InkEntry>& palette, Rgba8& colour) {
  bool preset = preset_line(row, palette, colour);
  row.space(2);
  row.place(theme::kColorButtonSize.x, theme::kColorButtonSize.y);
  // Taken after the presets, so the button shows a preset clicked in this same frame.
  Color32 drawing = drawing_from_bytes(colour);
  // The position is read before the button is drawn, since drawing it moves the cursor on.
  const theme::Vec2 at = theme::vv(ImGui::GetCursorScreenPos());
  note("any_colour", {at, at + theme::kColorButtonSize}, false, drawing);
  if (theme::color_picker_button("any_colour", drawing, theme::AlphaMode::Editable)) {
    colour = bytes_from_drawing(drawing);
    return true;
  }
  return preset;
}

bool draw_color_choice_popup(Row& row, std::string_view popup_key, Rgba8& colour) {
  // The extra scope keeps this id apart from a dropdown that uses the same key in the same window.
  ImGui::PushID("color_choice");
  uint32_t id = ImGui::GetID(popup_key.data(), popup_key.data() + popup_key.size());
  ImGui::PopID();
  bool was_open = theme::open_popup() == id;
  Response sw = draw_swatch(row, colour, false);
  sw.fancy_tooltip("Colour");
  if (sw.clicked) {
    // Toggles from the state before the click, so a second click on the swatch closes the popup.
    theme::set_open_popup(was_open ? std::nullopt : std::optional<uint32_t>(id));
    theme::request_repaint();
  }
  bool changed = false;
  if (theme::open_popup() == id) {
    theme::popup_shown();
    char name[48];
    std::snprintf(name, sizeof name, "##colour_choice_%08x", id);
    // The picker's own style around the popup, and again inside it for what it holds.
    theme::style_color_picker_popup();
    // The card is the theme's popup frame, as the free colour button's popup: the window itself
    // draws no background or edge of its own.
    ImGui::PushStyleColor(ImGuiCol_WindowBg, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    begin_floating(name, {sw.rect.min.x, sw.rect.max.y});
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    theme::draw_popup_frame({vv(w->Pos), {w->Pos.x + w->Size.x, w->Pos.y + w->Size.y}}, 10);
    theme::style_color_picker_popup();
    // An invisible item that gives the self-sizing window a width of at least 210 inside its
    // padding.
    ImGui::Dummy(ImVec2(210, 0));
    Row presets;
    if (preset_line(presets, ink_palette(), colour)) changed = true;
    // Closes the preset line, which stores its height and sets the cursor below it for the header.
    presets.end();
    theme::render_color_picker_popup_header(drawing_from_bytes(colour));
    float f[4] = {colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, colour.a / 255.0f};
    if (theme::color_picker("##picker", f, theme::AlphaMode::Editable)) {
      auto b = base::unit_byte;
      Rgba8 next{b(f[0]), b(f[1]), b(f[2]), b(f[3])};
      // The picker works in floats and may report an edit too small to alter a byte; that is not
      // passed on as a change.
      if (!(next == colour)) {
        colour = next;
        changed = true;
      }
    }
    // Styles come off in the reverse of the order they went on: the inner picker style before
    // end_floating pops the padding, the outer one after the border and background.
    theme::pop_color_picker_popup_style();
    end_floating();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
    theme::pop_color_picker_popup_style();
    // Leaves out the swatch, which toggles the popup itself. Clicks inside the popup are not
    // excepted, so a click on a preset also closes it after the colour is set.
    bool outside = theme::clicked_now() && !sw.rect.contains(vv(ImGui::GetIO().MousePos));
    if (frame::escape_pressed() || outside) theme::set_open_popup(std::nullopt);
  }
  return changed;
}

// ---------------------------------------------------------------------------------------------
// Articulation, barre and voice

bool articulation_selected(std::string_view current, std::string_view segment) {
  // No articulation is held as an empty string, while its segment reads "None".
  return segment == "None" ? current.empty() : current == segment;
}

std::optional<std::string_view> draw_articulations(Row& row, std::string_view current) {
  static constexpr std::string_view kLabels[] = {"None", "H", "P", "S"};
  static constexpr std::string_view kValues[] = {"", "H", "P", "S"};
  // The four segments with 2 points above and below them inside the frame.
  row.place(0, kControlHeight + 4);
  AppTheme th = now();
  bool rw = rosewood(th);
  RowPalette p = row_palette(th);
  ImDrawList* d = dl();
  // The frame's size is known only after the segments are laid out, yet it has to lie under them.
  // They are drawn into channel 1, the frame into channel 0 afterwards, and Merge puts channel 0
  // first.
  ImDrawListSplitter split;
  split.Split(d, 2);
  split.SetCurrentChannel(d, 1);
  // The margins are placed by hand: the line spacing of the row around would widen them.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // The group turns margins and segments into one item, whose rectangle becomes the frame.
  ImGui::BeginGroup();
  ImGui::SetCursorScreenPos(ImVec2(at.x + 4, at.y + 2));
  Row inner;
  inner.spacing = 3;
  std::optional<std::string_view> hit;
  for (int i = 0; i < 4; ++i)
    if (draw_segment(inner, kLabels[i], articulation_selected(current, kLabels[i])).clicked) hit = kValues[i];
  // The bottom right corner of the last segment; the two empty items after it add 4 points at the
  // right and 2 below.
  const ImVec2 last = ImGui::GetItemRectMax();
  ImGui::SameLine(0, 0);
  ImGui::Dummy(ImVec2(4, 0));
  ImGui::SetCursorScreenPos(ImVec2(at.x, last.y));
  ImGui::Dummy(ImVec2(0, 2));
  ImGui::EndGroup();
  Rect frame{vv(ImGui::GetItemRectMin()), vv(ImGui::GetItemRectMax())};
  split.SetCurrentChannel(d, 0);
  theme::paint(d, RectShape{frame, 5, rw ? hex(0x211C17) : p.surface, {1, rw ? hex(0x3C3228) : p.border}});
  split.Merge(d);
  // An empty optional means no click, while an optional holding "" means "None" was picked. The
  // views point at static text, so the caller may keep them.
  return hit;
}

std::optional<BarreChoice> draw_barre_options(Row& row, std::string_view fraction, std::string_view prefix) {
  // Pairs of label and stored value; they differ for "Full", which is stored as an empty string.
  static constexpr std::string_view kFractions[][2] = {{"Full", ""}, {"\u00bd", "\u00bd"}, {"\u2153", "\u2153"},
                                                       {"\u2154", "\u2154"}};
  AppTheme th = now();
  float saved = row.spacing;
  row.spacing = 4;
  std::optional<BarreChoice> hit;
  auto chip = [&](std::string_view label, bool selected) {
    ControlColors c = barre_chip_colors(th, selected);
    theme::ButtonSpec b = theme::chip(label, {c.fill, c.text, c.outline, 13});
    // The theme's own measurements are used so that the space taken in the row is that of the
    // button added next.
    row.place(theme::button_width_of(b), theme::button_height_of(b));
    ImGui::PushID(row.count++);
    Response r = theme::add(b);
    ImGui::PopID();
    note(label, r.rect, selected, c.fill);
    return r.clicked;
  };
  // A click returns a complete choice, with the half that was not clicked taken from the
  // arguments: with "½" and "C" current, clicking "B" gives "½" and "B".
  for (const auto& f : kFractions)
    if (chip(f[0], fraction == f[1])) hit = BarreChoice{std::string(f[1]), std::string(prefix)};
  row.space(10);
  for (std::string_view letter : {std::string_view("C"), std::string_view("B")})
    if (chip(letter, prefix == letter)) hit = BarreChoice{std::string(fraction), std::string(letter)};
  row.spacing = saved;
  return hit;
}

Color32 voice_colour(uint8_t voice) {
  switch (voice) {
    case 1: return hex(0xFF6B6B);
    case 2: return hex(0x4D96FF);
    case 3: return hex(0xFFD93D);
    // Voices outside 1 to 3 are drawn in black.
    default: return hex(0x000000);
  }
}

std::optional<uint8_t> draw_voice_swatches(Row& row, uint8_t current) {
  AppTheme th = now();
  float saved = row.spacing;
  row.spacing = 4;
  std::optional<uint8_t> hit;
  for (uint8_t v = 1; v <= 3; ++v) {
    bool on = current == v;
    Color32 vc = voice_colour(v);
    // The current voice is filled with its colour and lettered in black; the others carry the
    // colour in their text and outline. A click on the current voice is reported too, so the
    // caller decides what picking it again means.
    Color32 fill = on ? vc : (rosewood(th) ? hex(0x211C17) : row_palette(th).surface);
    const std::string_view label = shared::markup_metrics::voice_label(v);
    theme::ButtonSpec b{{std::string(label), 12, on ? theme::kBlack : vc}, fill, vc, 1, 5, {0, 0}, {10, 4}};
    row.place(theme::button_width_of(b), theme::button_height_of(b));
    ImGui::PushID(row.count++);
    Response r = theme::add(b);
    ImGui::PopID();
    note(label, r.rect, on, fill);
    if (r.clicked) hit = v;
  }
  row.spacing = saved;
  return hit;
}

// ---------------------------------------------------------------------------------------------
// Metric ruler

using shared::metric_ruler::MetricRulerConfig;
using shared::metric_ruler::PolyrhythmRatio;
using shared::metric_ruler::RulerSubdivision;

namespace {
struct SubdivisionName {
  RulerSubdivision value;
  std::string_view short_label, long_label;
};
// This table gives both the names and the order of the dropdown's entries; a subdivision missing
// here would have an empty name and no entry.
constexpr SubdivisionName kSubdivisions[] = {
    {RulerSubdivision::Quarter, "1/4", "Quarter"},          {RulerSubdivision::Eighth, "1/8", "Eighth"},
    {RulerSubdivision::Sixteenth, "1/16", "Sixteenth"},     {RulerSubdivision::ThirtySecond, "1/32", "Thirty-second"},
    {RulerSubdivision::Triplet, "3", "Triplet"},            {RulerSubdivision::Sextuplet, "6", "Sextuplet"},
    {RulerSubdivision::Quintuplet, "5", "Quintuplet"},      {RulerSubdivision::Septuplet, "7", "Septuplet"},
    {RulerSubdivision::Compound, "6/8", "Compound 6/8"}};
// The same text as kListMarker, which segment_sized looks for at the end of a label to paint the
// triangle.
constexpr std::string_view kDown = " \u23f7";

// "Off" and "Custom" both have no ratio, so the flag is what tells them apart.
struct PolyChoice {
  std::string_view label;
  bool custom;
  std::optional<PolyrhythmRatio> ratio;
};
const std::vector<PolyChoice>& poly_choices() {
  static const std::vector<PolyChoice> c = {{"Off", false, std::nullopt},
                                            {"3:2", false, PolyrhythmRatio{3, 2}},
                                            {"4:3", false, PolyrhythmRatio{4, 3}},
                                            {"5:4", false, PolyrhythmRatio{5, 4}},
                                            {"3:4", false, PolyrhythmRatio{3, 4}},
                                            {"2:3", false, PolyrhythmRatio{2, 3}},
                                            {"Custom", true, std::nullopt}};
  return c;
}
}  // namespace

std::string_view subdivision_short(RulerSubdivision s) {
  for (const auto& n : kSubdivisions)
    if (n.value == s) return n.short_label;
  return "";
}
std::string_view subdivision_long(RulerSubdivision s) {
  for (const auto& n : kSubdivisions)
    if (n.value == s) return n.long_label;
  return "";
}

std::string subdivision_segment_label(RulerSubdivision s) { return std::string(subdivision_short(s)) + std::string(kDown); }

std::string poly_segment_label(bool custom, const std::optional<PolyrhythmRatio>& poly) {
  // The custom flag wins over a stored ratio. Without it, a ratio of 3 and 2 reads "Poly 3:2", and
  // no ratio reads "Poly off".
  if (custom) return "Custom" + std::string(kDown);
  if (poly) return "Poly " + std::to_string(poly->top) + ":" + std::to_string(poly->bottom) + std::string(kDown);
  return "Poly off" + std::string(kDown);
}

std::string badge_segment_label(const std::optional<std::string>& badge) {
  if (!badge) return "Badge" + std::string(kDown);
  // Spaces are dropped to keep the segment narrow, so "♩ = ♩." shows as "♩=♩.". Going byte by byte
  // cannot split a note sign, as no byte of a multi-byte UTF-8 character equals a space.
  std::string s;
  for (char c : *badge)
    if (c != ' ') s += c;
  return s + std::string(kDown);
}

const std::vector<std::string_view>& modulation_badges() {
  static const std::vector<std::string_view> b = {"\u2669 = \u2669.", "\u2669. = \u2669", "\u266a = \u266a",
                                                  "\u2669 = \u266a."};
  return b;
}

RailMixLook rail_mix_look(uint8_t mix) {
  // The values are 1 for the top rail, 2 for the bottom and anything else for both; each tooltip
  // names the state that the next click brings.
  switch (mix) {
    case 1: return {"T", "Top rail only. Click to hear the bottom rail only"};
    case 2: return {"B", "Bottom rail only. Click to hear both rails"};
    default: return {"T+B", "Both rails sound. Click to hear the top rail only"};
  }
}

bool draw_metric_ruler_options(Row& row, MetricRulerConfig& config, bool& custom_rhythm, Rgba8& colour, float& size) {
  bool changed = false;
  draw_caption(row, "Color");
  if (draw_color_choice_popup(row, "metric_ruler", colour)) changed = true;
  row.space(6);
  if (draw_slider_sized(row, "Size", size, {6, 36}, 44)) changed = true;
  draw_separator(row);
  draw_caption(row, "Beats");
  // The segment comes first in the condition so that it is drawn at the limit too; there the click
  // has no effect. Beats stay within 1 and 12 when they start within it.
  if (draw_segment(row, "\u2212", false).fancy_tooltip("Fewer beats").clicked && config.num_beats > 1) {
    --config.num_beats;
    changed = true;
  }
  draw_value_label(row, std::to_string(config.num_beats));
  if (draw_segment(row, "+", false).fancy_tooltip("More beats").clicked && config.num_beats < 12) {
    ++config.num_beats;
    changed = true;
  }
  draw_separator(row);

  std::vector<OptionEntry<RulerSubdivision>> subs;
  for (const auto& n : kSubdivisions)
    subs.push_back({std::string(subdivision_short(n.value)) + "  " + std::string(subdivision_long(n.value)),
                    n.value == config.subdivision, n.value});
  if (auto pick = segment_dropdown(row, "metric_ruler_subdivision", subdivision_segment_label(config.subdivision),
                                   true, std::move(subs))) {
    // Compared before the value is overwritten, so picking the current entry closes the list
    // without reporting a change.
    if (*pick != config.subdivision) changed = true;
    config.subdivision = *pick;
  }

  using Poly = std::pair<bool, std::optional<PolyrhythmRatio>>;
  std::vector<OptionEntry<Poly>> polys;
  for (const auto& c : poly_choices()) {
    // Custom is lit by its flag alone, and a ratio or "Off" can be lit just while the flag is
    // down, so the list does not show two choices at once.
    bool sel = c.custom ? custom_rhythm : (!custom_rhythm && config.polyrhythm == c.ratio);
    polys.push_back({std::string(c.label), sel, Poly{c.custom, c.ratio}});
  }
  if (auto pick = segment_dropdown(row, "metric_ruler_poly", poly_segment_label(custom_rhythm, config.polyrhythm),
                                   custom_rhythm || config.polyrhythm.has_value(), std::move(polys))) {
    if (pick->first != custom_rhythm || pick->second != config.polyrhythm) changed = true;
    // Flag and ratio are replaced together: picking "Custom" clears the stored ratio, and picking
    // "4:3" or "Off" takes the flag down.
    custom_rhythm = pick->first;
    config.polyrhythm = pick->second;
  }

  std::vector<OptionEntry<std::optional<std::string>>> badges;
  badges.push_back({"None", !config.modulation_badge.has_value(), std::nullopt});
  for (std::string_view b : modulation_badges())
    badges.push_back({std::string(b), config.modulation_badge && *config.modulation_badge == b, std::string(b)});
  if (auto pick = segment_dropdown(row, "metric_ruler_badge", badge_segment_label(config.modulation_badge),
                                   config.modulation_badge.has_value(), std::move(badges))) {
    // The comparison has to come first, because the string is moved out of the pick in the next
    // line.
    if (*pick != config.modulation_badge) changed = true;
    config.modulation_badge = std::move(*pick);
  }
  draw_separator(row);
  if (draw_segment(row, "1 & 2 &", config.show_labels).fancy_tooltip("Counting labels").clicked) {
    config.show_labels = !config.show_labels;
    changed = true;
  }
  if (draw_segment(row, "Hemiola", config.hemiola).fancy_tooltip("Bracket 3+3 against 2+2+2").clicked) {
    config.hemiola = !config.hemiola;
    changed = true;
  }
  return changed;
}

RulerAudioResult draw_metric_ruler_audio_options(Row& row, bool playing, bool show_rail_mix, uint16_t& tempo,
                                                 uint8_t& rail_mix) {
  RulerAudioResult out;
  row.space(4);
  Response play = draw_segment(row, playing ? "\u25a0" : "\u25b6", playing);
  play.fancy_tooltip(playing ? "Stop the click track (Space)" : "Play the click track (Space)");
  if (play.clicked) out.play_clicked = true;
  if (draw_segment(row, "\u2212", false).fancy_tooltip("Slower").clicked) {
    uint16_t next = shared::ruler_audio::step_bpm(tempo, -1);
    // The step's result is compared with the old tempo, so a step that leaves the tempo where it
    // was reports no change.
    if (next != tempo) out.changed = true;
    tempo = next;
  }
  // The drag field edits an int, so the 16-bit tempo goes through a copy and is written back when
  // an edit changed it.
  int copy = tempo;
  ImFont* font = theme::font_for(Family::Proportional, 11);
  ImGui::PushFont(font);
  // The size is read while the font is pushed, since place needs the height before the field is
  // drawn.
  float fs = ImGui::GetFontSize();
  ImGui::PopFont();
  // A field 19 points high: its frame margins make up what the type leaves.
  row.place(theme::measure_text("240", 11).x + 8, std::max(19.0f, fs));
  ImGui::PushID(row.count++);
  ImGui::PushFont(font);
  // For 11-point type this is (19 - 11) / 2 = 4 above and below; type larger than 19 gets no
  // padding, not a negative one.
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4, std::max(0.0f, (19 - fs) / 2)));
  ImGui::SetNextItemWidth(theme::measure_text("240", 11).x + 8);
  bool edited = theme::drag_int("##tempo", &copy, 0.5f, kRulerMinBpm, kRulerMaxBpm, "%d", ImGuiSliderFlags_AlwaysClamp);
  // The field does not come from sense, so its rectangle and hover are gathered by hand for the
  // tooltip and the trace. They describe the last item, so they are read before another one is
  // added.
  Response field;
  field.rect = {vv(ImGui::GetItemRectMin()), vv(ImGui::GetItemRectMax())};
  field.hovered = ImGui::IsItemHovered();
  ImGui::PopStyleVar();
  ImGui::PopFont();
  ImGui::PopID();
  field.fancy_tooltip("Tempo in BPM. Drag, or double-click to type");
  note("tempo", field.rect, false, theme::kTransparent);
  if (edited && copy != tempo) {
    // The field already keeps to 40..240; the narrowing only guards the conversion.
    tempo = shared::ruler_audio::clamp_bpm(uint16_t(std::clamp(copy, 0, int(UINT16_MAX))));
    out.changed = true;
  }
  if (draw_segment(row, "+", false).fancy_tooltip("Faster").clicked) {
    uint16_t next = shared::ruler_audio::step_bpm(tempo, +1);
    if (next != tempo) out.changed = true;
    tempo = next;
  }
  if (show_rail_mix) {
    RailMixLook look = rail_mix_look(rail_mix);
    if (draw_segment(row, look.label, rail_mix != 0).fancy_tooltip(look.tooltip).clicked) {
      // Cycles 0, 1, 2 and back to 0, that is both rails, top, bottom; the segment is unlit at 0,
      // where both sound.
      rail_mix = uint8_t((rail_mix + 1) % 3);
      out.changed = true;
    }
  }
  return out;
}

}  // namespace client::ui::toolbar
