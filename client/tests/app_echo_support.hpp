#pragma once
// The takes on audio pins over the application object, as the tests reach them: each call gathers
// what the takes read of the application, as the program's inspector does in its own step.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/app/app.hpp"
#include "client/src/app/audio_takes_calls.hpp"
#include "client/src/practice/audio_echo.hpp"
#include "client/src/practice/audio_step_state.hpp"

namespace client::app::echo_testing {

namespace pe = practice::audio_echo;
using pe::EchoTrack;
using audio_echo::user;

inline std::optional<model::AudioData> audio_pin(PdfViewerApp& app, std::string_view pin_id) {
  return pe::audio_pin(audio_takes::deps(app), pin_id);
}
inline bool can_record_take_on(PdfViewerApp& app, std::string_view pin_id) {
  return pe::can_record_take_on(audio_takes::deps(app), pin_id);
}
inline std::vector<::shared::audio_echo::EchoTakeView> echo_takes(PdfViewerApp& app, std::string_view pin_id) {
  return pe::echo_takes(audio_takes::deps(app), pin_id);
}
inline ::shared::audio_echo::TakePlan take_plan(PdfViewerApp& app, std::string_view pin_id) {
  return pe::take_plan(audio_takes::deps(app), pin_id);
}
inline bool start_take_recording(PdfViewerApp& app, std::string_view pin_id) {
  return pe::start_take_recording(*app.audio_takes, audio_takes::deps(app), pin_id);
}
inline bool commit_active_take(PdfViewerApp& app) { return pe::commit_active_take(*app.audio_takes, audio_takes::deps(app)); }
inline bool play_echo_track(PdfViewerApp& app, const EchoTrack& track) {
  return pe::play_echo_track(*app.audio_takes, audio_takes::deps(app), track);
}
inline bool set_take_note(PdfViewerApp& app, std::string_view take_id, const std::optional<std::string>& feedback,
                          std::uint8_t reviewed) {
  return pe::set_take_note(audio_takes::deps(app), take_id, feedback, reviewed);
}

}  // namespace client::app::echo_testing
