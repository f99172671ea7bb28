/*
 * Chooses, places and draws the tool's face at the pointer. For each page, draw_face_on_page
 * checks whether a face is due, looks it up by tool, works out its box and paints it, then notes
 * the result in the record shared by the frame's pages. The ink ring is drawn by a separate call,
 * but the face of an ink tool is placed from the same radius, so the two fit together.
 */
#include "client/src/tools/tool_cursor.hpp"

#include <cmath>

#include "client/src/theme/icons.hpp"

namespace client::tools::tool_cursor {

namespace {

bool is_ink(ToolType t) { return t == ToolType::Pen || t == ToolType::Highlighter || t == ToolType::MagicPen; }

CursorFace pointer(theme::IconPainter p, float x, float y) { return {p, x, y, FaceKind::PointerIcon}; }
CursorFace badge(ToolIcon icon) { return {icon, 0, 1, FaceKind::Badge}; }

}  // namespace

CursorFace cursor_face(ToolType tool) {
  using namespace client::theme;
  using T = ToolType;
  switch (tool) {
    case T::None: return {};
    case T::Pen: return pointer(icon_pencil, 0.12f, 0.88f);
    case T::Highlighter: return pointer(icon_highlighter, 0.24f, 0.70f);
    case T::Eraser: return pointer(icon_eraser, 0.30f, 0.68f);
    case T::Text: return pointer(icon_text, 0.50f, 0.84f);
    case T::Comment: return pointer(icon_speech, 0.31f, 0.86f);
    case T::Mover: return pointer(icon_mover, 0.24f, 0.10f);
    case T::MagicPen: return pointer(icon_magic_pen, 0.14f, 0.86f);
    case T::BowStamp: return badge(ToolGlyph{"\U0001D1AA"});
    case T::ViolinPositionStamp: return badge(ToolGlyph{"I\u00AA"});
    case T::ViolinStringStamp: return badge(ToolGlyph{"IV"});
    case T::ViolinArticulationStamp: return badge(ToolGlyph{"+"});
    case T::ShiftGuide: return badge(ToolGlyph{"\u2197"});
    case T::BowDivisionRuler: return badge(ToolGlyph{"\u2194"});
    case T::ViolinFingerboardDiagram: return badge(ToolGlyph{"\u2630"});
    case T::ViolinHarmonic: return badge(ToolGlyph{"\u25CA"});
    case T::PianoFingeringStamp: return badge(ToolGlyph{"5"});
    case T::PianoSubstitutionGuide: return badge(ToolGlyph{"5\u20134"});
    case T::PianoPedalLine: return badge(ToolGlyph{"_/\\_"});
    case T::PianoPedalStamp: return badge(ToolGlyph{"Ped."});
    case T::HandDistributionGuide: return badge(ToolGlyph{"R|L"});
    case T::PianoTouchStamp: return badge(ToolGlyph{"\u2B07"});
    case T::PianoKeyboardDiagram: return badge(ToolGlyph{"\U0001F3B9"});
    case T::PianoHarmonicVoicing: return badge(ToolGlyph{"V\u2077"});
    default:
      // Tools without a case of their own show their catalogue icon as a badge; with no row
      // either, the kind stays None and nothing is drawn.
      if (const auto* row = catalogue_row(tool)) return badge(row->icon);
      return {};
  }
}

// A nib 4 wide at scale 1.5 gives a radius of 3.
float ink_ring_radius(float scale, float nib) { return scale * nib * 0.5f; }

float nib_width(ToolType tool, float pen_width, float highlighter_width) {
  if (tool != ToolType::Highlighter) return pen_width;
  // The explicit test is needed because std::max with a NaN first argument returns that NaN.
  return std::isnan(highlighter_width) ? 6.0f : std::max(highlighter_width, 6.0f);
}

theme::Vec2 face_box_origin(const CursorFace& face, theme::Vec2 p, std::optional<float> ring_radius) {
  // 0.7071 is the sine and cosine of 45°. With radius 4, d is about 4.24, so for a pointer at
  // (100, 100) the hot spot lands near (104.24, 95.76), and subtracting its offset within the box
  // gives the corner.
  if (ring_radius) {
    // Measured from the nib's half width: the tip stands 2 points outside the ink the nib lays.
    const float d = (*ring_radius + 2) * 0.70710677f;
    return {p.x + d - kFaceBox * face.hot_x, p.y - d - kFaceBox * face.hot_y};
  }
  // The hot spot plays no part here: a pointer at (100, 100) puts the box at 103 to 123 across and
  // 77 to 97 down.
  if (face.kind == FaceKind::Badge) return {p.x + 3, p.y - 23};
  return {p.x - kFaceBox * face.hot_x, p.y - kFaceBox * face.hot_y};
}

namespace {

void draw_icon(theme::Shapes& out, const ToolIcon& icon, theme::Rect box, theme::Color32 color) {
  if (const auto* g = std::get_if<ToolGlyph>(&icon)) {
    const theme::Vec2 c{(box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2};
    out.push_back(theme::TextShape{c, {0.5f, 0.5f}, std::string(g->text), 16, theme::Family::Proportional, color});
  } else {
    std::get<theme::IconPainter>(icon)(out, box, color);
  }
}

}  // namespace

void paint(theme::Shapes& out, const CursorFace& face, theme::Rect box, theme::Vec2 p) {
  if (face.kind == FaceKind::None) return;
  // The diagonal steps use 0.7 so that their length, about 0.99, matches the straight ones and the
  // halo is evenly wide.
  static constexpr theme::Vec2 kHalo[] = {{-1, 0},        {1, 0},        {0, -1},       {0, 1},
                                          {-0.7f, -0.7f}, {0.7f, -0.7f}, {-0.7f, 0.7f}, {0.7f, 0.7f}};
  // Halo copies go first, so the face drawn after them covers their middle.
  for (const auto& o : kHalo) draw_icon(out, face.icon, {box.min + o, box.max + o}, kFaceHalo);
  draw_icon(out, face.icon, box, kFaceInk);
  if (face.kind != FaceKind::Badge) return;
  // The wide halo stroke comes before the thin ink one, leaving one point of halo on either side
  // of each arm.
  for (const auto& [w, c] : {std::pair{3.0f, kFaceHalo}, std::pair{1.0f, kFaceInk}}) {
    out.push_back(theme::LineShape{{p.x - 3.5f, p.y}, {p.x + 3.5f, p.y}, {w, c}});
    out.push_back(theme::LineShape{{p.x, p.y - 3.5f}, {p.x, p.y + 3.5f}, {w, c}});
  }
}

void paint_ink_cursor(theme::Shapes& out, theme::Vec2 p, float r, theme::Color32 tool_color) {
  tool_color.a = 255;
  // The strokes meet without overlapping: with r = 3 the ring covers 3 to 4 and the halo 4 to 5.5.
  out.push_back(theme::CircleShape{p, r + 0.5f, theme::kTransparent, {1.0f, tool_color}});
  out.push_back(theme::CircleShape{p, r + 1.75f, theme::kTransparent, {1.5f, theme::Color32{239, 239, 239, 220}}});
}

bool draw_face_on_page(theme::Shapes& out, CursorRecord& record, ToolType tool, theme::Vec2 pointer,
                       theme::Rect visible, bool tools_locked, bool preference_on, std::optional<float> ring_radius) {
  // A set record.drawn blocks every later page until new_frame() clears it, so that must run once
  // a frame before the pages ask.
  if (tools_locked || record.drawn || !preference_on || tool == ToolType::None) return false;
  // Edges count as inside, so a pointer on an edge two pages share passes for both, and the record
  // lets only the first draw.
  if (pointer.x < visible.min.x || pointer.x > visible.max.x || pointer.y < visible.min.y || pointer.y > visible.max.y)
    return false;
  const CursorFace face = cursor_face(tool);
  if (face.kind == FaceKind::None) return false;
  // Drops a radius passed along with a tool that is not ink, which would otherwise shift its face
  // off the pointer.
  const theme::Vec2 t = face_box_origin(face, pointer, is_ink(tool) ? ring_radius : std::nullopt);
  const theme::Rect box{t, {t.x + kFaceBox, t.y + kFaceBox}};
  paint(out, face, box, pointer);
  // Written only after painting; a page that returned early leaves the record untouched and the
  // next page can still draw.
  record.drawn = tool;
  record.pointer = pointer;
  record.box = box;
  return true;
}

}  // namespace client::tools::tool_cursor
