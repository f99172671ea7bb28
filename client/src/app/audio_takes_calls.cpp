#include "client/src/app/audio_takes_calls.hpp"

#include <utility>
#include <variant>

#include "client/src/app/app.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/app/overlays_calls.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/practice/audio_step_state.hpp"
#include "client/src/sync/room_people.hpp"

namespace client::app {

namespace audio_takes {

namespace pa = practice::audio_takes;

pa::Deps deps(PdfViewerApp& app) {
  return {.board = app.board.get(),
          .pins = [&app]() -> tools::PinState* {
            return app.board && app.board->tools ? &app.board->tools->page.pins : nullptr;
          },
          .written = [&app]() -> sidecar::SidecarState* {
            return app.board && app.board->tools ? app.board->tools->written.get() : nullptr;
          },
          .document = [&app]() -> platform::crdt::Doc* {
            return app.annotations ? app.annotations->doc.get() : nullptr;
          },
          .history = [&app] { return app.history.get(); },
          .synthetic = [&app] { return app.headless_audio; },
          .current_tool = [&app] { return app.chrome->current_tool; },
          .pick_tool = [&app](tools::ToolType tool) { app.chrome->current_tool = tool; },
          .user = [&app] { return audio_echo::user(app); },
          .role = [&app] { return audio_echo::role(app); },
          .locked =
              [&app] {
                const bool read_only =
                    std::holds_alternative<mode::Room>(app.mode) && app.room && sync::read_only(*app.room);
                return read_only || (app.chrome && app.chrome->timeline_open);
              },
          .author = [&app] { return app.local_participant_name(); },
          .hand_pen_back = [&app](std::optional<tools::SelectedItem> placed) {
            return overlays::hand_pen_back(app, tools::ToolType::Audio, std::move(placed));
          }};
}

bool recording(const PdfViewerApp& app) { return pa::recording(*app.audio_takes); }

audio::AudioBackend backend_of(const PdfViewerApp& app) {
  return app.headless_audio ? audio::AudioBackend::Synthetic : audio::AudioBackend::Device;
}

void arm_page_tools(PdfViewerApp& app, tools::PageToolInput& in, tools::InkTarget& ink, tools::PinTarget& pins) {
  pa::arm_page_tools(*app.audio_takes, deps(app), in, ink, pins);
}

base::Result<void> start_recording(PdfViewerApp& app) { return pa::start_recording(*app.audio_takes, deps(app)); }

base::Result<void> play_clip(PdfViewerApp& app, std::vector<std::uint8_t> clip, std::string label) {
  return pa::play_clip(*app.audio_takes, deps(app), std::move(clip), std::move(label));
}

}  // namespace audio_takes

namespace audio_echo {

std::string user(const PdfViewerApp& app) { return rooms::comment_viewer(app).identity(); }

echo::TakeRole role(const PdfViewerApp& app) {
  const auto* r = std::get_if<mode::Room>(&app.mode);
  if (!r) return echo::TakeRole::Solo;
  return r->hosted ? echo::TakeRole::Host : echo::TakeRole::Guest;
}

}  // namespace audio_echo
}  // namespace client::app
