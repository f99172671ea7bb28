#pragma once
// What the window shell asks of the application, and what it offers the application in return.
// Both the real window (shell.hpp) and the headless harness (harness.hpp) drive an App through
// this interface, in the same order.
#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "platform/src/shell/input.hpp"

struct ImGuiContext;

namespace platform::shell {

using Clock = std::chrono::steady_clock;
using Instant = Clock::time_point;
using Duration = Clock::duration;

// A small key-value store kept in the shell's state file next to the window geometry and the GUI
// toolkit's memory. Handed to App::save.
class Storage {
 public:
  std::optional<std::string> get(const std::string& key) const;
  void set(const std::string& key, std::string value);
  void remove(const std::string& key);
  const std::map<std::string, std::string>& entries() const { return entries_; }

 private:
  std::map<std::string, std::string> entries_;
};

// Repaint requests, shared by the frame and every RepaintHandle. Thread-safe.
class RepaintSignal {
 public:
  // `now` tells the time (the harness passes its fake clock); `wake` interrupts the event loop's
  // wait and must be callable from any thread.
  RepaintSignal(std::function<Instant()> now, std::function<void()> wake);

  void request_repaint();
  void request_repaint_after(Duration delay);
  Instant now() const { return now_(); }

  // Taken by the loop at the start of a frame: was an immediate repaint asked for, and the
  // earliest deadline asked for, both cleared by taking them.
  struct Pending {
    bool now = false;
    std::optional<Instant> due;
  };
  Pending take();
  Pending peek() const;

 private:
  std::function<Instant()> now_;
  std::function<void()> wake_;
  mutable std::mutex mutex_;
  Pending pending_;
};

// A copyable handle that worker threads keep to ask the window for a new frame.
class RepaintHandle {
 public:
  RepaintHandle() = default;
  explicit RepaintHandle(std::shared_ptr<RepaintSignal> signal) : signal_(std::move(signal)) {}
  // Asks for a frame as soon as possible; wakes the event loop. Any thread.
  void request_repaint() const;
  // Asks for a frame at the latest `ms` milliseconds from now. Any thread.
  void request_repaint_after(std::chrono::milliseconds ms) const;
  // The clock the frames are stamped with (the system's when there is no signal): what is
  // stamped before the first frame compares with the frames' times.
  Instant now() const;
  explicit operator bool() const { return signal_ != nullptr; }

 private:
  std::shared_ptr<RepaintSignal> signal_;
};

// What one frame decided, collected by the Frame while the application runs.
struct FrameRequests {
  std::optional<std::string> title;  // the last title set during the frame
  bool close = false;                // the window should close after this frame
  bool focus = false;                // bring the window to the front and give it the focus
  std::optional<bool> fullscreen;    // enter (true) or leave (false) full screen
  bool is_fullscreen = false;        // given to the frame: the window's state as it starts
};

// The frame context handed to App::update.
class Frame {
 public:
  Frame(ImGuiContext* imgui, std::shared_ptr<RepaintSignal> signal, Instant start, Instant now,
        std::span<const FileDropped> dropped, FrameRequests& requests, std::span<const Vec2> pointer_trail = {})
      : imgui_(imgui),
        signal_(std::move(signal)),
        start_(start),
        now_(now),
        dropped_(dropped),
        pointer_trail_(pointer_trail),
        requests_(requests) {}

  // The GUI context this frame draws into (already current).
  ImGuiContext* imgui() const { return imgui_; }
  // Replaces the window title (taken at the end of the frame; the last call wins).
  void set_title(std::string title) { requests_.title = std::move(title); }
  // Asks the window to close after this frame (the final save and App::on_exit follow).
  void close_window() { requests_.close = true; }
  // Brings the window to the front with the keyboard focus (after this frame).
  void focus_window() { requests_.focus = true; }
  // Enters or leaves full screen after this frame.
  void set_fullscreen(bool on) { requests_.fullscreen = on; }
  bool fullscreen() const { return requests_.fullscreen.value_or(requests_.is_fullscreen); }
  void request_repaint() const { signal_->request_repaint(); }
  void request_repaint_after(std::chrono::milliseconds ms) const { signal_->request_repaint_after(ms); }
  RepaintHandle repaint_handle() const { return RepaintHandle(signal_); }
  // The time of this frame, and in seconds since the shell started.
  Instant now() const { return now_; }
  double time() const { return std::chrono::duration<double>(now_ - start_).count(); }
  // Items dropped on the window since the previous frame.
  std::span<const FileDropped> dropped_files() const { return dropped_; }
  // Every position the window system reported the pointer at since the previous frame, in order;
  // the last is where the GUI toolkit sees it.
  std::span<const Vec2> pointer_trail() const { return pointer_trail_; }

 private:
  ImGuiContext* imgui_;
  std::shared_ptr<RepaintSignal> signal_;
  Instant start_;
  Instant now_;
  std::span<const FileDropped> dropped_;
  std::span<const Vec2> pointer_trail_;
  FrameRequests& requests_;
};

// The application interface, in the order the shell calls it.
class App {
 public:
  virtual ~App() = default;
  // Draws one frame.
  virtual void update(Frame& frame) = 0;
  // Every auto_save_interval() and once when the window closes, after the shell has put the
  // window geometry and the GUI memory into `storage`.
  virtual void save(Storage& storage) { (void)storage; }
  // Asked when the window is about to close (the close button, or a frame's close_window): false
  // keeps it open, for the application to ask the user something first.
  virtual bool may_close() { return true; }
  // Once, after the final save.
  virtual void on_exit() {}
  virtual Duration auto_save_interval() const { return std::chrono::seconds(30); }
  // RGBA in 0..1: what the window is cleared with before the GUI is drawn.
  virtual std::array<float, 4> clear_color() const { return {0.0f, 0.0f, 0.0f, 1.0f}; }
  // Whether the GUI toolkit's memory (window places, collapsed states) is kept between runs.
  virtual bool persist_gui_memory() const { return true; }
  // Sees (and may change) the raw events of the coming frame before the GUI toolkit does.
  virtual void raw_input_hook(ImGuiContext* imgui, RawInput& input) {
    (void)imgui;
    (void)input;
  }
};

// What the OpenGL renderer reports once the window exists.
class GpuResources;

struct GpuInfo {
  GpuResources* resources = nullptr;  // lives as long as the window; see paint_callback.hpp
  std::string vendor;
  std::string renderer;
  std::string version;       // GL_VERSION
  std::string glsl_version;  // the "#version" line the shell's shaders use
};

// Handed once to the creator callback.
struct CreationContext {
  ImGuiContext* imgui = nullptr;
  RepaintHandle repaint;
  const Storage* storage = nullptr;  // what the previous run stored (App::save)
  std::optional<GpuInfo> gpu;        // absent in the headless harness
};

using AppCreator = std::function<std::unique_ptr<App>(CreationContext&)>;

}  // namespace platform::shell
