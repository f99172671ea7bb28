#pragma once
// The layers of hand-drawn ink, typed text and the two guitar line marks, and their previews
// while they are drawn. Records arrive in the view frame; each function adds one mark's shapes
// (or its highlighter entry) for the page frame it is given.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/canvas/paint/page_frame.hpp"
#include "client/src/model/marks.hpp"

namespace client::canvas::paint {

// Strokes this thick (page points) and more are highlighter ink.
inline constexpr float kHighlighterWidth = 6.0f;

// The box of a text in page points (width, height) for its string and size.
using TextBox = std::function<Vec2(std::string_view text, float size)>;

// True when any character lies in a Hebrew or Arabic block.
bool is_right_to_left(std::string_view utf8);

void paint_stroke(const PageFrame& f, const model::StrokeData& s, LayerOut out);
// The text as typed: drawing shapes and reorders right-to-left text (theme::shown_text), once.
void paint_text(const PageFrame& f, const model::TextData& t, bool selected, const TextBox& box, LayerOut out);
void paint_barre(const PageFrame& f, const model::BarreData& b, bool selected, LayerOut out);
void paint_voice_highlight(const PageFrame& f, const model::VoiceHighlightData& v, bool selected, LayerOut out);
void paint_ligado(const PageFrame& f, const model::LigadoData& l, bool selected, LayerOut out);

// Dashes of 5·scale with gaps of 3·scale from s to e, the last one cut at e; none when s = e.
void barre_dashes(Shapes& out, Vec2 s, Vec2 e, float scale, theme::Stroke stroke);

// A ligado's curve and articulation for a screen bow b (positive bends down).
struct LigadoStyle {
  Color32 color;
  float thickness = 2;   // page points
  float text_size = 12;  // page points
  std::string articulation;
};
void ligado_shapes(Shapes& out, Vec2 s, Vec2 e, float b, float scale, const LigadoStyle& style);
// The bow in page points of a ligado dragged from s to e (screen points).
float dragged_ligado_bow(Vec2 s, Vec2 e, float scale);

// ---- the marks being drawn -----------------------------------------------------------------

struct StrokeInProgress {
  std::string id;
  std::uint16_t page = 0;
  std::vector<RecordPoint> points;  // page-normalised, view frame
  RecordColor color{0, 0, 0, 255};
  float width = 2;  // page points
};
struct VoiceInProgress {
  std::uint16_t page = 0;
  std::vector<RecordPoint> points;
};
struct DragInProgress {
  std::uint16_t press_page = 0;
  RecordPoint press{0, 0};
  std::uint16_t current_page = 0;
  RecordPoint current{0, 0};
  bool on_page(std::uint16_t page) const { return press_page == page && current_page == page; }
};
struct LineToolStyle {
  RecordColor color{0, 0, 0, 255};
  float thickness = 2;
  float text_size = 12;
  std::string articulation;
};
struct VoiceToolStyle {
  RecordColor color{255, 230, 0, 120};
  float size = 10;
};

void paint_stroke_in_progress(const PageFrame& f, const StrokeInProgress& s, LayerOut out);
void paint_voice_in_progress(const PageFrame& f, const VoiceInProgress& v, const VoiceToolStyle& style, LayerOut out);
void paint_barre_drag(const PageFrame& f, const DragInProgress& d, const LineToolStyle& style, LayerOut out);
void paint_ligado_drag(const PageFrame& f, const DragInProgress& d, const LineToolStyle& style, LayerOut out);

}  // namespace client::canvas::paint
