#pragma once
// The mesh that makes the screen edges flash on each beat: one band per lit edge, the glow colour
// on the outer edge fading to transparent inside.
#include <array>
#include <cstdint>
#include <vector>

#include "shared/src/metronome/metronome.hpp"

namespace client::audio {

struct GlowRect {
  float left = 0, top = 0, right = 0, bottom = 0;
};

struct GlowVertex {
  float x = 0, y = 0;
  std::array<std::uint8_t, 4> rgba{};  // not premultiplied
  bool operator==(const GlowVertex&) const = default;
};

struct GlowMesh {
  std::vector<GlowVertex> vertices;
  std::vector<std::uint32_t> indices;
};

// The band depth: min(width / 2, 24, height / 2) points.
float glow_thickness(const GlowRect& r);
GlowMesh glow_mesh(const GlowRect& rect, const shared::metronome::MetronomeGlow& glow,
                   const shared::metronome::Rgb& rgb);

}  // namespace client::audio

struct ImDrawList;

namespace client::audio {

// Paints the mesh into a draw list (the background layer of the frame).
void paint_glow(ImDrawList* list, const GlowMesh& mesh);

}  // namespace client::audio
