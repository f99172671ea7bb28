#include "client/src/highlighter_layer/multiply_gl.hpp"

#include <map>
#include <memory>

#include "platform/src/shell/gl.hpp"

namespace client::highlighter_layer {

struct PageBuffers {
  GLuint vao = 0;
  GLuint vertices = 0;
  GLuint indices = 0;
  std::size_t vertex_capacity = 0;
  std::size_t index_capacity = 0;
  GLsizei index_count = 0;
  std::vector<ColourRun> runs;  // of the last prepared mesh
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
// GL_STENCIL, a framebuffer object its stencil attachment.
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

// The vertex layout of a mesh (20 bytes: position, texture coordinate, colour bytes) in the
// buffers bound to the vertex array bound.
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

}  // namespace

static_assert(sizeof(MeshVertex) == 20);

CoverOrder cover_order(const Mesh& mesh) {
  struct Colour {
    std::uint32_t rgb;
    std::vector<std::uint32_t> inner, edge;
  };
  std::vector<Colour> colours;
  const auto n = mesh.vertices.size();
  for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const std::uint32_t* tri = &mesh.indices[i];
    if (tri[0] >= n || tri[1] >= n || tri[2] >= n) continue;
    // A feathered corner keeps its colour and loses its alpha: the colour names the record's ink.
    const std::uint32_t rgb = mesh.vertices[tri[0]].color & 0x00FFFFFFu;
    bool opaque = true;
    for (int k = 0; k < 3; ++k) opaque = opaque && (mesh.vertices[tri[k]].color >> 24) == 255;
    Colour* c = nullptr;
    for (Colour& seen : colours)
      if (seen.rgb == rgb) c = &seen;
    if (!c) c = &colours.emplace_back(Colour{rgb, {}, {}});
    auto& dest = opaque ? c->inner : c->edge;
    dest.insert(dest.end(), tri, tri + 3);
  }
  CoverOrder out;
  out.indices.reserve(mesh.indices.size());
  for (const Colour& c : colours) {
    const ColourRun run{std::uint32_t(out.indices.size()), std::uint32_t(c.inner.size() + c.edge.size())};
    out.indices.insert(out.indices.end(), c.inner.begin(), c.inner.end());
    out.indices.insert(out.indices.end(), c.edge.begin(), c.edge.end());
    out.runs.push_back(run);
  }
  return out;
}

std::size_t grown_capacity(std::size_t capacity, std::size_t need) {
  std::size_t c = capacity < 1024 ? 1024 : capacity;
  while (c < need) c *= 2;
  return c;
}

bool install(platform::shell::GpuResources& resources) {
  if (resources.get<MultiplyResources>()) return true;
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
  if (linked != GL_TRUE) {  // no multiply pass: nothing is stored
    glDeleteProgram(r->program);
    r->program = 0;
    return false;
  }
  r->screen = glGetUniformLocation(r->program, "screen");
  r->linear = glGetUniformLocation(r->program, "linear_target");
  resources.put(std::move(r));
  return true;
}

void MultiplyCallback::prepare(platform::shell::GpuResources& resources, const platform::shell::PaintInfo& info) {
  // Built at start-up with the window; without it the page shows nothing of this pass.
  auto* r = resources.get<MultiplyResources>();
  if (!r) return;
  // The locals: the screen's size in points, which the vertex stage maps to clip space.
  GLint program = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  glUseProgram(r->program);
  glUniform2f(r->screen, info.screen_size_points.x, info.screen_size_points.y);
  glUseProgram(GLuint(program));
  auto [it, fresh] = r->pages.try_emplace(page_key);
  PageBuffers& b = it->second;
  GLint array = 0;
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &array);
  if (fresh) {
    glGenVertexArrays(1, &b.vao);
    glGenBuffers(1, &b.vertices);
    glGenBuffers(1, &b.indices);
    b.vertex_capacity = b.index_capacity = 0;
  }
  CoverOrder order = cover_order(mesh);
  glBindVertexArray(b.vao);
  upload(b.vertices, GL_ARRAY_BUFFER, b.vertex_capacity, mesh.vertices.data(), mesh.vertices.size() * sizeof(MeshVertex));
  upload(b.indices, GL_ELEMENT_ARRAY_BUFFER, b.index_capacity, order.indices.data(),
         order.indices.size() * sizeof(std::uint32_t));
  point_attributes();
  glBindVertexArray(GLuint(array));
  b.index_count = GLsizei(order.indices.size());
  b.runs = std::move(order.runs);
}

void MultiplyCallback::paint(platform::shell::GpuResources& resources, const platform::shell::PaintInfo&) {
  auto* r = resources.get<MultiplyResources>();
  if (!r) return;
  auto it = r->pages.find(page_key);
  if (it == r->pages.end() || it->second.index_count == 0) return;
  const PageBuffers& b = it->second;
  glUseProgram(r->program);
  glUniform1i(r->linear, srgb_target() ? 1 : 0);
  glBindVertexArray(b.vao);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  glBlendFuncSeparate(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  const bool stencil = has_stencil();
  if (!stencil) {
    glDrawElements(GL_TRIANGLES, b.index_count, GL_UNSIGNED_INT, nullptr);
  } else {
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);  // within the scissor: this page's area only
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    int id = 0;
    for (const ColourRun& run : b.runs) {
      if (++id > 255) {
        glClear(GL_STENCIL_BUFFER_BIT);
        id = 1;
      }
      glStencilFunc(GL_NOTEQUAL, id, 0xFF);
      glDrawElements(GL_TRIANGLES, GLsizei(run.index_count), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(std::uintptr_t(run.first_index) * sizeof(std::uint32_t)));
    }
    glDisable(GL_STENCIL_TEST);
  }
  glBindVertexArray(0);
}

}  // namespace client::highlighter_layer
