// Page textures in the window's OpenGL context. The GUI's OpenGL renderer takes a texture
// name as the texture id of an image, so a handle is the GL name itself.
#include "client/src/canvas/page_load.hpp"
#include "client/src/pdf/engine.hpp"
#include "platform/src/shell/gl.hpp"
#include "platform/src/shell/paint_callback.hpp"

namespace client::canvas {

namespace {

bool complete(const pdf::RgbaImage& image) {
  return image.width > 0 && image.height > 0 && (image.channels == 3 || image.channels == 4) &&
         image.pixels.size() >= std::size_t{image.width} * image.height * image.channels;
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
  // RGB rows are three bytes a pixel, packed: any width. Every page is stored as RGBA (drivers
  // keep RGB in four bytes a pixel anyway), so that it is sampled like the glyph atlas: a
  // software OpenGL builds one pixel program for both instead of one more for the pages.
  const bool rgb = image.channels == 3;
  glPixelStorei(GL_UNPACK_ALIGNMENT, rgb ? 1 : 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(image.width),
               static_cast<GLsizei>(image.height), 0, rgb ? GL_RGB : GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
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

// The nearest texel, from a sampler object of the current context (the renderer binds none of
// its own, and its reset of the render state unbinds this one), and no blend.
void copy_page(const ImDrawList*, const ImDrawCmd*) {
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
