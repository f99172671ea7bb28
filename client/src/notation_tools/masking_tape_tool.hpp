#pragma once
// Masking tape over the printed music: the tapes of a page, their live state shared by a room
// (covered, see-through, open; flashes and unveilings), placing a tape, the tap that peeks or
// flashes, and the host's Mask All and Peek All. A room participant who is not the host never
// flashes a tape nor covers or uncovers them all; a guest's tap still turns a tape between covered
// and see-through for the whole room.
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "client/src/sidecar/sidecar_types.hpp"
#include "client/src/notation_tools/passage_pages.hpp"
#include "platform/src/crdt/doc.hpp"
#include "shared/src/score_audio/instrument_choice.hpp"
#include "shared/src/score_audio/score_synth.hpp"
#include "shared/src/masking_tape/masking_tape.hpp"

namespace client::notation_tools {

namespace mt = ::shared::masking_tape;
using Vec2 = std::array<float, 2>;

inline constexpr std::string_view kMaskStatesMap = "mask_states_map";

// The tape settings the options row arms.
struct ArmedTape {
  mt::MaskShape shape = mt::MaskShape::Strip;
  mt::TapeStyle style = mt::TapeStyle::Ivory;
  std::uint32_t flash_ms = 0;
};

// What the tape operations need of the application.
struct TapeContext {
  platform::crdt::Doc& doc;
  sidecar::SidecarState& state;
  mt::FlashTracker& tracker;
  std::string local_user;
  bool timeline_locked = false;  // the rehearsal timeline's lock
  bool in_room = false;
  bool is_host = false;
  ArmedTape armed;
  std::optional<std::string>* last_placed = nullptr;
  std::function<std::uint64_t()> clock_ms;  // the application clock (monotonic)
  std::function<std::int64_t()> unix_ms;    // unset: the system clock
  std::function<std::string()> new_id;      // unset: a time-ordered UUID
  // A tap's tape looked up, its flash and its live state written through the application's
  // operations; unset, here.
  std::function<std::optional<mt::MaskingTapeData>(std::string_view id)> find;
  std::function<bool(std::string_view id, std::uint32_t length_ms)> flash;
  std::function<void(std::string_view id, const mt::MaskStateData& s)> write_state;

  // Whether this user may change what the room shares of the tapes.
  bool may_share() const { return !in_room || is_host; }
  // Whether uncovering or covering every tape at once may act now: as above, and not while the
  // rehearsal timeline locks editing.
  bool may_change_all() const { return !timeline_locked && may_share(); }
  std::uint64_t now() const { return clock_ms ? clock_ms() : 0; }
};

// A tape's live state; absent, not bytes or undecodable reads as covered with no flash.
mt::MaskStateData read_state(const platform::crdt::ReadTxn& txn, std::string_view id);

// What a tape is drawn with at `now_ms` (the application clock): its opacity and how far its
// unveiling has gone. The tracker sees the tape's live state first, so a flash count raised
// since it last looked starts the flash or unveiling here; a tape it sees for the first time
// only has its count remembered.
mt::Cover mask_cover(const platform::crdt::ReadTxn& txn, mt::FlashTracker& tracker,
                     std::string_view id, std::uint64_t now_ms);

std::optional<mt::MaskingTapeData> masking_tape(const TapeContext& c, std::string_view id);
bool has_masking_tapes(const platform::crdt::Doc& doc);

bool place_masking_tape(TapeContext& c, std::uint16_t page, std::optional<Vec2> end, Vec2 start, float w, float h);
void write_masking_tape(TapeContext& c, mt::MaskingTapeData tape);
// Writes a live state; it checks no lock and no room rights (its callers do).
void write_mask_state(TapeContext& c, std::string_view id, const mt::MaskStateData& s);
bool flash_masking_tape(TapeContext& c, std::string_view id, std::uint32_t length_ms);
bool mask_all_masks(TapeContext& c);
bool peek_all_masks(TapeContext& c, bool instant);

enum class TapOutcome { Nothing, Flashed, Toggled };
// A tap on a tape: its own flash when it has one and the user is not a room guest, else covered
// ⇄ see-through, for everyone in the room.
TapOutcome tap_masking_tape(TapeContext& c, std::string_view id);

// The printed notes a tape hides, voiced for an instrument (guitar 0, piano 1, violin 2), from
// the score's reading: the music of the bars under the tape's rectangle, doubtful bars played
// from what could be read of them. None without a reading, or where the reading finds no music.
std::vector<shared::score_audio::ScoreNote> hidden_notes_under(const passage::Pages* reading,
                                                                const mt::MaskingTapeData& tape,
                                                                std::uint8_t instrument);

}  // namespace client::notation_tools
