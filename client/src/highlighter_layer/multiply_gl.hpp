#pragma once
// The highlighter's GPU pass: one mesh and one draw per colour on a page, blended as
// page × ink. Within one colour a stencil keeps every pixel to a single cover, so overlapping
// strokes of one colour are no darker than one; different colours still multiply.
#include <cstdint>
#include <map>
#include <memory>

#include "client/src/highlighter_layer/highlighter_layer.hpp"
#include "platform/src/shell/paint_callback.hpp"

namespace client::highlighter_layer {

// The program and the per-page buffers, kept among the window's GPU resources.
struct MultiplyResources;

// Builds the program once; later calls do nothing.
void install(platform::shell::GpuResources& resources);

// The next power of two at or above the need, never below 1024 bytes.
std::size_t grown_capacity(std::size_t capacity, std::size_t need);

// Draws a mesh multiplied into the framebuffer bound (with a stencil, each pixel is covered once a
// colour), its points in a frame of `size` points from the framebuffer's top-left corner.
void multiply_mesh(platform::shell::GpuResources& resources, const Mesh& mesh, Vec2 size);

class MultiplyPaint : public platform::shell::PaintCallback {
 public:
  explicit MultiplyPaint(MultiplyCallback data) : data_(std::move(data)) {}
  void prepare(platform::shell::GpuResources& resources, const platform::shell::PaintInfo& info) override;
  void paint(platform::shell::GpuResources& resources, const platform::shell::PaintInfo& info) override;

 private:
  MultiplyCallback data_;
};

}  // namespace client::highlighter_layer
