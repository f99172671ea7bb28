// The pictures of a page's settled marks in the window's OpenGL context: a texture each, drawn
// into through a framebuffer of its own by the GUI's own renderer, so that a picture holds what
// drawing the same triangles over nothing gives (colours premultiplied by their coverage).
#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>
#include <memory>

#include "client/src/canvas/page_load.hpp"
#include "client/src/canvas/paint/marks_cache.hpp"
#include "platform/src/shell/gl.hpp"
#include "platform/src/shell/layers.hpp"
#include "platform/src/shell/paint_callback.hpp"

namespace client::canvas {

namespace {

class GlMarksPictures : public paint::MarksPictures {
 public:
  ~GlMarksPictures() override {
    if (source_) glDeleteFramebuffers(1, &source_);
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

  std::uintptr_t compose(std::uintptr_t into, std::uintptr_t page, int w, int h, const std::vector<Laid>& laid,
                         const std::vector<paint::PixelArea>& regions) override {
    if (into && sizes_[into] != std::pair<int, int>{w, h}) {
      release(into);
      into = 0;
    }
    // The areas within the page: all of it for a texture made now.
    std::vector<paint::PixelArea> areas;
    if (!into) {
      areas.push_back({0, 0, w, h});
    } else {
      for (const paint::PixelArea& r : regions) {
        const int x0 = std::clamp(r[0], 0, w), y0 = std::clamp(r[1], 0, h);
        const int x1 = std::clamp(r[2], x0, w), y1 = std::clamp(r[3], y0, h);
        if (x1 > x0 && y1 > y0) areas.push_back({x0, y0, x1, y1});
      }
      if (areas.empty()) return into;
    }
    if (scratch_ && sizes_[scratch_] != std::pair<int, int>{w, h}) {
      release(scratch_);
      scratch_ = 0;
    }
    if (!into) into = make(w, h);
    if (!scratch_) scratch_ = make(w, h);
    if (!into || !scratch_) {
      if (into) release(into);
      return 0;
    }
    GLint reading = 0, drawing = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &reading);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawing);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    if (source_ == 0 || !glIsFramebuffer(source_)) glGenFramebuffers(1, &source_);
    // The image into the scratch picture the way pictures hold their rows (the first the bottom),
    // so the pictures are laid into it as into the window.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source_);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, GLuint(page), 0);
    const bool complete = glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffers_[scratch_]);
      for (const paint::PixelArea& a : areas)
        glBlitFramebuffer(a[0], a[1], a[2], a[3], a[0], h - a[1], a[2], h - a[3], GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(reading));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawing));
    if (!complete) {
      if (scissor) glEnable(GL_SCISSOR_TEST);
      release(into);
      return 0;
    }
    // The pictures over it, texel on texel, their colours premultiplied, in pixels of the page:
    // in each area, the part of each picture within it.
    ImDrawList list(ImGui::GetDrawListSharedData());
    list._ResetForNewFrame();
    list.PushClipRect(ImVec2(0, 0), ImVec2(float(w), float(h)), false);
    list.PushTextureID(ImGui::GetIO().Fonts->TexID);
    list.AddCallback(platform::shell::premultiplied_colors_callback(), nullptr);
    for (const paint::PixelArea& a : areas)
      for (const Laid& l : laid) {
        const int x0 = std::max(l.x0, a[0] - l.at_x), y0 = std::max(l.y0, a[1] - l.at_y);
        const int x1 = std::min(l.x1, a[2] - l.at_x), y1 = std::min(l.y1, a[3] - l.at_y);
        if (x1 <= x0 || y1 <= y0) continue;
        const float pw = float(l.w), ph = float(l.h);
        list.AddImage(ImTextureID(l.picture), ImVec2(float(l.at_x + x0), float(l.at_y + y0)),
                      ImVec2(float(l.at_x + x1), float(l.at_y + y1)), ImVec2(float(x0) / pw, 1.0f - float(y0) / ph),
                      ImVec2(float(x1) / pw, 1.0f - float(y1) / ph));
      }
    list.AddCallback(ImDrawCallback_ResetRenderState, nullptr);
    draw(scratch_, list, {0, 0}, 1.0f);
    // Then into the kept texture the way the image holds its rows (the first the page's top).
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &reading);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawing);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers_[scratch_]);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffers_[into]);
    for (const paint::PixelArea& a : areas)
      glBlitFramebuffer(a[0], h - a[3], a[2], h - a[1], a[0], a[3], a[2], a[1], GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(reading));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawing));
    if (scissor) glEnable(GL_SCISSOR_TEST);
    platform::shell::note_texture_pixels_changed(ImTextureID(into));
    return into;
  }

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
  bool broken_ = false;
  mutable int largest_ = 0;
  std::uintptr_t scratch_ = 0;  // where a composition is laid, in the rows of a picture
  GLuint source_ = 0;           // reads a page's image
};

}  // namespace

std::shared_ptr<paint::MarksPictures> make_gl_marks_pictures() { return std::make_shared<GlMarksPictures>(); }

}  // namespace client::canvas
