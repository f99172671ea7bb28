#pragma once
// The vertices of one colour in what the toolkit drew, counted apart by the blend they are drawn
// with: those after the theme's premultiplied-colours callback (until another callback resets the
// state) are blended as premultiplied, the rest as unmultiplied.
#include <functional>

#include "imgui.h"
#include "platform/src/shell/layers.hpp"

namespace client::testing {

struct BlendCount {
  int plain = 0, premultiplied = 0;
};

inline BlendCount count_by_blend(const ImDrawData* data, ImU32 col,
                                 const std::function<bool(ImVec2)>& where = nullptr) {
  BlendCount c;
  for (int l = 0; data && l < data->CmdListsCount; ++l) {
    const ImDrawList* list = data->CmdLists[l];
    bool premultiplied = false;
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback) {
        premultiplied = cmd.UserCallback == platform::shell::premultiplied_colors_callback();
        continue;
      }
      for (unsigned k = 0; k < cmd.ElemCount; ++k) {
        const ImDrawVert& v = list->VtxBuffer[list->IdxBuffer[cmd.IdxOffset + k] + cmd.VtxOffset];
        if (v.col == col && (!where || where(v.pos))) ++(premultiplied ? c.premultiplied : c.plain);
      }
    }
  }
  return c;
}

}  // namespace client::testing
