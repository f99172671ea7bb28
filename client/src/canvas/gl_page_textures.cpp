// Page textures in the window's OpenGL context. The GUI's OpenGL renderer takes a texture
// name as the texture id of an image, so a handle is the GL name itself.
#include "client/src/canvas/page_load.hpp"
#include "client/src/pdf/engine.hpp"
#include "platform/src/shell/gl.hpp"
#include "platform/src/shell/paint_callback.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace client::canvas {

namespace {

bool complete(const pdf::RgbaImage& image) {
  return image.width > 0 && image.height > 0 && (image.channels == 3 || image.channels == 4) &&
         image.pixels.size() >= std::size_t{image.width} * image.height * image.channels;
}

// A page's pixels in the order of the window's own (blue, green, red, alpha) from its RGB image,
// opaque, or its RGBA one (`to` holds 4 bytes a pixel).
void to_bgra_scalar(const std::uint8_t* from, std::size_t channels, std::uint8_t* to, std::size_t begin,
                    std::size_t end) {
  for (std::size_t i = begin; i < end; ++i) {
    const std::uint8_t* p = from + i * channels;
    to[4 * i] = p[2];
    to[4 * i + 1] = p[1];
    to[4 * i + 2] = p[0];
    to[4 * i + 3] = channels == 4 ? p[3] : 255;
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
#define TESSALINE_BGRA_SSSE3 1
// Four pixels a step; a sixteen-byte load never reads past the image.
__attribute__((target("ssse3"))) void to_bgra_ssse3(const std::uint8_t* from, std::size_t channels,
                                                     std::uint8_t* to, std::size_t n) {
  const __m128i shuffle = channels == 3 ? _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1)
                                        : _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
  const __m128i alpha = _mm_set1_epi32(channels == 3 ? static_cast<int>(0xFF000000u) : 0);
  const std::size_t groups = channels == 3 ? (n >= 2 ? (n - 2) / 4 : 0) : n / 4;
  for (std::size_t g = 0; g < groups; ++g) {
    const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 4 * channels * g));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16 * g), _mm_or_si128(_mm_shuffle_epi8(px, shuffle), alpha));
  }
  to_bgra_scalar(from, channels, to, groups * 4, n);
}
#endif

void to_bgra(const pdf::RgbaImage& image, std::uint8_t* to) {
  const std::size_t n = std::size_t{image.width} * image.height;
#if defined(TESSALINE_BGRA_SSSE3)
  if (__builtin_cpu_supports("ssse3")) return to_bgra_ssse3(image.pixels.data(), image.channels, to, n);
#endif
  to_bgra_scalar(image.pixels.data(), image.channels, to, 0, n);
}

// Specifies the bound texture's pixels (its old storage, of any size, goes).
void specify(GLuint name, const pdf::RgbaImage& image, bool linear) {
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glBindTexture(GL_TEXTURE_2D, name);
  const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Stored in the window's own pixel order (the format left to the driver, which then keeps the
  // bytes as given): a page shown texel on pixel is copied into the window as it is, a software
  // OpenGL copying its rows, and the upload is a copy too where the driver would otherwise
  // convert every pixel.
  // The copy is kept for the next page (of much the same size), up to the size of a large page:
  // a fresh block that large is mapped anew and faulted in page by page at every upload. It is
  // not cleared when made: the conversion writes every byte of it, and clearing a page's worth
  // is a pass over it on the window's thread before the first page shows.
  static std::unique_ptr<std::uint8_t[]> bgra;
  static std::size_t bgra_size = 0;
  constexpr std::size_t kKeptStagingBytes = std::size_t{16} << 20;
  const std::size_t bytes = std::size_t{image.width} * image.height * 4;
  if (bgra_size < bytes) {
    bgra.reset();
    bgra.reset(new std::uint8_t[bytes]);
    bgra_size = bytes;
  }
  to_bgra(image, bgra.get());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(image.width), static_cast<GLsizei>(image.height), 0,
               GL_BGRA, GL_UNSIGNED_BYTE, bgra.get());
  if (bgra_size > kKeptStagingBytes) {
    bgra.reset();
    bgra_size = 0;
  }
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  platform::shell::note_texture_pixels_changed(ImTextureID(std::intptr_t(name)));
}

class GlTextureStore : public PageTextureStore {
 public:
  TextureHandle upload(const std::string&, const pdf::RgbaImage& image, bool linear) override {
    if (!complete(image)) return 0;
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name == 0) return 0;
    specify(name, image, linear);
    return name;
  }
  bool refill(TextureHandle handle, const std::string&, const pdf::RgbaImage& image, bool linear) override {
    if (handle == 0 || !complete(image)) return false;
    specify(static_cast<GLuint>(handle), image, linear);
    return true;
  }
  void release(TextureHandle handle) override {
    if (handle == 0) return;
    const GLuint name = static_cast<GLuint>(handle);
    glDeleteTextures(1, &name);
    platform::shell::note_texture_pixels_changed(ImTextureID(std::intptr_t(name)));
  }
};

// The page quad that follows a copy's callback, copied into the framebuffer as it is (a blit,
// which a software OpenGL does as a copy of rows when the texture keeps the window's pixel
// order) in place of drawing it: the renderer then skips the quad. Only a quad the right way up,
// texel on pixel, is copied; any other is drawn.
bool blit_next(const ImDrawList* list, const ImDrawCmd* cmd) {
  const ImDrawData* dd = ImGui::GetDrawData();
  if (!list || !dd || cmd + 1 >= list->CmdBuffer.Data + list->CmdBuffer.Size) return false;
  ImDrawCmd& next = const_cast<ImDrawCmd&>(cmd[1]);
  if (next.UserCallback || next.ElemCount != 6 || next.IdxOffset + 6 > unsigned(list->IdxBuffer.Size)) return false;
  // The quad's corners as laid: top left, top right, bottom right, then bottom left.
  const ImDrawIdx* idx = list->IdxBuffer.Data + next.IdxOffset;
  const unsigned corner[4] = {next.VtxOffset + idx[0], next.VtxOffset + idx[1], next.VtxOffset + idx[2],
                              next.VtxOffset + idx[5]};
  for (unsigned c : corner)
    if (c >= unsigned(list->VtxBuffer.Size)) return false;
  const ImDrawVert &a = list->VtxBuffer[int(corner[0])], &b = list->VtxBuffer[int(corner[1])],
                   &c = list->VtxBuffer[int(corner[2])], &d = list->VtxBuffer[int(corner[3])];
  if (a.pos.y != b.pos.y || b.pos.x != c.pos.x || c.pos.y != d.pos.y || d.pos.x != a.pos.x || a.uv.y != b.uv.y ||
      b.uv.x != c.uv.x || c.uv.y != d.uv.y || d.uv.x != a.uv.x || !(a.pos.x < c.pos.x && a.pos.y < c.pos.y) ||
      !(a.uv.x < c.uv.x && a.uv.y < c.uv.y))
    return false;
  const GLuint texture = static_cast<GLuint>(reinterpret_cast<std::intptr_t>(next.TextureId));
  GLint bound = 0, tw = 0, th = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &tw);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &th);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  // The quad's pixels and texels, which must be as many.
  const ImVec2 at = dd->DisplayPos, scale = dd->FramebufferScale;
  const auto px = [](float v) { return static_cast<int>(std::lround(v)); };
  const int x0 = px((a.pos.x - at.x) * scale.x), y0 = px((a.pos.y - at.y) * scale.y);
  const int x1 = px((c.pos.x - at.x) * scale.x), y1 = px((c.pos.y - at.y) * scale.y);
  const int u0 = px(a.uv.x * float(tw)), v0 = px(a.uv.y * float(th));
  const int u1 = px(c.uv.x * float(tw)), v1 = px(c.uv.y * float(th));
  if (tw <= 0 || th <= 0 || x1 - x0 != u1 - u0 || y1 - y0 != v1 - v0) return false;
  // The pixels the renderer's scissor would leave to the quad, reckoned as it reckons them.
  const int fb_h = static_cast<int>(dd->DisplaySize.y * scale.y);
  const ImVec2 clip_min((next.ClipRect.x - at.x) * scale.x, (next.ClipRect.y - at.y) * scale.y);
  const ImVec2 clip_max((next.ClipRect.z - at.x) * scale.x, (next.ClipRect.w - at.y) * scale.y);
  const ImVec4 clip = next.ClipRect;
  next.ClipRect = ImVec4(0, 0, 0, 0);  // copied here, or wholly clipped: not drawn
  if (clip_max.x <= clip_min.x || clip_max.y <= clip_min.y) return true;
  const int sx = static_cast<int>(clip_min.x), sw = static_cast<int>(clip_max.x - clip_min.x);
  const int sy = static_cast<int>(float(fb_h) - clip_max.y), sh = static_cast<int>(clip_max.y - clip_min.y);
  // In rows from the top of the framebuffer, as the quad's pixels are.
  const int cx0 = std::max(x0, sx), cx1 = std::min(x1, sx + sw);
  const int cy0 = std::max(y0, fb_h - (sy + sh)), cy1 = std::min(y1, fb_h - sy);
  if (cx1 <= cx0 || cy1 <= cy0) return true;
  static GLuint source = 0;
  // A context made after the one the framebuffer was made in has no such framebuffer.
  if (source == 0 || !glIsFramebuffer(source)) glGenFramebuffers(1, &source);
  GLint reading = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &reading);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  // A blit into a multisampled framebuffer is not allowed: the quad is drawn there.
  GLint samples = 0;
  glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
  const bool complete = samples == 0 && glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (complete) {
    // The texture's first row is the page's top; the window's rows count up from its bottom.
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(u0 + (cx0 - x0), v0 + (cy0 - y0), u0 + (cx1 - x0), v0 + (cy1 - y0), cx0, fb_h - cy0, cx1,
                      fb_h - cy1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glEnable(GL_SCISSOR_TEST);
  }
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(reading));
  if (!complete) next.ClipRect = clip;  // drawn after all
  return complete;
}

// A page shown texel on pixel: copied where it can be (above); otherwise drawn from the nearest
// texel, from a sampler object of the current context (the renderer binds none of its own, and
// its reset of the render state unbinds this one), and no blend, or left as it is.
void copy_page(const ImDrawList* list, const ImDrawCmd* cmd) {
  if (blit_next(list, cmd)) return;
  if (cmd->UserCallbackData == kPageCopyWithoutProgram) return;
  static GLuint sampler = 0;
  // A context made after the one the sampler was made in has no such sampler.
  if (sampler == 0 || !glIsSampler(sampler)) {
    glGenSamplers(1, &sampler);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  glBindSampler(0, sampler);
  glDisable(GL_BLEND);
}

}  // namespace

std::unique_ptr<PageTextureStore> make_gl_texture_store() { return std::make_unique<GlTextureStore>(); }

DrawCallback page_copy_callback() { return copy_page; }

}  // namespace client::canvas
