#pragma once
// The audio pin inspector's choices over plain values: its byline, and what it offers for a take.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace client::modal_router {

// "By Ann · Mar 3, 14:20", or "By Ann" when the pin carries no recorded time.
std::string audio_byline(std::string_view author, const std::optional<std::string>& recorded_label);

enum class TakeOffer { None, RecordMyTake, RecordAnotherTake, ThreeTakesMessage };
inline constexpr const char* kThreeTakesMessage = "This pin holds three takes. Delete one of yours to record again.";
// What the inspector shows where the record button goes. `can_take_here`: the pin accepts a take
// from this user now. A take counts as the user's own only when its author equals the user name
// exactly.
TakeOffer take_offer(bool can_take_here, bool can_record, const std::vector<std::string>& take_authors,
                     std::string_view user_name);
std::string_view take_offer_label(TakeOffer offer);

}  // namespace client::modal_router

#include <cstdint>
#include <map>
#include <variant>

#include "client/src/theme/frames.hpp"

namespace client::modal_router {

// What the audio player holds: a pin's own recording or one of its takes.
struct EchoTrack {
  enum class Kind : std::uint8_t { PinDemo, TakeTrack } kind = Kind::PinDemo;
  std::string id;
  bool operator==(const EchoTrack&) const = default;
};

// The open inspector: the pin it shows and the notes being typed, by take id.
struct AudioInspector {
  std::string pin_id;
  std::map<std::string, std::string> take_note_edits;
};

struct InspectorTakeRow {
  std::string id, author, title, detail;
  std::optional<std::string> note;
  bool is_new = false, can_delete = false, can_note = false;
};

// The player as the inspector shows it.
struct InspectorPlayer {
  float progress = 1;
  std::string elapsed, total;
  bool playing = false;
};

// Everything the inspector draws, read before the window.
struct InspectorView {
  // The modal windows' separator line, the application's.
  theme::ModalRule modal_rule;
  std::string pin_id, pin_author, user;
  std::optional<std::string> recorded_label;
  std::vector<InspectorTakeRow> takes;
  bool can_take_here = false, can_record = false;
  std::optional<EchoTrack> playing;
  std::optional<InspectorPlayer> player;
};

struct PlayTrack {
  EchoTrack track;
};
struct StartTake {};
struct DeleteTake {
  std::string take_id;
};
struct SetTakeNote {
  std::string take_id, text;
};
struct TogglePause {};
struct SeekTo {
  float fraction = 0;
};
struct CloseInspector {};
using InspectorAction = std::variant<PlayTrack, StartTake, DeleteTake, SetTakeNote, TogglePause, SeekTo, CloseInspector>;

// The row's button: pause for the track that plays now, play otherwise.
InspectorAction track_button_action(const std::optional<EchoTrack>& playing, const EchoTrack& row);

// Draws the inspector and returns what was asked, in order; `edits` holds the notes being typed
// (a noteable take without an entry gets one holding its stored note).
std::vector<InspectorAction> render_audio_inspector(const InspectorView& v, std::map<std::string, std::string>& edits);

}  // namespace client::modal_router
