/*
 * Builds the round menus shown while a tool's drag chooses an option, as lists of shapes around a
 * centre point. Each paint function gathers its colours and slots, has a shape builder lay them
 * out, and appends the result to the caller's list. Builders that take a drag find the lit slot by
 * running a pick function on it, while the harmony and magic pen dials are told which slot is
 * chosen. Nothing is remembered between calls, so the same input gives the same picture under the
 * same theme.
 */
#include "client/src/canvas/painter/dials.hpp"

#include <cmath>
#include <numbers>

#include "client/src/barre_label/barre_label.hpp"
#include "client/src/theme/icons.hpp"
#include "client/src/theme/style.hpp"
#include "shared/src/piano_guide/guide_geometry.hpp"
#include "shared/src/piano_stamp/piano_dial.hpp"
#include "shared/src/piano_stamp/piano_stamp.hpp"

namespace client::canvas::painter {

namespace {

constexpr double kTau = 2 * std::numbers::pi;

theme::CircleShape disc(Vec2 c, float r, Color32 fill) { return theme::CircleShape{c, r, fill, {}}; }
theme::CircleShape ring(Vec2 c, float r, float w, Color32 color) {
  return theme::CircleShape{c, r, theme::kTransparent, theme::Stroke{w, color}};
}
theme::TextShape label(Vec2 at, std::string text, float size, Color32 color) {
  return theme::TextShape{at, {0.5f, 0.5f}, std::move(text), size, theme::Family::Proportional, color};
}
// Like label, but centred by the visible ink, so a symbol whose ink sits off the middle of its
// text row still lands on the point.
theme::TextShape ink_label(Vec2 at, std::string text, float size, Color32 color) {
  return theme::TextShape{at, {0.5f, 0.5f}, std::move(text), size, theme::Family::Proportional, color, true};
}
// In double precision, as the tools' picks take it: a single-precision root rounds a drag a hair
// short of a dead zone up to its limit, and the menu would light what the release does not place.
double length(float dx, float dy) { return std::hypot(static_cast<double>(dx), static_cast<double>(dy)); }

// Fixed colours of the magic pen's dials.
constexpr Color32 kPenFace = theme::rgb(20, 17, 16), kPenRim = theme::rgb(90, 74, 56),
                  kPenLitDisc = theme::rgb(26, 22, 19), kPenLabel = theme::rgb(237, 228, 214),
                  kPenLitLabel = theme::rgb(255, 201, 120);

// Slot 0 is at the top and the rest follow clockwise, since y grows downwards. With four slots and
// a radius of 90, slot 1 has angle 0 and lies 90 to the right of the centre. The count must not be
// zero; both callers loop over the list that gives it.
Vec2 pen_slot(Vec2 c, std::size_t i, std::size_t n, float r) {
  const double a = kTau * double(i) / double(n) - std::numbers::pi / 2;
  return {c.x + r * float(std::cos(a)), c.y + r * float(std::sin(a))};
}

}  // namespace

// With no theme given, SonataGold's colours are used. The colours are listed by position, so a
// change in the order of the palette's members has to be repeated in each list here.
DialPalette dial_palette(std::optional<theme::AppTheme> t) {
  using theme::rgb;
  switch (t.value_or(theme::AppTheme::SonataGold)) {
    case theme::AppTheme::DarkRosewood:
      return {rgb(26, 22, 19),    rgb(20, 17, 16),   rgb(90, 74, 56),
              rgb(237, 228, 214), rgb(210, 160, 92), rgb(232, 182, 101)};
    case theme::AppTheme::IvoryWhite:
      return {rgb(255, 255, 255), rgb(226, 226, 230), rgb(210, 210, 215),
              rgb(28, 28, 31),    rgb(86, 86, 90),    rgb(118, 118, 124)};
    case theme::AppTheme::Nocturn:
      return {rgb(248, 251, 255), rgb(222, 232, 242), rgb(204, 218, 234),
              rgb(20, 34, 52),    rgb(28, 105, 196),  rgb(45, 130, 230)};
    // These two themes share the palette returned after the switch.
    case theme::AppTheme::SonataGold:
    case theme::AppTheme::Spruce: break;
  }
  return {rgb(250, 245, 237), rgb(229, 218, 200), rgb(216, 200, 176),
          rgb(39, 31, 23),    rgb(148, 85, 23),   rgb(186, 119, 40)};
}

// Scales alpha along with the colour channels, as a premultiplied colour needs, which leaves the
// disc about a third opaque. The added half rounds to the nearest value: an opaque (232, 182, 101)
// becomes (81, 64, 35) with alpha 89.
Color32 lit_disc(Color32 h) {
  auto k = [](std::uint8_t v) { return std::uint8_t(float(v) * 0.35f + 0.5f); };
  return {k(h.r), k(h.g), k(h.b), k(h.a)};
}

// The offset of slot i of n, clockwise from the top: slot 2 of 8 at radius 50 is (50, 0). A count
// below 2 is taken as 1, which avoids dividing by zero.
Vec2 stamp_dial_offset(std::size_t i, std::size_t n, float radius) {
  const double a = kTau * double(i) / double(n < 2 ? 1 : n);
  return {radius * float(std::sin(a)), -radius * float(std::cos(a))};
}

Shapes stamp_dial_shapes(const DialPalette& p, const std::vector<StampSlot>& slots, Vec2 c, Vec2 drag) {
  Shapes out;
  out.push_back(theme::CircleShape{c, 84, p.face, theme::Stroke{1.5f, p.rim}});
  out.push_back(ring(c, 14, 1.0f, p.rim));
  // The slot a release here would place: the tools pick with the same function.
  const auto n = static_cast<std::uint32_t>(slots.size());
  const std::optional<std::uint32_t> lit = shared::piano_stamp::dial_pick(n, drag.x, drag.y);
  for (std::uint32_t i = 0; i < n; ++i) {
    // The slot positions come from the same module as the pick, so a change of layout has to be
    // made there and not here.
    const auto offset = shared::piano_stamp::dial_offset(n, i);
    const Vec2 at = c + Vec2{offset[0], offset[1]};
    // An empty pick equals no index, so no slot is lit then. This test comes before the slot's own
    // colour: a coloured slot also turns to the accent while lit.
    if (lit == i) {
      out.push_back(disc(at, 15, lit_disc(p.highlight)));
      out.push_back(label(at, slots[i].label, 17, p.accent));
    } else if (const auto& col = slots[i].color) {
      // Moves each channel 45 percent of the way to white, so that dark ink colours can be read on
      // a dark face: 28, 66, 150 becomes 130, 151, 197. The stored alpha is not used.
      auto lighten = [](std::uint8_t v) { return std::uint8_t(float(v) + float(255 - v) * 0.45f); };
      out.push_back(
          label(at, slots[i].label, 14, theme::rgb(lighten((*col)[0]), lighten((*col)[1]), lighten((*col)[2]))));
    } else {
      out.push_back(label(at, slots[i].label, 14, p.label));
    }
  }
  // The middle previews the lit slot by its centre text, which may be longer than its label on the
  // rim; a dot stands there when nothing is lit.
  out.push_back(label(c, lit ? slots[*lit].centre : "\u00B7", 13, p.label));
  return out;
}

// An entry's place in the list is its slot number on the dial, so inserting or moving one shifts
// the slots after it. The same holds for the other slot lists.
std::vector<StampSlot> pedal_slots() {
  return {{"Ped.", "Ped.", {}}, {"*", "*", {}}, {"U.C.", "U.C.", {}}, {"T.C.", "T.C.", {}}, {"Sost.", "Sost.", {}}};
}
std::vector<StampSlot> touch_slots() {
  return {{"Drop", "Drop", {}}, {"Lift", "Lift", {}}, {"Roll", "Roll", {}}, {"Cant.", "Cant.", {}}};
}
// The two texts differ here: the short one has to fit on the rim, the fuller one appears in the
// middle while the slot is lit.
std::vector<StampSlot> keyboard_slots() {
  return {{"5-fing", "5-finger", {}},
          {"Root", "Triad", {}},
          {"1st", "1st inv.", {}},
          {"2nd", "2nd inv.", {}},
          {"8ve", "Octave", {}}};
}

// Fifteen slots, five fingers for each of three hand choices, so the slot number is 5 times the
// hand's place plus the finger's. Slot 7 is the right hand's third finger: 5 × 1 + 2, counting
// both from zero.
std::vector<StampSlot> fingering_slots(bool editorial) {
  using shared::piano_stamp::HandPrefix;
  using shared::piano_stamp::PianoSymbol;
  std::vector<StampSlot> out;
  const std::pair<HandPrefix, std::optional<std::array<std::uint8_t, 4>>> hands[] = {
      {HandPrefix::None, std::nullopt},
      {HandPrefix::Right, std::array<std::uint8_t, 4>{28, 66, 150, 255}},
      {HandPrefix::Left, std::array<std::uint8_t, 4>{200, 120, 0, 255}}};
  for (const auto& [hand, color] : hands) {
    for (int f = 0; f < 5; ++f) {
      // Relies on the five finger symbols having consecutive values in the enum.
      const auto symbol = PianoSymbol(int(PianoSymbol::Finger1) + f);
      // The rim label leaves out the editorial form; only the centre text follows the flag.
      out.push_back({shared::piano_stamp::label(symbol, hand, false),
                     shared::piano_stamp::label(symbol, hand, editorial), color});
    }
  }
  return out;
}

std::vector<StampSlot> piano_guide_slots(shared::piano_guide::PianoGuideKind kind) {
  std::vector<StampSlot> out;
  std::uint32_t n = 0;
  switch (kind) {
    // A pedal line has no choices, so its list stays empty.
    case shared::piano_guide::PianoGuideKind::PedalLine: break;
    case shared::piano_guide::PianoGuideKind::Substitution: n = 10; break;
    case shared::piano_guide::PianoGuideKind::HandDistribution: n = 5; break;
  }
  for (std::uint32_t i = 0; i < n; ++i) {
    std::string l = shared::piano_guide::dial_label(kind, i);
    out.push_back({l, l, std::nullopt});
  }
  return out;
}

// Two crossing strokes, each reaching 2.52 points from the centre along both axes.
void cancel_cross(Shapes& out, Vec2 c, Color32 color) {
  const float d = 2.52f;
  out.push_back(theme::LineShape{{c.x - d, c.y - d}, {c.x + d, c.y + d}, theme::Stroke{1.4f, color}});
  out.push_back(theme::LineShape{{c.x + d, c.y - d}, {c.x - d, c.y + d}, theme::Stroke{1.4f, color}});
}

Shapes barre_dial_shapes(const DialPalette& p, Vec2 c, Vec2 drag) {
  Shapes out;
  out.push_back(theme::CircleShape{c, 92, p.barre_face, theme::Stroke{1.5f, p.rim}});
  const auto lit = client::barre_label::fret_from_vector({drag.x, drag.y});
  // Frets are counted from 1 in step with the spokes, so the spokes must come in fret order for
  // the lit numeral to be the picked one.
  int fret = 1;
  for (const auto& [numeral, offset] : client::barre_label::spokes(78)) {
    out.push_back(label(c + Vec2{offset.x, offset.y}, numeral, 11, lit == fret ? p.accent : p.label));
    ++fret;
  }
  cancel_cross(out, c, p.label);
  return out;
}

// Quarter sectors centred on up, right, down and left; up is a negative angle because y grows
// downwards. A drag shorter than 10 picks nothing, while exactly 10 counts: (6, 8) has length 10
// and an angle of about 53 degrees, which gives 'm'.
std::optional<char> zorv_pie_pick(float dx, float dy) {
  if (length(dx, dy) < 10) return std::nullopt;
  const double a = std::atan2(double(dy), double(dx));
  const double q = std::numbers::pi / 4;
  if (a >= -3 * q && a < -q) return 'p';
  if (a >= -q && a < q) return 'i';
  if (a >= q && a < 3 * q) return 'm';
  // The left sector straddles the jump from pi to minus pi, so it is what remains after the other
  // three rather than a range of its own.
  return 'a';
}

Shapes zorv_pie_shapes(const DialPalette& p, Vec2 c, Vec2 drag) {
  Shapes out;
  out.push_back(theme::CircleShape{c, 40, p.face, theme::Stroke{1.5f, p.rim}});
  const auto lit = zorv_pie_pick(drag.x, drag.y);
  // Each letter must stand in the direction zorv_pie_pick gives it, or the wrong one would light.
  // The pie menu of digits below has the same tie to its own pick.
  const std::pair<char, Vec2> letters[] = {{'p', {0, -28}}, {'i', {28, 0}}, {'m', {0, 28}}, {'a', {-28, 0}}};
  for (auto [ch, off] : letters) out.push_back(label(c + off, std::string(1, ch), 16, lit == ch ? p.accent : p.label));
  return out;
}

// The same four sectors as zorv_pie_pick, but the dead zone is 5 and is itself a choice: a drag
// that stays near the centre means '0', so there is always a result.
char lh_pie_pick(float dx, float dy) {
  if (length(dx, dy) < 5) return '0';
  const double a = std::atan2(double(dy), double(dx));
  const double q = std::numbers::pi / 4;
  if (a >= -3 * q && a < -q) return '1';
  if (a >= -q && a < q) return '2';
  if (a >= q && a < 3 * q) return '3';
  return '4';
}

Shapes lh_pie_shapes(const DialPalette& p, Vec2 c, Vec2 drag) {
  Shapes out;
  out.push_back(theme::CircleShape{c, 40, p.face, theme::Stroke{1.5f, p.rim}});
  const char lit = lh_pie_pick(drag.x, drag.y);
  const std::pair<char, Vec2> digits[] = {{'1', {0, -28}}, {'2', {28, 0}}, {'3', {0, 28}}, {'4', {-28, 0}}};
  for (auto [ch, off] : digits) out.push_back(label(c + off, std::string(1, ch), 16, lit == ch ? p.accent : p.label));
  // The zero takes the middle, where the other pies have no choice to show, and grows like a lit
  // slot while the drag is inside the dead zone.
  out.push_back(lit == '0' ? label(c, "0", 16, p.accent) : label(c, "0", 13, p.label));
  return out;
}

// Always returns a string from 1 to 6; a drag shorter than 5 gives 1.
int string_pie_pick(float dx, float dy) {
  if (length(dx, dy) < 5) return 1;
  // The quarter turn added here makes straight up angle 0, with angles growing clockwise. A drag
  // of (30, 0) becomes pi / 2, which is 1.5 sectors of 60 degrees, and so gives string 2.
  double t = std::fmod(std::atan2(double(dy), double(dx)) + std::numbers::pi / 2, kTau);
  // fmod keeps the sign of its first argument, so directions in the upper left come out negative
  // and need a full turn added.
  if (t < 0) t += kTau;
  // A tiny negative angle plus a full turn can round to the full turn itself, which would be
  // sector 6; the cap keeps it in the last one.
  return std::min(5, int(std::floor(t / (kTau / 6)))) + 1;
}

Shapes string_pie_shapes(const DialPalette& p, Vec2 c, Vec2 drag) {
  Shapes out;
  out.push_back(theme::CircleShape{c, 46, p.face, theme::Stroke{1.5f, p.rim}});
  // Because the pick always gives a string, one ring is lit even before the drag has moved.
  const int lit = string_pie_pick(drag.x, drag.y);
  for (int s = 1; s <= 6; ++s) {
    const Vec2 at = c + stamp_dial_offset(std::size_t(s - 1), 6, 32);
    const Color32 col = lit == s ? p.accent : p.label;
    out.push_back(ring(at, 10, 1.2f, col));
    out.push_back(label(at, std::to_string(s), 14, col));
  }
  return out;
}

namespace {

// A tool's glyph and caption on the magic pen's dial; "?" and no caption for a tool not listed.
std::pair<std::string_view, std::string_view> tool_face(model::ToolType tool) {
  using T = model::ToolType;
  switch (tool) {
    case T::Eraser: return {"\u2702", "Eraser"};
    case T::Text: return {"\U0001F524", "Text"};
    case T::Barre: return {"\u03B2", "Barre"};
    case T::Comment: return {"\U0001F4AC", "Comment"};
    case T::Mover: return {"\u2196", "Mover"};
    case T::Audio: return {"\U0001F50A", "Audio"};
    case T::ZorvStamp: return {"\u270B", "ZORV"};
    case T::LhStamp: return {"1", "LH"};
    case T::StringStamp: return {"\u25CE", "String"};
    case T::Ligado: return {"~", "Ligado"};
    case T::FretboardDiagram: return {"", "Fretboard"};  // its glyph is the theme's icon, drawn
    case T::NotationStamp: return {"\U0001D110", "Notation"};
    // A tool missing from this table still gets a slot on the dial, marked "?".
    default: return {"?", ""};
  }
}

}  // namespace

std::string tool_glyph(model::ToolType tool) { return std::string(tool_face(tool).first); }
std::string tool_caption(model::ToolType tool) { return std::string(tool_face(tool).second); }

// Two rings of choices round one centre: eight numerals at radius 50 and seven figures at radius
// 100. It takes no drag, as the track already holds the chosen slot of each ring.
Shapes harmony_dial_shapes(const DialPalette& p, const shared::piano_keyboard::HarmonyDialTrack& track,
                           const shared::piano_keyboard::HarmonyMark& current, Vec2 c) {
  namespace pk = shared::piano_keyboard;
  Shapes out;
  out.push_back(theme::CircleShape{c, 124, p.face, theme::Stroke{1.5f, p.rim}});
  out.push_back(ring(c, 76, 1.0f, p.rim));
  out.push_back(ring(c, 14, 1.0f, p.rim));
  auto slots = [&](pk::HarmonyRing::Ring which, std::size_t n, float radius, std::optional<std::uint32_t> chosen) {
    for (std::size_t i = 0; i < n; ++i) {
      const Vec2 at = c + stamp_dial_offset(i, n, radius);
      const std::string text = pk::HarmonyRing::label(which, static_cast<std::uint32_t>(i));
      // An empty choice matches no index, so a ring without one is drawn wholly unlit.
      if (chosen == i) {
        out.push_back(disc(at, 15, lit_disc(p.highlight)));
        out.push_back(label(at, text, 16, p.accent));
      } else {
        out.push_back(label(at, text, 13, p.label));
      }
    }
  };
  // The inner ring first, then the outer: a lit disc of one never covers a label of the other.
  slots(pk::HarmonyRing::Numerals, 8, 50, track.numeral_slot);
  slots(pk::HarmonyRing::Figures, 7, 100, track.figure_slot);
  std::string centre = "\u00B7";
  // The numeral is needed for a preview: a figure alone leaves the dot. The bounds match the slot
  // counts above and keep an out-of-range slot from being cast to an enum value.
  if (track.numeral_slot && *track.numeral_slot < 8) {
    pk::HarmonyMark mark;
    // The preview borrows only the voice from the current mark; numeral and figure come from the
    // track.
    mark.voice = current.voice;
    mark.numeral = static_cast<pk::Numeral>(*track.numeral_slot);
    if (track.figure_slot && *track.figure_slot < 7) mark.figure = static_cast<pk::Figure>(*track.figure_slot);
    centre = mark.label();
  }
  out.push_back(label(c, centre, 12, p.label));
  return out;
}

Shapes tool_dial_shapes(const std::vector<model::ToolType>& tools, std::optional<std::size_t> lit, Vec2 c) {
  Shapes out;
  out.push_back(theme::CircleShape{c, 118, kPenFace, theme::Stroke{1.5f, kPenRim}});
  // Captions are left out from nine tools on, where the slots lie closer together: 8 tools have
  // them, 9 do not.
  const bool captions = tools.size() < 9;
  for (std::size_t i = 0; i < tools.size(); ++i) {
    const Vec2 at = pen_slot(c, i, tools.size(), 90);
    const bool on = lit == i;
    out.push_back(
        theme::CircleShape{at, on ? 23.0f : 20.0f, on ? kPenLitDisc : kPenFace, theme::Stroke{1.0f, kPenRim}});
    const Color32 col = on ? kPenLitLabel : kPenLabel;
    // The glyph moves up 4 points only when a caption needs the room beneath it.
    const Vec2 glyph_at = captions ? Vec2{at.x, at.y - 4} : at;
    // The fretboard's glyph is the theme's icon, drawn into the 16-point square on the glyph point.
    if (tools[i] == model::ToolType::FretboardDiagram)
      theme::icon_fretboard(out, theme::Rect{{glyph_at.x - 8, glyph_at.y - 8}, {glyph_at.x + 8, glyph_at.y + 8}}, col);
    else
      out.push_back(ink_label(glyph_at, tool_glyph(tools[i]), 15, col));
    // The caption hangs 11 below the slot's centre, clear of the raised glyph.
    if (captions) out.push_back(label({at.x, at.y + 11}, tool_caption(tools[i]), 8, col));
  }
  cancel_cross(out, c, kPenLabel);
  return out;
}

// The labels use the same slot rule as the tool dial at a radius of 62. An empty list leaves just
// the face and the cancel cross, and a lit index past the end lights nothing.
Shapes stamp_ring_shapes(const std::vector<std::string>& labels, std::optional<std::size_t> lit, Vec2 c) {
  Shapes out;
  out.push_back(theme::CircleShape{c, 90, kPenFace, theme::Stroke{1.5f, kPenRim}});
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const Vec2 at = pen_slot(c, i, labels.size(), 62);
    if (lit == i) {
      out.push_back(disc(at, 18, kPenLitDisc));
      out.push_back(ink_label(at, labels[i], 26, kPenLitLabel));
    } else {
      out.push_back(ink_label(at, labels[i], 22, kPenLabel));
    }
  }
  cancel_cross(out, c, kPenLabel);
  return out;
}

namespace {

// Takes the new shapes by value and moves them over, so their texts and point lists are not
// copied. They go at the end, which puts a dial on top of what was painted before it.
void add(Shapes& painter, Shapes shapes) {
  painter.insert(painter.end(), std::make_move_iterator(shapes.begin()), std::make_move_iterator(shapes.end()));
}
// Looked up at each paint call rather than kept, so a change of theme shows the next time a dial
// is painted.
DialPalette active_palette() { return dial_palette(theme::active_theme()); }

}  // namespace

void paint_barre_dial(Shapes& painter, Vec2 centre, Vec2 drag) {
  add(painter, barre_dial_shapes(active_palette(), centre, drag));
}
void paint_pedal_dial(Shapes& painter, Vec2 centre, Vec2 drag) {
  add(painter, stamp_dial_shapes(active_palette(), pedal_slots(), centre, drag));
}
void paint_touch_dial(Shapes& painter, Vec2 centre, Vec2 drag) {
  add(painter, stamp_dial_shapes(active_palette(), touch_slots(), centre, drag));
}
void paint_keyboard_dial(Shapes& painter, Vec2 centre, Vec2 drag) {
  add(painter, stamp_dial_shapes(active_palette(), keyboard_slots(), centre, drag));
}
void paint_fingering_dial(Shapes& painter, bool editorial, Vec2 centre, Vec2 drag) {
  add(painter, stamp_dial_shapes(active_palette(), fingering_slots(editorial), centre, drag));
}
// For a kind without slots, the dial's face and rings are still painted.
void paint_piano_guide_dial(Shapes& painter, shared::piano_guide::PianoGuideKind kind, Vec2 centre, Vec2 drag) {
  add(painter, stamp_dial_shapes(active_palette(), piano_guide_slots(kind), centre, drag));
}
void paint_harmony_dial(Shapes& painter, const shared::piano_keyboard::HarmonyDialTrack& track,
                        const shared::piano_keyboard::HarmonyMark& current, Vec2 centre) {
  add(painter, harmony_dial_shapes(active_palette(), track, current, centre));
}
void paint_zorv_pie_menu(Shapes& painter, Vec2 centre, Vec2 drag) {
  add(painter, zorv_pie_shapes(active_palette(), centre, drag));
}
void paint_lh_pie_menu(Shapes& painter, Vec2 centre, Vec2 drag) {
  add(painter, lh_pie_shapes(active_palette(), centre, drag));
}
void paint_string_pie_menu(Shapes& painter, Vec2 centre, Vec2 drag) {
  add(painter, string_pie_shapes(active_palette(), centre, drag));
}

}  // namespace client::canvas::painter

namespace client::canvas::page_magic_pen {

// No palette is passed: the magic pen's dials keep their fixed dark colours under all themes.
void paint_tool_dial(theme::Shapes& painter, const std::vector<model::ToolType>& tools, std::optional<std::size_t> lit,
                     theme::Vec2 centre) {
  theme::Shapes shapes = painter::tool_dial_shapes(tools, lit, centre);
  painter.insert(painter.end(), std::make_move_iterator(shapes.begin()), std::make_move_iterator(shapes.end()));
}
void paint_stamp_ring(theme::Shapes& painter, const std::vector<std::string>& labels, std::optional<std::size_t> lit,
                      theme::Vec2 centre) {
  theme::Shapes shapes = painter::stamp_ring_shapes(labels, lit, centre);
  painter.insert(painter.end(), std::make_move_iterator(shapes.begin()), std::make_move_iterator(shapes.end()));
}

}  // namespace client::canvas::page_magic_pen
