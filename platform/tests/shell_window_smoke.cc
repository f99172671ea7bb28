// Smoke test of the real window: opens it under a virtual X screen, draws a few frames of ImGui
// content, reads the pixels back from inside the GUI's own draw (a paint callback at the very
// end), checks that something other than the clear colour was drawn and that the paint
// callback drew where it was placed, then closes the window and checks the final save.
//
// Run without a display it starts itself again under xvfb-run; without xvfb-run it fails.
#include <imgui.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>

#include <cstdio>
#include <cstdlib>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/src/shell/fonts.hpp"
#include "platform/src/shell/gl.hpp"
#include "platform/src/shell/gui_memory.hpp"
#include "platform/src/shell/icon.hpp"
#include "platform/src/shell/layers.hpp"
#include "platform/src/shell/paint_callback.hpp"
#include "platform/src/shell/shell.hpp"
#include "tests/support/run_tool.hpp"

// Last: the X headers' macros (None, Bool, Status) would clash with the headers above.
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace shell = platform::shell;

namespace {

int g_failures = 0;

void check(bool ok, const std::string& what) {
  std::printf("%s %s\n", ok ? "[ ok ]" : "[FAIL]", what.c_str());
  if (!ok) ++g_failures;
}

struct Readback {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;  // bottom row first, as OpenGL reads
  bool done = false;
  // Pixel at (x, y) in points from the top-left (pixels per point is 1 under Xvfb).
  const unsigned char* at(int x, int y) const { return &rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4]; }
};

// Fills its clip rectangle with magenta through the scissor the shell sets up.
struct Fill : shell::PaintCallback {
  int* painted;
  explicit Fill(int* p) : painted(p) {}
  void paint(shell::GpuResources&, const shell::PaintInfo&) override {
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ++*painted;
  }
};

// Reads the whole framebuffer as it stands once everything before it has been drawn.
struct Read : shell::PaintCallback {
  Readback* out;
  explicit Read(Readback* r) : out(r) {}
  void paint(shell::GpuResources&, const shell::PaintInfo& info) override {
    out->width = static_cast<int>(info.framebuffer_pixels.x);
    out->height = static_cast<int>(info.framebuffer_pixels.y);
    out->rgba.assign(static_cast<size_t>(out->width) * out->height * 4, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, out->width, out->height, GL_RGBA, GL_UNSIGNED_BYTE, out->rgba.data());
    out->done = true;
  }
};

// A shader program that lives as long as the window, in the shell's GPU resources.
struct MultiplyProgram {
  GLuint program = 0;
  GLuint vao = 0;
  GLuint vbo = 0;
  ~MultiplyProgram() {
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
  }
};

GLuint compile(GLenum kind, const char* source) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  check(ok == GL_TRUE, "a paint callback's shader compiles");
  return s;
}

// Multiplies its rectangle by a colour with its own program and blend mode (as a highlighter
// over the page does).
struct Multiply : shell::PaintCallback {
  int* prepared;
  explicit Multiply(int* p) : prepared(p) {}
  void prepare(shell::GpuResources& resources, const shell::PaintInfo& info) override {
    ++*prepared;
    if (!resources.get<MultiplyProgram>()) {
      auto p = std::make_shared<MultiplyProgram>();
      GLuint vs = compile(GL_VERTEX_SHADER,
                          "#version 330 core\nlayout(location=0) in vec2 pos;\n"
                          "uniform vec2 screen;\n"
                          "void main() { gl_Position = vec4(2.0 * pos.x / screen.x - 1.0,"
                          " 1.0 - 2.0 * pos.y / screen.y, 0.0, 1.0); }\n");
      GLuint fs = compile(GL_FRAGMENT_SHADER,
                          "#version 330 core\nout vec4 color;\n"
                          "void main() { color = vec4(0.5, 1.0, 0.25, 1.0); }\n");
      p->program = glCreateProgram();
      glAttachShader(p->program, vs);
      glAttachShader(p->program, fs);
      glLinkProgram(p->program);
      glDeleteShader(vs);
      glDeleteShader(fs);
      glGenVertexArrays(1, &p->vao);
      glGenBuffers(1, &p->vbo);
      resources.put(p);
    }
    auto* p = resources.get<MultiplyProgram>();
    const auto& r = info.rect;
    float quad[] = {r.min_x, r.min_y, r.max_x, r.min_y, r.min_x, r.max_y,
                    r.max_x, r.min_y, r.max_x, r.max_y, r.min_x, r.max_y};
    glBindBuffer(GL_ARRAY_BUFFER, p->vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STREAM_DRAW);
  }
  void paint(shell::GpuResources& resources, const shell::PaintInfo& info) override {
    auto* p = resources.get<MultiplyProgram>();
    if (!p) return;
    glUseProgram(p->program);
    glUniform2f(glGetUniformLocation(p->program, "screen"), info.screen_size_points.x, info.screen_size_points.y);
    glBindVertexArray(p->vao);
    glBindBuffer(GL_ARRAY_BUFFER, p->vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ZERO, GL_ONE);
    glDrawArrays(GL_TRIANGLES, 0, 6);
  }
};

struct SmokeApp : shell::App {
  Readback* readback;
  int* painted;
  int* prepared;
  std::vector<std::string>* calls;
  int frames = 0;
  SmokeApp(Readback* r, int* p, int* q, std::vector<std::string>* c) : readback(r), painted(p), prepared(q), calls(c) {}

  void update(shell::Frame& frame) override {
    ++frames;
    frame.set_title("Tessaline smoke test");
    shell::set_gui_memory_value("smoke", "kept");
    ImGui::SetNextWindowPos(ImVec2(20, 20));
    ImGui::SetNextWindowSize(ImVec2(300, 200));
    ImGui::Begin("Smoke");
    ImGui::TextUnformatted("The quick brown fox jumps over the lazy dog.");
    ImGui::Button("A button", ImVec2(120, 30));
    ImGui::End();
    ImDrawList* fg = ImGui::GetForegroundDrawList();
    // A paint callback clipped to a square of its own.
    fg->PushClipRect(ImVec2(400, 300), ImVec2(450, 350));
    shell::add_paint_callback(fg, {400, 300, 450, 350}, std::make_shared<Fill>(painted));
    fg->PopClipRect();
    // White, multiplied by (0.5, 1, 0.25); then ImGui goes on drawing after the callback.
    fg->AddRectFilled(ImVec2(500, 100), ImVec2(600, 200), IM_COL32(255, 255, 255, 255));
    shell::add_paint_callback(fg, {500, 100, 600, 200}, std::make_shared<Multiply>(prepared));
    fg->AddRectFilled(ImVec2(650, 100), ImVec2(700, 150), IM_COL32(0, 200, 0, 255));
    if (frames >= 3) {
      shell::add_paint_callback(fg, {0, 0, 0, 0}, std::make_shared<Read>(readback));
      frame.close_window();
    } else {
      frame.request_repaint();
    }
  }
  void save(shell::Storage& storage) override {
    calls->push_back("save");
    storage.set("smoke", "saved");
  }
  void on_exit() override { calls->push_back("exit"); }
  std::array<float, 4> clear_color() const override {
    return {9.0f / 255.0f, 9.0f / 255.0f, 9.0f / 255.0f, 180.0f / 255.0f};
  }
};

// Draws one line of text; optionally rebuilds the fonts at 40 pixels on its first frame, the
// way a theme change does while the window runs.
struct FontApp : shell::App {
  Readback* readback;
  bool rebuild;
  int frames = 0;
  FontApp(Readback* r, bool b) : readback(r), rebuild(b) {}
  void update(shell::Frame& frame) override {
    ++frames;
    if (frames == 1 && rebuild) {
      auto built = shell::build_fonts(*ImGui::GetIO().Fonts, shell::FontDefinitions::defaults(), 40.0f);
      check(built.has_value(), "the fonts rebuild while the window runs");
    }
    ImGui::GetForegroundDrawList()->AddText(ImVec2(10, 10), IM_COL32(255, 255, 255, 255), "Tessaline ♩ 1234");
    if (frames >= 3) {
      shell::add_paint_callback(ImGui::GetForegroundDrawList(), {0, 0, 0, 0}, std::make_shared<Read>(readback));
      frame.close_window();
    } else {
      frame.request_repaint();
    }
  }
};

struct LayerRun {
  Readback readback;
  std::uint64_t built = 0;  // pictures of windows drawn while the run went
  std::uint64_t built_by_third = 0;  // those drawn by the time the third frame is made
};

// A translucent window with text, a rounded button and a glow in premultiplied colours, over a
// background that changes every frame. With `defeat`, the window also draws a triangle with no
// area that moves each frame: it adds nothing to the picture, but the window's list is new every
// frame and is drawn triangle by triangle, as a window that changes is.
struct LayerApp : shell::App {
  LayerRun* run;
  bool defeat;
  float fade;  // the window's opacity as one sheet (1: not faded)
  bool loose;  // a callback no picture may hold: the window is drawn shape by shape
  int arrives;  // the frame in which another texture's pixels change
  int frames = 0;
  std::uint64_t built_before = 0;
  LayerApp(LayerRun* r, bool d, float f, bool l, int a) : run(r), defeat(d), fade(f), loose(l), arrives(a) {}
  void update(shell::Frame& frame) override {
    ++frames;
    if (frames == 1) built_before = shell::layer_pictures_built();
    if (frames == 3) run->built_by_third = shell::layer_pictures_built() - built_before;
    // Another texture's pixels change (a page image arrives): the window's picture shows none of
    // them and stays.
    if (frames == arrives) shell::note_texture_pixels_changed();
    // The background's last colour is the same in both runs: only its path there differs.
    const int shade = frames >= 6 ? 120 : 40 + frames * 13;
    ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2(800, 600),
                                                  IM_COL32(shade, 90, 200 - shade, 255));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(250, 240, 220, 150));
    ImGui::SetNextWindowPos(ImVec2(40, 40));
    ImGui::SetNextWindowSize(ImVec2(320, 220));
    ImGui::Begin("Layered", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoFocusOnAppearing);
    shell::fade_list(*ImGui::GetWindowDrawList(), fade);
    if (loose) ImGui::GetWindowDrawList()->AddCallback([](const ImDrawList*, const ImDrawCmd*) {}, nullptr);
    ImGui::TextUnformatted("A sheet over a page that turns.");
    ImGui::Button("A button", ImVec2(140, 36));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(ImVec2(60, 150), ImVec2(300, 200), IM_COL32(0, 0, 0, 90), 12.0f);
    dl->AddCallback(shell::premultiplied_colors_callback(), nullptr);
    dl->AddRectFilled(ImVec2(80, 160), ImVec2(200, 190), IM_COL32(120, 90, 20, 40));
    dl->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
    if (defeat) {
      // A triangle with no area (the toolkit leaves out shapes with no alpha before they are
      // drawn), at another point each frame.
      const ImVec2 at(float(50 + frames), 60), white = ImGui::GetFontTexUvWhitePixel();
      dl->PrimReserve(3, 3);
      dl->PrimVtx(at, white, IM_COL32(0, 0, 0, 255));
      dl->PrimVtx(at, white, IM_COL32(0, 0, 0, 255));
      dl->PrimVtx(at, white, IM_COL32(0, 0, 0, 255));
    }
    ImGui::End();
    ImGui::PopStyleColor();
    if (frames >= 6) {
      run->built = shell::layer_pictures_built() - built_before;
      shell::add_paint_callback(ImGui::GetForegroundDrawList(), {0, 0, 0, 0},
                                std::make_shared<Read>(&run->readback));
      frame.close_window();
    } else {
      frame.request_repaint();
    }
  }
};

// A window that changes for three frames and then rests: no frame is drawn once it rests, yet its
// picture is built then, so that the next frame drawn only lays it.
struct RestingApp : shell::App {
  std::uint64_t* built;
  int frames = 0;
  std::uint64_t built_before = 0;
  explicit RestingApp(std::uint64_t* b) : built(b) {}
  void update(shell::Frame& frame) override {
    ++frames;
    if (frames == 1) built_before = shell::layer_pictures_built();
    ImGui::SetNextWindowPos(ImVec2(40, 40));
    ImGui::SetNextWindowSize(ImVec2(320, 220));
    ImGui::Begin("Resting", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoFocusOnAppearing);
    ImGui::Text("Page %d", std::min(frames, 4));
    ImGui::End();
    if (frames < 4) {
      frame.request_repaint();
    } else if (frames < 7) {
      frame.request_repaint_after(std::chrono::milliseconds(100));
    } else {
      *built = shell::layer_pictures_built() - built_before;
      frame.close_window();
    }
  }
};

// Puts a shared-memory image wider than it is, which the X server refuses as out of range: the
// error the copy of a changed part meets when a resize lands between the toolkit's reading of the
// window's size and the draw.
void put_refused_image(Display* display, Window window) {
  const int screen = DefaultScreen(display);
  XShmSegmentInfo info{};
  XImage* image =
      XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap, nullptr, &info, 8, 8);
  check(image != nullptr, "a shared-memory image is made");
  if (!image) return;
  info.shmid = shmget(IPC_PRIVATE, std::size_t(image->bytes_per_line) * image->height, IPC_CREAT | 0600);
  info.shmaddr = image->data = static_cast<char*>(shmat(info.shmid, nullptr, 0));
  info.readOnly = False;
  XShmAttach(display, &info);
  XShmPutImage(display, window, DefaultGC(display, screen), image, 0, 0, 0, 0, 800, 8, False);
  XSync(display, False);
  XShmDetach(display, &info);
  XSync(display, False);
  image->data = nullptr;
  XDestroyImage(image);
  shmdt(info.shmaddr);
  shmctl(info.shmid, IPC_RMID, nullptr);
}

// A window resized in the middle of a frame, then one whose copy to the screen the X server
// refuses: the refusal must not end the program, and the window goes on drawing, whole.
struct ResizedApp : shell::App {
  int* frames_after;
  int frames = 0;
  explicit ResizedApp(int* after) : frames_after(after) {}
  void update(shell::Frame& frame) override {
    ++frames;
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("Resized", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoFocusOnAppearing);
    ImGui::Text("Frame %d", frames);
    ImGui::SetCursorPos(ImVec2(20, ImGui::GetIO().DisplaySize.y - 40));
    ImGui::Text("Frame %d at the bottom", frames);
    ImGui::End();
    Display* display = glfwGetX11Display();
    const Window window = glfwGetX11Window(glfwGetCurrentContext());
    if (frames == 4) {
      XResizeWindow(display, window, 800, 400);
      XSync(display, False);
    }
    if (frames == 8) put_refused_image(display, window);
    if (frames > 4) ++*frames_after;
    if (frames < 14)
      frame.request_repaint();
    else
      frame.close_window();
  }
};

// The 800 × 600 window the layered runs draw in, without vsync.
shell::NativeOptions layer_window(const std::filesystem::path& state_dir) {
  shell::NativeOptions options;
  options.window.inner_size = shell::Vec2{800.0f, 600.0f};
  options.state_dir = state_dir;
  options.persist_window = false;
  options.vsync = false;
  return options;
}

LayerRun run_layer_app(const std::filesystem::path& state_dir, bool defeat, float fade = 1, bool loose = false,
                       int arrives = 4) {
  LayerRun out;
  auto result = shell::run("Tessaline", layer_window(state_dir), [&](shell::CreationContext&) {
    return std::make_unique<LayerApp>(&out, defeat, fade, loose, arrives);
  });
  check(result.has_value(), "the layered window ran");
  return out;
}

Readback run_font_app(const std::filesystem::path& state_dir, float start_size, bool rebuild,
                      std::optional<std::string>* remembered = nullptr) {
  Readback readback;
  shell::NativeOptions options;
  options.state_dir = state_dir;
  options.persist_window = false;
  options.font_size = start_size;
  auto result = shell::run("Tessaline", std::move(options), [&](shell::CreationContext&) {
    if (remembered) *remembered = shell::gui_memory_value("smoke");
    return std::make_unique<FontApp>(&readback, rebuild);
  });
  check(result.has_value(), "the font window ran");
  if (!result) std::printf("       %s\n", result.error().c_str());
  return readback;
}

// Sends itself SIGTERM in its third frame, then holds: the window's thread in that frame, or the
// end after the final save (its objects going, as a thread still at work holds them).
class HeldApp final : public shell::App {
 public:
  HeldApp(bool hold_frame, int told) : hold_frame_(hold_frame), told_(told) {}
  ~HeldApp() override {
    if (!hold_frame_) std::this_thread::sleep_for(std::chrono::seconds(30));
  }
  void update(shell::Frame& f) override {
    ImGui::Begin("Held");
    ImGui::Text("frame %d", frames_);
    ImGui::End();
    f.request_repaint();
    if (++frames_ != 3) return;
    const auto sent = std::chrono::steady_clock::now().time_since_epoch().count();
    (void)::write(told_, &sent, sizeof sent);
    ::kill(::getpid(), SIGTERM);
    if (hold_frame_) std::this_thread::sleep_for(std::chrono::seconds(30));
  }
  // The final save is done: the second held from here is measured from this moment, not from the
  // signal, whose frame a busy machine may take a while to finish.
  void on_exit() override {
    const auto saved = std::chrono::steady_clock::now().time_since_epoch().count();
    (void)::write(told_, &saved, sizeof saved);
  }

 private:
  bool hold_frame_;
  int told_;
  int frames_ = 0;
};

// A quit signal while the window's thread is held, or while the end after the final save is: the
// process ends within about a second of it all the same, with the signal's status when the
// window never took it and 0 when it did. The exit status, and the seconds from the signal (with
// the frame held) or from the final save it led to (with the end held).
std::pair<int, double> held_quit(const std::filesystem::path& state_dir, bool hold_frame) {
  int fds[2];
  if (::pipe(fds) != 0) return {-1, 0};
  std::fflush(stdout);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    (void)shell::run("Tessaline", layer_window(state_dir),
                     [&](shell::CreationContext&) { return std::make_unique<HeldApp>(hold_frame, fds[1]); });
    std::_Exit(7);  // the run returned: nothing held it
  }
  ::close(fds[1]);
  std::int64_t sent = 0;
  const bool told = ::read(fds[0], &sent, sizeof sent) == static_cast<ssize_t>(sizeof sent);
  // With the end held, the window takes the signal and saves: the time runs from that save.
  if (!hold_frame && told) {
    std::int64_t saved = 0;
    if (::read(fds[0], &saved, sizeof saved) != static_cast<ssize_t>(sizeof saved)) {
      ::close(fds[0]);
      ::kill(child, SIGKILL);
      ::waitpid(child, nullptr, 0);
      return {-1, 15.0};
    }
    sent = saved;
  }
  ::close(fds[0]);
  int status = 0;
  for (int waited = 0; waited < 1500 && ::waitpid(child, &status, WNOHANG) == 0; ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const auto ended = std::chrono::steady_clock::now().time_since_epoch().count();
  if (::waitpid(child, &status, WNOHANG) == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return {-1, 15.0};
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return {told ? code : -1, std::chrono::duration<double>(std::chrono::steady_clock::duration(ended - sent)).count()};
}

bool is_clear(const unsigned char* p) { return p[0] == 9 && p[1] == 9 && p[2] == 9; }
bool is_magenta(const unsigned char* p) { return p[0] == 255 && p[1] == 0 && p[2] == 255; }

int run_inside(const std::filesystem::path& state_dir) {
  // First, while this process has opened no window of its own to share with the child.
  for (const bool hold_frame : {true, false}) {
    const auto [code, seconds] = held_quit(state_dir, hold_frame);
    std::printf("       SIGTERM with the %s held: status %d after %.2f s%s\n", hold_frame ? "frame" : "end", code, seconds,
                hold_frame ? "" : " from the final save");
    check(code == (hold_frame ? 128 + SIGTERM : 0) && seconds < 2.0,
          hold_frame ? "a quit signal the held window does not take ends the program within a second or so"
                     : "a quit signal's end held after the final save ends the program within a second or so");
  }
  Readback readback;
  int painted = 0;
  int prepared = 0;
  std::vector<std::string> calls;
  std::string gl_version;
  shell::NativeOptions options;
  options.window.inner_size = shell::Vec2{800.0f, 600.0f};
  options.window.icon = shell::app_icon;
  options.state_dir = state_dir;
  options.vsync = false;
  auto result = shell::run("Tessaline", std::move(options), [&](shell::CreationContext& cc) {
    if (cc.gpu) gl_version = cc.gpu->version;
    return std::make_unique<SmokeApp>(&readback, &painted, &prepared, &calls);
  });
  check(result.has_value(), result ? "the window ran" : "the window ran: " + result.error());
  if (!result) return 1;
  std::printf("       OpenGL %s\n", gl_version.c_str());
  check(gl_version.rfind("3.", 0) == 0 || gl_version.rfind("4.", 0) == 0, "an OpenGL 3.3 or later context");
  check(shell::app_icon() != nullptr, "the icon decodes");
  check(readback.done, "pixels were read back");
  if (readback.done) {
    check(readback.width == 800 && readback.height == 600, "the framebuffer is 800 by 600");
    size_t drawn = 0;
    for (int y = 0; y < readback.height; ++y) {
      for (int x = 0; x < readback.width; ++x) drawn += is_clear(readback.at(x, y)) ? 0 : 1;
    }
    std::printf("       %zu pixels differ from the clear colour\n", drawn);
    check(drawn > 1000, "the frame holds more than the clear colour");
    // Anti-aliased text gives many shades inside the ImGui window; a plain panel gives two.
    std::set<uint32_t> shades;
    for (int y = 20; y < 220; ++y) {
      for (int x = 20; x < 320; ++x) {
        const unsigned char* p = readback.at(x, y);
        shades.insert(uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]);
      }
    }
    std::printf("       %zu shades inside the ImGui window\n", shades.size());
    check(shades.size() >= 8, "text was drawn with the font atlas");
    check(is_clear(readback.at(790, 590)), "the corner far from the content is the clear colour");
    check(is_magenta(readback.at(425, 325)), "the paint callback drew inside its rectangle");
    const unsigned char* m = readback.at(550, 150);
    std::printf("       multiplied pixel %d %d %d\n", m[0], m[1], m[2]);
    check(std::abs(m[0] - 128) <= 1 && m[1] == 255 && std::abs(m[2] - 64) <= 1,
          "a paint callback's own shader multiplied what ImGui drew under it");
    const unsigned char* g = readback.at(675, 125);
    check(g[0] == 0 && g[1] == 200 && g[2] == 0, "ImGui drew normally after the callback");
    check(!is_magenta(readback.at(460, 325)) && !is_magenta(readback.at(425, 290)),
          "the paint callback stayed inside its clip rectangle");
  }
  check(painted >= 3, "the paint callback ran every frame");
  check(prepared >= 3, "every paint callback was prepared before the GUI's draw");
  check(calls == std::vector<std::string>{"save", "exit"}, "one final save, then the exit call");
  std::ifstream in(state_dir / shell::kStateFileName);
  std::stringstream text;
  text << in.rdbuf();
  check(text.str().find("\"width\": 800") != std::string::npos, "the window size was stored");
  check(text.str().find("[Window][Smoke]") != std::string::npos, "the GUI memory was stored");
  check(text.str().find("\"smoke\": \"saved\"") != std::string::npos, "the application's storage was stored");

  // Text drawn after a font rebuild at 40 pixels must look exactly like text drawn with fonts
  // built at 40 pixels from the start: the new atlas reached the GPU.
  std::optional<std::string> remembered;
  Readback rebuilt = run_font_app(state_dir, 15.0f, true, &remembered);
  check(remembered == std::optional<std::string>("kept"),
        "a value kept in the GUI memory is there when the next run builds its app");
  Readback direct = run_font_app(state_dir, 40.0f, false);
  if (rebuilt.done && direct.done && rebuilt.width == direct.width && rebuilt.height == direct.height) {
    size_t differ = 0, lit = 0;
    for (int y = 0; y < 80; ++y) {
      for (int x = 0; x < 500; ++x) {
        const unsigned char* a = rebuilt.at(x, y);
        const unsigned char* b = direct.at(x, y);
        differ += (a[0] != b[0] || a[1] != b[1] || a[2] != b[2]) ? 1 : 0;
        lit += b[0] > 128 ? 1 : 0;
      }
    }
    std::printf("       %zu lit pixels, %zu differ after the rebuild\n", lit, differ);
    check(lit > 500, "the 40-pixel text was drawn");
    check(differ == 0, "a font rebuild while the window runs is uploaded to the GPU");
  } else {
    std::printf("       read back: %d (%dx%d) and %d (%dx%d)\n", rebuilt.done, rebuilt.width, rebuilt.height,
                direct.done, direct.width, direct.height);
    check(false, "both font windows read their pixels back");
  }

  // A window that stays the same is drawn once into a picture and laid over a background that
  // changes; the screen shows what drawing it afresh every frame shows.
  const LayerRun kept = run_layer_app(state_dir, false);
  const LayerRun fresh = run_layer_app(state_dir, true);
  std::printf("       %llu pictures drawn for the window that stayed, %llu for the one that changed\n",
              static_cast<unsigned long long>(kept.built), static_cast<unsigned long long>(fresh.built));
  check(kept.built == 1, "a window that stays the same is drawn into its picture once, whatever other textures do");
  check(fresh.built == 0, "a window that changes every frame is drawn afresh");
  // The second frame, the first to find the window the same, draws it into its picture; when
  // that frame brings another texture's new pixels (a page's image), the user waits for it, and
  // the picture is drawn in a frame after it.
  const LayerRun arrival = run_layer_app(state_dir, false, 1, false, 2);
  check(kept.built_by_third == 1, "the second frame draws the window that stayed into its picture");
  check(arrival.built_by_third == 0, "a frame that brings new pixels of another texture draws no picture");
  check(arrival.built == 1, "the window's picture is drawn in a frame after the one that brought new pixels");
  if (kept.readback.done && fresh.readback.done && kept.readback.width == fresh.readback.width &&
      kept.readback.height == fresh.readback.height) {
    int worst = 0;
    std::size_t differ = 0, sheet = 0;
    for (int y = 30; y < 270; ++y)
      for (int x = 30; x < 370; ++x) {
        const unsigned char* a = kept.readback.at(x, y);
        const unsigned char* b = fresh.readback.at(x, y);
        int d = 0;
        for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(a[c]) - int(b[c])));
        worst = std::max(worst, d);
        differ += d > 0;
        sheet += b[0] != 120 || b[1] != 90 || b[2] != 80;
      }
    std::printf("       %zu pixels of the window's, %zu differ, by at most %d\n", sheet, differ, worst);
    check(sheet > 20000, "the window covers the background");
    check(worst <= 2, "a window laid from its picture shows what drawing it afresh shows");
  } else {
    check(false, "both layered windows read their pixels back");
  }

  {
    std::uint64_t built = 0;
    auto result = shell::run("Tessaline", layer_window(state_dir),
                             [&](shell::CreationContext&) { return std::make_unique<RestingApp>(&built); });
    check(result.has_value(), "the resting window ran");
    std::printf("       %llu pictures built while the window rested\n", static_cast<unsigned long long>(built));
    check(built >= 1, "a window that rests after it changed has its picture built though no frame is drawn");
  }

  {
    int frames_after = 0;
    auto result = shell::run("Tessaline", layer_window(state_dir),
                             [&](shell::CreationContext&) { return std::make_unique<ResizedApp>(&frames_after); });
    check(result.has_value(), "the window resized in the middle of a frame ran");
    check(frames_after >= 9, "a window goes on drawing after a resize in the middle of a frame and a refused copy");
  }

  // The same window at half opacity fades as one sheet, kept or changing every frame: each pixel
  // halfway between the background and the window drawn at full strength over it, where its
  // shapes overlap too. Faded shape by shape (as a window no picture may hold is), the sheet
  // shows through the text and the button, and the shadow through the sheet.
  const LayerRun kept_faded = run_layer_app(state_dir, false, 0.5f);
  const LayerRun fresh_faded = run_layer_app(state_dir, true, 0.5f);
  const LayerRun by_shape = run_layer_app(state_dir, false, 0.5f, true);
  const Readback* runs[] = {&kept.readback, &kept_faded.readback, &fresh_faded.readback, &by_shape.readback};
  if (std::all_of(std::begin(runs), std::end(runs), [&](const Readback* r) {
        return r->done && r->width == kept.readback.width && r->height == kept.readback.height;
      })) {
    int worst_kept = 0, worst_fresh = 0;
    std::size_t shape_differs = 0;
    const int background[3] = {120, 90, 80};
    for (int y = 30; y < 270; ++y)
      for (int x = 30; x < 370; ++x) {
        const unsigned char* whole = kept.readback.at(x, y);
        for (int c = 0; c < 3; ++c) {
          const double sheet = (background[c] + whole[c]) / 2.0;
          worst_kept = std::max(worst_kept, int(std::lround(std::fabs(kept_faded.readback.at(x, y)[c] - sheet))));
          worst_fresh = std::max(worst_fresh, int(std::lround(std::fabs(fresh_faded.readback.at(x, y)[c] - sheet))));
        }
        shape_differs += std::abs(int(by_shape.readback.at(x, y)[0]) - int(kept_faded.readback.at(x, y)[0])) > 3;
      }
    std::printf("       faded as one sheet: off by at most %d kept, %d changing; %zu pixels differ shape by shape\n",
                worst_kept, worst_fresh, shape_differs);
    check(kept_faded.built >= 1 && fresh_faded.built >= 5, "a faded window is shown from its picture, kept or not");
    check(worst_kept <= 2, "a kept window faded shows the background and the window in equal shares");
    check(worst_fresh <= 2, "a window faded while it changes fades as one sheet as well");
    check(shape_differs > 100, "fading shape by shape gives other pixels where the shapes overlap");
  } else {
    check(false, "the faded windows read their pixels back");
  }
  return g_failures == 0 ? 0 : 1;
}

}  // namespace

// Starts this program again under xvfb-run. When the virtual screen itself could not start (two
// runs on one machine raced for the same display number), the test program never ran: try again
// from another display number. Returns the inner run's exit code.
int run_under_xvfb(const char* self) {
  auto marker =
      std::filesystem::temp_directory_path() / ("tessaline-shell-smoke-started-" + std::to_string(::getpid()));
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::filesystem::remove(marker);
    // xvfb-run -a takes the first free display number from -n on; numbers of our own keep runs
    // started at the same moment apart. -noreset: the server must not reset itself when the last
    // window of one run closes, or the next window's connection fails while it does.
    std::string first = std::to_string(100 + (::getpid() * 7 + attempt * 131) % 800);
    const auto inner = test_support::run_tool(
        {"xvfb-run", "-a", "-n", first, "-s", "-screen 0 1280x800x24 -noreset", self, "--inside", marker.string()});
    std::fwrite(inner.out.data(), 1, inner.out.size(), stdout);
    std::fwrite(inner.err.data(), 1, inner.err.size(), stderr);
    int rc = inner.status >= 0 && inner.status < 128 ? inner.status : 1;
    bool started = std::filesystem::exists(marker);
    std::filesystem::remove(marker);
    if (started) return rc;
    std::printf("the virtual screen did not start (xvfb-run exit %d); trying again\n", rc);
  }
  return 1;
}

int main(int argc, char** argv) {
  bool inside = argc > 2 && std::string(argv[1]) == "--inside";
  if (!inside) {
    if (!test_support::find_tool("xvfb-run")) {
      std::printf("xvfb-run is not installed (run scripts/install-deps).\n");
      return 1;
    }
    return run_under_xvfb(argv[0]);
  }
  std::ofstream(argv[2]) << "started\n";
  auto dir = std::filesystem::temp_directory_path() / ("tessaline-shell-smoke-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  int rc = run_inside(dir);
  std::filesystem::remove_all(dir);
  return rc;
}
