/*
 * Copies a glow mesh into an ImGui draw list, sampling the white pixel so that vertex colours show
 * unchanged.
 */
#include <imgui.h>
#include <imgui_internal.h>

#include "client/src/audio/glow.hpp"

namespace client::audio {

void paint_glow(ImDrawList* list, const GlowMesh& mesh) {
  if (list == nullptr || mesh.vertices.empty()) return;
  const ImVec2 uv = list->_Data->TexUvWhitePixel;
  const auto base = static_cast<ImDrawIdx>(list->_VtxCurrentIdx);
  // Reserves exact counts, so the loops below must write precisely that many indices and vertices.
  list->PrimReserve(static_cast<int>(mesh.indices.size()), static_cast<int>(mesh.vertices.size()));
  for (std::uint32_t i : mesh.indices) list->PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
  for (const GlowVertex& v : mesh.vertices)
    list->PrimWriteVtx(ImVec2(v.x, v.y), uv, IM_COL32(v.rgba[0], v.rgba[1], v.rgba[2], v.rgba[3]));
}

}  // namespace client::audio
