#pragma once
// The caret layout of right-to-left text: the block an editor is given, in which every
// right-to-left row's glyphs stand in logical order (one per character) at the x where each
// character is displayed, so the editor's caret, hit testing and keys land where the text is
// painted; the selection spans and words read from it; the layout hook of multi-line editors;
// and the pass after a single-line editor that turns pointer presses into a selection on the
// displayed positions and paints the selection as merged spans.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "client/src/bidi/galley.hpp"

struct ImFont;

namespace client::bidi {

// The caret and selection of an editor, as character indices.
struct CursorRange {
  std::size_t primary = 0;    // the moving end (the caret)
  std::size_t secondary = 0;  // the anchor
  bool operator==(const CursorRange&) const = default;
  bool collapsed() const { return primary == secondary; }
  std::size_t lo() const { return primary < secondary ? primary : secondary; }
  std::size_t hi() const { return primary < secondary ? secondary : primary; }
};

// The block given to a text editor: the display block, with each right-to-left row's glyphs
// rewritten into logical order (one per character) at the x where each character is displayed.
Galley bidi_caret_galley(std::string_view text, const Advance& advance, float row_height, float wrap);

struct Span {
  float x0, x1;
  bool operator==(const Span&) const = default;
};
// Selection spans of characters a..b of one row, sorted and merged (gaps up to 0.5 point close).
std::vector<Span> selection_spans(const Row& row, std::size_t a, std::size_t b);
// The word (between White_Space characters) around a character index.
std::pair<std::size_t, std::size_t> word_at(std::string_view text, std::size_t idx);

// Lays an edited text out for a wrap width.
using Layouter = std::function<Galley(std::string_view text, float wrap)>;
// The layout hook of multi-line editors: the caret layout of the text in a copy of this font at
// this size. Built anew every frame by the widget that uses it.
Layouter create_bidi_layouter(ImFont* font, float size);

// A colour as the toolkit paints it: four premultiplied bytes R, G, B, A.
using Rgba = std::array<std::uint8_t, 4>;
// A rectangle: min x, min y, max x, max y.
using Box = std::array<float, 4>;

// The editor's output of one frame, as the pass after a single-line editor reads it.
struct FieldOutput {
  // Where the pointer pressed, clicked or dragged on the editor this frame; none when it did not.
  std::optional<std::array<float, 2>> pointer;
  bool clicked = false;  // with the primary button
  int click_count = 0;   // as the input counts it: 2 a double click, 3 or more a triple click
  bool dragged = false;
  bool focused = false;  // the editor has the keyboard
  Box rect{};            // the editor's rectangle
  const Galley* galley = nullptr;
  std::array<float, 2> block{};  // where the block is placed
  std::optional<CursorRange>* cursor = nullptr;  // the editor's state: its caret and selection
};

// The UI region a single-line field runs in, as the pass needs it: this frame's input, the
// toolkit's memory of the editor's state and a painter. The toolkit's layer gives it.
class FieldRegion {
 public:
  virtual ~FieldRegion() = default;
  virtual bool primary_pressed() const = 0;  // the primary button went down this frame
  virtual bool shift_held() const = 0;
  // Stores the editor's state under the editor's id and asks for a repaint.
  virtual void store_state() = 0;
  // A filled rectangle, corner radius 0, no outline, clipped to `clip`, in `colour` with all four
  // components multiplied by `factor` in linear light.
  virtual void fill(const Box& rect, const Box& clip, Rgba colour, float factor) = 0;
};

// Runs after a single-line editor (row 0 of its block only): a press, drag, double or triple
// click sets the caret and selection from the displayed positions, and a focused editor's
// selection is painted as merged spans in the selection colour halved in linear light.
void finish_bidi_field(FieldRegion& region, const FieldOutput& out, std::string_view text, Rgba selection);

}  // namespace client::bidi
