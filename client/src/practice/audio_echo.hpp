#pragma once
// Takes on audio pins in the application: reading pins and takes from the room document, recording
// a take under the three-takes rule, playing a pin's recording or a take, a reviewer's note, and
// deleting takes. Who the user is follows the comments' rule: the signed-in account's name, the
// settings' name only when signed out, so renaming oneself gains no rights over takes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/model/stamps.hpp"
#include "client/src/modal_router/audio_inspector.hpp"
#include "shared/src/audio_echo/audio_echo.hpp"

namespace platform::shell {
class Frame;
}
namespace client::practice::audio_takes {
struct AudioTakesState;
struct Deps;
}  // namespace client::practice::audio_takes

namespace client::practice::audio_echo {

using audio_takes::AudioTakesState;
using audio_takes::Deps;

namespace echo = ::shared::audio_echo;
using modal_router::EchoTrack;

// The local time zone's offset from UTC now, in whole minutes.
std::int32_t utc_offset_minutes();

std::optional<model::AudioData> audio_pin(const Deps& d, std::string_view pin_id);
std::optional<echo::EchoTake> echo_take(const Deps& d, std::string_view take_id);
std::vector<echo::EchoTakeView> echo_takes(const Deps& d, std::string_view pin_id);
echo::TakePlan take_plan(const Deps& d, std::string_view pin_id);
bool can_record_take_on(const Deps& d, std::string_view pin_id);

// The actions; the writers return whether the room document changed.
bool start_take_recording(AudioTakesState& s, const Deps& d, std::string_view pin_id);
// Stores the recording running for a take; a take that cannot be kept says why in a toast.
bool commit_active_take(AudioTakesState& s, const Deps& d);
bool play_echo_track(AudioTakesState& s, const Deps& d, const EchoTrack& track);
// `reviewed`: 0 no, 1 yes, 2 as stored. A given feedback text replaces the stored one (a blank
// text clears it).
bool set_take_note(const Deps& d, std::string_view take_id, const std::optional<std::string>& feedback,
                   std::uint8_t reviewed);
bool delete_echo_take(AudioTakesState& s, const Deps& d, std::string_view take_id);

// Opens the inspector on a pin afresh (a tap on the pin): notes typed and not saved, on this pin
// or another, go with the inspector they were typed in.
void open_inspector(AudioTakesState& s, std::string_view pin_id);
// What the inspector of `pin` shows this frame, read before its window: the pin's byline, its
// takes as this user sees them, what the record row offers and the player's progress.
modal_router::InspectorView inspector_view(const AudioTakesState& s, const Deps& d, const model::AudioData& pin);
// The inspector in the audio step, between the recording and the playback windows.
void render_audio_inspector(AudioTakesState& s, const Deps& d, platform::shell::Frame& f);

}  // namespace client::practice::audio_echo
