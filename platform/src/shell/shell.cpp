#include "platform/src/shell/shell.hpp"

#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#define GLFW_EXPOSE_NATIVE_GLX
#include <GLFW/glfw3native.h>
#include <fmt/format.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>

#include <X11/Xlib.h>
#include <X11/Xmd.h>
#include <X11/extensions/shmproto.h>
#include <semaphore.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "base/src/diag.hpp"
#include "platform/src/shell/cursors.hpp"
#include "platform/src/shell/frame_driver.hpp"
#include "platform/src/shell/glfw_keys.hpp"
#include "platform/src/shell/gui_memory.hpp"
#include "platform/src/shell/layers.hpp"
#include "platform/src/shell/paint_callback.hpp"
#include "platform/src/shell/state_file.hpp"

namespace platform::shell {

std::string_view renderer_name(Renderer renderer) {
  switch (renderer) {
    case Renderer::OpenGl3: return "opengl3";
  }
  return "opengl3";
}

std::filesystem::path default_state_dir(const char* xdg_config_home, const char* home) {
  // A relative XDG_CONFIG_HOME is invalid by the XDG rules and is ignored.
  if (xdg_config_home && *xdg_config_home && std::filesystem::path(xdg_config_home).is_absolute()) {
    return std::filesystem::path(xdg_config_home) / "tessaline";
  }
  if (home && *home) return std::filesystem::path(home) / ".config" / "tessaline";
  return std::filesystem::path(".config") / "tessaline";
}

namespace {

constexpr const char* kGlslVersion = "#version 330 core";
// After a frame that left a window without its picture, the frame that builds it while the
// window rests (a fade's or a turn's frames come sooner, and it waits for them).
constexpr std::chrono::milliseconds kPictureAfter{40};

// GLFW reports errors through a callback; the last one explains a failed call.
std::mutex g_error_mutex;
std::string g_last_error;

void on_glfw_error(int code, const char* text) {
  std::lock_guard lock(g_error_mutex);
  g_last_error = fmt::format("{} (GLFW error {:#x})", text ? text : "unknown error", code);
}

std::string last_glfw_error() {
  std::lock_guard lock(g_error_mutex);
  return g_last_error.empty() ? std::string("no details") : g_last_error;
}

// Wakes the event loop from any thread, for as long as GLFW is running.
struct Waker {
  std::mutex mutex;
  bool alive = true;
  void wake() {
    std::lock_guard lock(mutex);
    if (alive) glfwPostEmptyEvent();
  }
  void stop() {
    std::lock_guard lock(mutex);
    alive = false;
  }
};

// Ctrl+C in the terminal or a polite kill closes the window the normal way, so the final save
// runs. The handler only posts a semaphore (async-signal-safe); a small thread turns that into a
// wake-up of the event loop. A loop that does not take the signal within a second is held by
// work that will not end soon: the process then ends as the signal asks, with its status.
std::atomic<bool> g_quit_requested{false};
std::atomic<int> g_quit_signal{0};
sem_t g_quit_semaphore;
constexpr auto kQuitTakenWithin = std::chrono::seconds(1);

extern "C" void on_quit_signal(int number) {
  g_quit_signal.store(number);
  g_quit_requested.store(true);
  sem_post(&g_quit_semaphore);
}

class QuitSignals {
 public:
  explicit QuitSignals(std::shared_ptr<Waker> waker) {
    g_quit_requested.store(false);
    if (sem_init(&g_quit_semaphore, 0, 0) != 0) return;
    ready_ = true;
    for (int i = 0; i < 2; ++i) {
      struct sigaction current {};
      // Leave handlers that someone else installed alone.
      if (sigaction(kSignals[i], nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
      struct sigaction ours {};
      ours.sa_handler = on_quit_signal;
      sigemptyset(&ours.sa_mask);
      if (sigaction(kSignals[i], &ours, &previous_[i]) == 0) installed_[i] = true;
    }
    thread_ = std::thread([this, waker] {
      while (sem_wait(&g_quit_semaphore) == 0 || errno == EINTR) {
        if (stopping_.load()) return;
        if (!g_quit_requested.load()) continue;
        waker->wake();
        std::unique_lock lock(mutex_);
        if (taken_changed_.wait_for(lock, kQuitTakenWithin, [this] { return taken_ || stopping_.load(); })) continue;
        std::fprintf(stderr, "[shell] the window did not take the quit signal within a second; ending\n");
        std::_Exit(128 + g_quit_signal.load());
      }
    });
  }
  ~QuitSignals() {
    if (!ready_) return;
    for (int i = 0; i < 2; ++i) {
      if (installed_[i]) sigaction(kSignals[i], &previous_[i], nullptr);
    }
    {
      std::lock_guard lock(mutex_);
      stopping_.store(true);
    }
    taken_changed_.notify_all();
    sem_post(&g_quit_semaphore);
    if (thread_.joinable()) thread_.join();
    sem_destroy(&g_quit_semaphore);
  }
  // Once the final save is done, what is left of a quit signal's end (the application's objects
  // going, threads still at work on a long document) has a second before the process ends anyway.
  static void end_within(std::chrono::milliseconds limit) {
    std::thread([limit] {
      std::this_thread::sleep_for(limit);
      std::fprintf(stderr, "[shell] the program did not end within a second of its final save; ending\n");
      std::fflush(stderr);
      std::_Exit(0);
    }).detach();
  }
  // Whether a quit signal came; once it is, the event loop has taken it and the final save may
  // take the time it needs.
  bool requested() {
    if (!g_quit_requested.load()) return false;
    {
      std::lock_guard lock(mutex_);
      taken_ = true;
    }
    taken_changed_.notify_all();
    return true;
  }

 private:
  static constexpr int kSignals[2] = {SIGINT, SIGTERM};
  bool ready_ = false;
  bool installed_[2] = {false, false};
  struct sigaction previous_[2]{};
  std::mutex mutex_;
  std::condition_variable taken_changed_;
  bool taken_ = false;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

struct Window {
  GLFWwindow* handle = nullptr;
  FrameDriver* driver = nullptr;
  Modifiers modifiers;
};

Window* window_of(GLFWwindow* w) { return static_cast<Window*>(glfwGetWindowUserPointer(w)); }

void on_cursor_pos(GLFWwindow* w, double x, double y) {
  window_of(w)->driver->push(PointerMoved{{static_cast<float>(x), static_cast<float>(y)}});
}

void on_cursor_enter(GLFWwindow* w, int entered) {
  if (!entered) window_of(w)->driver->push(PointerGone{});
}

void on_mouse_button(GLFWwindow* w, int button, int action, int mods) {
  if (button < 0 || button >= kMouseButtonCount) return;
  Window* win = window_of(w);
  double x = 0, y = 0;
  glfwGetCursorPos(w, &x, &y);
  win->modifiers = modifiers_from_glfw(mods);
  win->driver->push(PointerButtonEvent{{static_cast<float>(x), static_cast<float>(y)},
                                       static_cast<MouseButton>(button),
                                       action == GLFW_PRESS,
                                       win->modifiers});
}

void on_scroll(GLFWwindow* w, double dx, double dy) {
  Window* win = window_of(w);
  win->driver->push(ScrollEvent{{static_cast<float>(dx), static_cast<float>(dy)}, win->modifiers});
}

void on_key(GLFWwindow* w, int key, int scancode, int action, int mods) {
  Window* win = window_of(w);
  if (is_glfw_modifier_key(key)) {
    // On X11 the mods of a modifier key's own event describe the state before it.
    win->modifiers = modifiers_after_glfw_key(key, action != GLFW_RELEASE, mods);
    win->driver->push(ModifiersChanged{win->modifiers});
    return;
  }
  win->modifiers = modifiers_from_glfw(mods);
  auto k = key_from_glfw(key, glfwGetKeyName(key, scancode));
  if (!k) return;
  win->driver->push(KeyEvent{*k, action != GLFW_RELEASE, action == GLFW_REPEAT, win->modifiers});
}

void on_char(GLFWwindow* w, unsigned int codepoint) {
  std::string text = utf8_of(codepoint);
  if (!text.empty()) window_of(w)->driver->push(TextEvent{std::move(text)});
}

void on_drop(GLFWwindow* w, int count, const char** paths) {
  for (int i = 0; i < count; ++i) {
    window_of(w)->driver->push(FileDropped{std::filesystem::path(paths[i])});
  }
}

void on_focus(GLFWwindow* w, int focused) { window_of(w)->driver->push(FocusChanged{focused != 0}); }

void on_refresh(GLFWwindow* w) {
  window_of(w)->driver->picture_lost();
  window_of(w)->driver->scheduler().repaint_now();
}

void on_framebuffer_size(GLFWwindow* w, int, int) {
  window_of(w)->driver->picture_lost();
  window_of(w)->driver->scheduler().repaint_now();
}

bool on_some_monitor(const WindowGeometry& g) {
  int count = 0;
  GLFWmonitor** monitors = glfwGetMonitors(&count);
  std::vector<WindowGeometry> areas;
  for (int i = 0; i < count; ++i) {
    WindowGeometry area;
    glfwGetMonitorWorkarea(monitors[i], &area.x, &area.y, &area.width, &area.height);
    areas.push_back(area);
  }
  return reachable_on(g, areas);
}

bool software_renderer(std::string_view renderer) {
  return renderer.find("llvmpipe") != std::string_view::npos || renderer.find("softpipe") != std::string_view::npos ||
         renderer.find("Software Rasterizer") != std::string_view::npos;
}

// Under a software OpenGL every pixel drawn is the processor's work, so a frame that changes a
// part of the window draws that part alone. The window then keeps its picture in the back buffer
// and shows it by copying the changed part to the front (GLX_MESA_copy_sub_buffer), never by
// swapping, after which the back buffer's pixels would be undefined. A driver without the copy,
// on a GPU, or with multisampling swaps whole frames as before.
//
// The window's size as the toolkit last heard it can lag the size the OpenGL's back buffer took
// when it was drawn (a resize the toolkit has not read yet): the copy of a rectangle of the old
// size is then refused by the X server as out of range, an error that would otherwise end the
// program. A refused copy shows nothing; the next frame draws and swaps the whole window instead.
class KeptPicture {
 public:
  using CopySubBuffer = void (*)(Display*, GLXDrawable, int, int, int, int);

  KeptPicture(GLFWwindow* window, std::string_view renderer, int multisampling) {
    if (!software_renderer(renderer) || multisampling > 0) return;
    display_ = glfwGetX11Display();
    drawable_ = glfwGetGLXWindow(window);
    if (!display_ || !drawable_ || !has_extension()) return;
    copy_ = reinterpret_cast<CopySubBuffer>(glfwGetProcAddress("glXCopySubBufferMESA"));
    int shm_major = 0, event = 0, error = 0;
    if (copy_ && XQueryExtension(display_, "MIT-SHM", &shm_major, &event, &error)) {
      shm_major_of_handler().store(shm_major);
      // A later window of the same process finds the filter in place already: the handler
      // before it stays the one it hands other errors to.
      const XErrorHandler before = XSetErrorHandler(on_x_error);
      if (before != on_x_error) previous_handler() = before;
    }
  }
  bool on() const { return copy_ != nullptr; }
  // Shows the framebuffer's rectangle (pixels from the bottom-left corner).
  void show(int x, int y, int w, int h) const { copy_(display_, drawable_, x, y, w, h); }
  // Whether the X server refused a copy since this was last asked.
  bool refused() const { return refused_copy().exchange(false); }

  // The error handler's filter: an out-of-range shared-memory image put (the copy's request) is
  // counted and dropped; any other error goes to the handler that was there before.
  static int on_x_error(Display* display, XErrorEvent* e) {
    const int major = shm_major_of_handler().load();
    if (major > 0 && e->request_code == major && e->minor_code == X_ShmPutImage && e->error_code == BadValue) {
      refused_copy().store(true);
      return 0;
    }
    XErrorHandler before = previous_handler();
    return before ? before(display, e) : 0;
  }

 private:
  static std::atomic<bool>& refused_copy() {
    static std::atomic<bool> refused{false};
    return refused;
  }
  static std::atomic<int>& shm_major_of_handler() {
    static std::atomic<int> major{0};
    return major;
  }
  static XErrorHandler& previous_handler() {
    static XErrorHandler before = nullptr;
    return before;
  }

  bool has_extension() const {
    // Asked through GLFW, as the copy is: the program links OpenGL's dispatch, not GLX's.
    using Query = const char* (*)(Display*, int);
    const auto query = reinterpret_cast<Query>(glfwGetProcAddress("glXQueryExtensionsString"));
    const char* all = query ? query(display_, DefaultScreen(display_)) : nullptr;
    const std::string_view list = all ? all : "";
    const std::string_view name = "GLX_MESA_copy_sub_buffer";
    for (std::size_t at = list.find(name); at != std::string_view::npos; at = list.find(name, at + 1)) {
      const std::size_t end = at + name.size();
      if ((at == 0 || list[at - 1] == ' ') && (end == list.size() || list[end] == ' ')) return true;
    }
    return false;
  }

  Display* display_ = nullptr;
  GLXDrawable drawable_ = 0;
  CopySubBuffer copy_ = nullptr;
};

// Narrows every command of a draw data to `part` (points): the renderer then shades only there.
void clip_to(ImDrawData* dd, const PaintRect& part) {
  for (int i = 0; i < dd->CmdListsCount; ++i)
    for (ImDrawCmd& cmd : dd->CmdLists[i]->CmdBuffer) {
      cmd.ClipRect.x = std::max(cmd.ClipRect.x, part.min_x);
      cmd.ClipRect.y = std::max(cmd.ClipRect.y, part.min_y);
      cmd.ClipRect.z = std::min(cmd.ClipRect.z, part.max_x);
      cmd.ClipRect.w = std::min(cmd.ClipRect.w, part.max_y);
    }
}

std::string gl_string(GLenum name) {
  const GLubyte* s = glGetString(name);
  return s ? reinterpret_cast<const char*>(s) : "";
}

// Owns GLFW, the window and the ImGui context for one run, releasing them in order.
// The pointer shapes of cursors.hpp, which the toolkit's platform layer cannot show: while the
// frame asks for one, the layer is told to leave the pointer alone (it would read past its own
// table of shapes) and the shell shows its picture; the layer takes over again with the next
// shape of its own.
class OwnCursors {
 public:
  void follow(GLFWwindow* window, ImGuiIO& io) {
    const ImGuiMouseCursor shape = ImGui::GetMouseCursor();
    if (shape != kCursorGrab && shape != kCursorGrabbing) {
      if (shown_ >= 0) io.ConfigFlags &= ~ImGuiConfigFlags_NoMouseCursorChange;
      shown_ = -1;
      return;
    }
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    if (shape == shown_) return;
    GLFWcursor*& made = made_[shape - kCursorGrab];
    if (!made) {
      CursorPicture p = cursor_picture(shape);
      GLFWimage image{p.width, p.height, p.rgba.data()};
      made = glfwCreateCursor(&image, p.hot_x, p.hot_y);
    }
    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
    glfwSetCursor(window, made);  // none made: the system's arrow
    shown_ = shape;
  }
  void destroy() {
    for (GLFWcursor*& c : made_)
      if (c) glfwDestroyCursor(std::exchange(c, nullptr));
  }

 private:
  GLFWcursor* made_[2] = {nullptr, nullptr};
  int shown_ = -1;
};

struct Session {
  std::shared_ptr<Waker> waker = std::make_shared<Waker>();
  GLFWwindow* window = nullptr;
  ImGuiContext* imgui = nullptr;
  bool glfw_backend = false;
  bool gl_backend = false;
  OwnCursors cursors;

  ~Session() {
    waker->stop();
    cursors.destroy();
    if (imgui) {
      ImGui::SetCurrentContext(imgui);
      if (gl_backend) ImGui_ImplOpenGL3_Shutdown();
      if (glfw_backend) ImGui_ImplGlfw_Shutdown();
      forget_paint_context(imgui);
      forget_gui_memory(imgui);
      ImGui::DestroyContext(imgui);
    }
    if (window) glfwDestroyWindow(window);
    glfwTerminate();
  }
};

}  // namespace

base::Result<void> run(const std::string& app_name, NativeOptions options, AppCreator creator) {
  if (!creator) return base::err("The window was started without an application.");
  glfwSetErrorCallback(on_glfw_error);
  if (!glfwInit()) {
    return base::err(fmt::format("Could not start the windowing system: {}.", last_glfw_error()));
  }
  Session session;

  std::filesystem::path state_dir =
      options.state_dir.value_or(default_state_dir(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")));
  std::filesystem::path state_path = state_dir / kStateFileName;
  ShellState state = load_state(state_path);

  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  glfwWindowHint(GLFW_SAMPLES, std::max(0, options.multisampling));

  Vec2 inner = options.window.inner_size.value_or(Vec2{800.0f, 600.0f});
  int width = std::clamp(static_cast<int>(inner.x), kMinWindowSide, kMaxWindowSide);
  int height = std::clamp(static_cast<int>(inner.y), kMinWindowSide, kMaxWindowSide);
  if (options.persist_window && state.window) {
    width = state.window->width;
    height = state.window->height;
  }
  std::string title = options.window.title.value_or(app_name);
  session.window = glfwCreateWindow(width, height, title.c_str(), nullptr, nullptr);
  if (!session.window) {
    return base::err(fmt::format("Could not open the window with OpenGL 3.3: {}.", last_glfw_error()));
  }
  GLFWwindow* window = session.window;
  if (options.persist_window && state.window && on_some_monitor(*state.window)) {
    glfwSetWindowPos(window, state.window->x, state.window->y);
  }
  // The window's icon, once its first frame is shown.
  auto set_icon = [&, made = false]() mutable {
    if (made || !options.window.icon) return;
    made = true;
    if (const auto icon = options.window.icon();
        icon && icon->width > 0 && icon->height > 0 && icon->rgba.size() == size_t{icon->width} * icon->height * 4) {
      GLFWimage image{static_cast<int>(icon->width), static_cast<int>(icon->height),
                      const_cast<unsigned char*>(icon->rgba.data())};
      glfwSetWindowIcon(window, 1, &image);
    }
  };
  glfwMakeContextCurrent(window);
  glfwSwapInterval(options.vsync ? 1 : 0);

  IMGUI_CHECKVERSION();
  session.imgui = ImGui::CreateContext();
  ImGui::SetCurrentContext(session.imgui);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // the GUI memory lives in our state file
  io.LogFilename = nullptr;
  install_gui_memory(session.imgui);
  // Loaded before the creator, so that what the app keeps there (its theme) is there to build
  // itself with. Only an app that persists the GUI memory ever stored any.
  if (state.gui_memory) {
    ImGui::LoadIniSettingsFromMemory(state.gui_memory->data(), state.gui_memory->size());
  }
  if (auto built = options.fonts ? build_fonts(*io.Fonts, *options.fonts, options.font_size) : base::ok(); !built) {
    base::diag_err("shell", built.error() + " The window uses ImGui's built-in font.");
    io.Fonts->Clear();
    io.Fonts->AddFontDefault();
  }
  if (!ImGui_ImplGlfw_InitForOpenGL(window, /*install_callbacks=*/false)) {
    return base::err("Could not connect the GUI to the window.");
  }
  session.glfw_backend = true;
  install_key_map(io);  // after the backend, which sets GLFW's key codes
  if (!ImGui_ImplOpenGL3_Init(kGlslVersion)) {
    return base::err("Could not set up the OpenGL renderer of the GUI.");
  }
  session.gl_backend = true;

  auto waker = session.waker;
  auto signal = std::make_shared<RepaintSignal>([] { return Clock::now(); }, [waker] { waker->wake(); });
  Instant start = Clock::now();
  FrameDriver driver(session.imgui, signal, start, std::chrono::seconds(30));
  Window win{window, &driver, {}};
  glfwSetWindowUserPointer(window, &win);
  glfwSetCursorPosCallback(window, on_cursor_pos);
  glfwSetCursorEnterCallback(window, on_cursor_enter);
  glfwSetMouseButtonCallback(window, on_mouse_button);
  glfwSetScrollCallback(window, on_scroll);
  glfwSetKeyCallback(window, on_key);
  glfwSetCharCallback(window, on_char);
  glfwSetDropCallback(window, on_drop);
  glfwSetWindowFocusCallback(window, on_focus);
  glfwSetWindowRefreshCallback(window, on_refresh);
  glfwSetFramebufferSizeCallback(window, on_framebuffer_size);

  GpuResources resources;
  set_paint_resources(session.imgui, &resources);
  GpuInfo gpu{&resources, gl_string(GL_VENDOR), gl_string(GL_RENDERER), gl_string(GL_VERSION), kGlslVersion};
  const KeptPicture kept(window, gpu.renderer, options.multisampling);
  // Under a software OpenGL the chrome's windows are kept as pictures while they stay the same.
  LayerCache layers;
  const bool layered = software_renderer(gpu.renderer);
  // The framebuffer's size when the window last showed a frame: the copy to the front reads the
  // window's size from the last swap, so a frame at a new size is swapped whole, and the one
  // after it drawn whole again into the back buffer the swap left undefined.
  int shown_w = 0, shown_h = 0;
  std::optional<Instant> last_drawn;  // when the last frame drawn began

  CreationContext cc;
  cc.imgui = session.imgui;
  cc.repaint = RepaintHandle(signal);
  cc.storage = &state.storage;
  cc.gpu = gpu;
  {
    // The GUI knows the window's size from its creation: what the application opens at start is
    // laid out for it before the first frame measures it again.
    int w = width, h = height;
    glfwGetWindowSize(window, &w, &h);
    io.DisplaySize = ImVec2(static_cast<float>(w), static_cast<float>(h));
  }
  std::unique_ptr<App> app = creator(cc);
  if (!app) return base::err("The application could not be created.");
  driver.scheduler().set_autosave_interval(app->auto_save_interval());

  bool fullscreen = false;
  int windowed[4] = {0, 0, width, height};  // geometry to return to from full screen

  auto save = [&] {
    ImGui::SetCurrentContext(session.imgui);
    if (options.persist_window && !glfwGetWindowAttrib(window, GLFW_ICONIFIED)) {
      WindowGeometry g{windowed[0], windowed[1], windowed[2], windowed[3]};
      if (!fullscreen) {
        glfwGetWindowPos(window, &g.x, &g.y);
        glfwGetWindowSize(window, &g.width, &g.height);
      }
      if (plausible(g)) state.window = g;
    }
    if (app->persist_gui_memory()) {
      size_t size = 0;
      const char* ini = ImGui::SaveIniSettingsToMemory(&size);
      state.gui_memory = std::string(ini, size);
      io.WantSaveIniSettings = false;
    } else {
      state.gui_memory.reset();
    }
    app->save(state.storage);
    if (auto saved = save_state(state_path, state); !saved) {
      base::diag_err("shell", saved.error());
    }
    driver.scheduler().saved(Clock::now());
  };

  QuitSignals quit(session.waker);
  // A close the application holds back keeps the window, and the frames, going.
  const auto closing = [&] {
    if (!glfwWindowShouldClose(window)) return false;
    if (app->may_close()) return true;
    glfwSetWindowShouldClose(window, GLFW_FALSE);
    driver.signal()->request_repaint();
    return false;
  };
  while (!closing()) {
    if (quit.requested()) break;
    Instant now = Clock::now();
    if (!driver.frame_due(now) && !driver.scheduler().save_due(now)) {
      double seconds = std::chrono::duration<double>(driver.wait_time(now)).count();
      glfwWaitEventsTimeout(std::clamp(seconds, 0.0, 3600.0));
    } else {
      glfwPollEvents();
    }
    if (closing() || quit.requested()) break;
    // A copy the X server refused shows nothing (KeptPicture): a frame comes at once, drawn whole
    // and swapped.
    if (kept.refused()) {
      shown_w = shown_h = 0;
      driver.picture_lost();
      driver.signal()->request_repaint();
    }
    now = Clock::now();
    if (driver.scheduler().save_due(now)) save();
    if (!driver.frame_due(now)) continue;

    ImGui::SetCurrentContext(session.imgui);
    ImGui_ImplOpenGL3_NewFrame();  // creates the renderer's objects on the first frame
    // The renderer uploads the atlas from its RGBA copy, which every rebuild of the atlas
    // (build_fonts after a theme change, or ImGui's own AddFont and Build) throws away; an atlas
    // the application put in place of the first one has no texture yet.
    if (!io.Fonts->IsBuilt() || io.Fonts->TexPixelsRGBA32 == nullptr || io.Fonts->TexID == ImTextureID{}) {
      ImGui_ImplOpenGL3_DestroyFontsTexture();
      ImGui_ImplOpenGL3_CreateFontsTexture();
      note_texture_pixels_changed();
      layers.stale();
    }
    ImGui_ImplGlfw_NewFrame();
    // The sizes the toolkit's platform layer has just read from the window.
    const WindowSizes sizes = window_sizes(io);
    const int fb_w = sizes.framebuffer_width, fb_h = sizes.framebuffer_height;
    const int win_w = sizes.width, win_h = sizes.height;
    float ppp = win_w > 0 ? static_cast<float>(fb_w) / static_cast<float>(win_w) : 1.0f;
    FrameOutcome out = driver.run_frame(*app, now, {static_cast<float>(win_w), static_cast<float>(win_h)}, ppp);
    session.cursors.follow(window, io);
    if (out.title && *out.title != title) {
      title = *out.title;
      glfwSetWindowTitle(window, title.c_str());
    }

    // A frame that would draw what the window shows already is not drawn: the pointer moving
    // over a page that nothing follows costs the frame's making only.
    if (out.picture_changed) {
      prepare_paint_callbacks(out.draw_data, resources);
      // Pictures are built only in a frame drawn whole, which draws their windows anyway. A faded
      // window is laid from its picture in any frame and under any renderer, so that it fades as
      // one sheet wherever it runs; a faded one no picture may hold fades shape by shape.
      if (out.draw_data) {
        // A window that changed is kept once it stays the same: a frame a little later, if
        // nothing else asks for one, finds it so and builds its picture while the window rests.
        // Not asked again by that frame itself: what changes even at rest is drawn as it is.
        // A frame that brings new pixels (a page's image arrived) builds none: the user waits
        // for it, and drawing the windows into pictures as well would hold it back.
        const bool unready = layers.substitute(*out.draw_data, io.Fonts->TexID,
                                               !(kept.on() && out.damage) && !out.new_pixels, !layered);
        if (unready && !(last_drawn && now - *last_drawn >= kPictureAfter))
          driver.signal()->request_repaint_after(kPictureAfter);
        last_drawn = now;
        apply_fades(*out.draw_data);
      }
      glViewport(0, 0, fb_w, fb_h);
      auto c = app->clear_color();
      glDisable(GL_SCISSOR_TEST);
      // The part that changed, in pixels from the bottom-left corner; the whole window otherwise.
      int px[4] = {0, 0, fb_w, fb_h};
      if (kept.on() && out.damage && out.draw_data) {
        const PaintRect& d = *out.damage;
        const ImVec2 at = out.draw_data->DisplayPos, s = out.draw_data->FramebufferScale;
        const int x0 = std::clamp(static_cast<int>(std::floor((d.min_x - at.x) * s.x)), 0, fb_w);
        const int x1 = std::clamp(static_cast<int>(std::ceil((d.max_x - at.x) * s.x)), 0, fb_w);
        const int y0 = std::clamp(static_cast<int>(std::floor((d.min_y - at.y) * s.y)), 0, fb_h);
        const int y1 = std::clamp(static_cast<int>(std::ceil((d.max_y - at.y) * s.y)), 0, fb_h);
        px[0] = x0, px[1] = fb_h - y1, px[2] = x1 - x0, px[3] = y1 - y0;
        clip_to(out.draw_data, d);
        glEnable(GL_SCISSOR_TEST);
        glScissor(px[0], px[1], px[2], px[3]);
      }
      if (px[2] > 0 && px[3] > 0) {
        glClearColor(c[0], c[1], c[2], c[3]);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(out.draw_data);
        if (kept.on() && fb_w == shown_w && fb_h == shown_h) {
          kept.show(px[0], px[1], px[2], px[3]);
        } else {
          glfwSwapBuffers(window);
          if (kept.on()) driver.picture_lost();
          shown_w = fb_w, shown_h = fb_h;
          set_icon();
        }
      }
    } else if (layered && out.draw_data) {
      layers.prepare(*out.draw_data, io.Fonts->TexID);
    }

    if (out.fullscreen && *out.fullscreen != fullscreen) {
      fullscreen = *out.fullscreen;
      if (fullscreen) {
        glfwGetWindowPos(window, &windowed[0], &windowed[1]);
        glfwGetWindowSize(window, &windowed[2], &windowed[3]);
        GLFWmonitor* monitor = glfwGetPrimaryMonitor();
        const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
        if (mode) {
          glfwSetWindowMonitor(window, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
        } else {
          fullscreen = false;
        }
      } else {
        glfwSetWindowMonitor(window, nullptr, windowed[0], windowed[1], windowed[2], windowed[3], 0);
      }
      driver.set_fullscreen(fullscreen);
    }
    if (out.focus) glfwFocusWindow(window);
    if (out.close) glfwSetWindowShouldClose(window, GLFW_TRUE);
  }

  if (fullscreen) {
    glfwSetWindowMonitor(window, nullptr, windowed[0], windowed[1], windowed[2], windowed[3], 0);
  }
  save();
  app->on_exit();
  if (quit.requested()) QuitSignals::end_within(kQuitTakenWithin);
  // The application's GPU objects go while the context is still current.
  app.reset();
  layers.clear();
  resources.clear();
  return base::ok();
}

}  // namespace platform::shell
