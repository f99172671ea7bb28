#pragma once
// A headless frame harness for tests: a real ImGui context with the fonts built and no renderer,
// a fixed display size and frame time, a fake clock, scripted input, and one call that runs one
// frame of an application through the same interface and the same frame code as the window.
//
//   platform::shell::Harness h;
//   MyApp app;
//   h.click({100, 40});
//   auto r = h.run_frame(app);          // r.vertices, r.title, r.repaint_after, ...
//   h.advance(std::chrono::seconds(30)); // the next frame first runs App::save
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/src/shell/app.hpp"
#include "platform/src/shell/fonts.hpp"
#include "platform/src/shell/frame_driver.hpp"
#include "platform/src/shell/item_hooks.hpp"
#include "platform/src/shell/paint_callback.hpp"

namespace platform::shell {

struct HarnessOptions {
  Vec2 display_size{800.0f, 600.0f};
  Duration frame_time = std::chrono::microseconds(16667);  // the clock's step per frame
  FontDefinitions fonts = FontDefinitions::defaults();
  float font_size = 15.0f;
  // The GUI memory of an earlier run (Harness::gui_memory), loaded before anything else, as the
  // window loads it from its state file.
  std::optional<std::string> gui_memory;
  // Taken from the app when the harness first meets it (App::auto_save_interval) unless set.
  std::optional<Duration> auto_save_interval;
};

// What one frame drew and decided.
struct FrameResult {
  int draw_lists = 0;
  int vertices = 0;
  int indices = 0;
  int commands = 0;                       // draw commands, callbacks included
  int callbacks = 0;                      // user paint callbacks among them
  std::optional<std::string> title;       // set during this frame
  bool repaint_requested = false;         // an immediate repaint is pending after the frame
  std::optional<Duration> repaint_after;  // the earliest pending repaint-after, from frame time
  bool saved_before = false;              // App::save ran (autosave) just before this frame
  bool wants_keyboard = false;            // ImGui's io.WantCaptureKeyboard after the frame
  bool wants_mouse = false;
  bool wants_text_input = false;
  bool input_left_over = false;      // scripted input continues in the next frame
  bool drawn = false;                // a window would draw it: it shows something other than the last drawn
  std::optional<PaintRect> damage;   // drawn: the part of the window it changes, when not most of it
  std::vector<FileDropped> dropped;  // what the app was handed as dropped this frame
  bool close_requested = false;
  bool focus_requested = false;
  std::optional<bool> fullscreen_requested;
  std::vector<std::shared_ptr<PaintCallback>> paint_callbacks;  // in draw order
  std::vector<DrawnItem> items;                                 // every widget laid out, in layout order

  // The first widget whose visible label is `label` (or, when none, whose full label is), or
  // null. Defined in platform/testing, with the scripted input.
  const DrawnItem* find(std::string_view label) const;
};

class Harness {
 public:
  explicit Harness(HarnessOptions options = {});
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  ImGuiContext* imgui() const { return imgui_; }
  // The window resized: the frames from the next one on have this size.
  void resize(Vec2 display_size) { options_.display_size = display_size; }
  // Builds an application with a creator, handing it the creation context (no GPU).
  std::unique_ptr<App> create(const AppCreator& creator);

  // Runs one frame of `app` after advancing the clock by the frame time (the first frame runs at
  // the start time). Runs App::save first when the autosave is due.
  FrameResult run_frame(App& app);
  // Runs one frame whose whole content is `draw(frame)` (a widget or a panel under test) and
  // returns the frame's result with what `draw` returned:
  //   auto [frame, clicked] = h.run_ui([&](Frame&) { return ImGui::Button("Open"); });
  template <class Draw>
  auto run_ui(Draw&& draw);
  // Runs frames until the scripted input is used up (at most `max_frames`); the last result.
  FrameResult run_frames_until_idle(App& app, int max_frames = 16);
  // What the window does at close: the final App::save, then App::on_exit.
  void close(App& app);

  // The fake clock.
  Instant now() const;
  void advance(Duration d);
  // Whether the real loop would run a frame now (input, repaint request, due repaint-after), and
  // how long it would sleep.
  bool frame_due();
  Duration wait_time();

  // Scripted input, queued for the next frame (a press and release of one button or key are
  // spread over frames as the window does). Defined in platform/testing (tessaline_platform_testing),
  // which only tests and benchmarks link.
  void push(Event event);
  void move_pointer(Vec2 pos);
  void press(MouseButton button = MouseButton::Primary, Modifiers mods = {});
  void release(MouseButton button = MouseButton::Primary, Modifiers mods = {});
  void click(Vec2 pos, MouseButton button = MouseButton::Primary, Modifiers mods = {});
  // Clicks the centre of the widget labelled `label` in the last frame; false when the last
  // frame had no such widget (nothing is queued then).
  bool click_item(std::string_view label, MouseButton button = MouseButton::Primary);
  // The widgets of the last frame.
  const std::vector<DrawnItem>& last_items() const { return last_items_; }
  void drag(Vec2 from, Vec2 to, MouseButton button = MouseButton::Primary);
  void scroll(Vec2 delta, Modifiers mods = {});
  void key(Key key, bool pressed, Modifiers mods = {});
  void tap_key(Key key, Modifiers mods = {});  // press and release
  void text(std::string text);
  void ime_commit(std::string text);  // start, preedit, commit, as an input method sends them
  void drop_file(std::filesystem::path path);
  void focus(bool focused);

  // What the saves wrote so far: the app's Storage entries, and the GUI memory the shell keeps
  // (when the app persists it).
  const Storage& storage() const { return storage_; }
  const std::optional<std::string>& gui_memory() const { return gui_memory_; }
  int saves() const { return saves_; }
  RepaintHandle repaint_handle() const;
  Vec2 pointer() const;

 private:
  void save(App& app);
  void meet(App& app);

  HarnessOptions options_;
  ImGuiContext* imgui_ = nullptr;
  std::shared_ptr<std::atomic<int64_t>> clock_ns_;
  std::shared_ptr<RepaintSignal> signal_;
  std::unique_ptr<FrameDriver> driver_;
  Instant start_;
  bool first_frame_ = true;
  Storage storage_;
  int saves_ = 0;
  Vec2 last_pointer_{};
  std::optional<std::string> gui_memory_;
  std::unique_ptr<ItemRecorder> recorder_ = std::make_unique<ItemRecorder>();
  std::vector<DrawnItem> last_items_;
  const App* met_ = nullptr;
};

namespace detail {
template <class Draw>
struct DrawApp : App {
  Draw& draw;
  explicit DrawApp(Draw& d) : draw(d) {}
  void update(Frame& frame) override { draw(frame); }
};
}  // namespace detail

template <class Draw>
auto Harness::run_ui(Draw&& draw) {
  using Value = decltype(draw(std::declval<Frame&>()));
  if constexpr (std::is_void_v<Value>) {
    detail::DrawApp app(draw);
    return run_frame(app);
  } else {
    std::optional<Value> value;
    auto capture = [&](Frame& f) { value = draw(f); };
    detail::DrawApp app(capture);
    FrameResult frame = run_frame(app);
    return std::pair<FrameResult, Value>(std::move(frame), std::move(*value));
  }
}

}  // namespace platform::shell
