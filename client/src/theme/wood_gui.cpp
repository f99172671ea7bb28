// The end-of-frame pass that dresses the toolkit's own buttons and window sheets in wood.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"

#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/wood.hpp"

namespace client::theme {

namespace {

struct Fill {
  Color32 color;
  uint32_t packed;
  bool sheet;
  bool selected = false;  // dressed only when an outline follows it
};

// Vertex ranges of this frame's draw lists that hold grain painted by paint_grain: they can never
// hold a toolkit fill, so the wood pass skips the triangles made of them. Vertices, not indices:
// a list split into channels shares its vertices, while its indices are put back in another order
// only when the channels are merged.
struct GrainRange {
  const ImDrawList* dl;
  int frame;
  unsigned begin, end;
};
std::vector<GrainRange>& grain_ranges() {
  static std::vector<GrainRange> r;
  return r;
}

// Rectangles this program painted in a wood fill this frame, as note_wood_rect heard of them: the
// shape and how many indices its fill and its outline took. Where in the list they ended up is
// found again from the triangles, as a list split into channels is put back together only later.
struct PaintedRect {
  const ImGuiContext* ctx;
  const ImDrawList* dl;
  int frame;
  int fill_count, outline_count;
  RectShape shape;
};
std::vector<PaintedRect>& painted_rects() {
  static std::vector<PaintedRect> r;
  return r;
}

struct Run {
  std::size_t idx_end;  // index-buffer position just after the run
  const Fill* fill;
  ImVec2 min, max;
  int count = 0;  // indices in the run
};

// Whether a run of fill triangles is the fill of a noted rectangle: the same fill, as many
// indices, and its inner vertices on the rectangle or half a point inside it (anti-aliased).
bool run_is(const Run& run, const PaintedRect& p) {
  if (!(p.shape.fill == run.fill->color) || p.fill_count != run.count) return false;
  const Rect& r = p.shape.rect;
  const auto near = [](float inner, float edge, float inward) { return std::fabs(inner - (edge + inward)) <= 0.6f; };
  return near(run.min.x, r.min.x, 0.5f) && near(run.min.y, r.min.y, 0.5f) && near(run.max.x, r.max.x, -0.5f) &&
         near(run.max.y, r.max.y, -0.5f);
}

// Where the outline right after a fill ends, when the triangles that follow it are one: one colour
// of their own (its transparent fringe included) reaching past the fill on every side, by 3 points
// at the most. The glyphs of a selected text, drawn over their selection, stay inside it from top
// to bottom.
std::optional<int> outline_end(const ImDrawList& dl, const Run& run) {
  constexpr int kMostIndices = 1 << 14;
  constexpr float kSlack = 3;
  const ImDrawVert* vtx = dl.VtxBuffer.Data;
  const ImDrawIdx* idx = dl.IdxBuffer.Data;
  const int end = std::min(dl.IdxBuffer.Size, static_cast<int>(run.idx_end) + kMostIndices);
  std::optional<uint32_t> color;
  ImVec2 lo(FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX);
  int i = static_cast<int>(run.idx_end);
  for (; i + 2 < end; i += 3) {
    bool same = true;
    for (int k = 0; k < 3 && same; ++k) {
      const ImDrawVert& v = vtx[idx[i + k]];
      const uint32_t c = v.col & ~IM_COL32_A_MASK;
      if (!color) color = c;
      same = c == *color && c != (run.fill->packed & ~IM_COL32_A_MASK);
    }
    if (!same) break;
    for (int k = 0; k < 3; ++k) {
      const ImDrawVert& v = vtx[idx[i + k]];
      if ((v.col & IM_COL32_A_MASK) == 0) continue;
      lo = ImMin(lo, v.pos);
      hi = ImMax(hi, v.pos);
    }
  }
  if (hi.x < lo.x) return std::nullopt;
  const auto exceeds = [](float further, float nearer) { return further > nearer && further - nearer <= kSlack; };
  if (exceeds(run.min.x, lo.x) && exceeds(run.min.y, lo.y) && exceeds(hi.x, run.max.x) && exceeds(hi.y, run.max.y))
    return i;
  return std::nullopt;
}

}  // namespace

namespace wood {

void woodwork(ImGuiContext* ctx) {
  if (!ctx || active_theme(ctx) != AppTheme::Spruce) return;
  ImGuiContext* prev = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(ctx);
  const std::vector<Fill> fills = {{rgb(234, 219, 192), to_toolkit(rgb(234, 219, 192)), false},
                                   {rgb(240, 227, 203), to_toolkit(rgb(240, 227, 203)), false},
                                   {rgb(222, 204, 172), to_toolkit(rgb(222, 204, 172)), false},
                                   {rgb(250, 245, 236), to_toolkit(rgb(250, 245, 236)), true},
                                   {rgba(248, 243, 234, 250), to_toolkit(rgba(248, 243, 234, 250)), true},
                                   {rgb(147, 86, 24), to_toolkit(rgb(147, 86, 24)), false, true}};
  auto fill_of = [&](uint32_t col) -> const Fill* {
    for (const Fill& f : fills)
      if (col == f.packed || col == (f.packed & ~IM_COL32_A_MASK)) return &f;
    return nullptr;
  };
  for (ImGuiWindow* w : ctx->Windows) {
    if (!w->Active || !w->DrawList) continue;
    ImDrawList* dl = w->DrawList;
    std::vector<Run> runs;
    const ImDrawVert* vtx = dl->VtxBuffer.Data;
    const ImDrawIdx* idx = dl->IdxBuffer.Data;
    const int n_idx = dl->IdxBuffer.Size;
    Run cur{0, nullptr, {0, 0}, {0, 0}};
    int tris = 0;
    auto flush = [&](std::size_t end) {
      if (cur.fill && tris >= 2 && cur.max.x > cur.min.x) {
        cur.idx_end = end;
        cur.count = 3 * tris;
        runs.push_back(cur);
      }
      cur.fill = nullptr;
      tris = 0;
    };
    std::vector<std::pair<unsigned, unsigned>> grain;
    for (const GrainRange& g : grain_ranges())
      if (g.dl == dl && g.frame == ImGui::GetFrameCount()) grain.emplace_back(g.begin, g.end);
    std::sort(grain.begin(), grain.end());
    const auto is_grain = [&](unsigned v) {
      auto it = std::upper_bound(grain.begin(), grain.end(), std::pair{v, ~0u});
      return it != grain.begin() && v < std::prev(it)->second;
    };
    // The rectangles this program painted are known as the shapes they are, where a run found
    // below is only a guess at a shape from its triangles.
    std::vector<const PaintedRect*> known;
    for (const PaintedRect& p : painted_rects())
      if (p.ctx == ctx && p.dl == dl && p.frame == ImGui::GetFrameCount()) known.push_back(&p);
    for (int i = 0; i + 2 < n_idx; i += 3) {
      if (!grain.empty() && is_grain(idx[i])) {
        flush(static_cast<std::size_t>(i));
        continue;
      }
      const Fill* f = nullptr;
      bool all = true;
      for (int k = 0; k < 3 && all; ++k) {
        const Fill* fk = fill_of(vtx[idx[i + k]].col);
        if (!fk || (f && fk != f)) all = false;
        f = fk;
      }
      if (!all) {
        flush(static_cast<std::size_t>(i));
        continue;
      }
      if (cur.fill != f) {
        flush(static_cast<std::size_t>(i));
        cur.fill = f;
        cur.min = ImVec2(FLT_MAX, FLT_MAX);
        cur.max = ImVec2(-FLT_MAX, -FLT_MAX);
      }
      ++tris;
      for (int k = 0; k < 3; ++k) {
        const ImDrawVert& v = vtx[idx[i + k]];
        if (v.col != f->packed) continue;  // the anti-aliased fringe lies half a point outside
        cur.min = ImMin(cur.min, v.pos);
        cur.max = ImMax(cur.max, v.pos);
      }
    }
    flush(static_cast<std::size_t>(n_idx));
    if (runs.empty()) continue;
    // Each replacement group and the index it goes in at: right after the shape it replaces.
    struct Replacement {
      int pos;
      Shapes wood;
    };
    std::vector<Replacement> replacements;
    for (const Run& run : runs) {
      const auto p = std::find_if(known.begin(), known.end(), [&](const PaintedRect* k) { return k && run_is(run, *k); });
      if (p != known.end()) {
        // After the shape's outline too: the group stands for the whole shape, outline included.
        const RectShape shape = (*p)->shape;
        const int pos = std::min(n_idx, static_cast<int>(run.idx_end) + (*p)->outline_count);
        *p = nullptr;  // one run each
        std::optional<Shapes> wood = wood_key_shapes(shape);
        if (!wood) wood = wood_sheet_shapes(shape);
        if (wood && wood->size() >= 2) replacements.push_back({pos, std::move(*wood)});
        continue;
      }
      Rect r{{run.min.x - 0.5f, run.min.y - 0.5f}, {run.max.x + 0.5f, run.max.y + 0.5f}};
      // The selected fill is a button's only with its outline (the same fill marks selected text).
      const std::optional<int> outline_to = outline_end(*dl, run);
      const float outline = !run.fill->selected || outline_to ? 1.0f : 0.0f;
      // A sheet is the window's own background, rounded as that window is (a popup or tooltip
      // less than a window); a key is a toolkit frame.
      RectShape shape{r, run.fill->sheet ? w->WindowRounding : ctx->Style.FrameRounding, run.fill->color,
                      {outline, kWhite}};
      auto wood = run.fill->sheet ? wood_sheet_shapes(shape) : wood_key_shapes(shape);
      // The group stands for the whole shape: its grain goes over the toolkit's outline too.
      if (wood && wood->size() >= 2)
        replacements.push_back({outline_to.value_or(static_cast<int>(run.idx_end)), std::move(*wood)});
    }
    std::stable_sort(replacements.begin(), replacements.end(),
                     [](const Replacement& a, const Replacement& b) { return a.pos < b.pos; });
    // Tessellate every replacement into one scratch list, then rebuild the index buffer once.
    static ImDrawList* scratch = nullptr;
    if (!scratch) scratch = IM_NEW(ImDrawList)(ImGui::GetDrawListSharedData());
    struct Insert {
      int pos, first, count;
    };
    std::vector<Insert> inserts;
    scratch->_Data = ImGui::GetDrawListSharedData();
    scratch->_ResetForNewFrame();
    scratch->PushClipRectFullScreen();
    scratch->PushTextureID(ctx->IO.Fonts->TexID);
    for (Replacement& rep : replacements) {
      rep.wood.erase(rep.wood.begin());  // the shape's own triangles stay where they are
      int first = scratch->IdxBuffer.Size;
      paint(scratch, rep.wood);
      if (scratch->IdxBuffer.Size > first) inserts.push_back({rep.pos, first, scratch->IdxBuffer.Size - first});
    }
    if (inserts.empty()) continue;
    const unsigned base = static_cast<unsigned>(dl->VtxBuffer.Size);
    const int old_vtx = dl->VtxBuffer.Size;
    dl->VtxBuffer.resize(old_vtx + scratch->VtxBuffer.Size);
    std::memcpy(dl->VtxBuffer.Data + old_vtx, scratch->VtxBuffer.Data, sizeof(ImDrawVert) * scratch->VtxBuffer.Size);
    int added = 0;
    for (const Insert& in : inserts) added += in.count;
    ImVector<ImDrawIdx> rebuilt;
    rebuilt.resize(dl->IdxBuffer.Size + added);
    int src = 0, dst = 0;
    for (const Insert& in : inserts) {
      std::memcpy(rebuilt.Data + dst, dl->IdxBuffer.Data + src, sizeof(ImDrawIdx) * (in.pos - src));
      dst += in.pos - src;
      src = in.pos;
      for (int k = 0; k < in.count; ++k)
        rebuilt.Data[dst++] = static_cast<ImDrawIdx>(scratch->IdxBuffer.Data[in.first + k] + base);
    }
    std::memcpy(rebuilt.Data + dst, dl->IdxBuffer.Data + src, sizeof(ImDrawIdx) * (dl->IdxBuffer.Size - src));
    // Commands: each grows by the insertions inside it, and moves by those before it.
    for (ImDrawCmd& cmd : dl->CmdBuffer) {
      const int off = static_cast<int>(cmd.IdxOffset), end = off + static_cast<int>(cmd.ElemCount);
      int before = 0, inside = 0;
      for (const Insert& in : inserts) {
        if (in.pos <= off)
          before += in.count;
        else if (in.pos <= end)
          inside += in.count;
      }
      cmd.IdxOffset += static_cast<unsigned>(before);
      cmd.ElemCount += static_cast<unsigned>(inside);
    }
    dl->IdxBuffer.swap(rebuilt);
    dl->_VtxCurrentIdx = static_cast<unsigned>(dl->VtxBuffer.Size);
    dl->_VtxWritePtr = dl->VtxBuffer.Data + dl->VtxBuffer.Size;
    dl->_IdxWritePtr = dl->IdxBuffer.Data + dl->IdxBuffer.Size;
  }
  forget_wood_notes();
  ImGui::SetCurrentContext(prev);
}

}  // namespace wood

// The grain is painted afresh every call from the rectangle and the options (nothing is kept
// between frames); its triangles are marked so that the end-of-frame pass leaves them alone.
void paint_grain(ImDrawList* dl, Rect rect, GrainOptions o, float radius, float hover) {
  auto& ranges = grain_ranges();
  const int frame = ImGui::GetFrameCount();
  ranges.erase(std::remove_if(ranges.begin(), ranges.end(), [frame](const GrainRange& g) { return g.frame != frame; }),
               ranges.end());
  const auto first = static_cast<unsigned>(dl->VtxBuffer.Size);
  paint(dl, o.horizontal ? horizontal_grain(rect, o, radius, hover) : vertical_grain(rect, o, radius, hover));
  const auto end = static_cast<unsigned>(dl->VtxBuffer.Size);
  if (end > first) ranges.push_back({dl, frame, first, end});
}

void forget_wood_notes() {
  painted_rects().clear();
  grain_ranges().clear();
}

void note_wood_rect(const ImDrawList* dl, int begin, int fill_end, int end, const RectShape& shape) {
  // A faded scope changes the painted colour, which then no longer is a wood fill.
  if (!ImGui::GetCurrentContext() || ImGui::GetStyle().Alpha < 1.0f) return;
  if (active_theme() != AppTheme::Spruce) return;
  auto& rects = painted_rects();
  const ImGuiContext* ctx = ImGui::GetCurrentContext();
  const int frame = ImGui::GetFrameCount();
  rects.erase(std::remove_if(rects.begin(), rects.end(),
                             [&](const PaintedRect& p) { return p.ctx != ctx || p.frame != frame; }),
              rects.end());
  rects.push_back({ctx, dl, frame, fill_end - begin, end - fill_end, shape});
}

void wood_panel(ImDrawList* dl, Rect rect, Margin m, GrainOptions o) {
  if (active_theme() != AppTheme::Spruce) return;
  Rect panel{{rect.min.x - m.left, rect.min.y - m.top}, {rect.max.x + m.right, rect.max.y + m.bottom}};
  dl->PushClipRect(ImVec2(panel.min.x, panel.min.y), ImVec2(panel.max.x, panel.max.y), true);
  paint_grain(dl, panel, o, 0, 0);
  dl->PopClipRect();
}

}  // namespace client::theme
