// The pictures of a page's settled marks in the window's OpenGL context: a texture each, drawn
// into through a framebuffer of its own by the GUI's own renderer, so that a picture holds what
// drawing the same triangles over nothing gives (colours premultiplied by their coverage).
#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>

#include "client/src/canvas/highlighter/multiply_gl.hpp"
#include "client/src/canvas/page_load.hpp"
#include "client/src/canvas/paint/marks_cache.hpp"
#include "platform/src/shell/gl.hpp"
#include "platform/src/shell/layers.hpp"
#include "platform/src/shell/paint_callback.hpp"

namespace client::canvas {

namespace {

// The next image laid over the frame multiplied: the frame's colour times the image's.
void lay_multiplied(const ImDrawList*, const ImDrawCmd*) {
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ZERO, GL_ONE);
}

class GlMarksPictures : public paint::MarksPictures {
 public:
  ~GlMarksPictures() override {
    for (auto& [texture, stencil] : stencils_) glDeleteRenderbuffers(1, &stencil);
    for (auto& [texture, framebuffer] : framebuffers_) {
      const GLuint t = GLuint(texture);
      glDeleteFramebuffers(1, &framebuffer);
      glDeleteTextures(1, &t);
    }
  }

  std::uintptr_t make(int w, int h) override {
    if (w <= 0 || h <= 0 || w > largest() || h > largest()) return 0;
    GLuint texture = 0, framebuffer = 0;
    if (!platform::shell::make_picture_target(w, h, texture, framebuffer)) {
      broken_ = true;  // no picture will be made: the marks keep their triangles
      return 0;
    }
    framebuffers_[texture] = framebuffer;
    sizes_[texture] = {w, h};
    clear(texture);
    return texture;
  }

  void clear(std::uintptr_t picture) override {
    const auto it = framebuffers_.find(picture);
    if (it == framebuffers_.end()) return;
    GLint previous_framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, it->second);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    GLfloat clear_color[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear_color);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(clear_color[0], clear_color[1], clear_color[2], clear_color[3]);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous_framebuffer));
    platform::shell::note_texture_pixels_changed(ImTextureID(picture));
  }

  void draw(std::uintptr_t picture, ImDrawList& list, paint::Vec2 corner, float pixels_per_point) override {
    const auto it = framebuffers_.find(picture);
    if (it == framebuffers_.end() || list.VtxBuffer.Size == 0) return;
    const auto [w, h] = sizes_[picture];
    ImDrawList* lists = &list;
    ImDrawData part;
    part.Valid = true;
    part.CmdLists = &lists;
    part.CmdListsCount = 1;
    part.TotalIdxCount = list.IdxBuffer.Size;
    part.TotalVtxCount = list.VtxBuffer.Size;
    part.DisplayPos = {corner.x, corner.y};
    part.FramebufferScale = {pixels_per_point, pixels_per_point};
    part.DisplaySize = {float(w) / pixels_per_point, float(h) / pixels_per_point};
    // The renderer takes the whole pixels of size × scale: the quotient's rounding may fall a
    // hair short of the picture, and its last column or row would go.
    while (int(part.DisplaySize.x * pixels_per_point) < w) part.DisplaySize.x = std::nextafter(part.DisplaySize.x, FLT_MAX);
    while (int(part.DisplaySize.y * pixels_per_point) < h) part.DisplaySize.y = std::nextafter(part.DisplaySize.y, FLT_MAX);
    // The list's clip rectangles become the picture's own.
    for (ImDrawCmd& cmd : list.CmdBuffer)
      cmd.ClipRect = ImVec4(corner.x, corner.y, corner.x + part.DisplaySize.x, corner.y + part.DisplaySize.y);
    GLint previous_framebuffer = 0, viewport[4];
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous_framebuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, it->second);
    ImGui_ImplOpenGL3_RenderDrawData(&part);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous_framebuffer));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    else glDisable(GL_SCISSOR_TEST);
    platform::shell::note_texture_pixels_changed(ImTextureID(picture));
  }

  void release(std::uintptr_t picture) override {
    if (const auto stencil = stencils_.find(picture); stencil != stencils_.end()) {
      glDeleteRenderbuffers(1, &stencil->second);
      stencils_.erase(stencil);
    }
    const auto it = framebuffers_.find(picture);
    if (it == framebuffers_.end()) return;
    const GLuint texture = GLuint(picture);
    glDeleteFramebuffers(1, &it->second);
    glDeleteTextures(1, &texture);
    framebuffers_.erase(it);
    sizes_.erase(picture);
    platform::shell::note_texture_pixels_changed(ImTextureID(picture));
  }

  void finish() override { glFinish(); }

  std::uintptr_t make_multiplier(int w, int h) override {
    const std::uintptr_t picture = make(w, h);
    if (!picture) return 0;
    // A stencil of its own, that keeps each pixel to one cover a colour.
    GLint previous_framebuffer = 0, previous_renderbuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous_framebuffer);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &previous_renderbuffer);
    GLuint stencil = 0;
    glGenRenderbuffers(1, &stencil);
    glBindRenderbuffer(GL_RENDERBUFFER, stencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffers_[picture]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous_framebuffer));
    glBindRenderbuffer(GL_RENDERBUFFER, GLuint(previous_renderbuffer));
    stencils_[picture] = stencil;
    if (!complete) {
      release(picture);
      broken_ = true;
      return 0;
    }
    return picture;
  }

  void multiply(std::uintptr_t picture, const canvas::highlighter_layer::Mesh& mesh, float pixels_per_point) override {
    const auto it = framebuffers_.find(picture);
    if (it == framebuffers_.end()) return;
    const auto [w, h] = sizes_[picture];
    GLint previous_framebuffer = 0, viewport[4];
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous_framebuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    const GLboolean blend = glIsEnabled(GL_BLEND);
    glBindFramebuffer(GL_FRAMEBUFFER, it->second);
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    GLfloat clear_color[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear_color);
    glClearColor(1, 1, 1, 1);  // multiplies by one where no ink lies
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(clear_color[0], clear_color[1], clear_color[2], clear_color[3]);
    canvas::highlighter_layer::multiply_mesh(resources_, mesh, {float(w) / pixels_per_point, float(h) / pixels_per_point});
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous_framebuffer));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    if (blend) glEnable(GL_BLEND);
    else glDisable(GL_BLEND);
    platform::shell::note_texture_pixels_changed(ImTextureID(picture));
  }

  DrawCallback multiply_callback() const override { return lay_multiplied; }

  int largest() const override {
    if (broken_) return 0;
    if (largest_ == 0) {
      GLint most = 0;
      glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
      largest_ = most > 0 ? int(most) : -1;
    }
    return largest_ > 0 ? largest_ : 0;
  }

 private:
  std::map<std::uintptr_t, GLuint> framebuffers_;
  std::map<std::uintptr_t, std::pair<int, int>> sizes_;
  std::map<std::uintptr_t, GLuint> stencils_;
  platform::shell::GpuResources resources_;  // the highlighter's program
  bool broken_ = false;
  mutable int largest_ = 0;
};

}  // namespace

std::shared_ptr<paint::MarksPictures> make_gl_marks_pictures() { return std::make_shared<GlMarksPictures>(); }

}  // namespace client::canvas
