// libFuzzer entry: the JSON texts room messages carry (an audition's state and its note taps, a
// chord audition, a metronome's pulse training). The first byte picks the reader; the rest is the
// text. Whatever the text, reading must not crash or hang; a text that reads must write a text
// that reads back as the same value, so that a receiver relaying it sends what it was sent.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shared/src/audition_room/audition_room.hpp"
#include "shared/src/chord_symbol/room.hpp"
#include "shared/src/metronome_pulse/pulse_rules.hpp"

namespace ar = shared::audition_room;
namespace cs = shared::chord_symbol;
namespace mp = shared::metronome_pulse;

namespace {

template <typename T>
void round_trip(std::string_view text) {
  auto read = T::from_json(text);
  if (!read) return;
  const std::string written = read->to_json();
  auto again = T::from_json(written);
  if (!again || again->to_json() != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 4) {
    case 0: {
      round_trip<ar::RoomAuditionState>(text);
      // The network thread's reading: bounded, and under the message's sender.
      auto state = ar::read_peer_state(text, "peer");
      if (state && (state->sender != "peer" || !ar::within_bounds(*state))) std::abort();
      break;
    }
    case 1:
      round_trip<ar::RoomAuditionNoteTap>(text);
      break;
    case 2: {
      round_trip<cs::room::RoomChordAudition>(text);
      if (auto message = cs::room::room_audition_message("ROOM01", text))
        if (!cs::room::RoomChordAudition::from_json(message->chord_json)) std::abort();
      break;
    }
    default: {
      // Any text gives a setting in range, and that setting survives its own text.
      const auto pulse = mp::pulse_from_json(text);
      const std::string written = mp::pulse_to_json(pulse);
      if (mp::pulse_to_json(mp::pulse_from_json(written)) != written) std::abort();
      break;
    }
  }
  return 0;
}
