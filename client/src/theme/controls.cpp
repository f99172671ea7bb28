/*
 * Draws the theme's immediate-mode widgets: text, buttons, checkboxes, hover help, text fields,
 * entrance motion and the theme picker. A typical widget measures its text with text_size,
 * reserves a rectangle through allocate_item, which also reads the pointer, then paints over that
 * rectangle and returns the Response. Chips and compact buttons just build a ButtonSpec for add to
 * draw, and their width helpers build the same spec, so measuring and drawing agree. Text fields
 * delegate to text_editor, with a further pass for right-to-left text. Animations and editor state
 * are kept elsewhere under ids, so a widget's id must stay the same from frame to frame.
 */
#include "client/src/theme/controls.hpp"
#include "client/src/theme/item.hpp"

#include <algorithm>
#include <cmath>

#include "imgui.h"
#include "imgui_internal.h"

#include "client/src/bidi/bidi.hpp"
#include "client/src/bidi/caret.hpp"
#include "client/src/bidi/utf.hpp"
#include "client/src/theme/text_edit_widget.hpp"
#include "client/src/theme/color.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/fonts.hpp"
#include "client/src/theme/paint.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/toolkit_bridge.hpp"
#include "base/src/whole_numbers.hpp"

namespace client::theme {

// Takes its place at the layout cursor, which ItemSize advances before ItemAdd can reject the
// item, so a clipped widget still occupies its room. After a rejection the rectangle and the
// enabled state are valid, while hovered, held and clicked keep their defaults. Callers that need
// the starting position must read the cursor before this call or use the returned rectangle.
Response allocate_item(uint32_t id, theme::Vec2 size, bool click) {
  Response r;
  r.id = id;
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  ImRect bb(w->DC.CursorPos, ImVec2(w->DC.CursorPos.x + size.x, w->DC.CursorPos.y + size.y));
  ImGui::ItemSize(bb);
  r.rect = {theme::Vec2{bb.Min.x, bb.Min.y}, theme::Vec2{bb.Max.x, bb.Max.y}};
  r.enabled = !(GImGui->CurrentItemFlags & ImGuiItemFlags_Disabled);
  if (!ImGui::ItemAdd(bb, id)) return r;
  if (click) {
    // Hovered is the pointer's: a control the keyboard has focused shows the focus frame alone.
    r.clicked = ImGui::ButtonBehavior(bb, id, &r.hovered, &r.held, ImGuiButtonFlags_NoHoveredOnFocus);
    // The toolkit's focus frame, shown only while its keyboard navigation is on and has moved
    // the focus here.
    ImGui::RenderNavHighlight(bb, id);
  } else {
    r.hovered = ImGui::ItemHoverable(bb, id);
  }
  return r;
}

bool clicked_now() {
  const ImGuiIO& io = ImGui::GetIO();
  // The toolkit records the greatest squared distance from the press, so a drag that comes back to
  // its start is still no click. The limit here is a fixed 6 pixels and the left button alone
  // counts.
  return io.MouseReleased[0] && io.MouseDragMaxDistanceSqr[0] < 6.0f * 6.0f;
}

bool any_click_now() {
  const ImGuiIO& io = ImGui::GetIO();
  // Squared once here because the stored distances are squared too. Unlike clicked_now, this
  // follows the toolkit's own drag threshold and looks at the left, right and middle buttons.
  const float drag = io.MouseDragThreshold * io.MouseDragThreshold;
  for (int b = 0; b < 3; ++b)
    if (io.MouseReleased[b] && io.MouseDragMaxDistanceSqr[b] < drag) return true;
  return false;
}

std::optional<theme::Vec2> interaction_position() {
  const ImGuiIO& io = ImGui::GetIO();
  // While a button is down, the place where it was pressed wins over the current one, so a drag
  // stays tied to where it began. With several buttons down, the lowest-numbered one decides.
  for (int b = 0; b < ImGuiMouseButton_COUNT; ++b)
    if (io.MouseDown[b]) return theme::Vec2{io.MouseClickedPos[b].x, io.MouseClickedPos[b].y};
  if (ImGui::IsMousePosValid(&io.MousePos)) return theme::Vec2{io.MousePos.x, io.MousePos.y};
  return std::nullopt;
}

bool any_button_clicked() {
  for (int b = 0; b < ImGuiMouseButton_COUNT; ++b)
    if (ImGui::IsMouseClicked(b)) return true;
  return false;
}

namespace {

Response allocate(uint32_t id, theme::Vec2 size, bool click = true) { return allocate_item(id, size, click); }

}  // namespace

void text_at(theme::Vec2 pos, const StyledText& t, float wrap) {
  if (t.text.empty()) return;
  ImFont* f = theme::font_for(t.family, t.size);
  // Only text with right-to-left letters is reshaped. An empty `shown` means that the original
  // string is drawn, so ordinary text costs no copy.
  std::string shown = bidi::holds_rtl(t.text) ? bidi::bidi_reshape(t.text) : std::string();
  const std::string& s = shown.empty() ? t.text : shown;
  uint32_t col = theme::to_toolkit(t.color);
  ImDrawList* dl = theme::dl();
  // Remembers where this text's vertices begin, so that the slant below moves both passes of a
  // strong text and nothing drawn before it. The font's ascent belongs to its base size and is
  // scaled there: a font of size 20 with ascent 16, drawn at size 10, has its baseline 8 below the
  // top.
  const int first = dl->VtxBuffer.Size;
  dl->AddText(f, t.size, theme::iv(pos), col, s.data(), s.data() + s.size(), wrap);
  // Strong text is the same glyphs drawn again 0.6 to the right, which thickens the strokes
  // without needing a bold font. text_size does not count this shift.
  if (t.strong) dl->AddText(f, t.size, ImVec2(pos.x + 0.6f, pos.y), col, s.data(), s.data() + s.size(), wrap);
  // An italic line leans about its baseline: where its letters stand stays where it is.
  if (t.italic) theme::slant_since(dl, first, pos.y + f->Ascent * t.size / f->FontSize);
}

theme::Vec2 text_size(const StyledText& t, float wrap) {
  ImFont* f = theme::font_for(t.family, t.size);
  // FLT_MAX as the width limit means the measurement is never cut short. Lines break at `wrap` or
  // at a line break in the text, and a `wrap` of 0 turns wrapping off.
  ImVec2 s = f->CalcTextSizeA(t.size, FLT_MAX, wrap, t.text.data(), t.text.data() + t.text.size());
  return {s.x, s.y};
}

namespace {

// The size the toolkit's tooltip window takes this frame for what it held the frame before; none
// when it was not open then, as it is then laid out unseen and its place does not matter.
std::optional<theme::Vec2> window_size_this_frame(const char* name) {
  ImGuiWindow* w = ImGui::FindWindowByName(name);
  if (!w || !w->WasActive) return std::nullopt;
  return theme::vv(ImGui::CalcWindowNextAutoFitSize(w));
}

// The tooltip window of a widget, named by the widget's id: a widget has one tooltip, and two
// shown in one frame (a badge's help inside its cell's) are two windows, not one holding both.
std::string tooltip_window_name(uint32_t widget) {
  char name[24];
  ImFormatString(name, IM_ARRAYSIZE(name), "##Tooltip_%08x", widget);
  return name;
}

// The flags of the toolkit's own tooltip window, for a tooltip in a window of its own name.
constexpr ImGuiWindowFlags kTooltipWindow = ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_NoInputs |
                                            ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove |
                                            ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings |
                                            ImGuiWindowFlags_AlwaysAutoResize;

// Opens the tooltip window of the widget `widget` beside `anchor`, inside the window; `width`
// bounds its text (FLT_MAX: no bound). Pair with ImGui::End.
void begin_tooltip_beside(uint32_t widget, theme::Rect anchor, float width, bool above) {
  const std::string name = tooltip_window_name(widget);
  // The constraint must be set before the size is asked for and before Begin. An unbounded width
  // stays unbounded, since adding 12 to FLT_MAX leaves the float unchanged.
  ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(width + 12, FLT_MAX));
  // In its first frame the tooltip has no known size and is placed as if it were empty; from the
  // next frame on the fitted size lets tooltip_position choose a side properly.
  const theme::Vec2 size = window_size_this_frame(name.c_str()).value_or(theme::Vec2{0, 0});
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos(theme::iv(tooltip_position(anchor, size, theme::vv(display), above)));
  ImGui::Begin(name.c_str(), nullptr, kTooltipWindow);
  // Over a tooltip shown before it in the frame.
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
}

// Hover help is framed in the base visuals: the window a widget sits in may have pushed its own
// padding, spacing or colours (the board's islands do), which a tooltip opened from inside it
// would otherwise take on.
class BaseStyleScope {
 public:
  // Replaces the whole style rather than single values, so nothing pushed by the surrounding
  // window shows through. With no base style, `saved_` stays empty and both ends of the scope do
  // nothing. Style pushes made inside the scope must be popped before it ends, or their later pops
  // would write base values into the restored style.
  BaseStyleScope() {
    if (const ImGuiStyle* base = theme::base_style()) {
      saved_ = ImGui::GetStyle();
      ImGui::GetStyle() = *base;
    }
  }
  ~BaseStyleScope() {
    if (saved_) ImGui::GetStyle() = *saved_;
  }
  BaseStyleScope(const BaseStyleScope&) = delete;
  BaseStyleScope& operator=(const BaseStyleScope&) = delete;

 private:
  std::optional<ImGuiStyle> saved_;
};

void show_tooltip_for(const Response& r, float width, const std::function<void()>& content, bool above = false) {
  const BaseStyleScope base;
  // tooltip_position puts the tooltip flush against its anchor, so enlarging the widget's
  // rectangle here is what leaves a gap between the two.
  begin_tooltip_beside(r.id, r.rect.expand(2, 4), width, above);
  content();
  ImGui::End();
}

bool hover_help(const Response& r) { return r.hovered && theme::hover_help_ready(); }

}  // namespace

// Narrows both rectangles, because toolkit items take their available width from one or the other.
// The minimum means that content can be narrowed but never widened past the window's own edge.
// `content` must leave the same window current that it started in, since the saved edges are
// written back to it.
void with_right_edge(float right, const std::function<void()>& content) {
  ImGuiWindow* win = ImGui::GetCurrentWindow();
  const float saved_content = win->ContentRegionRect.Max.x, saved_work = win->WorkRect.Max.x;
  win->ContentRegionRect.Max.x = std::min(saved_content, right);
  win->WorkRect.Max.x = std::min(saved_work, right);
  content();
  win->ContentRegionRect.Max.x = saved_content;
  win->WorkRect.Max.x = saved_work;
}

// ---------------------------------------------------------------------------------------------
// Hover help

namespace {
constexpr float kMargin = 4;
// A start along one axis that keeps an extent inside the room, `kMargin` from its ends (its start
// end first where it does not fit).
float inside_window(float at, float extent, float room) {
  // The inner maximum keeps the upper bound from falling below the lower one, which std::clamp
  // requires. In a room of 100, an extent of 30 asked to start at 90 starts at 66; an extent of
  // 200 starts at 4 and runs over the far end.
  return std::clamp(at, kMargin, std::max(kMargin, room - kMargin - extent));
}
}  // namespace

// Works on one side at a time: `above` is a preference that yields when only the other side fits.
// For a display 600 high, an anchor from 560 to 580 and a tooltip 50 high, below would end at 630,
// past the limit of 596, so the tooltip goes above and starts at 510. Horizontally it lines up
// with the anchor's left edge until the window's margin pushes it back.
theme::Vec2 tooltip_position(theme::Rect anchor, theme::Vec2 size, theme::Vec2 display, bool above) {
  const float below_y = anchor.max.y, above_y = anchor.min.y - size.y;
  const bool fits_below = below_y + size.y <= display.y - kMargin;
  const bool fits_above = above_y >= kMargin;
  bool up = above ? fits_above || !fits_below : !fits_below && fits_above;
  // Where neither side has room, the side with more of it; the clamp below keeps it inside.
  if (!fits_above && !fits_below) up = anchor.min.y > display.y - anchor.max.y;
  return {inside_window(anchor.min.x, size.x, display.x), inside_window(up ? above_y : below_y, size.y, display.y)};
}

theme::Vec2 pointer_tooltip_position(theme::Vec2 pointer, theme::Vec2 size, theme::Vec2 display) {
  // Near the right or bottom edge the tooltip is pushed back inside rather than flipped to the
  // pointer's other side, so there it can come to lie under the pointer.
  return {inside_window(pointer.x + 16, size.x, display.x), inside_window(pointer.y + 16, size.y, display.y)};
}

void hover_text(std::string_view text) {
  if (!theme::hover_help_ready()) return;
  const BaseStyleScope base;
  ImGui::PushStyleColor(ImGuiCol_Text, theme::to_toolkit(theme::tokens().text_strong));
  // The text is passed as an argument, not as the format, so a percent sign in it is shown as
  // written. The explicit length is needed because a string_view need not end in a null character.
  ImGui::SetTooltip("%.*s", static_cast<int>(text.size()), text.data());
  ImGui::PopStyleColor();
}

Response& FancyTooltipExt::fancy_tooltip(std::string_view text) {
  // The cast holds only while this object is the base part of a Response. Returning that Response
  // lets the tooltip calls be chained onto a widget's result.
  Response& r = static_cast<Response&>(*this);
  if (r.enabled && hover_help(r)) {
    std::string t(text);
    show_tooltip_for(r, 280, [&] { label(tooltip_text(t), 280); });
  }
  return r;
}

Response& FancyTooltipExt::compact_tooltip(std::string_view text) {
  Response& r = static_cast<Response&>(*this);
  if (r.enabled && hover_help(r)) {
    std::string t(text);
    show_tooltip_for(r, 220, [&] { label(compact_tooltip_text(t), 220); });
  }
  return r;
}

// The toolkit reports no hover for a disabled item, so r.hovered is of no use here and the pointer
// is tested against the rectangle directly.
Response& FancyTooltipExt::fancy_disabled_tooltip(std::string_view text) {
  Response& r = static_cast<Response&>(*this);
  // Under the pointer means in the window the pointer is over: never through a popup over it.
  if (!r.enabled && theme::hover_help_ready() && ImGui::IsMouseHoveringRect(theme::iv(r.rect.min), theme::iv(r.rect.max)) &&
      ImGui::IsWindowHovered()) {
    std::string t(text);
    show_tooltip_for(r, 280, [&] { label(tooltip_text(t), 280); });
  }
  return r;
}

Response& FancyTooltipExt::fancy_hover_card(std::string_view t, std::string_view shortcut, std::string_view body) {
  Response& r = static_cast<Response&>(*this);
  if (r.enabled && hover_help(r)) show_tooltip_for(r, 280, [&] { hover_card(t, shortcut, body); });
  return r;
}

void fancy_tooltip_at_pointer(std::string_view id, std::string_view t, std::string_view body) {
  // A tooltip window of this id's own: a widget's hover help shown in the same frame keeps the
  // toolkit's shared one.
  const std::string name = "##PointerTooltip_" + std::string(id);
  const BaseStyleScope base;
  const ImVec2 m = ImGui::GetIO().MousePos;
  // As in begin_tooltip_beside, the size comes from what the window held in the frame before, or
  // is zero when it was not open then.
  const theme::Vec2 size = window_size_this_frame(name.c_str()).value_or(theme::Vec2{0, 0});
  ImGui::SetNextWindowPos(theme::iv(pointer_tooltip_position({m.x, m.y}, size, theme::vv(ImGui::GetIO().DisplaySize))));
  ImGui::Begin(name.c_str(), nullptr, kTooltipWindow);
  // Over a hover card shown before it in the frame (a badge's help over its cell's card).
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  hover_card(t, "", body);
  ImGui::End();
}

// Shared by the widget hover cards and fancy_tooltip_at_pointer, which open the window around it.
// An empty shortcut or body adds no item, so it leaves no gap either. The body wraps at 280, while
// the title is not wrapped.
void hover_card(std::string_view t, std::string_view shortcut, std::string_view body) {
  theme::Tokens tk = theme::tokens();
  label({std::string(t), 13, tk.text_strong, serif_font(13).family});
  if (!shortcut.empty()) {
    ImGui::SameLine(0, 8);
    keycap(shortcut);
  }
  if (!body.empty()) label({std::string(body), 12, tk.text_muted, serif_font(12).family}, 280);
}

// ---------------------------------------------------------------------------------------------
// Text styles

FontId serif_font(float size) {
  // Falls back to the proportional family when no font set is current or the set has no serif, so
  // callers can use the returned family without checking it.
  const theme::FontSet* fs = theme::current_fonts();
  return {size, fs && fs->serif ? theme::Family::Serif : theme::Family::Proportional};
}

// Uppercases first and spaces afterwards, so the thin spaces (U+2009) fall between the letters as
// displayed and none stands at either end: "ab" becomes A, thin space, B. Working on code points
// keeps multi-byte letters whole.
std::string tracked(std::string_view text) {
  std::u32string up;
  for (char32_t c : bidi::to_u32(text)) up += bidi::to_upper_full(c);
  std::u32string out;
  for (std::size_t i = 0; i < up.size(); ++i) {
    if (i > 0) out.push_back(0x2009);
    out.push_back(up[i]);
  }
  return bidi::to_utf8(out);
}

Response label(const StyledText& t, float wrap) {
  theme::Vec2 size = text_size(t, wrap);
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  theme::Vec2 pos = theme::vv(w->DC.CursorPos);
  Response r = allocate(0, size, false);
  // Replaces the hover result from allocate with a plain test of the rectangle. The window check
  // keeps a label covered by a popup from counting as hovered.
  r.hovered = ImGui::IsMouseHoveringRect(theme::iv(r.rect.min), theme::iv(r.rect.max)) && ImGui::IsWindowHovered();
  text_at(pos, t, wrap);
  return r;
}

Response title(std::string_view text, float size) { return label({std::string(text), size, theme::tokens().text_strong}); }
Response caption(std::string_view text) { return label({std::string(text), 12, theme::tokens().text_muted}); }
namespace {
StyledText eyebrow_text(std::string_view text) { return {tracked(text), 11, theme::tokens().accent}; }
}  // namespace
Response eyebrow(std::string_view text) { return label(eyebrow_text(text)); }
StyledText hint(std::string_view text) { return {std::string(text), 15, theme::tokens().text_muted}; }
StyledText library_hint(std::string_view text) {
  return {std::string(text), 12.5f, theme::tokens().text_muted, serif_font(12.5f).family, true};
}
StyledText tooltip_text(std::string_view text) { return {std::string(text), 12, theme::tokens().text_strong, serif_font(12).family}; }
StyledText compact_tooltip_text(std::string_view text) {
  return {std::string(text), 10.5f, theme::tokens().text_strong, serif_font(10.5f).family};
}

Response section_eyebrow(std::string_view text) {
  ImDrawListSplitter sp;
  sp.Split(theme::dl(), 2);
  // The label goes into the upper channel and the plaque, painted later, into the lower one, so
  // Merge puts the plaque beneath the text. Both channels must be finished before Merge.
  sp.SetCurrentChannel(theme::dl(), 1);
  // A row of the toolkit's interaction height: 8 points of space, then the label centred in it.
  constexpr float kRowHeight = theme::kInteractionHeight;
  const StyledText lt = eyebrow_text(text);
  const theme::Vec2 ts = text_size(lt);
  const theme::Vec2 row = theme::vv(ImGui::GetCursorScreenPos());
  ImGui::Dummy(ImVec2(8 + ts.x, kRowHeight));
  Response r;
  // The response covers the label alone, not the row reserved above, so hover and the plaque
  // follow the letters and not the 8 points before them.
  r.rect = theme::Rect::from_size({row.x + 8, row.y + (kRowHeight - ts.y) / 2}, ts);
  r.enabled = !(GImGui->CurrentItemFlags & ImGuiItemFlags_Disabled);
  r.hovered = ImGui::IsMouseHoveringRect(theme::iv(r.rect.min), theme::iv(r.rect.max)) && ImGui::IsWindowHovered();
  text_at(r.rect.min, lt);
  sp.SetCurrentChannel(theme::dl(), 0);
  theme::Shapes plaque = theme::eyebrow_plaque_shapes(r.rect, theme::active_theme());
  if (!plaque.empty()) theme::paint(theme::dl(), plaque);
  sp.Merge(theme::dl());
  return r;
}

std::string elided(const StyledText& t, float width) {
  // One row: a line break ends what is shown as a cut does, with the ellipsis after it.
  const std::size_t line_break = t.text.find('\n');
  if (line_break == std::string::npos && text_size(t).x <= width) return t.text;
  StyledText row = t;
  if (line_break != std::string::npos) {
    row.text = t.text.substr(0, line_break) + "\u2026";
    if (text_size(row).x <= width) return row.text;
  }
  // Cut at the widest prefix (by character) that leaves room for the ellipsis.
  std::u32string c = bidi::to_u32(row.text);
  float ell = text_size({"\u2026", t.size, t.color, t.family}).x;
  // If the text was cut at a line break, `c` already ends in an ellipsis. That row is known to be
  // too wide, so the loop removes this ellipsis first and the result never has two. Code points
  // are dropped one at a time until the rest fits, down to a lone ellipsis, which is returned even
  // when it is wider than `width`.
  std::size_t n = c.size();
  while (n > 0 &&
         text_size({bidi::to_utf8(std::u32string_view(c).substr(0, n)), t.size, t.color, t.family}).x + ell > width)
    --n;
  return bidi::to_utf8(std::u32string_view(c).substr(0, n)) + "\u2026";
}

theme::Color32 style_text_color() {
  const ImVec4& c = ImGui::GetStyleColorVec4(ImGuiCol_Text);
  const auto byte = base::unit_byte;
  // The style holds unmultiplied values from 0 to 1, whereas the theme's painters expect
  // premultiplied colours, hence the conversion.
  return theme::from_unmultiplied(byte(c.x), byte(c.y), byte(c.z), byte(c.w));
}

Truncated paint_truncated(const StyledText& t, Sense sense) {
  const float avail = ImGui::GetContentRegionAvail().x;
  theme::Vec2 full = text_size(t);
  // The result carries the full text next to the flag, so a caller can still offer what was cut,
  // for instance as a tooltip.
  Truncated out{t.text, {}, full.x > avail || t.text.find('\n') != std::string::npos};
  StyledText shown = t;
  // A text that sets no colour of its own is painted in the style's.
  if (shown.color == theme::Color32{}) shown.color = style_text_color();
  if (out.truncated) shown.text = elided(t, avail);
  theme::Vec2 pos = theme::vv(ImGui::GetCursorScreenPos());
  theme::Vec2 size = text_size(shown);
  // The id comes from the full text, not the shortened one, so it survives a change of width.
  // Equal texts in one id scope get the same id and need a PushID around them.
  out.response = allocate(ImGui::GetID(t.text.c_str()), size, sense == Sense::Click);
  if (ImGui::IsRectVisible(theme::iv(out.response.rect.min), theme::iv(out.response.rect.max))) text_at(pos, shown);
  return out;
}

// ---------------------------------------------------------------------------------------------
// Buttons

Response add(const ButtonSpec& b) {
  theme::Vec2 ts = text_size(b.label);
  // The larger of the minimum and the padded label wins on each axis separately. A
  // secondary_compact label of 40 by 14 gives 64 by 27: the width is 40 + 2 × 12, while the height
  // of 14 + 2 × 2 = 18 gives way to the minimum.
  theme::Vec2 size{std::max(b.min_size.x, ts.x + 2 * b.padding.x), std::max(b.min_size.y, ts.y + 2 * b.padding.y)};
  // Without an explicit id the label's text is hashed, so a label that changes, or appears twice
  // in one scope, needs one of the variants that take an id.
  Response r = allocate(b.id != 0 ? b.id : ImGui::GetID(b.label.text.c_str()), size);
  // In Spruce the end-of-frame wood pass finds these fills and lays the grain over them.
  theme::paint(theme::dl(), theme::RectShape{r.rect, b.rounding, b.fill, {b.outline_width, b.outline}});
  text_at({r.rect.center().x - ts.x / 2, r.rect.center().y - ts.y / 2}, b.label);
  return r;
}

ButtonSpec chip(std::string_view l, const ChipStyle& s) {
  return {{std::string(l), s.size, s.text_color}, s.fill, s.outline, 1, 17, {0, 34}, {10, 8}};
}

namespace {
ButtonSpec toggle_chip_spec(std::string_view l, bool on, float min_width) {
  theme::Tokens t = theme::tokens();
  ChipStyle s = on ? ChipStyle{t.accent, t.on_accent, t.accent_bright, 13}
                   : ChipStyle{theme::active_theme() == theme::AppTheme::DarkRosewood ? theme::rgb(20, 17, 16) : t.surface, t.text_muted,
                               t.border, 13};
  ButtonSpec b = chip(l, s);
  b.min_size = {min_width, 34};
  return b;
}
}  // namespace

Response toggle_chip_sized(std::string_view l, bool on, float min_width) {
  return add(toggle_chip_spec(l, on, min_width));
}

Response toggle_chip(std::string_view l, bool on) { return toggle_chip_sized(l, on, 0); }

Response toggle_chip_with_id(uint32_t id, std::string_view l, bool on) {
  ButtonSpec b = toggle_chip_spec(l, on, 0);
  b.id = id;
  return add(b);
}

namespace {
ButtonSpec secondary_compact_spec(std::string_view l) {
  theme::Tokens t = theme::tokens();
  bool spruce = theme::active_theme() == theme::AppTheme::Spruce;
  ButtonSpec b = skinned(l, {spruce ? theme::rgb(234, 219, 192) : t.field, t.text, spruce ? t.track : t.border, 12});
  // These three settings are made after skinned so that they override whatever sizes it chose.
  b.padding = {12, 2};
  b.rounding = 13.5f;
  b.min_size = {0, 27};
  return b;
}
}  // namespace

Response secondary_compact(std::string_view l) { return add(secondary_compact_spec(l)); }

Response secondary_compact_with_id(uint32_t id, std::string_view l) {
  ButtonSpec b = secondary_compact_spec(l);
  b.id = id;
  return add(b);
}

std::pair<theme::Color32, theme::Color32> primary_fill_stops(theme::AppTheme theme, float hover) {
  struct Stops {
    theme::Color32 top_rest, top_lit, bottom_rest, bottom_lit;
  };
  Stops s;
  switch (theme) {
    case theme::AppTheme::DarkRosewood:
      s = {theme::rgb(232, 182, 101), theme::rgb(255, 201, 120), theme::rgb(180, 118, 58), theme::rgb(210, 160, 92)};
      break;
    case theme::AppTheme::IvoryWhite: s = {theme::rgb(118, 118, 124), theme::rgb(150, 150, 156), theme::rgb(86, 86, 90), theme::rgb(118, 118, 124)}; break;
    case theme::AppTheme::Nocturn: s = {theme::rgb(45, 130, 230), theme::rgb(70, 150, 240), theme::rgb(28, 105, 196), theme::rgb(45, 130, 230)}; break;
    default: s = {theme::rgb(186, 119, 40), theme::rgb(206, 139, 60), theme::rgb(148, 85, 23), theme::rgb(186, 119, 40)}; break;
  }
  // Full hover goes just 60 percent of the way to the lit colours. In DarkRosewood the top's red
  // moves from 232 towards 255 and stops at 232 + 0.6 × 23 = 245.8, stored as 246.
  double u = std::clamp(0.6 * double(hover), 0.0, 1.0);
  return {theme::lerp_opaque(s.top_rest, s.top_lit, u), theme::lerp_opaque(s.bottom_rest, s.bottom_lit, u)};
}

Response primary_sized(std::string_view l, theme::Vec2 min_size, float f, float h0, float p) {
  theme::AppTheme theme = theme::active_theme();
  theme::Tokens tk = theme::tokens_for(theme);
  StyledText lt{std::string(l), f, tk.on_accent};
  theme::Vec2 ts = text_size(lt);
  theme::Vec2 size{std::max(min_size.x, ts.x + 2 * p), std::max(min_size.y, h0)};
  // An empty label gets a fixed id and no text, so a caller can draw its own content over the
  // button. Two such buttons in one id scope would share that id. The height comes from `min_size`
  // and `h0`, not from the text.
  Response r = allocate(ImGui::GetID(lt.text.empty() ? "##primary" : lt.text.c_str()), size);
  float t = theme::animate_bool(r.id, r.hovered, theme::kHoverAnimationTime);
  // Half the height makes the ends fully round, but the radius stops at 18: a button 30 high gets
  // 15, one 44 high gets 18.
  float rad = std::min(size.y / 2, 18.0f);
  if (t > 0) {
    theme::Color32 halo = theme == theme::AppTheme::DarkRosewood
                       ? theme::from_unmultiplied(255, 201, 120, base::floored_byte(t, 70))
                       : theme::from_unmultiplied(tk.accent_bright.r, tk.accent_bright.g, tk.accent_bright.b,
                                           base::floored_byte(t, 50));
    // Blur and opacity both grow with the hover animation, so the halo appears gradually. It is
    // painted before the gradient and therefore lies under the button.
    theme::paint(theme::dl(), theme::ShadowShape{r.rect, rad, {0, 2}, 18 * t, 0, halo});
  }
  auto [top, bottom] = primary_fill_stops(theme, t);
  theme::paint(theme::dl(), theme::gradient_shapes(r.rect, top, bottom, rad));
  theme::Color32 outline = theme == theme::AppTheme::DarkRosewood ? theme::rgba(56, 56, 56, 56) : tk.accent_bright;
  theme::paint(theme::dl(), theme::RectShape{r.rect, rad, theme::kTransparent, {1, outline}});
  if (!lt.text.empty()) text_at(r.rect.center() - ts * 0.5f, lt);
  return r;
}

namespace {
float button_width(const ButtonSpec& b) {
  return std::max(b.min_size.x, text_size(b.label).x + 2 * b.padding.x);
}
}  // namespace

// Measuring with `on` false is enough, because the two states differ in colours and not in text
// size or padding.
float toggle_chip_width(std::string_view l) { return button_width(toggle_chip_spec(l, false, 0)); }
float secondary_compact_width(std::string_view l) { return button_width(secondary_compact_spec(l)); }
// The two primary widths count the label and its padding alone; unlike button_width they know no
// minimum width.
float primary_small_width(std::string_view l) { return text_size({std::string(l), 12}).x + 2 * 12; }
float primary_large_width(std::string_view l) { return text_size({std::string(l), 16}).x + 2 * 24; }
float button_width_of(const ButtonSpec& b) { return button_width(b); }
float button_height_of(const ButtonSpec& b) { return std::max(b.min_size.y, text_size(b.label).y + 2 * b.padding.y); }
float toggle_chip_height(std::string_view l) { return button_height_of(toggle_chip_spec(l, false, 0)); }
float text_width(const StyledText& t) { return text_size(t).x; }

Response count_badge_tinted(std::string_view text, theme::Color32 tint) {
  bool dark = theme::active_theme() == theme::AppTheme::DarkRosewood;
  theme::Tokens t = theme::tokens();
  StyledText lt{std::string(text), 11, tint};
  theme::Vec2 ts = text_size(lt);
  theme::Vec2 pos = theme::vv(ImGui::GetCursorScreenPos());
  // The added 16 and 6 are twice the offset of the text below, which centres the label in the
  // badge.
  Response r = allocate(ImGui::GetID(lt.text.c_str()), {ts.x + 16, ts.y + 6}, false);
  theme::paint(theme::dl(), theme::RectShape{r.rect, 9, dark ? theme::rgb(20, 17, 16) : t.surface, {1, dark ? theme::rgb(46, 39, 33) : t.border}});
  text_at(pos + theme::Vec2{8, 3}, lt);
  return r;
}

void keycap(std::string_view text) {
  theme::Tokens t = theme::tokens();
  StyledText lt{std::string(text), 10.5f, t.text};
  theme::Vec2 ts = text_size(lt);
  theme::Vec2 pos = theme::vv(ImGui::GetCursorScreenPos());
  Response r = allocate(0, {ts.x + 10, ts.y + 2}, false);
  theme::paint(theme::dl(), theme::RectShape{r.rect, 4, t.field, {1, t.track}});
  text_at(pos + theme::Vec2{5, 1}, lt);
}

Response fancy_checkbox(bool& flag, const StyledText& lab) {
  theme::Tokens t = theme::tokens();
  float avail = ImGui::GetContentRegionAvail().x;
  StyledText lt = lab;
  // A size of 0 or less and an all-zero colour mean that the caller left them unset.
  if (lt.size <= 0) lt.size = 13;
  if (lt.color == theme::Color32{}) lt.color = t.text;
  // The 26 taken off is the box of 18 plus a gap of 8. The floor of 1 matters in a narrow window:
  // a wrap width of 0 would switch wrapping off and let the label run on. The same width must be
  // used when the text is painted, or it would break differently from what was measured.
  theme::Vec2 ts = lt.text.empty() ? theme::Vec2{0, 0} : text_size(lt, std::max(avail - 26, 1.0f));
  theme::Vec2 pos = theme::vv(ImGui::GetCursorScreenPos());
  Response r =
      allocate(ImGui::GetID(lt.text.empty() ? "##checkbox" : lt.text.c_str()), {ts.x + 26, std::max(ts.y, 18.0f)});
  // The flag flips before anything is painted, so the box shows the new state in the frame of the
  // click.
  if (r.clicked) {
    flag = !flag;
    r.changed = true;
  }
  if (ImGui::IsRectVisible(theme::iv(r.rect.min), theme::iv(r.rect.max))) {
    // The box's fill follows the flag at once and only the tick follows `k`. Its first stroke is
    // drawn while `k` goes from 0 to 0.5 and its second from 0.5 to 1: at 0.25 half of the first
    // stroke shows, at 0.75 the whole first and half of the second.
    float k = theme::animate_bool(r.id, flag, theme::kDefaultAnimationTime);
    theme::Rect box = theme::Rect::from_size({pos.x, pos.y + (r.rect.height() - 18) / 2}, {18, 18});
    theme::paint(theme::dl(), theme::RectShape{box, 4, flag ? t.accent : t.surface, {1, (flag || r.hovered) ? t.accent : t.border}});
    theme::Vec2 P0 = box.min + theme::Vec2{4.32f, 9.54f}, P1 = box.min + theme::Vec2{7.74f, 12.96f}, P2 = box.min + theme::Vec2{13.86f, 5.40f};
    if (k > 0) theme::paint(theme::dl(), theme::LineShape{P0, P0 + (P1 - P0) * std::min(2 * k, 1.0f), {2, t.on_accent}});
    if (k > 0.5f) theme::paint(theme::dl(), theme::LineShape{P1, P1 + (P2 - P1) * (2 * k - 1), {2, t.on_accent}});
    if (!lt.text.empty()) text_at({box.max.x + 8, r.rect.center().y - ts.y / 2}, lt, std::max(avail - 26, 1.0f));
  }
  return r;
}

Response fancy_checkbox(bool& flag, std::string_view label) {
  return fancy_checkbox(flag, StyledText{std::string(label), 13, theme::tokens().text});
}

Response spinner(float radius, theme::Color32 ink) {
  Response r = allocate(0, {2 * radius, 2 * radius}, false);
  // The angle is reduced to one turn in double precision before it is narrowed to float, so the
  // motion stays smooth however long the program runs. At 6 radians a second, a turn takes about
  // 1.05 seconds.
  const float start = static_cast<float>(std::fmod(ImGui::GetTime() * 6.0, 2 * 3.14159265358979));
  const ImVec2 c(r.rect.min.x + radius, r.rect.min.y + radius);
  // The arc of 4.7 radians leaves about a quarter of the circle open. Drawing it 1.5 inside the
  // radius keeps the 2.5 wide stroke within the reserved square.
  theme::dl()->PathArcTo(c, radius - 1.5f, start, start + 4.7f, 24);
  theme::dl()->PathStroke(theme::to_toolkit(ink), 0, 2.5f);
  return r;
}

// ---------------------------------------------------------------------------------------------
// Text fields

float vertical_text_margin(float h, float row_height) { return std::max((h - row_height) / 2, 2.0f); }

namespace {

theme::EditorOptions field_options(const FieldStyle& s, float font_size, theme::Family family, float w, float h, float p) {
  theme::Tokens t = theme::tokens();
  theme::EditorOptions o;
  o.font_size = font_size;
  o.family = family;
  o.text_color = t.text;
  o.hint_color = t.text_muted;
  o.selection = s.selection;
  o.caret_color = t.text_strong;
  o.width = w;
  o.height = h;
  // Centres one row by splitting the height left over: a field 44 high with a font of 15 gets 14.5
  // above and below. The margin doesn't go under 2, so a height of 0 gives 2.
  o.margin = {p, vertical_text_margin(h, font_size)};
  // A press gives the field the keyboard at once, so what it shows while pressed is the outline
  // of a field being edited.
  o.look = {s.background, s.idle, s.hovered, s.selection_outline, 1, s.rounding};
  return o;
}

Response from_editor(const theme::EditorOutput& e) {
  // Members not copied here, such as enabled and held, keep the defaults of Response.
  Response r;
  r.id = e.id;
  r.rect = e.rect;
  r.hovered = e.hovered;
  r.clicked = e.clicked;
  r.changed = e.changed;
  r.submitted = e.submitted;
  return r;
}

}  // namespace

Response sized_field(FontId font, const FieldEditor& editor, StyleFn style, float width, float height, float margin) {
  auto o = field_options(fields_styled_by(style), font.size, font.family, width, height, margin);
  o.hint = std::string(editor.hint);
  o.multiline = editor.multiline;
  o.password = editor.password;
  return from_editor(theme::text_editor(editor.id, editor.text, o));
}

Response library_field_multiline(int rows, const FieldEditor& editor, float width) {
  const FontId font = serif_font(12.5f);
  auto o = field_options(fields_styled_by(style_library_fields), font.size, font.family, width, 0, 8);
  o.hint = std::string(editor.hint);
  // With a height of 0 the computed vertical margin would be the minimum of 2, so it is set
  // outright. The height itself is left to the editor, which gets `rows` instead.
  o.margin = {8, 6};
  o.multiline = true;
  o.enter_submits = false;
  o.rows = rows;
  return from_editor(theme::text_editor(editor.id, editor.text, o));
}

namespace {

// A single-line field's region in the toolkit: the current window's input and painter, and the
// editor's state, which stays stored under its id in the editors' memory.
class ToolkitFieldRegion final : public bidi::FieldRegion {
 public:
  bool primary_pressed() const override { return ImGui::GetIO().MouseClicked[0]; }
  bool shift_held() const override { return ImGui::GetIO().KeyShift; }
  // Nothing has to be copied back: field_output points `cursor` at the stored editor state itself,
  // so a change made through it is already kept and needs only a new frame to show.
  void store_state() override { theme::request_repaint(); }
  void fill(const bidi::Box& rect, const bidi::Box& clip, bidi::Rgba colour, float factor) override {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The clip is intersected with the one already in force, so a highlight can't spill out of the
    // window. The push and the pop must stay paired around the paint call.
    dl->PushClipRect({clip[0], clip[1]}, {clip[2], clip[3]}, true);
    const theme::Color32 c = theme::scale_linear({colour[0], colour[1], colour[2], colour[3]}, factor);
    theme::paint(dl, theme::RectShape{{{rect[0], rect[1]}, {rect[2], rect[3]}}, 0, c, {}});
    dl->PopClipRect();
  }
};

// What the pass after a right-to-left field reads of its editor's output.
bidi::FieldOutput field_output(const theme::EditorOutput& out) {
  bidi::FieldOutput f;
  if (out.has_pointer) f.pointer = std::array<float, 2>{out.pointer.x, out.pointer.y};
  f.clicked = out.clicked;
  f.click_count = out.click_count;
  f.dragged = out.dragged;
  f.focused = out.focused;
  f.rect = {out.rect.min.x, out.rect.min.y, out.rect.max.x, out.rect.max.y};
  // This points into the editor's output rather than copying it, so the returned value must not
  // outlive `out`.
  f.galley = &out.galley;
  f.block = {out.galley_pos.x, out.galley_pos.y};
  f.cursor = &theme::editor_state(out.id).cursor;
  return f;
}

}  // namespace

Response sized_bidi_field(const char* id, std::string& text, const StyledText& h, float font_size, theme::Family family,
                          StyleFn style, float width, float height, float margin) {
  FieldStyle s = fields_styled_by(style);
  auto o = field_options(s, font_size, family, width, height, margin);
  o.hint = h.text;
  o.hint_size = h.size;
  o.hint_color = h.color;
  o.hint_italic = h.italic;
  // Decided before the editor runs: the first right-to-left letter typed switches alignment
  // and selection painting from the next frame on.
  const bool rtl = bidi::holds_rtl(text);
  o.align_right = rtl;
  // The pass after the editor paints its own selection for right-to-left text; leaving the
  // editor's highlight visible would show two.
  if (rtl) o.selection = theme::kTransparent;
  auto out = theme::text_editor(id, text, o);
  // The answer from before the edit is used again on purpose. The editor has just been laid out
  // with it, so testing the changed text anew could run this pass on a field that was aligned and
  // highlighted the other way.
  if (rtl) {
    ToolkitFieldRegion region;
    bidi::finish_bidi_field(region, field_output(out), text, {s.selection.r, s.selection.g, s.selection.b, s.selection.a});
  }
  return from_editor(out);
}

Response field_with_icon_bidi(const char* id, std::string& text, const StyledText& h, theme::IconPainter icon, float width) {
  // The margin of 32 keeps the text clear of the icon, which is centred at 17 and ends at 24.5.
  // The icon is painted after the field, as the field's background would otherwise cover it.
  Response r = sized_bidi_field(id, text, h, 15, theme::Family::Proportional, theme::style_fields, width, 44, 32);
  theme::Vec2 c{r.rect.min.x + 17, r.rect.center().y};
  paint_icon(icon, {{c.x - 7.5f, c.y - 7.5f}, {c.x + 7.5f, c.y + 7.5f}}, theme::rgb(150, 142, 132));
  return r;
}

Response library_field_with_icon_bidi(const char* id, std::string& text, const StyledText& h, theme::IconPainter icon,
                                      float width) {
  // The same arrangement on a smaller scale: the icon ends at 13 + 6 = 19, before the text's
  // margin of 24.
  Response r = sized_bidi_field(id, text, h, 12.5f, serif_font(12.5f).family, theme::style_library_fields, width, 28, 24);
  theme::Vec2 c{r.rect.min.x + 13, r.rect.center().y};
  paint_icon(icon, {{c.x - 6, c.y - 6}, {c.x + 6, c.y + 6}}, theme::tokens().text_muted);
  return r;
}

// ---------------------------------------------------------------------------------------------
// Entrance motion

namespace {
constexpr uint32_t kStaggerKey = 0x5747A66E;  // a fixed key no other value uses
}

// The first call stores the current time and later ones return it while it is kept, so the blocks
// of one entrance measure their delays from a common start.
double stagger() {
  if (auto v = theme::temp_get(kStaggerKey)) return *v;
  double now = ImGui::GetTime();
  theme::temp_set(kStaggerKey, now);
  return now;
}

// Each index waits 0.04 seconds longer than the one before, then moves for 0.28 seconds, fast at
// first and slowing towards the end. For index 2 at 0.22 seconds, p is (0.22 − 0.08) / 0.28 = 0.5,
// so the opacity is 1 − 0.5³ = 0.875 and the block stands 0.125 × 6 = 0.75 below its place.
std::pair<float, float> entrance_motion(double elapsed, int index) {
  double p = std::clamp((elapsed - 0.04 * index) / 0.28, 0.0, 1.0);
  double e = 1 - std::pow(1 - p, 3);
  return {static_cast<float>(e), static_cast<float>((1 - e) * 6)};
}

bool begin_entrance(int index) {
  // Below half of 1/255: every colour of the block rounds to alpha 0, so it is invisible.
  constexpr float kEntranceFloor = 1.0f / 1024.0f;
  double now = ImGui::GetTime();
  double origin = stagger();
  double p = std::clamp(((now - origin) - 0.04 * index) / 0.28, 0.0, 1.0);
  // Repaints are requested while a block is still waiting for its turn too; without them an idle
  // window might not draw the frames in which it should start.
  if (p < 1) theme::request_repaint();
  auto [e, dy] = entrance_motion(now - origin, index);
  // A finished block returns before the cursor or the opacity is touched, so it costs nothing more
  // and end_entrance has nothing to undo.
  if (e >= 1) return false;
  // Exactly dy lower: a spacer item would add the layout's item spacing too, and the block would
  // jump by it when its motion ends.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::SetCursorScreenPos(ImVec2(at.x, at.y + dy));
  // The opacity starts just above 0, not at 0: the toolkit skips the items of a window begun at
  // opacity 0, so a block's child windows (tiles, lists) would take no clicks while they wait for
  // their turn. At the floor every colour's alpha still rounds to 0: nothing of the block shows.
  ImGui::PushStyleVar(ImGuiStyleVar_Alpha, std::max(e, kEntranceFloor) * ImGui::GetStyle().Alpha);
  return true;
}

void end_entrance(bool moving) {
  // `moving` must be what begin_entrance returned for this block. It pushed an opacity only when
  // it returned true, and an unmatched pop would upset the style stack.
  if (moving) ImGui::PopStyleVar();
}

// ---------------------------------------------------------------------------------------------
// Theme picker

PickerCards theme_picker_cards(float W, float s) {
  // Five cards share a line when each gets at least 120, otherwise larger and flatter ones wrap.
  // With a spacing of 10, a width of 700 gives cards of 660 / 5 = 132 by 80. A width of 400 would
  // give 72, so the cards take half the line instead, 195, limited to 180, by 50.
  float w5 = (W - 4 * s) / 5;
  if (w5 >= 120) return {std::min(w5, 160.0f), 80, true};
  return {std::clamp((W - s) / 2, 90.0f, 180.0f), 50, false};
}

std::vector<theme::Rect> theme_picker_card_rects(theme::Vec2 origin, float W, theme::Vec2 spacing) {
  const PickerCards pc = theme_picker_cards(W, spacing.x);
  // The half point keeps five cards that fill the width exactly on one line despite rounding.
  const float right = origin.x + W;
  std::vector<theme::Rect> out;
  theme::Vec2 at = origin;
  for (std::size_t i = 0; i < theme::kAllThemes.size(); ++i) {
    if (i > 0) {
      const float last_right = out.back().max.x;
      // Continues the row while the next card still ends inside it, otherwise starts a new one
      // under the last card. For a width of 400, a spacing of 10 and cards of 180, the second card
      // ends at 370 and stays; the third would end at 560 and wraps.
      if (last_right + spacing.x + pc.width <= right + 0.5f)
        at = {last_right + spacing.x, out.back().min.y};
      else
        at = {origin.x, out.back().max.y + spacing.y};
    }
    out.push_back(theme::Rect::from_size(at, {pc.width, pc.height}));
  }
  return out;
}

// Depends on the current cursor and available width, so it gives the picker's places only when
// called where theme_picker_row is about to be drawn, before anything moves the cursor.
std::vector<theme::Rect> theme_picker_card_rects_here() {
  const ImGuiStyle& st = ImGui::GetStyle();
  return theme_picker_card_rects(theme::vv(ImGui::GetCursorScreenPos()), ImGui::GetContentRegionAvail().x,
                                 theme::vv(st.ItemSpacing));
}

std::optional<theme::AppTheme> theme_picker_row(theme::AppTheme current) {
  theme::Tokens t = theme::tokens();
  float s = ImGui::GetStyle().ItemSpacing.x;
  const float W = ImGui::GetContentRegionAvail().x;
  PickerCards pc = theme_picker_cards(W, s);
  std::optional<theme::AppTheme> result;
  // A wrapping row: each card at its place in the row's layout.
  const std::vector<theme::Rect> places = theme_picker_card_rects_here();
  for (theme::AppTheme th : theme::kAllThemes) {
    // The places were filled in the order of kAllThemes but are looked up by theme_index, so the
    // two orders must agree.
    const theme::Rect& place = places[theme::theme_index(th)];
    // Exact comparison of the floats works because a card that stays in a row copies its y from
    // the card before. SameLine keeps the toolkit's line bookkeeping in step, and the cursor is
    // then set to the computed place.
    if (theme::theme_index(th) > 0 && place.min.y == places[theme::theme_index(th) - 1].min.y)
      ImGui::SameLine(0, s);
    ImGui::SetCursorScreenPos(theme::iv(place.min));
    // The cards share one id string, so the theme's index has to be pushed to tell them apart.
    ImGui::PushID(static_cast<int>(theme::theme_index(th)));
    Response r = allocate(ImGui::GetID("theme_card"), {pc.width, pc.height});
    ImGui::PopID();
    bool sel = th == current;
    theme::Color32 fill = sel ? t.surface : r.hovered ? t.surface_alt : t.field;
    // Painted in layers: fill, then the grain on the Spruce card, then the outline by itself, so
    // that the grain doesn't cover the border.
    theme::paint(theme::dl(), theme::RectShape{r.rect, 12, fill, {}});
    if (th == theme::AppTheme::Spruce) theme::paint_grain(theme::dl(), r.rect, {1.0f, false, true, false}, 12, r.hovered ? 1.0f : 0.0f);
    theme::paint(theme::dl(), theme::RectShape{r.rect, 12, theme::kTransparent,
                          sel ? theme::Stroke{2, t.accent} : theme::Stroke{1, r.hovered ? t.accent_bright : t.border}});
    text_at(r.rect.min + theme::Vec2{8, 9}, {std::string(theme::picker_title(th)), 13, sel ? t.text_strong : t.text});
    text_at(r.rect.min + theme::Vec2{8, 30}, {std::string(theme::picker_subtitle(th)), 10, t.text_muted});
    if (sel) {
      StyledText badge{th == theme::AppTheme::SonataGold ? "Default" : "Active", 9, t.accent};
      theme::Vec2 bs = text_size(badge);
      // The extra 19 is the 15 before the text, which holds the tick mark, plus 4 after it; the
      // extra 4 in height is 2 above and 2 below.
      float bw = bs.x + 19, bh = bs.y + 4;
      theme::Vec2 at =
          pc.five_across ? theme::Vec2{r.rect.min.x + 8, r.rect.min.y + 48} : theme::Vec2{r.rect.max.x - 8 - bw, r.rect.min.y + 9};
      theme::Rect b = theme::Rect::from_size(at, {bw, bh});
      theme::paint(theme::dl(), theme::RectShape{b, 4, theme::lerp(fill, t.accent, 35.0 / 255.0), {}});
      float m = b.center().y, x = b.min.x;
      theme::paint(theme::dl(),
            theme::PathShape{{{x + 4, m}, {x + 6.8f, m + 2.8f}, {x + 12, m - 3.2f}}, false, theme::kTransparent, {1.4f, t.accent}});
      text_at({x + 15, b.min.y + 2}, badge);
    }
    if (r.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    // A click on the theme already in use gives no result, so a returned value always means a
    // change.
    if (r.clicked && !sel) result = th;
  }
  return result;
}

namespace {
// Byte offsets where a code point starts.
std::vector<std::size_t> code_point_starts(std::string_view s) {
  // In UTF-8 the bytes that continue a character have the form 10xxxxxx; the others begin one.
  // "aé" is three bytes long and gives the offsets 0 and 1.
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) out.push_back(i);
  return out;
}
}  // namespace

std::string elide_to_width(std::string_view text, float max_width, const std::function<float(std::string_view)>& measure) {
  if (measure(text) <= max_width) return std::string(text);
  static constexpr std::string_view kEllipsis = "…";
  const std::vector<std::size_t> starts = code_point_starts(text);
  // The longest prefix that fits with the ellipsis, found by halving.
  std::size_t lo = 0, hi = starts.size();
  while (lo < hi) {
    // Rounding up is what ends the loop: with `lo` 0 and `hi` 1, rounding down would try 0 again
    // and again without progress.
    const std::size_t mid = (lo + hi + 1) / 2;
    // starts[mid] is the first byte after `mid` code points, so the cut never splits a character.
    // For "aéb" the starts are 0, 1 and 3, and a `mid` of 2 keeps the three bytes of "aé". A `mid`
    // equal to the count has no entry and takes the whole text.
    std::string probe(text.substr(0, mid < starts.size() ? starts[mid] : text.size()));
    probe += kEllipsis;
    if (measure(probe) <= max_width)
      lo = mid;
    else
      hi = mid - 1;
  }
  // When not even one character fits, `lo` is still 0 and the result is the ellipsis alone,
  // whatever its own width.
  std::string out(text.substr(0, lo < starts.size() ? starts[lo] : text.size()));
  // Trailing blanks before the ellipsis read as a gap.
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out + std::string(kEllipsis);
}

}  // namespace client::theme
