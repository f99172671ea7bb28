#pragma once
// What the pointer looks like over a page: the ink ring of the ink tools and the tool's face, a
// small drawing that either is the pointer (its hot spot on the pointer) or a badge beside a
// crosshair. Placement and drawing are plain functions over shapes, so they run without a window.
#include <optional>

#include "client/src/theme/shapes.hpp"
#include "client/src/tools/tool_type.hpp"

namespace client::tools::tool_cursor {

enum class FaceKind : uint8_t { PointerIcon, Badge, None };

struct CursorFace {
  ToolIcon icon = ToolGlyph{""};
  float hot_x = 0;
  float hot_y = 1;
  FaceKind kind = FaceKind::None;
};

CursorFace cursor_face(ToolType tool);

inline constexpr float kFaceBox = 20.0f;
// The halo: #F6F6F6 at alpha 235, premultiplied in linear light as the toolkit premultiplies
// (#F6F6F6 written into the premultiplied bytes as it stands would be a brighter colour than that).
inline constexpr theme::Color32 kFaceHalo{237, 237, 237, 0xEB};
inline constexpr theme::Color32 kFaceInk{0x18, 0x18, 0x18, 0xFF};

// The nib's half width in screen points, scale × nib width × 0.5: the ring stands half a point
// outside it.
float ink_ring_radius(float scale, float nib_width);
// The nib width a tool draws with: the Pen's (also for the Magic Pen), the Highlighter's raised
// to at least 6 (not a number: 6).
float nib_width(ToolType tool, float pen_width, float highlighter_width);

// The top-left corner of the face's 20 × 20 box for a pointer at `p`. Ink tools put the hot spot
// on the ring's upper-right rim, 2 points outside it at 45°; badges stand at (+3, −23); other faces
// put the hot spot on the pointer. `ring_radius` is given for ink tools only.
theme::Vec2 face_box_origin(const CursorFace& face, theme::Vec2 p, std::optional<float> ring_radius);

// The face in its box: eight halo copies, the face itself, and for a badge the crosshair at `p`.
void paint(theme::Shapes& out, const CursorFace& face, theme::Rect box, theme::Vec2 p);

// The ink ring around a nib of half width r: the tool colour made opaque at r + 0.5 (1 point),
// just outside the ink the nib would lay, and a light halo at r + 1.75 (1.5 points).
void paint_ink_cursor(theme::Shapes& out, theme::Vec2 p, float r, theme::Color32 tool_color);

// At most one face a frame although every visible page asks: the first page under the pointer
// draws it.
struct CursorRecord {
  std::optional<ToolType> drawn;
  theme::Vec2 pointer;
  theme::Rect box;
  void new_frame() { drawn.reset(); }
};

// Draws the face for one page when it is due (not drawn yet this frame, tools unlocked, the
// preference on, the pointer inside the page's visible rectangle); returns whether it drew.
bool draw_face_on_page(theme::Shapes& out, CursorRecord& record, ToolType tool, theme::Vec2 pointer,
                       theme::Rect visible, bool tools_locked, bool preference_on, std::optional<float> ring_radius);

}  // namespace client::tools::tool_cursor
