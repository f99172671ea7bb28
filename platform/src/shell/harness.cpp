/*
 * Runs an App's frames against a real ImGui context with no window or renderer, on a clock that
 * moves only when told to. The constructor prepares the context, fonts, repaint signal and
 * FrameDriver; each run_frame then steps the clock, saves if the autosave is due, lets the driver
 * run the frame and copies what it produced into a FrameResult. The driver, the signal and the
 * harness all take their time from that one clock, so results do not depend on the machine's
 * speed.
 */
#include "platform/src/shell/harness.hpp"

#include <imgui.h>

#include "base/src/diag.hpp"
#include "platform/src/shell/gui_memory.hpp"

namespace platform::shell {

namespace {
// The fake clock starts well away from the clock's epoch so that "start minus something" is
// still a valid time.
constexpr int64_t kStartNs = 1'000'000'000'000;
}  // namespace

Harness::Harness(HarnessOptions options)
    : options_(std::move(options)), clock_ns_(std::make_shared<std::atomic<int64_t>>(kStartNs)) {
  start_ = Instant(std::chrono::nanoseconds(kStartNs));
  IMGUI_CHECKVERSION();
  // Remembered so that creating a second harness leaves the first one's context current; with none
  // before, the new context stays current.
  ImGuiContext* previous = ImGui::GetCurrentContext();
  imgui_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(imgui_);
  ImGuiIO& io = ImGui::GetIO();
  // With null names ImGui touches no ini or log file; settings go through gui_memory_ instead.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.DisplaySize = ImVec2(options_.display_size.x, options_.display_size.y);
  io.DeltaTime = std::chrono::duration<float>(options_.frame_time).count();
  install_key_map(io);
  // Has to precede the loading below: ImGui drops ini sections that have no handler registered.
  install_gui_memory(imgui_);
  record_items(imgui_, recorder_.get());
  if (options_.gui_memory) {
    ImGui::LoadIniSettingsFromMemory(options_.gui_memory->data(), options_.gui_memory->size());
  }
  if (auto built = build_fonts(*io.Fonts, options_.fonts, options_.font_size); !built) {
    // A harness without its fonts would test nothing real; say so loudly, keep ImGui's own font
    // so that tests fail on their assertions rather than crash.
    base::diag_err("shell", "harness fonts: " + built.error());
    io.Fonts->Clear();
    io.Fonts->AddFontDefault();
    io.Fonts->Build();
  }
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
  // No renderer assigns an id to the atlas, so a fixed non-null one is set, and run_frame sets the
  // same one after a rebuild.
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(1)));

  // The lambda captures its own shared pointer rather than the harness, so a signal that outlives
  // the harness still reads a living clock.
  auto clock = clock_ns_;
  signal_ =
      std::make_shared<RepaintSignal>([clock] { return Instant(std::chrono::nanoseconds(clock->load())); }, nullptr);
  driver_ = std::make_unique<FrameDriver>(imgui_, signal_, start_,
                                          options_.auto_save_interval.value_or(std::chrono::seconds(30)));
  ImGui::SetCurrentContext(previous ? previous : imgui_);
}

// The driver goes first because it was built on the context, and whatever is kept per context is
// dropped before the context itself is destroyed. A different current context is left alone.
Harness::~Harness() {
  driver_.reset();
  forget_paint_context(imgui_);
  forget_gui_memory(imgui_);
  if (ImGui::GetCurrentContext() == imgui_) ImGui::SetCurrentContext(nullptr);
  ImGui::DestroyContext(imgui_);
}

// The context is made current first, so the creator can already use ImGui and the GUI memory. A
// creator that returns null gets null passed on, and no app is met.
std::unique_ptr<App> Harness::create(const AppCreator& creator) {
  ImGui::SetCurrentContext(imgui_);
  CreationContext cc;
  cc.imgui = imgui_;
  cc.repaint = RepaintHandle(signal_);
  cc.storage = &storage_;
  auto app = creator(cc);
  if (app) meet(*app);
  return app;
}

void Harness::meet(App& app) {
  // Apps are told apart by address, so repeated frames of one app do not set the interval again.
  // An interval given in the options wins over the app's.
  if (met_ == &app) return;
  met_ = &app;
  if (!options_.auto_save_interval) {
    driver_->scheduler().set_autosave_interval(app.auto_save_interval());
  }
}

Instant Harness::now() const { return Instant(std::chrono::nanoseconds(clock_ns_->load())); }

void Harness::advance(Duration d) {
  clock_ns_->fetch_add(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
}

void Harness::save(App& app) {
  ImGui::SetCurrentContext(imgui_);
  if (app.persist_gui_memory()) {
    size_t size = 0;
    const char* ini = ImGui::SaveIniSettingsToMemory(&size);
    // The text belongs to ImGui, so it is copied. Clearing the flag next tells ImGui that its
    // request to save has been met.
    gui_memory_ = std::string(ini, size);
    ImGui::GetIO().WantSaveIniSettings = false;
  }
  app.save(storage_);
  ++saves_;
  driver_->scheduler().saved(now());
}

FrameResult Harness::run_frame(App& app) {
  meet(app);
  // The first frame runs at the start time, 1000 s on this clock; with the default frame time the
  // second runs at 1000.016667 s.
  if (!first_frame_) advance(options_.frame_time);
  first_frame_ = false;

  FrameResult result;
  Instant t = now();
  if (driver_->scheduler().save_due(t)) {
    save(app);
    result.saved_before = true;
  }
  ImGui::SetCurrentContext(imgui_);
  ImGuiIO& io = ImGui::GetIO();
  if (!io.Fonts->IsBuilt()) {
    // The app rebuilt the fonts: a renderer would upload the atlas again here.
    io.Fonts->Build();
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(1)));
    note_texture_pixels_changed();
  }
  io.DisplaySize = ImVec2(options_.display_size.x, options_.display_size.y);
  io.DeltaTime = std::chrono::duration<float>(options_.frame_time).count();

  // The app sees the dropped files through its Frame; keep a copy for the test.
  struct Spy : App {
    // Only the two calls that the driver's frame needs are forwarded; saving and the autosave
    // interval use the app itself. The dropped files are copied before the inner update runs.
    App& inner;
    std::vector<FileDropped>* dropped;
    Spy(App& a, std::vector<FileDropped>* d) : inner(a), dropped(d) {}
    void update(Frame& f) override {
      dropped->assign(f.dropped_files().begin(), f.dropped_files().end());
      inner.update(f);
    }
    void raw_input_hook(ImGuiContext* c, RawInput& in) override { inner.raw_input_hook(c, in); }
  } spy(app, &result.dropped);

  // Emptied right before the frame, so the items taken afterwards belong to this frame alone.
  recorder_->clear();
  FrameOutcome out = driver_->run_frame(spy, t, options_.display_size, 1.0f);
  result.items = recorder_->take();
  last_items_ = result.items;
  result.title = std::move(out.title);
  result.input_left_over = out.input_left_over;
  result.drawn = out.picture_changed;
  result.damage = out.damage;
  result.close_requested = out.close;
  result.focus_requested = out.focus;
  result.fullscreen_requested = out.fullscreen;
  // Full screen is granted at once, but after the frame, so the app sees the new state from its
  // next frame on.
  if (out.fullscreen) driver_->set_fullscreen(*out.fullscreen);
  result.paint_callbacks = paint_callbacks(out.draw_data);
  // Without valid draw data the counts keep their zeros.
  if (ImDrawData* dd = out.draw_data; dd && dd->Valid) {
    result.draw_lists = dd->CmdListsCount;
    result.vertices = dd->TotalVtxCount;
    result.indices = dd->TotalIdxCount;
    for (int i = 0; i < dd->CmdListsCount; ++i) {
      const ImDrawList* list = dd->CmdLists[i];
      for (const ImDrawCmd& cmd : list->CmdBuffer) {
        ++result.commands;
        // ImDrawCallback_ResetRenderState is a marker for renderers and not a function to call, so
        // it counts as a command but not as a callback.
        if (cmd.UserCallback && cmd.UserCallback != ImDrawCallback_ResetRenderState) {
          ++result.callbacks;
        }
      }
    }
  }
  auto& sched = driver_->scheduler();
  result.repaint_requested = sched.repaint_requested();
  // The deadline is a point in time; subtracting the frame's time turns one at t + 500 ms into 500
  // ms.
  if (auto due = sched.repaint_deadline()) result.repaint_after = *due - t;
  result.wants_keyboard = io.WantCaptureKeyboard;
  result.wants_mouse = io.WantCaptureMouse;
  result.wants_text_input = io.WantTextInput;
  return result;
}

}  // namespace platform::shell
