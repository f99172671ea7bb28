#pragma once
// The highlighter's GPU pass: a page's mesh multiplied into the frame (page × ink), from buffers
// the page keeps across frames. Two strokes of one colour over each other are no darker than one:
// the pass draws the page's triangles one colour at a time, each colour's opaque triangles before
// its feathered edges, and a stencil lets each colour cover a pixel once; different colours still
// multiply.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "client/src/highlighter_layer/highlighter_layer.hpp"
#include "platform/src/shell/paint_callback.hpp"

namespace client::highlighter_layer {

// The program and the per-page buffers, kept among the window's GPU resources.
struct MultiplyResources;

// Builds the program once, when the window is created; later calls do nothing. Whether the
// multiply pass is there to draw with (a driver that cannot build its program leaves none).
bool install(platform::shell::GpuResources& resources);

// The next power of two at or above the need, never below 1024 bytes.
std::size_t grown_capacity(std::size_t capacity, std::size_t need);

// One colour's share of the order the pass draws a mesh in.
struct ColourRun {
  std::uint32_t first_index = 0;
  std::uint32_t index_count = 0;
  bool operator==(const ColourRun&) const = default;
};
// The mesh's triangles in the order the pass covers pixels: by colour (in the order each colour
// first appears), and within a colour the triangles whose corners are all opaque before the
// feathered ones. `indices` holds every triangle of the mesh once; `runs` says which are whose.
struct CoverOrder {
  std::vector<std::uint32_t> indices;
  std::vector<ColourRun> runs;
};
CoverOrder cover_order(const Mesh& mesh);

}  // namespace client::highlighter_layer
