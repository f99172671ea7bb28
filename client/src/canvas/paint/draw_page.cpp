#include "client/src/canvas/paint/draw_page.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <memory>
#include <span>

#include "base/src/hash.hpp"
#include "client/src/highlighter_layer/multiply_gl.hpp"
#include "client/src/theme/draw.hpp"
#include "platform/src/shell/layers.hpp"
#include "platform/src/shell/paint_callback.hpp"

namespace client::canvas::paint {

namespace {

static_assert(sizeof(RunGeometry::Vertex) == sizeof(ImDrawVert), "a cached vertex is the toolkit's vertex");

// The vertices of one batch of shapes drawn into a picture: a software renderer holds the sorting
// of a batch's triangles into the picture's tiles until it has drawn them, some tens of bytes a
// vertex.
constexpr int kBatchVertices = 1 << 14;
// A run painted with this many shapes or more hands the memory they took back to the system.
constexpr std::size_t kManyShapes = 256;

// A list of the run's own for the toolkit to tessellate shapes into: no clipping, the page's
// frame, the draw list's flags and glyph atlas.
void begin_scratch(const ImDrawList* dl, ImDrawList& scratch) {
  scratch._ResetForNewFrame();
  scratch.Flags = dl->Flags;
  scratch.PushClipRect(ImVec2(-1e9f, -1e9f), ImVec2(1e9f, 1e9f), false);
  scratch.PushTextureID(dl->_CmdHeader.TextureId);
}

// The run's new shapes tessellated into `scratch`, from `from` on: all of them, or (`most`) as
// many as make that many vertices; their stroke colours kept in the run's list of them, and (into
// `ends`) the count of vertices after each shape. Returns where it stopped.
std::size_t tessellate(const ImDrawList* dl, CachedRun& run, ImDrawList& scratch, std::size_t from = 0,
                       int most = INT_MAX, std::vector<int>* ends = nullptr) {
  begin_scratch(dl, scratch);
  if (ends) ends->clear();
  std::vector<theme::Color32>* watching = theme::watched_stroke_colors();
  theme::watch_stroke_colors(&run.geometry.stroke_colors);
  std::size_t i = from;
  for (; i < run.fresh.size() && scratch.VtxBuffer.Size < most; ++i) {
    theme::paint(&scratch, run.fresh[i]);
    if (ends) ends->push_back(scratch.VtxBuffer.Size);
  }
  theme::watch_stroke_colors(watching);
  return i;
}

// The run's new shapes appended to its geometry.
void settle(ImDrawList* dl, CachedRun& run, MarksCache& cache) {
  RunGeometry& g = run.geometry;
  if (run.restart) {
    g.clear();
    cache.drop_picture(run);
    run.restart = false;
  }
  if (run.fresh.empty()) return;
  ImDrawList scratch(dl->_Data);
  tessellate(dl, run, scratch);
  cache.counts.shapes_tessellated += run.fresh.size();
  Shapes().swap(run.fresh);

  const auto base = static_cast<std::uint32_t>(g.vertices.size());
  // Grown as a vector grows (an exact reserve here would move every vertex held for each mark).
  for (const ImDrawVert& v : scratch.VtxBuffer) g.vertices.push_back({v.pos.x, v.pos.y, v.uv.x, v.uv.y, v.col});
  for (const ImDrawCmd& cmd : scratch.CmdBuffer) {
    if (cmd.UserCallback) {
      g.pieces.push_back({0, reinterpret_cast<std::uintptr_t>(cmd.UserCallback), cmd.UserCallbackData, 0, 0});
      continue;
    }
    if (cmd.ElemCount == 0) continue;
    const auto first = static_cast<std::uint32_t>(g.indices.size());
    for (unsigned k = 0; k < cmd.ElemCount; ++k)
      g.indices.push_back(base + cmd.VtxOffset + scratch.IdxBuffer[int(cmd.IdxOffset + k)]);
    const auto texture = reinterpret_cast<std::uintptr_t>(cmd.TextureId);
    if (!g.pieces.empty() && g.pieces.back().callback == 0 && g.pieces.back().texture == texture)
      g.pieces.back().count += cmd.ElemCount;
    else
      g.pieces.push_back({texture, 0, nullptr, first, cmd.ElemCount});
  }
}

// The pixels of the picture that each shape of a batch reaches (with one more around them, for
// the edge a pixel's coverage may take; `ends`: the count of the batch's vertices after each
// shape), added to the areas drawn into since the picture was last composed, and to the extent
// its shapes reached.
void note_ink(RunPicture& pic, const ImDrawList& batch, const std::vector<int>& ends, float pixels_per_point) {
  const auto px = [&](float v, float at, int most, bool up) {
    const float p = (v - at) * pixels_per_point;
    const float whole = up ? std::ceil(p) + 1 : std::floor(p) - 1;
    return int(std::clamp(whole, 0.0f, float(most)));
  };
  int first = 0;
  for (const int end : ends) {
    if (end <= first) continue;
    float x0 = FLT_MAX, y0 = FLT_MAX, x1 = -FLT_MAX, y1 = -FLT_MAX;
    for (int k = first; k < end; ++k) {
      const ImDrawVert& v = batch.VtxBuffer[k];
      x0 = std::min(x0, v.pos.x), y0 = std::min(y0, v.pos.y);
      x1 = std::max(x1, v.pos.x), y1 = std::max(y1, v.pos.y);
    }
    first = end;
    const int a = px(x0, pic.corner.x, pic.w, false), b = px(y0, pic.corner.y, pic.h, false);
    const int c = px(x1, pic.corner.x, pic.w, true), d = px(y1, pic.corner.y, pic.h, true);
    if (c <= a || d <= b) continue;
    add_area(pic.dirty, {a, b, c, d});
    const bool none = pic.ink_x1 <= pic.ink_x0 || pic.ink_y1 <= pic.ink_y0;
    pic.ink_x0 = none ? a : std::min(pic.ink_x0, a);
    pic.ink_y0 = none ? b : std::min(pic.ink_y0, b);
    pic.ink_x1 = none ? c : std::max(pic.ink_x1, c);
    pic.ink_y1 = none ? d : std::max(pic.ink_y1, d);
  }
}

// The run's new shapes drawn into its picture (emptied first when the run was painted afresh),
// then the picture laid over the page, moved by `origin`, as one rectangle of premultiplied
// colours. False when the run has no picture: its geometry is used.
bool lay_picture(ImDrawList* dl, CachedRun& run, Vec2 origin, float pixels_per_point, MarksCache& cache,
                 bool lay = true) {
  if (!run.pictured) return false;
  MarksPictures* pictures = cache.pictures();
  RunPicture& pic = run.picture;
  if (run.restart) {
    run.geometry = RunGeometry{};  // no triangles are kept beside the picture
    if (pic.texture) pictures->clear(pic.texture);
    ++pic.cleared;
    pic.ink_x0 = pic.ink_y0 = pic.ink_x1 = pic.ink_y1 = 0;
    pic.dirty.clear();
    run.restart = false;
  }
  if (!run.fresh.empty() && !pic.texture) {
    // Made for the run's first shape: a run of no marks keeps no picture.
    pic.texture = pictures->make(pic.w, pic.h);
    if (!pic.texture) {
      // Nothing was drawn since the run was painted afresh: its geometry takes every shape.
      run.pictured = false;
      run.restart = true;
      return false;
    }
  }
  if (!run.fresh.empty()) {
    // In batches of a bounded size: the renderer keeps its buffers as large as the largest list
    // it was given, and a page painted afresh holds every mark of the run.
    ImDrawList scratch(dl->_Data);
    std::vector<int> ends;
    for (std::size_t from = 0; from < run.fresh.size();) {
      from = tessellate(dl, run, scratch, from, kBatchVertices, &ends);
      note_ink(pic, scratch, ends, pixels_per_point);
      pictures->draw(pic.texture, scratch, pic.corner, pixels_per_point);
      ++cache.counts.pictures_drawn;
    }
    cache.counts.shapes_tessellated += run.fresh.size();
    const bool many = run.fresh.size() >= kManyShapes;
    Shapes().swap(run.fresh);
    if (many) {
      // The shapes of a page painted afresh, and the records decoded for them, are gone now, and
      // the renderer's memory for the batches once they are drawn; their blocks lie scattered
      // among what stays, where the allocator would keep their pages.
      pictures->finish();
#if defined(__GLIBC__)
      malloc_trim(0);
#endif
    }
  }
  if (std::vector<theme::Color32>* watching = theme::watched_stroke_colors())
    watching->insert(watching->end(), run.geometry.stroke_colors.begin(), run.geometry.stroke_colors.end());
  if (!lay || run.shapes == 0 || !pic.texture || pic.ink_x1 <= pic.ink_x0 || pic.ink_y1 <= pic.ink_y0) return true;
  // The part of the picture the shapes reached, whole pixels of it laid on whole pixels.
  const float ppp = pixels_per_point;
  const ImVec2 a(pic.corner.x + origin.x + float(pic.ink_x0) / ppp, pic.corner.y + origin.y + float(pic.ink_y0) / ppp);
  const ImVec2 b(pic.corner.x + origin.x + float(pic.ink_x1) / ppp, pic.corner.y + origin.y + float(pic.ink_y1) / ppp);
  const float w = float(pic.w), h = float(pic.h);
  dl->AddCallback(platform::shell::premultiplied_colors_callback(), nullptr);
  // The picture's first row is its bottom one.
  dl->AddImage(ImTextureID(pic.texture), a, b, ImVec2(float(pic.ink_x0) / w, 1.0f - float(pic.ink_y0) / h),
               ImVec2(float(pic.ink_x1) / w, 1.0f - float(pic.ink_y1) / h));
  dl->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
  return true;
}

// A run's picture, already up to date, laid over the page.
void laid_unfolded(ImDrawList* dl, CachedRun& run, Vec2 origin, float pixels_per_point, MarksCache& cache) {
  lay_picture(dl, run, origin, pixels_per_point, cache);
}

// The run's geometry into the draw list, moved by `origin`.
void replay(ImDrawList* dl, const CachedRun& run, Vec2 origin, MarksCache::Counts& counts) {
  const RunGeometry& g = run.geometry;
  if (std::vector<theme::Color32>* watching = theme::watched_stroke_colors())
    watching->insert(watching->end(), g.stroke_colors.begin(), g.stroke_colors.end());
  if (g.pieces.empty()) return;
  const auto n = static_cast<int>(g.vertices.size());
  const unsigned base = dl->_VtxCurrentIdx;
  dl->PrimReserve(0, n);
  ImDrawVert* out = dl->_VtxWritePtr;
  for (const RunGeometry::Vertex& v : g.vertices)
    *out++ = ImDrawVert{ImVec2(v.x + origin.x, v.y + origin.y), ImVec2(v.u, v.v), v.color};
  dl->_VtxWritePtr = out;
  dl->_VtxCurrentIdx += static_cast<unsigned>(n);
  counts.vertices_replayed += g.vertices.size();
  for (const RunGeometry::Piece& p : g.pieces) {
    if (p.callback) {
      dl->AddCallback(reinterpret_cast<ImDrawCallback>(p.callback), p.callback_data);
      continue;
    }
    const auto texture = reinterpret_cast<ImTextureID>(p.texture);
    const bool other = texture != dl->_CmdHeader.TextureId;
    if (other) dl->PushTextureID(texture);
    dl->PrimReserve(static_cast<int>(p.count), 0);
    ImDrawIdx* idx = dl->_IdxWritePtr;
    for (std::uint32_t k = 0; k < p.count; ++k) *idx++ = static_cast<ImDrawIdx>(base + g.indices[p.first + k]);
    dl->_IdxWritePtr = idx;
    if (other) dl->PopTextureID();
  }
}

}  // namespace

// Whether the run's picture is laid at all (it holds shapes).
static bool shows(const CachedRun& run) {
  const RunPicture& pic = run.picture;
  return run.shapes != 0 && pic.texture && pic.ink_x1 > pic.ink_x0 && pic.ink_y1 > pic.ink_y0;
}

// The runs laid first on the page, while nothing lies between them and its image, folded into one
// texture with the image, laid in its place: a frame then lays one page-sized texture, as a page
// with no marks does. The runs' pictures are brought up to date first; the composition is made
// again when one of them or the image changed. Returns how many runs were folded (their pictures
// are not laid).
static std::size_t fold_runs(ImDrawList* dl, const PagePaint& p, const PageFold& fold) {
  MarksPictures* pictures = p.cache ? p.cache->pictures() : nullptr;
  CachedPage* page = p.page;
  if (!pictures || !page || fold.command < 0 || fold.command >= dl->CmdBuffer.Size) return 0;
  std::vector<MarksPictures::Laid> laid;
  std::vector<RunPicture*> folded;
  std::size_t n = 0;
  std::uint64_t key = base::kFnv64Offset;
  auto mix = [&](const auto& v) {
    key = base::fnv1a64(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(&v), sizeof v), key);
  };
  mix(fold.page_texture), mix(fold.w), mix(fold.h);
  const float ppp = p.framebuffer_scale;
  for (; n < p.cached.size() && p.cached[n].at == 0; ++n) {
    CachedRun& run = *p.cached[n].run;
    if (!run.pictured) break;
    // Where the picture would lie over the image, in whole pixels.
    const RunPicture& before = run.picture;
    const float fx = (before.corner.x + p.cached[n].origin.x) * ppp - fold.x;
    const float fy = (before.corner.y + p.cached[n].origin.y) * ppp - fold.y;
    const float rx = std::round(fx), ry = std::round(fy);
    if (std::abs(fx - rx) > 1e-3f || std::abs(fy - ry) > 1e-3f) break;
    if (!lay_picture(dl, run, p.cached[n].origin, ppp, *p.cache, false)) break;
    const RunPicture& pic = run.picture;
    if (!shows(run)) continue;
    const MarksPictures::Laid one{pic.texture, pic.w, pic.h, pic.ink_x0, pic.ink_y0, pic.ink_x1, pic.ink_y1, int(rx), int(ry)};
    // Shapes reaching past the page lie on the board, not on the image: that run is laid itself.
    if (one.at_x + one.x0 < 0 || one.at_y + one.y0 < 0 || one.at_x + one.x1 > fold.w || one.at_y + one.y1 > fold.h) {
      laid_unfolded(dl, run, p.cached[n].origin, ppp, *p.cache);
      ++n;
      break;
    }
    laid.push_back(one);
    folded.push_back(&run.picture);
    mix(one.picture), mix(one.at_x), mix(one.at_y), mix(pic.cleared);
  }
  if (laid.empty()) {
    p.cache->drop_folded(*page);
    return n;
  }
  // Composed whole when what it is made of changed, otherwise again where marks were drawn since.
  std::vector<PixelArea> regions;
  // An image filled again in place (a sharper rendering of the page) keeps its name.
  const ImTextureID image = ImTextureID(fold.page_texture);
  const bool whole = !page->folded_texture || page->folded != key ||
                     platform::shell::textures_changed_since(page->folded_generation,
                                                             [image](ImTextureID t) { return t == image; });
  if (whole) {
    regions.push_back({0, 0, fold.w, fold.h});
  } else {
    for (std::size_t k = 0; k < laid.size(); ++k)
      for (const PixelArea& d : folded[k]->dirty)
        add_area(regions, {std::max(laid[k].at_x + d[0], 0), std::max(laid[k].at_y + d[1], 0),
                           std::min(laid[k].at_x + d[2], fold.w), std::min(laid[k].at_y + d[3], fold.h)});
  }
  if (!regions.empty()) {
    page->folded_texture = pictures->compose(page->folded_texture, fold.page_texture, fold.w, fold.h, laid, regions);
    page->folded = page->folded_texture ? key : 0;
    page->folded_generation = platform::shell::texture_generation();
    ++p.cache->counts.pictures_drawn;
    p.cache->counts.pixels_composed += pixels_of(regions);
    p.cache->counts.areas_composed += regions.size();
  }
  for (RunPicture* pic : folded) pic->dirty.clear();
  if (!page->folded_texture) {
    // Laid one by one after all, in their order.
    for (std::size_t k = 0; k < n; ++k) laid_unfolded(dl, *p.cached[k].run, p.cached[k].origin, ppp, *p.cache);
    return n;
  }
  dl->CmdBuffer[fold.command].TextureId = ImTextureID(page->folded_texture);
  return n;
}

void draw_page_paint(ImDrawList* dl, const PagePaint& p, const PageFold* fold) {
  const std::size_t at = std::min(p.highlighter_at, p.shapes.size());
  // A shape of a clipped run is drawn cut at its rectangle (within the painter's own clip).
  std::size_t run = 0;
  auto paint_shape = [&](std::size_t i) {
    while (run < p.clipped.size() && p.clipped[run].end <= i) ++run;
    if (run < p.clipped.size() && p.clipped[run].begin <= i) {
      const Rect& c = p.clipped[run].clip;
      dl->PushClipRect(ImVec2(c.min.x, c.min.y), ImVec2(c.max.x, c.max.y), true);
      theme::paint(dl, p.shapes[i]);
      dl->PopClipRect();
      return;
    }
    theme::paint(dl, p.shapes[i]);
  };
  for (std::size_t i = 0; i < at; ++i) paint_shape(i);
  if (const auto* plain = std::get_if<theme::Shapes>(&p.highlighter)) {
    theme::paint(dl, *plain);
  } else if (const auto* cb = std::get_if<highlighter_layer::CallbackShape>(&p.highlighter)) {
    const theme::Rect& r = cb->rect;
    platform::shell::add_paint_callback(dl, {r.min.x, r.min.y, r.max.x, r.max.y},
                                        std::make_shared<highlighter_layer::MultiplyCallback>(cb->callback));
  }
  std::size_t next = 0;
  // Folded only while nothing is laid between the image and the runs: no shapes before them, no
  // highlighter ink.
  const bool between = at > 0 || !std::holds_alternative<std::monostate>(p.highlighter);
  if (fold && !between) next = fold_runs(dl, p, *fold);
  else if (p.page && p.cache) p.cache->drop_folded(*p.page);
  auto cached_before = [&](std::size_t i) {
    for (; next < p.cached.size() && p.cached[next].at <= i; ++next) {
      CachedRun& run = *p.cached[next].run;
      if (lay_picture(dl, run, p.cached[next].origin, p.framebuffer_scale, *p.cache)) continue;
      settle(dl, run, *p.cache);
      replay(dl, run, p.cached[next].origin, p.cache->counts);
    }
  };
  for (std::size_t i = at; i < p.shapes.size(); ++i) {
    cached_before(i);
    paint_shape(i);
  }
  cached_before(p.shapes.size());
}

std::uint64_t toolkit_look(const ImDrawList* dl) {
  std::uint64_t h = base::kFnv64Offset;
  auto mix = [&](const void* bytes, std::size_t n) {
    h = base::fnv1a64(std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(bytes), n), h);
  };
  const ImTextureID texture = dl->_CmdHeader.TextureId;
  mix(&texture, sizeof texture);
  mix(&dl->Flags, sizeof dl->Flags);
  if (dl->_Data) {
    mix(&dl->_Data->TexUvWhitePixel, sizeof dl->_Data->TexUvWhitePixel);
    mix(&dl->_Data->Font, sizeof dl->_Data->Font);
    mix(&dl->_Data->CircleSegmentMaxError, sizeof dl->_Data->CircleSegmentMaxError);
  }
  if (ImGui::GetCurrentContext()) {
    const ImGuiStyle& style = ImGui::GetStyle();
    mix(&style.Alpha, sizeof style.Alpha);
    mix(style.Colors, sizeof style.Colors);
  }
  return h;
}

}  // namespace client::canvas::paint
