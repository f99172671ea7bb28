#include "client/src/practice/hands_free.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "client/src/board/board_state.hpp"
#include "client/src/hands_free/camera.hpp"
#include "client/src/history/history.hpp"

namespace client::practice::hands_free {

namespace hf = ::client::hands_free;

void seed(hf::HandsFree& h, const shared::gesture::GestureConfig& config) {
  h.hub().with_state([&](hf::hub::HubState& s) { s.engine.set_config(config); });
  h.set_camera_factory(hf::camera::webcam);
}

void frame(hf::HandsFree& h, const Deps& d, platform::shell::Frame& f, bool board_shown) {
  history::HistoryManager* settings = d->history();
  if (!settings || !d.board) return;
  model::HandsFreePrefs& prefs = settings->config.hands_free;
  // The head tracker runs while the metronome's head tempo or its preferences page wants it.
  bool head_wanted = false;
  h.hub().with_state([&](hf::hub::HubState& s) {
    if (!(s.engine.config() == prefs.config)) s.engine.set_config(prefs.config);
    s.engine_enabled = prefs.enabled;
    head_wanted = s.head.state != hf::hub::HeadState::Off;
  });
  // After a failure, a camera wanted only for the head waits until that want went off and on.
  if (!head_wanted) h.held_back = false;
  if (board_shown) {
    // A page the board has drawn (its texture holds a page image), not merely the white
    // placeholders of pages still on their way: a document that never shows a page never starts
    // the camera.
    const std::vector<canvas::PageTexture>& textures = d.board->pages.textures;
    const bool drawn = std::any_of(textures.begin(), textures.end(),
                                   [](const canvas::PageTexture& t) { return !t.placeholder; });
    h.sync_camera(drawn && (prefs.enabled || (head_wanted && !h.held_back)),
                  d->repaint());
  } else {
    h.stop_camera();
    d->close_preferences();
  }
  if (const std::optional<std::string> failure = h.hub().take_failure()) {
    prefs.enabled = false;
    settings->save();
    h.stop_camera();
    h.held_back = true;
    h.failure = "Hands-free page turning is off. " + *failure;
    // With the preferences open the sentence stands on their page, beside the camera's settings,
    // rather than in a notice drawn over their controls.
    if (!d->preferences_open()) board::show_toast(*d.board, *h.failure);
  } else if (h.camera_running()) {
    h.failure.reset();
  }
  if (const auto& notice = h.notice()) {
    if (f.time() - notice->at > 0.5)
      h.clear_notice();
    else
      f.request_repaint();
  }
  if (d->preferences_open() && h.camera_running()) f.request_repaint_after(std::chrono::milliseconds(100));
}

std::optional<float> steer(hf::HandsFree& h, double now_s, std::span<const float> page_tops, float visible_top,
                           float offset, float viewport_height, float content_height) {
  const hf::viewport::BoardGeometry g =
      hf::viewport::BoardGeometry::from_page_tops(page_tops, visible_top, offset, viewport_height, content_height);
  // The gestures the hub executed since the board last took them: the scroll driver eases the
  // board to the newest one's target, a page's top for a page turn or a share of the window for a
  // scroll.
  const std::vector<shared::gesture::ExecutedScroll> commands = h.hub().take_commands();
  return h.scroll().step(g, commands, now_s);
}

std::optional<shared::gesture::GestureReadings> readings(const hf::HandsFree& h) {
  if (!h.camera_running()) return std::nullopt;
  return h.hub().with_state([](const hf::hub::HubState& s) { return s.engine.readings(); });
}

std::optional<float> head_tilt(const hf::HandsFree& h) {
  if (!h.camera_running()) return std::nullopt;
  return h.hub().with_state([](const hf::hub::HubState& s) -> std::optional<float> {
    if (s.head.state != hf::hub::HeadState::Tracking) return std::nullopt;
    return s.head.last_delta;
  });
}

}  // namespace client::practice::hands_free
