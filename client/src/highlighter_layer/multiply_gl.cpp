#include "client/src/highlighter_layer/multiply_gl.hpp"

#include "platform/src/shell/gl.hpp"

namespace client::highlighter_layer {

struct PageBuffers {
  GLuint vao = 0;
  GLuint vertices = 0;
  GLuint indices = 0;
  std::size_t vertex_capacity = 0;
  std::size_t index_capacity = 0;
  GLsizei index_count = 0;
};

struct MultiplyResources {
  GLuint program = 0;
  GLint screen = -1;
  GLint linear = -1;
  std::map<std::uint32_t, PageBuffers> pages;
  ~MultiplyResources() {
    for (auto& [key, b] : pages) {
      glDeleteBuffers(1, &b.vertices);
      glDeleteBuffers(1, &b.indices);
      glDeleteVertexArrays(1, &b.vao);
    }
    glDeleteProgram(program);
  }
};

namespace {

constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 pos;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
uniform vec2 screen;
out vec4 ink;
void main() {
  ink = color;
  gl_Position = vec4(2.0 * pos.x / screen.x - 1.0, 1.0 - 2.0 * pos.y / screen.y, 0.0, 1.0);
}
)";

// The ink colour premultiplied by its coverage (the toolkit's fringe lowers only the alpha), then
// taken to linear light for an sRGB target: with the blend dst × src + dst × (1 − a) the page is
// multiplied by the ink inside the stroke and fades to itself across the feathered edge.
constexpr const char* kFragmentShader = R"(#version 330 core
in vec4 ink;
uniform int linear_target;
out vec4 frag;
vec3 to_linear(vec3 c) {
  return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(0.04045, c));
}
void main() {
  vec3 c = ink.rgb * ink.a;
  frag = vec4(linear_target == 1 ? to_linear(c) : c, ink.a);
}
)";

GLuint compile(GLenum kind, const char* source) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  return s;
}

void upload(GLuint buffer, GLenum target, std::size_t& capacity, const void* data, std::size_t bytes) {
  glBindBuffer(target, buffer);
  if (bytes > capacity || capacity == 0) {
    capacity = grown_capacity(capacity, bytes);
    glBufferData(target, GLsizeiptr(capacity), nullptr, GL_DYNAMIC_DRAW);
  }
  if (bytes) glBufferSubData(target, 0, GLsizeiptr(bytes), data);
}

// Whether the framebuffer drawn into has stencil bits: the window's own names its stencil
// GL_STENCIL, a framebuffer object (a page's picture) its stencil attachment.
bool has_stencil() {
  // An error left by earlier calls would read as this query's.
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
  GLint bound = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
  const GLenum attachment = bound == 0 ? GL_STENCIL : GL_STENCIL_ATTACHMENT;
  GLint type = GL_NONE;
  glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
  if (glGetError() != GL_NO_ERROR || type == GL_NONE) return false;
  GLint bits = 0;
  glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &bits);
  if (glGetError() != GL_NO_ERROR) return false;
  return bits > 0;
}

bool srgb_target() {
  GLint encoding = GL_LINEAR;
  glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING,
                                        &encoding);
  if (glGetError() != GL_NO_ERROR) return false;
  return encoding == GL_SRGB && glIsEnabled(GL_FRAMEBUFFER_SRGB);
}

// The vertex layout of a mesh in the buffers bound to the vertex array bound.
void point_attributes() {
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<void*>(offsetof(MeshVertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex),
                        reinterpret_cast<void*>(offsetof(MeshVertex, color)));
}

// The mesh's colour groups drawn multiplied into the framebuffer bound, with the program used and
// the vertex array bound; each pixel covered once a group when the framebuffer has a stencil.
void draw_groups(const Mesh& mesh) {
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  glBlendFuncSeparate(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  const bool stencil = has_stencil();
  if (stencil) {
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);  // within the scissor: this page's area only
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  }
  int id = 0;
  for (const ColorGroup& g : mesh.groups) {
    if (stencil) {
      if (++id > 255) {
        glClear(GL_STENCIL_BUFFER_BIT);
        id = 1;
      }
      glStencilFunc(GL_NOTEQUAL, id, 0xFF);
    }
    glDrawElements(GL_TRIANGLES, GLsizei(g.index_count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(std::uintptr_t(g.first_index) * sizeof(std::uint32_t)));
  }
  if (stencil) glDisable(GL_STENCIL_TEST);
}


}  // namespace

std::size_t grown_capacity(std::size_t capacity, std::size_t need) {
  std::size_t c = capacity < 1024 ? 1024 : capacity;
  while (c < need) c *= 2;
  return c;
}

void install(platform::shell::GpuResources& resources) {
  if (resources.get<MultiplyResources>()) return;
  auto r = std::make_shared<MultiplyResources>();
  const GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
  const GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
  r->program = glCreateProgram();
  glAttachShader(r->program, vs);
  glAttachShader(r->program, fs);
  glLinkProgram(r->program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint linked = GL_FALSE;
  glGetProgramiv(r->program, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) return;  // no multiply pass: nothing is stored
  r->screen = glGetUniformLocation(r->program, "screen");
  r->linear = glGetUniformLocation(r->program, "linear_target");
  resources.put(std::move(r));
}

void MultiplyPaint::prepare(platform::shell::GpuResources& resources, const platform::shell::PaintInfo&) {
  // Built at start-up with the window; without it the page shows its plain shapes only.
  auto* r = resources.get<MultiplyResources>();
  if (!r) return;
  auto [it, fresh] = r->pages.try_emplace(data_.page_key);
  PageBuffers& b = it->second;
  if (fresh) {
    glGenVertexArrays(1, &b.vao);
    glGenBuffers(1, &b.vertices);
    glGenBuffers(1, &b.indices);
  }
  const auto& m = data_.mesh;
  glBindVertexArray(b.vao);
  upload(b.vertices, GL_ARRAY_BUFFER, b.vertex_capacity, m.vertices.data(), m.vertices.size() * sizeof(MeshVertex));
  upload(b.indices, GL_ELEMENT_ARRAY_BUFFER, b.index_capacity, m.indices.data(),
         m.indices.size() * sizeof(std::uint32_t));
  point_attributes();
  glBindVertexArray(0);
  b.index_count = GLsizei(m.indices.size());
}


void MultiplyPaint::paint(platform::shell::GpuResources& resources, const platform::shell::PaintInfo& info) {
  auto* r = resources.get<MultiplyResources>();
  if (!r) return;
  auto it = r->pages.find(data_.page_key);
  if (it == r->pages.end() || it->second.index_count == 0) return;
  const PageBuffers& b = it->second;
  glUseProgram(r->program);
  glUniform2f(r->screen, info.screen_size_points.x, info.screen_size_points.y);
  glUniform1i(r->linear, srgb_target() ? 1 : 0);
  glBindVertexArray(b.vao);
  draw_groups(data_.mesh);
  glBindVertexArray(0);
}

void multiply_mesh(platform::shell::GpuResources& resources, const Mesh& mesh, Vec2 size) {
  install(resources);
  auto* r = resources.get<MultiplyResources>();
  if (!r || mesh.empty()) return;
  GLint program = 0, array = 0, array_buffer = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &array);
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &array_buffer);
  GLuint vao = 0, buffers[2] = {0, 0};
  glGenVertexArrays(1, &vao);
  glGenBuffers(2, buffers);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.vertices.size() * sizeof(MeshVertex)), mesh.vertices.data(),
               GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices.size() * sizeof(std::uint32_t)), mesh.indices.data(),
               GL_STREAM_DRAW);
  point_attributes();
  glUseProgram(r->program);
  glUniform2f(r->screen, size.x, size.y);
  glUniform1i(r->linear, 0);
  draw_groups(mesh);
  glBindVertexArray(GLuint(array));
  glDeleteVertexArrays(1, &vao);
  glDeleteBuffers(2, buffers);
  glBindBuffer(GL_ARRAY_BUFFER, GLuint(array_buffer));
  glUseProgram(GLuint(program));
}

}  // namespace client::highlighter_layer
