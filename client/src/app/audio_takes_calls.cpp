/*
 * Lets recorded sound read and steer the application without knowing its type. A host object holds
 * the application by reference and answers each question from its state at that moment, and deps()
 * bundles that host with the board and a drawing callback. The free functions and the two render
 * methods pass this bundle to the practice module together with the application's own
 * recorded-sound state, mostly building it anew for the call, so nothing is cached here. The host
 * and the callback must not outlive the application. The last two functions settle under which
 * name and in which role takes are handled.
 */
#include "client/src/app/audio_takes_calls.hpp"

#include <utility>
#include <variant>

#include "client/src/app/app.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/app/overlays_calls.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/practice/audio_echo.hpp"
#include "client/src/practice/audio_step_state.hpp"
#include "client/src/sync/room_people.hpp"

namespace client::app {

namespace audio_takes {

namespace pa = practice::audio_takes;

namespace {

// The application as recorded sound sees it.
class AppAudioTakes final : public pa::Host {
 public:
  explicit AppAudioTakes(PdfViewerApp& app) : app_(app) {}
  tools::PinState* pins() const override {
    // Points into the board's own tools, so the pointer is good only while they live; it is null
    // before a board or its tools exist.
    return app_.board && app_.board->tools ? &app_.board->tools->page.pins : nullptr;
  }
  sidecar::SidecarState* written() const override {
    return app_.board && app_.board->tools ? app_.board->tools->written.get() : nullptr;
  }
  platform::crdt::Doc* document() const override { return app_.annotations ? app_.annotations->doc.get() : nullptr; }
  history::HistoryManager* history() const override { return app_.history.get(); }
  bool synthetic() const override { return app_.audio_output_mode == 1; }
  tools::ToolType current_tool() const override { return app_.chrome->current_tool; }
  // Const here covers the host alone: the reference it holds still lets it change the
  // application's tool.
  void pick_tool(tools::ToolType tool) const override { app_.chrome->current_tool = tool; }
  std::string user() const override { return audio_echo::user(app_); }
  ::shared::audio_echo::TakeRole role() const override { return audio_echo::role(app_); }
  bool locked() const override {
    // A room counts only while the application is in room mode, so a room object outside that mode
    // locks nothing. The open timeline locks takes in every mode, solo included.
    const bool read_only = std::holds_alternative<mode::Room>(app_.mode) && app_.room && sync::read_only(*app_.room);
    return read_only || (app_.chrome && app_.chrome->timeline_open);
  }
  std::string author() const override { return app_.local_user(); }
  bool hand_pen_back(std::optional<tools::SelectedItem> placed) const override {
    return overlays::hand_pen_back(app_, tools::ToolType::Audio, std::move(placed));
  }
  bool commit_active_audio() const override { return app_.commit_active_audio(); }
  void render_audio_windows(platform::shell::Frame& f) const override {
    // The windows draw after the frame prologue, which made the frame's context; a frame without
    // one (a step run outside the frame) keeps what the windows raise to itself.
    if (app_.board && app_.board->frame) {
      app_.render_audio_windows(f, *app_.board->frame);
    } else {
      frame::FrameCtx none;
      app_.render_audio_windows(f, none);
    }
  }
  void render_audio_inspector(platform::shell::Frame& f) const override { app_.render_audio_inspector(f); }

 private:
  PdfViewerApp& app_;
};

}  // namespace

// The board pointer may be null. The callback keeps a reference to the application, as the host
// does, so the bundle is for use within a call and not for keeping past the application's life.
pa::Deps deps(PdfViewerApp& app) {
  return {.board = app.board.get(),
          .modal_rule = [&app](ImGuiWindow* layout) { app.modal_rule(layout); },
          .host = std::make_shared<const AppAudioTakes>(app)};
}

bool recording(const PdfViewerApp& app) { return pa::recording(*app.audio_takes); }

audio::AudioBackend backend_of(const PdfViewerApp& app) {
  // Reads the same byte that the host's synthetic() compares with 1, so the two answers change
  // together.
  return audio::backend_from_byte(app.audio_output_mode);
}

void arm_page_tools(PdfViewerApp& app, tools::PageToolInput& in, tools::InkTarget& ink, tools::PinTarget& pins) {
  pa::arm_page_tools(*app.audio_takes, deps(app), in, ink, pins);
}

base::Result<void> start_recording(PdfViewerApp& app) { return pa::start_recording(*app.audio_takes, deps(app)); }

base::Result<void> play_pin(PdfViewerApp& app, std::string_view pin_id, std::vector<std::uint8_t> clip,
                            std::string label) {
  return pa::play_pin(*app.audio_takes, deps(app), pin_id, std::move(clip), std::move(label));
}

}  // namespace audio_takes

void PdfViewerApp::render_audio_windows(platform::shell::Frame& f, frame::FrameCtx& ctx) {
  practice::audio_takes::render_audio_windows(*audio_takes, audio_takes::deps(*this), f, ctx);
}

void PdfViewerApp::render_audio_inspector(platform::shell::Frame& f) {
  ::client::practice::audio_echo::render_audio_inspector(*audio_takes, audio_takes::deps(*this), f);
}

namespace audio_echo {

std::string user(const PdfViewerApp& app) { return rooms::comment_viewer(app).identity(); }

echo::TakeRole role(const PdfViewerApp& app) {
  // Anything but room mode is solo. Within a room the hosted flag alone decides, so a person who
  // hosts is Host and one who joined is Guest.
  const auto* r = std::get_if<mode::Room>(&app.mode);
  if (!r) return echo::TakeRole::Solo;
  return r->hosted ? echo::TakeRole::Host : echo::TakeRole::Guest;
}

}  // namespace audio_echo
}  // namespace client::app
