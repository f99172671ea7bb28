#pragma once
// The two sides of the board frame benchmark share the frame's layout; the reference side
// (sidecar_side.cpp) also builds the marks and writes them into the document.
#include <cstddef>
#include <vector>

#include "client/src/theme/shapes.hpp"
#include "platform/src/crdt/doc.hpp"

namespace canvas_bench {

// The board's page rectangles, the visible pages and the view.
struct Frame {
  std::vector<client::theme::Rect> rects;
  std::vector<std::size_t> visible;
  client::theme::Rect view;
};

// The board laid out for the current page count, scrolled to the middle page (canvas_bench.cpp).
Frame lay_out();

// Writes the benchmark's marks into `doc`: 500 on the middle page, 20 on every other.
void write_marks(platform::crdt::Doc& doc, std::size_t pages, std::size_t middle);
// The reference frame: the document read whole into a sidecar state and its marks painted;
// the number of shapes.
std::size_t reference(const platform::crdt::Doc& doc);

}  // namespace canvas_bench
