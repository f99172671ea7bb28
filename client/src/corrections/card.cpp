/*
 * Draws the floating repair card and the small bar menu in immediate mode, anew on each call.
 * render_card reads a CardView, picks a body from its scan status and mode, and passes two
 * collectors down through the helpers: CardActions gathers what was clicked and CardLayout the
 * rectangles that were drawn. The view is not changed here, so a click shows only once the caller
 * has applied the returned actions and passes in a new view; the context switches are the
 * exception and are written through their pointers. The dial, chip and wrapping helpers serve the
 * Notes body, and the caption functions at namespace level turn times and patches into text.
 */
#include "client/src/corrections/card.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <fmt/format.h>

#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "shared/src/bar_fixer/labels.hpp"
#include "shared/src/bar_fixer/length_dial.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/toolkit_bridge.hpp"
#include "shared/src/note_name/note_name.hpp"
#include "imgui.h"
#include "imgui_internal.h"

namespace client::corrections {

using shared::glyph_overrides::auto_label;
using shared::glyph_overrides::FontKind;
using shared::glyph_overrides::ScoreFont;
using shared::glyph_overrides::target_label;

namespace {

using theme::last_rect;

// The index is the mode number that CardView and CardActions carry, and render_card branches on
// the same numbers, so the order must not change.
constexpr const char* kModeNames[] = {"Notes", "Signs", "Fonts", "Lines"};

// The sign chips: label (also the tooltip) and the glyph's variant index.
struct SignChip {
  // Besides being the tooltip, this is hashed into the chip's ImGui ID by glyph_chip, so two glyph
  // chips in one ID scope need different labels.
  const char* label;
  // Compared with the view's current_sign and sent back as the payload of a kind 0 choice. The
  // same numbers index kGlyphs in fix_caption.
  std::size_t glyph;
  const char* text;
};
constexpr SignChip kSigns[] = {{"Sharp", 0, "\uE262"},
                               {"Flat", 1, "\uE260"},
                               {"Natural", 2, "\uE261"},
                               {"Double sharp", 3, "\uE263"},
                               {"Double flat", 4, "\uE264"}};
struct StepChip {
  const char* label;
  const char* arrow;
  // Counted in staff steps, not semitones, which is why an octave is 7 and not 12.
  std::int8_t step;
};
constexpr StepChip kSteps[] = {{"Up a step", "\u2191", 1},
                               {"Down a step", "\u2193", -1},
                               {"Up an octave", "\u21C8", 7},
                               {"Down an octave", "\u21CA", -7}};
struct ValueChip {
  const char* label;
  // The denominator of the length: 4 is a quarter, 64 a sixty-fourth. The note chip and the rest
  // chip of a row report the same number, through pick_value and pick_rest.
  std::uint32_t value;
  const char* note;
  float note_size;
  const char* rest_label;
  const char* rest;
  float rest_size;
};
constexpr ValueChip kValues[] = {
    {"Whole", 1, "\uE1D2", 18, "Whole rest", "\uE4E3", 22},   {"Half", 2, "\uE1D3", 18, "Half rest", "\uE4E4", 22},
    {"Quarter", 4, "\uE1D5", 18, "Quarter rest", "\uE4E5", 20}, {"8th", 8, "\uE1D7", 18, "8th rest", "\uE4E6", 20},
    {"16th", 16, "\uE1D9", 18, "16th rest", "\uE4E7", 20},    {"32nd", 32, "\uE1DB", 16, "32nd rest", "\uE4E8", 17},
    {"64th", 64, "\uE1DD", 14, "64th rest", "\uE4E9", 16}};

// A chip showing one glyph of the music font; its label is its tooltip.
// A caption wrapped to the card's column.
void wrapped(std::string text) { theme::label({std::move(text), 12, theme::tokens().text_muted}, 296); }

// The mode chips: Notes, the Advanced chip, and while the repair row shows, Signs, Fonts and Lines.
void mode_chips(const CardView& v, CardActions& out, CardLayout& drawn) {
  {
    const auto notes = theme::toggle_chip("Notes", v.mode == 0);
    drawn.modes.push_back(notes.rect);
    // A click on the chip that is already on reports nothing, so a set mode means a real change.
    if (notes.clicked && v.mode != 0) out.mode = 0;
  }
  // The row also stays open in any mode other than Notes, so the chip of the current mode can be
  // seen. Closing it therefore needs both advanced to be false and the mode to be 0.
  const bool shown = v.advanced || v.mode != 0;
  ImGui::SameLine();
  const auto adv = theme::secondary_compact(shown ? "Advanced \u25BE" : "Advanced \u25B8");
  drawn.advanced = adv.rect;
  if (adv.clicked) out.advanced = !shown;
  if (shown) {
    theme::extra_gap(4);
    theme::eyebrow("Advanced");
    theme::extra_gap(3);
    // Starts at 1 because the Notes chip is drawn above. Rectangles are pushed in mode order, so
    // drawn.modes[i] belongs to mode i; it holds a single entry while the row is closed.
    for (std::uint8_t i = 1; i < 4; ++i) {
      if (i > 1) ImGui::SameLine();
      ImGui::PushID(i);
      const auto r = theme::toggle_chip(kModeNames[i], v.mode == i);
      ImGui::PopID();
      drawn.modes.push_back(r.rect);
      if (r.clicked && v.mode != i) out.mode = i;
    }
  }
  theme::extra_gap(4);
  // Only the vertical spacing is changed, for the separator alone; the horizontal value is passed
  // through as it is.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 6});
  ImGui::Separator();
  ImGui::PopStyleVar();
}

// The Signs card: the sign picked on the page and the 27 names it can be given.
void what_is_this_card(const CardView& v, CardActions& out, CardLayout& drawn) {
  // With no sign picked there is nothing to name, so the body ends with the hint and drawn.names
  // stays empty.
  if (!v.sign_font) {
    wrapped("Click a sign shown in red: the reader could not name it.");
    return;
  }
  theme::eyebrow("What is this sign?");
  theme::caption(*v.sign_font);
  // The box shows the opposite of what the view stores, so the value is inverted on the way in and
  // again on the way out.
  bool everywhere = !v.only_this_score;
  if (theme::fancy_checkbox(everywhere, {"Everywhere in this font", 12.5f, theme::tokens().text}).clicked)
    out.only_this_score = !everywhere;
  if (v.only_this_score) theme::caption("Unticked, only in this score.");
  theme::extra_gap(4);
  // The list scrolls inside a fixed height of 230, so the card does not grow with the number of
  // names. EndChild has to be called whatever BeginChild returns.
  ImGui::BeginChild("sign_names", {0, 230}, false);
  const float right = ImGui::GetContentRegionAvail().x;
  // The width already used in the current row, spacing included. With 280 points available, a
  // spacing of 8 and buttons 116 wide, the first leaves x at 124, the second ends at 240 and fits,
  // and the third would end at 364, so it starts a new row with x back at 0.
  float x = 0;
  for (std::size_t i = 0; i < score_reader::pdf::kTargetCount; ++i) {
    const auto t = static_cast<score_reader::pdf::Target>(i);
    const std::string_view label = target_label(t);
    // Both ends of the text are passed because a string_view need not end in a null character. The
    // 16 is room for the button beyond its text.
    const float w = ImGui::CalcTextSize(label.data(), label.data() + label.size()).x + 16;
    if (i > 0 && x + w <= right)
      ImGui::SameLine();
    else
      x = 0;
    x += w + ImGui::GetStyle().ItemSpacing.x;
    // The ID comes from the target's index, so the buttons stay distinct even where two targets
    // have the same label.
    ImGui::PushID(static_cast<int>(i));
    const auto r = theme::secondary_compact(label);
    ImGui::PopID();
    drawn.names.push_back(r.rect);
    if (r.clicked) out.named = t;
  }
  ImGui::EndChild();
}

// One font's row: its name, detail, warning and its Music, Text and Auto buttons.
void font_row(const ScoreFont& f, const char* detail, bool selected, bool bring, CardActions& out, CardLayout& drawn,
              const theme::Tokens& tk) {
  // Every row has the same Music and Text chips, so the font's name scopes their IDs; without it a
  // click in one row could not be told from a click in another.
  ImGui::PushID(f.name.c_str());
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // The tint behind a selected row needs the row's size, which is known only after its contents
  // are laid out. So the contents go to channel 1 first, the tint to channel 0 afterwards, and the
  // merge puts channel 0 underneath.
  dl->ChannelsSplit(2);
  dl->ChannelsSetCurrent(1);
  ImGui::BeginGroup();
  // Three points above the text, and three below the chips, lie inside the group and so inside the
  // tint and the hover area.
  ImGui::Dummy({0, 3});
  theme::label({f.name, 12.5f, tk.text_strong}, 280);
  if (detail) wrapped(detail);
  if (f.note) theme::label({std::string("\u26A0\uFE0F ") + *f.note, 12, tk.danger}, 280);
  // In the order Music, Text, Auto.
  std::array<theme::Rect, 3> buttons;
  const auto music = theme::toggle_chip("Music", f.mark == FontKind::Music);
  buttons[0] = music.rect;
  if (music.clicked && f.mark != FontKind::Music) out.font_mark.emplace(f.name, FontKind::Music);
  ImGui::SameLine();
  const auto text = theme::toggle_chip("Text", f.mark == FontKind::Text);
  buttons[1] = text.rect;
  if (text.clicked && f.mark != FontKind::Text) out.font_mark.emplace(f.name, FontKind::Text);
  ImGui::SameLine();
  // Auto is lit when the user has set no mark; its label is made from what the app decided for the
  // font.
  const auto automatic = theme::toggle_chip(auto_label(f.automatic), !f.mark.has_value());
  buttons[2] = automatic.rect;
  // A font name paired with an empty kind means that the mark is to be removed, which differs from
  // font_mark not being set at all: that means no click.
  if (automatic.clicked && f.mark) out.font_mark.emplace(f.name, std::nullopt);
  ImGui::Dummy({0, 3});
  ImGui::EndGroup();
  // Entries follow the order of drawing, not the order of v.fonts: fonts_card draws the music and
  // marked fonts first and the others after them.
  drawn.font_buttons.push_back(buttons);
  // After EndGroup the whole group counts as the last item, so this is the row's bounding box. It
  // must be read before another item is submitted.
  const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
  dl->ChannelsSetCurrent(0);
  if (selected) {
    const theme::Color32 a = tk.accent;
    dl->AddRectFilled({lo.x - 3, lo.y}, {hi.x + 3, hi.y}, IM_COL32(a.r, a.g, a.b, 36), 4);
  }
  dl->ChannelsMerge();
  // A plain rectangle test, so the row also counts as hovered while the mouse is over one of its
  // chips. hovered_font is reported in every frame the mouse stays there.
  if (ImGui::IsMouseHoveringRect(lo, hi)) {
    // The green at half opacity: each stored channel halved, alpha 128.
    const theme::Color32 g = tk.success;
    const theme::Color32 half{uint8_t(g.r / 2), uint8_t(g.g / 2), uint8_t(g.b / 2), 128};
    dl->AddRect({lo.x - 5, lo.y - 2}, {hi.x + 5, hi.y + 2}, theme::to_toolkit(half), 4, 0, 1);
    out.hovered_font = f.name;
  }
  // Scrolls the picked row to the middle of the list and tells the caller so, which lets it drop
  // the request. If the request stayed set, the list would be pulled back each frame and could not
  // be scrolled by hand.
  if (selected && bring) {
    ImGui::SetScrollHereY(0.5f);
    out.brought_into_view = true;
  }
  theme::extra_gap(4);
  ImGui::PopID();
}

// The Fonts card: the fonts that draw music here or that the user marked, then the others.
void fonts_card(const CardView& v, CardActions& out, CardLayout& drawn, const theme::Tokens& tk) {
  theme::eyebrow("Fonts in this score");
  wrapped("Auto lets the app decide, and says what it decided. Choose Music or Text only where it got a font "
                 "wrong. Your choice holds in every score using the font.");
  theme::extra_gap(4);
  ImGui::BeginChild("score_fonts", {0, 220}, false);
  bool others = false;
  for (const ScoreFont& f : v.fonts) {
    // The first pass leaves out fonts that neither draw music here nor carry a mark, and only
    // notes that there are some. The second pass tests the same condition the other way round, so
    // a font gets exactly one row. A change to one test must be made to both.
    if (!f.music && !f.mark) {
      others = true;
      continue;
    }
    // Music in use is tested first, so such a font gets the first text whatever its mark. A font
    // that fails this test must have a mark, or it would have been skipped above, so the last two
    // texts need only tell Text from Music.
    const char* detail = f.music ? "The notes on this page are read from this font."
                         : f.mark == FontKind::Text ? "You marked it Text: nothing in it is read as music."
                                                    : "You marked it Music, but nothing on this page is drawn in it.";
    font_row(f, detail, v.picked_font == f.name, v.bring_font_into_view, out, drawn, tk);
  }
  if (others) {
    theme::extra_gap(4);
    theme::eyebrow("Other fonts");
    wrapped("Titles, words and fonts not used on this page. Nothing to do here unless notes in one of them are "
                   "missed: then mark it Music.");
    theme::extra_gap(2);
    for (const ScoreFont& f : v.fonts)
      if (!f.music && !f.mark) font_row(f, nullptr, v.picked_font == f.name, v.bring_font_into_view, out, drawn, tk);
  }
  ImGui::EndChild();
}

// The Lines card: what the handles do, and the undo of the page's last change.
void systems_card(CardActions& out, CardLayout& drawn) {
  wrapped("Where the app split one line of music in two, or ran two together, click the handle between them: "
                 "Join makes them one line, Split makes two.");
  theme::extra_gap(4);
  // This body is given no view, so the button looks the same whether or not there is a change to
  // undo; the click is simply passed on.
  const auto undo = theme::secondary_compact("Undo last join or split");
  drawn.undo_system = undo.rect;
  if (undo.clicked) out.undo_lines = true;
}

// The chip is drawn from its glyph but identified by its label. The ID thus stays the same when
// the glyph changes, as when the Quarter chip gains a dot, and a press is not lost between frames.
theme::Response glyph_chip(const char* label, const char* glyph, float size, bool on) {
  const theme::Tokens t = theme::tokens();
  const theme::ChipStyle style = on ? theme::ChipStyle{t.accent, t.on_accent, t.accent_bright, size}
                                    : theme::ChipStyle{t.surface, t.text, t.border, size};
  theme::ButtonSpec b = theme::chip(glyph, style);
  b.label.family = theme::Family::Smufl;
  b.label.size = size;
  b.min_size = {34, 34};
  b.padding = {6, 2};
  b.id = ImGui::GetID(label);
  // add is found through its argument's namespace: b is a theme type, so the unqualified call
  // reaches the theme's function.
  theme::Response r = add(b);
  r.compact_tooltip(label);
  return r;
}

// Places the next item of a wrapping row: beside the one before when `width` more points fit in
// the card's column, else on a new line.
void flow(bool first, float width) {
  // Doing nothing leaves the cursor where ImGui put it after the last item, at the start of a new
  // line.
  if (first) return;
  // Measured from the window's left edge: 14 of padding and the 300-point column. A scroll bar
  // therefore does not alter the wrapping. With the window at x 100 the limit is 414: after an
  // item ending at 360, with a spacing of 8, a width of 40 ends at 408 and stays; after one ending
  // at 370 it would end at 418 and wraps.
  const float limit = ImGui::GetWindowPos().x + 14 + 300;
  if (ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x + width <= limit) ImGui::SameLine();
}
// Estimates a text button's width before it is drawn, for flow; pad is the allowance for what
// surrounds the text.
float text_width(std::string_view label, float pad = 22) {
  return ImGui::CalcTextSize(label.data(), label.data() + label.size()).x + pad;
}

// The length dial's colours per theme: face, face outline, idle hub, hub outline, selected fill,
// hover fill (premultiplied, alpha 36), selected label, label.
struct DialColors {
  theme::Color32 face, face_line, hub, hub_line, selected, hover, selected_label, label;
};
// The values fill DialColors by position, so they must keep the order of its fields. The hover
// colour is written out as four channels because it is the one that carries its own alpha.
DialColors dial_colors(theme::AppTheme t) {
  using theme::rgb;
  switch (t) {
    case theme::AppTheme::DarkRosewood:
      return {rgb(0x14, 0x11, 0x10), rgb(0x2E, 0x27, 0x21), rgb(0x20, 0x1B, 0x17), rgb(0x5A, 0x4A, 0x38),
              rgb(0xD2, 0xA0, 0x5C), {0x56, 0x46, 0x11, 36},   rgb(0x26, 0x1A, 0x0E), rgb(0xED, 0xE4, 0xD6)};
    case theme::AppTheme::IvoryWhite:
      return {rgb(0xE2, 0xE2, 0xE6), rgb(0xDE, 0xDE, 0xE3), rgb(0xEA, 0xEA, 0xED), rgb(0xD2, 0xD2, 0xD7),
              rgb(0x56, 0x56, 0x5A), {0x1E, 0x1E, 0x20, 36},   rgb(0xFF, 0xFF, 0xFF), rgb(0x1C, 0x1C, 0x1F)};
    case theme::AppTheme::Nocturn:
      return {rgb(0xDE, 0xE8, 0xF2), rgb(0xBC, 0xCE, 0xE2), rgb(0xE8, 0xF0, 0xF8), rgb(0xCC, 0xDA, 0xEA),
              rgb(0x1C, 0x69, 0xC4), {0x05, 0x27, 0x4F, 36},   rgb(0xFF, 0xFF, 0xFF), rgb(0x14, 0x22, 0x34)};
    default:  // SonataGold and Spruce
      return {rgb(0xE5, 0xDA, 0xC8), rgb(0xC8, 0xB6, 0x9A), rgb(0xEF, 0xE6, 0xD8), rgb(0xD8, 0xC8, 0xB0),
              rgb(0x94, 0x55, 0x17), {0x3A, 0x1E, 0x04, 36},   rgb(0xFF, 0xFF, 0xFF), rgb(0x27, 0x1F, 0x17)};
  }
}

ImU32 im(theme::Color32 c) { return theme::to_toolkit(c); }

// The card's fill, border and muted ink per theme.
struct CardFrameColors {
  // muted colours the close icon in the header.
  theme::Color32 fill, border, muted;
};
// In each theme the border has the same value as hub_line in dial_colors, so the card's edge and
// the dial's hub match.
CardFrameColors card_frame_colors(theme::AppTheme t) {
  using theme::rgb;
  switch (t) {
    case theme::AppTheme::DarkRosewood:
      return {rgb(0x1A, 0x16, 0x13), rgb(0x5A, 0x4A, 0x38), rgb(0x96, 0x8E, 0x84)};
    case theme::AppTheme::IvoryWhite:
      return {rgb(0xFF, 0xFF, 0xFF), rgb(0xD2, 0xD2, 0xD7), rgb(0x58, 0x58, 0x5D)};
    case theme::AppTheme::Nocturn:
      return {rgb(0xF8, 0xFB, 0xFF), rgb(0xCC, 0xDA, 0xEA), rgb(0x4A, 0x5E, 0x76)};
    default:  // SonataGold and Spruce
      return {rgb(0xFA, 0xF5, 0xED), rgb(0xD8, 0xC8, 0xB0), rgb(0x63, 0x55, 0x46)};
  }
}

// The round length dial: six values clockwise from a whole note at the top, the dot in the
// middle; the new length in the frame of a click.
std::optional<score_reader::Frac> length_dial(std::optional<std::uint8_t> current, bool dotted, const char* id) {
  namespace ld = shared::bar_fixer::length_dial;
  // Taken before the button is submitted, since that moves the cursor. All the painting below is
  // placed relative to this point.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // This invisible square is the dial's only item; the rest is painted over it and adds none. So
  // the caller can still ask IsItemHovered about the dial after this function returns. The click
  // counts when the mouse button goes down.
  ImGui::InvisibleButton(id, {88, 88});
  const bool hovered = ImGui::IsItemHovered(), clicked = ImGui::IsItemClicked(ImGuiMouseButton_Left);
  const ImVec2 c{at.x + 44, at.y + 44};
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  // The offset from the centre and the radius of 44 decide what is under the mouse. The result can
  // be empty although the square is hovered, and then nothing is highlighted.
  const std::optional<ld::DialPick> hover = hovered ? ld::pick(mouse.x - c.x, mouse.y - c.y, 44) : std::nullopt;
  const DialColors k = dial_colors(theme::active_theme());
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddCircleFilled(c, 43, im(k.face), 48);
  dl->AddCircle(c, 43, im(k.face_line), 48, 1);
  for (std::uint8_t i = 0; i < 6; ++i) {
    // Sixty degrees for each value. Screen y grows downwards, so the cosine is subtracted: i = 0
    // lies straight above the centre, and i = 1 about 26.3 to the right and 15.2 up, which gives
    // the clockwise order.
    const float a = static_cast<float>(i) * 3.14159265f / 3;
    // Neighbouring discs are 30.36 apart at their centres and 23.28 across, so they do not touch.
    // They end 42 from the centre, inside the face of 43, and begin 18.72 from it, outside the hub
    // of 14.72.
    const ImVec2 p{c.x + 30.36f * std::sin(a), c.y - 30.36f * std::cos(a)};
    // An empty current equals no index, so a length that has no place on the ring leaves all six
    // values unselected.
    const bool is_current = current == i;
    const bool is_hovered = hover && std::holds_alternative<std::uint8_t>(*hover) && std::get<std::uint8_t>(*hover) == i;
    if (is_current)
      dl->AddCircleFilled(p, 11.64f, im(k.selected), 24);
    else if (is_hovered)
      dl->AddCircleFilled(p, 11.64f, im(k.hover), 24);
    const char* label = ld::kLabels[i];
    ImFont* font = ImGui::GetFont();
    // Measured at the size it is drawn in, 11, so that half the width and height taken off p
    // centres the label on its disc.
    const ImVec2 size = font->CalcTextSizeA(11, FLT_MAX, 0, label);
    dl->AddText(font, 11, {p.x - size.x / 2, p.y - size.y / 2}, im(is_current ? k.selected_label : k.label), label);
  }
  const bool hub_hovered = hover && std::holds_alternative<ld::Centre>(*hover);
  // The dotted state wins over the hover, so a lit hub does not change when the mouse is on it.
  dl->AddCircleFilled(c, 14.72f, im(dotted ? k.selected : hub_hovered ? k.hover : k.hub), 32);
  dl->AddCircle(c, 14.72f, im(k.hub_line), 32, 1);
  dl->AddCircleFilled(c, 3.5f, im(dotted ? k.selected_label : k.label), 12);
  if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  if (!clicked) return std::nullopt;
  const auto p = ld::pick(mouse.x - c.x, mouse.y - c.y, 44);
  // The button is a square, so a click can land on it without picking anything; it then changes no
  // length.
  if (!p) return std::nullopt;
  // The current value and the dot go in with the pick, because a click on the ring or the middle
  // names only one part of the new length.
  return ld::chosen(*p, current, dotted);
}

// A choice packed for the fixer: the kind in the lowest byte, then its payload.
std::uint32_t packed(std::uint32_t kind, std::uint32_t payload) { return kind | (payload << 8); }

// The fix block of a bar: what is picked, its signs, heads, steps and fingerings, notes and rests
// to add, and the slur.
void fix_block(const CardView& v, CardActions& out, CardLayout& drawn, const theme::Tokens& tk) {
  // A pick_kind of 2 means that nothing is picked. Everything here that works on a picked note or
  // sign depends on this test.
  const bool picked = v.pick_kind != 2;
  // A printed sign gets the Sign row alone; heads, steps, pitch, length and fingering are only for
  // notes.
  const bool picked_note = picked && !v.picked_sign;
  std::string lead;
  // The first case that holds gives the text, so what is being added or drawn comes before what is
  // picked. The doubt about a note is asked only after it is known that something is picked and
  // that it is not a printed sign.
  if (v.new_note_name)
    lead = fmt::format("A new note: {}", *v.new_note_name);
  else if (v.adding && v.adding_rest)
    lead = "A new rest: it takes its time and sounds nothing.";
  else if (v.slur_in_hand)
    lead = "A new slur: violin and guitar play its notes as one line.";
  else if (!picked)
    lead = "Click a note or a sign in this bar to fix it.";
  else if (v.picked_sign)
    lead = "A printed sign: pick what should stand there.";
  else if (v.note_doubt == 1)
    lead = "We could not read this note, so it is not heard. To hear it, pick a length below and click on it.";
  else
    lead = "A note: pick a sign for it, or change the note.";
  theme::label({lead, 12, tk.text_muted}, 296);
  // A new rest takes no sign, so the row is left out while one is being added.
  if (picked || (v.adding && !v.adding_rest)) {
    theme::extra_gap(8);
    theme::eyebrow("Sign");
    for (std::size_t i = 0; i < std::size(kSigns); ++i) {
      flow(i == 0, 40);
      const auto r = glyph_chip(kSigns[i].label, kSigns[i].text, 20, v.current_sign == kSigns[i].glyph);
      drawn.signs.push_back(r.rect);
      // A choice of kind 0 is a sign. The double flat, index 4, is packed as 0 | (4 << 8) = 1024.
      if (r.clicked) out.choose = packed(0, static_cast<std::uint32_t>(kSigns[i].glyph));
    }
  }
  // Shared by a picked note and by a note still being added. The chips report only the step; the
  // view brings back the resulting pitch.
  const auto step_chips = [&] {
    for (std::size_t i = 0; i < std::size(kSteps); ++i) {
      // Passes false even for the first chip, because the chips carry on from the item before them
      // and do not open a row of their own.
      flow(false, 40);
      // Step chips use IDs from 100 and fingering chips from 200, so the two sets stay apart in
      // the same window.
      ImGui::PushID(static_cast<int>(100 + i));
      auto r = theme::secondary_compact(kSteps[i].arrow);
      ImGui::PopID();
      r.compact_tooltip(kSteps[i].label);
      drawn.steps.push_back(r.rect);
      if (r.clicked) out.step = kSteps[i].step;
    }
  };
  if (picked_note) {
    theme::extra_gap(8);
    theme::eyebrow("Note");
    // Kind 1 is a notehead, with 5 for black and 6 for half: the black head is packed as 1 | (5 <<
    // 8) = 1281. current_sign uses the same two numbers to light the chip.
    if (glyph_chip("Black head", "\uE0A4", 20, v.current_sign == 5).clicked) out.choose = packed(1, 5);
    ImGui::SameLine();
    if (glyph_chip("Half head", "\uE0A3", 20, v.current_sign == 6).clicked) out.choose = packed(1, 6);
    step_chips();
    if (v.note_name) {
      theme::label({v.length_name ? fmt::format("Reads as {}, {}", *v.note_name, *v.length_name)
                                  : fmt::format("Reads as {}", *v.note_name),
                    12, tk.text});
      // The field edits a copy because the view is read only. Each change goes out as pitch_text,
      // and the view has to bring it back for the next frame to start from it.
      std::string text = v.pitch_text;
      auto field = theme::sized_field(theme::FontId{13, theme::Family::Proportional}, theme::FieldEditor{"##fixer_pitch", text, *v.note_name}, theme::style_fields, 64, 32, 12);
      field.compact_tooltip(
          "Write the pitch this note should be, such as B5, Bb5 or C#4. It goes to that line and plays that.");
      if (text != v.pitch_text) out.pitch_text = text;
      ImGui::SameLine();
      const auto use = theme::secondary_compact("Use this pitch");
      // Only spaces count as empty, so a blank field sends nothing. Other text is sent as typed,
      // with any spaces round it.
      const bool trimmed_empty = text.find_first_not_of(' ') == std::string::npos;
      // The button and the field's own submit do the same thing.
      if ((use.clicked || field.submitted) && !trimmed_empty) out.pitch = text;
    }
    if (v.length_name) {
      theme::extra_gap(4);
      // The length's index on the dial and whether it is dotted. A note can have a named length
      // without a place here; the dial then shows nothing selected and no dot, but can still be
      // clicked.
      const auto place = v.length_place;
      if (const auto length = length_dial(place ? std::optional<std::uint8_t>(place->first) : std::nullopt,
                                          place && place->second, "##fixer_length_dial"))
        out.set_length = std::pair{length->num, length->den};
      // Refers to the dial, whose invisible button is still the last item submitted.
      if (ImGui::IsItemHovered())
        theme::hover_text("How long this note lasts. Pick a value round the ring; the middle dots it. The notes "
                          "after it in its voice move to match.");
    }
    theme::extra_gap(8);
    theme::eyebrow("Fingering");
    for (std::uint8_t d = 1; d <= 5; ++d) {
      flow(d == 1, 40);
      ImGui::PushID(200 + d);
      // Lit only when the picked sign is a fingering, index 7, and the digit matches; the digit
      // alone would not be enough.
      const auto r = theme::toggle_chip(fmt::format("{}", d), v.current_sign == 7 && v.current_digit == d);
      ImGui::PopID();
      // Kind 4 is a fingering with the digit as payload: finger 3 is packed as 4 | (3 << 8) = 772.
      if (r.clicked) out.choose = packed(4, d);
    }
  } else if (v.adding) {
    theme::extra_gap(8);
    theme::eyebrow("Note");
    step_chips();
  }
  theme::extra_gap(8);
  theme::eyebrow("Add a note");
  for (std::size_t i = 0; i < std::size(kValues); ++i) {
    flow(i == 0, 40);
    // The dotted state adds a dot to all the note chips; the rest chips below keep their plain
    // glyphs.
    const std::string glyph = v.picked_dotted ? fmt::format("{}\uE1E7", kValues[i].note) : std::string(kValues[i].note);
    // Notes and rests share picked_length, and picked_rest decides which row lights up: length 4
    // with picked_rest set lights Quarter rest and leaves Quarter unlit.
    const auto r = glyph_chip(kValues[i].label, glyph.c_str(), kValues[i].note_size,
                              v.picked_length == kValues[i].value && !v.picked_rest);
    if (r.clicked) out.pick_value = kValues[i].value;
  }
  // The Dotted chip continues the row of notes; the first rest then opens a new row.
  flow(false, 40);
  if (glyph_chip("Dotted", "\uE1E7", 44, v.picked_dotted).clicked) out.toggle_dotted = true;
  for (std::size_t i = 0; i < std::size(kValues); ++i) {
    flow(i == 0, 40);
    const auto r = glyph_chip(kValues[i].rest_label, kValues[i].rest, kValues[i].rest_size,
                              v.picked_length == kValues[i].value && v.picked_rest);
    if (r.clicked) out.pick_rest = kValues[i].value;
  }
  // Lit while the slur waits for a note: step 1 for its first, step 2 for its last, as the hints
  // at the end of this block say.
  auto slur = theme::toggle_chip("Slur", v.slur_step == 1 || v.slur_step == 2);
  slur.compact_tooltip("Slur");
  if (slur.clicked) out.pick_slur = true;
  // Flip needs a slur to act on, so it appears only while one is in hand.
  if (v.slur_in_hand) {
    ImGui::SameLine();
    auto flip = theme::secondary_compact("Flip");
    flip.compact_tooltip("Flip");
    if (flip.clicked) out.flip_slur = true;
  }
  if (v.picked_length) theme::label({"Click on the staff where it goes.", 12, tk.text_muted});
  if (v.slur_step == 1) theme::label({"Click the note it starts from.", 12, tk.text_muted});
  if (v.slur_step == 2) theme::label({"Now click the note it goes to.", 12, tk.text_muted});
}

// The body for a bar.
void target_card(const CardView& v, CardActions& out, CardLayout& drawn, const theme::Tokens& tk,
                 ContextSwitches context) {
  const bool picked = v.pick_kind != 2;
  // render_card comes here only when a bar number is set, so the 0 is not shown. The page has no
  // such check and falls back to 1.
  theme::eyebrow(fmt::format("Bar {}", v.bar_number.value_or(0)));
  ImGui::SameLine();
  theme::caption(fmt::format("Page {}", v.page.value_or(1)));
  ImGui::SameLine();
  // Erase is enabled when the bar's changes are shown, not the original, and there is something to
  // take away: a pick, a note or rest being added, or a slur in hand. Disabled ImGui items report
  // no clicks, so no test is repeated below.
  ImGui::BeginDisabled(!(!v.original && (picked || v.adding || v.slur_in_hand)));
  const auto erase = theme::secondary_compact("Erase");
  ImGui::EndDisabled();
  drawn.erase = erase.rect;
  // Kind 3 is an erase and needs no payload.
  if (erase.clicked) out.choose = packed(3, 0);
  if (v.doubt_reason)
    theme::label({fmt::format("{}: {}", "The reader could not verify this bar", *v.doubt_reason), 12, tk.text_muted},
                 296);
  if (v.padded) theme::label({*v.padded, 12, tk.text_muted}, 296);
  if (v.bar_unread)
    theme::label({"Nothing of this bar could be read, so only notes you add to it will be heard.", 12, tk.text_muted},
                 296);
  // Left out once the user has called the bar correct, since the advice to listen first is then
  // spent.
  if (v.by_eye && v.confirm_state != 3)
    theme::label({"Its notes are taken from the page and their timing from their written lengths, so listen before "
                  "you trust it.",
                  12, tk.text_muted},
                 296);
  theme::extra_gap(4);
  {
    constexpr const char* kCompare =
        "Compare this bar as printed with what is marked on it, by sight and by sound. The O key flips between them.";
    // The label doubles as the sign that there is something to compare. Without it both chips are
    // disabled and neither is lit, and the second shows its default text.
    ImGui::BeginDisabled(!v.compare_label);
    auto original = theme::toggle_chip("Original", v.compare_label && v.original);
    original.compact_tooltip(kCompare);
    ImGui::SameLine();
    auto changes = theme::toggle_chip(v.compare_label.value_or("Your changes"), v.compare_label && !v.original);
    changes.compact_tooltip(kCompare);
    ImGui::EndDisabled();
    drawn.original = original.rect;
    drawn.changes = changes.rect;
    // The two chips report a state and not a flip, so a click on the one already lit asks for what
    // is already shown.
    if (original.clicked) out.set_original = true;
    if (changes.clicked) out.set_original = false;
  }
  // State 1 offers to confirm the bar and state 3 offers to take that back; other states draw
  // neither. Both buttons leave their rectangle in drawn.confirm, as only one of them can be
  // there.
  if (v.confirm_state == 1) {
    theme::extra_gap(4);
    auto r = theme::secondary_compact("Whole bar looks correct");
    r.compact_tooltip("It plays with every note we can place and stops being marked as unverified, for you only.");
    drawn.confirm = r.rect;
    if (r.clicked) out.confirm = true;
    if (v.same_issue_label) {
      auto same = theme::toggle_chip(*v.same_issue_label, v.also_same_issue);
      same.compact_tooltip(
          "Tick this, then say the bar looks correct, and every other bar in doubt for the same reason is marked "
          "correct too. The card lists them, and Mark it in doubt again brings them all back.");
      drawn.same_issue = same.rect;
      // Ticking confirms nothing by itself: it only changes a setting that the view carries until
      // the confirm button is clicked.
      if (same.clicked) out.also_same_issue = !v.also_same_issue;
    }
  } else if (v.confirm_state == 3) {
    theme::extra_gap(4);
    theme::caption("You said this bar is correct.");
    if (v.confirmed_too) theme::label({*v.confirmed_too, 12, tk.text_muted}, 296);
    const auto r = theme::secondary_compact("Mark it in doubt again");
    drawn.confirm = r.rect;
    if (r.clicked) out.unconfirm = true;
  }
  // Three doubts are told apart: 1 is a note that could not be read, handled by the lead text in
  // fix_block; 2 is a note that was read but is kept silent; 3 is one the user has vouched for.
  if (v.note_doubt == 2) {
    theme::extra_gap(4);
    theme::label({fmt::format("This note is not heard yet. We read it as {}: if that is right, say so and it plays.",
                              v.note_name.value_or("?")),
                  12, tk.text_muted},
                 296);
    auto correct = theme::secondary_compact("This note is correct");
    correct.compact_tooltip("It plays where it stands, for you only. The score itself does not change.");
    if (correct.clicked) out.confirm_note = true;
  } else if (v.note_doubt == 3) {
    theme::extra_gap(4);
    theme::caption("You said this note is correct, so it plays.");
    if (theme::secondary_compact("Leave it out again").clicked) out.unconfirm_note = true;
  }
  // While the original is shown, every control in the fix block is disabled at once, so no fix can
  // be started on a view that hides the changes.
  ImGui::BeginDisabled(v.original);
  fix_block(v, out, drawn, tk);
  ImGui::EndDisabled();
  theme::extra_gap(8);
  theme::eyebrow("Hear it in context");
  const auto before = theme::toggle_chip("Prev Bar", v.context_before);
  drawn.context_before = before.rect;
  // Written straight through the caller's pointer and not reported in CardActions. Either pointer
  // may be null; its chip is then still drawn, but a click does nothing.
  if (before.clicked && context.before) *context.before = !v.context_before;
  ImGui::SameLine();
  const auto after = theme::toggle_chip("Next Bar", v.context_after);
  drawn.context_after = after.rect;
  if (after.clicked && context.after) *context.after = !v.context_after;
  ImGui::SameLine();
  const auto play = theme::secondary_compact(v.playing ? "Pause" : "Play");
  drawn.play = play.rect;
  if (play.clicked) out.toggle_play = true;
  // The wrap has to be decided before the button exists, so its width is estimated from its text.
  flow(false, text_width("Play this note"));
  // Enabled only when there is a pitch to sound: a note being added, or a pick that has a head. A
  // new rest and the original view both rule it out.
  ImGui::BeginDisabled(!(!v.original && !(v.adding && v.adding_rest) && (v.adding || (picked && v.picked_head))));
  auto note = theme::secondary_compact("Play this note");
  ImGui::EndDisabled();
  note.compact_tooltip("Play this note. Press again for the next one.");
  drawn.play_note = note.rect;
  if (note.clicked) out.play_note = true;
  static constexpr float kSpeeds[] = {0.5f, 0.75f, 1.0f, 1.25f, 1.5f};
  // Two decimals with at most one trailing zero removed, so at least one decimal stays: 1 gives
  // 1.0x, 1.5 gives 1.5x and 0.75 gives 0.75x.
  const auto speed_label = [](float s) {
    std::string t = fmt::format("{:.2f}", s);
    if (t.back() == '0') t.pop_back();
    return t + "x";
  };
  const auto speed = theme::secondary_compact(speed_label(v.speed));
  drawn.speed = speed.rect;
  // The popup is opened once, on the click; BeginPopup then returns true in each frame it stays
  // open, and EndPopup belongs inside that branch only.
  if (speed.clicked) ImGui::OpenPopup("fixer_speeds");
  if (ImGui::BeginPopup("fixer_speeds")) {
    // The chips light up on exact float equality. That works because all five speeds are exact in
    // binary, so a speed picked here compares equal when the view brings it back.
    for (const float s : kSpeeds)
      if (theme::toggle_chip(speed_label(s), s == v.speed).clicked) {
        out.speed = s;
        ImGui::CloseCurrentPopup();
      }
    ImGui::EndPopup();
  }
  ImGui::SameLine();
  const auto names = theme::secondary_compact(v.solfege ? "Do Re Mi" : "ABCD");
  drawn.note_names = names.rect;
  if (names.clicked) out.toggle_note_names = true;
  theme::extra_gap(4);
  {
    // A length of zero gives an empty bar and avoids the division, and the clamp keeps the bar
    // inside its track when the position runs past the end. At 15 of 60 seconds the fraction is
    // 0.25 and the bar 74 points long.
    const float width = 296, fraction = v.length_secs > 0 ? std::clamp(v.position_secs / v.length_secs, 0.0f, 1.0f) : 0;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const auto col = [](theme::Color32 c) { return theme::to_toolkit(c); };
    dl->AddRectFilled(at, {at.x + width, at.y + 4}, col(tk.track), 2);
    if (fraction > 0) dl->AddRectFilled(at, {at.x + width * fraction, at.y + 4}, col(tk.accent), 2);
    // Painting on the draw list does not move the cursor, so this reserves the bar's space;
    // without it the time caption would be drawn over the bar.
    ImGui::Dummy({width, 4});
  }
  theme::caption(time_caption(v.position_secs, v.length_secs));
  theme::extra_gap(10);
  // Apply needs a fix in hand and the changed view, as a fix cannot be applied while the original
  // is shown.
  ImGui::BeginDisabled(!(v.in_hand && !v.original));
  const auto apply = theme::primary_small("Apply Fix");
  ImGui::EndDisabled();
  drawn.apply = apply.rect;
  if (apply.clicked) out.apply = true;
  ImGui::SameLine();
  const auto done = theme::secondary_compact("Done");
  drawn.finish = done.rect;
  // Done and the close icon in the header set the same flag. Neither applies a fix that is still
  // in hand.
  if (done.clicked) out.close = true;
  if (v.message) {
    theme::extra_gap(6);
    theme::label({*v.message, 12, tk.danger}, 296);
  }
  if (!v.fixes.empty()) {
    theme::extra_gap(8);
    theme::eyebrow("Fixed in this bar");
    for (std::size_t i = 0; i < v.fixes.size(); ++i) {
      const auto& fix = v.fixes[i];
      // fixes_from runs parallel to fixes but may be shorter. A missing entry becomes an empty
      // starting pitch, and the caption then names the kind of fix and not a change of pitch.
      theme::caption(fix_caption(fix, v.solfege, i < v.fixes_from.size() ? v.fixes_from[i] : std::nullopt));
      // A fixed offset lines up the Remove buttons whatever the length of the captions.
      ImGui::SameLine(240);
      ImGui::BeginDisabled(v.original);
      // All these buttons read the same, so the ID is made from the patch. It stays with its fix
      // when another one is removed and the list moves up.
      const auto r = theme::secondary_compact_with_id(ImGui::GetID(fix.patch_id.c_str()), "Remove");
      ImGui::EndDisabled();
      drawn.removes.push_back(r.rect);
      if (r.clicked) out.remove = fix.patch_id;
    }
  }
}

}  // namespace

std::string clock_text(float secs) {
  const long whole = std::isfinite(secs) && secs > 0 ? std::lround(secs) : 0;
  return fmt::format("{}:{:02}", whole / 60, whole % 60);
}

// The comparison is written as a negation so that a NaN duration also ends here. A duration of 0
// or less gives just 0:00, with no total after it.
std::string time_caption(float elapsed, float duration) {
  if (!(duration > 0)) return "0:00";
  return fmt::format("{} / {}", clock_text(elapsed), clock_text(duration));
}

// Tries the most telling text first: the change of pitch, then what was added, then the new
// length, and last the name of the glyph. The order matters because a replaced head or sign that
// cannot be shown as a pitch change falls through to its glyph name.
std::string fix_caption(const shared::score_patch::ScorePatch& p, bool solfege, std::optional<std::uint8_t> from) {
  namespace sp = shared::score_patch;
  const bool changes_note = std::holds_alternative<sp::ReplaceNotehead>(p.operation) ||
                            std::holds_alternative<sp::ReplaceAccidental>(p.operation);
  // Needs the starting pitch and a real shift. From 60 with an offset of 1 the text names pitches
  // 60 and 61; with an offset of 0 both sides would be the same, so the glyph's name is used.
  if (from && changes_note && p.pitch_offset_semitones != 0) {
    const int to = int(*from) + p.pitch_offset_semitones;
    // The sum is made as an int and checked against the MIDI range before it is narrowed to a
    // byte; 127 with an offset of 2 gives 129 and falls through to the glyph name.
    if (to >= 0 && to <= 127)
      return shared::note_name::format_midi_pitch(*from, solfege, true) + " \u2192 " +
             shared::note_name::format_midi_pitch(std::uint8_t(to), solfege, true);
  }
  if (const auto* note = std::get_if<sp::InsertNote>(&p.operation))
    return "Added " + shared::note_name::format_midi_pitch(note->midi, solfege, true);
  if (std::holds_alternative<sp::InsertRest>(p.operation)) return "Added rest";
  if (std::holds_alternative<sp::InsertSlur>(p.operation)) return "Added slur";
  if (const auto* length = std::get_if<sp::SetLength>(&p.operation))
    return shared::bar_fixer::length_label(length->dur.first, length->dur.second);
  // Indexed by the position of the glyph type's alternative in its variant, so the names must keep
  // the order of the alternatives. Several flags share one name.
  static constexpr const char* kGlyphs[] = {"Sharp",     "Flat",       "Natural",    "Double sharp", "Double flat",
                                            "Black head", "Half head", "Fingering",  "Whole head",   "Flag",
                                            "Flag",       "Flag",      "Flag",       "Dot",          "Flag",
                                            "Flag",       "Flag",      "Flag",       "Rest",         "Slur"};
  const std::size_t g = p.glyph_type.index();
  // The bounds check covers an alternative added without a name here, and also a variant left
  // without a value, whose index is the largest size_t.
  return g < std::size(kGlyphs) ? kGlyphs[g] : "Fix";
}

// Call it once a frame, between ImGui's NewFrame and Render. The actions are empty unless
// something was used in this frame. layout may be null; when given, it is replaced as a whole at
// the end, so it holds no rectangles from earlier frames.
CardActions render_card(const CardView& v, CardLayout* layout, ContextSwitches context) {
  CardActions out;
  CardLayout drawn;
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  // Beside its bar when the canvas said where it is (on its left when the right has no room),
  // else where it was last, first at the bottom right of the screen.
  if (v.rect) {
    // The window as the last frame left it, null before the card was first drawn. The fallback of
    // 340 is the card's width of 328 plus the gap of 12.
    ImGuiWindow* last = ImGui::FindWindowByName("bar_fixer_card");
    const float need = last ? last->Size.x + 12 : 340;
    const float top = std::max(v.rect->min.y, 8.0f);
    // The right side is used when the card fits there, and also when it fits on neither side. On a
    // display 1280 wide, a bar from 900 to 1000 leaves 280 on the right, too little for 340, but
    // 900 on the left, so the card's right edge goes to 888.
    if (display.x - v.rect->max.x >= need || v.rect->min.x < need)
      ImGui::SetNextWindowPos({v.rect->max.x + 12, top}, ImGuiCond_Always);
    else
      ImGui::SetNextWindowPos({v.rect->min.x - 12, top}, ImGuiCond_Always, {1, 0});
  } else {
    // Applies only the first time the window appears, so a card the user has dragged stays where
    // it was put. The pivot of {1, 1} makes the point its bottom right corner.
    ImGui::SetNextWindowPos({display.x - 16, display.y - 56}, ImGuiCond_FirstUseEver, {1, 1});
  }
  // As tall as its rows, but never past the screen's bottom: a longer card scrolls.
  {
    ImGuiWindow* last = ImGui::FindWindowByName("bar_fixer_card");
    // Has to agree with the position chosen above, because the room left below it limits the
    // height.
    const float top = v.rect ? std::max(v.rect->min.y, 8.0f) : last ? last->Pos.y : 8.0f;
    // Last frame's content height plus the padding above and below, so the height follows a change
    // of content one frame late. The first frame has no content to measure and uses 400.
    const float content = last ? last->ContentSize.y + 2 * 12 : 400;
    // With a display 800 high and the top at 500, the height is limited to 292. The floor of 200
    // keeps the upper limit above the lower one of 60, which std::clamp requires.
    ImGui::SetNextWindowSize({328, std::clamp(content, 60.0f, std::max(200.0f, display.y - top - 8))});
  }
  // The card's own frame: 14 points left and right of a 300-point column, 12 above and below,
  // corners of 10, a 1-point border, no shadow.
  const CardFrameColors frame = card_frame_colors(theme::active_theme());
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {14, 12});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 10);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, im(frame.fill));
  ImGui::PushStyleColor(ImGuiCol_Border, im(frame.border));
  ImGui::PushStyleColor(ImGuiCol_BorderShadow, IM_COL32(0, 0, 0, 0));
  ImGui::Begin("bar_fixer_card", nullptr,
               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoCollapse);
  // Begin has read these styles, so they are popped at once and do not reach the child lists and
  // the popup opened inside the card. The counts must match the three pushes of each kind above.
  ImGui::PopStyleColor(3);
  ImGui::PopStyleVar(3);
  // Done every frame, so that a click that raises another window does not leave the card behind
  // it.
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  const theme::Tokens tk = theme::tokens();
  // Header: a row of 22 points, the title at its left, the close icon at its right end.
  {
    const float row_top = ImGui::GetCursorPosY();
    const float column_left = ImGui::GetCursorPosX();
    // Status 1 is a scan and 2 a PDF without staves. Both show their message under this title and
    // nothing else, with no mode chips or problem buttons; their rectangles in the layout then
    // keep their defaults.
    theme::eyebrow(v.scan_status == 1 || v.scan_status == 2 ? "Bar Fixer" : "Repair tools");
    // The column's right end, or the scroll bar's left edge when a long card scrolls.
    ImGui::SetCursorPos({column_left + 300 - 22, row_top});
    // Whole even beside the scroll bar of a card that scrolls, which narrows the clipped inside.
    const ImVec2 card_at = ImGui::GetWindowPos(), card_size = ImGui::GetWindowSize();
    // The last argument replaces the current clip rectangle where true would intersect with it; an
    // intersection would still cut the icon off.
    ImGui::PushClipRect(card_at, {card_at.x + card_size.x, card_at.y + card_size.y}, false);
    ImGui::PushID("fixer_close");
    auto close = theme::icon_button_sized(theme::icon_close, frame.muted, 22);
    ImGui::PopID();
    ImGui::PopClipRect();
    close.compact_tooltip("Close Repair Tools");
    drawn.close = close.rect;
    if (close.clicked) out.close = true;
    // The title and the icon were placed by hand, so the cursor is put below the row: at least 22
    // points and one spacing under its top, or lower if something already reached further.
    ImGui::SetCursorPosY(std::max(ImGui::GetCursorPosY(), row_top + 22 + ImGui::GetStyle().ItemSpacing.y));
  }
  if (v.scan_status == 1) {
    theme::label({"This PDF is a scan, so its bars cannot be read. The Bar Fixer works on scores exported from "
                  "notation software.",
                  12, tk.text_muted},
                 296);
  } else if (v.scan_status == 2) {
    theme::label({"No staves were found in this PDF, so there are no bars to fix.", 12, tk.text_muted}, 296);
  } else {
    mode_chips(v, out, drawn);
    if (v.mode == 0) {
      // Without a bar only the hint is shown. The two problem buttons below are drawn either way,
      // so the user can jump to a bar in doubt before having picked one.
      if (v.bar_number) {
        target_card(v, out, drawn, tk, context);
      } else {
        theme::eyebrow("Bar Fixer");
        theme::caption("Click a bar to inspect it.");
      }
      theme::extra_gap(4);
      auto prev = theme::secondary_compact("Previous problem");
      prev.compact_tooltip("Go back to the bar in doubt before this one, on any page. Shift+N does it too.");
      drawn.previous = prev.rect;
      if (prev.clicked) out.previous_problem = true;
      ImGui::SameLine();
      auto next = theme::secondary_compact("Next problem");
      next.compact_tooltip("Jump to the next bar the reader is unsure of, on any page. N does it too.");
      drawn.next = next.rect;
      if (next.clicked) out.next_problem = true;
    } else if (v.mode == 1) {
      what_is_this_card(v, out, drawn);
    } else if (v.mode == 2) {
      fonts_card(v, out, drawn, tk);
    } else {
      systems_card(out, drawn);
    }
  }
  // Asks about the current window, so it must come before End.
  drawn.window = theme::current_window_rect();
  ImGui::End();
  if (layout) *layout = drawn;
  return out;
}

// Draws the menu at a screen point and reports the item clicked in this frame, if there is one. It
// does not close itself: it is there for as long as the caller keeps calling this.
BarMenuAnswer render_bar_fixer_menu(theme::Vec2 at) {
  BarMenuAnswer out;
  // In the modal frame with 4 points inside it on every side and a softer shadow: a 16-point blur
  // in black, stronger on the dark theme.
  const theme::AppTheme th = theme::active_theme();
  const theme::WindowFrame frame = theme::modal_frame_for(th);
  ImGui::SetNextWindowPos({at.x, at.y}, ImGuiCond_Always);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {4, 4});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, frame.rounding);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  // The window's own background is transparent and its border off, because the frame is painted by
  // hand below.
  ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 0));
  ImGui::Begin("bar_fixer_menu", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_AlwaysAutoResize);
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(3);
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  {
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    const theme::Rect box{{w->Pos.x, w->Pos.y}, {w->Pos.x + w->Size.x, w->Pos.y + w->Size.y}};
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The shadow reaches beyond the window, whose clip rectangle would cut it off. Shadow and
    // frame are painted before the items are submitted, so they lie underneath them, the shadow
    // lowest.
    dl->PushClipRectFullScreen();
    theme::paint(dl, theme::ShadowShape{box, frame.rounding, frame.shadow_offset, 16, frame.shadow_spread,
                                        theme::rgba(0, 0, 0, th == theme::AppTheme::DarkRosewood ? 120 : 40)});
    theme::paint(dl, theme::RectShape{box, frame.rounding, frame.fill, frame.outline});
    dl->PopClipRect();
  }
  // The order here is the order on screen and also the order of the rectangles in out.items.
  static constexpr std::pair<const char*, BarMenuItem> kItems[] = {{"Fix This Bar", BarMenuItem::FixThisBar},
                                                                   {"Play Bar", BarMenuItem::PlayBar},
                                                                   {"What is this?", BarMenuItem::WhatIsThis},
                                                                   {"Lines", BarMenuItem::Lines}};
  // No spacing around the items, so that each highlight is its own 140 points; each a row of 22
  // with its words centred in its height.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {0, 0});
  ImGui::PushStyleVar(ImGuiStyleVar_SelectableTextAlign, {0, 0.5f});
  for (const auto& [label, item] : kItems) {
    if (ImGui::Selectable(label, false, 0, {140, 22})) out.item = item;
    // Must directly follow the Selectable, as it reads the rectangle of the last item.
    out.items.push_back(last_rect());
  }
  ImGui::PopStyleVar(2);
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  // The outer rectangle, padding included: four rows of 140 by 22 with 4 points on every side make
  // 148 by 96 once the automatic sizing has settled.
  out.rect = {{w->Pos.x, w->Pos.y}, {w->Pos.x + w->Size.x, w->Pos.y + w->Size.y}};
  ImGui::End();
  return out;
}

}  // namespace client::corrections
