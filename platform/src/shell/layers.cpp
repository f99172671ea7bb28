#include "platform/src/shell/layers.hpp"

#include <imgui_impl_opengl3.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>

#include "platform/src/shell/gl.hpp"
#include "platform/src/shell/paint_callback.hpp"

namespace platform::shell {

namespace {

void colors_premultiplied(const ImDrawList*, const ImDrawCmd*) { ImGui_ImplOpenGL3_ColorsPremultiplied(true); }
// Marks a list faded; the opacity is the callback's data (the bits of a float).
void faded(const ImDrawList*, const ImDrawCmd*) {}

void* opacity_bits(float opacity) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &opacity, sizeof bits);
  return reinterpret_cast<void*>(std::uintptr_t{bits});
}

float opacity_of(const ImDrawCmd& cmd) {
  const auto bits = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(cmd.UserCallbackData));
  float opacity = 1;
  std::memcpy(&opacity, &bits, sizeof opacity);
  return opacity;
}

std::uint8_t scaled(std::uint32_t channel, float k) {
  return static_cast<std::uint8_t>(std::lround(float(channel) * k));
}

struct Mix {
  std::uint64_t value = 0xcbf29ce484222325ull;
  void bytes(const void* data, std::size_t n) {
    mix(std::hash<std::string_view>{}(std::string_view(static_cast<const char*>(data), n)));
  }
  template <class T>
  void of(const T& v) {
    bytes(&v, sizeof v);
  }
  void mix(std::uint64_t h) { value = (value ^ h) * 0x100000001b3ull + 0x9e3779b97f4a7c15ull; }
};

}  // namespace

ImDrawCallback premultiplied_colors_callback() { return colors_premultiplied; }
ImDrawCallback fade_callback() { return faded; }

void fade_list(ImDrawList& list, float opacity) {
  if (!(opacity < 1.0f)) return;
  list.AddCallback(faded, opacity_bits(std::max(opacity, 0.0f)));
}

float list_fade(const ImDrawList& list) {
  for (const ImDrawCmd& cmd : list.CmdBuffer)
    if (cmd.UserCallback == faded) return opacity_of(cmd);
  return 1.0f;
}

void apply_fades(ImDrawData& dd) {
  if (!dd.Valid) return;
  for (int i = 0; i < dd.CmdListsCount; ++i) {
    ImDrawList& list = *dd.CmdLists[i];
    const float k = list_fade(list);
    if (!(k < 1.0f)) continue;
    // Each vertex is scaled once, in the state of the first command that draws it: the toolkit's
    // own colours are straight, scaled in their alpha; those drawn premultiplied (a glow) in all
    // four channels.
    std::vector<signed char> state(std::size_t(list.VtxBuffer.Size), -1);
    bool premultiplied = false;
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.UserCallback) {
        if (cmd.UserCallback == colors_premultiplied) premultiplied = true;
        else if (cmd.UserCallback == ImDrawCallback_ResetRenderState) premultiplied = false;
        continue;
      }
      for (unsigned e = cmd.IdxOffset; e < cmd.IdxOffset + cmd.ElemCount && e < unsigned(list.IdxBuffer.Size); ++e) {
        const unsigned v = cmd.VtxOffset + list.IdxBuffer[int(e)];
        if (v < state.size() && state[v] < 0) state[v] = premultiplied ? 1 : 0;
      }
    }
    for (std::size_t v = 0; v < state.size(); ++v) {
      if (state[v] < 0) continue;
      ImU32& c = list.VtxBuffer[int(v)].col;
      const std::uint32_t a = (c >> IM_COL32_A_SHIFT) & 0xFF;
      if (state[v] == 0) {
        c = (c & ~IM_COL32_A_MASK) | (std::uint32_t{scaled(a, k)} << IM_COL32_A_SHIFT);
      } else {
        c = IM_COL32(scaled((c >> IM_COL32_R_SHIFT) & 0xFF, k), scaled((c >> IM_COL32_G_SHIFT) & 0xFF, k),
                     scaled((c >> IM_COL32_B_SHIFT) & 0xFF, k), scaled(a, k));
      }
    }
  }
}

std::optional<LayerRect> layer_rect(const ImDrawList& list, const ImDrawData& dd, ImTextureID atlas) {
  float x0 = FLT_MAX, y0 = FLT_MAX, x1 = -FLT_MAX, y1 = -FLT_MAX;
  for (const ImDrawCmd& cmd : list.CmdBuffer) {
    if (cmd.UserCallback) {
      if (cmd.UserCallback != ImDrawCallback_ResetRenderState && cmd.UserCallback != colors_premultiplied &&
          cmd.UserCallback != faded)
        return std::nullopt;
      continue;
    }
    if (cmd.ElemCount == 0) continue;
    if (cmd.TextureId != atlas) return std::nullopt;
    float cx0 = FLT_MAX, cy0 = FLT_MAX, cx1 = -FLT_MAX, cy1 = -FLT_MAX;
    for (unsigned k = cmd.IdxOffset; k < cmd.IdxOffset + cmd.ElemCount && k < unsigned(list.IdxBuffer.Size); ++k) {
      const unsigned v = cmd.VtxOffset + list.IdxBuffer[int(k)];
      if (v >= unsigned(list.VtxBuffer.Size)) continue;
      const ImVec2 p = list.VtxBuffer[int(v)].pos;
      cx0 = std::min(cx0, p.x), cy0 = std::min(cy0, p.y), cx1 = std::max(cx1, p.x), cy1 = std::max(cy1, p.y);
    }
    x0 = std::min(x0, std::max(cx0, cmd.ClipRect.x)), y0 = std::min(y0, std::max(cy0, cmd.ClipRect.y));
    x1 = std::max(x1, std::min(cx1, cmd.ClipRect.z)), y1 = std::max(y1, std::min(cy1, cmd.ClipRect.w));
  }
  if (!(x1 > x0 && y1 > y0)) return std::nullopt;
  const ImVec2 at = dd.DisplayPos, s = dd.FramebufferScale;
  const int fb_w = int(dd.DisplaySize.x * s.x), fb_h = int(dd.DisplaySize.y * s.y);
  LayerRect r;
  r.x = std::clamp(int(std::floor((x0 - at.x) * s.x)), 0, fb_w);
  r.y = std::clamp(int(std::floor((y0 - at.y) * s.y)), 0, fb_h);
  r.w = std::clamp(int(std::ceil((x1 - at.x) * s.x)), 0, fb_w) - r.x;
  r.h = std::clamp(int(std::ceil((y1 - at.y) * s.y)), 0, fb_h) - r.y;
  if (r.w <= 0 || r.h <= 0) return std::nullopt;
  return r;
}

std::uint64_t list_print(const ImDrawList& list) {
  Mix m;
  m.bytes(list.VtxBuffer.Data, sizeof(ImDrawVert) * std::size_t(list.VtxBuffer.Size));
  m.bytes(list.IdxBuffer.Data, sizeof(ImDrawIdx) * std::size_t(list.IdxBuffer.Size));
  for (const ImDrawCmd& cmd : list.CmdBuffer) {
    m.of(cmd.ClipRect);
    m.of(cmd.TextureId);
    m.of(cmd.VtxOffset);
    m.of(cmd.IdxOffset);
    m.of(cmd.ElemCount);
    m.of(cmd.UserCallback);
    // The same shapes at another opacity are the same picture.
    if (cmd.UserCallback != faded) m.of(cmd.UserCallbackData);
  }
  return m.value;
}

bool make_picture_target(int w, int h, unsigned& texture, unsigned& framebuffer) {
  GLint previous_texture = 0, previous_framebuffer = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous_texture);
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous_framebuffer);
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // Laid over the frame pixel for pixel: the nearest texel is the one.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Held in the order of blue, green, red, alpha, as the pages' images and the window are: a
  // picture copied into the window (a page with its marks folded in) is then a copy of its rows,
  // where one in the other order has a software renderer swap every pixel's colours.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, GLuint(previous_texture));
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  const bool complete = texture && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous_framebuffer));
  if (!complete) {
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    texture = framebuffer = 0;
  }
  return complete;
}

struct LayerCache::Layer {
  std::uint64_t print = 0;
  LayerRect rect;
  bool ready = false;
  int seen = 0;
  GLuint texture = 0, framebuffer = 0;
  int texture_w = 0, texture_h = 0;
  ImDrawList quad{ImGui::GetDrawListSharedData()};

  void free() {
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    if (texture) glDeleteTextures(1, &texture);
    framebuffer = texture = 0;
    texture_w = texture_h = 0;
    ready = false;
  }

  // Draws `list` into the texture, over nothing: what each pixel ends with is the list's colour
  // premultiplied by its coverage, as the renderer blends.
  bool build(ImDrawList* list, const ImDrawData& dd) {
    const ImVec2 s = dd.FramebufferScale;
    ImDrawData part;
    part.Valid = true;
    part.CmdLists = &list;
    part.CmdListsCount = 1;
    part.TotalIdxCount = list->IdxBuffer.Size;
    part.TotalVtxCount = list->VtxBuffer.Size;
    part.DisplayPos = {dd.DisplayPos.x + float(rect.x) / s.x, dd.DisplayPos.y + float(rect.y) / s.y};
    part.DisplaySize = {float(rect.w) / s.x, float(rect.h) / s.y};
    part.FramebufferScale = s;
    // The renderer takes the whole pixels of size × scale: at a scale such as 1.5 the quotient's
    // rounding may fall a hair short of the rectangle, and its last column or row would go.
    while (int(part.DisplaySize.x * s.x) < rect.w) part.DisplaySize.x = std::nextafter(part.DisplaySize.x, FLT_MAX);
    while (int(part.DisplaySize.y * s.y) < rect.h) part.DisplaySize.y = std::nextafter(part.DisplaySize.y, FLT_MAX);
    const int w = int(part.DisplaySize.x * s.x), h = int(part.DisplaySize.y * s.y);
    if (w <= 0 || h <= 0) return false;
    GLint previous_texture = 0, previous_framebuffer = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous_texture);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous_framebuffer);
    if (!texture || texture_w != w || texture_h != h) {
      free();
      if (!make_picture_target(w, h, texture, framebuffer)) return false;
      texture_w = w, texture_h = h;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(&part);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous_framebuffer));
    if (scissor) glEnable(GL_SCISSOR_TEST);
    ready = true;
    return true;
  }

  // The one rectangle that lays the texture over the frame, its colours taken as premultiplied.
  void lay(const ImDrawData& dd, float opacity) {
    const ImVec2 s = dd.FramebufferScale;
    const ImVec2 a{dd.DisplayPos.x + float(rect.x) / s.x, dd.DisplayPos.y + float(rect.y) / s.y};
    const ImVec2 b{a.x + float(texture_w) / s.x, a.y + float(texture_h) / s.y};
    quad._ResetForNewFrame();
    quad.PushClipRect(a, b);
    quad.AddCallback(colors_premultiplied, nullptr);
    // The texture's first row is the rectangle's bottom one.
    // At an opacity below 1 every premultiplied texel is scaled by it: the picture as one sheet.
    const auto k = static_cast<std::uint32_t>(std::lround(std::clamp(opacity, 0.0f, 1.0f) * 255.0f));
    quad.AddImage(ImTextureID(std::intptr_t(texture)), a, b, ImVec2(0, 1), ImVec2(1, 0), IM_COL32(k, k, k, k));
    quad.AddCallback(ImDrawCallback_ResetRenderState, nullptr);
    quad.PopClipRect();
    quad._PopUnusedDrawCmd();
  }
};

LayerCache::LayerCache() = default;
LayerCache::~LayerCache() = default;

void LayerCache::stale() {
  for (auto& [list, layer] : layers_) layer->ready = false;
}

bool LayerCache::substitute(ImDrawData& dd, ImTextureID atlas, bool build, bool faded_only) {
  if (!dd.Valid) return false;
  bool unready = false;
  ++frame_;
  if (atlas != atlas_) {
    stale();
    atlas_ = atlas;
  }
  for (int i = 0; i < dd.CmdListsCount; ++i) {
    ImDrawList* list = dd.CmdLists[i];
    const float opacity = list_fade(*list);
    const bool fading = opacity < 1.0f;
    const std::optional<LayerRect> rect =
        faded_only && !fading ? std::nullopt : layer_rect(*list, dd, atlas);
    auto it = layers_.find(list);
    if (!rect) {
      if (it != layers_.end()) {
        it->second->free();
        layers_.erase(it);
      }
      continue;
    }
    if (it == layers_.end()) it = layers_.emplace(list, std::make_unique<Layer>()).first;
    Layer& layer = *it->second;
    layer.seen = frame_;
    const std::uint64_t print = list_print(*list);
    if (print != layer.print || *rect != layer.rect) {
      // Changed since the frame before: drawn as it is, and kept once it stays the same. A faded
      // one is shown from its picture even so, so that it fades as one sheet in every frame.
      layer.print = print;
      layer.rect = *rect;
      layer.ready = false;
      unready = unready || !faded_only;
      if (!fading) continue;
    }
    if (!layer.ready) {
      if ((!build && !fading) || !layer.build(list, dd)) {
        unready = unready || !faded_only;
        continue;
      }
      g_layer_pictures_built.fetch_add(1, std::memory_order_relaxed);
    }
    layer.lay(dd, opacity);
    dd.CmdLists[i] = &layer.quad;
  }
  for (auto it = layers_.begin(); it != layers_.end();) {
    if (it->second->seen == frame_) {
      ++it;
      continue;
    }
    it->second->free();
    it = layers_.erase(it);
  }
  return unready;
}

void LayerCache::prepare(const ImDrawData& dd, ImTextureID atlas) {
  if (!dd.Valid || atlas != atlas_) return;
  bool built = false;
  for (int i = 0; i < dd.CmdListsCount; ++i) {
    ImDrawList* list = dd.CmdLists[i];
    auto it = layers_.find(list);
    if (it == layers_.end() || it->second->ready) continue;
    Layer& layer = *it->second;
    const std::optional<LayerRect> rect = layer_rect(*list, dd, atlas);
    if (!rect) continue;
    const std::uint64_t print = list_print(*list);
    if (print != layer.print || *rect != layer.rect) {
      layer.print = print;
      layer.rect = *rect;
      continue;
    }
    if (layer.build(list, dd)) {
      g_layer_pictures_built.fetch_add(1, std::memory_order_relaxed);
      built = true;
    }
  }
  // A software OpenGL draws what it was given only when it is flushed: without this, the
  // pictures would be drawn at the start of the next frame drawn, the one they were built for.
  if (built) glFlush();
}

void LayerCache::clear() {
  for (auto& [list, layer] : layers_) layer->free();
  layers_.clear();
}

}  // namespace platform::shell
